// initype_fuzz.cpp - fuzzed INI values through the typed readers.
//
// The input gives a few control bytes and four values (any bytes but line
// feeds), which become the file "[s]" with the keys k0 to k3.  Each control
// byte picks one thing: the key to read (one of them, an absent one, or a
// missing file), the capacities (0, 1, exact, one short, large), the
// defaults (null, short, exact, large, the stored text itself), the list
// flag and the rows of an enumeration table.
//
// Every buffer handed to the library sits between guard bytes in a block of
// its own, and is filled with a pattern first: nothing may change outside
// the capacity, nor, where the readers promise it, outside the part they
// fill.  The engine's own stream reader (GetValue, no lock) gives the stored
// text, and from it each reader's outcome: the status it must return, the
// value or the default it must deliver.  Number readers keep the size on
// success; byte blocks are the text decoded by UTF8HexListToBinary; the
// UCS-2 reader's result ends in a zero unit within the size.  The
// dispatcher must do what the typed reader does for types 1 to 9 and refuse
// 0 and 10.  Every value read with status 0 is written back with its writer
// to a fresh file and read again: the same value (a double: the same text).
//
// The readers take the file lock, so the target runs in a private
// installation (private_installation.hpp).
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zkvqat/cichar.h>
#include <zkvqat/pstore.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "private_installation.hpp"
#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using sv = std::string_view;

constexpr uint32_t kTextCapacity = 8193;     // what the number readers read into
constexpr uint32_t kHexTextCapacity = 8451;  // what the byte-block readers read into
constexpr uint32_t kMaxWritableBlock = 1638;
constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kFillByte = 0x5A;

enum : uint32_t { kAString = 1, kUString, kBinary, kBooln, kU32, kS32, kU64, kS64, kD64 };

// ---- Guarded buffers --------------------------------------------------------

// capacity bytes of kFillByte between guards, in a block of their own (the
// data 16-byte aligned, as the typed pointers want).
class Guarded {
 public:
  explicit Guarded(uint32_t capacity)
      : cap_(capacity), mem_(static_cast<uint8_t*>(std::malloc(capacity + 2 * kGuard))) {
    check(mem_ != nullptr);
    std::memset(mem_, kGuardByte, kGuard);
    std::memset(mem_ + kGuard, kFillByte, capacity);
    std::memset(mem_ + kGuard + capacity, kGuardByte, kGuard);
  }
  ~Guarded() { std::free(mem_); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  uint8_t* data() const { return mem_ + kGuard; }
  uint32_t capacity() const { return cap_; }
  bool guardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (mem_[i] != kGuardByte || mem_[kGuard + cap_ + i] != kGuardByte) return false;
    return true;
  }
  // Bytes [from, capacity) still hold the fill.
  bool untouchedFrom(uint32_t from) const {
    for (uint32_t i = from; i < cap_; ++i)
      if (data()[i] != kFillByte) return false;
    return true;
  }
  std::string bytes(uint32_t n) const {
    return std::string(reinterpret_cast<const char*>(data()), n);
  }

 private:
  uint32_t cap_;
  uint8_t* mem_;
};

// A default of the given bytes, in a block of exactly its size (null when
// absent), so that reading past it is caught.
class Default {
 public:
  Default() = default;
  explicit Default(const std::string& bytes) : size_(static_cast<uint32_t>(bytes.size())) {
    mem_ = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    check(mem_ != nullptr);
    std::memcpy(mem_, bytes.data(), bytes.size());
  }
  ~Default() { std::free(mem_); }
  Default(const Default&) = delete;
  Default& operator=(const Default&) = delete;
  const void* ptr() const { return mem_; }
  uint32_t size() const { return size_; }
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(mem_), size_); }

 private:
  uint8_t* mem_ = nullptr;
  uint32_t size_ = 0;
};

// ---- The readers and writers by type ----------------------------------------

