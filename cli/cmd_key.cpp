// cmd_key.cpp - zkvqat key.
#include "command.hpp"

namespace zkvqat_cli {

int RunKey(int, char**) {
  return Fail(kExitFailed, "key", "not available in this build");
}

void HelpKey(std::FILE* out) {
  std::fputs("usage: zkvqat key\n", out);
}

}  // namespace zkvqat_cli
