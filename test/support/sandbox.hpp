// sandbox.hpp - a private installation for tests of the named objects and
// the persistent store.
//
// Every test runs with /etc as a private overlay (see test/harness), so a
// test may write the registry file /etc/qmreg.cfg.  A Sandbox makes a fresh
// variable-data directory under /tmp, points the registry's
// "plovik.vardatapath" at it, creates the IPC directory ".ipc" and its
// record-lock file ".sharedipc" the way an installer does, and removes the
// whole tree again when it goes.  Attach() sets up the library's IPC names.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/lxsupt.h>

namespace zkvqat_test {

class Sandbox {
 public:
  // extraRegistry: further lines for /etc/qmreg.cfg, each ending in "\n".
  explicit Sandbox(const std::string& extraRegistry = "", bool withIpcDir = true) {
    char tmpl[] = "/tmp/zkvqat-sandbox.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    root_ = tmpl;
    ipc_ = root_ + "/.ipc";
    WriteRegistry("plovik.vardatapath=" + root_ + "\n" + extraRegistry);
    if (withIpcDir) {
      mkdir(ipc_.c_str(), 0775);
      const int fd = open((ipc_ + "/.sharedipc").c_str(), O_RDWR | O_CREAT, 0660);
      if (fd >= 0) close(fd);
    }
  }
  ~Sandbox() {
    if (attached_) OSSyncInfoDetach();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Replaces the whole registry file.
  static void WriteRegistry(const std::string& text) {
    std::ofstream("/etc/qmreg.cfg", std::ios::trunc) << text;
  }

  // Sets up the IPC names; false when the library refused.
  bool Attach() {
    attached_ = OSSyncInfoAttach() != 0;
    return attached_;
  }

  const std::string& root() const { return root_; }   // the variable-data path
  const std::string& ipcDir() const { return ipc_; }  // root + "/.ipc"
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  // Makes the directory name (and its parents) below the sandbox; its path.
  std::string makeDir(const std::string& name) const {
    const std::string dir = path(name);
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  std::string root_;
  std::string ipc_;
  bool attached_ = false;
};

}  // namespace zkvqat_test
