// log_fixture.hpp - a private installation whose event logs a test writes.
//
// The registry gives product 35 (Halvorsk) a log path in the sandbox, the
// host is called "node1" (the test runs in its own UTS namespace) and the
// time zone is UTC, so that every record has known text.  The facilities
// are attached in the host order of the README and detached in reverse.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/zkvsnprf.h>

#include "support/sandbox.hpp"

namespace zkvqat_test {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ASCII (and line breaks) as the UTF-16LE bytes of the text log.
inline std::string Utf16(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The UTF-16LE bytes of a text log back as ASCII, for messages and searches;
// units above 0x7F show as '?'.
inline std::string Narrow(const std::string& utf16) {
  std::string out;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2)
    out += utf16[i + 1] == 0 && static_cast<unsigned char>(utf16[i]) < 0x80 ? utf16[i] : '?';
  return out;
}

// How many times needle occurs in text.
inline size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

class LogSandbox {
 public:
  explicit LogSandbox(bool attachNetwork = true) {
    Sandbox::WriteRegistry("plovik.vardatapath=" + box_.root() +
                           "\nHalvorsk.logpath=" + box_.root() + "/hv\n");
    box_.makeDir("hv");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(sethostname("node1", 5), 0);
    OSSuptAttach();
    EXPECT_TRUE(box_.Attach());
    InstallPathCacheAttach();
    OSvsnprfAttach();
    if (attachNetwork) IPSuptAttach();
    OSFileLogMaxSizeRBTAttach();
  }
  ~LogSandbox() {
    OSFileLogMaxSizeRBTDetach();
    IPSuptDetach();
    OSvsnprfDetach();
    InstallPathCacheDetach();
  }
  LogSandbox(const LogSandbox&) = delete;
  LogSandbox& operator=(const LogSandbox&) = delete;

  const Sandbox& box() const { return box_; }
  std::string path(const std::string& name) const { return box_.path(name); }
  // The system logs of the front.
  std::string logDir() const { return box_.root() + "/hv/log"; }
  std::string textLog() const { return logDir() + "/zksys32.log"; }
  std::string xmlLog() const { return logDir() + "/zksys32.xml"; }

 private:
  Sandbox box_;
};

// The ctime text of a moment in UTC, without its line feed.
inline std::string CTime(time_t t) {
  char text[32];
  ctime_r(&t, text);
  return std::string(text, 24);
}

// Replaces the first date of a record (the text after "Date and Time: " in
// UTF-16) by "<date>", when it is the time of a moment from first to last;
// the text is returned unchanged when it holds no such date.
inline std::string MaskTextDate(std::string utf16, time_t first, time_t last) {
  const std::string label = Utf16("Date and Time: ");
  for (size_t at = utf16.find(label); at != std::string::npos; at = utf16.find(label, at + 1)) {
    const size_t start = at + label.size();
    const std::string shown = Narrow(utf16.substr(start, 48));
    for (time_t t = first; t <= last; ++t) {
      if (shown == CTime(t)) {
        utf16.replace(start, 48, Utf16("<date>"));
        break;
      }
    }
  }
  return utf16;
}

}  // namespace zkvqat_test
