// cmd_ini.cpp - zkvqat ini.
#include "command.hpp"

namespace zkvqat_cli {

int RunIni(int, char**) {
  return Fail(kExitFailed, "ini", "not available in this build");
}

void HelpIni(std::FILE* out) {
  std::fputs("usage: zkvqat ini\n", out);
}

}  // namespace zkvqat_cli
