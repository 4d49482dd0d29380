// main.cpp - the zkvqat tool: dispatches "zkvqat COMMAND ARGS..." to one of
// the commands listed below.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <zkvqat/suptmisc.h>

#include "command.hpp"

namespace zkvqat_cli {
namespace {

// Looks the first argument up in a table of commands and hands the remaining arguments to the
// function found there. main calls Run, which answers the tool's own help and version requests
// before it scans the table; for a match, WantsHelp decides whether the command prints its help or
// runs. The status goes back to main, which flushes standard output before it settles the exit
// status. The table also feeds the usage text, so its order is the order shown there.
constexpr Command kCommands[] = {
    {"host", "host name, addresses and DNS suffix of this machine", RunHost, HelpHost},
    {"ini", "read and change values of an INI file", RunIni, HelpIni, true},
    {"ipc", "named semaphores, events and shared memory", RunIpc, HelpIpc, true},
    {"key", "the key of a name and the names derived from it", RunKey, HelpKey, true},
    {"log", "write, clear, find and show the event logs", RunLog, HelpLog, true},
    {"paths", "the directories of the suite's products", RunPaths, HelpPaths},
    {"pci", "vendor and device names from a PCI device table", RunPci, HelpPci},
    {"systype", "what the system type probe answers", RunSysType, HelpSysType},
    {"value", "read a text as a typed value and write it back", RunValue, HelpValue, true},
};

void Usage(std::FILE* out) {
  std::fputs(
      "usage: zkvqat COMMAND [ARGS...]\n"
      "       zkvqat COMMAND --help\n"
      "       zkvqat --version\n"
      "\n"
      "Administers the support library of the systems-management suite.\n"
      "\n"
      "commands:\n",
      out);
  for (const Command& c : kCommands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
}

}  // namespace

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, its arguments checked by the format attribute
int Fail(int status, const char* command, const char* fmt, ...) {
  std::fprintf(stderr, "zkvqat %s: ", command);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  // Returning status lets a caller report and leave in one statement; a caller with another kind
  // of result can ignore it.
  return status;
}

bool IsHelpFlag(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

bool WantsHelp(int argc, char** argv, bool beforeOperands) {
  for (int i = 0; i < argc; ++i) {
    // "--" ends the search in both modes, so a "-h" after it is left to the command.
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (IsHelpFlag(argv[i])) return true;
    // With beforeOperands, "x -h" stops at x and gives false, while "-h x" has already given true.
    if (beforeOperands && argv[i][0] != '-') return false;
  }
  return false;
}

namespace {

int Run(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return kExitUsage;
  }
  const char* name = argv[1];
  if (IsHelpFlag(name) || std::strcmp(name, "help") == 0) {
    Usage(stdout);
    return kExitOk;
  }
  if (std::strcmp(name, "--version") == 0) {
    std::printf("zkvqat %u.%u.%u\n", SUPTMiscGetMajorVersion(), SUPTMiscGetMinorVersion(),
                SUPTMiscGetRevision());
    return kExitOk;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(name, c.name) != 0) continue;
    // argc is at least 2 here, so the count passed on is never negative: "zkvqat ini" passes 0.
    if (WantsHelp(argc - 2, argv + 2, c.textOperands)) {
      c.help(stdout);
      return kExitOk;
    }
    return c.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "zkvqat: unknown command \"%s\" (see zkvqat --help)\n", name);
  return kExitUsage;
}

}  // namespace
}  // namespace zkvqat_cli

int main(int argc, char** argv) {
  using namespace zkvqat_cli;
  const int status = Run(argc, argv);
  // Output that did not reach standard output (a full disk, say) fails the
  // command, whatever it did.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fputs("zkvqat: cannot write the output\n", stderr);
  // Only success is turned into a failure: a usage error still exits with 2.
  return status == kExitOk ? kExitFailed : status;
}
