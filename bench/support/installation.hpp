// installation.hpp - a private installation for benchmarks of named objects
// and the INI store.
//
// The registry /etc/qmreg.cfg belongs to the machine, so a benchmark that
// needs one runs inside the test launcher zkvqat-nsrun (private mount
// namespace, /etc an overlay whose writes vanish with the process).  A
// benchmark started directly starts itself again under the launcher; only
// the launcher's marker in the environment together with /etc mounted as an
// overlay lets it write the registry.  The installation (variable-data
// directory, IPC directory, record-lock file) is made under /tmp and removed
// at exit.  A benchmark program's main() is RunInInstallation().
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zkvqat/lxsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include <benchmark/benchmark.h>

namespace zkvqat_bench {

// True when /etc is a mount point of its own with an overlay on it, as the
// launcher makes it; the machine's /etc is part of the root file system.
inline bool EtcIsAnOverlay() {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // "id parent major:minor root mountpoint options ... - fstype source ..."
    char mountPoint[4096];
    if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %4095s", mountPoint) != 1) continue;
    const size_t dash = line.find(" - ");
    if (std::strcmp(mountPoint, "/etc") == 0 && dash != std::string::npos &&
        line.compare(dash + 3, 8, "overlay ") == 0)
      return true;
  }
  return false;
}

// The launcher's marker alone could be inherited or set by hand, so the
// registry is written only when /etc is also a private overlay.
inline bool InPrivateNamespaces() {
  const char* marker = std::getenv("ZKVQAT_TEST_NAMESPACES");
  return marker != nullptr && std::strcmp(marker, "1") == 0 && EtcIsAnOverlay();
}

// Starts this program again under the launcher unless it already runs under
// it; returns only when it does.
inline void EnsurePrivateNamespaces(int argc, char** argv) {
  if (InPrivateNamespaces()) return;
  // Under the launcher and still no private /etc: starting again would loop.
  if (const char* marker = std::getenv("ZKVQAT_TEST_NAMESPACES"); marker && *marker) {
    std::fprintf(stderr, "%s: /etc is not a private overlay; refusing to write /etc/qmreg.cfg\n",
                 argv[0]);
    std::exit(125);
  }
#ifdef ZKVQAT_NSRUN_PATH
  // The launcher must be given this program's own path: /proc/self/exe
  // would name the launcher once it runs.
  static char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "%s: cannot find my own path: %s\n", argv[0], std::strerror(errno));
    std::exit(125);
  }
  self[n] = '\0';
  std::vector<char*> args;
  args.push_back(const_cast<char*>(ZKVQAT_NSRUN_PATH));
  args.push_back(self);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(ZKVQAT_NSRUN_PATH, args.data());
  std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], ZKVQAT_NSRUN_PATH,
               std::strerror(errno));
#else
  (void)argc;
  std::fprintf(stderr, "%s: run me under zkvqat-nsrun (build/<preset>/bin/zkvqat-nsrun)\n",
               argv[0]);
#endif
  std::exit(125);
}

class Installation {
 public:
  Installation() {
    char tmpl[] = "/tmp/zkvqat-bench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) Die("mkdtemp");
    root_ = tmpl;
    std::ofstream("/etc/qmreg.cfg", std::ios::trunc) << "plovik.vardatapath=" << root_ << "\n";
    if (mkdir((root_ + "/.ipc").c_str(), 0775) != 0) Die("mkdir .ipc");
    const int fd = open((root_ + "/.ipc/.sharedipc").c_str(), O_RDWR | O_CREAT, 0660);
    if (fd < 0) Die(".sharedipc");
    close(fd);
    OSSuptAttach();
    if (!OSSyncInfoAttach()) Die("OSSyncInfoAttach");
  }
  ~Installation() {
    OSSyncInfoDetach();
    OSSuptDetach();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  std::string path(const std::string& name) const { return root_ + "/" + name; }

 private:
  [[noreturn]] static void Die(const char* what) {
    std::fprintf(stderr, "benchmark installation: %s failed\n", what);
    std::exit(1);
  }
  std::string root_;
};

// The installation of the running benchmarks.
inline Installation* gInstallation = nullptr;

// The whole main() of a benchmark program that needs an installation: moves
// into private namespaces, makes the installation and runs the benchmarks
// the command line selects.
inline int RunInInstallation(int argc, char** argv) {
  EnsurePrivateNamespaces(argc, argv);
  Installation installation;
  gInstallation = &installation;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zkvqat_bench
