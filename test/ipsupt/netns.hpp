// netns.hpp - the host name and interfaces a test of network identity sets
// up for itself.
//
// Every test process runs in its own UTS and network namespaces with /etc as
// a private overlay (see test/harness), so a test may set the host name,
// write /etc/hosts and make veth pairs; all of it goes with the process.
// Interfaces are made by running iproute2's ip with fork and exec (system()
// is interposed in some test binaries).  A veth end is RUNNING only while
// both ends are up; the kernel sets that a moment after the link comes up,
// so WaitRunning polls for it.
#pragma once

#include <linux/capability.h>
#include <net/if.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zkvqat_test {

inline const char* IpTool() {
  for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
    if (access(path, X_OK) == 0) return path;
  return nullptr;
}

// Runs "ip ARGS..."; true when it exited with 0.
inline bool Ip(std::initializer_list<const char*> args) {
  const char* tool = IpTool();
  if (tool == nullptr) return false;
  std::vector<char*> argv{const_cast<char*>(tool)};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(tool, argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

inline unsigned InterfaceFlags(const char* name) {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  ifreq req;
  std::memset(&req, 0, sizeof req);
  std::strncpy(req.ifr_name, name, sizeof req.ifr_name - 1);
  const unsigned flags = ioctl(s, SIOCGIFFLAGS, &req) == 0 ? req.ifr_flags & 0xFFFF : 0;
  close(s);
  return flags;
}

// Waits up to five seconds for the interface to be (or not be) RUNNING.
inline bool WaitRunning(const char* name, bool running = true) {
  for (int i = 0; i < 500; ++i) {
    if (((InterfaceFlags(name) & IFF_RUNNING) != 0) == running) return true;
    usleep(10000);
  }
  return false;
}

// A veth pair end0/end1; each end gets its address ("a.b.c.d/len", or ""
// for none) and is brought up when asked.
inline void MakeVeth(const char* end0, const char* addr0, bool up0, const char* end1,
                     const char* addr1, bool up1) {
  ASSERT_NE(IpTool(), nullptr) << "iproute2's ip is needed to make interfaces";
  ASSERT_TRUE(Ip({"link", "add", end0, "type", "veth", "peer", "name", end1}));
  if (*addr0 != '\0') {
    ASSERT_TRUE(Ip({"addr", "add", addr0, "dev", end0}));
  }
  if (*addr1 != '\0') {
    ASSERT_TRUE(Ip({"addr", "add", addr1, "dev", end1}));
  }
  if (up0) {
    ASSERT_TRUE(Ip({"link", "set", end0, "up"}));
  }
  if (up1) {
    ASSERT_TRUE(Ip({"link", "set", end1, "up"}));
  }
  ASSERT_TRUE(WaitRunning(end0, up0 && up1)) << end0;
  ASSERT_TRUE(WaitRunning(end1, up0 && up1)) << end1;
}

inline void SetHostName(const std::string& name) {
  ASSERT_EQ(sethostname(name.data(), name.size()), 0) << name;
}

// /etc/hosts of the test alone, looked up through files only so that a name
// it lacks fails at once instead of waiting for a name server.
inline void WriteHosts(const std::string& lines) {
  std::ofstream("/etc/nsswitch.conf", std::ios::trunc) << "hosts: files\n";
  std::ofstream("/etc/hosts", std::ios::trunc) << "127.0.0.1 localhost\n" << lines;
}

// Drops CAP_NET_RAW from the effective set of this process (and from the
// bounding set, so programs it starts lack it too); run it in a child.
inline bool DropNetRaw() {
  if (prctl(PR_CAPBSET_DROP, CAP_NET_RAW, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
  data[CAP_NET_RAW / 32].permitted &= ~(1u << (CAP_NET_RAW % 32));
  data[CAP_NET_RAW / 32].inheritable &= ~(1u << (CAP_NET_RAW % 32));
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace zkvqat_test
