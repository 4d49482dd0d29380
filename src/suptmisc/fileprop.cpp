// fileprop.cpp - records that notice when a file was modified.
//
// The record keeps the path and the modification time (whole seconds) seen
// last; a check compares it with the file's current time and takes the new
// one, so each change is reported once.  The 64-bit stat is used so that a
// file past 2 GiB can still be examined on the 32-bit product.
#include <zkvqat/suptmisc.h>

#include <zkvqat/cichar.h>

#include <sys/stat.h>

#include <cstdlib>

#include "internal/heap.hpp"

namespace {

// The file's modification time in seconds; false when it cannot be examined.
bool ModTimeOf(const char* path, int64_t& modTime) {
  struct stat64 st;
  if (stat64(path, &st) != 0) return false;
  modTime = static_cast<int64_t>(st.st_mtime);
  return true;
}

}  // namespace

extern "C" {

FileProp* FilePropAlloc(const char* pPathFileName) {
  if (pPathFileName == nullptr) return nullptr;
  int64_t modTime = 0;
  if (!ModTimeOf(pPathFileName, modTime)) return nullptr;
  auto prop = zkvqat::HeapPtr<FileProp>::allocate(1);
  if (!prop) return nullptr;
  prop->pPathFileName = UTF8Strdup(pPathFileName);
  if (prop->pPathFileName == nullptr) return nullptr;
  prop->modTime = modTime;
  return prop.release();
}

uint16_t FilePropIsModified(FileProp* pFileProp) {
  if (pFileProp == nullptr) return 0;
  int64_t modTime = 0;
  if (!ModTimeOf(pFileProp->pPathFileName, modTime)) return 0;
  if (modTime == pFileProp->modTime) return 0;
  pFileProp->modTime = modTime;
  return 1;
}

void FilePropFree(FileProp* pFileProp) {
  if (pFileProp == nullptr) return;
  std::free(pFileProp->pPathFileName);
  pFileProp->pPathFileName = nullptr;
  pFileProp->modTime = 0;
  std::free(pFileProp);
}

}  // extern "C"