using ReadFn = int32_t (*)(const char*, const char*, void*, uint32_t*, const void*, uint32_t,
                           const char*, uint16_t);
using WriteFn = int32_t (*)(const char*, const char*, const void*, uint32_t, const char*, uint16_t);

template <typename T, int32_t (*F)(const char*, const char*, T*, uint32_t*, const T*, uint32_t,
                                   const char*, uint16_t)>
int32_t Read(const char* s, const char* k, void* b, uint32_t* n, const void* d, uint32_t ds,
             const char* p, uint16_t w) {
  return F(s, k, static_cast<T*>(b), n, static_cast<const T*>(d), ds, p, w);
}
template <typename T,
          int32_t (*F)(const char*, const char*, const T*, uint32_t, const char*, uint16_t)>
int32_t Write(const char* s, const char* k, const void* v, uint32_t n, const char* p, uint16_t w) {
  return F(s, k, static_cast<const T*>(v), n, p, w);
}

struct TypeInfo {
  uint32_t type;
  uint32_t size;  // of a number; 0 for the text types
  ReadFn read;
  WriteFn write;
};

const TypeInfo kTypes[] = {
    {kUString, 0, Read<uint16_t, ReadINIFileValue_ustring>,
     Write<uint16_t, WriteINIFileValue_ustring>},
    {kBinary, 0, Read<void, ReadINIFileValue_binary>, Write<void, WriteINIFileValue_binary>},
    {kBooln, 2, Read<uint16_t, ReadINIFileValue_booln>, Write<uint16_t, WriteINIFileValue_booln>},
    {kU32, 4, Read<uint32_t, ReadINIFileValue_u32>, Write<uint32_t, WriteINIFileValue_u32>},
    {kS32, 4, Read<int32_t, ReadINIFileValue_s32>, Write<int32_t, WriteINIFileValue_s32>},
    {kU64, 8, Read<uint64_t, ReadINIFileValue_u64>, Write<uint64_t, WriteINIFileValue_u64>},
    {kS64, 8, Read<int64_t, ReadINIFileValue_s64>, Write<int64_t, WriteINIFileValue_s64>},
    {kD64, 8, Read<double, ReadINIFileValue_d64>, Write<double, WriteINIFileValue_d64>},
};

// ---- What the file holds ----------------------------------------------------

// The stored text of a key as the engine's stream reader gives it into a
// buffer of capacity bytes: the status, the size and the bytes (terminator
// included) on success.
struct Stored {
  int32_t status;
  uint32_t size;
  std::string bytes;
  std::string text() const { return std::string(bytes.c_str()); }
};

Stored StoredText(const std::string& path, const char* key, uint32_t capacity) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return {SM_STATUS_FILE_OPEN_FAILED, 0, {}};
  std::vector<char> buf(capacity);
  uint32_t size = capacity;
  Stored out{GetValue("s", key, buf.data(), &size, f), size, {}};
  std::fclose(f);
  if (out.status == SM_STATUS_SUCCESS) out.bytes.assign(buf.data(), size);
  return out;
}

