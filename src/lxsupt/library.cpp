// library.cpp - shared libraries loaded through OSLibInfo records.
//
// A handle is one heap block: the record, then the file name it was loaded
// from.  Only handles whose libType is 0 and that hold a loader handle are
// accepted; anything else is refused before the loader sees it.
//
// A symbol lookup clears any loader error left pending on this thread before
// it looks, so that an earlier failed load (whose message nobody read) cannot
// make a later lookup of an existing symbol fail.  glibc discards a stale
// message at the next loader call by itself; loaders that keep it until
// dlerror() is called would otherwise fail the lookup.
#include <zkvqat/lxsupt.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool IsLoadedLibrary(const OSLibInfo* pLibInfo) {
  return pLibInfo->libType == 0 && pLibInfo->hLib != nullptr;
}

}  // namespace

OSLibInfo* OSLibLoad(const char* pFileName) {
  if (pFileName == nullptr) return nullptr;
  const size_t nameSize = std::strlen(pFileName) + 1;
  if (nameSize > static_cast<size_t>(-1) - sizeof(OSLibInfo)) return nullptr;
  auto* pInfo = static_cast<OSLibInfo*>(std::malloc(sizeof(OSLibInfo) + nameSize));
  if (pInfo == nullptr) return nullptr;

  pInfo->libType = 0;
  pInfo->pName = reinterpret_cast<char*>(pInfo + 1);
  std::memcpy(pInfo->pName, pFileName, nameSize);
  pInfo->hLib = dlopen(pInfo->pName, RTLD_NOW | RTLD_LOCAL);
  if (pInfo->hLib == nullptr) {
    std::free(pInfo);
    return nullptr;
  }
  return pInfo;
}

int32_t OSLibUnLoad(OSLibInfo* pLibInfo) {
  if (pLibInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (!IsLoadedLibrary(pLibInfo)) return SM_STATUS_BAD_OBJECT;
  if (dlclose(pLibInfo->hLib) != 0) return SM_STATUS_UNSUCCESSFUL;
  pLibInfo->pName = nullptr;
  std::free(pLibInfo);
  return SM_STATUS_SUCCESS;
}

void* OSLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName) {
  if (pLibInfo == nullptr || !IsLoadedLibrary(pLibInfo) || pSymbolName == nullptr) return nullptr;
  dlerror();
  void* pAddress = dlsym(pLibInfo->hLib, pSymbolName);
  if (dlerror() != nullptr) return nullptr;
  return pAddress;
}

int32_t OSLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName) {
  if (pLibInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (!IsLoadedLibrary(pLibInfo)) return SM_STATUS_BAD_OBJECT;
  if (pSymbolName == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return SM_STATUS_SUCCESS;
}
