// evtlog_bench.cpp - events appended to the text and XML logs against the
// floor of writing the same bytes with plain system calls, and the
// system-log writer against a bare openlog, syslog and closelog.
//
// A text event: type 1, category 2, ID 1001, source "QORA", description
// "Fan stopped", no data, as a service logs it.  AppendToUNITXTLog and
// AppendToXMLLog do everything an append does (log directory, file lock,
// size check, host name, time, building the record, one write).  Their
// floor opens the file, appends the bytes the writer appends for that
// event in one write and closes it.  "x4" runs four processes at once, each
// appending kPerProcess events to the same file.
//
// The system-log pair sends to a socket at /dev/log of a private /dev that a
// thread of the benchmark drains.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>

#include "support/installation.hpp"
#include "support/private_dev.hpp"

namespace {

using zkvqat_bench::gInstallation;

constexpr int kPerProcess = 500;
constexpr int kProcesses = 4;
// Files are started again before they would reach their maximum.
constexpr long kRestartEvery = 4000;
constexpr uint32_t kMaxSize = 0x400000;

std::string Slurp(const std::string& path) {
  std::string out;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) out.append(buf, n);
  std::fclose(fp);
  return out;
}

int32_t TextEvent(const std::string& path) {
  return AppendToUNITXTLog(path.c_str(), 1, 2, 1001, "QORA", "Fan stopped", nullptr, 0, kMaxSize);
}
int32_t XmlEvent(const std::string& path) {
  return AppendToXMLLog(path.c_str(), 1, 2, 1001, nullptr, "QORA", "Fan stopped", nullptr, 0,
                        kMaxSize);
}

// The bytes one append adds to a log that holds an event already.
std::string BytesOfOneAppend(int32_t (*append)(const std::string&), const std::string& path,
                             size_t tagLength) {
  std::remove(path.c_str());
  append(path);
  const size_t before = Slurp(path).size();
  append(path);
  const std::string after = Slurp(path);
  std::remove(path.c_str());
  return after.substr(before - tagLength);
}

void Floor(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  close(fd);
}

template <typename Op>
void OneProcess(benchmark::State& state, const std::string& path, Op&& op) {
  std::remove(path.c_str());
  long n = 0;
  for (auto _ : state) {
    op();
    if (++n % kRestartEvery == 0) {
      state.PauseTiming();
      std::remove(path.c_str());
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  std::remove(path.c_str());
}

template <typename Op>
void FourProcesses(benchmark::State& state, const std::string& path, Op&& op) {
  for (auto _ : state) {
    std::remove(path.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pids[kProcesses];
    for (pid_t& pid : pids) {
      pid = fork();
      if (pid == 0) {
        for (int i = 0; i < kPerProcess; ++i) op();
        _exit(0);
      }
    }
    for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kProcesses * kPerProcess);
  std::remove(path.c_str());
}

const std::string& TextPath() {
  static const std::string path = gInstallation->path("log/zksys32.log");
  return path;
}
const std::string& XmlPath() {
  static const std::string path = gInstallation->path("log/zksys32.xml");
  return path;
}

void BM_AppendToUNITXTLog(benchmark::State& state) {
  OneProcess(state, TextPath(), [] { benchmark::DoNotOptimize(TextEvent(TextPath())); });
}
void BM_TextFloor(benchmark::State& state) {
  const std::string bytes = BytesOfOneAppend(TextEvent, TextPath(), 0);
  OneProcess(state, TextPath(), [&] { Floor(TextPath(), bytes); });
}
void BM_AppendToXMLLog(benchmark::State& state) {
  OneProcess(state, XmlPath(), [] { benchmark::DoNotOptimize(XmlEvent(XmlPath())); });
}
void BM_XmlFloor(benchmark::State& state) {
  const std::string bytes = BytesOfOneAppend(XmlEvent, XmlPath(), 11);
  OneProcess(state, XmlPath(), [&] { Floor(XmlPath(), bytes); });
}
void BM_AppendToUNITXTLog_x4(benchmark::State& state) {
  FourProcesses(state, TextPath(), [] { TextEvent(TextPath()); });
}
void BM_TextFloor_x4(benchmark::State& state) {
  const std::string bytes = BytesOfOneAppend(TextEvent, TextPath(), 0);
  FourProcesses(state, TextPath(), [&] { Floor(TextPath(), bytes); });
}
void BM_AppendToXMLLog_x4(benchmark::State& state) {
  FourProcesses(state, XmlPath(), [] { XmlEvent(XmlPath()); });
}
void BM_XmlFloor_x4(benchmark::State& state) {
  const std::string bytes = BytesOfOneAppend(XmlEvent, XmlPath(), 11);
  FourProcesses(state, XmlPath(), [&] { Floor(XmlPath(), bytes); });
}

// Drains /dev/log while the system-log benchmarks run.
class Drain {
 public:
  Drain()
      : thread_([this] {
          while (!stop_.load()) (void)socket_.Receive(100);
        }) {}
  ~Drain() {
    stop_ = true;
    thread_.join();
  }

 private:
  zkvqat_test::LogSocket socket_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_OSAppendToSysLog(benchmark::State& state) {
  Drain drain;
  for (auto _ : state)
    benchmark::DoNotOptimize(OSAppendToSysLog(1, 2, 1001, "QORA", "Fan stopped", nullptr, 0));
  state.SetItemsProcessed(state.iterations());
}
void BM_openlog_syslog_closelog(benchmark::State& state) {
  Drain drain;
  const char* message = "Cordane EventID: 1001  Fan stopped";
  for (auto _ : state) {
    openlog("QORA", LOG_NDELAY, LOG_DAEMON);
    syslog(LOG_ERR, "%s", message);
    closelog();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_AppendToUNITXTLog);
BENCHMARK(BM_TextFloor);
BENCHMARK(BM_AppendToXMLLog);
BENCHMARK(BM_XmlFloor);
BENCHMARK(BM_AppendToUNITXTLog_x4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFloor_x4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendToXMLLog_x4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlFloor_x4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OSAppendToSysLog);
BENCHMARK(BM_openlog_syslog_closelog);

}  // namespace

int main(int argc, char** argv) {
  zkvqat_bench::EnsurePrivateNamespaces(argc, argv);
  if (!zkvqat_test::UsePrivateDev()) {
    std::perror("private /dev");
    return 1;
  }
  IPSuptAttach();
  OSFileLogMaxSizeRBTAttach();
  return zkvqat_bench::RunInInstallation(argc, argv);
}