bool SameWordASCII(sv a, sv b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// The truth value of a text: its first word between spaces.
int32_t TruthOf(sv text, uint16_t& v) {
  const size_t start = text.find_first_not_of(' ');
  if (start == sv::npos) return SM_STATUS_BAD_DATA_SIZE;
  const sv word = text.substr(start, text.find(' ', start) - start);
  if (SameWordASCII(word, "TRUE")) {
    v = 1;
  } else if (SameWordASCII(word, "FALSE")) {
    v = 0;
  } else {
    return SM_STATUS_BAD_DATA_SIZE;
  }
  return SM_STATUS_SUCCESS;
}

// The block a byte-block reader makes of a stored text: the status and the
// bytes.
struct Block {
  int32_t status;
  std::string bytes;
};

Block BlockOf(const Stored& st, bool ucs2) {
  if (st.status != SM_STATUS_SUCCESS) return {st.status, {}};
  std::string text = st.bytes;
  uint32_t size = st.size;
  uint8_t* block = UTF8HexListToBinary(text.data(), &size);
  if (block == nullptr) return {SM_STATUS_UNSUCCESSFUL, {}};
  Block out{SM_STATUS_SUCCESS, std::string(reinterpret_cast<char*>(block), size)};
  std::free(block);
  if (size == 0) return {SM_STATUS_BAD_DATA_SIZE, {}};
  if (ucs2 && (size % 2 != 0 || out.bytes[size - 2] != 0 || out.bytes[size - 1] != 0))
    return {SM_STATUS_BAD_DATA_SIZE, {}};
  return out;
}

// ---- The input's choices ----------------------------------------------------

struct Choices {
  uint8_t numberCap, blockCap, textCap;
  uint8_t numberDefault, blockDefault, textDefault, utf8Default;
  uint8_t listFlag, rows;
  std::string defaultBytes;  // 8 bytes for the number defaults
};

uint32_t NumberCapacity(uint8_t choice, uint32_t size) {
  switch (choice % 5) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return size;
    case 3:
      return size - 1;
    default:
      return 64;
  }
}

// exact: the size the value needs (at least 1 when it has none).
uint32_t BlockCapacity(uint8_t choice, uint32_t exact) {
  switch (choice % 6) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return exact;
    case 3:
      return exact > 0 ? exact - 1 : 0;
    case 4:
      return 2048;
    default:
      return 9000;
  }
}

// ---- The checks -------------------------------------------------------------

struct Context {
  std::string path;  // the file read (possibly missing)
  const char* key;
  std::string rtPath;  // where values are written back
  Stored number;       // the text as the number readers see it
  Stored hex;          // the text as the byte-block readers see it
};

// The value of the key "k" of rtPath after writing value with its writer,
// or the write's status.
struct Trip {
  int32_t writeStatus = -1;
  int32_t readStatus = -1;
  std::string value;
  std::string text;  // the stored text
};

Trip RoundTrip(const Context& c, const TypeInfo& t, const std::string& value) {
  unlink(c.rtPath.c_str());
  Trip out;
  out.writeStatus =
      t.write("s", "k", value.data(), static_cast<uint32_t>(value.size()), c.rtPath.c_str(), 1);
  if (out.writeStatus != SM_STATUS_SUCCESS) return out;
  out.text = StoredText(c.rtPath, "k", kHexTextCapacity).text();
  Guarded g(t.size != 0 ? t.size : 2048);
  uint32_t size = g.capacity();
  out.readStatus = t.read("s", "k", g.data(), &size, nullptr, 0, c.rtPath.c_str(), 1);
  check(g.guardsIntact());
  if (out.readStatus == SM_STATUS_SUCCESS) out.value = g.bytes(t.size != 0 ? t.size : size);
  return out;
}

void CheckRoundTrip(const Context& c, const TypeInfo& t, const std::string& value) {
  const Trip first = RoundTrip(c, t, value);
  if (t.size == 0 && value.size() > kMaxWritableBlock) {
    // The text of a longer block passes the engine's limit.
    check(first.writeStatus == SM_STATUS_BAD_DATA_SIZE);
    return;
  }
  check(first.writeStatus == SM_STATUS_SUCCESS && first.readStatus == SM_STATUS_SUCCESS);
  if (t.type != kD64) {
    check(first.value == value);
    return;
  }
  // A double comes back as its eight-decimal text.
  const Trip second = RoundTrip(c, t, first.value);
  check(second.writeStatus == SM_STATUS_SUCCESS && second.readStatus == SM_STATUS_SUCCESS);
  // A negative value that rounds to zero is stored with its "-", but the
  // zero read back is -0.0, which the formatter prints without a sign.
  if (first.text.size() > 1 && first.text[0] == '-' &&
      first.text.find_first_not_of("0.", 1) == std::string::npos) {
    check(second.text == first.text.substr(1));
  } else {
    check(second.text == first.text);
  }
}

