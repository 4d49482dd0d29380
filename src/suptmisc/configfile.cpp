// configfile.cpp - the reader of key=value files such as /etc/qmreg.cfg.
//
// The installers write the registry and this library only reads it, so each
// lookup opens the file, scans it from the top and closes it again: there is
// no cache to go stale and nothing to lock.  Lines are read into one heap
// buffer of kLineMax characters; a longer line arrives in pieces and every
// piece is looked at as a line of its own.  The first line that defines the
// key ends the scan.  Keys are compared exactly and whole, blanks before the
// "=" included; the value keeps everything after the "=" except the blanks
// around it and the line feed (a carriage return stays).  A file that cannot
// be opened holds no key, unless it was memory that ran out: that, like any
// other allocation failing, is never answered with the default.
#include <zkvqat/suptmisc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "internal/fileio.hpp"
#include "internal/heap.hpp"
#include "internal/registry.hpp"

namespace {

// Characters of one line or piece; the buffer adds the terminator.
constexpr int kLineMax = 8450;

constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char* copyOf(std::string_view s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) return nullptr;
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

// The value the line gives to key, if it defines key.
bool valueOf(const char* line, std::string_view key, std::string_view& value) {
  while (isBlank(*line)) ++line;
  if (*line == ';' || *line == '#') return false;
  const char* eq = std::strchr(line, '=');
  if (eq == nullptr) return false;
  if (std::string_view(line, static_cast<size_t>(eq - line)) != key) return false;

  const char* begin = eq + 1;
  while (isBlank(*begin)) ++begin;
  const char* end = begin + std::strlen(begin);
  if (end != begin && end[-1] == '\n') --end;
  while (end != begin && isBlank(end[-1])) --end;
  value = std::string_view(begin, static_cast<size_t>(end - begin));
  return true;
}

}  // namespace

namespace zkvqat {

ConfigLookup ConfigValue(const char* file, const char* key, HeapPtr<char>& value) noexcept {
  auto line = HeapPtr<char>::allocate(kLineMax + 1);
  if (!line) return ConfigLookup::kNoMemory;
  if (file == nullptr || key == nullptr) return ConfigLookup::kMissing;
  const FileCloser stream(std::fopen(file, "re"));
  if (!stream) return errno == ENOMEM ? ConfigLookup::kNoMemory : ConfigLookup::kMissing;
  const std::string_view wanted(key);
  while (std::fgets(line.get(), kLineMax + 1, stream.get()) != nullptr) {
    std::string_view text;
    if (valueOf(line.get(), wanted, text)) {
      value.reset(copyOf(text));
      return value ? ConfigLookup::kFound : ConfigLookup::kNoMemory;
    }
  }
  return ConfigLookup::kMissing;
}

}  // namespace zkvqat

extern "C" char* SUPTMiscIPCGetConfigUTF8Value(const char* pFileName, const char* pKey,
                                               const char* pDefault) {
  zkvqat::HeapPtr<char> value;
  switch (zkvqat::ConfigValue(pFileName, pKey, value)) {
    case zkvqat::ConfigLookup::kFound:
      return value.release();
    case zkvqat::ConfigLookup::kMissing:
      return pDefault != nullptr ? copyOf(pDefault) : nullptr;
    default:
      return nullptr;
  }
}
