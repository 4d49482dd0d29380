// installpath_cache.cpp - the process-wide cache of the products'
// directories and the lookup by product ID and path type.
//
// The cache is an array of one InstallPathEntry per row of
// pGKnownProductIDS, published in pGInstallPathList only once it is
// complete, with gInstallPathListCount entries.  A build fills a private
// array and publishes it with its count, so a reader never sees half an
// entry; a failed build leaves no cache at all (null and 0).
//
// Lookups and rescans run under pGInstallPathListLock, an in-process mutex
// made by InstallPathCacheAttach.  Before attach (and after detach) the
// handle is null: a miss then rebuilds the cache unguarded, which is how a
// host that never attached still gets answers.  The handle is read once per
// call, so the unlock goes to the mutex that was locked.
//
// The install path of a product may come from the environment unchanged
// and so may be of any length; the paths composed from it (".../log",
// ".../ini") are built in a buffer of their exact size, never cut.
#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"

extern "C" {
// Not exported: the cache's own maintenance, used by the lookups.
void InstallPathCacheDestroy(void);
int32_t InstallPathCacheRescan(void);
}

namespace {

// Locks the cache mutex when there is one.  Only a lock that was taken is
// released.
class CacheGuard {
 public:
  CacheGuard() noexcept
      : lock_(pGInstallPathListLock),
        held_(lock_ != nullptr && OSMutexLock(lock_, SM_WAIT_INFINITE) == SM_STATUS_SUCCESS) {}
  CacheGuard(const CacheGuard&) = delete;
  CacheGuard& operator=(const CacheGuard&) = delete;
  ~CacheGuard() {
    if (held_) (void)OSMutexUnLock(lock_);
  }

