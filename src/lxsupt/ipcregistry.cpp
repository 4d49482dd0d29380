// ipcregistry.cpp - the name-to-key registry ".lxsuptIPCini".
//
// The registry gives every derived object name a System V key that is the
// same in every process and stays for ever.  "Unique String Name Key
// Section" maps each name to its key, "Unique Numeric Value Key Section"
// each key's decimal text back to its name; both are written through the
// typed INI values.  A lookup and an allocation hold the registry lock, the
// file lock named p_gIPCINISemLockName, from the first read to the last
// write.  File locks of one name share one handle in a process, so the lock
// serialises this process's threads as well as other processes.
//
// The registry file's own lock is taken only while the registry lock is
// held (by the INI reads and writes and by the scan for the highest key),
// lookups included.  Record locks belong to processes, not threads: were a
// thread to read the file without the registry lock while another thread of
// its process waits for that lock, a process holding the registry lock and
// waiting for the file would be refused as if the two processes were
// deadlocked.
//
// A new name gets one more than the highest key found in either section.
// The string section is written first, so a writer stopped between the two
// writes leaves a key only there; an earlier version of the library left
// such registries too.  Counting the string section's keys as well keeps
// such a key from going to a second name.  A key whose string line could
// not be written is not handed out, as nothing would keep it from the next
// name; nor is one whose numeric line could not be written: its string line
// is taken out again, so that a failed call leaves the registry as it was.

#include <zkvqat/lxconv.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "internal/fileio.hpp"
#include "internal/heap.hpp"
#include "internal/iniline.hpp"
#include "internal/numread.hpp"
#include "internal/sync.hpp"

namespace {

constexpr char kNameSection[] = "Unique String Name Key Section";
constexpr char kKeySection[] = "Unique Numeric Value Key Section";
constexpr uint32_t kFirstKey = 300001;
constexpr uint32_t kKeyTextSize = 17;

// Holds a file lock for the rest of a call; an owned handle is destroyed
// afterwards.
class HeldFileLock {
 public:
  HeldFileLock(OSSyncInfo* handle, bool owned) : handle_(handle), owned_(owned) {
    locked_ = handle_ != nullptr && SUPTMiscFileLock(handle_, 1) == 1;
  }
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;
  ~HeldFileLock() {
    if (locked_) SUPTMiscFileUnLock(handle_);
    if (owned_) SUPTMiscFileLockDestroy(handle_);
  }
  bool held() const { return locked_; }

 private:
  OSSyncInfo* handle_;
  bool owned_;
  bool locked_ = false;
};

// The registry lock of the current IPC names, kept from one lookup to the
// next: making a file lock opens its lock file, which would cost a lookup
// about as much again as taking the lock.  It is made again when the names
// have changed (a detach, then an attach with another IPC directory).
// Attach and detach run while no other thread uses named objects, so only
// the first lookup after them changes it; the mutex covers threads meeting
// there, and is held only around the two pointers (file locks are made and
// destroyed outside it, as they take locks of their own).  The handle is one
// of the file locks of its name, shared with any other user of that name in
// the process.
pthread_mutex_t g_registryLockGuard = PTHREAD_MUTEX_INITIALIZER;
OSSyncInfo* g_registryLock = nullptr;
char* g_registryLockName = nullptr;
pthread_once_t g_atforkOnce = PTHREAD_ONCE_INIT;

void LockGuard() {
  pthread_mutex_lock(&g_registryLockGuard);
}
void UnlockGuard() {
  pthread_mutex_unlock(&g_registryLockGuard);
}
void RegisterForkHandlers() {
  pthread_atfork(LockGuard, UnlockGuard, UnlockGuard);
}

// With the guard held: the kept lock when it was made for name, else null.
OSSyncInfo* KeptLockFor(const char* name) {
  if (g_registryLockName == nullptr || std::strcmp(g_registryLockName, name) != 0) return nullptr;
  return g_registryLock;
}

OSSyncInfo* RegistryLock(const char* name) {
  pthread_once(&g_atforkOnce, RegisterForkHandlers);
  {
    zkvqat::MutexGuard guard(g_registryLockGuard);
    if (OSSyncInfo* kept = KeptLockFor(name)) return kept;
  }
  const size_t size = std::strlen(name) + 1;
  auto copy = zkvqat::HeapPtr<char>::allocate(size);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), name, size);
  OSSyncInfo* fresh = SUPTMiscFileLockCreate(name);
  if (fresh == nullptr) return nullptr;
  OSSyncInfo* unused = fresh;
  OSSyncInfo* lock = nullptr;
  {
    zkvqat::MutexGuard guard(g_registryLockGuard);
    lock = KeptLockFor(name);
    if (lock == nullptr) {
      // The lock of the names before, or null.
      unused = std::exchange(g_registryLock, fresh);
      std::free(std::exchange(g_registryLockName, copy.release()));
      lock = fresh;
    }
  }
  SUPTMiscFileLockDestroy(unused);
  return lock;
}

