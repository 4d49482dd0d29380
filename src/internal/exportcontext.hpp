// exportcontext.hpp - the export context as the library applies it.
//
// Other platforms carry a per-thread value in the export context; Linux has
// none, so applying it and undoing it do nothing.  The exported
// OSSetExportContext and OSResetExportContext are these; code inside the
// library that brackets work with them calls these directly, so that the
// bracket costs no call.
#pragma once

#include <cstdint>

namespace zkvqat {

inline void SetExportContext(uint32_t* /*pContextBlock*/, uint32_t /*context*/) noexcept {}
inline void ResetExportContext(uint32_t* /*pContextBlock*/) noexcept {}

}  // namespace zkvqat
