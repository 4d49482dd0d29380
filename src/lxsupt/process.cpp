// process.cpp - process services: keyboard poll, system shutdown, the
// millisecond wall clock and the long-file-name switch Linux does not need.
#include <zkvqat/lxsupt.h>

#include <sys/select.h>
#include <sys/time.h>

#include <cstdlib>

namespace {

constexpr const char kRestartCommand[] = "/sbin/shutdown -r now &";
constexpr const char kHaltCommand[] = "/sbin/shutdown -h now &";
constexpr int16_t kShutdownRestart = 1;
constexpr uint64_t kInvalidTicks = ~uint64_t{0};

}  // namespace

int32_t OSkbhit(void) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval noWait{};
  if (select(1, &readable, nullptr, nullptr, &noWait) <= 0) return 0;
  return FD_ISSET(0, &readable) ? 1 : 0;
}

int32_t OSShutdown(int32_t /*reserved*/, int16_t mode) {
  // The shell runs the command in the background; its outcome is not ours
  // to report.  (A cast to void does not silence the unused-result warning
  // of a fortified C library; a variable that is not read does.)
  [[maybe_unused]] const int started =
      // NOLINTNEXTLINE(cert-env33-c): running the fixed shutdown command is the job
      std::system(mode == kShutdownRestart ? kRestartCommand : kHaltCommand);
  return 1;
}

int32_t OSLongFileNamesEnable(void) {
  return SM_STATUS_SUCCESS;
}

int32_t OSLongFileNamesDisable(void) {
  return SM_STATUS_SUCCESS;
}

uint64_t OSRefTicksGet(void) {
  timeval now{};
  if (gettimeofday(&now, nullptr) != 0) return kInvalidTicks;
  // Whole milliseconds in integer arithmetic: exact on every build, where a
  // floating-point product may land a millisecond short.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}
