// installation.hpp - a private installation for the failed-allocation tests
// of the persistent store, the registry, the named objects and the logs.
//
// The registry names the sandbox as plovik's variable-data path (so the IPC
// directory is <root>/.ipc), <root>/plovik as plovik's install path (its
// INI files are in <root>/plovik/ini) and <root>/hv as Halvorsk's log path
// (the event logs are in <root>/hv/log).  The host is "node1" and the time
// zone UTC.  Every facility is attached in the host order and detached in
// reverse.  Reset() brings the files back to a given state before each run;
// the IPC directory keeps its lock files, which stay once made.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/zkvsnprf.h>

#include "support/failalloc_run.hpp"
#include "support/sandbox.hpp"

namespace zkvqat_test {

// Files by path below the root; a path ending in "/" is a directory.
using Files = std::map<std::string, std::string>;

class Installation {
 public:
  explicit Installation(bool attach = true) : attached_(attach) {
    Registry("");
    setenv("TZ", "UTC", 1);
    tzset();
    sethostname("node1", 5);
    Reset({});
    if (!attach) return;
    OSSuptAttach();
    EXPECT_TRUE(box_.Attach());
    InstallPathCacheAttach();
    OSvsnprfAttach();
    IPSuptAttach();
    OSFileLogMaxSizeRBTAttach();
  }
  ~Installation() {
    if (!attached_) return;
    OSFileLogMaxSizeRBTDetach();
    IPSuptDetach();
    OSvsnprfDetach();
    InstallPathCacheDetach();
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // Writes the registry: the lines above, then extra (lines ending in "\n").
  void Registry(const std::string& extra) const {
    Sandbox::WriteRegistry("plovik.vardatapath=" + box_.root() +
                           "\nplovik.installpath=" + box_.root() +
                           "/plovik\nHalvorsk.logpath=" + box_.root() + "/hv\n" + extra);
  }

  const std::string& root() const { return box_.root(); }
  std::string path(const std::string& name) const { return box_.path(name); }
  std::string iniDir() const { return path("plovik/ini"); }
  std::string logDir() const { return path("hv/log"); }

  // Leaves below the root only the IPC directory (its record-lock file and
  // lock files, and the files given there), the directories plovik/ini and
  // hv, and the files given.
  void Reset(const Files& files) const {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(root())) {
      if (e.path().filename() == ".ipc") continue;
      fs::remove_all(e.path());
    }
    for (const auto& e : fs::directory_iterator(box_.ipcDir())) {
      const std::string name = e.path().filename().string();
      if (name != ".sharedipc" && name.rfind(".zksupmtx", 0) != 0) fs::remove_all(e.path());
    }
    fs::create_directories(iniDir());
    fs::create_directories(path("hv"));
    for (const auto& [name, text] : files) {
      if (!name.empty() && name.back() == '/') {
        fs::create_directories(path(name));
        continue;
      }
      fs::create_directories(fs::path(path(name)).parent_path());
      std::ofstream(path(name), std::ios::binary | std::ios::trunc) << text;
      chmod(path(name).c_str(), 0664);
    }
  }

  // Options that watch the whole installation and reset it to files before
  // every run.
  AllocRunOptions Options(const Files& files) const {
    return {root(), [this, files] { Reset(files); }, {}};
  }

 private:
  Sandbox box_;
  bool attached_;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zkvqat_test
