// inistream.cpp - the stream building blocks of the INI engine.
//
// Each block works on streams that the caller opened and positioned: finding
// a section (copying what precedes it), rewriting a section's body with one
// key changed, dropping a section, and the three readers (section list, key
// list, one value, written once for streams and whole files in
// iniscan.hpp).  The rewrite of a file read whole, RewriteText, is here
// beside the blocks whose output it reproduces.  Readers and the rewriting steps classify lines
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
#include "iniscan.hpp"

namespace {

using zkvqat::HeaderKind;
using zkvqat::IniLineReader;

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
// it go to out; the header too when inclusive.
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
      if (inclusive && (!WriteAll(out, line) ||
                        (line.back() != '\n' && reader.endsFile() && std::fputc('\n', out) == EOF)))
        return SM_STATUS_FILE_WRITE_FAILED;
      return SM_STATUS_SUCCESS;
    }
    if (!WriteAll(out, line)) return SM_STATUS_FILE_WRITE_FAILED;
  }
  return std::ferror(in) ? SM_STATUS_FILE_READ_FAILED : SM_STATUS_END_OF_FILE;
}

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

namespace zkvqat {

int32_t RewriteText(std::string_view text, const char* pSection, const char* pKey,
                    const char* pValue, TextRuns& out) noexcept {
  IniTextLines lines(text);
  if (const int32_t st = SeekSectionBody(pSection, lines); st != SM_STATUS_SUCCESS) return st;
  const size_t bodyStart = lines.position();
  const std::string_view header = lines.line();

  if (pKey == nullptr) {
    // The section goes up to the line FindNextSectionAndDump stops at.
    out.add(Head(text, bodyStart - header.size()));
    for (size_t lineStart = bodyStart; lines.next(); lineStart = lines.position()) {
      const std::string_view line = lines.line();
      const std::string_view rest = SkipBlanks(line);
      if (!lines.continues() && (line.front() == '#' || (!rest.empty() && rest.front() == '['))) {
        out.add(Tail(text, lineStart));
        break;
      }
    }
    return SM_STATUS_SUCCESS;
  }

  out.add(Head(text, bodyStart));
  // The file's unterminated last line, the header, gets its line feed.
  if (header.back() != '\n' && lines.endsFile()) out.add("\n");
  // As FindKeyUpdateValue: the new line goes in place of the key's line, or
  // after the section's last key line, before the run of comment and blank
  // lines (held) that follows it; the rest of the text after it.
  size_t insertAt = text.size();
  size_t resumeAt = text.size();
  size_t held = std::string_view::npos;
  bool openLine = false;
  for (;;) {
    const size_t lineStart = lines.position();
    if (!lines.next()) {
      if (held != std::string_view::npos) insertAt = resumeAt = held;
      break;
    }
    const std::string_view line = lines.line();
    if (lines.continues()) {
      if (held == std::string_view::npos) openLine = line.back() != '\n';
      continue;
    }
    std::string_view name;
    const BodyLine kind = ClassifyBodyLine(line, name);
    if (kind == BodyLine::kHeldBack) {
      if (held == std::string_view::npos) held = lineStart;
      continue;
    }
    if (kind == BodyLine::kHeader) {
      insertAt = resumeAt = held != std::string_view::npos ? held : lineStart;
      break;
    }
    held = std::string_view::npos;
    if (name == pKey) {
      insertAt = lineStart;
      for (bool more = line.back() != '\n' && !lines.endsFile(); more && lines.next();)
        more = lines.line().back() != '\n' && !lines.endsFile();
      resumeAt = lines.position();
      break;
    }
    openLine = line.back() != '\n';
  }
  out.add({text.data() + bodyStart, insertAt - bodyStart});
  if (pValue != nullptr) {
    if (openLine) out.add("\n");
    out.add(pKey);
    out.add("=");
    out.add(pValue);
    out.add("\n");
  }
  out.add(Tail(text, resumeAt));
  return SM_STATUS_SUCCESS;
}

}  // namespace zkvqat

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
  if (pBuf == nullptr || pSize == nullptr || fpIn == nullptr) return SM_STATUS_BAD_ARGUMENT;
  zkvqat::StreamLines lines(fpIn);
  if (*pSize >= 2 && !lines.ok()) return SM_STATUS_UNSUCCESSFUL;
  return zkvqat::ListSections(lines, pBuf, pSize);
}

int32_t GetAllKeys(const char* pSection, char* pBuf, uint32_t* pSize, FILE* fpIn) {
  if (pSection == nullptr || pBuf == nullptr || pSize == nullptr || fpIn == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  zkvqat::StreamLines lines(fpIn);
  if (*pSize >= 2 && !lines.ok()) return SM_STATUS_UNSUCCESSFUL;
  return zkvqat::ListKeys(pSection, lines, pBuf, pSize);
}

int32_t GetValue(const char* pSection, const char* pKey, char* pBuf, uint32_t* pSize, FILE* fpIn) {
  if (pSection == nullptr || pKey == nullptr || pBuf == nullptr || pSize == nullptr ||
      fpIn == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  zkvqat::StreamLines lines(fpIn);
  if (!lines.ok()) return SM_STATUS_UNSUCCESSFUL;
  return zkvqat::FindValue(pSection, pKey, lines, pBuf, pSize);
}

}  // extern "C"
