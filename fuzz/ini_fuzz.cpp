// ini_fuzz.cpp - fuzzed INI files through the readers and writers.
//
// The input is split into a few control bytes, a section, key and value, and
// the file text, which goes into a file of a private directory.  A small
// reader written from the line rules (ini_reference.hpp: pieces of 8449
// characters, headers after blanks, comments in the first column, the first
// section and the first key of a name) is the reference: the library's
// section list, key list and value must agree with it at every capacity,
// read both ways, from
// a stream by the stream blocks and by ReadINIFileValue_astring, which reads
// the file whole (with the file lock, so the target runs in a private
// installation, private_installation.hpp); where the read of a value fails
// the latter delivers the default.
// With it the writer's properties are checked: after an update of (S, K, V)
// the reader finds V under (S, K) and every other key keeps its value; a
// deleted key is gone; deleting a section keeps the other sections' keys.
// The stream blocks called one by one must give the same file as UpdateValue.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zkvqat/pstore.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ini_reference.hpp"
#include "private_installation.hpp"
#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using namespace zkvqat_fuzz::iniref;

constexpr size_t kMaxName = 255;
constexpr size_t kMaxValue = 8192;

// The list form: names that fit, in order, then one more zero byte.
struct ListRef {
  std::string bytes;  // what the buffer holds, the closing zero included
  uint64_t total = 1;
  bool fits = true;
};

ListRef MakeList(const std::vector<sv>& names, uint32_t cap) {
  ListRef l;
  std::string used;
  for (sv n : names) {
    l.total += n.size() + 1;
    if (l.fits && used.size() + n.size() + 2 <= cap) {
      used.append(n);
      used.push_back('\0');
    } else {
      l.fits = false;
    }
  }
  l.bytes = used + std::string(used.empty() ? 2 : 1, '\0');
  return l;
}

// ---- The rewriting steps' view of lines ------------------------------------

bool HeldBack(sv line) {
  const size_t first = line.find_first_not_of(" \t\r\n");
  return first == sv::npos || line[first] == ';' || line[first] == '#';
}

// Lines of the section body at piece i that the rewrite takes for key.
int WriterMatches(const std::vector<sv>& p, size_t i, sv key) {
  int n = 0;
  for (; i < p.size(); ++i) {
    if (HeldBack(p[i])) continue;
    const sv rest = SkipBlanks(p[i]);
    if (!rest.empty() && rest[0] == '[') break;
    if (rest.substr(0, rest.find_first_of("=\n")) == key) ++n;
  }
  return n;
}

// ---- Helpers ---------------------------------------------------------------

struct File {
  FILE* f;
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "r")) { check(f != nullptr); }
  ~File() { std::fclose(f); }
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string CString(std::string s) {
  const size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

char* HeapBuf(uint32_t cap) {
  return static_cast<char*>(std::malloc(cap ? cap : 1));
}

// Every line is read whole: no piece is cut by the limit.
bool LinesFit(const std::vector<sv>& p) {
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i].back() != '\n') return false;
  return true;
}

// Names the writer produces and the reader finds again.  A section name
// ends at "]" and a line at a line feed.  A key starting with a blank, "["
// or a comment character is read differently from how it is written, and so
// is one that the rewrite takes for a comment: its first character other
// than a blank or carriage return is ";" or "#" (readers only skip comments
// in the first column).
bool SaneSection(sv s) {
  return s.size() <= kMaxName && s.find_first_of("]\n") == sv::npos;
}
bool SaneKey(sv k) {
  if (k.size() > kMaxName || k.find_first_of("=\n") != sv::npos) return false;
  if (!k.empty() && (k[0] == ' ' || k[0] == '\t' || k[0] == '[')) return false;
  const size_t first = k.find_first_not_of(" \t\r");
  return first == sv::npos || (k[first] != ';' && k[first] != '#');
}
bool SaneValue(sv v) {
  return v.size() <= kMaxValue && v.find('\n') == sv::npos;
}

// ---- The readers against the reference ------------------------------------

