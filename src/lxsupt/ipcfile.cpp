// ipcfile.cpp - the shared IPC record-lock file ".sharedipc".
//
// Record R is the single byte at offset R; locking it is an exclusive POSIX
// record lock on that byte, which may lie past the end of the (possibly
// empty) file.  The file is opened on the first lock or unlock, never
// created, and stays open until detach; a descriptor found bad is reopened
// once per failing call.  It is opened close-on-exec: a program this process
// execs could never release the locks, and they would outlive it.
#include <zkvqat/lxsupt.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal/ipc.hpp"
#include "internal/poll.hpp"

using zkvqat::g_lxIPC_fd;
using zkvqat::g_lxIPCfn;

namespace {

struct flock RecordLock(short type, uint32_t record) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(record);
  lock.l_len = 1;
  return lock;
}

// Applies lock with cmd, retrying when a signal interrupts and reopening a
// bad descriptor.  Returns 0, or the errno of the failure that ended it (for
// a descriptor that cannot be reopened, EBADF).
int ApplyRecordLock(int cmd, struct flock lock) {
  for (;;) {
    struct flock attempt = lock;
    if (fcntl(g_lxIPC_fd, cmd, &attempt) == 0) return 0;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EBADF) return err;
    g_lxIPC_fd = -1;
    if (OpenIPCFile() != 0) return EBADF;
  }
}

}  // namespace

extern "C" {

int32_t OpenIPCFile(void) {
  if (g_lxIPC_fd >= 0) return SM_STATUS_SUCCESS;
  if (g_lxIPCfn == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const int fd = open(g_lxIPCfn, O_RDWR | O_CLOEXEC);
  if (fd < 0) return SM_STATUS_UNSUCCESSFUL;
  g_lxIPC_fd = fd;
  return SM_STATUS_SUCCESS;
}

int32_t CloseIPCFile(void) {
  if (g_lxIPC_fd >= 0) {
    close(g_lxIPC_fd);
    g_lxIPC_fd = -1;
  }
  return SM_STATUS_SUCCESS;
}

int32_t LockIPCFileRecord(uint32_t record, uint32_t timeout) {
  const struct flock lock = RecordLock(F_WRLCK, record);
  if (timeout == SM_WAIT_INFINITE)
    return ApplyRecordLock(F_SETLKW, lock) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
  return zkvqat::PollWait(timeout, [&] {
    const int err = ApplyRecordLock(F_SETLK, lock);
    if (err == 0) return zkvqat::Attempt::kDone;
    if (err == EAGAIN || err == EACCES) return zkvqat::Attempt::kBusy;
    return zkvqat::Attempt::kFailed;
  });
}

int32_t UnlockIPCFileRecord(uint32_t record) {
  return ApplyRecordLock(F_SETLKW, RecordLock(F_UNLCK, record)) == 0 ? SM_STATUS_SUCCESS
                                                                     : SM_STATUS_UNSUCCESSFUL;
}

}  // extern "C"