// The highest key the registry records, read the way the engine's readers
// see the file: the key text of every line of the numeric section (as an
// unsigned 32-bit value; other texts are skipped) and the value of every
// line of the string section (as the key reader takes it).  Sets any when
// either section holds a line.  False when the file cannot be read.
bool FindHighestKey(const char* path, uint32_t& highest, bool& any) {
  highest = 0;
  any = false;
  HeldFileLock fileLock(SUPTMiscFileLockCreate(path), true);
  if (!fileLock.held()) return false;
  zkvqat::FileCloser fp(std::fopen(path, "r"));
  zkvqat::IniLineReader reader;
  auto text = zkvqat::HeapPtr<char>::allocate(zkvqat::kIniLineBufferSize);
  if (!fp || !reader.ok() || !text) return false;
  enum class In { kOther, kNames, kKeys } in = In::kOther;
  while (reader.next(fp.get())) {
    const zkvqat::SectionHeader header = zkvqat::ParseHeader(reader.line());
    if (header.kind == zkvqat::HeaderKind::kMalformed) return false;
    if (header.kind == zkvqat::HeaderKind::kHeader) {
      in = header.name == kNameSection  ? In::kNames
           : header.name == kKeySection ? In::kKeys
                                        : In::kOther;
      continue;
    }
    const zkvqat::ReadLine line = zkvqat::ClassifyForReading(reader.line());
    if (in == In::kOther || line.kind != zkvqat::ReadLineKind::kKey) continue;
    any = true;
    const std::string_view number = in == In::kKeys ? line.key : line.value;
    std::memcpy(text.get(), number.data(), number.size());
    text[number.size()] = '\0';
    uint32_t value = 0;
    if (in == In::kNames) {
      value = zkvqat::readUnsigned32(text.get(), 10);
    } else {
      uint32_t size = sizeof value;
      if (XLTUTF8ToTypeValue(text.get(), &value, &size, XLT_TYPE_U32) != SM_STATUS_SUCCESS)
        continue;
    }
    if (value > highest) highest = value;
  }
  return !std::ferror(fp.get());
}

// Reads the key of a name: SM_STATUS_SUCCESS with key, or the reader's
// failure.
int32_t ReadKey(const char* name, const char* path, uint32_t& key) {
  uint32_t size = sizeof key;
  const uint32_t noKey = 0;
  // NOLINTNEXTLINE(readability-suspicious-call-argument): the name is the key of its line
  return ReadINIPathFileValue(kNameSection, name, INI_VALUE_TYPE_U32, &key, &size, &noKey,
                              sizeof noKey, path, 1);
}

// Whether the registry's answer to a lookup says it does not hold the name:
// no registry file, no string section, no such key.  Any other failure
// (memory running out, a read error, a registry that is there but could not
// be opened, with no descriptor left, say) could hide the key the name has,
// and a second key would part the name's users.
bool HoldsNoKeyFor(int32_t lookup, const char* path) {
  if (lookup == SM_STATUS_FILE_OPEN_FAILED) return access(path, F_OK) != 0 && errno == ENOENT;
  return lookup == SM_STATUS_END_OF_FILE || lookup == SM_STATUS_KEY_NOT_FOUND;
}

// The key for a name the registry does not hold yet (HoldsNoKeyFor), or 0.
uint32_t NextKey(int32_t lookup, const char* path) {
  // No registry yet: the first key.
  if (lookup == SM_STATUS_FILE_OPEN_FAILED) return kFirstKey;
  uint32_t highest = 0;
  bool any = false;
  if (!FindHighestKey(path, highest, any)) return 0;
  if (!any) return kFirstKey;
  const uint32_t next = (highest > kFirstKey ? highest : kFirstKey) + 1;
  return next >= kFirstKey ? next : 0;  // wrapped past 32 bits: no key left
}

}  // namespace

extern "C" {

int32_t GetUniqueKeyFromStr(const char* pName) {
  if (pName == nullptr || p_gIPCINISemLockName == nullptr) return 0;
  HeldFileLock registryLock(RegistryLock(p_gIPCINISemLockName), false);
  if (!registryLock.held()) return 0;
  const char* path = p_gIPCINIPathFileName;
  uint32_t key = 0;
  const int32_t lookup = ReadKey(pName, path, key);
  if (lookup == SM_STATUS_SUCCESS) return static_cast<int32_t>(key);
  if (!HoldsNoKeyFor(lookup, path)) return 0;

  key = NextKey(lookup, path);
  if (key == 0) return 0;
  if (WriteINIPathFileValue(kNameSection, pName, INI_VALUE_TYPE_U32, &key, sizeof key, path, 1) !=
      SM_STATUS_SUCCESS)
    return 0;
  char keyText[kKeyTextSize];
  uint32_t textSize = sizeof keyText;
  if (XLTTypeValueToUTF8(&key, sizeof key, keyText, &textSize, XLT_TYPE_U32) != SM_STATUS_SUCCESS ||
      WriteINIPathFileValue(kKeySection, keyText, INI_VALUE_TYPE_ASTRING, pName,
                            static_cast<uint32_t>(std::strlen(pName)) + 1, path,
                            1) != SM_STATUS_SUCCESS) {
    // A registry this call began goes as a whole.  Should the string line
    // stay after all, it keeps the key from every later name, and the next
    // lookup of this name finds it.
    if (lookup == SM_STATUS_FILE_OPEN_FAILED)
      DelFile(path);
    else
      WriteINIPathFileValue(kNameSection, pName, INI_VALUE_TYPE_U32, nullptr, 0, path, 1);
    return 0;
  }
  return static_cast<int32_t>(key);
}

}  // extern "C"