// The two ways of reading: the stream blocks, or the whole file through
// ReadINIFileValue_astring (which refuses a capacity of 0 before reading).
enum class Way { kStream, kWhole };
constexpr Way kWays[] = {Way::kStream, Way::kWhole};

void CheckSections(const std::string& path, const std::vector<sv>& p, uint32_t cap) {
  std::vector<sv> names;
  int32_t want = SM_STATUS_SUCCESS;
  for (sv line : p) {
    const Header h = ParseHeaderRef(line);
    if (h.kind == kMalformed) {
      want = SM_STATUS_FILE_READ_FAILED;
      break;
    }
    if (h.kind == kHeader) names.push_back(h.name);
  }
  if (want == SM_STATUS_SUCCESS && names.empty()) want = SM_STATUS_END_OF_FILE;
  const ListRef ref = MakeList(names, cap);
  if (want == SM_STATUS_SUCCESS && !ref.fits) want = SM_STATUS_BUFFER_TOO_SMALL;
  if (cap < 2) want = SM_STATUS_BAD_ARGUMENT;

  for (const Way way : kWays) {
    char* buf = HeapBuf(cap);
    uint32_t size = cap;
    if (way == Way::kStream) {
      File in(path);
      check(GetAllSections(buf, &size, in.f) == want);
    } else {
      check(ReadINIFileValue_astring(nullptr, nullptr, buf, &size, nullptr, 0, path.c_str(), 1) ==
            want);
    }
    if (want == SM_STATUS_SUCCESS || want == SM_STATUS_BUFFER_TOO_SMALL) {
      check(size == ref.total && std::memcmp(buf, ref.bytes.data(), ref.bytes.size()) == 0);
    } else {
      check(size == cap);
      if (want == SM_STATUS_END_OF_FILE) check(buf[0] == 0 && buf[1] == 0);
    }
    std::free(buf);
  }
}

void CheckKeys(const std::string& path, const std::vector<sv>& p, const std::string& s,
               uint32_t cap) {
  size_t after = 0;
  int32_t want = SeekRef(p, s, after);
  std::vector<sv> names;
  if (want == SM_STATUS_SUCCESS) {
    for (const ReadLine& r : BodyRef(p, after)) names.push_back(r.key);
    if (names.empty()) want = SM_STATUS_KEY_NOT_FOUND;
  }
  const ListRef ref = MakeList(names, cap);
  if (want == SM_STATUS_SUCCESS && !ref.fits) want = SM_STATUS_BUFFER_TOO_SMALL;
  if (cap < 2) want = SM_STATUS_BAD_ARGUMENT;

  for (const Way way : kWays) {
    char* buf = HeapBuf(cap);
    uint32_t size = cap;
    if (way == Way::kStream) {
      File in(path);
      check(GetAllKeys(s.c_str(), buf, &size, in.f) == want);
    } else {
      check(ReadINIFileValue_astring(s.c_str(), nullptr, buf, &size, nullptr, 0, path.c_str(), 1) ==
            want);
    }
    if (want == SM_STATUS_SUCCESS || want == SM_STATUS_BUFFER_TOO_SMALL) {
      check(size == ref.total && std::memcmp(buf, ref.bytes.data(), ref.bytes.size()) == 0);
    } else {
      check(size == cap);
    }
    std::free(buf);
  }
}

// The library's value of (s, k): the status, and the value on success.
int32_t LibValue(const std::string& path, const std::string& s, const std::string& k,
                 std::string* value, uint32_t cap = kMaxValue + 1) {
  File in(path);
  char* buf = HeapBuf(cap);
  uint32_t size = cap;
  const int32_t st = GetValue(s.c_str(), k.c_str(), buf, &size, in.f);
  if (st == SM_STATUS_SUCCESS) {
    check(size >= 1 && size <= cap && buf[size - 1] == '\0');
    value->assign(buf, size - 1);
  }
  std::free(buf);
  return st;
}

