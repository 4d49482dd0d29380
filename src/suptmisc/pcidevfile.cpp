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
// vendor only the "V" line of the wanted vendor can change the outcome (no
// vendor was found yet, or the reading would have stopped), so everything
// else is skipped by a scan for "V" or "v" followed by a tab: with AVX-512
// (byte instructions, native build only), AVX2 or SSE2 where the processor
// has them (checked at run time; the product build assumes none of them),
// 128 bytes at a time, otherwise byte by byte.  Each such
// pair is looked at in scalar code: it counts only at a line start (after
// leading tabs), and a vendor line whose ID is four hexadecimal digits other
// than the wanted ones is passed over right there.  Pieces cut by the limit
// start elsewhere than at line starts, so the scan only trusts stretches in
// which every window of kWindow bytes holds a line feed (then no line there
// reaches the limit) and leaves anything else to the exact piece-by-piece
// path.  That keeps a lookup near the cost of reading the file once.
//
// The file is read, not mapped: on the machines measured, setting up and
// tearing down the mapping of a table of this size costs more than copying
// it.
//
// The IDs are read as "%04X" reads them (optional blanks, sign and "0x", up
// to four characters in all), by hand, because a scanf call per line would
// cost more than the read.  A record whose ID field holds no number still
// takes its place in the hierarchy but matches nothing.
#include <zkvqat/suptmisc.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define ZKVQAT_PCI_SIMD 1
#endif

#include "internal/fileio.hpp"
#include "internal/heap.hpp"

namespace {

constexpr size_t kLineMax = SUPTMISC_PCI_LINE_MAX;
// Bytes read from the file at a time.  The buffer holds room for the
// unfinished piece carried over from the block before (less than a piece),
// then the block, which always lands at the same 64-byte aligned place, so
// every read asks for a whole block at an aligned address.
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kAlign = 64;
constexpr size_t kCarryRoom = (kLineMax + kAlign - 1) / kAlign * kAlign;
constexpr size_t kBufferSize = kAlign + kCarryRoom + kBlockSize;

// Two consecutive windows span less than a piece: a stretch in which every
// window holds a line feed has no piece cut by the limit.  The vector scan
// may look up to one step (kStep bytes) past the windows checked.
constexpr size_t kWindow = 4096;
constexpr size_t kStep = 128;
static_assert(2 * kWindow + kStep + 6 < kLineMax);

// How far into its line the scan reads the ID of a vendor line.
constexpr size_t kIDReach = 64;

// An ID that no wanted ID equals.
constexpr int32_t kNoID = -1;

bool IsCut(char c) {
  return c == ';' || c == '\r' || c == '\n' || c == '\0';
}

constexpr int HexDigit(char c) {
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

bool IsVendorCandidate(char c) {
  return c == 'V' || c == 'v' || c == '\t';
}

// Whether buf[i] is "V" or "v" and a tab follows it.
bool IsVendorPair(const char* buf, size_t i) {
  return (buf[i] | 0x20) == 'v' && buf[i + 1] == '\t';
}

// 1 for the bytes that are hexadecimal digits.
constexpr std::array<uint8_t, 256> kHexDigit = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = HexDigit(static_cast<char>(c)) >= 0;
  return t;
}();

// The skipping of lines under vendors nobody asked for.  Within the bytes
// [begin, end), begin being a piece start, it looks at each "V" or "v"
// followed by a tab and tells whether it starts the line of the wanted
// vendor (or a line the exact path must look at).
class VendorScan {
 public:
  static constexpr size_t kNone = ~static_cast<size_t>(0);

  VendorScan(const char* buf, size_t begin, size_t end, int32_t wantVendor)
      : buf_(buf), begin_(begin), end_(end), want_(wantVendor) {
    static const char kDigits[] = "0123456789abcdef";
    char text[4];
    for (int k = 0; k < 4; ++k) text[k] = kDigits[(wantVendor >> (12 - 4 * k)) & 0xF];
    std::memcpy(&wantText_, text, 4);
  }

  const char* buf() const { return buf_; }
  size_t end() const { return end_; }

