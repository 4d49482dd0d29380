// soak_test.cpp - many processes on the shared files and named objects at
// once, one of them killed with SIGKILL every few seconds and started again.
//
// The supervisor (this test) makes the shared counter's area, the named
// semaphore it is raised under, the baton and the stop event, and starts
// ZKVQAT_SOAK_PROCESSES workers (soak_worker.cpp, default 16) that work on
// INI files, the text and XML logs (which reach their maximum and back up
// every few dozen events), the counters and semaphores of their own.  It
// collects what each worker reports as done.  Every ZKVQAT_SOAK_KILL_MS
// (on average; default 2000, or less for a short run) it kills one at
// random; a worker killed holding the semaphore or the baton leaves it
// taken, as a dead holder of a counting semaphore does, and the supervisor
// gives it back after settling the counter (one more than reported when
// the worker was killed between raising and reporting).  After
// ZKVQAT_SOAK_SECONDS (default 4; the soak-long target runs 30 minutes) it
// sets the stop event, and every worker writes its values once more and
// ends.  (ZKVQAT_SOAK_HOLD_US makes the workers linger while they hold the
// semaphore or the baton, so that kills land there.)  Then:
// - every INI value is the last one its worker reported, each file holds
//   exactly the sections and keys written, nothing else;
// - after one more append each, the XML log and its backup are documents
//   and the text records are whole, but for ones whose append was cut and
//   never reported; each worker's events are in order, and none it
//   reported after its oldest one still there is missing;
// - each counter equals the increments reported (and settled), each value
//   reported once;
// - every System V semaphore and segment has a key the registry names,
//   and no two names share a key.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/text_reader.hpp"
#include "evtlog/xml_reader.hpp"
#include "soak/soak_common.hpp"

namespace zkvqat_test {
namespace {

using namespace zkvqat_soak;
using Clock = std::chrono::steady_clock;

constexpr char kNameSection[] = "Unique String Name Key Section";
// The reported events kept per worker and log: more than both files hold.
constexpr size_t kEventWindow = 20000;

long Setting(const char* name, long fallback) {
  const char* env = std::getenv(name);
  const long n = env != nullptr ? std::strtol(env, nullptr, 10) : 0;
  return n > 0 ? n : fallback;
}

// What the workers reported, and what the supervisor settled.
struct Tally {
  std::vector<std::vector<int64_t>> generation;  // [slot][key], the last reported
  std::vector<std::deque<int64_t>> text, xml;    // [slot], the latest reported events
  std::vector<bool> counterSeen, relaySeen;      // [value], reported or settled
  uint64_t counterDone = 0, relayDone = 0;       // increments reported or settled
  uint64_t settled = 0;                          // of them settled after a kill
  uint64_t updates = 0, textEvents = 0, xmlEvents = 0;
  std::vector<std::string> failures;
};

void Remember(std::deque<int64_t>& window, int64_t n) {
  window.push_back(n);
  if (window.size() > kEventWindow) window.pop_front();
}

// Marks value as reported once; false when it already was.
bool MarkOnce(std::vector<bool>& seen, uint64_t value) {
  if (value >= seen.size()) seen.resize(value * 2 + 1024, false);
  if (seen[value]) return false;
  seen[value] = true;
  return true;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;  // the read end of its report pipe
  int incarnation = 0;
  std::string partial;
};

class Soak {
 public:
  Soak() : rng_(std::random_device{}()) {
    workers_.resize(static_cast<size_t>(Setting("ZKVQAT_SOAK_PROCESSES", 16)));
    tally_.generation.assign(workers_.size(), std::vector<int64_t>(kKeys, 0));
    tally_.text.resize(workers_.size());
    tally_.xml.resize(workers_.size());
  }

  std::string root() const { return logs_.box().root(); }
  Tally& tally() { return tally_; }

