// run_tool.hpp - running the built zkvqat tool as an administrator does.
//
// The tool is started with fork and exec inside the test's private
// installation; its standard output and standard error are captured in
// files (pipes would need a reader for each stream) and returned with its
// exit status.  ZKVQAT_TOOL, the tool's path, comes from the build.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zkvqat_test {

struct Result {
  int exit = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs the tool at the path given with the arguments and, when given,
// further environment variables ("NAME=value"); the captured output passes
// through files in the scratch directory.
inline Result RunToolAt(const std::string& tool, const std::string& scratch,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
  // Named after this process: tests running at once may share the scratch
  // directory (/tmp is not private to a test).
  const std::string stem = scratch + "/tool." + std::to_string(getpid());
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  Result r;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
  if (WIFEXITED(status)) r.exit = WEXITSTATUS(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return r;
}

// Runs the built tool (RunToolAt).
inline Result RunTool(const std::string& scratch, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
  return RunToolAt(ZKVQAT_TOOL, scratch, args, env);
}

// Names of the files in a directory, to see that a failed change left no
// temporary file behind.
inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zkvqat_test
