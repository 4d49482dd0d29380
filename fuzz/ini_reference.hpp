// ini_reference.hpp - a small reader of INI text written from the line
// rules, the reference the fuzz targets hold the library's readers to:
// pieces of at most 8449 characters (a longer line comes in several), a
// header is "[" after blanks and ends at the first "]" (without one it is
// malformed), comments have ";" or "#" in the first column, a "[" after
// blanks ends a section's body, a key line holds "=", and the first section
// and the first key of a name are the ones readers find.
#pragma once

#include <zkvqat/vqatsuptmod.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zkvqat_fuzz::iniref {

using sv = std::string_view;

constexpr size_t kLineMax = 8449;

inline std::vector<sv> Pieces(sv text) {
  std::vector<sv> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    while (i + n < text.size() && n < kLineMax) {
      if (text[i + n++] == '\n') break;
    }
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

inline sv SkipBlanks(sv s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

inline sv NoLineFeed(sv s) {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

enum Kind { kNone, kHeader, kMalformed };
struct Header {
  Kind kind;
  sv name;
};

inline Header ParseHeaderRef(sv line) {
  const sv rest = SkipBlanks(line);
  if (rest.empty() || rest[0] != '[') return {kNone, {}};
  const sv inside = rest.substr(1);
  const size_t close = inside.find(']');
  if (close == sv::npos) return {kMalformed, NoLineFeed(inside)};
  return {kHeader, inside.substr(0, close)};
}

enum ReadKind { kSkip, kEnd, kKey };
struct ReadLine {
  ReadKind kind;
  sv key, value;
};

inline ReadLine ClassifyRef(sv line) {
  if (!line.empty() && (line[0] == ';' || line[0] == '#')) return {kSkip, {}, {}};
  const sv rest = SkipBlanks(line);
  if (!rest.empty() && rest[0] == '[') return {kEnd, {}, {}};
  const size_t eq = rest.find('=');
  if (eq == sv::npos) return {kSkip, {}, {}};
  return {kKey, rest.substr(0, eq), NoLineFeed(rest.substr(eq + 1))};
}

// Index of the first piece after the header of section s, or the status.
inline int32_t SeekRef(const std::vector<sv>& p, sv s, size_t& after) {
  for (size_t i = 0; i < p.size(); ++i) {
    const Header h = ParseHeaderRef(p[i]);
    if (h.kind == kMalformed) return SM_STATUS_FILE_READ_FAILED;
    if (h.kind == kHeader && h.name == s) {
      after = i + 1;
      return SM_STATUS_SUCCESS;
    }
  }
  return SM_STATUS_END_OF_FILE;
}

// The keys of the section body starting at piece i, in file order.
inline std::vector<ReadLine> BodyRef(const std::vector<sv>& p, size_t i) {
  std::vector<ReadLine> keys;
  for (; i < p.size(); ++i) {
    const ReadLine r = ClassifyRef(p[i]);
    if (r.kind == kEnd) break;
    if (r.kind == kKey) keys.push_back(r);
  }
  return keys;
}

using Pairs = std::map<std::pair<std::string, std::string>, std::string>;

// Every (section, key) a reader finds, with its value.
inline Pairs AllPairs(const std::vector<sv>& p) {
  Pairs out;
  std::set<std::string> seen;
  for (size_t i = 0; i < p.size(); ++i) {
    const Header h = ParseHeaderRef(p[i]);
    if (h.kind == kMalformed) break;  // no section after it can be read
    if (h.kind != kHeader || !seen.insert(std::string(h.name)).second) continue;
    for (const ReadLine& r : BodyRef(p, i + 1))
      out.emplace(std::make_pair(std::string(h.name), std::string(r.key)), std::string(r.value));
  }
  return out;
}

}  // namespace zkvqat_fuzz::iniref
