// zkruml_standin.hpp - puts a variant of the stand-in sibling library (see
// zkruml/zkruml_standin.c) where the system type probe finds it, sets its
// answers and reads what it saw.
//
// The loader path of the test names one fixed, empty slot directory; every
// test runs in its own mount namespace, so a test bind-mounts the variant it
// needs onto the slot without disturbing the others, or leaves the slot
// empty for "library absent".  Programs the test starts inherit the mount,
// the answer and the log through the environment.
#pragma once

#include <dlfcn.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zkvqat_test {

enum class Sibling { kAbsent, kComplete, kWithoutHostInfo, kWithoutCommand };

struct SiblingAnswer {
  unsigned cmd = 1;     // what ZKRUMLSMBIOSCommand returns
  unsigned status = 0;  // what it writes to the status field
  unsigned host = 1;    // what ZKRUMLHostInfoEx returns
  unsigned sysID = 0;
  unsigned extSysID = 0;
  unsigned third = 0;
};

class StandIn {
 public:
  explicit StandIn(Sibling variant) {
    log_ = "/tmp/zkruml-standin." + std::to_string(getpid()) + ".log";
    std::remove(log_.c_str());
    setenv("ZKRUML_STANDIN_LOG", log_.c_str(), 1);
    const char* dir = nullptr;
    switch (variant) {
      case Sibling::kAbsent:
        break;
      case Sibling::kComplete:
        dir = ZKRUML_VARIANTS_DIR "/full";
        break;
      case Sibling::kWithoutHostInfo:
        dir = ZKRUML_VARIANTS_DIR "/nohostinfo";
        break;
      case Sibling::kWithoutCommand:
        dir = ZKRUML_VARIANTS_DIR "/nocommand";
        break;
    }
    if (dir != nullptr && mount(dir, ZKRUML_SLOT_DIR, nullptr, MS_BIND, nullptr) != 0) {
      ADD_FAILURE() << "cannot bind-mount " << dir << " on " << ZKRUML_SLOT_DIR;
      return;
    }
    mounted_ = dir != nullptr;
    Answer(SiblingAnswer{});
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  ~StandIn() {
    if (mounted_) umount2(ZKRUML_SLOT_DIR, MNT_DETACH);
    std::remove(log_.c_str());
  }

  void Answer(const SiblingAnswer& a) {
    const std::string text =
        "cmd=" + std::to_string(a.cmd) + " status=" + std::to_string(a.status) +
        " host=" + std::to_string(a.host) + " sysid=" + std::to_string(a.sysID) +
        " extid=" + std::to_string(a.extSysID) + " third=" + std::to_string(a.third);
    setenv("ZKRUML_STANDIN_ANSWER", text.c_str(), 1);
  }

  // The events the stand-in logged since the last ClearEvents.
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) events.push_back(line);
    return events;
  }
  void ClearEvents() const { std::remove(log_.c_str()); }

  // True while some part of this process holds the stand-in loaded.
  static bool Loaded() {
    void* h = dlopen("libzkruml32.so", RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
  }

 private:
  std::string log_;
  bool mounted_ = false;
};

}  // namespace zkvqat_test