// One call of a reader: the status, the size and the buffer.
struct Call {
  int32_t status;
  uint32_t size;
  std::string bytes;  // the whole capacity
};

Call CallReader(ReadFn read, uint32_t type, bool dispatch, const Context& c, uint32_t cap,
                const Default& d, Guarded& g) {
  uint32_t size = cap;
  const int32_t st = dispatch
                         ? ReadINIPathFileValue("s", c.key, type, g.data(), &size, d.ptr(),
                                                d.size(), c.path.c_str(), 1)
                         : read("s", c.key, g.data(), &size, d.ptr(), d.size(), c.path.c_str(), 1);
  check(g.guardsIntact());
  return {st, size, g.bytes(cap)};
}

void CheckNumber(const Context& c, const TypeInfo& t, const Choices& ch) {
  const uint32_t cap = NumberCapacity(ch.numberCap, t.size);
  Default none;
  std::string defBytes = ch.defaultBytes;
  switch (ch.numberDefault % 4) {
    case 0:
      break;
    case 1:
      defBytes.resize(t.size - 1);
      break;  // too short to be used
    case 2:
      defBytes.resize(t.size);
      break;
    default:
      break;  // more than the type's size
  }
  const Default def(defBytes);
  const Default& d = ch.numberDefault % 4 == 0 ? none : def;

  int32_t want = c.number.status;
  uint16_t truth = 0;
  if (want == SM_STATUS_SUCCESS && t.type == kBooln) want = TruthOf(c.number.text(), truth);
  if (cap < t.size) want = SM_STATUS_BAD_ARGUMENT;

  Guarded g(cap);
  const Call got = CallReader(t.read, t.type, false, c, cap, d, g);
  Guarded g2(cap);
  const Call viaType = CallReader(t.read, t.type, true, c, cap, d, g2);
  check(viaType.status == got.status && viaType.size == got.size && viaType.bytes == got.bytes);

  check(got.status == want);
  if (want == SM_STATUS_BAD_ARGUMENT) {
    check(g.untouchedFrom(0));
    return;
  }
  // The value or the default takes the type's size; the rest stays.
  check(g.untouchedFrom(t.size));
  if (want == SM_STATUS_SUCCESS) {
    check(got.size == cap);
    if (t.type == kBooln) {
      uint16_t v;
      std::memcpy(&v, g.data(), sizeof v);
      check(v == truth);
    }
    CheckRoundTrip(c, t, g.bytes(t.size));
  } else if (d.ptr() != nullptr && d.size() >= t.size) {
    check(got.size == t.size && g.bytes(t.size) == d.bytes().substr(0, t.size));
  } else {
    check(got.size == 0);
  }
}

