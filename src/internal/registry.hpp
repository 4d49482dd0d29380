// registry.hpp - a key of a key=value file (such as the registry
// /etc/qmreg.cfg), telling a key that is not there from memory running out.
//
// The exported readers answer both with null or SM_STATUS_NOT_FOUND, as
// their interfaces say; callers that go on to a fallback when a key is not
// there must not take memory running out for that.
#pragma once

#include "internal/heap.hpp"

namespace zkvqat {

enum class ConfigLookup {
  kFound,    // the value is in *value
  kMissing,  // no line defines the key (or no key, no file name, a file that cannot be opened)
  kNoMemory  // memory ran out: for the line buffer, the copy or opening the file
};

// The value of key in file by the rules of SUPTMiscIPCGetConfigUTF8Value.
ConfigLookup ConfigValue(const char* file, const char* key, HeapPtr<char>& value) noexcept;

}  // namespace zkvqat