  // Whether the window at w (or what of it lies before end) holds a line
  // feed.
  bool LineFeedIn(size_t w) const {
    const size_t n = end_ - w < kWindow ? end_ - w : kWindow;
    return std::memchr(buf_ + w, '\n', n) != nullptr;
  }

  // Whether the pair at i (begin < i, i + 6 <= end) plainly starts the line
  // of another vendor: a line feed before it and four hexadecimal digits
  // other than the wanted ones after it, the case Check passes over.
  // Written without branches, since most pairs the scan meets are such
  // lines and their outcome follows no pattern a branch could learn.
  __attribute__((always_inline)) bool OtherVendor(size_t i) const {
    const auto* u = reinterpret_cast<const unsigned char*>(buf_ + i);
    uint32_t text;
    std::memcpy(&text, u + 2, 4);
    return (u[-1] == '\n') & ((text | 0x20202020u) != wantText_) &
           (kHexDigit[u[2]] & kHexDigit[u[3]] & kHexDigit[u[4]] & kHexDigit[u[5]]);
  }

  // For the pair "V", tab at i (begin < i, i + 1 < end): the start of its
  // line when the line may be the wanted vendor's, otherwise kNone.
  __attribute__((always_inline)) size_t Check(size_t i) const {
    // Only at a line start, after its leading tabs; elsewhere (inside a
    // name, say) the pair is text.
    size_t j = i;
    while (j > begin_ && buf_[j - 1] == '\t') --j;
    if (j != begin_ && buf_[j - 1] != '\n') return kNone;
    // The window rule keeps i less than two windows and a step from j, so
    // the four bytes after the tab lie in the piece that starts at j.
    if (end_ - i < 6) return j;
    // Four hexadecimal digits right after the tab are the whole ID as
    // "%04X" reads it; nothing else is read here.
    uint32_t text;
    std::memcpy(&text, buf_ + i + 2, 4);
    if ((text | 0x20202020u) == wantText_) return j;
    const auto* u = reinterpret_cast<const unsigned char*>(buf_ + i + 2);
    if (kHexDigit[u[0]] & kHexDigit[u[1]] & kHexDigit[u[2]] & kHexDigit[u[3]]) return kNone;
    return Slow(i, j);
  }

 private:
  // Any other ID field, read as the exact path reads it.  A field that runs
  // to the end of the bytes at hand, or far into the line, is left to that
  // path.
  size_t Slow(size_t i, size_t j) const {
    size_t k = i + 1;
    while (k < end_ && buf_[k] == '\t') ++k;
    const size_t idStart = k;
    while (k < end_ && buf_[k] != '\t' && !IsCut(buf_[k])) ++k;
    if (k >= end_ || k - j >= kIDReach) return j;
    return ParseID(std::string_view(buf_ + idStart, k - idStart)) == want_ ? j : kNone;
  }

  const char* buf_;
  size_t begin_, end_;
  int32_t want_;
  uint32_t wantText_;  // the wanted ID as four lower-case digits
};

// Where a scan stands: the next position to look at for "V", and the end of
// the windows known to hold a line feed each (from the scan's start on).
struct ScanState {
  size_t p;
  size_t checked;
};

#if ZKVQAT_PCI_SIMD
// The vector kernels look at the positions from s.p on for "V" or "v"
// followed by a tab, kStep at a time, and hand each one to VendorScan::Check.
// They return the line start Check gave, or kNone where fewer than kStep + 1
// bytes remain or a window holds no line feed; the state then tells where
// they stopped.  A step may end past the checked windows by less than a
// step, which the window rule allows.  The steps are written out by hand
// and keep only the union of their pairs, so that the 32-bit build (eight
// vector registers) keeps everything in registers.
//
// Both kernels run the loop of ScanVector over the operations of their
// vector width.  The loop has no target of its own and is always inlined,
// so it takes the target of the kernel it is inlined into; the operations
// are plain inline functions, since a call from the loop's own (never
// emitted) body into a wider target may not be forced inline, and they hand
// the loop no vector, since it may not take one by value without that
// target.

struct Sse2 {
  static constexpr size_t kWidth = 16;
  using Bits = uint32_t;