void CheckBlock(const Context& c, const TypeInfo& t, const Choices& ch) {
  const bool ucs2 = t.type == kUString;
  const Block want = BlockOf(c.hex, ucs2);
  const uint32_t exact = want.bytes.empty() ? 1 : static_cast<uint32_t>(want.bytes.size());
  const uint32_t cap = BlockCapacity(ch.blockCap, exact);

  // Defaults: none, a short one, one of the capacity, a longer one; a UCS-2
  // default must be a terminated string of its size, and one choice is not.
  std::string defBytes;
  const uint8_t dchoice = ch.blockDefault % (ucs2 ? 5 : 4);
  const uint32_t lengths[] = {0, 2, cap, cap + 6, 3};
  uint32_t n = lengths[dchoice];
  if (ucs2 && dchoice != 4) n = n < 2 ? 2 : n & ~1u;
  for (uint32_t i = 0; i < n; ++i) defBytes.push_back(static_cast<char>('A' + i % 26));
  bool badDefault = false;
  if (ucs2) {
    if (dchoice == 4) {
      badDefault = true;  // an odd size is no UCS-2 string
    } else {
      defBytes[n - 2] = defBytes[n - 1] = '\0';
      for (uint32_t i = 0; i + 2 < n; i += 2) defBytes[i + 1] = '\0';
    }
  }
  Default none;
  const Default def(defBytes);
  const Default& d = dchoice == 0 ? none : def;

  int32_t status = want.status;
  if (status == SM_STATUS_SUCCESS && want.bytes.size() > cap) status = SM_STATUS_BUFFER_TOO_SMALL;
  if (cap == 0 || badDefault) status = SM_STATUS_BAD_ARGUMENT;

  Guarded g(cap);
  const Call got = CallReader(t.read, t.type, false, c, cap, d, g);
  Guarded g2(cap);
  const Call viaType = CallReader(t.read, t.type, true, c, cap, d, g2);
  check(viaType.status == got.status && viaType.size == got.size && viaType.bytes == got.bytes);

  check(got.status == status);
  switch (status) {
    case SM_STATUS_BAD_ARGUMENT:
      check(g.untouchedFrom(0));
      return;
    case SM_STATUS_SUCCESS:
      check(got.size == want.bytes.size() && g.bytes(got.size) == want.bytes);
      check(g.untouchedFrom(got.size));
      if (ucs2) {
        // The result is a string of its units: write back what a caller
        // would, the units before the first zero unit and the zero unit.
        std::string units;
        for (size_t i = 0; i + 1 < want.bytes.size(); i += 2) {
          units.append(want.bytes, i, 2);
          if (want.bytes[i] == 0 && want.bytes[i + 1] == 0) break;
        }
        CheckRoundTrip(c, t, units);
      } else {
        CheckRoundTrip(c, t, want.bytes);
      }
      return;
    case SM_STATUS_BUFFER_TOO_SMALL:
      check(got.size == want.bytes.size());
      return;
    default:
      if (d.ptr() != nullptr && d.size() != 0) {
        const uint32_t m = d.size() < cap ? d.size() : cap;
        check(got.size == m && g.bytes(m) == d.bytes().substr(0, m) && g.untouchedFrom(m));
      } else {
        check(got.size == 0);
      }
  }
}

// Type 1: the engine's reader itself.
void CheckText(const Context& c, const Choices& ch) {
  const Stored ref = StoredText(c.path, c.key, kHexTextCapacity);
  const uint32_t need =
      ref.status == SM_STATUS_SUCCESS || ref.status == SM_STATUS_BUFFER_TOO_SMALL ? ref.size : 1;
  const uint32_t cap = BlockCapacity(ch.textCap, need);
  std::string defText;
  switch (ch.textDefault % 5) {
    case 1:
      defText = std::string("dflt", 5);
      break;
    case 2:
      defText = std::string(cap > 0 ? cap - 1 : 0, 'd') + '\0';
      break;
    case 3:
      defText = std::string(cap + 4, 'd') + '\0';
      break;
    case 4:
      defText = ref.bytes;
      break;  // the stored text
    default:
      break;
  }
  Default none;
  const Default def(defText);
  const Default& d = ch.textDefault % 5 == 0 || defText.empty() ? none : def;

  Guarded g(cap);
  const Call got = CallReader(nullptr, kAString, true, c, cap, d, g);
  if (cap == 0) {
    check(got.status == SM_STATUS_BAD_ARGUMENT && g.untouchedFrom(0));
    return;
  }
  if (ref.status == SM_STATUS_FILE_OPEN_FAILED) {
    // No file: no default either.
    check(got.status == SM_STATUS_FILE_OPEN_FAILED);
    return;
  }
  const int32_t want =
      ref.status == SM_STATUS_SUCCESS && ref.size > cap ? SM_STATUS_BUFFER_TOO_SMALL : ref.status;
  check(got.status == want);
  if (want == SM_STATUS_SUCCESS) {
    check(got.size == ref.size && g.bytes(got.size) == ref.bytes && g.untouchedFrom(got.size));
  } else if (want == SM_STATUS_BUFFER_TOO_SMALL) {
    check(got.size == ref.size);
  } else if (d.ptr() != nullptr) {
    // Cut to the capacity and closed by a zero byte.
    const uint32_t m = d.size() < cap ? d.size() : cap;
    std::string expect = d.bytes().substr(0, m);
    expect[m - 1] = '\0';
    check(got.size == m && g.bytes(m) == expect && g.untouchedFrom(m));
  } else {
    check(got.size == 0 && g.data()[0] == 0);
  }
}

