// syncinfo.cpp - sync-object records and the system-wide names of objects.
//
// A record is one heap block: the caller's record size, then the derived
// name when the object is named.  The derived name is the same in every
// process, because it depends only on the caller's name (through its MD5
// key) and, for mutexes, on the IPC directory where the lock file lives.  A
// derived name may take at most 256 bytes with its terminator, so an IPC
// directory longer than 213 characters leaves no room for any named mutex.
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxDerivedSize = 256;
constexpr size_t kPrefixLength = 8;
constexpr uint32_t kKeySize = 33;  // 32 hex digits and the terminator
// syncType and pName, which every record has.
constexpr size_t kCommonFieldsSize = offsetof(OSSyncInfo, u);

const char* PrefixOf(uint32_t syncType) {
  switch (syncType) {
    case OSSYNC_MUTEX:
      return "zksupmtx";
    case OSSYNC_SEMAPHORE:
      return "zksupsmp";
    case OSSYNC_SHAREDMEM:
      return "zksupshm";
    case OSSYNC_EVENT:
      return "zksupevt";
    case OSSYNC_RWLOCK:
      return "zksuprwl";
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" {

OSSyncInfo* OSSyncInfoAlloc(const char* pName, size_t recordSize, uint32_t syncType) {
  // Callers pass the size of their kind's record; anything smaller could not
  // even hold the two fields written here.
  if (recordSize < kCommonFieldsSize) return nullptr;

  char key[kKeySize];
  const char* prefix = nullptr;
  size_t derivedSize = 0;
  if (pName != nullptr) {
    if (pName[0] == '\0') return nullptr;
    prefix = PrefixOf(syncType);
    if (prefix == nullptr) return nullptr;
    uint32_t keySize = sizeof key;
    if (SUPTMiscGetUTF8MD5KeyFromStr(pName, key, &keySize) != SM_STATUS_SUCCESS || keySize == 0)
      return nullptr;
    if (syncType == OSSYNC_MUTEX) {
      if (p_gIPCPathName == nullptr) return nullptr;
      derivedSize = std::strlen(p_gIPCPathName) + 2 + kPrefixLength + (kKeySize - 1) + 1;
    } else {
      derivedSize = kPrefixLength + (kKeySize - 1) + 1;
    }
    if (derivedSize > kMaxDerivedSize) return nullptr;
  }

  if (recordSize > static_cast<size_t>(-1) - derivedSize) return nullptr;
  auto* pSync = static_cast<OSSyncInfo*>(std::malloc(recordSize + derivedSize));
  if (pSync == nullptr) return nullptr;
  pSync->syncType = syncType;
  if (pName == nullptr) {
    pSync->pName = nullptr;
    return pSync;
  }

  pSync->pName = reinterpret_cast<char*>(pSync) + recordSize;
  if (syncType == OSSYNC_MUTEX)
    (void)std::snprintf(pSync->pName, derivedSize, "%s/.%s%s", p_gIPCPathName, prefix, key);
  else
    (void)std::snprintf(pSync->pName, derivedSize, "%s%s", prefix, key);
  return pSync;
}

OSSyncInfo* OSRWLCreate(const char* pName, size_t recordSize) {
  return OSSyncInfoAlloc(pName, recordSize, OSSYNC_RWLOCK);
}

void OSRWLDestroy(OSSyncInfo* pSyncInfo) {
  if (pSyncInfo != nullptr && pSyncInfo->syncType == OSSYNC_RWLOCK) std::free(pSyncInfo);
}

}  // extern "C"
