// fake_system.hpp - a system() of the test binary that records commands.
//
// Linking fake_system.cpp into a test binary replaces system() for the whole
// process, the library's calls included, so that no shutdown command ever
// reaches the shell.
#pragma once

#include <string>
#include <vector>

namespace zkvqat_test {

// The commands passed to system() so far, oldest first.
std::vector<std::string>& SystemCommands();

// True when a call to system() from the library reaches the recorder.  Tests
// that make the library run a command assert this first.
bool SystemIsFaked();

}  // namespace zkvqat_test
