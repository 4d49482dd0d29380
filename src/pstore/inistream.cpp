// inistream.cpp - the stream building blocks of the INI engine.
//
// Each block works on streams that the caller opened and positioned: finding
// a section (copying what precedes it), rewriting a section's body with one
// key changed, dropping a section, and the three readers (section list, key
// list, one value).  Readers and the rewriting steps classify lines
// differently on purpose: readers skip only comments in the first column,
// while the rewrite holds back any run of comment and blank lines so that a
// new key lands after the section's last key line, before the comments and
// blank lines that close the section.  Nothing is trimmed from keys or
// values beyond the blanks in front of the key.
#include <zkvqat/pstore.h>

#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "internal/heap.hpp"
#include "internal/iniline.hpp"

namespace {

using zkvqat::HeaderKind;
using zkvqat::IniLineReader;
using zkvqat::ReadLineKind;

constexpr size_t kSectionNameBufferSize = 256;
constexpr size_t kCopyChunk = 8192;

bool WriteAll(FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Whether the stream stands inside a line, after the first pieces of a
// line longer than one read.  1 inside, 0 at a line's start, -1 when the
// stream could not be put back.
int InsideLine(FILE* in) {
  const off_t pos = ftello(in);
  if (pos <= 0 || fseeko(in, pos - 1, SEEK_SET) != 0) return 0;
  const int c = std::getc(in);
  if (fseeko(in, pos, SEEK_SET) != 0) return -1;
  return c != EOF && c != '\n' ? 1 : 0;
}

// Copies the input from its position to its end.
int32_t CopyRest(FILE* in, FILE* out) {
  auto chunk = zkvqat::HeapPtr<char>::allocate(kCopyChunk);
  if (!chunk) return SM_STATUS_NO_MEMORY;
  for (;;) {
    const size_t got = std::fread(chunk.get(), 1, kCopyChunk, in);
    if (got != 0 && std::fwrite(chunk.get(), 1, got, out) != got)
      return SM_STATUS_FILE_WRITE_FAILED;
    if (got < kCopyChunk) break;
  }
  return std::ferror(in) ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_SUCCESS;
}

// Reads up to and including the first header named section.  Lines before
// it go to out when out is given; the header too when inclusive.
int32_t SeekSection(std::string_view section, FILE* in, FILE* out, bool inclusive,
                    IniLineReader& reader) {
  while (reader.next(in)) {
    const std::string_view line = reader.line();
    const zkvqat::SectionHeader header = zkvqat::ParseHeader(line);
    if (header.kind == HeaderKind::kMalformed) return SM_STATUS_FILE_READ_FAILED;
    const bool found = header.kind == HeaderKind::kHeader && header.name == section;
    if (found) {
      // The section's lines follow the header it was copied with: the
      // file's unterminated last line gets its line feed.
      if (out != nullptr && inclusive &&
          (!WriteAll(out, line) ||
           (line.back() != '\n' && reader.endsFile() && std::fputc('\n', out) == EOF)))
        return SM_STATUS_FILE_WRITE_FAILED;
      return SM_STATUS_SUCCESS;
    }
    if (out != nullptr && !WriteAll(out, line)) return SM_STATUS_FILE_WRITE_FAILED;
  }
  return std::ferror(in) ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_END_OF_FILE;
}

// A list of zero-terminated names closed by one more zero byte, filled while
// names fit; afterwards names are only counted.
class NameList {
 public:
  NameList(char* buf, uint32_t capacity) : buf_(buf), capacity_(capacity) {
    buf_[0] = '\0';
    buf_[1] = '\0';
  }
  void add(std::string_view name) {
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
  bool empty() const { return total_ == 1; }
  bool fits() const { return fits_; }
  uint32_t totalSize() const { return total_ > UINT32_MAX ? UINT32_MAX : uint32_t(total_); }

 private:
  char* buf_;
  size_t capacity_;
  size_t used_ = 1;  // bytes of the list so far, its closing zero included
  uint64_t total_ = 1;
  bool fits_ = true;
};

// How the rewrite of a section sees a line.
enum class BodyLine { kHeldBack, kHeader, kKey };

BodyLine ClassifyBodyLine(std::string_view line, std::string_view& name) {
  const size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || line[first] == ';' || line[first] == '#')
    return BodyLine::kHeldBack;
  const std::string_view rest = zkvqat::SkipBlanks(line);
  if (!rest.empty() && rest.front() == '[') return BodyLine::kHeader;
  name = zkvqat::Head(rest, rest.find_first_of("=\n"));
  return BodyLine::kKey;
}

}  // namespace

extern "C" {

int32_t ParseForSection(const char* pLine, char* pName) {
  if (pLine == nullptr || pName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const zkvqat::SectionHeader header = zkvqat::ParseHeader(pLine);
  std::string_view name = header.name;
  if (name.size() > kSectionNameBufferSize - 1)
    name = zkvqat::Head(name, kSectionNameBufferSize - 1);
  if (!name.empty()) std::memcpy(pName, name.data(), name.size());
  pName[name.size()] = '\0';
  switch (header.kind) {
    case HeaderKind::kHeader:
      return SM_STATUS_SUCCESS;
    case HeaderKind::kMalformed:
      return SM_STATUS_FILE_READ_FAILED;
    case HeaderKind::kNone:
      break;
  }
  return SM_STATUS_UNSUCCESSFUL;
}

int32_t FindSectionInclusive(const char* pSection, FILE* fpIn, FILE* fpOut, int16_t inclusive) {
  if (pSection == nullptr || fpIn == nullptr || fpOut == nullptr) return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_UNSUCCESSFUL;
  return SeekSection(pSection, fpIn, fpOut, inclusive != 0, reader);
}

int32_t FindSection(const char* pSection, FILE* fpIn, FILE* fpOut) {
  return FindSectionInclusive(pSection, fpIn, fpOut, 1);
}

int32_t RewindReadThenWrite(FILE* fpIn, FILE* fpOut, int32_t start, int32_t end) {
  if (fpIn == nullptr || fpOut == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const off_t here = ftello(fpIn);
  if (here < 0) return SM_STATUS_UNSUCCESSFUL;
  if (start < 0 || start > end || end > here) return SM_STATUS_INVALID_PARAMETER;
  auto chunk = zkvqat::HeapPtr<char>::allocate(kCopyChunk);
  if (!chunk) return SM_STATUS_NO_MEMORY;
  if (fseeko(fpIn, start, SEEK_SET) != 0) return SM_STATUS_UNSUCCESSFUL;
  for (size_t left = static_cast<size_t>(end - start); left != 0;) {
    const size_t want = left < kCopyChunk ? left : kCopyChunk;
    const size_t got = std::fread(chunk.get(), 1, want, fpIn);
    if (got != want || std::fwrite(chunk.get(), 1, got, fpOut) != got) {
      fseeko(fpIn, here, SEEK_SET);
      return SM_STATUS_UNSUCCESSFUL;
    }
    left -= got;
  }
  return fseeko(fpIn, here, SEEK_SET) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

int32_t FindKeyUpdateValue(const char* pKey, const char* pValue, FILE* fpIn, FILE* fpOut,
                           uint32_t /*unused*/) {
  if (pKey == nullptr || fpIn == nullptr || fpOut == nullptr) return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_UNSUCCESSFUL;
  const std::string_view key = pKey;
  // The rest of a header longer than one read belongs to the header.
  const int inside = InsideLine(fpIn);
  if (inside < 0) return SM_STATUS_NOT_READY;
  reader.startInsideLine(inside != 0);

  // Start of the run of comment and blank lines not yet written, or -1.
  off_t held = -1;
  // The last byte written ended no line: only at the end of the file.
  bool openLine = false;
  for (;;) {
    const off_t lineStart = ftello(fpIn);
    if (lineStart < 0 || lineStart > INT32_MAX) return SM_STATUS_UNSUCCESSFUL;
    if (!reader.next(fpIn)) {
      if (std::ferror(fpIn)) return SM_STATUS_FILE_READ_FAILED;
      // End of the file: the new line goes before the held-back run.
      if (held >= 0 && fseeko(fpIn, held, SEEK_SET) != 0) return SM_STATUS_NOT_READY;
      break;
    }
    const std::string_view line = reader.line();
    // A piece of a long line goes where its line goes: held back with a
    // held-back run, or written after the line's first piece.
    if (reader.continues()) {
      if (held >= 0) continue;
      if (!WriteAll(fpOut, line)) return SM_STATUS_FILE_WRITE_FAILED;
      openLine = line.back() != '\n';
      continue;
    }
    std::string_view name;
    const BodyLine kind = ClassifyBodyLine(line, name);
    if (kind == BodyLine::kHeldBack) {
      if (held < 0) held = lineStart;
      continue;
    }
    if (kind == BodyLine::kHeader) {
      // The next section: the new line goes before the run and the header.
      if (fseeko(fpIn, held >= 0 ? held : lineStart, SEEK_SET) != 0) return SM_STATUS_NOT_READY;
      break;
    }
    if (held >= 0) {
      const int32_t st = RewindReadThenWrite(fpIn, fpOut, static_cast<int32_t>(held),
                                             static_cast<int32_t>(lineStart));
      if (st != SM_STATUS_SUCCESS) return st;
      held = -1;
    }
    if (name == key) {
      // Dropped, all its pieces: the new line takes its place.
      for (bool more = line.back() != '\n' && !reader.endsFile(); more && reader.next(fpIn);)
        more = reader.line().back() != '\n' && !reader.endsFile();
      if (std::ferror(fpIn)) return SM_STATUS_FILE_READ_FAILED;
      break;
    }
    if (!WriteAll(fpOut, line)) return SM_STATUS_FILE_WRITE_FAILED;
    openLine = line.back() != '\n';
  }

  // A line written after the unterminated last line gets a line of its own.
  if (pValue != nullptr && ((openLine && std::fputc('\n', fpOut) == EOF) ||
                            std::fprintf(fpOut, "%s=%s\n", pKey, pValue) < 0))
    return SM_STATUS_FILE_WRITE_FAILED;
  const int32_t st = CopyRest(fpIn, fpOut);
  return st == SM_STATUS_NO_MEMORY ? SM_STATUS_UNSUCCESSFUL : st;
}

int32_t FindNextSectionAndDump(FILE* fpIn, FILE* fpOut) {
  if (fpIn == nullptr || fpOut == nullptr) return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_NO_MEMORY;
  // The rest of a long header, and of any long line, goes with its line.
  const int inside = InsideLine(fpIn);
  if (inside < 0) return SM_STATUS_FILE_READ_FAILED;
  reader.startInsideLine(inside != 0);
  while (reader.next(fpIn)) {
    const std::string_view line = reader.line();
    // The next header ends the section as readers see it, behind blanks
    // too; a "#" comment ends it only in the first column.
    const std::string_view rest = zkvqat::SkipBlanks(line);
    if (!reader.continues() && (line.front() == '#' || (!rest.empty() && rest.front() == '['))) {
      if (!WriteAll(fpOut, line)) return SM_STATUS_FILE_WRITE_FAILED;
      return CopyRest(fpIn, fpOut);
    }
  }
  // A read error must not pass for the end of the file: the rest of the file
  // would be dropped with the section.
  return std::ferror(fpIn) ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_SUCCESS;
}

int32_t GetAllSections(char* pBuf, uint32_t* pSize, FILE* fpIn) {
  if (pBuf == nullptr || pSize == nullptr || fpIn == nullptr || *pSize < 2)
    return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_UNSUCCESSFUL;
  NameList list(pBuf, *pSize);
  while (reader.next(fpIn)) {
    const zkvqat::SectionHeader header = zkvqat::ParseHeader(reader.line());
    if (header.kind == HeaderKind::kMalformed) return SM_STATUS_FILE_READ_FAILED;
    if (header.kind == HeaderKind::kHeader) list.add(header.name);
  }
  if (std::ferror(fpIn)) return SM_STATUS_FILE_READ_FAILED;
  if (list.empty()) return SM_STATUS_END_OF_FILE;
  *pSize = list.totalSize();
  return list.fits() ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
}

int32_t GetAllKeys(const char* pSection, char* pBuf, uint32_t* pSize, FILE* fpIn) {
  if (pSection == nullptr || pBuf == nullptr || pSize == nullptr || fpIn == nullptr || *pSize < 2)
    return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_UNSUCCESSFUL;
  NameList list(pBuf, *pSize);
  if (const int32_t st = SeekSection(pSection, fpIn, nullptr, false, reader);
      st != SM_STATUS_SUCCESS)
    return st;
  while (reader.next(fpIn)) {
    const zkvqat::ReadLine line = zkvqat::ClassifyForReading(reader.line());
    if (line.kind == ReadLineKind::kSectionEnd) break;
    if (line.kind == ReadLineKind::kKey) list.add(line.key);
  }
  if (std::ferror(fpIn)) return SM_STATUS_FILE_READ_FAILED;
  if (list.empty()) return SM_STATUS_KEY_NOT_FOUND;
  *pSize = list.totalSize();
  return list.fits() ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL;
}

int32_t GetValue(const char* pSection, const char* pKey, char* pBuf, uint32_t* pSize, FILE* fpIn) {
  if (pSection == nullptr || pKey == nullptr || pBuf == nullptr || pSize == nullptr ||
      fpIn == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  IniLineReader reader;
  if (!reader.ok()) return SM_STATUS_UNSUCCESSFUL;
  if (const int32_t st = SeekSection(pSection, fpIn, nullptr, false, reader);
      st != SM_STATUS_SUCCESS)
    return st;
  const std::string_view key = pKey;
  while (reader.next(fpIn)) {
    const zkvqat::ReadLine line = zkvqat::ClassifyForReading(reader.line());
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
  return std::ferror(fpIn) ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_KEY_NOT_FOUND;
}

}  // extern "C"
