// sysvsem.cpp - the thin layer over System V semaphores that semaphores,
// events and shared-memory guards stand on.
//
// Every set holds one semaphore.  An identifier of 0 stands for "none" in
// this layer, so a set the system numbers 0 (the first set of an IPC
// namespace) is never kept: it is removed and made again while a private
// placeholder holds the next number.  Sets are made with permission bits
// 0660: only the owner and the group may change a service's semaphores.
#include <zkvqat/lxsupt.h>

#include <sys/ipc.h>
#include <sys/sem.h>

#include <cerrno>

#include "internal/poll.hpp"
#include "internal/sysvsem.hpp"

namespace {

// The argument of semctl, which callers must declare themselves.
union SemArg {
  int val;
  struct semid_ds* buf;
  unsigned short* array;
};

void SetValue(int semID, int value) {
  SemArg arg;
  arg.val = value;
  semctl(semID, 0, SETVAL, arg);
}

int32_t TakeOne(int32_t semID, uint32_t timeout, short flags) {
  if (semID == 0) return SM_STATUS_UNSUCCESSFUL;
  struct sembuf op = {0, -1, flags};
  return zkvqat::SemOpWait(semID, &op, 1, timeout);
}

}  // namespace

namespace zkvqat {

int32_t SemOpWait(int semID, struct sembuf* ops, size_t count, uint32_t timeout) noexcept {
  if (timeout == SM_WAIT_INFINITE) {
    for (;;) {
      if (semop(semID, ops, count) == 0) return SM_STATUS_SUCCESS;
      if (errno != EINTR) return SM_STATUS_UNSUCCESSFUL;
    }
  }
  for (size_t i = 0; i < count; ++i) ops[i].sem_flg |= IPC_NOWAIT;
  return PollWait(timeout, [&] {
    if (semop(semID, ops, count) == 0) return Attempt::kDone;
    return errno == EAGAIN || errno == EINTR ? Attempt::kBusy : Attempt::kFailed;
  });
}

int SemValue(int semID) noexcept {
  return semctl(semID, 0, GETVAL);
}

}  // namespace zkvqat

extern "C" {

int32_t OpenSemaphore(int32_t key) {
  // Key 0 would make a new private set rather than find one.
  if (key == IPC_PRIVATE) return 0;
  const int id = semget(key, 0, zkvqat::kIpcObjectMode);
  return id > 0 ? id : 0;
}

int32_t CreateSemaphore(int32_t key, int32_t value) {
  const int id = semget(key, 1, IPC_CREAT | IPC_EXCL | zkvqat::kIpcObjectMode);
  if (id < 0) return errno == EEXIST ? OpenSemaphore(key) : 0;
  if (id == 0) {
    semctl(id, 0, IPC_RMID);
    const int placeholder = semget(IPC_PRIVATE, 1, IPC_CREAT | zkvqat::kIpcObjectMode);
    const int32_t again = CreateSemaphore(key, value);
    if (placeholder >= 0) semctl(placeholder, 0, IPC_RMID);
    return again;
  }
  // A value the system refuses (negative, above 32767) leaves the set at 0.
  SetValue(id, value);
  return id;
}

void DestroySemaphore(int32_t semID) {
  if (semID != 0) semctl(semID, 0, IPC_RMID);
}

int32_t WaitForSemaphore(int32_t semID, uint32_t timeout) {
  return TakeOne(semID, timeout, 0);
}

int32_t WaitForSemaphoreUndo(int32_t semID, uint32_t timeout) {
  return TakeOne(semID, timeout, SEM_UNDO);
}

int32_t ReleaseSemaphore(int32_t semID) {
  if (semID == 0) return SM_STATUS_UNSUCCESSFUL;
  struct sembuf op = {0, 1, IPC_NOWAIT};
  for (;;) {
    if (semop(semID, &op, 1) == 0) return SM_STATUS_SUCCESS;
    if (errno != EINTR) return SM_STATUS_UNSUCCESSFUL;
  }
}

int32_t ResetSemaphore(int32_t semID) {
  if (semID == 0) return SM_STATUS_UNSUCCESSFUL;
  SetValue(semID, 0);
  return SM_STATUS_SUCCESS;
}

}  // extern "C"
