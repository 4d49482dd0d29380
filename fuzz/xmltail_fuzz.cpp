// xmltail_fuzz.cpp - AppendToXMLLog on fuzzed existing files: the search for
// the closing tag from the end and the repair of a cut append.
//
// The file the append meets is any bytes; or a log the library wrote (a few
// events) and then cut where a killed append could have stopped: the
// append's element and closing tag written over the old closing tag up to
// any byte; or such a log with fuzzed bytes put in, over or after it.  The
// element the append writes is compared with the one the same event gets in
// a new file (time stamps masked).  For every file:
// - an append that fails leaves the file as it was and makes no backup;
// - one that succeeds keeps the file's bytes before its writing position
//   (or starts a new document there), writes the element and the closing
//   tag, and nothing after them; the position is the last closing tag at or
//   after byte 65 when there is one, else the end of the last whole entry,
//   so no whole entry is ever cut away;
// - one that moved the file to its backup first leaves the old file there
//   and starts the log with the notice and the element;
// - a file that was a log document (libxml2 reads it, its root is EventLog)
//   is one after the append, with the new entry after the old ones;
// - a log cut by a killed append takes the next one, and then holds every
//   entry that was whole in it and the new one; a backup made of it is a
//   document with those whole entries.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zkvqat/evtlog.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evtlog/xml_reader.hpp"
#include "private_installation.hpp"
#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using zkvqat_fuzz::readFile;
using zkvqat_fuzz::Scratch;
using zkvqat_fuzz::writeFile;
using zkvqat_test::ReadXmlLog;
using zkvqat_test::XmlEntry;
using zkvqat_test::XmlLog;

const std::string kStart =
    "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?><EventLog>";
const std::string kEnd = "</EventLog>";
constexpr uint32_t kLarge = 0x400000;

struct Event {
  uint16_t type = 4;
  uint16_t category = 1;
  uint32_t id = 0;
  std::optional<std::string> user, source, description;
  std::string data;
};

std::optional<std::string> OptionalText(FuzzedDataProvider& in, size_t max) {
  if (!in.ConsumeBool()) return std::nullopt;
  std::string s = in.ConsumeRandomLengthString(max);
  s.resize(std::strlen(s.c_str()));
  return s;
}

Event ConsumeEvent(FuzzedDataProvider& in) {
  Event e;
  e.type = in.ConsumeIntegral<uint16_t>();
  e.category = in.ConsumeIntegralInRange<uint16_t>(0, 7);
  e.id = in.ConsumeIntegral<uint32_t>();
  e.user = OptionalText(in, 40);
  e.source = OptionalText(in, 40);
  e.description = OptionalText(in, 600);
  e.data = in.ConsumeRandomLengthString(64);
  return e;
}

const char* Ptr(const std::optional<std::string>& s) {
  return s ? s->c_str() : nullptr;
}

int32_t Append(const std::string& path, const Event& e, uint32_t maxSize) {
  return AppendToXMLLog(path.c_str(), e.type, e.category, e.id, Ptr(e.user), Ptr(e.source),
                        Ptr(e.description), e.data.empty() ? nullptr : e.data.data(),
                        static_cast<uint32_t>(e.data.size()), maxSize);
}

// An element with its time stamp and ctime text taken out.
std::string Masked(std::string element) {
  for (const char* name : {"TimeStamp", "DateTime"}) {
    const std::string open = std::string("<") + name + ">", close = std::string("</") + name + ">";
    const size_t a = element.find(open), b = element.find(close);
    if (a != std::string::npos && b != std::string::npos && b > a)
      element.erase(a + open.size(), b - a - open.size());
  }
  return element;
}

// The last element of a document the library wrote.
std::string LastElement(const std::string& file) {
  const size_t at = file.rfind("<LogEntry>");
  check(at != std::string::npos && file.size() >= at + kEnd.size());
  return file.substr(at, file.size() - kEnd.size() - at);
}

// The event appended to a new file: the status, and on success the element.
int32_t InNewFile(const Event& e, std::string* element) {
  const std::string path = Scratch().path("new.xml");
  unlink(path.c_str());
  const int32_t st = Append(path, e, kLarge);
  if (st == SM_STATUS_SUCCESS) *element = Masked(LastElement(readFile(path)));
  return st;
}

// Whether bytes are an event log document.  XML never holds a zero byte,
// but libxml2 stops reading at one after the root element, and would take a
// file with more after its closing tag (another closing tag, say) for a
// document.
bool IsLogDocument(const std::string& bytes, XmlLog* log) {
  if (bytes.compare(0, kStart.size(), kStart) != 0) return false;
  if (bytes.find('\0') != std::string::npos) return false;
  *log = ReadXmlLog(bytes);
  return log->parsed;
}

bool SameEntries(const std::vector<XmlEntry>& a, const std::vector<XmlEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].names != b[i].names || a[i].text != b[i].text) return false;
  return true;
}

// What a cut log must hold after the next append: its whole entries.
struct Cut {
  bool active = false;
  std::vector<XmlEntry> whole;
};

