// cmd_pci.cpp - zkvqat pci.
#include "command.hpp"

namespace zkvqat_cli {

int RunPci(int, char**) {
  return Fail(kExitFailed, "pci", "not available in this build");
}

void HelpPci(std::FILE* out) {
  std::fputs("usage: zkvqat pci\n", out);
}

}  // namespace zkvqat_cli
