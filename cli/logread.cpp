// logread.cpp - the readers of zkvqat log show (see logread.hpp).
#include "logread.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <zkvqat/evtlog.h>
#include <zkvqat/lxconv.h>

namespace zkvqat_cli {
namespace {

std::string TypeName(const std::string& number) {
  static const char* const kLabels[] = {"None",        "Error",         "Warning",
                                        "Information", "Audit Success", "Audit Failure"};
  static const char* const kNumbers[] = {"0", "1", "2", "4", "8", "16"};
  for (int i = 0; i < 6; ++i)
    if (number == kNumbers[i]) return kLabels[i];
  return number;
}

// The text log's UTF-16LE content as UTF-8 (the byte-order mark dropped).
// What is not text spoils no more than itself: half of a surrogate pair (a
// record may hold one, and a writer killed between the two halves of a pair
// leaves one) becomes U+FFFD, and zero units, which no record holds but a
// crash can leave in a file, are passed over.
std::string TextToUtf8(const std::string& bytes) {
  std::string text;
  const size_t units = bytes.size() / 2;
  auto unit = [&bytes](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  for (size_t i = units > 0 && unit(0) == 0xFEFF ? 1 : 0; i < units; ++i) {
    uint32_t c = unit(i);
    if (c == 0) continue;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char utf8[8];
    uint32_t size = sizeof utf8;
    if (UCS4CharToUTF8Chars(utf8, &size, c) == SM_STATUS_SUCCESS) text.append(utf8, size);
  }
  return text;
}

// The data dump's lines back as a hex list ("0x41,0x42").
std::string DumpToHexList(std::string_view dump) {
  std::string list;
  while (!dump.empty()) {
    const size_t end = dump.find("\r\n");
    const std::string_view line = dump.substr(0, end);
    dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 2);
    for (size_t i = 0; i < 16 && line.size() >= 14 + 3 * i; ++i) {
      const std::string_view hex = line.substr(12 + 3 * i, 2);
      if (hex == "  ") break;
      if (!list.empty()) list += ',';
      list += "0x";
      list += hex;
    }
  }
  return list;
}

// Whether a record's first two lines begin at pos: "EventID: ", the number,
// a line break and "Source: ".
bool IsRecordStart(std::string_view text, size_t pos) {
  constexpr std::string_view kStart = "EventID: ", kSource = "\r\nSource: ";
  if (text.compare(pos, kStart.size(), kStart) != 0) return false;
  size_t i = pos + kStart.size();
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > digits && text.compare(i, kSource.size(), kSource) == 0;
}

// Where the record after the one at pos begins, or npos.  A record ends at
// an empty line followed by "EventID: ", the way the writer closes it, or
// where the first lines of another begin: a writer killed inside its record
// leaves the start of it, which the next record follows directly.
size_t NextRecord(std::string_view text, size_t pos) {
  constexpr std::string_view kStart = "EventID: ", kEnd = "\r\n\r\n";
  for (size_t at = text.find(kStart, pos + 1); at != std::string_view::npos;
       at = text.find(kStart, at + 1)) {
    if ((at >= pos + kEnd.size() && text.compare(at - kEnd.size(), kEnd.size(), kEnd) == 0) ||
        IsRecordStart(text, at))
      return at;
  }
  return std::string_view::npos;
}

std::vector<LogEvent> ParseTextLog(const std::string& text) {
  std::vector<LogEvent> events;
  size_t at = text.find("EventID: ");
  while (at != std::string::npos) {
    const size_t next = NextRecord(text, at);
    const size_t end = next == std::string::npos ? text.size() : next;
    std::string_view record(text.data() + at, end - at);
    at = next;
    LogEvent e;
    auto take = [&record](std::string_view label, std::string* value) {
      if (record.substr(0, label.size()) != label) return;
      record.remove_prefix(label.size());
      const size_t eol = record.find("\r\n");
      *value = std::string(record.substr(0, eol));
      record.remove_prefix(eol == std::string_view::npos ? record.size() : eol + 2);
    };
    std::string ignored;
    take("EventID: ", &e.id);
    take("Source: ", &e.source);
    take("Category: ", &e.category);
    take("Type: ", &e.type);
    take("Date and Time: ", &e.date);
    take("Computer: ", &e.computer);
    take("Description:", &ignored);
    // The description runs to the data line (it may hold line breaks).
    const size_t data = record.rfind("\r\nData: Bytes in Hex\r\n");
    if (data != std::string_view::npos) {
      e.description = std::string(record.substr(0, data));
      e.data = DumpToHexList(record.substr(data + 22));
    } else {
      e.description = std::string(record);
    }
    events.push_back(e);
  }
  return events;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t semi = text.find(';', i);
    if (semi == std::string_view::npos) {
      out += text.substr(i);
      break;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    char utf8[8];
    uint32_t size = sizeof utf8;
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const unsigned long code =
          std::strtoul(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
      if (UCS4CharToUTF8Chars(utf8, &size, static_cast<uint32_t>(code)) == SM_STATUS_SUCCESS)
        out.append(utf8, size);
    } else {
      out += text.substr(i, semi - i + 1);
    }
    i = semi;
  }
  return out;
}

std::vector<LogEvent> ParseXmlLog(const std::string& text) {
  std::vector<LogEvent> events;
  const std::string open = "<LogEntry>", close = "</LogEntry>";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    const std::string_view entry(text.data() + at, end - at);
    at = end;
    auto child = [&entry](const std::string& name) {
      const std::string begin = "<" + name + ">", finish = "</" + name + ">";
      const size_t b = entry.find(begin);
      if (b == std::string_view::npos) return std::string();
      const size_t e = entry.find(finish, b);
      return Unescape(entry.substr(b + begin.size(), e - b - begin.size()));
    };
    events.push_back(LogEvent{child("DateTime"), TypeName(child("Type")), child("Category"),
                              child("ID"), child("UserInfo"), child("Source"),
                              child("ComputerName"), child("Description"), child("Data")});
  }
  return events;
}

}  // namespace

LogFormat ReadLogEvents(const std::string& bytes, std::vector<LogEvent>* events) {
  events->clear();
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    *events = ParseTextLog(TextToUtf8(bytes));
    return LogFormat::kText;
  }
  if (bytes.compare(0, 65, xmlLogFileHdr) == 0) {
    *events = ParseXmlLog(bytes);
    return LogFormat::kXml;
  }
  return LogFormat::kNotALog;
}

}  // namespace zkvqat_cli
