// pathtrim.cpp - trimming the end of a path in place.
//
// Both operations shorten the string only by writing a terminator, so they
// never need more room than the caller's buffer already holds; a size they
// report is the new length + 1, the convention of the caller-buffer sizes.
#include <zkvqat/suptmisc.h>

#include <cstring>

extern "C" {

void SUPTMiscRemoveTrailingPathSeparator(char* pPath, uint32_t* pSize) {
  if (pPath == nullptr) return;
  const size_t len = std::strlen(pPath);
  if (len == 0 || pPath[len - 1] != '/') return;
  pPath[len - 1] = '\0';
  if (pSize != nullptr) *pSize = static_cast<uint32_t>(len);
}

void SUPTMiscRemoveSubDir(char* pPath, uint32_t* pSize) {
  if (pPath == nullptr) return;
  char* last = std::strrchr(pPath, '/');
  // A leading "/" is the root, which stays.
  if (last == nullptr || last == pPath) return;
  *last = '\0';
  if (pSize != nullptr) *pSize = static_cast<uint32_t>(last - pPath) + 1;
}

}  // extern "C"
