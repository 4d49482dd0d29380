// text_reader.hpp - the records of a text event log read back, for tests
// whose descriptions are of one line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "evtlog/log_fixture.hpp"

namespace zkvqat_test {

struct TextRecord {
  bool whole = false;  // every line of a record, in order, nothing else
  std::string id, source, category, type, date, computer, description;
  size_t dumpLines = 0;  // lines of the data dump
};

// Splits the log (after its header) at each "EventID: " and reads each
// piece as a record.
inline std::vector<TextRecord> ReadTextLog(const std::string& utf16) {
  const std::string text = Narrow(utf16.size() >= 256 ? utf16.substr(256) : std::string());
  std::vector<TextRecord> records;
  const std::string start = "EventID: ";
  for (size_t at = text.find(start); at != std::string::npos;) {
    const size_t next = text.find(start, at + 1);
    const std::string piece =
        text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next;
    TextRecord r;
    size_t pos = 0;
    auto line = [&](const std::string& label, std::string* value) {
      if (piece.compare(pos, label.size(), label) != 0) return false;
      const size_t end = piece.find("\r\n", pos + label.size());
      if (end == std::string::npos) return false;
      if (value != nullptr) *value = piece.substr(pos + label.size(), end - pos - label.size());
      pos = end + 2;
      return true;
    };
    r.whole = line("EventID: ", &r.id) && line("Source: ", &r.source) &&
              line("Category: ", &r.category) && line("Type: ", &r.type) &&
              line("Date and Time: ", &r.date) && line("Computer: ", &r.computer) &&
              line("Description:", nullptr) && line("", &r.description) &&
              line("Data: Bytes in Hex", nullptr);
    while (r.whole && piece.compare(pos, 2, "0x") == 0) {
      r.whole = line("", nullptr) && piece.compare(pos - 81, 2, "0x") == 0;
      ++r.dumpLines;
    }
    r.whole = r.whole && line("", nullptr) && pos == piece.size() && r.date.size() == 24;
    records.push_back(r);
  }
  return records;
}

}  // namespace zkvqat_test
