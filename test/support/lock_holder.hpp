// lock_holder.hpp - a forked process that holds a lock while the test looks.
//
// Locks of named objects belong to processes, so exclusion has to be shown
// against another process.  The holder's body runs in a forked child: it
// takes its lock, calls Held(), then AwaitRelease() blocks until the parent
// calls Release() (or the parent ends).  The body returns the child's exit
// status; a body may also end the child without unlocking, as a crash would.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zkvqat_test {

class LockHolder {
 public:
  // The child's side of the two pipes.
  class Signals {
   public:
    Signals(int heldFd, int releaseFd) : heldFd_(heldFd), releaseFd_(releaseFd) {}
    void Held() const {
      const char byte = 'h';
      (void)!write(heldFd_, &byte, 1);
    }
    void AwaitRelease() const {
      char byte;
      (void)!read(releaseFd_, &byte, 1);
    }
    // Whether the parent has released (or ended), without waiting: for a
    // body that takes its lock again and again until then.
    bool Released() const {
      pollfd release{releaseFd_, POLLIN, 0};
      return poll(&release, 1, 0) != 0;
    }

   private:
    int heldFd_;
    int releaseFd_;
  };

  template <typename Body>
  explicit LockHolder(Body&& body) {
    int held[2];
    int release[2];
    if (pipe(held) != 0 || pipe(release) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(held[0]);
      close(release[1]);
      alarm(60);  // a hung child must not hang the test
      const int rc = body(Signals(held[1], release[0]));
      std::fflush(nullptr);
      _exit(rc);
    }
    close(held[1]);
    close(release[0]);
    heldFd_ = held[0];
    releaseFd_ = release[1];
  }
  ~LockHolder() {
    Release();
    Join();
    if (heldFd_ >= 0) close(heldFd_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // True once the child reported its lock held; false when it ended first.
  bool WaitHeld() {
    char byte;
    return pid_ > 0 && read(heldFd_, &byte, 1) == 1;
  }
  void Release() {
    if (releaseFd_ >= 0) close(releaseFd_);
    releaseFd_ = -1;
  }
  // The child's wait status (-1 when it could not be started or waited for).
  int Join() {
    if (pid_ > 0) {
      int status = 0;
      status_ = waitpid(pid_, &status, 0) == pid_ ? status : -1;
      pid_ = -1;
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int heldFd_ = -1;
  int releaseFd_ = -1;
  int status_ = -1;
};

}  // namespace zkvqat_test
