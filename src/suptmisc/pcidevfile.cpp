// pcidevfile.cpp - the PCI device table reader.
//
// The table is read in large blocks and cut into pieces exactly as a
// line-at-a-time read with a limit of SUPTMISC_PCI_LINE_MAX characters would
// cut it: a piece ends after a line feed or when it reaches the limit, and a
// zero byte ends the text of its piece.  Each piece is then cut at its first
// ";", carriage return or line feed and split into fields at runs of tabs;
// only the first three fields matter (type, ID, name), and a line needs all
// three to count.
//
// Most of a large table lies under vendors nobody asked for.  Under such a
// vendor only a "V" line can change the outcome (and a "D" line once a device
// was found, which stops the reading), so the other lines are skipped after a
// look at their first field.  Where the processor has SSE2 (every x86_64, and
// every 32-bit x86 of this century; checked at run time, the product build
// does not assume it) the skipping goes 64 bytes at a time, looking only for
// a line feed followed by "V", "v" or a tab.  Pieces cut by the limit would
// start elsewhere, so that scan only trusts stretches in which every window
// of kWindow bytes holds a line feed (then no line reaches the limit) and
// leaves anything else to the exact piece-by-piece path.  That keeps a lookup
// close to the cost of reading the file once.
//
// The IDs are read as "%04X" reads them (optional blanks, sign and "0x", up
// to four characters in all), by hand, because a scanf call per line would
// cost more than the read.  A record whose ID field holds no number still
// takes its place in the hierarchy but matches nothing.
#include <zkvqat/suptmisc.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define ZKVQAT_PCI_SSE2 1
#endif

#include "internal/heap.hpp"

namespace {

constexpr size_t kLineMax = SUPTMISC_PCI_LINE_MAX;
// Bytes read from the file at a time; the buffer holds one block plus the
// unfinished piece carried over from the block before.
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kBufferSize = kBlockSize + kLineMax;

// Two consecutive windows span less than a piece: a stretch in which every
// window holds a line feed has no piece cut by the limit.
constexpr size_t kWindow = 4096;
static_assert(2 * kWindow < kLineMax);

// An ID that no wanted ID equals.
constexpr int32_t kNoID = -1;

// Closes the file descriptor it owns.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool IsVendorCandidate(char c) {
  return c == 'V' || c == 'v' || c == '\t';
}

#if ZKVQAT_PCI_SSE2
// From the piece start begin, the start of the first piece in
// [begin, end) that begins with "V", "v" or a tab, every piece before it
// being a whole line; or, where that cannot be told, the start of a piece at
// or before which the caller continues exactly.
__attribute__((target("sse2"))) size_t SkipToVendorCandidate(const char* buf, size_t begin,
                                                             size_t end) {
  if (begin >= end || IsVendorCandidate(buf[begin])) return begin;
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i lowerV = _mm_set1_epi8('v');
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i tab = _mm_set1_epi8('\t');
  size_t p = begin;
  size_t windowEnd = begin + kWindow;
  __m128i seen = _mm_setzero_si128();  // line feeds of the current window
  // Each step reads buf[p, p + 65): the 64 bytes and the one after.
  while (p + 65 <= end) {
    __m128i hits = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p + k + 1));
      const __m128i nl = _mm_cmpeq_epi8(x, lineFeed);
      seen = _mm_or_si128(seen, nl);
      const __m128i next =
          _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(y, caseBit), lowerV), _mm_cmpeq_epi8(y, tab));
      hits = _mm_or_si128(hits, _mm_and_si128(nl, next));
    }
    if (_mm_movemask_epi8(hits) != 0) {
      for (int k = 0; k < 64; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p + k + 1));
        const __m128i next =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(y, caseBit), lowerV), _mm_cmpeq_epi8(y, tab));
        const unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, lineFeed), next)));
        if (m != 0) return p + k + static_cast<size_t>(__builtin_ctz(m)) + 1;
      }
    }
    p += 64;
    if (p >= windowEnd) {
      if (_mm_movemask_epi8(seen) == 0) break;
      seen = _mm_setzero_si128();
      windowEnd = p + kWindow;
    }
  }
  // Continue exactly from the last piece start before p.
  for (size_t i = p; i > begin; --i)
    if (buf[i - 1] == '\n') return i;
  return begin;
}

