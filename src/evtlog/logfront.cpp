// logfront.cpp - one event to the selected logs, clearing the file logs, and
// the paths of the system's text and XML logs.
//
// The logs lie in the "log" directory under the log path of product 35.  The
// system log and the text log are written on a best-effort basis: the
// result of an append reports the XML log, or a failed path query.
#include <zkvqat/evtlog.h>

#include <zkvqat/suptmisc.h>

#include <cstdio>

#include "evtlog/logfile.hpp"

namespace {

constexpr uint32_t kLogProductID = 35;
constexpr uint32_t kProductPathRoom = 239;
constexpr char kTextLogName[] = "zksys32.log";
constexpr char kXmlLogName[] = "zksys32.xml";

// The path of one file log (mask SM_LOG_TEXT or SM_LOG_XML) in a buffer of
// kPathRoom bytes.
int32_t FileLogPath(uint8_t mask, char* path) {
  uint32_t size = zkvqat::evtlog::kPathRoom;
  return GetSMLogPathFileName(mask, path, &size);
}

}  // namespace

extern "C" {

int32_t GetSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize) {
  if (mask == 0) return SM_STATUS_BAD_ARGUMENT;
  if ((mask & SM_LOG_SYSTEM) != 0) return SM_STATUS_NOT_SUPPORTED;
  if (pBuf == nullptr || pSize == nullptr) return SM_STATUS_BAD_ARGUMENT;
  if (*pSize < zkvqat::evtlog::kPathRoom) {
    *pSize = zkvqat::evtlog::kPathRoom;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  char product[kProductPathRoom];
  uint32_t productSize = kProductPathRoom;
  if (const int32_t status = SUPTMiscGetPathByProductIDandType(
          kLogProductID, SUPTMISC_PATH_TYPE_LOG, product, &productSize);
      status != SM_STATUS_SUCCESS)
    return status;
  auto form = [&](const char* name) {
    const int length = std::snprintf(pBuf, zkvqat::evtlog::kPathRoom, "%s/log/%s", product, name);
    *pSize = static_cast<uint32_t>(length + 1);
  };
  if ((mask & SM_LOG_TEXT) != 0) form(kTextLogName);
  if ((mask & SM_LOG_XML) == 0) return SM_STATUS_SUCCESS;
  form(kXmlLogName);
  return ForceXMLLogExists(pBuf, 1, UTF8defaultUserInfo_en_US, UTF8defaultSource_en_US);
}

int32_t GetBackupSMLogPathFileName(uint8_t mask, char* pBuf, uint32_t* pSize) {
  // A mask that selects neither file log leaves the path as it is: empty,
  // which has no backup name.
  char path[zkvqat::evtlog::kPathRoom] = "";
  if (const int32_t status = FileLogPath(mask, path); status != SM_STATUS_SUCCESS) return status;
  if (pBuf == nullptr || pSize == nullptr) return SM_STATUS_BAD_ARGUMENT;
  if (const int32_t status = GetBackupXMLLogPathFileName(path, pBuf, pSize);
      status != SM_STATUS_SUCCESS)
    return status;
  if ((mask & SM_LOG_XML) == 0) return SM_STATUS_SUCCESS;
  return ForceXMLLogExists(pBuf, 1, UTF8defaultUserInfo_en_US, UTF8defaultSource_en_US);
}

int32_t AppendToSMLog(uint8_t mask, uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                      const char* pSource, const char* pDescription, const void* pData,
                      uint32_t dataLen) {
  if (mask == 0) return SM_STATUS_BAD_ARGUMENT;
  if ((mask & SM_LOG_SYSTEM) != 0)
    (void)OSAppendToSysLog(eventType, categoryID, eventID, pSource, pDescription, pData, dataLen);
  char path[zkvqat::evtlog::kPathRoom];
  uint32_t maxSize = 0;
  if ((mask & SM_LOG_TEXT) != 0) {
    if (const int32_t status = FileLogPath(SM_LOG_TEXT, path); status != SM_STATUS_SUCCESS)
      return status;
    (void)GetSMLogMaxSize(path, &maxSize);
    (void)AppendToUNITXTLog(path, eventType, categoryID, eventID, pSource, pDescription, pData,
                            dataLen, maxSize);
  }
  if ((mask & SM_LOG_XML) == 0) return SM_STATUS_SUCCESS;
  if (const int32_t status = FileLogPath(SM_LOG_XML, path); status != SM_STATUS_SUCCESS)
    return status;
  (void)GetSMLogMaxSize(path, &maxSize);
  return AppendToXMLLog(path, eventType, categoryID, eventID, nullptr, pSource, pDescription, pData,
                        dataLen, maxSize);
}

int32_t ClearSMLog(uint8_t mask, uint16_t categoryID, const char* pSource) {
  if (mask == 0) return SM_STATUS_BAD_ARGUMENT;
  if ((mask & SM_LOG_SYSTEM) != 0) return SM_STATUS_NOT_SUPPORTED;
  char path[zkvqat::evtlog::kPathRoom];
  if ((mask & SM_LOG_TEXT) != 0) {
    if (const int32_t status = FileLogPath(SM_LOG_TEXT, path); status != SM_STATUS_SUCCESS)
      return status;
    if (const int32_t status = ClearUNITXTLog(path, categoryID, pSource);
        status != SM_STATUS_SUCCESS)
      return status;
  }
  if ((mask & SM_LOG_XML) == 0) return SM_STATUS_SUCCESS;
  if (const int32_t status = FileLogPath(SM_LOG_XML, path); status != SM_STATUS_SUCCESS)
    return status;
  return ClearXMLLog(path, categoryID, UTF8defaultUserInfo_en_US, pSource);
}

}  // extern "C"
