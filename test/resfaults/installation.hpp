// installation.hpp - every file the library writes, below one directory.
//
// The registry /etc/qmreg.cfg (the test's private overlay) puts the
// variable-data path (the IPC directory with the key registry and the lock
// files), the install path of product 45 (its INI files) and the log path
// of product 35 (the system's event logs) below top, beside directories for
// INI files and logs of the test's own.  So a test can put all of it on a
// file system of its own (a small tmpfs), or make a part of it read-only.
// The facilities are attached in the host order of the README.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/zkvsnprf.h>

#include "support/sandbox.hpp"

namespace zkvqat_test {

constexpr uint32_t kPlovik = 45;

class Installation {
 public:
  // Lays the installation out in top (which exists) and attaches.
  explicit Installation(const std::string& top) : top_(top) {
    namespace fs = std::filesystem;
    for (const char* dir : {"var/.ipc", "data/ini", "data/logs", "data/plovik/ini", "data/hv/log"})
      fs::create_directories(top_ + "/" + dir);
    std::ofstream(top_ + "/var/.ipc/.sharedipc");
    Sandbox::WriteRegistry("plovik.vardatapath=" + top_ + "/var\nplovik.installpath=" + top_ +
                           "/data/plovik\nHalvorsk.logpath=" + top_ + "/data/hv\n");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(sethostname("node1", 5), 0);
    OSSuptAttach();
    EXPECT_EQ(OSSyncInfoAttach(), 1);
    InstallPathCacheAttach();
    OSvsnprfAttach();
    IPSuptAttach();
    OSFileLogMaxSizeRBTAttach();
  }
  ~Installation() {
    OSFileLogMaxSizeRBTDetach();
    IPSuptDetach();
    OSvsnprfDetach();
    InstallPathCacheDetach();
    OSSyncInfoDetach();
    OSSuptDetach();
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const std::string& top() const { return top_; }
  std::string ini(const std::string& name) const { return top_ + "/data/ini/" + name; }
  std::string log(const std::string& name) const { return top_ + "/data/logs/" + name; }
  std::string productIni(const std::string& name) const {
    return top_ + "/data/plovik/ini/" + name;
  }
  std::string ipcDir() const { return top_ + "/var/.ipc"; }
  std::string registry() const { return ipcDir() + "/.lxsuptIPCini"; }
  std::string textLog() const { return top_ + "/data/hv/log/zksys32.log"; }
  std::string xmlLog() const { return top_ + "/data/hv/log/zksys32.xml"; }

 private:
  std::string top_;
};

// The regular files below dir and their contents, leaving out the lock
// files of named mutexes (empty files, made on first use and kept) and the
// names in skip.
inline std::map<std::string, std::string> Snapshot(const std::string& dir,
                                                   const std::string& skip = "") {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name.rfind(".zksupmtx", 0) == 0 || name == skip) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[e.path().string()] = text.str();
  }
  return files;
}

// The names of the files that differ between two snapshots, for messages.
inline std::string Differences(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [name, text] : before) {
    const auto it = after.find(name);
    if (it == after.end())
      out += " gone: " + name;
    else if (it->second != text)
      out += " changed: " + name;
  }
  for (const auto& [name, text] : after)
    if (before.count(name) == 0) out += " new: " + name;
  return out;
}

}  // namespace zkvqat_test
