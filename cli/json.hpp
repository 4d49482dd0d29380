// json.hpp - JSON text for the --json output of the commands that print a
// table.  The commands compose their documents with these writers, so every
// string the tool puts into JSON is escaped the same way.
#pragma once

#include <cstdio>
#include <string_view>

namespace zkvqat_cli {

// Writes text as a JSON string, quotes included.  Valid UTF-8 passes
// unchanged, except that '"', '\' and the control characters are escaped;
// each byte that does not belong to a valid UTF-8 sequence (names in INI
// files and paths are bytes, not necessarily UTF-8) becomes U+FFFD.
void JsonString(std::FILE* out, std::string_view text);

// JsonString, or null for a null pointer.
void JsonStringOrNull(std::FILE* out, const char* text);

}  // namespace zkvqat_cli