void CheckOtherTypes(const Context& c) {
  for (uint32_t type : {0u, 10u}) {
    Guarded g(64);
    const Default d(std::string(8, 'x'));
    const Call got = CallReader(nullptr, type, true, c, 64, d, g);
    check(got.status == SM_STATUS_BAD_ARGUMENT && got.size == 64 && g.untouchedFrom(0));
  }
}

void CheckUTF8Value(const Context& c, const Choices& ch) {
  std::string defText;
  bool hasDefault = true;
  switch (ch.utf8Default % 6) {
    case 0:
      hasDefault = false;
      break;
    case 1:
      break;  // ""
    case 2:
      defText = "dflt";
      break;
    case 3:
      defText.assign(kTextCapacity - 1, 'd');
      break;  // just fits
    case 4:
      defText.assign(kTextCapacity, 'd');
      break;  // one too long
    default: {
      // The stored text, whatever its length.
      const Stored whole = StoredText(c.path, c.key, kHexTextCapacity);
      defText = whole.text();
      if (whole.status == SM_STATUS_BUFFER_TOO_SMALL) defText.assign(whole.size - 1, 'd');
    }
  }
  // In a block of its own size.
  const Default def(defText + '\0');
  const char* pDefault = hasDefault ? static_cast<const char*>(def.ptr()) : nullptr;
  const bool wantSize = (ch.utf8Default & 0x80) == 0;
  uint32_t size = 12345;
  char* text = ReadINISectionKeyUTF8Value("s", c.key, pDefault, wantSize ? &size : nullptr,
                                          c.path.c_str(), 1);
  const int32_t st = c.number.status;
  if (st == SM_STATUS_SUCCESS) {
    check(text != nullptr && sv(text) == c.number.text());
    if (wantSize) check(size == std::strlen(text) + 1);
  } else if (hasDefault && st != SM_STATUS_FILE_OPEN_FAILED && st != SM_STATUS_BUFFER_TOO_SMALL &&
             defText.size() + 1 <= kTextCapacity) {
    check(text != nullptr && sv(text) == defText);
    if (wantSize) check(size == defText.size() + 1);
  } else {
    check(text == nullptr);
    if (wantSize) check(size == 0);
  }
  std::free(text);
}

// ---- Enumerations -----------------------------------------------------------

