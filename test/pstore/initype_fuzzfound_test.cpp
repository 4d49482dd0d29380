// initype_fuzzfound_test.cpp - faults the typed-value fuzz target found.
//
// A stored value of 8193 characters or more does not fit the 8193-byte text
// that ReadINISectionKeyUTF8Value reads into: the engine reports
// SM_STATUS_BUFFER_TOO_SMALL with the size the value needs and delivers no
// default.  When the default is exactly as long as the value, that size
// equals the default's, and the check whether the default was delivered
// compares the default's bytes with the text buffer - reading past the
// 8193-byte allocation.  The answer must be null with size 0 (the value
// cannot be read, and the default was not delivered), reached without
// reading outside the buffer; AddressSanitizer reports the read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

using IniFuzzFound = IniTest;

TEST_F(IniFuzzFound, TooLongValueWithADefaultOfItsLengthIsNotReadPastTheBuffer) {
  for (size_t length : {8193u, 8300u}) {
    SCOPED_TRACE("value of " + std::to_string(length) + " characters");
    Spit(path(), "[s]\nk=" + std::string(length, 'v') + "\n");
    const std::string def(length, 'd');
    uint32_t size = 12345;
    char* text = ReadINISectionKeyUTF8Value("s", "k", def.c_str(), &size, path().c_str(), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(text);
  }
}

}  // namespace
}  // namespace zkvqat_test
