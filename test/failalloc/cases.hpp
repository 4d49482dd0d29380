// cases.hpp - the table form of the failed-allocation tests: each row names
// an operation and runs it through an AllocTry (support/failalloc_run.hpp).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/failalloc_run.hpp"

namespace zkvqat_test {

struct AllocCase {
  const char* name;  // a test name: letters, digits and "_"
  std::function<void(AllocTry&)> body;
};

inline std::string CaseName(const ::testing::TestParamInfo<AllocCase>& info) {
  return info.param.name;
}

// Test names show the case's name instead of its bytes.
inline void PrintTo(const AllocCase& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace zkvqat_test
