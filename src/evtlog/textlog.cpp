// textlog.cpp - the UTF-16LE text event log.
//
// A record is made in memory, piece by piece, and appended with one write
// under the log's file lock; the header of a new file and the notice of a
// backup made for this record go in the same write.  So a record is whole
// in the file or not there: no reader sees half of one, a writer that is
// killed can cut only its own record, and a write that falls short is cut
// back off the file.  A piece that cannot be produced (the host name while
// network identity is not attached, a date, a number) is left empty, the
// rest of the record is written, and the call answers -1.  Memory running
// out, for the record or its dump, writes nothing: -1 with the log as it
// was.
//
// The size test that decides a backup is made under the same lock as the
// append, so of several writers that find the log full only the first moves
// it, and its notice is the first record of the new file.
#include <zkvqat/evtlog.h>

#include <zkvqat/cichar.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/pstore.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "evtlog/logfile.hpp"
#include "evtlog/textrecord.hpp"
#include "internal/fileio.hpp"
#include "internal/filelock.hpp"
#include "internal/ucs2.hpp"

namespace zkvqat::evtlog {

namespace {

constexpr uint32_t kMaxDataLength = 32768;
constexpr uint32_t kNumberRoom = 256;     // bytes for the event ID's text
constexpr uint32_t kDateRoom = 256;       // bytes for the date's text
constexpr uint32_t kHostNameRoom = 64;    // bytes of the host name
constexpr uint32_t kHostUnitsRoom = 128;  // bytes of its UTF-16 form
constexpr uint32_t kDumpRoom = 2048;      // first size of the dump's string
constexpr uint32_t kUnitsPerDumpLine = 81;

// The type labels by event type; null for a type without one.
const uint16_t* TypeLabel(uint16_t eventType) noexcept {
  switch (eventType) {
    case SM_EVENT_TYPE_NONE:
      return uniTypeSuccess_en_US;
    case SM_EVENT_TYPE_ERROR:
      return uniTypeError_en_US;
    case SM_EVENT_TYPE_WARNING:
      return uniTypeWarning_en_US;
    case SM_EVENT_TYPE_INFORMATION:
      return uniTypeInformation_en_US;
    case SM_EVENT_TYPE_AUDIT_SUCCESS:
      return uniTypeAuditSucc_en_US;
    case SM_EVENT_TYPE_AUDIT_FAILURE:
      return uniTypeAuditFail_en_US;
    default:
      return nullptr;
  }
}

}  // namespace

bool UnitText::reserve(std::size_t units) noexcept {
  if (units <= capacity_) return true;
  std::size_t capacity = capacity_ == 0 ? 256 : capacity_;
  while (capacity < units) capacity *= 2;
  auto* grown = static_cast<uint16_t*>(std::realloc(units_.get(), capacity * sizeof(uint16_t)));
  if (grown == nullptr) return false;
  (void)units_.release();
  units_.reset(grown);
  capacity_ = capacity;
  return true;
}

void UnitText::append(const uint16_t* units, std::size_t count) noexcept {
  if (failed_ || !reserve(length_ + count)) {
    failed_ = true;
    return;
  }
  std::memcpy(units_.get() + length_, units, count * sizeof(uint16_t));
  length_ += count;
}

void UnitText::appendAscii(const char* text, std::size_t count) noexcept {
  if (failed_ || !reserve(length_ + count)) {
    failed_ = true;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) units_[length_ + i] = static_cast<unsigned char>(text[i]);
  length_ += count;
}

int32_t PutNumber(UnitText& out, uint32_t value) noexcept {
  uint16_t text[kNumberRoom / 2];
  uint32_t size = kNumberRoom;
  if (UCS2UnSigned32ToStr(value, 10, text, &size) != SM_STATUS_SUCCESS || size < 2)
    return SM_STATUS_UNSUCCESSFUL;
  out.append(text, size / 2 - 1);
  return SM_STATUS_SUCCESS;
}

int32_t PutDate(UnitText& out, const time_t* when) noexcept {
  uint16_t text[kDateRoom / 2];
  uint32_t size = kDateRoom;
  if (UCS2TimeToStr(when, text, &size) != SM_STATUS_SUCCESS || size < 2)
    return SM_STATUS_UNSUCCESSFUL;
  out.append(text, size / 2 - 1);
  return SM_STATUS_SUCCESS;
}

int32_t PutHostName(UnitText& out) noexcept {
  char name[kHostNameRoom];
  uint32_t size = kHostNameRoom;
  if (GetIPHostName(name, &size) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
  uint16_t units[kHostUnitsRoom / 2];
  size = kHostUnitsRoom;
  if (UTF8StrToUCS2Str(units, &size, name) != SM_STATUS_SUCCESS || size < 2)
    return SM_STATUS_UNSUCCESSFUL;
  out.append(units, size / 2 - 1);
  return SM_STATUS_SUCCESS;
}

int32_t PutDump(UnitText& out, const void* data, uint32_t length) noexcept {
  if (data == nullptr || length == 0) return SM_STATUS_SUCCESS;
  SSUCS2Str dump{};
  if (SSUCS2StrAlloc(&dump, kDumpRoom) == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const int32_t status = BufToSSUCS2Str(&dump, data, length, 0);
  if (status == SM_STATUS_SUCCESS) out.append(dump.pStr, dump.strLen);
  SSUCS2StrFree(&dump);
  return status == SM_STATUS_SUCCESS ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

int32_t ComposeRecord(UnitText& out, const TextEvent& event, const time_t* when) noexcept {
  static const uint16_t kCRLF[] = {'\r', '\n'};
  static const uint16_t kBlank[] = {' '};
  int32_t status = SM_STATUS_SUCCESS;
  auto note = [&status](int32_t piece) {
    if (status == SM_STATUS_SUCCESS) status = piece;
  };
  auto label = [&out](const uint16_t* text, uint32_t units, bool blank) {
    out.append(text, units);
    if (blank) out.append(kBlank, 1);
  };
  out.reserve(out.length() + 160 + event.sourceUnits + event.descriptionUnits +
              (event.dataLength + 15) / 16 * kUnitsPerDumpLine);

  label(uniEventID_en_US, static_cast<uint32_t>(ucs2Length(uniEventID_en_US)), true);
  note(PutNumber(out, event.eventID));
  out.append(kCRLF, 2);
  label(uniSource_en_US, static_cast<uint32_t>(ucs2Length(uniSource_en_US)), true);
  out.append(event.source, event.sourceUnits);
  out.append(kCRLF, 2);
  label(uniCategory_en_US, static_cast<uint32_t>(ucs2Length(uniCategory_en_US)), true);
  out.appendAscii(event.category, std::strlen(event.category));
  out.append(kCRLF, 2);
  out.append(event.typeLabel, ucs2Length(event.typeLabel));
  out.append(kCRLF, 2);
  label(uniDateTime_en_US, static_cast<uint32_t>(ucs2Length(uniDateTime_en_US)), true);
  note(PutDate(out, when));
  out.append(kCRLF, 2);
  label(uniComputer_en_US, static_cast<uint32_t>(ucs2Length(uniComputer_en_US)), true);
  note(PutHostName(out));
  out.append(kCRLF, 2);
  label(uniDesc_en_US, static_cast<uint32_t>(ucs2Length(uniDesc_en_US)), false);
  out.append(kCRLF, 2);
  out.append(event.description, event.descriptionUnits);
  out.append(kCRLF, 2);
  label(uniData_en_US, static_cast<uint32_t>(ucs2Length(uniData_en_US)), false);
  out.append(kCRLF, 2);
  // The dump can only fail for want of memory.
  if (PutDump(out, event.data, event.dataLength) != SM_STATUS_SUCCESS) out.fail();
  out.append(kCRLF, 2);
  return status;
}

int32_t PrepareTextEvent(TextEvent& event, TextEventTexts& texts, const char* source,
                         const char* description, uint16_t eventType,
                         uint16_t categoryID) noexcept {
  if (source == nullptr) return SM_STATUS_BAD_ARGUMENT;
  uint32_t size = sizeof texts.source;
  if (const uint32_t status = UTF8StrToUCS2Str(texts.source, &size, source);
      status != SM_STATUS_SUCCESS)
    return static_cast<int32_t>(status);
  event.source = texts.source;
  event.sourceUnits = size / 2 - 1;
  size = sizeof texts.description;
  if (const uint32_t status = UTF8StrToUCS2Str(texts.description, &size, description);
      status != SM_STATUS_SUCCESS)
    return static_cast<int32_t>(status);
  event.description = texts.description;
  event.descriptionUnits = size / 2 - 1;
  if (event.sourceUnits == 0 || event.descriptionUnits == 0) return SM_STATUS_BAD_ARGUMENT;
  event.category = GetCategoryUTF8StrFromCatID(categoryID);
  if (event.category == nullptr) return SM_STATUS_UNSUCCESSFUL;
  event.typeLabel = TypeLabel(eventType);
  if (event.typeLabel == nullptr) return SM_STATUS_BAD_ARGUMENT;
  event.eventType = eventType;
  return SM_STATUS_SUCCESS;
}

namespace {

// Units to write.
struct Units {
  const uint16_t* data;
  std::size_t length;
};

// Writes the pieces with one call; a write that falls short is cut back off
// the file, which had size bytes before.
int32_t WriteWhole(int fd, off_t size, const Units* pieces, int count) noexcept {
  iovec iov[3];
  std::size_t total = 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    if (pieces[i].length == 0) continue;
    iov[used].iov_base = const_cast<uint16_t*>(pieces[i].data);
    iov[used].iov_len = pieces[i].length * sizeof(uint16_t);
    total += iov[used].iov_len;
    ++used;
  }
  const ssize_t written = writev(fd, iov, used);
  if (written >= 0 && static_cast<std::size_t>(written) == total) return SM_STATUS_SUCCESS;
  if (written > 0) CutBack(fd, size);
  return SM_STATUS_FILE_WRITE_FAILED;
}

// The notice of a backup, made before the log is moved (OpenLog's
// BeforeBackup): once the log is gone, nothing may run out of memory.
struct BackupNotice {
  const TextEvent* event;
  const time_t* when;
  UnitText text;

  static bool Compose(void* context) noexcept {
    auto* notice = static_cast<BackupNotice*>(context);
    TextEvent backup = *notice->event;
    backup.eventType = SM_EVENT_TYPE_INFORMATION;
    backup.typeLabel = uniTypeInformation_en_US;
    backup.category = GetCategoryUTF8StrFromCatID(1);
    backup.eventID = 1;
    backup.description = uniLogBackupCreated_en_US;
    backup.descriptionUnits = static_cast<uint32_t>(ucs2Length(uniLogBackupCreated_en_US));
    backup.data = nullptr;
    backup.dataLength = 0;
    (void)ComposeRecord(notice->text, backup, notice->when);
    return !notice->text.failed();
  }
};

}  // namespace

int32_t AppendTextEvent(const char* path, const TextEvent& event, uint32_t maxSize,
                        bool replace) noexcept {
  const uint64_t expected =
      (uint64_t{event.sourceUnits} + event.descriptionUnits + event.dataLength / 16 * 83) * 2 +
      2214;
  const time_t now = std::time(nullptr);
  UnitText record;
  const int32_t pieces = ComposeRecord(record, event, &now);
  if (record.failed()) return SM_STATUS_UNSUCCESSFUL;

  KeepFileLock(path);
  FileLockGuard lock(path);
  if (const int32_t status = lock.take(1); status != SM_STATUS_SUCCESS) return status;
  if (replace && DeleteLockedLog(path) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
  int fd = -1;
  bool backedUp = false;
  bool created = false;
  struct stat st;
  BackupNotice notice{&event, &now, {}};
  if (const int32_t status = OpenLog(path, O_WRONLY | O_APPEND, maxSize, expected, &fd, &backedUp,
                                     &created, &st, BackupNotice::Compose, &notice);
      status != SM_STATUS_SUCCESS)
    // The notice, like the record, answers -1 when memory runs out.
    return notice.text.failed() ? SM_STATUS_UNSUCCESSFUL : status;
  const Descriptor file(fd);
  NewLogGuard newLog(path, created, backedUp);
  // The header of a new file and the notice of the backup made for this
  // record go in the same write.
  const Units all[] = {{uniTXTFileHdr, st.st_size <= 255 ? 128u : 0u},
                       {notice.text.data(), backedUp ? notice.text.length() : 0},
                       {record.data(), record.length()}};
  const int32_t status = newLog.kept(WriteWhole(fd, st.st_size, all, 3));
  return status == SM_STATUS_SUCCESS ? pieces : status;
}

}  // namespace zkvqat::evtlog

namespace {

using zkvqat::evtlog::UnitText;

// Writes the units to the caller's stream.
int32_t WriteUnits(FILE* fp, const UnitText& text) {
  if (text.failed()) return SM_STATUS_UNSUCCESSFUL;
  if (text.length() == 0) return SM_STATUS_SUCCESS;
  return std::fwrite(text.data(), sizeof(uint16_t), text.length(), fp) == text.length()
             ? SM_STATUS_SUCCESS
             : SM_STATUS_FILE_WRITE_FAILED;
}

// Writes what produce() puts into a fresh text; its failure is returned.
template <typename Produce>
int32_t WritePiece(FILE* fp, Produce&& produce) {
  if (fp == nullptr) return SM_STATUS_BAD_ARGUMENT;
  UnitText text;
  const int32_t status = produce(text);
  if (status != SM_STATUS_SUCCESS) return status;
  return WriteUnits(fp, text);
}

int32_t WriteRepeated(FILE* fp, uint32_t count, const uint16_t* units, uint32_t n) {
  if (count == 0) return SM_STATUS_BAD_ARGUMENT;
  return WritePiece(fp, [=](UnitText& text) {
    for (uint32_t i = 0; i < count && !text.failed(); ++i) text.append(units, n);
    return SM_STATUS_SUCCESS;
  });
}

}  // namespace

extern "C" {

const char* GetCategoryUTF8StrFromCatID(uint16_t categoryID) {
  static const char* const kNames[] = {"Ambrel", "Cordane",  "Fennick",
                                       "Orbisk", "Pelloran", "Tarvish"};
  if (categoryID < 1 || categoryID > 6) return nullptr;
  return kNames[categoryID - 1];
}

int32_t AppendToUNITXTLog(const char* pPathFileName, uint16_t eventType, uint16_t categoryID,
                          uint32_t eventID, const char* pSource, const char* pDescription,
                          const void* pData, uint32_t dataLen, uint32_t maxSize) {
  using namespace zkvqat::evtlog;
  if (pPathFileName == nullptr || pSource == nullptr) return SM_STATUS_BAD_ARGUMENT;
  if ((dataLen != 0 && pData == nullptr) || dataLen > kMaxDataLength) return SM_STATUS_BAD_ARGUMENT;
  TextEvent event;
  TextEventTexts texts;
  if (const int32_t status =
          PrepareTextEvent(event, texts, pSource, pDescription, eventType, categoryID);
      status != SM_STATUS_SUCCESS)
    return status;
  event.eventID = eventID;
  event.data = pData;
  event.dataLength = dataLen;
  return AppendTextEvent(pPathFileName, event, maxSize);
}

int32_t ClearUNITXTLog(const char* pPathFileName, uint16_t categoryID, const char* pSource) {
  using namespace zkvqat::evtlog;
  if (pPathFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  // What the append would refuse is refused before the log goes.
  TextEvent event;
  TextEventTexts texts;
  if (const int32_t status = PrepareTextEvent(event, texts, pSource, utf8LogCleared_en_US,
                                              SM_EVENT_TYPE_INFORMATION, categoryID);
      status != SM_STATUS_SUCCESS)
    return status;
  // The log goes only once its first record is made.
  return AppendTextEvent(pPathFileName, event, kNoticeMaxSize, true);
}

int32_t UniAppendHdr(FILE* fp) {
  if (fp == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const int32_t size = GetStreamFileSize(fp);
  if (size < 0) return SM_STATUS_UNSUCCESSFUL;
  if (size > 255) return SM_STATUS_SUCCESS;
  return std::fwrite(uniTXTFileHdr, 1, sizeof uniTXTFileHdr, fp) == sizeof uniTXTFileHdr
             ? SM_STATUS_SUCCESS
             : SM_STATUS_FILE_WRITE_FAILED;
}

int32_t UniAppendUStr(FILE* fp, const uint16_t* pUCS2Str) {
  if (pUCS2Str == nullptr) return SM_STATUS_BAD_ARGUMENT;
  return WritePiece(fp, [pUCS2Str](UnitText& text) {
    text.append(pUCS2Str, zkvqat::ucs2Length(pUCS2Str));
    return SM_STATUS_SUCCESS;
  });
}

int32_t UniAppendWhiteSpace(FILE* fp, uint32_t count) {
  return WriteRepeated(fp, count, uniWhiteSpace, 1);
}

int32_t UniAppendCRLF(FILE* fp, uint32_t count) {
  static const uint16_t kCRLF[] = {'\r', '\n'};
  return WriteRepeated(fp, count, kCRLF, 2);
}

int32_t UniAppendTab(FILE* fp, uint32_t count) {
  return WriteRepeated(fp, count, uniTab, 1);
}

int32_t UniAppendUnSigned32Int(FILE* fp, uint32_t value) {
  return WritePiece(fp, [value](UnitText& text) { return zkvqat::evtlog::PutNumber(text, value); });
}

int32_t UniAppendDateTime(FILE* fp, const time_t* pTime) {
  return WritePiece(fp, [pTime](UnitText& text) { return zkvqat::evtlog::PutDate(text, pTime); });
}

int32_t UniAppendHostName(FILE* fp) {
  return WritePiece(fp, [](UnitText& text) { return zkvqat::evtlog::PutHostName(text); });
}

int32_t UniAppendBufferDump(FILE* fp, const void* /*pReserved*/, const void* pData,
                            uint32_t dataLen) {
  return WritePiece(fp, [pData, dataLen](UnitText& text) {
    return zkvqat::evtlog::PutDump(text, pData, dataLen);
  });
}

}  // extern "C"
