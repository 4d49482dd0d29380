// iniline.hpp - reading and classifying the lines of an INI file.
//
// A line is read as fgets with a limit of 8450 bytes would read it (at most
// 8449 characters, the line feed included), so a longer line comes in
// pieces, each treated as a line.  The reader keeps the length, so bytes
// after a zero byte inside a line are copied like any other.  Views handed
// out stay valid until the next read.
#pragma once

#include <cstdio>
#include <string_view>

#include "internal/heap.hpp"

namespace zkvqat {

// The line buffer of the store: the longest line the writer produces (a
// 255-character key, "=", an 8192-character value, the line feed) fits.
inline constexpr size_t kIniLineBufferSize = 8451;
inline constexpr size_t kIniLineMax = 8449;

class IniLineReader {
 public:
  IniLineReader() noexcept : buf_(HeapPtr<char>::allocate(kIniLineBufferSize)) {}
  bool ok() const noexcept { return static_cast<bool>(buf_); }

  // Reads the next line or piece; false at the end of the file or on a read
  // error (tell them apart with ferror).
  bool next(FILE* fp) noexcept {
    len_ = 0;
    flockfile(fp);
    while (len_ < kIniLineMax) {
      const int c = getc_unlocked(fp);
      if (c == EOF) break;
      buf_[len_++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    funlockfile(fp);
    return len_ != 0;
  }
  std::string_view line() const noexcept { return {buf_.get(), len_}; }

 private:
  HeapPtr<char> buf_;
  size_t len_ = 0;
};

inline bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// The line after its leading spaces and tabs.
inline std::string_view SkipBlanks(std::string_view line) noexcept {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.substr(i);
}

inline std::string_view WithoutLineFeed(std::string_view s) noexcept {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

enum class HeaderKind { kNone, kHeader, kMalformed };

struct SectionHeader {
  HeaderKind kind;
  // kHeader: the text between the brackets; kMalformed: the text after "["
  // up to the line feed.
  std::string_view name;
};

inline SectionHeader ParseHeader(std::string_view line) noexcept {
  const std::string_view rest = SkipBlanks(line);
  if (rest.empty() || rest.front() != '[') return {HeaderKind::kNone, {}};
  const std::string_view inside = rest.substr(1);
  const size_t close = inside.find(']');
  if (close == std::string_view::npos) return {HeaderKind::kMalformed, WithoutLineFeed(inside)};
  return {HeaderKind::kHeader, inside.substr(0, close)};
}

// A key line as readers see it: lines with ";" or "#" in the first column
// are comments, a "[" after the blanks ends the section, a line without "="
// holds no key.
enum class ReadLineKind { kSkip, kSectionEnd, kKey };

struct ReadLine {
  ReadLineKind kind;
  std::string_view key;
  std::string_view value;  // without the line feed
};

inline ReadLine ClassifyForReading(std::string_view line) noexcept {
  if (!line.empty() && (line.front() == ';' || line.front() == '#'))
    return {ReadLineKind::kSkip, {}, {}};
  const std::string_view rest = SkipBlanks(line);
  if (!rest.empty() && rest.front() == '[') return {ReadLineKind::kSectionEnd, {}, {}};
  const size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return {ReadLineKind::kSkip, {}, {}};
  return {ReadLineKind::kKey, rest.substr(0, eq), WithoutLineFeed(rest.substr(eq + 1))};
}

}  // namespace zkvqat
