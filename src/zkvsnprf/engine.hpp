// engine.hpp - the formatter itself, shared by the locked and the unlocked
// entries.  Not exported: calls inside the library skip the dynamic symbol.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace zkvqat::fmt {

// Formats into pBuf (null: count only) within size bytes, terminator
// included; *pTruncated (when given) becomes 1 when output was dropped.
// Returns the bytes stored, terminator not counted.  Takes no lock.
int32_t Format(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
               va_list args) noexcept;

}  // namespace zkvqat::fmt
