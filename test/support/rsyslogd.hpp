// rsyslogd.hpp - the real system logger, started by a test inside its own
// namespaces with a configuration of the test's own, and stopped by it.
//
// Two rsyslogd processes: the local logger listens on the private /dev/log
// (see private_dev.hpp), writes what it receives to a file and forwards it
// over TCP to a collector on 127.0.0.1 of the test's network namespace,
// which writes it to a file of its own.  Both files hold one line per
// message: facility, severity, tag and message.  These are the
// configurations the README gives administrators.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zkvqat_test {

inline const char* RsyslogdPath() {
  for (const char* path : {"/usr/sbin/rsyslogd", "/sbin/rsyslogd"})
    if (access(path, X_OK) == 0) return path;
  return nullptr;
}

// The line format of both files.
constexpr char kRsyslogTemplate[] =
    "template(name=\"events\" type=\"string\"\n"
    "         string=\"%syslogfacility-text% %syslogseverity-text% %syslogtag%%msg%\\n\")\n";

class Rsyslogd {
 public:
  // Writes the configuration into dir/name.conf and starts rsyslogd with
  // it; ready() tells whether it came up (isReady() answered true within
  // five seconds).
  Rsyslogd(const std::string& dir, const std::string& name, const std::string& config,
           const std::function<bool()>& isReady) {
    const std::string work = dir + "/" + name + ".work";
    mkdir(work.c_str(), 0755);
    const std::string conf = dir + "/" + name + ".conf";
    std::ofstream(conf) << "global(workDirectory=\"" << work << "\")\n" << config;
    const char* rsyslogd = RsyslogdPath();
    if (rsyslogd == nullptr) return;
    const std::string pidFile = dir + "/" + name + ".pid";
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      execl(rsyslogd, rsyslogd, "-n", "-f", conf.c_str(), "-i", pidFile.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !ready_; ++i) {
      ready_ = isReady();
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Rsyslogd() { Stop(); }
  Rsyslogd(const Rsyslogd&) = delete;
  Rsyslogd& operator=(const Rsyslogd&) = delete;

  bool ready() const { return pid_ > 0 && ready_; }

  // Stops it and waits for it to end (it writes out what it holds first).
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// True when a TCP connection to 127.0.0.1:port can be made.
inline bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// The local logger and the collector of the tests, writing into dir: the
// collector listens on 127.0.0.1:port and writes collector.log; the local
// logger listens on /dev/log, writes local.log and forwards to the collector.
inline std::string CollectorConfig(const std::string& dir, int port) {
  return std::string("module(load=\"imtcp\")\n") +
         "input(type=\"imtcp\" address=\"127.0.0.1\" port=\"" + std::to_string(port) + "\")\n" +
         kRsyslogTemplate + "action(type=\"omfile\" file=\"" + dir +
         "/collector.log\" template=\"events\")\n";
}
inline std::string LocalConfig(const std::string& dir, int port) {
  return std::string("module(load=\"imuxsock\" SysSock.Name=\"/dev/log\"\n") +
         "       SysSock.RateLimit.Interval=\"0\")\n" + kRsyslogTemplate +
         "action(type=\"omfile\" file=\"" + dir + "/local.log\" template=\"events\")\n" +
         "action(type=\"omfwd\" target=\"127.0.0.1\" port=\"" + std::to_string(port) +
         "\" protocol=\"tcp\"\n       template=\"RSYSLOG_ForwardFormat\")\n";
}

// The lines of a file, waiting up to timeoutMs until it holds one that
// contains each of wanted.
inline std::vector<std::string> WaitForLines(const std::string& path,
                                             const std::vector<std::string>& wanted,
                                             int timeoutMs = 10000) {
  std::vector<std::string> lines;
  for (int waited = 0;; waited += 20) {
    lines.clear();
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    bool all = true;
    for (const std::string& w : wanted) {
      bool found = false;
      for (const std::string& line : lines) found = found || line.find(w) != std::string::npos;
      all = all && found;
    }
    if (all || waited >= timeoutMs) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zkvqat_test