  // The pairs at at[0..16): 0xFF where "V" or "v" is followed by a tab.
  __attribute__((target("sse2"))) static __m128i Pairs(const char* at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('v')),
                         _mm_cmpeq_epi8(y, _mm_set1_epi8('\t')));
  }

  __attribute__((target("sse2"))) static uint32_t Mask(__m128i m) {
    return static_cast<uint32_t>(_mm_movemask_epi8(m));
  }

  // The pairs at at[0..16), one bit each.
  __attribute__((target("sse2"))) static uint32_t PairMask(const char* at) {
    return Mask(Pairs(at));
  }

  // Whether at[0..16) holds a line feed.
  __attribute__((target("sse2"))) static bool LineFeed(const char* at) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return Mask(_mm_cmpeq_epi8(w, _mm_set1_epi8('\n'))) != 0;
  }

  // Whether the step at at holds a pair.
  __attribute__((target("sse2"))) static bool AnyPair(const char* at) {
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(Pairs(at), Pairs(at + 16)),
                                                  _mm_or_si128(Pairs(at + 32), Pairs(at + 48))),
                                     _mm_or_si128(_mm_or_si128(Pairs(at + 64), Pairs(at + 80)),
                                                  _mm_or_si128(Pairs(at + 96), Pairs(at + 112))));
    return Mask(any) != 0;
  }
};

struct Avx2 {
  static constexpr size_t kWidth = 32;
  using Bits = uint32_t;

  // The pairs at at[0..32), as Sse2::Pairs.
  __attribute__((target("avx2"))) static __m256i Pairs(const char* at) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    return _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('v')),
        _mm256_cmpeq_epi8(y, _mm256_set1_epi8('\t')));
  }

  __attribute__((target("avx2"))) static uint32_t Mask(__m256i m) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(m));
  }

  // The pairs at at[0..32), one bit each.
  __attribute__((target("avx2"))) static uint32_t PairMask(const char* at) {
    return Mask(Pairs(at));
  }

  // Whether at[0..32) holds a line feed.
  __attribute__((target("avx2"))) static bool LineFeed(const char* at) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return Mask(_mm256_cmpeq_epi8(w, _mm256_set1_epi8('\n'))) != 0;
  }

  // Whether the step at at holds a pair.
  __attribute__((target("avx2"))) static bool AnyPair(const char* at) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(Pairs(at), Pairs(at + 32)),
                                        _mm256_or_si256(Pairs(at + 64), Pairs(at + 96)));
    return !_mm256_testz_si256(any, any);
  }
};

// With AVX-512 a compare yields a mask of one bit per byte, and a second
// compare can be made under the first one's mask: two compares and an or
// per 64 bytes tell the pairs.
struct Avx512 {
  static constexpr size_t kWidth = 64;
  using Bits = uint64_t;

