// private_installation.hpp - an installation of its own for the fuzz targets
// whose code takes file locks.
//
// File locks live in the IPC directory named by /etc/qmreg.cfg.  A target
// that needs them enters private mount and IPC namespaces at start (inside a
// user namespace when not root), puts a fresh tmpfs on /dev/shm and lays
// /etc as an overlay whose writes land there, as the test launcher does: the
// registry file, the IPC directory and the scratch files vanish with the
// process.  Call EnterPrivateInstallation from LLVMFuzzerInitialize, before
// the scratch directory is made.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/zkvsnprf.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scratch_dir.hpp"

namespace zkvqat_fuzz {

namespace detail {

[[noreturn]] inline void Die(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", target, what, std::strerror(errno));
  std::exit(1);
}

inline void WriteProc(const char* target, const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    Die(target, path);
  close(fd);
}

}  // namespace detail

// target: the program's name for messages.
inline void EnterPrivateInstallation(const char* target) {
  using detail::Die;
  if (geteuid() != 0) {
    const unsigned uid = geteuid(), gid = getegid();
    if (unshare(CLONE_NEWUSER) != 0) Die(target, "unshare(CLONE_NEWUSER)");
    detail::WriteProc(target, "/proc/self/setgroups", "deny");
    detail::WriteProc(target, "/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n");
    detail::WriteProc(target, "/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
  }
  if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) Die(target, "unshare(mount, IPC)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    Die(target, "make / private");
  if (mount("zkvqat-fuzz", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
    Die(target, "mount tmpfs on /dev/shm");
  if (mkdir("/dev/shm/.etc-upper", 0755) != 0 || mkdir("/dev/shm/.etc-work", 0755) != 0)
    Die(target, "mkdir overlay directories");
  if (mount("overlay", "/etc", "overlay", 0,
            "lowerdir=/etc,upperdir=/dev/shm/.etc-upper,workdir=/dev/shm/.etc-work") != 0)
    Die(target, "mount overlay on /etc");
  const std::string var = "/dev/shm/var";
  if (mkdir(var.c_str(), 0755) != 0 || mkdir((var + "/.ipc").c_str(), 0775) != 0)
    Die(target, "mkdir IPC directory");
  const int fd = open((var + "/.ipc/.sharedipc").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) Die(target, ".sharedipc");
  close(fd);
  writeFile("/etc/qmreg.cfg", "plovik.vardatapath=" + var + "\n");
  if (OSSyncInfoAttach() == 0) Die(target, "OSSyncInfoAttach");
}

// The event logs' targets: a private installation, and a UTS and a network
// namespace of the process's own with the host name "node1" (every event
// carries it) and only a loopback interface; the formatter and network
// identity attached, as a host attaches them before its first event.
inline void EnterPrivateHost(const char* target) {
  using detail::Die;
  EnterPrivateInstallation(target);
  if (unshare(CLONE_NEWUTS | CLONE_NEWNET) != 0) Die(target, "unshare(UTS, network)");
  if (sethostname("node1", 5) != 0) Die(target, "sethostname");
  OSvsnprfAttach();
  IPSuptAttach();
}

}  // namespace zkvqat_fuzz
