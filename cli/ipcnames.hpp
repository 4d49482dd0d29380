// ipcnames.hpp - the name-to-key registry as zkvqat ipc reads it: the
// derived names of its string section and their keys, through the INI
// engine under the file's lock.  Only reads: nothing is registered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zkvqat_cli {

// Appends every derived name of the registry file, in file order, to names:
// SM_STATUS_SUCCESS (no registry yet is an empty one), or the reader's
// failure.
int32_t ReadRegisteredNames(const char* registry, std::vector<std::string>& names);

// The registry's key of a derived name, 0 when it holds none.
int32_t ReadRegisteredKey(const char* registry, const char* derived);

}  // namespace zkvqat_cli