bool HaveSse2() {
#if defined(__SSE2__)
  return true;
#else
  return __builtin_cpu_supports("sse2");
#endif
}
#endif

// Hands out the pieces of a file one by one.  A piece stays valid until the
// next call.  A read error ends the file like its end does.
class PieceReader {
 public:
  PieceReader(int fd, char* buffer) : fd_(fd), buf_(buffer) {}

  // Skips whole lines up to the next piece that may be a vendor record.
  void SkipToVendor() {
#if ZKVQAT_PCI_SSE2
    if (sse2_) begin_ = SkipToVendorCandidate(buf_, begin_, end_);
#endif
  }

  bool Next(std::string_view& piece) {
    for (;;) {
      const size_t avail = end_ - begin_;
      const size_t span = avail < kLineMax ? avail : kLineMax;
      const char* start = buf_ + begin_;
      if (const void* nl = std::memchr(start, '\n', span)) {
        const size_t len = static_cast<const char*>(nl) - start + 1;
        piece = std::string_view(start, len);
        begin_ += len;
        return true;
      }
      if (avail >= kLineMax || (eof_ && avail != 0)) {
        piece = std::string_view(start, span);
        begin_ += span;
        return true;
      }
      if (eof_) return false;
      Fill();
    }
  }

 private:
  // Moves the unfinished piece to the front and appends one block.
  void Fill() {
    const size_t avail = end_ - begin_;
    if (begin_ != 0) std::memmove(buf_, buf_ + begin_, avail);
    begin_ = 0;
    end_ = avail;
    for (;;) {
      const ssize_t n = read(fd_, buf_ + end_, kBufferSize - end_);
      if (n > 0) {
        end_ += static_cast<size_t>(n);
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      eof_ = true;
      return;
    }
  }

  int fd_;
  char* buf_;
#if ZKVQAT_PCI_SSE2
  bool sse2_ = HaveSse2();
#endif
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
};

bool IsCut(char c) {
  return c == ';' || c == '\r' || c == '\n' || c == '\0';
}

// The first three fields of a piece.  The text of a line is the piece up to
// its first zero byte, ";", carriage return or line feed; runs of tabs
// separate its fields.  Only the start of the name is found here: most lines
// are dropped on their ID, and their names are never looked at.
struct Record {
  std::string_view type, id;
  const char* name = nullptr;  // null: fewer than three fields
  const char* end = nullptr;   // end of the piece

  explicit Record(std::string_view piece) {
    const char* p = piece.data();
    end = p + piece.size();
    type = Field(p);
    id = Field(p);
    while (p < end && *p == '\t') ++p;
    if (p < end && !IsCut(*p)) name = p;
  }

  // The name: the third field, up to the next tab or the end of the line.
  std::string_view Name() const {
    const char* p = name;
    while (p < end && *p != '\t' && !IsCut(*p)) ++p;
    return std::string_view(name, static_cast<size_t>(p - name));
  }

 private:
  // The field at p (after its leading tabs); p moves past it.  Empty at the
  // end of the line, and p then stays at the end.
  std::string_view Field(const char*& p) const {
    while (p < end && *p == '\t') ++p;
    const char* start = p;
    while (p < end && *p != '\t' && !IsCut(*p)) ++p;
    const std::string_view field(start, static_cast<size_t>(p - start));
    if (p < end && *p != '\t') p = end;  // cut: nothing further on this line
    return field;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsScanBlank(char c) {
  return c == ' ' || c == '\v' || c == '\f';
}

// The field read as "%04X" reads it, as an unsigned 16-bit number, or kNoID
// when it holds no number.
int32_t ParseID(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && IsScanBlank(field[i])) ++i;
  const size_t limit = i + 4 < field.size() ? i + 4 : field.size();
  bool negative = false;
  if (i < limit && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  bool digits = false;
  if (i + 1 < limit && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X')) {
    // "0x" without a digit after it still reads as the number 0.
    digits = true;
    i += 2;
  }
  for (; i < limit; ++i) {
    const int d = HexDigit(field[i]);
    if (d < 0) break;
    value = value * 16 + static_cast<uint32_t>(d);
    digits = true;
  }
  if (!digits) return kNoID;
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value & 0xFFFFu);
}

// The record type of a line in lower case, or 0 for a type this table does
// not know.  Looks only at the first field.
char RecordType(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && piece[i] == '\t') ++i;
  if (i + 1 >= piece.size() || piece[i + 1] != '\t') return 0;
  const char t = static_cast<char>(piece[i] | 0x20);
  return (t == 'v' || t == 'd' || t == 'o' || t == 's') ? t : 0;
}

struct Wanted {
  int32_t vendor, device, subVendor, subDevice;
};

struct NameOut {
  char* buffer;
  uint32_t* length;

