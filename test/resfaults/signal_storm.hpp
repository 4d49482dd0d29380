// signal_storm.hpp - a timer signal that keeps interrupting the process, as
// in a daemon that handles SIGCHLD or a timer of its own.
//
// The handler is installed without SA_RESTART, so every system call that
// blocks while the signal arrives returns EINTR instead of being restarted
// by the system.  Only one storm exists at a time, in a process of its own
// (a forked child): the timer and the handler belong to the whole process.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include <atomic>

namespace zkvqat_test {

class SignalStorm {
 public:
  explicit SignalStorm(long intervalMicroseconds = 100) {
    struct sigaction action {};
    action.sa_handler = [](int) { Count().fetch_add(1, std::memory_order_relaxed); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGALRM, &action, &previous_);
    const itimerval every{{0, intervalMicroseconds}, {0, intervalMicroseconds}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~SignalStorm() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  // The signals handled so far.
  static unsigned long Delivered() { return Count().load(std::memory_order_relaxed); }

 private:
  static std::atomic<unsigned long>& Count() {
    static std::atomic<unsigned long> count{0};
    return count;
  }
  struct sigaction previous_ {};
};

}  // namespace zkvqat_test