// fallback: the default of the whole-file read (null: none), with its size.
void CheckValue(const std::string& path, const std::vector<sv>& p, const std::string& s,
                const std::string& k, uint32_t cap, const std::string* fallback) {
  size_t after = 0;
  int32_t want = SeekRef(p, s, after);
  sv value;
  if (want == SM_STATUS_SUCCESS) {
    want = SM_STATUS_KEY_NOT_FOUND;
    for (const ReadLine& r : BodyRef(p, after)) {
      if (r.key == k) {
        value = r.value;
        want = value.size() + 1 <= cap ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
        break;
      }
    }
  }
  for (const Way way : kWays) {
    if (way == Way::kWhole && cap == 0) continue;
    char* buf = HeapBuf(cap);
    uint32_t size = cap;
    if (way == Way::kStream) {
      File in(path);
      check(GetValue(s.c_str(), k.c_str(), buf, &size, in.f) == want);
    } else {
      const char* dflt = fallback != nullptr ? fallback->c_str() : nullptr;
      const auto dfltSize = fallback != nullptr ? static_cast<uint32_t>(fallback->size() + 1) : 0u;
      check(ReadINIFileValue_astring(s.c_str(), k.c_str(), buf, &size, dflt, dfltSize, path.c_str(),
                                     1) == want);
    }
    if (want == SM_STATUS_SUCCESS || want == SM_STATUS_BUFFER_TOO_SMALL) {
      check(size == value.size() + 1);
    } else if (way == Way::kStream) {
      check(size == cap);
    } else if (fallback != nullptr) {
      // The default, cut to the capacity and terminated.
      const size_t n = std::min<size_t>(fallback->size() + 1, cap);
      check(size == n && std::memcmp(buf, fallback->data(), n - 1) == 0 && buf[n - 1] == '\0');
    } else {
      check(size == 0 && buf[0] == '\0');
    }
    if (want == SM_STATUS_SUCCESS)
      check(std::memcmp(buf, value.data(), value.size()) == 0 && buf[value.size()] == 0);
    std::free(buf);
  }
}

void CheckParseForSection(const std::vector<sv>& p) {
  const std::string line = CString(p.empty() ? std::string() : std::string(p[0]));
  const Header h = ParseHeaderRef(line);
  char* name = static_cast<char*>(std::malloc(kMaxName + 1));
  const int32_t st = ParseForSection(line.c_str(), name);
  const sv want = h.name.substr(0, kMaxName);
  check(st == (h.kind == kHeader      ? SM_STATUS_SUCCESS
               : h.kind == kMalformed ? SM_STATUS_FILE_READ_FAILED
                                      : SM_STATUS_UNSUCCESSFUL));
  check(sv(name) == want);
  std::free(name);
}

// FindSectionInclusive copies what precedes the header (and the header when
// inclusive, closed by a line feed) and leaves the input after it.
void CheckFindSection(const std::string& path, const std::vector<sv>& p, const std::string& s,
                      bool inclusive) {
  size_t after = 0;
  const int32_t want = SeekRef(p, s, after);
  std::string expect;
  size_t offset = 0;
  const size_t stop = want == SM_STATUS_SUCCESS ? after - 1 : p.size();
  for (size_t i = 0; i < stop; ++i) {
    if (ParseHeaderRef(p[i]).kind == kMalformed) break;
    expect.append(p[i]);
  }
  offset = expect.size();
  if (want == SM_STATUS_SUCCESS) {
    offset += p[after - 1].size();
    if (inclusive) {
      expect.append(p[after - 1]);
      if (expect.back() != '\n') expect.push_back('\n');
    }
  }
  File in(path);
  zkvqat_fuzz::MemStream out;
  check(FindSectionInclusive(s.c_str(), in.f, out.get(), inclusive ? 1 : 0) == want);
  if (want == SM_STATUS_SUCCESS) check(ftello(in.f) == static_cast<off_t>(offset));
  check(out.take() == expect);
}