 private:
  OSSyncInfo* const lock_;
  const bool held_;
};

void ReleaseEntries(InstallPathEntry* entries, uint32_t count) noexcept {
  for (uint32_t i = 0; i < count; ++i) {
    std::free(entries[i].pInstallPath);
    std::free(entries[i].pVarDataPath);
    std::free(entries[i].pLogPath);
    std::free(entries[i].pConfigToolPath);
  }
  std::free(entries);
}

// The environment's override of the install path of the product named
// pName (a name of the product table): "<name>installpath" in lower case,
// else in upper case.  The variable's name is made on the stack, so that
// no failed allocation can make an override look absent.
const char* InstallPathFromEnvironment(const char* pName) noexcept {
  static constexpr char kSuffix[] = "installpath";
  std::array<char, 32> variable;
  const size_t nameLen = std::strlen(pName);
  if (nameLen + sizeof kSuffix > variable.size()) return nullptr;
  std::memcpy(variable.data(), pName, nameLen);
  std::memcpy(variable.data() + nameLen, kSuffix, sizeof kSuffix);
  const char* value = std::getenv(strlwr(variable.data()));
  if (value == nullptr) value = std::getenv(strupr(variable.data()));
  return value;
}

// One path of the entry being built: its owned copy and its length + 1.
struct FoundPath {
  char* path = nullptr;
  uint32_t size = 0;
};

// Copies text into *out; false when memory runs out.
bool Keep(const char* text, FoundPath& out) noexcept {
  out.path = UTF8Strdupn(text, &out.size);
  return out.path != nullptr;
}

// The directory of productID for pathType from the registry into *out,
// which stays absent when the registry does not give it.  False when memory
// runs out (then the install path must not stand in for it).
bool RegistryPath(int32_t productID, uint32_t pathType, FoundPath& out) noexcept {
  std::array<char, 256> buf;
  uint32_t size = buf.size();
  const int32_t status = OSInitProductInstallPath(productID, pathType, buf.data(), &size);
  if (status == SM_STATUS_NO_MEMORY) return false;
  if (status != SM_STATUS_SUCCESS) return true;
  return Keep(buf.data(), out);
}

// The directory of productID for pathType from the registry, or, when the
// registry does not give it, a copy of the install path (absent if that is
// absent).  False when memory runs out.
bool RegistryPathOrInstallPath(int32_t productID, uint32_t pathType, const FoundPath& install,
                               FoundPath& out) noexcept {
  if (!RegistryPath(productID, pathType, out)) return false;
  if (out.path != nullptr || install.path == nullptr) return true;
  return Keep(install.path, out);
}

// Builds the entry of one product; false when memory runs out (whatever was
// copied is then in the entry, for the caller to release).
bool BuildEntry(const SUPTMiscKnownProductID& product, InstallPathEntry& entry) noexcept {
  entry.productID = product.productID;
  FoundPath install;
  if (const char* value = InstallPathFromEnvironment(product.pName); value != nullptr) {
    if (!Keep(value, install)) return false;
  } else if (!RegistryPath(product.productID, SUPTMISC_PATH_TYPE_INSTALL, install)) {
    return false;
  }
  entry.pInstallPath = install.path;
  entry.installPathSize = install.size;

  FoundPath varData, log, configTool;
  const bool ok =
      RegistryPathOrInstallPath(product.productID, SUPTMISC_PATH_TYPE_VARDATA, install, varData) &&
      RegistryPathOrInstallPath(product.productID, SUPTMISC_PATH_TYPE_LOG, install, log) &&
      RegistryPathOrInstallPath(product.productID, SUPTMISC_PATH_TYPE_CONFIGTOOL, install,
                                configTool);
  entry.pVarDataPath = varData.path;
  entry.varDataPathSize = varData.size;
  entry.pLogPath = log.path;
  entry.logPathSize = log.size;
  entry.pConfigToolPath = configTool.path;
  entry.configToolPathSize = configTool.size;
  return ok;
}

// A zero-terminated path and its length + 1: the cached one itself, or one
// composed from it and a suffix into a buffer of its exact size (on the
// stack when it is short).
class LookupPath {
 public:
  LookupPath(const char* base, uint32_t baseSize, const char* suffix) noexcept {
    if (suffix == nullptr) {
      path_ = base;
      size_ = baseSize;
      return;
    }
    const size_t baseLen = baseSize - 1;
    const size_t suffixLen = std::strlen(suffix);
    const size_t size = baseLen + 1 + suffixLen + 1;
    char* out = local_.data();
    if (size > local_.size()) {
      heap_ = zkvqat::HeapPtr<char>::allocate(size);
      if (!heap_) return;
      out = heap_.get();
    }
    std::memcpy(out, base, baseLen);
    out[baseLen] = '/';
    std::memcpy(out + baseLen + 1, suffix, suffixLen + 1);
    path_ = out;
    size_ = size;
  }

  // Null when memory ran out.
  const char* get() const noexcept { return path_; }
  size_t size() const noexcept { return size_; }

