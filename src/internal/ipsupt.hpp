// ipsupt.hpp - what the files of the network-identity module share.
#pragma once

#include <zkvqat/ipsupt.h>

namespace zkvqat {

// True while the host has the facility attached.
inline bool IPSuptAttached() noexcept {
  return bGIPSuptInit == 1;
}

}  // namespace zkvqat
