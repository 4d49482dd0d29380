// xml_reader.hpp - an XML event log read back with libxml2, as any program
// that parses it would.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zkvqat_test {

// One LogEntry: the text of each child element by name, in document order.
struct XmlEntry {
  std::vector<std::string> names;
  std::map<std::string, std::string> text;
};

struct XmlLog {
  bool parsed = false;  // a well-formed document whose root is EventLog
  std::string error;
  std::vector<XmlEntry> entries;
};

// Bytes as the Data element shows them: "0x01,0xAB".
inline std::string HexListOf(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (const char b : bytes) {
    std::snprintf(hex, sizeof hex, "%s0x%02X", out.empty() ? "" : ",",
                  static_cast<unsigned char>(b));
    out += hex;
  }
  return out;
}

inline XmlLog ReadXmlLog(const std::string& bytes) {
  XmlLog log;
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "log.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    const xmlError* e = xmlGetLastError();
    log.error = e != nullptr && e->message != nullptr ? e->message : "unparsable";
    return log;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root != nullptr && xmlStrcmp(root->name, BAD_CAST "EventLog") == 0) {
    log.parsed = true;
    for (xmlNodePtr entry = root->children; entry != nullptr; entry = entry->next) {
      if (entry->type != XML_ELEMENT_NODE) continue;
      XmlEntry e;
      e.names.push_back(reinterpret_cast<const char*>(entry->name));
      for (xmlNodePtr child = entry->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(child->name);
        xmlChar* content = xmlNodeGetContent(child);
        e.names.push_back(name);
        e.text[name] = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
      }
      log.entries.push_back(e);
    }
  } else {
    log.error = "the root is not EventLog";
  }
  xmlFreeDoc(doc);
  return log;
}

}  // namespace zkvqat_test
