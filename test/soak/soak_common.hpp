// soak_common.hpp - what the soak's supervisor and its workers agree on:
// the names of the shared objects, the files, the keys and values each
// worker writes, and the lines a worker reports its finished work with.
//
// Every worker (slot w) reports on its own pipe, one line per piece of work
// that returned success, written before the next piece starts:
//   I <key> <generation>   an INI value written
//   T <n> / X <n>          an event appended to the text / XML log
//   C <value>              the shared counter raised to value, under the
//                          named semaphore (reported while holding it)
//   B <value>              the relay counter raised to value, under the
//                          baton event (reported while holding it)
//   E <text>               a failure; the worker then ends with status 2
#pragma once

#include <cstdint>
#include <string>

namespace zkvqat_soak {

// Named objects: the semaphore and the area of the shared counter (made by
// the supervisor), the relay area (made by whichever worker finds none, and
// taken over when its creator is gone), the baton (an automatic-reset event
// that the relay counter is raised under) and the stop event (manual reset,
// set by the supervisor at the end).
inline constexpr char kLock[] = "soak.lock";
inline constexpr char kCounterArea[] = "soak.counter";
inline constexpr char kRelayArea[] = "soak.relay";
inline constexpr char kBaton[] = "soak.baton";
inline constexpr char kStop[] = "soak.stop";
inline constexpr uint32_t kAreaSize = 4096;

// Every worker owns kKeys keys, spread over kFiles shared INI files and
// three sections; the logs back up at kLogMax bytes.
inline constexpr int kKeys = 8;
inline constexpr int kFiles = 4;
inline constexpr uint32_t kLogMax = 0x40000;

inline std::string IniPath(const std::string& root, int file) {
  return root + "/ini/soak-" + std::to_string(file) + ".ini";
}
inline std::string TextLogPath(const std::string& root) {
  return root + "/logs/soak.log";
}
inline std::string XmlLogPath(const std::string& root) {
  return root + "/logs/soak.xml";
}
inline int FileOf(int key) {
  return key % kFiles;
}
inline std::string SectionOf(int key) {
  return "s" + std::to_string(key % 3);
}
inline std::string KeyName(int slot, int key) {
  return "w" + std::to_string(slot) + "k" + std::to_string(key);
}
// A value says whose it is, so that one written into the wrong place shows.
inline std::string Value(int slot, int key, int64_t generation) {
  return std::to_string(generation) + ":" + std::to_string(slot) + ":" + std::to_string(key) + ":" +
         std::string(100 + 50 * key, 'v');
}

// Event numbers: unique per slot across restarts, rising in the order a
// slot's events were appended.
inline int64_t EventNumber(int incarnation, int64_t count) {
  return int64_t{incarnation} * 100000000 + count;
}
// Descriptions of up to 1,000 characters (the text log takes 1,023).
inline std::string Description(int slot, int64_t n) {
  return "soak " + std::to_string(slot) + " " + std::to_string(n) + " " +
         std::string(static_cast<size_t>(100 + n * 37 % 880), 'p');
}
// The event's data: up to 2 KiB, so that appends span pages.
inline std::string Data(int64_t n) {
  std::string data(static_cast<size_t>(n * 53 % 2048), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(n + static_cast<int64_t>(i));
  return data;
}

}  // namespace zkvqat_soak