 private:
  std::array<char, 256> local_;
  zkvqat::HeapPtr<char> heap_;
  const char* path_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

extern "C" {

InstallPathEntry* pGInstallPathList = nullptr;
uint32_t gInstallPathListCount = 0;
OSSyncInfo* pGInstallPathListLock = nullptr;

int32_t InstallPathCacheCreate(void) {
  if (pGInstallPathList != nullptr) return 0;
  gInstallPathListCount = 0;
  auto* entries = static_cast<InstallPathEntry*>(
      std::calloc(SUPTMISC_KNOWN_PRODUCT_COUNT, sizeof(InstallPathEntry)));
  if (entries == nullptr) return 0;
  uint32_t count = 0;
  for (const auto& product : pGKnownProductIDS) {
    const bool ok = BuildEntry(product, entries[count]);
    ++count;  // a failed entry holds copies too
    if (!ok) {
      ReleaseEntries(entries, count);
      return 0;
    }
  }
  gInstallPathListCount = count;
  pGInstallPathList = entries;
  return 1;
}

void InstallPathCacheDestroy(void) {
  InstallPathEntry* const entries = pGInstallPathList;
  const uint32_t count = gInstallPathListCount;
  pGInstallPathList = nullptr;
  gInstallPathListCount = 0;
  if (entries != nullptr) ReleaseEntries(entries, count);
}

int32_t InstallPathCacheRescan(void) {
  const CacheGuard guard;
  InstallPathCacheDestroy();
  return InstallPathCacheCreate();
}

int32_t InstallPathCacheAttach(void) {
  OSSyncInfo* const lock = OSMutexCreate(nullptr);
  if (lock == nullptr) return 0;
  pGInstallPathListLock = lock;
  return InstallPathCacheCreate();
}

void InstallPathCacheDetach(void) {
  OSSyncInfo* const lock = pGInstallPathListLock;
  pGInstallPathListLock = nullptr;
  InstallPathCacheDestroy();
  OSMutexDestroy(lock);
}

int32_t MiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType, char* pPath,
                                      uint32_t* pSize) {
  // Without a size there is no capacity to respect, so nothing is written.
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // A capacity of 0 has no room even for the terminator.
  if (pPath != nullptr && *pSize != 0) pPath[0] = '\0';

  // The cache is looked at only under the lock: a rescan on another thread
  // empties it before it builds it again (and may fail and leave none), so a
  // look before the lock could report an installed product as missing.
  const CacheGuard guard;
  const InstallPathEntry* const entries = pGInstallPathList;
  if (entries == nullptr) {
    *pSize = 0;
    return SM_STATUS_NOT_FOUND;
  }
  const uint32_t count = gInstallPathListCount;
  const InstallPathEntry* entry = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(entries[i].productID) == productID) {
      entry = &entries[i];
      break;
    }
  }
  if (entry == nullptr) {
    *pSize = 0;
    return SM_STATUS_NOT_FOUND;
  }

  const char* path;
  uint32_t pathSize;
  const char* suffix = nullptr;
  switch (pathType) {
    case SUPTMISC_PATH_TYPE_INSTALL:
      path = entry->pInstallPath;
      pathSize = entry->installPathSize;
      break;
    case SUPTMISC_PATH_TYPE_VARDATA:
      path = entry->pVarDataPath;
      pathSize = entry->varDataPathSize;
      break;
    case SUPTMISC_PATH_TYPE_LOG:
      path = entry->pLogPath;
      pathSize = entry->logPathSize;
      break;
    case SUPTMISC_PATH_TYPE_CONFIGTOOL:
      path = entry->pConfigToolPath;
      pathSize = entry->configToolPathSize;
      break;
    case SUPTMISC_PATH_TYPE_INSTALL_LOG:
    case SUPTMISC_PATH_TYPE_INSTALL_INI:
      path = entry->pInstallPath;
      pathSize = entry->installPathSize;
      suffix = pathType == SUPTMISC_PATH_TYPE_INSTALL_LOG ? "log" : "ini";
      break;
    default:
      return SM_STATUS_INVALID_PARAMETER;
  }
  if (path == nullptr) {
    *pSize = 0;
    return SM_STATUS_NOT_FOUND;
  }

  const LookupPath full(path, pathSize, suffix);
  if (full.get() == nullptr) {
    *pSize = 0;
    return SM_STATUS_NO_MEMORY;
  }
  if (access(full.get(), F_OK) != 0) {
    *pSize = 0;
    return SM_STATUS_BAD_OBJECT;
  }
  const size_t needed = full.size();
  if (*pSize < needed) {
    *pSize = static_cast<uint32_t>(needed);
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  if (pPath != nullptr) std::memcpy(pPath, full.get(), needed);
  *pSize = static_cast<uint32_t>(needed);
  return SM_STATUS_SUCCESS;
}

int32_t SUPTMiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType, char* pPath,
                                          uint32_t* pSize) {
  // The first lookup may overwrite *pSize; the repeat gets the caller's
  // capacity again.
  const uint32_t capacity = pSize != nullptr ? *pSize : 0;
  const int32_t status = MiscGetPathByProductIDandType(productID, pathType, pPath, pSize);
  if (status != SM_STATUS_NOT_FOUND) return status;
  (void)InstallPathCacheRescan();
  *pSize = capacity;
  return MiscGetPathByProductIDandType(productID, pathType, pPath, pSize);
}

}  // extern "C"
