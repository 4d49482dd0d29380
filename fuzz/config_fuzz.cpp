// config_fuzz.cpp - fuzzed key=value files through the registry reader.
//
// The input gives a key, a default and the file text.  The reader's answer
// must equal that of the small reader below, written from the line rules:
// pieces of at most 8450 characters (a line feed ends a piece), the text of
// a piece up to its first zero byte, leading blanks skipped, ";" and "#"
// comments, the key up to the first "=" taken as written, the value without
// the blanks around it and one line feed (a carriage return stays), and the
// first line that defines the key wins.  The result is a heap block of its
// length + 1 bytes, so reading it past the terminator is caught.
#include <fuzzer/FuzzedDataProvider.h>
#include <zkvqat/suptmisc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using sv = std::string_view;

constexpr size_t kPieceMax = 8450;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<std::string> Reference(sv text, sv key) {
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    while (i + n < text.size() && n < kPieceMax) {
      if (text[i + n++] == '\n') break;
    }
    sv line = text.substr(i, n);
    i += n;
    line = line.substr(0, line.find('\0'));
    size_t b = 0;
    while (b < line.size() && IsBlank(line[b])) ++b;
    line.remove_prefix(b);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == sv::npos || line.substr(0, eq) != key) continue;
    sv value = line.substr(eq + 1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    if (!value.empty() && value.back() == '\n') value.remove_suffix(1);
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint16_t pick = in.ConsumeIntegral<uint16_t>();
  std::string key = in.ConsumeRandomLengthString(64);
  key.resize(std::strlen(key.c_str()));
  std::string dflt = in.ConsumeRandomLengthString(16);
  dflt.resize(std::strlen(dflt.c_str()));
  const std::string text = in.ConsumeRemainingBytesAsString();

  // Mostly a key that the file spells somewhere: the text before an "=".
  if ((mode & 1) && !text.empty()) {
    const size_t eq = text.find('=', pick % text.size());
    if (eq != std::string::npos) {
      const sv stops("\n\0 \t;#", 6);
      const size_t last = eq == 0 ? std::string::npos : text.find_last_of(stops, eq - 1);
      const size_t from = last == std::string::npos ? 0 : last + 1;
      key = text.substr(from, eq - from);
      key.resize(std::strlen(key.c_str()));
    }
  }
  const bool withDefault = (mode & 2) != 0;
  const bool missingFile = (mode & 0x1C) == 0x1C;  // one in eight
  const std::string path = zkvqat_fuzz::Scratch().path(missingFile ? "missing.cfg" : "qmreg.cfg");
  if (!missingFile) zkvqat_fuzz::writeFile(path, text);

  std::optional<std::string> want = missingFile ? std::nullopt : Reference(text, key);
  if (!want && withDefault) want = dflt;

  char* got = SUPTMiscIPCGetConfigUTF8Value(path.c_str(), key.c_str(),
                                            withDefault ? dflt.c_str() : nullptr);
  check(got != nullptr ? want && *want == got : !want);
  std::free(got);

  // A null key matches no line; a null file name is a file that cannot be
  // opened.
  if (mode & 0x20) {
    got =
        SUPTMiscIPCGetConfigUTF8Value(path.c_str(), nullptr, withDefault ? dflt.c_str() : nullptr);
    check(withDefault ? got != nullptr && dflt == got : got == nullptr);
    std::free(got);
    got = SUPTMiscIPCGetConfigUTF8Value(nullptr, key.c_str(), withDefault ? dflt.c_str() : nullptr);
    check(withDefault ? got != nullptr && dflt == got : got == nullptr);
    std::free(got);
  }
  return 0;
}