// Whether kept is what the repair of a cut log keeps of old: the old bytes
// up to the end of the last whole entry (nothing whole cut away), or a new
// start for a file that held only the start's first bytes.
bool IsRepairedPrefix(const std::string& old, const std::string& kept) {
  const size_t tag = old.rfind(kEnd);
  if (tag != std::string::npos && tag >= 65) return false;  // not cut
  if (kept == kStart && old.size() < kStart.size()) return kStart.compare(0, old.size(), old) == 0;
  return kept.size() >= kStart.size() && old.compare(0, kept.size(), kept) == 0 &&
         old.find("</LogEntry>", kept.size()) == std::string::npos;
}

void CheckAppend(const std::string& old, const Event& e, uint32_t maxSize, const Cut& cut) {
  const std::string path = Scratch().path("log.xml");
  const std::string backup = Scratch().path("log.xm_");
  unlink(backup.c_str());
  writeFile(path, old);
  const int32_t st = Append(path, e, maxSize);
  const std::string now = readFile(path);
  const bool backedUp = readFile(backup) != "<missing>";
  std::string element;
  const int32_t inNew = InNewFile(e, &element);
  if (inNew != SM_STATUS_SUCCESS) {
    // Refused before the file is touched.
    check(st == inNew && now == old && !backedUp);
    return;
  }
  if (st != SM_STATUS_SUCCESS) {
    check(now == old && !backedUp);
    check(!cut.active);  // a cut log always takes the next append
    return;
  }
  check(now.size() >= kEnd.size() && now.compare(now.size() - kEnd.size(), kEnd.size(), kEnd) == 0);
  check(Masked(LastElement(now)) == element);
  const std::string before = now.substr(0, now.rfind("<LogEntry>"));
  const XmlLog log = ReadXmlLog(now);
  if (backedUp) {
    // The old file, closed again when it was a cut log.
    const std::string kept = readFile(backup);
    check(kept == old || (kept.size() >= kEnd.size() &&
                          kept.compare(kept.size() - kEnd.size(), kEnd.size(), kEnd) == 0 &&
                          IsRepairedPrefix(old, kept.substr(0, kept.size() - kEnd.size()))));
    check(log.parsed && log.entries.size() == 2 &&
          log.entries[0].text.at("Description") == "Log backup created");
    if (cut.active) {
      const XmlLog older = ReadXmlLog(readFile(backup));
      check(older.parsed && SameEntries(older.entries, cut.whole));
    }
    return;
  }
  if (old.size() <= 64) {
    check(before == kStart);
  } else {
    const size_t tag = old.rfind(kEnd);
    if (tag != std::string::npos && tag >= 65) {
      check(before == old.substr(0, tag));
    } else {
      check(IsRepairedPrefix(old, before));
    }
  }
  XmlLog was;
  if (IsLogDocument(old, &was)) {
    check(log.parsed);
    was.entries.push_back(log.entries.back());
    check(SameEntries(log.entries, was.entries));
  }
  if (cut.active) {
    check(log.parsed);
    std::vector<XmlEntry> want = cut.whole;
    want.push_back(log.entries.back());
    check(SameEntries(log.entries, want));
  }
}

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zkvqat_fuzz::EnterPrivateHost("xmltail_fuzz");
  Scratch();
  gReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(gReady);
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint32_t maxSize = (mode & 4) != 0 ? in.ConsumeIntegral<uint16_t>() : kLarge;
  const Event event = ConsumeEvent(in);
  std::string old;
  Cut cut;
  if ((mode & 3) == 0) {
    old = in.ConsumeRemainingBytesAsString();
  } else {
    // A log of a few events, then one more append cut at some byte.
    const std::string base = Scratch().path("base.xml");
    unlink(base.c_str());
    const int events = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < events; ++i) (void)Append(base, ConsumeEvent(in), kLarge);
    const std::string whole = readFile(base) == "<missing>" ? "" : readFile(base);
    const Event last = ConsumeEvent(in);
    if (Append(base, last, kLarge) != SM_STATUS_SUCCESS) {
      CheckAppend(whole, event, maxSize, cut);
      return 0;
    }
    const std::string after = readFile(base);
    const size_t at = whole.empty() ? 0 : whole.size() - kEnd.size();
    const std::string written = after.substr(at);
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, written.size());
    old = whole.substr(0, at) + written.substr(0, n);
    if (at + n < whole.size()) old += whole.substr(at + n);
    if ((mode & 3) == 1) {
      cut.active = true;
      const XmlLog full = ReadXmlLog(n == written.size() ? after : whole.empty() ? "" : whole);
      if (full.parsed) cut.whole = full.entries;
      if (n >= written.size() - kEnd.size() && n < written.size()) {
        // The element is whole, only the closing tag was cut.
        cut.whole = ReadXmlLog(after).entries;
      }
    } else {
      // Fuzzed bytes in, over or after the log.
      const std::string bytes = in.ConsumeRandomLengthString(200);
      const size_t pos = in.ConsumeIntegralInRange<size_t>(0, old.size());
      if ((mode & 3) == 2)
        old.insert(pos, bytes);
      else
        old.replace(pos, bytes.size(), bytes);
    }
  }
  CheckAppend(old, event, maxSize, cut);
  return 0;
}
