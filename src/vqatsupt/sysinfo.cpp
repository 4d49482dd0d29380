// sysinfo.cpp - the system identification, asked of the sibling library.
//
// Every call loads libzkruml32.so, resolves its two entry points, issues the
// identification command, reads the host information and releases it all
// again before returning: a guard owns the library handle and the resolved
// symbols, and undoes them in reverse order (command symbol, host-information
// symbol, library) on every path, so an early return cannot leak a
// reference.  Nothing survives between calls, so concurrent probes need no
// lock: each holds its own reference to the library.
//
// The command buffer is the wire format between the two libraries
// (little-endian).  The probe sets only the request fields; the rest of the
// buffer is the sibling library's to answer in.  The whole buffer starts out
// zeroed so that no stale stack bytes cross into the other library and a
// status the sibling library leaves unwritten reads as a defined value.
#include <zkvqat/ossuptexports.h>
#include <zkvqat/vqatsupt.h>

#include <cstring>

namespace {

constexpr const char kSiblingLibrary[] = "libzkruml32.so";
constexpr const char kHostInfoSymbol[] = "ZKRUMLHostInfoEx";
constexpr const char kCommandSymbol[] = "ZKRUMLSMBIOSCommand";

using HostInfoFN = int16_t (*)(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird);
using CommandFN = int16_t (*)(void* pCommandBuffer);

// Request fields of the identification command.
constexpr uint32_t kCommandCode = 0x29;
constexpr uint16_t kMakerVendorNumber = 0x4B5A;
constexpr uint16_t kCommandArg10 = 0x0C;
constexpr uint16_t kCommandArg12 = 0;
constexpr uint8_t kCommandArg14 = 5;

constexpr size_t kOffCode = 0;
constexpr size_t kOffStatus = 4;
constexpr size_t kOffVendor = 8;
constexpr size_t kOffArg10 = 10;
constexpr size_t kOffArg12 = 12;
constexpr size_t kOffArg14 = 14;
// Room for the sibling library's answer after the request.
constexpr size_t kCommandBufferSize = 256;

constexpr int16_t kCommandSucceeded = 1;

void StoreLE16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void StoreLE32(unsigned char* p, uint32_t v) {
  StoreLE16(p, static_cast<uint16_t>(v));
  StoreLE16(p + 2, static_cast<uint16_t>(v >> 16));
}

uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Owns one reference to the sibling library and the symbols resolved in it.
class SiblingLibrary {
 public:
  SiblingLibrary() : lib_(SMLibLoad(kSiblingLibrary)) {}
  SiblingLibrary(const SiblingLibrary&) = delete;
  SiblingLibrary& operator=(const SiblingLibrary&) = delete;
  ~SiblingLibrary() {
    if (lib_ == nullptr) return;
    if (command_ != nullptr) SMLibUnLinkFromExportFN(lib_, kCommandSymbol);
    if (hostInfo_ != nullptr) SMLibUnLinkFromExportFN(lib_, kHostInfoSymbol);
    SMLibUnLoad(lib_);
  }

  bool Loaded() const { return lib_ != nullptr; }

  // Resolves both entry points, the host-information one first; false when
  // either is missing.
  bool Resolve() {
    hostInfo_ = reinterpret_cast<HostInfoFN>(SMLibLinkToExportFN(lib_, kHostInfoSymbol));
    if (hostInfo_ == nullptr) return false;
    command_ = reinterpret_cast<CommandFN>(SMLibLinkToExportFN(lib_, kCommandSymbol));
    return command_ != nullptr;
  }

  HostInfoFN HostInfo() const { return hostInfo_; }
  CommandFN Command() const { return command_; }

 private:
  OSLibInfo* lib_;
  HostInfoFN hostInfo_ = nullptr;
  CommandFN command_ = nullptr;
};

}  // namespace

int32_t VQATSuptGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                              uint16_t* pCmdFlag) {
  if (pSysID == nullptr || pExtSysID == nullptr || pThird == nullptr || pCmdFlag == nullptr)
    return SM_STATUS_UNSUCCESSFUL;

  SiblingLibrary sibling;
  if (!sibling.Loaded() || !sibling.Resolve()) return SM_STATUS_UNSUCCESSFUL;

  *pCmdFlag = 0;
  unsigned char buffer[kCommandBufferSize];
  std::memset(buffer, 0, sizeof buffer);
  StoreLE32(buffer + kOffCode, kCommandCode);
  StoreLE16(buffer + kOffVendor, kMakerVendorNumber);
  StoreLE16(buffer + kOffArg10, kCommandArg10);
  StoreLE16(buffer + kOffArg12, kCommandArg12);
  buffer[kOffArg14] = kCommandArg14;
  if (sibling.Command()(buffer) != kCommandSucceeded) return SM_STATUS_UNSUCCESSFUL;

  if (LoadLE32(buffer + kOffStatus) == 0) *pCmdFlag = 1;
  if (sibling.HostInfo()(pSysID, pExtSysID, pThird) == 0) return SM_STATUS_UNSUCCESSFUL;
  return SM_STATUS_SUCCESS;
}
