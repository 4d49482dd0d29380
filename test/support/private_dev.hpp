// private_dev.hpp - a /dev of the test's own, where the system logger's
// socket /dev/log is the test's to make.
//
// Messages for the system log go to /dev/log.  A test must never reach the
// machine's logger, so before anything is sent the test process (in its own
// mount namespace, see test/harness) puts a fresh tmpfs on /dev holding the
// usual device nodes bound from the machine's /dev and the private /dev/shm
// the launcher made, and no /dev/log: until the test binds one, messages go
// nowhere.  Everything vanishes with the process.
#pragma once

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zkvqat_test {

// Replaces /dev by a private one; false (with errno) when a mount failed.
inline bool UsePrivateDev() {
  char tmpl[] = "/tmp/zkvqat-dev.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return false;
  const std::string dir = tmpl;
  if (mount("zkvqat-dev", dir.c_str(), "tmpfs", MS_NOSUID, "mode=755") != 0) return false;
  for (const char* node : {"null", "zero", "full", "random", "urandom", "tty"}) {
    const std::string target = dir + "/" + node;
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    if (mount(("/dev/" + std::string(node)).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) !=
        0)
      return false;
  }
  for (const char* sub : {"shm", "pts"}) {
    const std::string target = dir + "/" + sub;
    if (mkdir(target.c_str(), 0755) != 0) return false;
    if (mount(("/dev/" + std::string(sub)).c_str(), target.c_str(), nullptr, MS_BIND | MS_REC,
              nullptr) != 0)
      return false;
  }
  for (const auto& link : {std::pair<const char*, const char*>{"fd", "/proc/self/fd"},
                           {"stdin", "/proc/self/fd/0"},
                           {"stdout", "/proc/self/fd/1"},
                           {"stderr", "/proc/self/fd/2"}})
    if (symlink(link.second, (dir + "/" + link.first).c_str()) != 0) return false;
  if (mount(dir.c_str(), "/dev", nullptr, MS_MOVE, nullptr) != 0) return false;
  rmdir(dir.c_str());
  return true;
}

// A datagram socket bound at /dev/log that receives what the library sends
// to the system log.
class LogSocket {
 public:
  LogSocket() {
    unlink("/dev/log");
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LogSocket() {
    if (fd_ >= 0) {
      close(fd_);
      unlink("/dev/log");
    }
  }
  LogSocket(const LogSocket&) = delete;
  LogSocket& operator=(const LogSocket&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The next datagram, or "" when none came within timeoutMs.
  std::string Receive(int timeoutMs = 2000) const {
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[65536];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  // True when no datagram waits.
  bool Empty() const {
    char c;
    return recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK) < 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace zkvqat_test
