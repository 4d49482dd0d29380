// fake_system.cpp - see fake_system.hpp.
#include "support/fake_system.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace zkvqat_test {

std::vector<std::string>& SystemCommands() {
  static std::vector<std::string> commands;
  return commands;
}

bool SystemIsFaked() {
  // The library binds system() through the global scope, where the
  // executable comes first.
  return dlsym(RTLD_DEFAULT, "system") == reinterpret_cast<void*>(&system);
}

}  // namespace zkvqat_test

extern "C" int system(const char* command) {
  zkvqat_test::SystemCommands().emplace_back(command != nullptr ? command : "(null)");
  return 0;
}
