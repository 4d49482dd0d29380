// product_paths.cpp - path names built from the products' directories: the
// expansion of the suite's placeholder "@qminstallpath@", the search for a
// locale-specific file and a file path below a product's install directory.
//
// All three ask the install-path cache (and so may rebuild it on a miss).
// The placeholder is found without regard to case in a lower-cased copy of
// the source, which has the same length, so its offset is the offset in the
// source and the text around it keeps its own case.  The locale-specific
// candidates are composed in the 256-byte block handed to the caller; a
// candidate that does not fit is passed over rather than cut, since a cut
// path could name another file that exists.
#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/suptmisc.h>

#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"

namespace {

constexpr char kPlaceholder[] = "@qminstallpath@";
constexpr size_t kPlaceholderLen = sizeof kPlaceholder - 1;
constexpr size_t kSourceLimit = 255;  // a source this long or longer is refused
constexpr size_t kLocalizedBlock = 256;
constexpr size_t kLocaleLimit = 9;  // a locale name this long or longer is refused
constexpr uint32_t kSuiteProductID = static_cast<uint32_t>(-1);

// Formats one candidate into block; true when it fits whole and names an
// existing file.
// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, its arguments checked by the format attribute
[[gnu::format(printf, 2, 3)]] bool TryCandidate(char* block, const char* fmt, ...) noexcept {
  va_list args;
  va_start(args, fmt);
  const int len = std::vsnprintf(block, kLocalizedBlock, fmt, args);
  va_end(args);
  if (len < 0 || static_cast<size_t>(len) >= kLocalizedBlock) return false;
  return access(block, F_OK) == 0;
}

}  // namespace

extern "C" {

int32_t SUPTMiscExpandQmInstallPathString(const char* pSource, char* pDest, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (pSource == nullptr) {
    *pSize = 0;
    return SM_STATUS_INVALID_PARAMETER;
  }
  const size_t sourceLen = std::strlen(pSource);
  if (sourceLen >= kSourceLimit) {
    *pSize = 0;
    return SM_STATUS_UNSUCCESSFUL;
  }

  std::array<char, kSourceLimit> lowered;
  std::memcpy(lowered.data(), pSource, sourceLen + 1);
  const char* const match = std::strstr(strlwr(lowered.data()), kPlaceholder);
  if (match == nullptr) {
    if (*pSize < sourceLen + 1) {
      *pSize = static_cast<uint32_t>(sourceLen + 1);
      return SM_STATUS_BUFFER_TOO_SMALL;
    }
    if (pDest == nullptr) {
      *pSize = 0;
      return SM_STATUS_INVALID_PARAMETER;
    }
    std::memcpy(pDest, pSource, sourceLen + 1);
    *pSize = static_cast<uint32_t>(sourceLen + 1);
    return SM_STATUS_SUCCESS;
  }

  std::array<char, 256> suite;
  uint32_t suiteSize = suite.size();
  const int32_t status = SUPTMiscGetPathByProductIDandType(
      kSuiteProductID, SUPTMISC_PATH_TYPE_INSTALL, suite.data(), &suiteSize);
  if (status != SM_STATUS_SUCCESS) {
    *pSize = 0;
    return status;
  }
  const size_t suiteLen = suiteSize - 1;
  const size_t needed = sourceLen + 1 - kPlaceholderLen + suiteLen;
  if (needed > *pSize) {
    *pSize = static_cast<uint32_t>(needed);
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  if (pDest == nullptr) {
    *pSize = 0;
    return SM_STATUS_INVALID_PARAMETER;
  }
  const size_t before = static_cast<size_t>(match - lowered.data());
  const char* const after = pSource + before + kPlaceholderLen;
  std::memcpy(pDest, pSource, before);
  std::memcpy(pDest + before, suite.data(), suiteLen);
  std::memcpy(pDest + before + suiteLen, after, std::strlen(after) + 1);
  *pSize = static_cast<uint32_t>(needed);
  return SM_STATUS_SUCCESS;
}

char* GetLocalizedPathFileName(const char* pBaseDir, const char* pDir1, const char* pLocaleName,
                               const char* pDir2, const char* pFileName) {
  // Every candidate names the second directory; without one there is no
  // path to form.
  if (pDir1 == nullptr || pFileName == nullptr || pDir2 == nullptr) return nullptr;
  if (pLocaleName != nullptr && std::strlen(pLocaleName) >= kLocaleLimit) return nullptr;
  if (pBaseDir == nullptr) pBaseDir = ".";

  zkvqat::HeapPtr<char> locale(pLocaleName != nullptr ? UTF8Strdup(pLocaleName)
                                                      : GetOSLocaleName());
  if (!locale) return nullptr;
  char* const underscore = std::strchr(locale.get(), '_');
  if (underscore != nullptr) *underscore = '/';

  zkvqat::HeapPtr<char> block = zkvqat::HeapPtr<char>::allocate(kLocalizedBlock);
  if (!block) return nullptr;
  constexpr char kSep = '/';
  if (TryCandidate(block.get(), "%s%c%s%c%s%c%s%c%s", pBaseDir, kSep, pDir1, kSep, locale.get(),
                   kSep, pDir2, kSep, pFileName))
    return block.release();
  if (underscore != nullptr) {
    *underscore = '\0';  // the language alone
    if (TryCandidate(block.get(), "%s%c%s%c%s%c%s%c%s", pBaseDir, kSep, pDir1, kSep, locale.get(),
                     kSep, pDir2, kSep, pFileName))
      return block.release();
  }
  if (TryCandidate(block.get(), "%s%c%s%c%s%c%s", pBaseDir, kSep, pDir1, kSep, pDir2, kSep,
                   pFileName))
    return block.release();
  return nullptr;
}

char* MakePathFileNameByPID(int32_t productID, const char* pSubDir, const char* pFileName) {
  if (pFileName == nullptr) return nullptr;
  const auto id = static_cast<uint32_t>(productID);
  uint32_t installSize = 0;
  if (SUPTMiscGetPathByProductIDandType(id, SUPTMISC_PATH_TYPE_INSTALL, nullptr, &installSize) !=
      SM_STATUS_BUFFER_TOO_SMALL)
    return nullptr;
  const bool withSubDir = pSubDir != nullptr && pSubDir[0] != '\0';
  const size_t subDirLen = withSubDir ? std::strlen(pSubDir) : 0;
  const size_t fileLen = std::strlen(pFileName);
  const size_t total = installSize + (withSubDir ? subDirLen + 1 : 0) + fileLen + 1 + 1;

  zkvqat::HeapPtr<char> result = zkvqat::HeapPtr<char>::allocate(total);
  if (!result) return nullptr;
  // The capacity is the size just learnt: a rescan on another thread that
  // made the path longer meanwhile fails the fetch instead of overrunning.
  uint32_t size = installSize;
  if (SUPTMiscGetPathByProductIDandType(id, SUPTMISC_PATH_TYPE_INSTALL, result.get(), &size) !=
      SM_STATUS_SUCCESS)
    return nullptr;
  char* out = result.get() + (size - 1);
  if (withSubDir) {
    *out++ = '/';
    std::memcpy(out, pSubDir, subDirLen);  // NOLINT(bugprone-not-null-terminated-result)
    out += subDirLen;
  }
  *out++ = '/';
  std::memcpy(out, pFileName, fileLen + 1);  // the terminator comes with the file name
  return result.release();
}

}  // extern "C"