void CheckEnums(const Context& c, const Choices& ch, uint16_t flag, const std::string& extraName) {
  const INIEnums32Entry table[] = {
      {"", 0x100, 0},
      {"low", 0x1, 0},
      {"HIGH", 0x2, 0},
      {nullptr, 0x4, 0},
      {"", 0x8, 0},
      {"Low", 0x10, 0},
      {extraName.c_str(), 0x20, 0},
  };
  const uint32_t rows = ch.rows % 8;

  // The first row from 1 on that names the item.
  auto lookUp = [&](sv item, bool& found) {
    for (uint32_t i = 1; i < rows; ++i) {
      if (table[i].pName != nullptr && SameWordASCII(table[i].pName, item)) {
        found = true;
        return table[i].value;
      }
    }
    found = false;
    return 0;
  };
  int32_t want;
  if (rows < 2) {
    want = INT32_MIN;
  } else if (c.number.status != SM_STATUS_SUCCESS) {
    want = table[1].value;
  } else if (flag != 1) {
    bool found;
    const int32_t v = lookUp(c.number.text(), found);
    want = found ? v : table[0].value;
  } else {
    want = 0;
    const std::string text = c.number.text();
    size_t i = 0;
    while (i <= text.size()) {
      size_t end = text.find(',', i);
      if (end == std::string::npos) end = text.size();
      sv item = sv(text).substr(i, end - i);
      const size_t b = item.find_first_not_of(" \t\r\n");
      item = b == sv::npos ? sv() : item.substr(b, item.find_last_not_of(" \t\r\n") - b + 1);
      bool found;
      if (!item.empty()) want |= lookUp(item, found);
      i = end + 1;
    }
  }
  check(ReadINIEnums32Value("s", c.key, table, rows, flag, c.path.c_str(), 1) == want);
}

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zkvqat_fuzz::EnterPrivateInstallation("initype_fuzz");
  zkvqat_fuzz::Scratch();
  gReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(gReady);
  FuzzedDataProvider in(data, size);
  Choices ch;
  const uint8_t which = in.ConsumeIntegral<uint8_t>();
  ch.numberCap = in.ConsumeIntegral<uint8_t>();
  ch.blockCap = in.ConsumeIntegral<uint8_t>();
  ch.textCap = in.ConsumeIntegral<uint8_t>();
  ch.numberDefault = in.ConsumeIntegral<uint8_t>();
  ch.blockDefault = in.ConsumeIntegral<uint8_t>();
  ch.textDefault = in.ConsumeIntegral<uint8_t>();
  ch.utf8Default = in.ConsumeIntegral<uint8_t>();
  ch.listFlag = in.ConsumeIntegral<uint8_t>();
  ch.rows = in.ConsumeIntegral<uint8_t>();
  ch.defaultBytes = in.ConsumeBytesAsString(8);
  ch.defaultBytes.resize(8, '\x11');
  std::string extraName = in.ConsumeRandomLengthString(16);
  extraName = std::string(extraName.c_str());

  std::string file = "[s]\n";
  std::string values[4];
  for (int i = 0; i < 4; ++i) {
    std::string v = i < 3 ? in.ConsumeRandomLengthString(8600) : in.ConsumeRemainingBytesAsString();
    std::erase(v, '\n');
    values[i] = v;
    file += "k" + std::to_string(i) + "=" + v + "\n";
  }

  zkvqat_fuzz::ScratchDir& dir = zkvqat_fuzz::Scratch();
  static const char* const kKeys[] = {"k0", "k1", "k2", "k3", "kx", "k0", "k3", "k0"};
  Context c;
  c.key = kKeys[which % 8];
  c.path = dir.path((which % 8) == 5 ? "missing.ini" : "typed.ini");
  c.rtPath = dir.path("trip.ini");
  zkvqat_fuzz::writeFile(dir.path("typed.ini"), file);
  c.number = StoredText(c.path, c.key, kTextCapacity);
  c.hex = StoredText(c.path, c.key, kHexTextCapacity);

  for (const TypeInfo& t : kTypes) {
    if (t.size != 0)
      CheckNumber(c, t, ch);
    else
      CheckBlock(c, t, ch);
  }
  CheckText(c, ch);
  CheckOtherTypes(c);
  CheckUTF8Value(c, ch);
  // Both list modes: the flag chosen, then 1 or, after 1, another value.
  static constexpr uint16_t kFlags[] = {0, 1, 2, 0xFFFF};
  const uint16_t flag = kFlags[ch.listFlag % 4];
  CheckEnums(c, ch, flag, extraName);
  CheckEnums(c, ch,
             flag == 1 ? kFlags[(ch.listFlag >> 2) % 4 == 1 ? 0 : (ch.listFlag >> 2) % 4] : 1,
             extraName);
  return 0;
}
