// cmd_systype.cpp - zkvqat systype.
#include "command.hpp"

namespace zkvqat_cli {

int RunSysType(int, char**) {
  return Fail(kExitFailed, "systype", "not available in this build");
}

void HelpSysType(std::FILE* out) {
  std::fputs("usage: zkvqat systype\n", out);
}

}  // namespace zkvqat_cli
