// hostname.cpp - the host name as bytes and as UCS-2, and the DNS suffix.
//
// The name comes from uname(): its node name field holds the whole host name
// (at most 64 bytes on Linux) in the library's own memory, so the full length
// is measured there and only as much as the caller's capacity allows is
// copied out.  This is what gethostname does inside, with one snapshot for
// both the text and its length, so a name changed between two reads cannot
// give a length that does not belong to the text.
//
// The DNS suffix resolves the host name with gethostbyname_r: the same
// official name as gethostbyname, without its static result area.  The work
// area grows while the resolver asks for more room.
#include <netdb.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstring>

#include <zkvqat/lxconv.h>

#include "internal/heap.hpp"
#include "internal/ipsupt.hpp"

namespace {

// Room GetIPHostName gets when UCS2GetIPHostName and GetDNSSuffixName read
// the name for themselves.
constexpr uint32_t kUCS2NameRoom = 128;
constexpr uint32_t kSuffixNameRoom = 64;

// Resolver work area: a first size that /etc/hosts entries fit, and a bound
// that no sane answer needs.
constexpr size_t kResolveRoomFirst = 1024;
constexpr size_t kResolveRoomMax = 1u << 20;

// Resolves name and hands its official name to use(), whose status it
// returns; SM_STATUS_UNSUCCESSFUL when the name does not resolve.
template <typename Use>
int32_t WithOfficialName(const char* name, Use&& use) {
  for (size_t room = kResolveRoomFirst; room <= kResolveRoomMax; room *= 2) {
    auto work = zkvqat::HeapPtr<char>::allocate(room);
    if (!work) return SM_STATUS_NO_MEMORY;
    hostent entry{};
    hostent* result = nullptr;
    int herr = 0;
    const int rc = gethostbyname_r(name, &entry, work.get(), room, &result, &herr);
    if (rc == ERANGE) continue;
    if (rc != 0 || result == nullptr || result->h_name == nullptr) return SM_STATUS_UNSUCCESSFUL;
    return use(result->h_name);
  }
  return SM_STATUS_UNSUCCESSFUL;
}

}  // namespace

int32_t GetIPHostName(char* pBuf, uint32_t* pSize) {
  if (pBuf == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint32_t capacity = *pSize;
  // A capacity of 0 gives no byte to clear.
  if (capacity > 0) pBuf[0] = '\0';
  if (!zkvqat::IPSuptAttached()) return SM_STATUS_NOT_READY;

  utsname uts;
  if (uname(&uts) != 0) return SM_STATUS_UNSUCCESSFUL;
  const size_t len = strnlen(uts.nodename, sizeof uts.nodename - 1);
  const uint32_t needed = static_cast<uint32_t>(len + 1);
  *pSize = needed;
  if (capacity >= needed) {
    std::memcpy(pBuf, uts.nodename, len);
    pBuf[len] = '\0';
    return SM_STATUS_SUCCESS;
  }
  if (capacity > 0) {
    std::memcpy(pBuf, uts.nodename, capacity - 1);
    pBuf[capacity - 1] = '\0';
  }
  return SM_STATUS_DATA_TRUNCATED;
}

int32_t UCS2GetIPHostName(uint16_t* pBuf, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  char name[kUCS2NameRoom];
  uint32_t nameSize = sizeof name;
  const int32_t status = GetIPHostName(name, &nameSize);
  if (status != SM_STATUS_SUCCESS) return status;
  return static_cast<int32_t>(UTF8StrToUCS2Str(pBuf, pSize, name));
}

int32_t GetDNSSuffixName(char* pBuf, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  auto name = zkvqat::HeapPtr<char>::allocate(kSuffixNameRoom);
  if (!name) return SM_STATUS_NO_MEMORY;
  uint32_t nameSize = kSuffixNameRoom;
  const int32_t status = GetIPHostName(name.get(), &nameSize);
  if (status != SM_STATUS_SUCCESS) return status;

  return WithOfficialName(name.get(), [&](const char* official) {
    const char* dot = std::strchr(official, '.');
    const char* suffix = dot != nullptr ? dot + 1 : "";
    const size_t needed = std::strlen(suffix) + 1;
    const uint32_t capacity = *pSize;
    *pSize = static_cast<uint32_t>(needed);
    if (pBuf == nullptr) return SM_STATUS_SUCCESS;
    if (needed > capacity) return SM_STATUS_BUFFER_TOO_SMALL;
    std::memcpy(pBuf, suffix, needed);
    return SM_STATUS_SUCCESS;
  });
}