  // The supervisor's objects.
  bool MakeObjects() {
    logs_.box().makeDir("ini");
    logs_.box().makeDir("logs");
    lock_ = OSSemaphoreCreate(kLock, 1);
    counterArea_ = OSSharedMemCreate(kCounterArea, kAreaSize);
    baton_ = OSEventCreate(kBaton, 0, 1);
    stop_ = OSEventCreate(kStop, 1, 0);
    OSSyncInfo* relay = OSSyncInfoAlloc(kRelayArea, sizeof(OSSyncInfo), OSSYNC_SHAREDMEM);
    if (relay != nullptr) relayKey_ = GetUniqueKeyFromStr(relay->pName);
    std::free(relay);
    return lock_ != nullptr && counterArea_ != nullptr && baton_ != nullptr && stop_ != nullptr &&
           relayKey_ != 0;
  }
  void FreeObjects() {
    LetGoOfRelay();
    OSSharedMemFree(counterArea_);
    OSEventDestroy(stop_);
    OSEventDestroy(baton_);
    OSSemaphoreDestroy(lock_);
  }

  void Start(size_t slot) {
    Worker& w = workers_[slot];
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return Failure("pipe: " + std::string(std::strerror(errno)));
    const std::string args[] = {std::to_string(slot), std::to_string(w.incarnation),
                                std::to_string(workers_.size()), root(), "100"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      // Only the report pipe's write end, as descriptor 100, goes to the
      // worker; every other descriptor of the supervisor is closed on exec.
      if (dup2(report[1], 100) < 0) _exit(126);
      const char* argv[] = {ZKVQAT_SOAK_WORKER, args[0].c_str(), args[1].c_str(), args[2].c_str(),
                            args[3].c_str(),    args[4].c_str(), nullptr};
      execv(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
      close(report[0]);
      return Failure("fork: " + std::string(std::strerror(errno)));
    }
    fcntl(report[0], F_SETFL, O_NONBLOCK);
    w.pid = pid;
    w.fd = report[0];
    w.partial.clear();
  }

  // Reads what the workers reported, waiting at most timeoutMs for it.
  void Collect(int timeoutMs) {
    std::vector<pollfd> fds;
    for (const Worker& w : workers_)
      if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
    if (fds.empty() || poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    for (size_t slot = 0; slot < workers_.size(); ++slot) Drain(slot, false);
  }

  // Kills one worker at random, settles what it held and starts it again.
  void KillOne() {
    const size_t slot = std::uniform_int_distribution<size_t>(0, workers_.size() - 1)(rng_);
    Worker& w = workers_[slot];
    kill(w.pid, SIGKILL);
    int status = 0;
    waitpid(w.pid, &status, 0);
    ++kills_;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      Failure("worker " + std::to_string(slot) + " ended by itself with status " +
              std::to_string(status));
    // All it reported, then what the others reported before it took what
    // it may hold.
    Drain(slot, true);
    for (size_t other = 0; other < workers_.size(); ++other) Drain(other, false);
    Settle(w.pid, lock_->u.sem.semID, counter(), tally_.counterSeen, tally_.counterDone,
           [this] { return OSSemaphoreRelease(lock_, 1, nullptr); });
    Settle(w.pid, baton_->u.event.semID, relay(), tally_.relaySeen, tally_.relayDone,
           [this] { return OSEventSet(baton_); });
    ++w.incarnation;
    Start(slot);
  }

  // Lets every worker end through the stop event; false when one did not
  // end cleanly within the time given.
  bool StopAll(int seconds) {
    if (OSEventSet(stop_) != SM_STATUS_SUCCESS) Failure("setting the stop event");
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    bool clean = true;
    for (size_t slot = 0; slot < workers_.size(); ++slot) {
      Worker& w = workers_[slot];
      while (w.fd >= 0 && Clock::now() < deadline) {
        pollfd p{w.fd, POLLIN, 0};
        poll(&p, 1, 1000);
        Drain(slot, false);
      }
      if (w.fd >= 0) {
        kill(w.pid, SIGKILL);
        Failure("worker " + std::to_string(slot) + " did not end after the stop event");
      }
      int status = 0;
      waitpid(w.pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        clean = false;
        Failure("worker " + std::to_string(slot) + " ended with status " + std::to_string(status));
      }
    }
    return clean;
  }

  // A worker that ended by itself is a failure (it reported why).
  void CheckAlive() {
    for (size_t slot = 0; slot < workers_.size(); ++slot) {
      Worker& w = workers_[slot];
      int status = 0;
      if (w.pid > 0 && waitpid(w.pid, &status, WNOHANG) == w.pid) {
        Drain(slot, true);
        Failure("worker " + std::to_string(slot) + " ended by itself with status " +
                std::to_string(status));
        ++w.incarnation;
        Start(slot);
      }
    }
  }

  uint64_t counter() const {
    return *static_cast<const uint64_t*>(OSSharedMemGetAddressPtr(counterArea_));
  }
  // The relay counter, through an attachment of the supervisor's own (the
  // area belongs to whichever worker made or took it over); 0 before any
  // worker made it.
  uint64_t relay() {
    if (relayView_ == nullptr) {
      const int id = shmget(relayKey_, 0, 0);
      if (id < 0) return 0;
      void* at = shmat(id, nullptr, SHM_RDONLY);
      if (at == reinterpret_cast<void*>(-1)) return 0;
      relayView_ = at;
    }
    return *static_cast<const uint64_t*>(relayView_);
  }
  void LetGoOfRelay() {
    if (relayView_ != nullptr) shmdt(relayView_);
    relayView_ = nullptr;
  }

  uint64_t kills() const { return kills_; }
  uint64_t settledHolds() const { return settledHolds_; }

 private:
  void Failure(const std::string& what) { tally_.failures.push_back(what); }

  // Reads the worker's reports; to the end of the pipe when untilEnd (the
  // worker has ended).
  void Drain(size_t slot, bool untilEnd) {
    Worker& w = workers_[slot];
    if (w.fd < 0) return;
    char buf[65536];
    for (;;) {
      const ssize_t n = read(w.fd, buf, sizeof buf);
      if (n > 0) {
        w.partial.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        if (!untilEnd) break;
        pollfd p{w.fd, POLLIN, 0};
        poll(&p, 1, 1000);
        continue;
      }
      close(w.fd);  // the end of the pipe: the worker has ended
      w.fd = -1;
      break;
    }
    size_t at = 0;
    for (size_t end; (end = w.partial.find('\n', at)) != std::string::npos; at = end + 1)
      Take(slot, w.partial.substr(at, end - at));
    w.partial.erase(0, at);
    // A line the worker did not finish writing before it was killed.
    if (w.fd < 0) w.partial.clear();
  }

  void Take(size_t slot, const std::string& line) {
    std::istringstream in(line.substr(line.size() > 1 ? 2 : line.size()));
    const std::string who = "worker " + std::to_string(slot) + ": ";
    switch (line.empty() ? ' ' : line[0]) {
      case 'I': {
        int key = -1;
        int64_t gen = 0;
        in >> key >> gen;
        if (key < 0 || key >= kKeys || gen <= tally_.generation[slot][static_cast<size_t>(key)])
          return Failure(who + "INI generations out of order: " + line);
        tally_.generation[slot][static_cast<size_t>(key)] = gen;
        ++tally_.updates;
        return;
      }
      case 'T':
      case 'X': {
        int64_t n = 0;
        in >> n;
        std::deque<int64_t>& window = line[0] == 'T' ? tally_.text[slot] : tally_.xml[slot];
        if (!window.empty() && n <= window.back()) return Failure(who + "events out of order");
        Remember(window, n);
        ++(line[0] == 'T' ? tally_.textEvents : tally_.xmlEvents);
        return;
      }
      case 'C':
      case 'B': {
        uint64_t value = 0;
        in >> value;
        const bool relay = line[0] == 'B';
        if (!MarkOnce(relay ? tally_.relaySeen : tally_.counterSeen, value))
          return Failure(who + "the value " + std::to_string(value) +
                         " was reported twice: " + line);
        ++(relay ? tally_.relayDone : tally_.counterDone);
        return;
      }
      default:
        return Failure(who + line);
    }
  }

  // A worker killed holding the semaphore of semID leaves it taken (value
  // 0, its last operation the worker's own).  The counter it guards is then
  // what was reported, or one more when the worker was killed between
  // raising it and reporting; the supervisor counts that increment and
  // gives the semaphore back.
  template <typename GiveBack>
  void Settle(pid_t pid, int semID, uint64_t value, std::vector<bool>& seen, uint64_t& done,
              GiveBack giveBack) {
    if (semctl(semID, 0, GETVAL) != 0 || semctl(semID, 0, GETPID) != pid) return;
    if (value == done + 1 && MarkOnce(seen, value)) {
      ++done;
      ++tally_.settled;
    } else if (value != done) {
      Failure("a counter holds " + std::to_string(value) + " after " + std::to_string(done) +
              " increments");
    }
    if (giveBack() != SM_STATUS_SUCCESS) Failure("giving back a semaphore");
    ++settledHolds_;
  }

  LogSandbox logs_;
  std::mt19937 rng_;
  std::vector<Worker> workers_;
  Tally tally_;
  OSSyncInfo* lock_ = nullptr;
  OSSyncInfo* counterArea_ = nullptr;
  OSSyncInfo* baton_ = nullptr;
  OSSyncInfo* stop_ = nullptr;
  int32_t relayKey_ = 0;
  void* relayView_ = nullptr;
  uint64_t kills_ = 0;
  uint64_t settledHolds_ = 0;
};

// ---- The checks at the end ------------------------------------------------

// The names of a list read into a buffer (names and zero bytes).
std::vector<std::string> ReadList(const char* section, const std::string& path) {
  std::vector<char> buf(65536);
  uint32_t size = static_cast<uint32_t>(buf.size());
  std::vector<std::string> names;
  if (ReadINIFileValue_astring(section, nullptr, buf.data(), &size, nullptr, 0, path.c_str(), 1) !=
      SM_STATUS_SUCCESS)
    return names;
  for (const char* p = buf.data(); *p != '\0'; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

void CheckIni(const std::string& root, const Tally& tally, size_t workers) {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> expected;
  for (size_t slot = 0; slot < workers; ++slot)
    for (int key = 0; key < kKeys; ++key)
      expected[IniPath(root, FileOf(key))][SectionOf(key)].push_back(
          KeyName(static_cast<int>(slot), key));
  for (auto& [path, sections] : expected) {
    SCOPED_TRACE(path);
    std::vector<std::string> names;
    for (auto& [section, keys] : sections) {
      names.push_back(section);
      std::vector<std::string> found = ReadList(section.c_str(), path);
      std::sort(found.begin(), found.end());
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(found, keys) << "the keys of " << section;
    }
    std::vector<std::string> found = ReadList(nullptr, path);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names) << "the sections";
  }
  for (size_t slot = 0; slot < workers; ++slot) {
    for (int key = 0; key < kKeys; ++key) {
      const std::string name = KeyName(static_cast<int>(slot), key);
      std::string buf(8200, '\0');
      uint32_t size = static_cast<uint32_t>(buf.size());
      ASSERT_EQ(ReadINIFileValue_astring(SectionOf(key).c_str(), name.c_str(), buf.data(), &size,
                                         nullptr, 0, IniPath(root, FileOf(key)).c_str(), 1),
                SM_STATUS_SUCCESS)
          << name;
      EXPECT_EQ(std::string(buf.c_str()), Value(static_cast<int>(slot), key,
                                                tally.generation[slot][static_cast<size_t>(key)]))
          << name << " lost its last value";
    }
  }
}

// The slot and number of a soak event's description, or slot -1.
std::pair<int, int64_t> EventOf(const std::string& description) {
  int slot = -1;
  int64_t n = 0;
  if (std::sscanf(description.c_str(), "soak %d %" SCNd64 " ", &slot, &n) != 2 ||
      description != Description(slot, n))
    return {-1, 0};
  return {slot, n};
}

// Every worker's events in the logs are in order, and every one it reported
// from its oldest there on is there.
void CheckCompleteness(const char* log, const std::vector<std::vector<int64_t>>& present,
                       const std::vector<std::deque<int64_t>>& reported) {
  for (size_t slot = 0; slot < present.size(); ++slot) {
    SCOPED_TRACE(std::string(log) + " log, worker " + std::to_string(slot));
    const std::vector<int64_t>& there = present[slot];
    for (size_t i = 1; i < there.size(); ++i)
      ASSERT_LT(there[i - 1], there[i]) << "events out of order or twice";
    if (there.empty()) continue;
    const std::set<int64_t> have(there.begin(), there.end());
    for (const int64_t n : reported[slot]) {
      if (n < there.front()) continue;
      EXPECT_TRUE(have.count(n)) << "event " << n << " was lost";
    }
  }
}

void CheckLogs(const std::string& root, const Tally& tally, size_t workers) {
  // One more append each, as the next writer makes it.
  ASSERT_EQ(AppendToUNITXTLog(TextLogPath(root).c_str(), 4, 1, 0, "supervisor", "soak end", nullptr,
                              0, kLogMax),
            0);
  ASSERT_EQ(AppendToXMLLog(XmlLogPath(root).c_str(), 4, 1, 0, nullptr, "supervisor", "soak end",
                           nullptr, 0, kLogMax),
            0);
  const auto backupOf = [](std::string path) {
    path.back() = '_';
    return path;
  };
  std::vector<std::vector<int64_t>> present(workers);
  std::vector<XmlEntry> entries;
  for (const std::string& path : {backupOf(XmlLogPath(root)), XmlLogPath(root)}) {
    if (!FileExists(path)) continue;
    const XmlLog read = ReadXmlLog(Slurp(path));
    ASSERT_TRUE(read.parsed) << path << ": " << read.error;
    entries.insert(entries.end(), read.entries.begin(), read.entries.end());
  }
  for (const XmlEntry& e : entries) {
    const std::string& d = e.text.at("Description");
    if (d == "Log backup created" || d == "soak end") continue;
    const auto [slot, n] = EventOf(d);
    ASSERT_GE(slot, 0) << "a damaged description: " << d.substr(0, 60);
    EXPECT_EQ(e.text.at("Source"), "soak" + std::to_string(slot));
    EXPECT_EQ(e.text.at("ID"), std::to_string(n % 2147483648));
    EXPECT_EQ(e.text.at("Data"), HexListOf(Data(n)));
    present[static_cast<size_t>(slot)].push_back(n);
  }
  CheckCompleteness("XML", present, tally.xml);

  present.assign(workers, {});
  std::vector<TextRecord> records;
  for (const std::string& path : {backupOf(TextLogPath(root)), TextLogPath(root)}) {
    if (!FileExists(path)) continue;
    const std::vector<TextRecord> read = ReadTextLog(Slurp(path));
    records.insert(records.end(), read.begin(), read.end());
  }
  std::vector<std::set<int64_t>> reported(workers);
  for (size_t slot = 0; slot < workers; ++slot)
    reported[slot].insert(tally.text[slot].begin(), tally.text[slot].end());
  for (const TextRecord& r : records) {
    if (r.whole && (r.description == "Log backup created" || r.description == "soak end")) continue;
    const auto [slot, n] = EventOf(r.description);
    if (r.whole && slot >= 0 && r.dumpLines == (Data(n).size() + 15) / 16) {
      EXPECT_EQ(r.source, "soak" + std::to_string(slot));
      present[static_cast<size_t>(slot)].push_back(n);
      continue;
    }
    // A record cut by a kill: its append never returned.
    int cutSlot = -1;
    int64_t cutN = 0;
    if (std::sscanf(r.source.c_str(), "soak%d", &cutSlot) == 1 && cutSlot >= 0 &&
        static_cast<size_t>(cutSlot) < workers)
      for (const int64_t m : reported[static_cast<size_t>(cutSlot)])
        if (m % 2147483648 == std::strtoll(r.id.c_str(), nullptr, 10)) cutN = m;
    EXPECT_EQ(cutN, 0) << "the reported text record " << cutN << " of worker " << cutSlot
                       << " is not whole";
  }
  CheckCompleteness("text", present, tally.text);
}

// The keys of the System V objects in this IPC namespace (column 1 of
// /proc/sysvipc/sem and /proc/sysvipc/shm).
std::vector<int64_t> SysVKeys(const char* table) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the column heads
  std::vector<int64_t> keys;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int64_t key = 0;
    if (fields >> key) keys.push_back(key);
  }
  return keys;
}

void CheckSysV(const std::string& registry) {
  std::map<uint32_t, std::string> named;
  for (const std::string& name : ReadList(kNameSection, registry)) {
    uint32_t key = 0, size = sizeof key;
    ASSERT_EQ(ReadINIFileValue_u32(kNameSection, name.c_str(), &key, &size, nullptr, 0,
                                   registry.c_str(), 1),
              SM_STATUS_SUCCESS);
    EXPECT_TRUE(named.emplace(key, name).second)
        << name << " has the key " << key << " of " << named[key];
  }
  for (const char* table : {"/proc/sysvipc/sem", "/proc/sysvipc/shm"})
    for (const int64_t key : SysVKeys(table))
      EXPECT_TRUE(named.count(static_cast<uint32_t>(key)))
          << table << " holds an object of key " << key << ", which the registry does not name";
}

TEST(Soak, ProcessesKilledAtRandomLeaveEverythingWhole) {
  const long seconds = Setting("ZKVQAT_SOAK_SECONDS", 4);
  const long killMs = Setting("ZKVQAT_SOAK_KILL_MS", std::min(2000L, seconds * 100));
  Soak soak;
  ASSERT_TRUE(soak.MakeObjects());
  const size_t workers = soak.tally().generation.size();
  for (size_t slot = 0; slot < workers; ++slot) soak.Start(slot);

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<long> nextKill(killMs / 2, killMs * 3 / 2);
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  auto killAt = start + std::chrono::milliseconds(nextKill(rng));
  auto reportAt = start + std::chrono::minutes(1);
  while (Clock::now() < end && soak.tally().failures.empty()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now());
    soak.Collect(static_cast<int>(std::max<long>(0, std::min<long>(wait.count(), 200))));
    soak.CheckAlive();
    if (Clock::now() >= killAt) {
      soak.KillOne();
      killAt = Clock::now() + std::chrono::milliseconds(nextKill(rng));
    }
    if (Clock::now() >= reportAt) {
      const Tally& t = soak.tally();
      std::printf(
          "soak: %ld s, %" PRIu64 " kills, %" PRIu64 " updates, %" PRIu64 " + %" PRIu64
          " events, %" PRIu64 " + %" PRIu64 " increments\n",
          static_cast<long>(
              std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()),
          soak.kills(), t.updates, t.textEvents, t.xmlEvents, t.counterDone, t.relayDone);
      std::fflush(stdout);
      reportAt += std::chrono::minutes(1);
    }
  }
  const bool clean = soak.StopAll(300);
  const double ran = std::chrono::duration<double>(Clock::now() - start).count();
  Tally& t = soak.tally();
  for (const std::string& f : t.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(clean && t.failures.empty());

  EXPECT_EQ(soak.counter(), t.counterDone) << "the shared counter";
  EXPECT_EQ(soak.relay(), t.relayDone) << "the relay counter";
  for (uint64_t v = 1; v <= t.counterDone; ++v) ASSERT_TRUE(t.counterSeen[v]) << v;
  for (uint64_t v = 1; v <= t.relayDone; ++v) ASSERT_TRUE(t.relaySeen[v]) << v;
  soak.LetGoOfRelay();
  CheckIni(soak.root(), t, workers);
  CheckLogs(soak.root(), t, workers);
  CheckSysV(p_gIPCINIPathFileName);
  soak.FreeObjects();

  int leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(soak.root() + "/ini"))
    leftovers += e.path().extension() != ".ini";
  std::printf("soak: %zu processes for %.0f s: %" PRIu64 " kills, %" PRIu64 " INI updates, %" PRIu64
              " text and %" PRIu64 " XML events, %" PRIu64
              " increments of the shared counter and %" PRIu64 " of the relay counter; %" PRIu64
              " kills of a holder of the semaphore or the baton, %" PRIu64
              " increments settled after a kill; %d files besides the INI files left by kills\n",
              workers, ran, soak.kills(), t.updates, t.textEvents, t.xmlEvents, t.counterDone,
              t.relayDone, soak.settledHolds(), t.settled, leftovers);
}

}  // namespace
}  // namespace zkvqat_test