void CheckRewind(const std::string& path, sv text, uint16_t ahead, int16_t start, int16_t end) {
  File in(path);
  std::vector<char> skip(ahead % (text.size() + 1) + 1);
  const size_t got = std::fread(skip.data(), 1, skip.size() - 1, in.f);
  const off_t here = ftello(in.f);
  check(here == static_cast<off_t>(got));
  zkvqat_fuzz::MemStream out;
  const int32_t st = RewindReadThenWrite(in.f, out.get(), start, end);
  check(ftello(in.f) == here);
  if (start < 0 || start > end || end > here) {
    check(st == SM_STATUS_INVALID_PARAMETER);
  } else {
    check(st == SM_STATUS_SUCCESS);
    check(out.take() == text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  }
}

// ---- The writers -----------------------------------------------------------

struct Write {
  std::string s, k, v;
  bool hasKey, hasValue;
};

// The stream blocks called one by one, as UpdateValue calls them.
std::string ByBlocks(const std::string& path, const Write& w) {
  File in(path);
  zkvqat_fuzz::MemStream out;
  check(FindSectionInclusive(w.s.c_str(), in.f, out.get(), w.hasKey ? 1 : 0) == SM_STATUS_SUCCESS);
  if (w.hasKey) {
    check(FindKeyUpdateValue(w.k.c_str(), w.hasValue ? w.v.c_str() : nullptr, in.f, out.get(), 0) ==
          SM_STATUS_SUCCESS);
  } else {
    check(FindNextSectionAndDump(in.f, out.get()) == SM_STATUS_SUCCESS);
  }
  return out.take();
}

void CheckUpdate(const zkvqat_fuzz::ScratchDir& dir, const std::string& text, const Write& w) {
  const std::string path = dir.path("store.ini");
  const std::string tmp = dir.path("store.tmp");
  const std::string backup = dir.path("store.bak");
  unlink(tmp.c_str());
  unlink(backup.c_str());
  zkvqat_fuzz::writeFile(path, text);

  const std::vector<sv> before = Pieces(text);
  size_t after = 0;
  const int32_t found = SeekRef(before, w.s, after);
  int32_t want = found;
  if (found == SM_STATUS_END_OF_FILE)
    want = w.hasKey && w.hasValue ? SM_STATUS_SUCCESS : SM_STATUS_BAD_DATA_SIZE;

  const int32_t st = UpdateValue(w.s.c_str(), w.hasKey ? w.k.c_str() : nullptr,
                                 w.hasValue ? w.v.c_str() : nullptr, path.c_str(), tmp.c_str());
  check(st == want);
  check(!Exists(tmp) && !Exists(backup));
  const std::string now = zkvqat_fuzz::readFile(path);
  if (st != SM_STATUS_SUCCESS) {
    check(now == text);  // a failed update leaves the file as it was
    return;
  }
  if (found == SM_STATUS_END_OF_FILE) {
    check(now == text + (text.empty() ? "" : "\n") + "[" + w.s + "]\n" + w.k + "=" + w.v + "\n");
  } else {
    check(ByBlocks(dir.path("store.ini.orig"), w) == now);
  }

  // The properties hold where the file format lets them: every line must be
  // read whole (the pieces of a longer line are lines of their own, and a
  // dropped first piece leaves the others behind), and the names must be
  // ones the reader finds again.
  if (!LinesFit(before) || !SaneSection(w.s)) return;
  const std::vector<sv> p = Pieces(now);
  const Pairs old = AllPairs(before);
  const Pairs fresh = AllPairs(p);
  std::string value;
  if (w.hasKey) {
    if (!SaneKey(w.k)) return;
    const auto self = std::make_pair(w.s, w.k);
    if (w.hasValue) {
      if (!SaneValue(w.v)) return;
      check(LibValue(path, w.s, w.k, &value) == SM_STATUS_SUCCESS && value == w.v);
      check(fresh.at(self) == w.v);
    } else {
      // Only the first line of the key goes; a second one (or a line that
      // holds just the key without "=" in front of it) is what readers find
      // next.
      const int matches = WriterMatches(before, after, w.k);
      if (matches == 0) check(now == text || now == text + "\n");
      if (matches <= 1) {
        check(LibValue(path, w.s, w.k, &value) == SM_STATUS_KEY_NOT_FOUND);
        check(fresh.count(self) == 0);
      }
    }
    for (const auto& [key, val] : old) {
      if (key == self) continue;
      const auto it = fresh.find(key);
      check(it != fresh.end() && it->second == val);
    }
  } else {
    // Deleting a section drops lines up to the next header (behind blanks
    // too) or "#" in the first column: no other section loses a key.
    for (const auto& [key, val] : old) {
      if (key.first == w.s) continue;
      const auto it = fresh.find(key);
      check(it != fresh.end() && it->second == val);
    }
  }
}

void CheckAppend(const zkvqat_fuzz::ScratchDir& dir, const std::string& text, const Write& w) {
  const std::string path = dir.path("append.ini");
  zkvqat_fuzz::writeFile(path, text);
  const int32_t st =
      AppendValue(w.s.c_str(), w.k.c_str(), w.hasValue ? w.v.c_str() : nullptr, path.c_str());
  const std::string now = zkvqat_fuzz::readFile(path);
  if (!w.hasValue) {
    check(st == SM_STATUS_BAD_DATA_SIZE && now == text);
    return;
  }
  check(st == SM_STATUS_SUCCESS);
  check(now == text + (text.empty() ? "" : "\n") + "[" + w.s + "]\n" + w.k + "=" + w.v + "\n");
}

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zkvqat_fuzz::EnterPrivateInstallation("ini_fuzz");
  zkvqat_fuzz::Scratch();
  gReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(gReady);
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint8_t sIndex = in.ConsumeIntegral<uint8_t>();
  const uint8_t kIndex = in.ConsumeIntegral<uint8_t>();
  const uint16_t cap1 = in.ConsumeIntegral<uint16_t>();
  const uint16_t cap2 = in.ConsumeIntegral<uint16_t>();
  const uint16_t ahead = in.ConsumeIntegral<uint16_t>();
  const int16_t start = in.ConsumeIntegral<int16_t>();
  const int16_t end = in.ConsumeIntegral<int16_t>();
  Write w;
  w.s = CString(in.ConsumeRandomLengthString(300));
  w.k = CString(in.ConsumeRandomLengthString(300));
  w.v = CString(in.ConsumeRandomLengthString(kMaxValue + 8));
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::vector<sv> p = Pieces(text);

  // Section and key: mostly names of the file, so that updates meet them.
  std::vector<sv> headers;
  for (sv line : p)
    if (const Header h = ParseHeaderRef(line); h.kind == kHeader) headers.push_back(h.name);
  if ((mode & 1) && !headers.empty()) w.s = CString(std::string(headers[sIndex % headers.size()]));
  size_t after = 0;
  if ((mode & 2) && SeekRef(p, w.s, after) == SM_STATUS_SUCCESS) {
    const std::vector<ReadLine> keys = BodyRef(p, after);
    if (!keys.empty()) w.k = CString(std::string(keys[kIndex % keys.size()].key));
  }
  w.hasKey = (mode & 0x0C) != 0x0C;    // one in four deletes the section
  w.hasValue = (mode & 0x30) != 0x30;  // one in four deletes the key

  const std::string path = zkvqat_fuzz::Scratch().path("store.ini.orig");
  zkvqat_fuzz::writeFile(path, text);

  CheckParseForSection(p);
  CheckSections(path, p, cap1 % 512);
  CheckKeys(path, p, w.s, cap2 % 512);
  // A default of the value's text, for one input in two.
  const std::string* fallback = (cap2 & 0x200) != 0 ? &w.v : nullptr;
  CheckValue(path, p, w.s, w.k, cap1 % 64, fallback);
  CheckValue(path, p, w.s, w.k, kMaxValue + 1, fallback);
  CheckFindSection(path, p, w.s, (mode & 0x40) != 0);
  CheckRewind(path, text, ahead, start, end);
  if (mode & 0x80) {
    CheckAppend(zkvqat_fuzz::Scratch(), text, w);
  } else {
    CheckUpdate(zkvqat_fuzz::Scratch(), text, w);
  }
  return 0;
}
