// logshow_fuzz.cpp - the text and XML log readers of zkvqat log show on
// fuzzed files, and on logs the library wrote.
//
// Any bytes go to the readers as a file would.  Or a few fuzzed events are
// written by the library to a new text log and a new XML log, which the
// readers must then show as they were given: the ID as the log shows it, source,
// category, type label, a 24-character date, the host name, the
// description and the data as a hex list.  For the XML log the fields must
// also be what libxml2 reads from the document, whatever the texts; texts
// are compared with what was given where the log keeps them (well-formed
// UTF-8; for XML without the control characters it replaces; for the text
// log a one-line source and a description that does not hold a record's
// start).  With fuzzed bytes appended after the events, the readers still
// show those events (the text log's last one aside, which the bytes may
// run on); with one text record cut where a killed writer could have
// stopped, the records before and after it are still shown.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zkvqat/evtlog.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../cli/logread.hpp"
#include "evtlog/xml_reader.hpp"
#include "private_installation.hpp"
#include "scratch_dir.hpp"

namespace {

using zkvqat_cli::LogEvent;
using zkvqat_cli::LogFormat;
using zkvqat_cli::ReadLogEvents;
using zkvqat_fuzz::check;
using zkvqat_fuzz::readFile;
using zkvqat_fuzz::Scratch;

constexpr uint32_t kLarge = 0x400000;
const char* const kCategories[] = {"Ambrel", "Cordane", "Fennick", "Orbisk", "Pelloran", "Tarvish"};

struct Event {
  uint16_t type;
  uint16_t category;
  uint32_t id;
  std::optional<std::string> user;
  std::string source, description, data;
};

std::string Text(FuzzedDataProvider& in, size_t max) {
  std::string s = in.ConsumeRandomLengthString(max);
  s.resize(std::strlen(s.c_str()));
  return s;
}

Event ConsumeEvent(FuzzedDataProvider& in) {
  static const uint16_t kTypes[] = {0, 1, 2, 4, 8, 16};
  Event e;
  e.type =
      in.ConsumeBool() ? in.ConsumeIntegral<uint16_t>() : kTypes[in.ConsumeIntegral<uint8_t>() % 6];
  e.category = in.ConsumeIntegralInRange<uint16_t>(1, 6);
  e.id = in.ConsumeIntegral<uint32_t>();
  if (in.ConsumeBool()) e.user = Text(in, 40);
  e.source = Text(in, 40);
  e.description = Text(in, 800);
  e.data = in.ConsumeRandomLengthString(100);
  return e;
}

// The code points of well-formed UTF-8, or nothing.
std::optional<std::vector<uint32_t>> CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return std::nullopt;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) return std::nullopt;
      c = c << 6 | (t & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

// A text the XML log keeps as it is.
bool KeptInXml(std::string_view s) {
  const auto points = CodePoints(s);
  if (!points) return false;
  for (const uint32_t c : *points)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
      return false;
  return true;
}

std::string TypeLabel(uint16_t type) {
  switch (type) {
    case 0:
      return "None";
    case 1:
      return "Error";
    case 2:
      return "Warning";
    case 4:
      return "Information";
    case 8:
      return "Audit Success";
    case 16:
      return "Audit Failure";
    default:
      return std::to_string(type);
  }
}

// What any bytes give: no more events than record starts.
void CheckAnyBytes(const std::string& bytes) {
  std::vector<LogEvent> events;
  const LogFormat format = ReadLogEvents(bytes, &events);
  if (format == LogFormat::kXml) {
    size_t starts = 0;
    for (size_t at = bytes.find("<LogEntry>"); at != std::string::npos;
         at = bytes.find("<LogEntry>", at + 1))
      ++starts;
    check(events.size() <= starts);
  } else if (format != LogFormat::kText) {
    check(events.empty());
  }
}

void CheckTextEvent(const LogEvent& got, const Event& e) {
  // The text log shows IDs from 2^31 up as negative numbers.
  check(got.id == std::to_string(static_cast<int32_t>(e.id)));
  // A source of several lines leaves the reader no way to tell it from the
  // lines after it.
  if (e.source.find("\r\n") != std::string::npos) return;
  check(got.category == kCategories[e.category - 1]);
  check(got.type == TypeLabel(e.type));
  check(got.date.size() == 24);
  check(got.computer == "node1");
  check(got.data == zkvqat_test::HexListOf(e.data));
  if (CodePoints(e.source)) check(got.source == e.source);
  if (CodePoints(e.description)) check(got.description == e.description);
}

void CheckXmlEvent(const LogEvent& got, const zkvqat_test::XmlEntry& doc, const Event& e) {
  const auto& t = doc.text;
  check(got.date == t.at("DateTime") && got.date.size() == 24);
  check(got.type == TypeLabel(e.type) && t.at("Type") == std::to_string(e.type));
  check(got.id == t.at("ID") && got.id == std::to_string(e.id));
  check(got.category == t.at("Category") && got.category == kCategories[e.category - 1]);
  check(got.computer == t.at("ComputerName") && got.computer == "node1");
  check(got.data == t.at("Data") && got.data == zkvqat_test::HexListOf(e.data));
  check(got.user == t.at("UserInfo") && got.source == t.at("Source") &&
        got.description == t.at("Description"));
  if (e.user && KeptInXml(*e.user)) check(got.user == *e.user);
  if (KeptInXml(e.source)) check(got.source == e.source);
  if (KeptInXml(e.description)) check(got.description == e.description);
}

// Whether text holds the first lines of a record: "EventID: ", a number, a
// line break and "Source: ".
bool HoldsRecordLines(const std::string& text) {
  for (size_t at = text.find("EventID: "); at != std::string::npos;
       at = text.find("EventID: ", at + 1)) {
    size_t i = at + 9;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i > digits && text.compare(i, 10, "\r\nSource: ") == 0) return true;
  }
  return false;
}

