// iniscan.hpp - the INI engine's scans, over a stream or over a file read
// whole.
//
// The three readers (section list, key list, one value) are written once
// for any source of pieces: StreamLines reads them from a stream, as the
// exported stream blocks do, and zkvqat::IniTextLines cuts them from a
// file held in memory, as reads of whole files do; only the latter can skip
// to the next header without looking at the lines in between.  The rewrite
// of an update has a whole-file form too (RewriteText), which tells what
// the stream blocks would write as pieces of the text and the few bytes
// they add, so that the copy goes out in one write.
#pragma once

#include <zkvqat/pstore.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "internal/iniline.hpp"

namespace zkvqat {

// The pieces of a stream from its position on.
class StreamLines {
 public:
  explicit StreamLines(FILE* fp) noexcept : fp_(fp) {}
  bool ok() const noexcept { return reader_.ok(); }
  bool next() noexcept { return reader_.next(fp_); }
  std::string_view line() const noexcept { return reader_.line(); }
  bool failed() const noexcept { return std::ferror(fp_) != 0; }
  // A stream is read line by line: every piece is looked at.
  void skipToHeader() noexcept {}

 private:
  FILE* fp_;
  IniLineReader reader_;
};

// A list of zero-terminated names closed by one more zero byte, filled while
// names fit; afterwards names are only counted.
class NameList {
 public:
  NameList(char* buf, uint32_t capacity) noexcept : buf_(buf), capacity_(capacity) {
    buf_[0] = '\0';
    buf_[1] = '\0';
  }
  void add(std::string_view name) noexcept {
    total_ += name.size() + 1;
    if (!fits_ || used_ + name.size() + 1 > capacity_) {
      fits_ = false;
      return;
    }
    std::memcpy(buf_ + used_ - 1, name.data(), name.size());
    used_ += name.size() + 1;
    buf_[used_ - 2] = '\0';
    buf_[used_ - 1] = '\0';
  }
  bool empty() const noexcept { return total_ == 1; }
  bool fits() const noexcept { return fits_; }
  uint32_t totalSize() const noexcept {
    return total_ > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total_);
  }

 private:
  char* buf_;
  size_t capacity_;
  size_t used_ = 1;  // bytes of the list so far, its closing zero included
  uint64_t total_ = 1;
  bool fits_ = true;
};

// Reads up to and including the first header named section.
template <class Lines>
int32_t SeekSectionBody(std::string_view section, Lines& lines) noexcept {
  for (;;) {
    lines.skipToHeader();
    if (!lines.next()) return lines.failed() ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_END_OF_FILE;
    const SectionHeader header = ParseHeader(lines.line());
    if (header.kind == HeaderKind::kMalformed) return SM_STATUS_FILE_READ_FAILED;
    if (header.kind == HeaderKind::kHeader && header.name == section) return SM_STATUS_SUCCESS;
  }
}

// GetAllSections over any source (arguments checked but for the capacity).
template <class Lines>
int32_t ListSections(Lines& lines, char* pBuf, uint32_t* pSize) noexcept {
  if (*pSize < 2) return SM_STATUS_BAD_ARGUMENT;
  NameList list(pBuf, *pSize);
  for (;;) {
    lines.skipToHeader();
    if (!lines.next()) break;
    const SectionHeader header = ParseHeader(lines.line());
    if (header.kind == HeaderKind::kMalformed) return SM_STATUS_FILE_READ_FAILED;
    if (header.kind == HeaderKind::kHeader) list.add(header.name);
  }
  if (lines.failed()) return SM_STATUS_FILE_READ_FAILED;
  if (list.empty()) return SM_STATUS_END_OF_FILE;
  *pSize = list.totalSize();
  return list.fits() ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
}

// GetAllKeys over any source.
template <class Lines>
int32_t ListKeys(std::string_view section, Lines& lines, char* pBuf, uint32_t* pSize) noexcept {
  if (*pSize < 2) return SM_STATUS_BAD_ARGUMENT;
  NameList list(pBuf, *pSize);
  if (const int32_t st = SeekSectionBody(section, lines); st != SM_STATUS_SUCCESS) return st;
  while (lines.next()) {
    const ReadLine line = ClassifyForReading(lines.line());
    if (line.kind == ReadLineKind::kSectionEnd) break;
    if (line.kind == ReadLineKind::kKey) list.add(line.key);
  }
  if (lines.failed()) return SM_STATUS_FILE_READ_FAILED;
  if (list.empty()) return SM_STATUS_KEY_NOT_FOUND;
  *pSize = list.totalSize();
  return list.fits() ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
}

// GetValue over any source.
template <class Lines>
int32_t FindValue(std::string_view section, std::string_view key, Lines& lines, char* pBuf,
                  uint32_t* pSize) noexcept {
  if (const int32_t st = SeekSectionBody(section, lines); st != SM_STATUS_SUCCESS) return st;
  while (lines.next()) {
    const ReadLine line = ClassifyForReading(lines.line());
    if (line.kind == ReadLineKind::kSectionEnd) break;
    if (line.kind != ReadLineKind::kKey || line.key != key) continue;
    const size_t size = line.value.size() + 1;
    const bool fits = size <= *pSize;
    if (fits) {
      std::memcpy(pBuf, line.value.data(), line.value.size());
      pBuf[line.value.size()] = '\0';
    }
    *pSize = static_cast<uint32_t>(size);
    return fits ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
  }
  return lines.failed() ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_KEY_NOT_FOUND;
}

// The rewritten file of an update as a few runs of bytes: pieces of the old
// text and of the key and value, in order.
struct TextRuns {
  // The text before the new line, a line feed, key, "=", value, line feed,
  // the text after it; one to spare.
  static constexpr int kMax = 8;
  std::string_view run[kMax];
  int count = 0;

  void add(std::string_view s) noexcept {
    if (s.empty()) return;
    // Consecutive pieces of the text are one run.
    if (count != 0 && run[count - 1].data() + run[count - 1].size() == s.data()) {
      run[count - 1] = {run[count - 1].data(), run[count - 1].size() + s.size()};
      return;
    }
    run[count++] = s;
  }
};

// What FindSectionInclusive followed by FindKeyUpdateValue (key given) or
// FindNextSectionAndDump (key null) write for the file text: 0 with the
// runs, SM_STATUS_END_OF_FILE (no such section) or
// SM_STATUS_FILE_READ_FAILED (a malformed header first).
int32_t RewriteText(std::string_view text, const char* pSection, const char* pKey,
                    const char* pValue, TextRuns& out) noexcept;

}  // namespace zkvqat
