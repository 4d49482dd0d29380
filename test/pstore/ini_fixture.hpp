// ini_fixture.hpp - a sandboxed installation with helpers for the INI tests:
// whole-file text in and out, and the two INI calls with C++ strings.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "support/sandbox.hpp"

namespace zkvqat_test {

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The number of entries in a directory that do not begin with "." (the IPC
// directory is one that does): what a test looks at for leftover files.
inline int EntriesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string()[0] != '.') ++n;
  return n;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Writes a value with its proper size (0 for a null value).
inline int32_t Write(const char* section, const char* key, const char* value,
                     const std::string& path, uint16_t wait = 1) {
  const uint32_t size =
      value != nullptr ? static_cast<uint32_t>(std::char_traits<char>::length(value) + 1) : 0;
  return WriteINIFileValue_astring(section, key, value, size, path.c_str(), wait);
}

struct ReadResult {
  int32_t status;
  std::string text;  // the buffer up to its first zero byte, or the whole list
  uint32_t size;
};

// Reads a value (or a list when section or key is null) into a buffer of
// the given capacity.
inline ReadResult Read(const char* section, const char* key, const std::string& path,
                       uint32_t capacity = 9000, const char* def = nullptr, uint32_t defSize = 0) {
  std::string buf(capacity + 1, '\x7f');
  uint32_t size = capacity;
  const int32_t st =
      ReadINIFileValue_astring(section, key, buf.data(), &size, def, defSize, path.c_str(), 1);
  const bool list = section == nullptr || key == nullptr;
  std::string text;
  if (list && (st == SM_STATUS_SUCCESS || st == SM_STATUS_BUFFER_TOO_SMALL)) {
    // Up to and including the list's closing zero byte (two zeros when empty).
    size_t end = 1;
    while (end < capacity && !(buf[end] == '\0' && buf[end - 1] == '\0')) ++end;
    text.assign(buf.data(), end + 1);
  } else if (buf[0] != '\x7f') {
    text = buf.c_str();
  }
  return {st, text, size};
}

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  std::string path(const std::string& name = "app.ini") const { return box_.path(name); }
  Sandbox box_;
};

}  // namespace zkvqat_test
