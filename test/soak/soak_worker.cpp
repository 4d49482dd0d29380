// soak_worker.cpp - one worker process of the soak (see soak_test.cpp).
//
//   soak_worker SLOT INCARNATION WORKERS ROOT REPORT_FD
//
// A worker attaches the library as a host does and then, until the stop
// event is set, does one piece of work after another, chosen at random:
// writes one of its INI values (and reads it back, and another worker's),
// appends an event to the text log or the XML log, raises the shared
// counter under the named semaphore or the relay counter under the baton
// event, or makes, uses and destroys a named semaphore of its own.  Each
// piece that returned success is reported on REPORT_FD (soak_common.hpp);
// a failure is reported and ends the worker with status 2.  When the stop
// event is set it writes each of its values once more, lets go of its
// objects, detaches and exits with 0.  The supervisor kills workers with
// SIGKILL at any moment and starts them again with the next incarnation.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>
#include <zkvqat/zkvsnprf.h>

#include "soak/soak_common.hpp"

namespace {

using namespace zkvqat_soak;

int g_report = -1;

void Report(const std::string& line) {
  const std::string text = line + "\n";
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(g_report, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void Fail(const std::string& what, long status) {
  Report("E " + what + " (status " + std::to_string(status) + ")");
  _exit(2);
}

struct Worker {
  int slot;
  int incarnation;
  int workers;
  std::string root;
  std::mt19937_64 rng;
  int64_t generation[kKeys] = {};
  int64_t events = 0;
  OSSyncInfo* lock = nullptr;
  OSSyncInfo* counterArea = nullptr;
  OSSyncInfo* relayArea = nullptr;
  OSSyncInfo* baton = nullptr;
  OSSyncInfo* stop = nullptr;

  // The value of slot's key: its generation, 0 when it is not there yet.
  int64_t ReadGeneration(int owner, int key) {
    std::string buf(8200, '\0');
    uint32_t size = static_cast<uint32_t>(buf.size());
    const std::string section = SectionOf(key), name = KeyName(owner, key);
    const int32_t st = ReadINIFileValue_astring(section.c_str(), name.c_str(), buf.data(), &size,
                                                nullptr, 0, IniPath(root, FileOf(key)).c_str(), 1);
    if (st == SM_STATUS_FILE_OPEN_FAILED || st == SM_STATUS_END_OF_FILE ||
        st == SM_STATUS_KEY_NOT_FOUND)
      return 0;
    if (st != SM_STATUS_SUCCESS) Fail("reading " + name, st);
    const std::string text = buf.c_str();
    const int64_t gen = std::strtoll(text.c_str(), nullptr, 10);
    if (gen <= 0 || text != Value(owner, key, gen)) Fail("the value of " + name + " is damaged", 0);
    return gen;
  }

  void WriteValue(int key) {
    const int64_t gen = generation[key] + 1;
    const std::string section = SectionOf(key), name = KeyName(slot, key);
    const std::string value = Value(slot, key, gen);
    const int32_t st = WriteINIFileValue_astring(section.c_str(), name.c_str(), value.c_str(),
                                                 static_cast<uint32_t>(value.size() + 1),
                                                 IniPath(root, FileOf(key)).c_str(), 1);
    if (st != SM_STATUS_SUCCESS) Fail("writing " + name, st);
    generation[key] = gen;
    Report("I " + std::to_string(key) + " " + std::to_string(gen));
  }

  void UpdateIni() {
    const int key = static_cast<int>(rng() % kKeys);
    WriteValue(key);
    // Nobody else writes this key: it holds what was written.
    if (ReadGeneration(slot, key) != generation[key])
      Fail("the value of " + KeyName(slot, key) + " is not the one written", 0);
    (void)ReadGeneration(static_cast<int>(rng() % static_cast<unsigned>(workers)),
                         static_cast<int>(rng() % kKeys));
  }

  void AppendEvent(bool xml) {
    const int64_t n = EventNumber(incarnation, ++events);
    const std::string description = Description(slot, n), data = Data(n);
    const std::string source = "soak" + std::to_string(slot);
    const auto id = static_cast<uint32_t>(n % 2147483648);
    const auto category = static_cast<uint16_t>(1 + slot % 6);
    const void* bytes = data.empty() ? nullptr : data.data();
    const auto length = static_cast<uint32_t>(data.size());
    const int32_t st =
        xml ? AppendToXMLLog(XmlLogPath(root).c_str(), SM_EVENT_TYPE_INFORMATION, category, id,
                             "soak user", source.c_str(), description.c_str(), bytes, length,
                             kLogMax)
            : AppendToUNITXTLog(TextLogPath(root).c_str(), SM_EVENT_TYPE_INFORMATION, category, id,
                                source.c_str(), description.c_str(), bytes, length, kLogMax);
    if (st != SM_STATUS_SUCCESS)
      Fail(xml ? "appending to the XML log" : "appending to the text log", st);
    Report((xml ? "X " : "T ") + std::to_string(n));
  }

  // ZKVQAT_SOAK_HOLD_US makes a worker linger while it holds the semaphore
  // or the baton, so that kills land there.
  long hold = 0;
  void Hold() const {
    if (hold > 0) usleep(static_cast<useconds_t>(hold));
  }

  // Raises the counter of area by one with take's lock held (the named
  // semaphore, or the baton) and reports it before giving the lock back.
  template <typename Take, typename GiveBack>
  void Raise(OSSyncInfo* area, const char* tag, Take take, GiveBack giveBack) {
    const int32_t st = take();
    if (st == SM_STATUS_TIMEOUT) return;
    if (st != SM_STATUS_SUCCESS) Fail(std::string("taking the lock of ") + tag, st);
    auto* counter = static_cast<uint64_t*>(OSSharedMemGetAddressPtr(area));
    const uint64_t value = *counter + 1;
    *counter = value;
    Hold();
    Report(std::string(tag) + " " + std::to_string(value));
    Hold();
    if (const int32_t r = giveBack(); r != SM_STATUS_SUCCESS)
      Fail(std::string("giving back the lock of ") + tag, r);
  }

  // A semaphore of this worker's own, under one of a few names (each name
  // is registered once, by whichever incarnation first uses it).
  void OwnSemaphore() {
    const std::string name = "soak.w" + std::to_string(slot) + ".s" + std::to_string(rng() % 4);
    OSSyncInfo* sem = OSSemaphoreCreate(name.c_str(), 0);
    if (sem == nullptr) Fail("creating " + name, 0);
    // An incarnation killed before it destroyed the semaphore left it, with
    // what it had released.
    while (OSSemaphoreAcquireWait(sem, 0) == SM_STATUS_SUCCESS) {
    }
    if (const int32_t st = OSSemaphoreRelease(sem, 2, nullptr); st != SM_STATUS_SUCCESS)
      Fail("releasing " + name, st);
    for (int i = 0; i < 2; ++i)
      if (const int32_t st = OSSemaphoreAcquireWait(sem, 0); st != SM_STATUS_SUCCESS)
        Fail("taking " + name, st);
    if (OSSemaphoreAcquireWait(sem, 0) != SM_STATUS_TIMEOUT) Fail(name + " was taken thrice", 0);
    OSSemaphoreDestroy(sem);
  }

  // The relay area: opened, or made (or taken over) when no live creator
  // has it.
  void AttachRelay() {
    for (int attempt = 0; attempt < 200 && relayArea == nullptr; ++attempt) {
      relayArea = OSSharedMemOpen(kRelayArea);
      if (relayArea == nullptr) relayArea = OSSharedMemCreate(kRelayArea, kAreaSize);
      if (relayArea == nullptr) usleep(10000);
    }
    if (relayArea == nullptr) Fail("opening or creating the relay area", 0);
  }

  void Run() {
    lock = OSSemaphoreOpen(kLock);
    counterArea = OSSharedMemOpen(kCounterArea);
    baton = OSEventOpen(kBaton);
    stop = OSEventOpen(kStop);
    if (lock == nullptr || counterArea == nullptr || baton == nullptr || stop == nullptr)
      Fail("opening the supervisor's objects", 0);
    AttachRelay();
    for (int key = 0; key < kKeys; ++key) generation[key] = ReadGeneration(slot, key);
    for (;;) {
      const int32_t stopped = OSEventWait(stop, 0);
      if (stopped == SM_STATUS_SUCCESS) break;
      if (stopped != SM_STATUS_TIMEOUT) Fail("looking at the stop event", stopped);
      switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
          UpdateIni();
          break;
        case 3:
        case 4:
          AppendEvent(false);
          break;
        case 5:
        case 6:
          AppendEvent(true);
          break;
        case 7:
          Raise(
              counterArea, "C", [this] { return OSSemaphoreAcquireWait(lock, 100); },
              [this] { return OSSemaphoreRelease(lock, 1, nullptr); });
          break;
        case 8:
          Raise(
              relayArea, "B", [this] { return OSEventWait(baton, 100); },
              [this] { return OSEventSet(baton); });
          break;
        default:
          OwnSemaphore();
          break;
      }
    }
    // The last word on each value is this worker's.
    for (int key = 0; key < kKeys; ++key) WriteValue(key);
    OSSharedMemFree(relayArea);
    OSSharedMemFree(counterArea);
    OSEventDestroy(stop);
    OSEventDestroy(baton);
    OSSemaphoreDestroy(lock);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: soak_worker SLOT INCARNATION WORKERS ROOT REPORT_FD\n");
    return 64;
  }
  Worker w;
  w.slot = std::atoi(argv[1]);
  w.incarnation = std::atoi(argv[2]);
  w.workers = std::atoi(argv[3]);
  w.root = argv[4];
  g_report = std::atoi(argv[5]);
  if (const char* hold = std::getenv("ZKVQAT_SOAK_HOLD_US")) w.hold = std::atol(hold);
  w.rng.seed(static_cast<uint64_t>(w.slot) << 32 ^ static_cast<uint64_t>(w.incarnation) << 16 ^
             static_cast<uint64_t>(std::time(nullptr)) ^ static_cast<uint64_t>(getpid()));
  // Attached as a host attaches the library, and detached in reverse.
  OSSuptAttach();
  if (OSSyncInfoAttach() == 0) Fail("attaching the IPC names", 0);
  OSvsnprfAttach();
  IPSuptAttach();
  OSFileLogMaxSizeRBTAttach();
  w.Run();
  OSFileLogMaxSizeRBTDetach();
  IPSuptDetach();
  OSvsnprfDetach();
  OSSyncInfoDetach();
  OSSuptDetach();
  return 0;
}