// A text holding a record's start splits its record in two.  So may one
// that is not well-formed UTF-8: the library reads it leniently, an
// overlong form of U+0000 becomes a zero unit in the record, and the reader
// passes over zero units, so the text around one reads as one.
bool SplitsARecord(const Event& e) {
  const std::string start = "\r\n\r\nEventID: ";
  return !CodePoints(e.description) || !CodePoints(e.source) ||
         e.description.find(start) != std::string::npos ||
         e.source.find(start) != std::string::npos ||
         e.description.compare(0, start.size() - 2, start, 2) == 0 ||
         HoldsRecordLines(e.description) || HoldsRecordLines(e.source);
}

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zkvqat_fuzz::EnterPrivateHost("logshow_fuzz");
  Scratch();
  gReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(gReady);
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if ((mode & 3) == 0) {
    CheckAnyBytes(in.ConsumeRemainingBytesAsString());
    return 0;
  }
  const std::string text = Scratch().path("log.log"), xml = Scratch().path("log.xml");
  unlink(text.c_str());
  unlink(xml.c_str());
  std::vector<Event> inText, inXml;
  std::vector<size_t> ends;  // the text log's size after each record
  const int count = in.ConsumeIntegralInRange(1, 4);
  for (int i = 0; i < count; ++i) {
    const Event e = ConsumeEvent(in);
    const void* bytes = e.data.empty() ? nullptr : e.data.data();
    const auto length = static_cast<uint32_t>(e.data.size());
    if (AppendToUNITXTLog(text.c_str(), e.type, e.category, e.id, e.source.c_str(),
                          e.description.c_str(), bytes, length, kLarge) == SM_STATUS_SUCCESS) {
      inText.push_back(e);
      ends.push_back(readFile(text).size());
    }
    if (AppendToXMLLog(xml.c_str(), e.type, e.category, e.id, e.user ? e.user->c_str() : nullptr,
                       e.source.c_str(), e.description.c_str(), bytes, length,
                       kLarge) == SM_STATUS_SUCCESS)
      inXml.push_back(e);
  }
  std::string textBytes = inText.empty() ? "" : readFile(text);
  // A record cut where a killed writer stopped (at an even byte, as pages
  // end), the ones after it whole.
  size_t cut = inText.size(), kept = 0;
  if ((mode & 3) == 2 && inText.size() >= 2) {
    cut = in.ConsumeIntegralInRange<size_t>(0, inText.size() - 2);
    const size_t start = cut == 0 ? 256 : ends[cut - 1];
    kept = 2 * in.ConsumeIntegralInRange<size_t>(0, (ends[cut] - start) / 2 - 1);
    textBytes.erase(start + kept, ends[cut] - start - kept);
  }
  const std::string garbage = (mode & 4) != 0 ? in.ConsumeRemainingBytesAsString() : "";
  std::string xmlBytes = inXml.empty() ? "" : readFile(xml);
  const zkvqat_test::XmlLog doc = zkvqat_test::ReadXmlLog(xmlBytes);
  textBytes += garbage;
  xmlBytes += garbage;
  CheckAnyBytes(textBytes);
  CheckAnyBytes(xmlBytes);

  std::vector<LogEvent> events;
  if (!inText.empty()) {
    check(ReadLogEvents(textBytes, &events) == LogFormat::kText);
    bool split = false;
    for (const Event& e : inText) split = split || SplitsARecord(e);
    if (!split && cut == inText.size()) {
      const size_t whole = garbage.empty() ? inText.size() : inText.size() - 1;
      check(events.size() >= whole);
      for (size_t i = 0; i < whole; ++i) CheckTextEvent(events[i], inText[i]);
      if (garbage.empty()) check(events.size() == inText.size());
    } else if (!split) {
      // Those before the cut one and those after it (the last aside when
      // bytes follow it); the cut one is shown once its "EventID: " is
      // there.
      const size_t after = inText.size() - 1 - cut - (garbage.empty() ? 0 : 1);
      const size_t from = cut + (kept >= 18 ? 1 : 0);
      check(events.size() >= from + after);
      if (garbage.empty()) check(events.size() == from + after);
      for (size_t i = 0; i < cut; ++i) CheckTextEvent(events[i], inText[i]);
      for (size_t i = 0; i < after; ++i) CheckTextEvent(events[from + i], inText[cut + 1 + i]);
    }
  }
  if (!inXml.empty()) {
    check(doc.parsed && doc.entries.size() == inXml.size());
    check(ReadLogEvents(xmlBytes, &events) == LogFormat::kXml);
    check(events.size() >= inXml.size());
    if (garbage.empty()) check(events.size() == inXml.size());
    for (size_t i = 0; i < inXml.size(); ++i) CheckXmlEvent(events[i], doc.entries[i], inXml[i]);
  }
  return 0;
}