  // The pairs at at[0..64), as masks.
  __attribute__((target("avx512bw"))) static __mmask64 Pairs(const char* at) {
    const __m512i x = _mm512_loadu_si512(at);
    const __m512i y = _mm512_loadu_si512(at + 1);
    const __mmask64 v =
        _mm512_cmpeq_epi8_mask(_mm512_or_si512(x, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('v'));
    return _mm512_mask_cmpeq_epi8_mask(v, y, _mm512_set1_epi8('\t'));
  }

  // The pairs at at[0..64), one bit each.
  __attribute__((target("avx512bw"))) static uint64_t PairMask(const char* at) {
    return _cvtmask64_u64(Pairs(at));
  }

  // Whether at[0..64) holds a line feed.
  __attribute__((target("avx512bw"))) static bool LineFeed(const char* at) {
    const __m512i w = _mm512_loadu_si512(at);
    return _mm512_cmpeq_epi8_mask(w, _mm512_set1_epi8('\n')) != 0;
  }

  // Whether the step at at holds a pair.
  __attribute__((target("avx512bw"))) static bool AnyPair(const char* at) {
    return !_kortestz_mask64_u8(Pairs(at), Pairs(at + 64));
  }
};

template <class V>
__attribute__((always_inline)) inline size_t ScanVector(const VendorScan& scan, ScanState& s) {
  static_assert(kStep % V::kWidth == 0);
  const char* buf = scan.buf();
  const size_t vecEnd = scan.end() > kStep ? scan.end() - kStep : 0;
  size_t p = s.p;
  while (p < vecEnd) {
    if (p >= s.checked) {
      if (!V::LineFeed(buf + s.checked) && !scan.LineFeedIn(s.checked)) {
        s.p = p;
        return VendorScan::kNone;
      }
      s.checked += kWindow;
    }
    const size_t stop = s.checked < vecEnd ? s.checked : vecEnd;
    // Up to a multiple of the vector width one byte at a time (the block
    // lies at an aligned place): loads from there on cross no more cache
    // lines than they must, which a wide vector feels.
    for (; p < stop && reinterpret_cast<uintptr_t>(buf + p) % V::kWidth != 0; ++p) {
      if (!IsVendorPair(buf, p) || scan.OtherVendor(p)) continue;
      const size_t j = scan.Check(p);
      if (j != VendorScan::kNone) {
        s.p = p;
        return j;
      }
    }
    for (; p < stop; p += kStep) {
      // Only the union is kept; a step with a pair is looked at again.
      if (!V::AnyPair(buf + p)) continue;
      // Every pair of the step lies six bytes or more before the end here.
      const bool room = p + kStep + 5 <= scan.end();
      for (size_t k = p; k < p + kStep; k += V::kWidth) {
        for (typename V::Bits b = V::PairMask(buf + k); b != 0; b &= b - 1) {
          const size_t i = k + static_cast<size_t>(__builtin_ctzll(b));
          if (room && scan.OtherVendor(i)) continue;
          const size_t j = scan.Check(i);
          if (j != VendorScan::kNone) {
            s.p = p;
            return j;
          }
        }
      }
    }
  }
  s.p = p;
  return VendorScan::kNone;
}

__attribute__((target("sse2"))) size_t ScanSse2(const VendorScan& scan, ScanState& s) {
  return ScanVector<Sse2>(scan, s);
}

__attribute__((target("avx2"))) size_t ScanAvx2(const VendorScan& scan, ScanState& s) {
  return ScanVector<Avx2>(scan, s);
}

__attribute__((target("avx512bw"))) size_t ScanAvx512(const VendorScan& scan, ScanState& s) {
  return ScanVector<Avx512>(scan, s);
}
#endif

enum class Kernel { kScalar, kSse2, kAvx2, kAvx512 };

Kernel PickKernel() {
#if defined(ZKVQAT_PCI_FORCE_KERNEL)
  // Tests build a private copy of the reader with one kernel fixed, so that
  // every kernel runs whatever the test machine's processor has.
  return Kernel::ZKVQAT_PCI_FORCE_KERNEL;
#elif ZKVQAT_PCI_SIMD
  __builtin_cpu_init();
#if defined(__x86_64__)
  // The 32-bit build keeps to AVX2 even where AVX-512 is there: with eight
  // general registers the 64-bit masks cost it more than the wider compares
  // save (measured on the work a lookup does besides reading).
  if (__builtin_cpu_supports("avx512bw")) return Kernel::kAvx512;
#endif
  if (__builtin_cpu_supports("avx2")) return Kernel::kAvx2;
#if defined(__SSE2__)
  return Kernel::kSse2;
#else
  if (__builtin_cpu_supports("sse2")) return Kernel::kSse2;
#endif
#endif
  return Kernel::kScalar;
}

// From the piece start begin, a piece start in [begin, end] such that no
// piece before it is the vendor line of wantVendor: the start of a line that
// may be that line, or where the scan could not tell further.  The caller
// goes on piece by piece from there.
//
// A vendor line begins at a line start with tabs, then "V" or "v", then a
// tab.  A line start is always a piece start, but a line longer than the
// limit holds further piece starts that may begin anywhere, so the scan only
// trusts lines it knows to be shorter: before each window of kWindow bytes
// it checks that the window holds a line feed.  Every line feed before the
// end of the window after the checked ones then lies less than two windows
// from the one before it (or from begin), less than a piece.  The scan never
// looks further than that.
size_t SkipToVendor(Kernel kernel, const char* buf, size_t begin, size_t end, int32_t wantVendor) {
  if (begin >= end || IsVendorCandidate(buf[begin])) return begin;
  const VendorScan scan(buf, begin, end, wantVendor);
  ScanState s{begin + 1, begin};
  size_t j = VendorScan::kNone;
  switch (kernel) {
#if ZKVQAT_PCI_SIMD
    case Kernel::kAvx512:
      j = ScanAvx512(scan, s);
      break;
    case Kernel::kAvx2:
      j = ScanAvx2(scan, s);
      break;
    case Kernel::kSse2:
      j = ScanSse2(scan, s);
      break;
#endif
    default:
      break;
  }
  if (j != VendorScan::kNone) return j;
  // What the kernel left, one position at a time.
  while (s.p + 1 < end) {
    if (s.p >= s.checked) {
      if (!scan.LineFeedIn(s.checked)) break;
      s.checked += kWindow;
    }
    const size_t stop = s.checked < end - 1 ? s.checked : end - 1;
    for (; s.p < stop; ++s.p)
      if (IsVendorPair(buf, s.p))
        if ((j = scan.Check(s.p)) != VendorScan::kNone) return j;
  }
  // Go on exactly from the last line start before the scan stopped.
  const size_t p = s.p < end ? s.p : end;
  if (const void* nl = memrchr(buf + begin, '\n', p - begin))
    return static_cast<size_t>(static_cast<const char*>(nl) - buf) + 1;
  return begin;
}

// Hands out the pieces of a file one by one.  A piece stays valid until the
// next call.  A read error ends the file like its end does.
class PieceReader {
 public:
  // buffer: kBufferSize bytes.
  PieceReader(int fd, char* buffer)
      : fd_(fd),
        buf_(buffer +
             (kAlign - reinterpret_cast<uintptr_t>(buffer + kCarryRoom) % kAlign) % kAlign) {}

