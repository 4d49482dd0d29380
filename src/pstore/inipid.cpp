// inipid.cpp - INI values of a product's own INI file, addressed by product
// ID and file name: "<install path>/ini/<file name>".
//
// The install path comes from the install-path cache into a 256-byte
// buffer, and the joined path may have at most 254 characters; it is
// formed in a buffer of that size and refused before anything is copied
// when it would not fit, so a long file name never overruns it.
#include <zkvqat/pstore.h>

#include <zkvqat/suptmisc.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kInstallPathCapacity = 256;
constexpr size_t kMaxPathLength = 254;
constexpr char kIniDir[] = "/ini/";

// Forms the product's INI file path in path (kMaxPathLength + 1 bytes):
// SM_STATUS_SUCCESS, -1 without an install path, SM_STATUS_BUFFER_TOO_SMALL
// when the path would be too long, SM_STATUS_BAD_ARGUMENT for a null name.
int32_t ProductIniPath(uint32_t productID, const char* pFileName, char* path) {
  char install[kInstallPathCapacity];
  uint32_t size = sizeof install;
  if (SUPTMiscGetPathByProductIDandType(productID, SUPTMISC_PATH_TYPE_INSTALL, install, &size) !=
          SM_STATUS_SUCCESS ||
      install[0] == '\0')
    return SM_STATUS_UNSUCCESSFUL;
  if (pFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const size_t installLength = std::strlen(install);
  const size_t nameLength = std::strlen(pFileName);
  if (installLength + (sizeof kIniDir - 1) + nameLength > kMaxPathLength)
    return SM_STATUS_BUFFER_TOO_SMALL;
  char* p = path;
  std::memcpy(p, install, installLength);
  p += installLength;
  std::memcpy(p, kIniDir, sizeof kIniDir - 1);
  p += sizeof kIniDir - 1;
  std::memcpy(p, pFileName, nameLength + 1);
  return SM_STATUS_SUCCESS;
}

}  // namespace

extern "C" {

int32_t ReadINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type, void* pBuf,
                            uint32_t* pBufSize, const void* pDefault, uint32_t defaultSize,
                            uint32_t productID, const char* pFileName, uint16_t waitFlag) {
  char path[kMaxPathLength + 1];
  if (const int32_t st = ProductIniPath(productID, pFileName, path); st != SM_STATUS_SUCCESS)
    return st;
  return ReadINIPathFileValue(pSection, pKey, type, pBuf, pBufSize, pDefault, defaultSize, path,
                              waitFlag);
}

int32_t WriteINIPIDFileValue(const char* pSection, const char* pKey, uint32_t type,
                             const void* pValue, uint32_t valueSize, uint32_t productID,
                             const char* pFileName, uint16_t waitFlag) {
  char path[kMaxPathLength + 1];
  if (const int32_t st = ProductIniPath(productID, pFileName, path); st != SM_STATUS_SUCCESS)
    return st;
  return WriteINIPathFileValue(pSection, pKey, type, pValue, valueSize, path, waitFlag);
}

}  // extern "C"