  void Set(std::string_view name) const {
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *length = static_cast<uint32_t>(name.size());
  }
};

}  // namespace

uint32_t SuptMISCReadPCIDevFile(uint16_t vendorID, uint16_t deviceID, uint16_t subVendorID,
                                uint16_t subDeviceID, const char* pPath, char* pVendorName,
                                uint32_t* pVendorNameLen, char* pDeviceName,
                                uint32_t* pDeviceNameLen) {
  if (pVendorNameLen != nullptr) *pVendorNameLen = 0;
  if (pDeviceNameLen != nullptr) *pDeviceNameLen = 0;
  if (pPath == nullptr || pVendorName == nullptr || pVendorNameLen == nullptr ||
      pDeviceName == nullptr || pDeviceNameLen == nullptr)
    return SM_STATUS_INVALID_PARAMETER;
  pVendorName[0] = '\0';
  pDeviceName[0] = '\0';
  if (pPath[0] == '\0') return SM_STATUS_INVALID_PARAMETER;

  auto buffer = zkvqat::HeapPtr<char>::allocate(kBufferSize);
  if (!buffer) return SM_STATUS_NO_MEMORY;
  FileDescriptor file(open(pPath, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return SM_STATUS_FILE_CREATE_FAILED;

  const Wanted want{vendorID, deviceID, subVendorID, subDeviceID};
  const NameOut vendorOut{pVendorName, pVendorNameLen};
  const NameOut deviceOut{pDeviceName, pDeviceNameLen};
  int32_t vendor = 0xFFFF, device = 0, subVendor = 0xFFFF;
  bool vendorFound = false, deviceFound = false;

  PieceReader reader(file.get(), buffer.get());
  std::string_view piece;
  for (;;) {
    if (vendor != want.vendor && !deviceFound) reader.SkipToVendor();
    if (!reader.Next(piece)) break;
    const char type = RecordType(piece);
    if (type == 0) continue;
    // Under a vendor nobody asked for only a vendor line counts, and a
    // device line once a device was found.
    if (vendor != want.vendor && type != 'v' && !(type == 'd' && deviceFound)) continue;

    const Record record(piece);
    if (record.name == nullptr) continue;
    const int32_t id = ParseID(record.id);

    switch (type) {
      case 'v':
        if (vendorFound) return deviceFound ? SM_STATUS_SUCCESS : SM_STATUS_FILE_CREATE_FAILED;
        vendor = id;
        device = 0;
        subVendor = 0xFFFF;
        if (id == want.vendor) {
          vendorOut.Set(record.Name());
          vendorFound = true;
        }
        break;
      case 'd':
        if (deviceFound) return vendorFound ? SM_STATUS_SUCCESS : SM_STATUS_FILE_CREATE_FAILED;
        device = id;
        subVendor = 0xFFFF;
        if (vendor == want.vendor && id == want.device) {
          deviceOut.Set(record.Name());
          deviceFound = true;
        }
        break;
      case 'o':
        subVendor = id;
        if (vendor == want.vendor && device == want.device && id == want.subVendor)
          deviceOut.Set(record.Name());
        break;
      default:  // 's'
        if (vendor == want.vendor && device == want.device && subVendor == want.subVendor &&
            id == want.subDevice)
          deviceOut.Set(record.Name());
        break;
    }
  }
  return vendorFound && deviceFound ? SM_STATUS_SUCCESS : SM_STATUS_FILE_CREATE_FAILED;
}
