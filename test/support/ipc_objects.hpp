// ipc_objects.hpp - looking at the System V objects and the name-to-key
// registry behind named semaphores, events and shared memory.
//
// Every test process has an IPC namespace of its own (see test/harness), so
// the objects a test finds are the ones it made.
#pragma once

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cstdlib>
#include <string>

#include <zkvqat/lxsupt.h>

namespace zkvqat_test {

inline constexpr char kNameSection[] = "Unique String Name Key Section";
inline constexpr char kKeySection[] = "Unique Numeric Value Key Section";

// The name the library derives from name for kind ("zksupsmp" and the key).
inline std::string Derived(const char* name, uint32_t kind) {
  OSSyncInfo* rec = OSSyncInfoAlloc(name, sizeof(OSSyncInfo), kind);
  if (rec == nullptr) return "";
  std::string derived = rec->pName;
  std::free(rec);
  return derived;
}

// The System V key of a program's name for kind (registering it when new).
inline int32_t KeyOf(const char* name, uint32_t kind) {
  return GetUniqueKeyFromStr(Derived(name, kind).c_str());
}

// The semaphore set and the segment of a key, -1 when there is none.
inline int SemOfKey(int32_t key) {
  return semget(key, 0, 0);
}
inline int ShmOfKey(int32_t key) {
  return shmget(key, 0, 0);
}

// A semaphore's value, -1 when it cannot be read.
inline int SemVal(int semID) {
  return semctl(semID, 0, GETVAL);
}

// Permission bits of a semaphore set and of a segment.
inline unsigned SemMode(int semID) {
  struct semid_ds ds = {};
  union {
    int val;
    struct semid_ds* buf;
  } arg;
  arg.buf = &ds;
  return semctl(semID, 0, IPC_STAT, arg) == 0 ? ds.sem_perm.mode & 0777u : ~0u;
}
inline unsigned ShmMode(int shmID) {
  struct shmid_ds ds = {};
  return shmctl(shmID, IPC_STAT, &ds) == 0 ? ds.shm_perm.mode & 0777u : ~0u;
}

// How many semaphore sets exist in this IPC namespace.
inline int SemSetsInUse() {
  struct seminfo info = {};
  union {
    int val;
    struct seminfo* info;
  } arg;
  arg.info = &info;
  return semctl(0, 0, SEM_INFO, arg) < 0 ? -1 : info.semusz;
}

}  // namespace zkvqat_test
