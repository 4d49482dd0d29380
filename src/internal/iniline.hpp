// iniline.hpp - reading and classifying the lines of an INI file.
//
// A line is read as fgets with a limit of 8450 bytes would read it (at most
// 8449 characters, the line feed included), so a longer line comes in
// pieces, each treated as a line by the readers.  The reader tells which
// pieces continue a line, so that a rewrite copies a long line whole instead
// of ending each piece with a line feed or putting a new line between them.  The reader keeps the
// length, so bytes after a zero byte inside a line are copied like any other.  Views handed out
// stay valid until the next read.
//
// IniTextLines cuts a file held in memory into the same pieces, and can
// skip to the next piece that may be a section header without looking at
// the pieces in between.
#pragma once

#include <cstdio>
#include <cstring>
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
    continues_ = midLine_;
    len_ = 0;
    bool eof = false;
    flockfile(fp);
    while (len_ < kIniLineMax) {
      // NOLINTNEXTLINE(concurrency-mt-unsafe): the stream is locked (flockfile)
      const int c = getc_unlocked(fp);
      if (c == EOF) {
        eof = true;
        break;
      }
      buf_[len_++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (!eof && len_ == kIniLineMax && buf_[len_ - 1] != '\n') {
      // A full piece: the last line of the file, or more of this line?
      const int c = getc_unlocked(fp);  // NOLINT(concurrency-mt-unsafe): the stream is locked
      if (c == EOF)
        eof = true;
      else
        (void)ungetc(c, fp);  // one character just read always goes back
    }
    funlockfile(fp);
    endsFile_ = eof;
    midLine_ = len_ != 0 && buf_[len_ - 1] != '\n' && !eof;
    return len_ != 0;
  }
  std::string_view line() const noexcept { return {buf_.get(), len_}; }
  // The piece carries on the line of the piece before it (or the line the
  // stream stood inside when reading began, see startInsideLine).
  bool continues() const noexcept { return continues_; }
  // Nothing follows the piece; a piece without line feed is the file's
  // unterminated last line only then.
  bool endsFile() const noexcept { return endsFile_; }
  void startInsideLine(bool inside) noexcept { midLine_ = inside; }

 private:
  HeapPtr<char> buf_;
  size_t len_ = 0;
  bool continues_ = false;
  bool midLine_ = false;
  bool endsFile_ = false;
};

// Parts of a view without the range check of substr (which would pull the
// C++ runtime's exception support into the library); pos <= s.size().
inline std::string_view Head(std::string_view s, size_t n) noexcept {
  return {s.data(), n < s.size() ? n : s.size()};
}
inline std::string_view Tail(std::string_view s, size_t pos) noexcept {
  return {s.data() + pos, s.size() - pos};
}

inline bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// The line after its leading spaces and tabs.
inline std::string_view SkipBlanks(std::string_view line) noexcept {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return Tail(line, i);
}

inline std::string_view WithoutLineFeed(std::string_view s) noexcept {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

// The pieces of a file's text in memory, as IniLineReader reads them from
// a stream holding that text; failed() stands for a read error after the
// text (the text being what was read before it).
class IniTextLines {
 public:
  explicit IniTextLines(std::string_view text, bool failed = false) noexcept
      : text_(text), failed_(failed) {}

  bool next() noexcept {
    if (pos_ >= text_.size()) return false;
    const size_t left = text_.size() - pos_;
    const size_t span = left < kIniLineMax ? left : kIniLineMax;
    const char* start = text_.data() + pos_;
    const void* lf = std::memchr(start, '\n', span);
    const size_t len =
        lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : span;
    line_ = {start, len};
    pos_ += len;
    continues_ = midLine_;
    const bool ended = lf != nullptr;
    if (ended) lineStart_ = pos_;
    endsFile_ = !ended && pos_ == text_.size();
    midLine_ = !ended && !endsFile_;
    return true;
  }
  std::string_view line() const noexcept { return line_; }
  bool continues() const noexcept { return continues_; }
  bool endsFile() const noexcept { return endsFile_; }
  bool failed() const noexcept { return failed_; }
  // Offset of the next piece.
  size_t position() const noexcept { return pos_; }

  // Passes over the pieces before the next one whose first character other
  // than a space or tab is "[" (every header, well formed or not, is such a
  // piece): each "[" from here on is looked at in turn, and its piece found
  // from the start of its line.
  void skipToHeader() noexcept {
    const char* const text = text_.data();
    // No line feed lies in [lineStart, from).
    size_t lineStart = lineStart_;
    for (size_t from = pos_; from < text_.size();) {
      const void* bracket = std::memchr(text + from, '[', text_.size() - from);
      if (bracket == nullptr) break;
      const auto at = static_cast<size_t>(static_cast<const char*>(bracket) - text);
      if (const void* lf = memrchr(text + from, '\n', at - from))
        lineStart = static_cast<size_t>(static_cast<const char*>(lf) - text) + 1;
      const size_t piece = lineStart + (at - lineStart) / kIniLineMax * kIniLineMax;
      size_t i = piece;
      while (i < at && IsBlank(text[i])) ++i;
      if (i == at) {
        pos_ = piece;
        lineStart_ = lineStart;
        midLine_ = piece != lineStart;
        return;
      }
      from = at + 1;
    }
    // No header follows: nothing left that a search for one would use.
    pos_ = text_.size();
    midLine_ = false;
  }

 private:
  std::string_view text_;
  std::string_view line_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;  // start of the line that holds the next piece
  bool failed_;
  bool continues_ = false;
  bool midLine_ = false;
  bool endsFile_ = false;
};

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
  const std::string_view inside = Tail(rest, 1);
  const size_t close = inside.find(']');
  if (close == std::string_view::npos) return {HeaderKind::kMalformed, WithoutLineFeed(inside)};
  return {HeaderKind::kHeader, Head(inside, close)};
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
  return {ReadLineKind::kKey, Head(rest, eq), WithoutLineFeed(Tail(rest, eq + 1))};
}

}  // namespace zkvqat
