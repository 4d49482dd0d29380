// directory_syncs.hpp - how many times the program flushed a directory
// (directory_syncs.cpp defines fsync for the whole test program).
#pragma once

namespace zkvqat_test {

// Directory fsyncs since the program started.
int DirectorySyncs();

}  // namespace zkvqat_test