  // Skips whole lines up to the next piece that may be the vendor record
  // of wantVendor.
  void SkipToVendor(int32_t wantVendor) {
    begin_ = ::SkipToVendor(kernel_, buf_, begin_, end_, wantVendor);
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
  // Moves the unfinished piece to just before the block and reads the
  // block.
  void Fill() {
    const size_t avail = end_ - begin_;
    if (begin_ != kCarryRoom - avail) std::memmove(buf_ + kCarryRoom - avail, buf_ + begin_, avail);
    begin_ = kCarryRoom - avail;
    end_ = kCarryRoom;
    for (;;) {
      const ssize_t n = read(fd_, buf_ + kCarryRoom, kBlockSize);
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
  Kernel kernel_ = PickKernel();
  size_t begin_ = kCarryRoom;
  size_t end_ = kCarryRoom;
  bool eof_ = false;
};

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

// The record type of a line in lower case, or 0 for a type this table does
// not know.  Looks only at the first field.
char RecordType(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && piece[i] == '\t') ++i;
  if (i + 1 >= piece.size() || piece[i + 1] != '\t') return 0;
  const char t = static_cast<char>(piece[i] | 0x20);
  return (t == 'v' || t == 'd' || t == 'o' || t == 's') ? t : '\0';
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
  zkvqat::Descriptor file(open(pPath, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return SM_STATUS_FILE_CREATE_FAILED;

  const Wanted want{vendorID, deviceID, subVendorID, subDeviceID};
  const NameOut vendorOut{pVendorName, pVendorNameLen};
  const NameOut deviceOut{pDeviceName, pDeviceNameLen};
  int32_t vendor = 0xFFFF, device = 0, subVendor = 0xFFFF;
  bool vendorFound = false, deviceFound = false;

  PieceReader reader(file.get(), buffer.get());
  std::string_view piece;
  for (;;) {
    if (vendor != want.vendor && !deviceFound) reader.SkipToVendor(want.vendor);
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
