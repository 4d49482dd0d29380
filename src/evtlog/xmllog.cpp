// xmllog.cpp - the XML event log.
//
// The file is one document: the first line, "<EventLog>", the LogEntry
// elements and "</EventLog>".  An element is built in memory and written
// over the closing tag together with a new one, in one write under the
// log's file lock, so the file is a whole document after every append.
//
// Two things can still leave a file without its closing tag: a write that
// falls short (a full disk) and a writer killed while it writes.  In the
// first case the writer puts the closing tag back where it was.  In the
// second the file starts as an event log and, after its last whole entry,
// holds the start of the cut entry; the next append cuts the file back to
// that last entry and writes there (or, when it moves the file to its
// backup, closes the backup there).  Any other file without the closing tag
// is not taken for an event log and is left as it is.
//
// As in the text log, the size test that decides a backup is made under the
// lock of the append, and the notice of the backup opens the new file.
#include <zkvqat/evtlog.h>

#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/xmlsbuf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "evtlog/logfile.hpp"
#include "evtlog/xmltext.hpp"
#include "internal/fileio.hpp"
#include "internal/filelock.hpp"
#include "internal/heap.hpp"

namespace {

using zkvqat::HeapPtr;
using namespace zkvqat::evtlog;

constexpr uint32_t kMaxDataLength = 32768;
constexpr std::size_t kMaxNameBytes = 511;
constexpr std::size_t kMaxDescriptionBytes = 8191;
constexpr uint32_t kHostNameRoom = 256;
constexpr uint32_t kElementRoom = 2048;
// A file of at most this many bytes holds no events yet.
constexpr off_t kEmptyLogSize = 64;
// How much of the file's end is read at once in the search for the
// closing tag.
constexpr std::size_t kSearchBlock = 128;

constexpr std::string_view kHeader{xmlLogFileHdr, 65};
constexpr std::string_view kBegin{"<EventLog>"};
constexpr std::string_view kEnd{"</EventLog>"};
constexpr std::string_view kEntryBegin{"<LogEntry>"};
constexpr std::string_view kEntryEnd{"</LogEntry>"};
constexpr off_t kStartLength = 65 + 10;  // first line and start tag

// The part of text from pos, at most n bytes (none when pos is past its end);
// string_view's own substr would report a position past the end by throwing.
constexpr std::string_view Part(std::string_view text, std::size_t pos,
                                std::size_t n = std::string_view::npos) noexcept {
  if (pos >= text.size()) return {};
  return {text.data() + pos, std::min(n, text.size() - pos)};
}

// A text given for an element: null, or 1 to limit bytes.
bool IsAcceptedText(const char* text, std::size_t limit) noexcept {
  if (text == nullptr) return true;
  const std::size_t length = strnlen(text, limit + 1);
  return length >= 1 && length <= limit;
}

// The parts of one event that its elements show.
struct XmlEvent {
  uint16_t eventType;
  const char* category;
  uint32_t eventID;
  const char* user;         // may be null
  const char* source;       // may be null
  const char* description;  // may be null
  const void* data;         // may be null
  uint32_t dataLength;
};

// Appends the element of a text value, written as character data.
int32_t CatTextNode(XGBuf* buf, const char* name, const char* text) noexcept {
  if (text == nullptr)
    return XGBufCatNode(buf, name, nullptr, nullptr, 0, XLT_TYPE_ASTRING, nullptr);
  // Most texts are plain: they go in as they are.
  if (!NeedsXmlEscape(text))
    return XGBufCatNode(buf, name, nullptr, text, static_cast<uint32_t>(std::strlen(text) + 1),
                        XLT_TYPE_ASTRING, nullptr);
  std::size_t length = 0;
  const HeapPtr<char> escaped = EscapeXmlText(text, &length);
  if (!escaped) return SM_STATUS_NO_MEMORY;
  return XGBufCatNode(buf, name, nullptr, escaped.get(), static_cast<uint32_t>(length + 1),
                      XLT_TYPE_ASTRING, nullptr);
}

// Builds the LogEntry element of the event into buf.
int32_t BuildElement(XGBuf* buf, const XmlEvent& event, time_t now, const char* host) noexcept {
  const int64_t stamp = now;
  const XGBufValueFormat hexList{XLT_FORMAT_HEX, 0};
  int32_t status = XGBufCatBeginNode(buf, "LogEntry", nullptr);
  auto step = [&status](int32_t result) {
    if (status == SM_STATUS_SUCCESS) status = result;
  };
  step(XGBufCatNode(buf, "TimeStamp", nullptr, &stamp, sizeof stamp, XLT_TYPE_S64, nullptr));
  if (status == SM_STATUS_SUCCESS)
    step(XGBufCatNode(buf, "DateTime", nullptr, &now, sizeof now, XLT_TYPE_TIME, nullptr));
  if (status == SM_STATUS_SUCCESS) step(CatTextNode(buf, "ComputerName", host));
  if (status == SM_STATUS_SUCCESS)
    step(XGBufCatNode(buf, "Type", nullptr, &event.eventType, sizeof event.eventType, XLT_TYPE_U16,
                      nullptr));
  if (status == SM_STATUS_SUCCESS)
    step(XGBufCatNode(buf, "ID", nullptr, &event.eventID, sizeof event.eventID, XLT_TYPE_U32,
                      nullptr));
  if (status == SM_STATUS_SUCCESS) step(CatTextNode(buf, "UserInfo", event.user));
  if (status == SM_STATUS_SUCCESS) step(CatTextNode(buf, "Source", event.source));
  if (status == SM_STATUS_SUCCESS) step(CatTextNode(buf, "Category", event.category));
  if (status == SM_STATUS_SUCCESS) step(CatTextNode(buf, "Description", event.description));
  if (status == SM_STATUS_SUCCESS)
    step(XGBufCatNode(buf, "Data", nullptr, event.data, event.dataLength, XLT_TYPE_BINARY,
                      &hexList));
  if (status == SM_STATUS_SUCCESS) step(XGBufCatEndNode(buf, "LogEntry"));
  // Every append of the buffer reports memory running out.
  return status;
}

// Owns an XML buffer.
struct XGBufDeleter {
  XGBuf* buf;
  ~XGBufDeleter() { (void)XGBufFree(buf, 0); }
};

// Reads length bytes at offset into out; false on a short read.
bool ReadAt(int fd, char* out, std::size_t length, off_t offset) noexcept {
  while (length > 0) {
    const ssize_t n = pread(fd, out, length, offset);
    if (n <= 0) return false;
    out += n;
    offset += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// The position of the last closing tag that begins at or after the start of
// the document's first line plus 65 bytes, searching from the end; -1 when
// there is none (or the file cannot be read).
off_t FindClosingTag(int fd, off_t size) noexcept {
  char block[kSearchBlock + 16];
  off_t end = size;  // bytes before end are still to be searched
  while (end - static_cast<off_t>(kEnd.size()) >= static_cast<off_t>(kHeader.size())) {
    const off_t first = std::max<off_t>(kHeader.size(), end - static_cast<off_t>(kSearchBlock));
    const auto length = static_cast<std::size_t>(end - first);
    if (!ReadAt(fd, block, length, first)) return -1;
    const std::string_view window(block, length);
    const std::size_t at = window.rfind(kEnd);
    if (at != std::string_view::npos) return first + static_cast<off_t>(at);
    if (first == static_cast<off_t>(kHeader.size())) break;
    // The next window overlaps this one by the tag's length less one byte.
    end = first + static_cast<off_t>(kEnd.size()) - 1;
  }
  return -1;
}

// True when tail, what follows the last whole entry of a file that starts
// as an event log, is what a cut append leaves: nothing, the start of the
// closing tag, or an entry's start tag (whole, or its first bytes followed
// by the rest of the closing tag they were written over).
bool IsCutTail(std::string_view tail) noexcept {
  if (tail.empty()) return true;
  if (tail.size() < kEnd.size() && Part(kEnd, 0, tail.size()) == tail) return true;
  std::size_t common = 0;
  while (common < kEntryBegin.size() && common < tail.size() && tail[common] == kEntryBegin[common])
    ++common;
  if (common == kEntryBegin.size()) return true;
  if (common < 2) return false;
  const std::string_view rest = Part(tail, common);
  const std::string_view over = Part(kEnd, common);
  return Part(rest, 0, over.size()) == Part(over, 0, rest.size());
}

// FindCutPoint's answer when the file could not be looked at for want of
// memory (which says nothing about the file).
constexpr off_t kNoMemoryToLook = -2;

// Where an append writes into a file without its closing tag: the end of
// its last whole entry when the file was cut by an interrupted append, 0
// when it holds only the cut start of a document, -1 when it is not an
// event log, kNoMemoryToLook.
off_t FindCutPoint(int fd, off_t size) noexcept {
  auto content = HeapPtr<char>::allocate(static_cast<std::size_t>(size));
  if (!content) return kNoMemoryToLook;
  if (!ReadAt(fd, content.get(), static_cast<std::size_t>(size), 0)) return -1;
  const std::string_view file(content.get(), static_cast<std::size_t>(size));
  const std::string_view expected[] = {kHeader, kBegin};
  std::size_t at = 0;
  for (const std::string_view part : expected) {
    const std::string_view have = Part(file, at, part.size());
    if (have != Part(part, 0, have.size())) return -1;
    at += part.size();
  }
  if (file.size() < static_cast<std::size_t>(kStartLength)) return 0;
  const std::size_t last = file.rfind(kEntryEnd);
  const std::size_t cut =
      last == std::string_view::npos || last < static_cast<std::size_t>(kStartLength)
          ? static_cast<std::size_t>(kStartLength)
          : last + kEntryEnd.size();
  return IsCutTail(Part(file, cut)) ? static_cast<off_t>(cut) : -1;
}

// Writes the pieces at offset; after a short write the closing tag goes
// back at offset (or the file back to empty when it held no events).  What
// the file of size bytes held after its closing tag is cut off behind the
// new one: left there, the rest of a longer trailer (a comment, say) would
// follow the document.
int32_t WriteAt(int fd, const std::string_view* pieces, int count, off_t offset, bool fresh,
                off_t size) noexcept {
  iovec iov[5];
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    iov[i].iov_base = const_cast<char*>(pieces[i].data());
    iov[i].iov_len = pieces[i].size();
    total += pieces[i].size();
  }
  const ssize_t written = pwritev(fd, iov, count, offset);
  if (written >= 0 && static_cast<std::size_t>(written) == total) {
    const off_t end = offset + static_cast<off_t>(total);
    if (size > end) (void)ftruncate(fd, end);
    return SM_STATUS_SUCCESS;
  }
  if (fresh) {
    CutBack(fd, 0);
  } else if (pwrite(fd, kEnd.data(), kEnd.size(), offset) == static_cast<ssize_t>(kEnd.size())) {
    CutBack(fd, offset + static_cast<off_t>(kEnd.size()));
  }
  return SM_STATUS_FILE_WRITE_FAILED;
}

// Closes a log that a killed append left cut, moved to the backup at path:
// its closing tag goes after its last whole entry (or after its start when
// it holds none, however short the cut start), so that the backup is a
// document.  A file that is not a cut event log is left as it is.
void CloseCutBackup(const char* path) noexcept {
  char backup[kPathRoom];
  uint32_t size = sizeof backup;
  if (GetBackupXMLLogPathFileName(path, backup, &size) != SM_STATUS_SUCCESS) return;
  const zkvqat::Descriptor file(open(backup, O_RDWR | O_CLOEXEC));
  struct stat st;
  if (file.get() < 0 || fstat(file.get(), &st) != 0 || st.st_size == 0 ||
      FindClosingTag(file.get(), st.st_size) >= 0)
    return;
  const off_t at = FindCutPoint(file.get(), st.st_size);
  if (at < 0) return;
  const std::string_view pieces[] = {kHeader, kBegin, kEnd};
  const std::string_view* first = at == 0 ? pieces : pieces + 2;
  const int count = at == 0 ? 3 : 1;
  (void)WriteAt(file.get(), first, count, at, at == 0, st.st_size);
}

// The notice of a backup, built before the log is moved (OpenLog's
// BeforeBackup): once the log is gone, nothing may run out of memory.
struct BackupNotice {
  const XmlEvent* event;
  time_t now;
  const char* host;
  XGBufDeleter element{nullptr};

  static bool Build(void* context) noexcept {
    auto* notice = static_cast<BackupNotice*>(context);
    XmlEvent backup = *notice->event;
    backup.eventType = SM_EVENT_TYPE_INFORMATION;
    backup.category = GetCategoryUTF8StrFromCatID(1);
    backup.eventID = 1;
    backup.description = utf8LogBackupCreated_en_US;
    backup.data = nullptr;
    backup.dataLength = 0;
    notice->element.buf = XGBufAlloc(kElementRoom, 0);
    return notice->element.buf != nullptr && BuildElement(notice->element.buf, backup, notice->now,
                                                          notice->host) == SM_STATUS_SUCCESS;
  }
};

// Appends the event to the XML log at path; with replace the log is deleted
// first, in the same hold of the lock and only once the element is built
// (-1 when there is no log to delete).
int32_t AppendXmlEvent(const char* path, const XmlEvent& event, uint32_t maxSize,
                       bool replace = false) noexcept {
  char host[kHostNameRoom];
  uint32_t hostSize = kHostNameRoom;
  XGBufDeleter element{XGBufAlloc(kElementRoom, 0)};
  if (element.buf == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const time_t now = std::time(nullptr);
  if (const int32_t status = GetIPHostName(host, &hostSize); status != SM_STATUS_SUCCESS)
    return status;
  if (event.category == nullptr) return SM_STATUS_UNSUCCESSFUL;
  if (const int32_t status = BuildElement(element.buf, event, now, host);
      status != SM_STATUS_SUCCESS)
    return status;

  KeepFileLock(path);
  zkvqat::FileLockGuard lock(path);
  if (const int32_t status = lock.take(1); status != SM_STATUS_SUCCESS) return status;
  if (replace && DeleteLockedLog(path) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
  int fd = -1;
  bool backedUp = false;
  bool created = false;
  struct stat st;
  BackupNotice notice{&event, now, host};
  if (const int32_t status = OpenLog(path, O_RDWR, maxSize, element.buf->strLen, &fd, &backedUp,
                                     &created, &st, BackupNotice::Build, &notice);
      status != SM_STATUS_SUCCESS)
    return status;
  const zkvqat::Descriptor file(fd);
  NewLogGuard newLog(path, created, backedUp);
  // Reading the end of the log is no use of it that its access time should
  // show; every read would otherwise write the inode again.  Only the file's
  // owner may ask for that, so for others this changes nothing.
  (void)fcntl(fd, F_SETFL, O_NOATIME);
  // A cut log moved to its backup is closed there.
  if (backedUp) CloseCutBackup(path);
  off_t at = 0;
  bool fresh = st.st_size <= kEmptyLogSize;
  if (!fresh) {
    at = FindClosingTag(fd, st.st_size);
    if (at < 0) {
      at = FindCutPoint(fd, st.st_size);
      if (at == kNoMemoryToLook) return SM_STATUS_NO_MEMORY;
      if (at < 0) return SM_STATUS_BAD_OBJECT;
      if (ftruncate(fd, at) != 0) return SM_STATUS_FILE_WRITE_FAILED;
      fresh = at == 0;
    }
  }
  std::string_view pieces[5];
  int count = 0;
  if (fresh) {
    pieces[count++] = kHeader;
    pieces[count++] = kBegin;
  }
  if (backedUp) pieces[count++] = {notice.element.buf->pStr, notice.element.buf->strLen};
  pieces[count++] = {element.buf->pStr, element.buf->strLen};
  pieces[count++] = kEnd;
  return newLog.kept(WriteAt(fd, pieces, count, at, fresh, st.st_size));
}

// Checks the arguments of an append and fills event: 0, or the status the
// append answers before it builds anything.
int32_t PrepareXmlEvent(XmlEvent& event, const char* path, uint16_t eventType, uint16_t categoryID,
                        uint32_t eventID, const char* user, const char* source,
                        const char* description, const void* data, uint32_t dataLength) noexcept {
  if (path == nullptr) return SM_STATUS_BAD_ARGUMENT;
  if ((dataLength != 0 && data == nullptr) || dataLength > kMaxDataLength)
    return SM_STATUS_BAD_ARGUMENT;
  if (!IsAcceptedText(user, kMaxNameBytes) || !IsAcceptedText(source, kMaxNameBytes) ||
      !IsAcceptedText(description, kMaxDescriptionBytes))
    return SM_STATUS_BAD_ARGUMENT;
  event = XmlEvent{
      eventType, GetCategoryUTF8StrFromCatID(categoryID), eventID, user, source, description, data,
      dataLength};
  return SM_STATUS_SUCCESS;
}

}  // namespace

extern "C" {

int32_t AppendToXMLLog(const char* pPathFileName, uint16_t eventType, uint16_t categoryID,
                       uint32_t eventID, const char* pUserInfo, const char* pSource,
                       const char* pDescription, const void* pData, uint32_t dataLen,
                       uint32_t maxSize) {
  XmlEvent event;
  if (const int32_t status = PrepareXmlEvent(event, pPathFileName, eventType, categoryID, eventID,
                                             pUserInfo, pSource, pDescription, pData, dataLen);
      status != SM_STATUS_SUCCESS)
    return status;
  return AppendXmlEvent(pPathFileName, event, maxSize);
}

int32_t ClearXMLLog(const char* pPathFileName, uint16_t categoryID, const char* pUserInfo,
                    const char* pSource) {
  // What the append would refuse is refused before the log goes.
  XmlEvent event;
  if (const int32_t status =
          PrepareXmlEvent(event, pPathFileName, SM_EVENT_TYPE_INFORMATION, categoryID, 0, pUserInfo,
                          pSource, utf8LogCleared_en_US, nullptr, 0);
      status != SM_STATUS_SUCCESS)
    return status;
  if (event.category == nullptr) return SM_STATUS_UNSUCCESSFUL;
  // The log goes only once its first element is built.
  return AppendXmlEvent(pPathFileName, event, kNoticeMaxSize, true);
}

int32_t ForceXMLLogExists(const char* pPathFileName, uint16_t categoryID, const char* pUserInfo,
                          const char* pSource) {
  uint64_t size = 0;
  if (pPathFileName != nullptr && LogFileSize(pPathFileName, &size) &&
      size > static_cast<uint64_t>(kEmptyLogSize))
    return SM_STATUS_SUCCESS;
  return AppendToXMLLog(pPathFileName, SM_EVENT_TYPE_INFORMATION, categoryID, 0, pUserInfo, pSource,
                        utf8LogCleared_en_US, nullptr, 0, kNoticeMaxSize);
}

}  // extern "C"
