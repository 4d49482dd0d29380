// json_check.hpp - reading the tool's --json output with an independent
// parser: python3's json module.
//
// The text goes through a file to python3 (ZKVQAT_PYTHON, from the build),
// which parses it whole (one document, nothing after it) and writes it back
// canonically: keys sorted, ", " and ": " between items, every character
// past ASCII as a \u escape.  Tests compare that canonical text.
#pragma once

#include <unistd.h>

#include <string>

#include "cli/run_tool.hpp"

namespace zkvqat_test {

// The canonical form of text, or "invalid: <python's reason>".
inline std::string CanonicalJson(const std::string& scratch, const std::string& text) {
  const std::string file = scratch + "/json." + std::to_string(getpid());
  WriteFile(file, text);
  static const char kScript[] =
      "import json, sys\n"
      "try:\n"
      "    with open(sys.argv[1], encoding='utf-8', errors='strict') as f:\n"
      "        doc = json.load(f)\n"
      "except ValueError as e:\n"
      "    print('invalid: %s' % e)\n"
      "else:\n"
      "    print(json.dumps(doc, sort_keys=True))\n";
  const Result r = RunToolAt(ZKVQAT_PYTHON, scratch, {"-c", kScript, file});
  std::remove(file.c_str());
  if (r.exit != 0) return "invalid: python3 exited with " + std::to_string(r.exit) + ": " + r.err;
  std::string out = r.out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace zkvqat_test
