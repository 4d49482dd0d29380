// logread.hpp - the event logs read back for zkvqat log show: the text log
// (UTF-16LE, one labelled block of lines per event) and the XML log (one
// LogEntry element per event), each event's fields as text, oldest first.
// Any file may be handed in: these readers take whatever bytes they get.
#pragma once

#include <string>
#include <vector>

namespace zkvqat_cli {

struct LogEvent {
  std::string date, type, category, id, user, source, computer, description, data;
};

enum class LogFormat {
  kText,     // a text log (it begins with the byte-order mark)
  kXml,      // an XML log (it begins with the log's first line)
  kNotALog,  // neither
};

// The format of a log file's bytes; for the two logs, its events in *events.
LogFormat ReadLogEvents(const std::string& bytes, std::vector<LogEvent>* events);

}  // namespace zkvqat_cli
