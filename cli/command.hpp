// command.hpp - what every command of the zkvqat tool provides, and the
// helpers they share.
//
// A command gets the arguments after its own name.  Exit status: 0 success,
// 1 the operation failed (missing file, key not found, library status), 2 bad
// usage.  Messages go to standard error, prefixed with "zkvqat <command>: ".
#pragma once

#include <cstdio>

namespace zkvqat_cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Command {
  const char* name;
  const char* summary;  // one line for the tool's --help
  int (*run)(int argc, char** argv);
  void (*help)(std::FILE* out);  // the command's --help text
  // Its operands are names and values of any text, "-h" included, so a help
  // flag counts only before the first operand; otherwise anywhere.
  bool textOperands = false;
};

// Prints "zkvqat <command>: <message>\n" on standard error; returns status.
[[gnu::format(printf, 3, 4)]] int Fail(int status, const char* command, const char* fmt, ...);

// True when argv holds "--help" or "-h" before any "--" (with
// beforeOperands, also before the first argument not starting with "-").
bool WantsHelp(int argc, char** argv, bool beforeOperands = false);

// True for "--help" and "-h".
bool IsHelpFlag(const char* arg);

int RunHost(int argc, char** argv);
void HelpHost(std::FILE* out);
int RunIni(int argc, char** argv);
void HelpIni(std::FILE* out);
int RunIpc(int argc, char** argv);
void HelpIpc(std::FILE* out);
int RunKey(int argc, char** argv);
void HelpKey(std::FILE* out);
int RunLog(int argc, char** argv);
void HelpLog(std::FILE* out);
int RunPaths(int argc, char** argv);
void HelpPaths(std::FILE* out);
int RunPci(int argc, char** argv);
void HelpPci(std::FILE* out);
int RunSysType(int argc, char** argv);
void HelpSysType(std::FILE* out);
int RunValue(int argc, char** argv);
void HelpValue(std::FILE* out);

}  // namespace zkvqat_cli
