// pci_fuzz.cpp - fuzzed PCI device tables through the table reader.
//
// The input gives the four wanted IDs, a filler and the table text.  The
// filler (lines of other vendors, or one very long line) is put in front of
// the text so that the interesting lines land beyond the reader's first
// blocks and pieces.  The name buffers are heap blocks of exactly the size
// the reader promises to stay within, so a write past them is caught; each
// name must be zero-terminated at its length.  The answer must also equal
// that of the reader below, written from the table's rules: pieces of 8449
// characters, the text cut at a zero byte, ";", carriage return or line
// feed, tab-separated fields, IDs read with "%04X", and the hierarchy of
// "V", "D", "O" and "S" lines with the reading stopped by the next vendor
// or device.
#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>
#include <zkvqat/suptmisc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using sv = std::string_view;

constexpr size_t kPieceMax = SUPTMISC_PCI_LINE_MAX;
constexpr size_t kNameBuffer = SUPTMISC_PCI_LINE_MAX + 1;

struct Rec {
  char type;   // 'v', 'd', 'o', 's'
  int32_t id;  // -1: the field holds no number
  std::string name;
};

std::vector<Rec> Records(sv text) {
  std::vector<Rec> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    while (i + n < text.size() && n < kPieceMax) {
      if (text[i + n++] == '\n') break;
    }
    sv line = text.substr(i, n);
    i += n;
    line = line.substr(0, line.find_first_of(sv(";\r\n\0", 4)));
    std::vector<std::string> fields;
    size_t f = 0;
    while (f < line.size() && fields.size() < 16) {
      while (f < line.size() && line[f] == '\t') ++f;
      if (f == line.size()) break;
      const size_t e = std::min(line.find('\t', f), line.size());
      fields.emplace_back(line.substr(f, e - f));
      f = e;
    }
    if (fields.size() < 3) continue;
    char type = 0;
    for (const char* t : {"v", "d", "o", "s"})
      if (strcasecmp(fields[0].c_str(), t) == 0) type = t[0];
    if (type == 0) continue;
    unsigned id = 0;
    const bool number = std::sscanf(fields[1].c_str(), "%04X", &id) == 1;
    out.push_back({type, number ? static_cast<int32_t>(id & 0xFFFF) : -1, fields[2]});
  }
  return out;
}

struct Answer {
  uint32_t status;
  std::string vendor, device;
};

// Where the records of a table leave the hierarchy when nothing was found.
struct State {
  int32_t vendor = 0xFFFF, device = 0, subVendor = 0xFFFF;
};

Answer Reference(const std::vector<Rec>& recs, int32_t wv, int32_t wd, int32_t wsv, int32_t wsd,
                 State start) {
  Answer a{0, "", ""};
  int32_t vendor = start.vendor, device = start.device, subVendor = start.subVendor;
  bool vendorFound = false, deviceFound = false;
  for (const Rec& r : recs) {
    if (r.type == 'v') {
      if (vendorFound) break;
      vendor = r.id;
      device = 0;
      subVendor = 0xFFFF;
      if (r.id == wv) {
        a.vendor = r.name;
        vendorFound = true;
      }
    } else if (r.type == 'd') {
      if (deviceFound) break;
      device = r.id;
      subVendor = 0xFFFF;
      if (vendor == wv && r.id == wd) {
        a.device = r.name;
        deviceFound = true;
      }
    } else if (r.type == 'o') {
      subVendor = r.id;
      if (vendor == wv && device == wd && r.id == wsv) a.device = r.name;
    } else if (vendor == wv && device == wd && subVendor == wsv && r.id == wsd) {
      a.device = r.name;
    }
  }
  a.status = vendorFound && deviceFound ? SM_STATUS_SUCCESS : SM_STATUS_FILE_CREATE_FAILED;
  return a;
}

// Lines in front of the text: other vendors, one other vendor with many
// devices and subsystems, or half of those and a line far longer than a piece.
// *after is the hierarchy behind it: its vendors are never the wanted one.
std::string Filler(uint8_t kind, size_t bytes, uint16_t vendor, State* after) {
  std::string out;
  char line[64];
  switch (kind % 4) {
    case 1:
      std::snprintf(line, sizeof line, "V\t%04X\tother vendor\n", (vendor ^ 1u) & 0xFFFF);
      if (bytes != 0) after->vendor = (vendor ^ 1) & 0xFFFF;
      break;
    case 2:
      // One vendor, then a long stretch of lines the reader can skip whole.
      std::snprintf(line, sizeof line, "D\t0000\ty\n; note\nO\t1\tz\nS\t2\tw\n");
      if (bytes != 0) {
        char head[32];
        std::snprintf(head, sizeof head, "v\t%04X\tx\n", (vendor ^ 0x100u) & 0xFFFF);
        out = std::string(head) + line;
        *after = State{(vendor ^ 0x100) & 0xFFFF, 0, 1};
      }
      break;
    case 3:
      // Half of that stretch, then a line that the limit cuts into pieces.
      out = Filler(2, bytes / 2, vendor, after);
      out.append(bytes - bytes / 2, 'x');
      out.push_back('\n');
      return out;
    default:
      return out;
  }
  while (out.size() < bytes) out.append(line);
  return out;
}

void CheckName(const char* buf, uint32_t len, const std::string& want) {
  check(len == want.size() && len < kNameBuffer);
  check(std::memchr(buf, '\0', kNameBuffer) == buf + len);
  check(std::memcmp(buf, want.data(), len) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint16_t pick = in.ConsumeIntegral<uint16_t>();
  const uint16_t fillBytes = in.ConsumeIntegral<uint16_t>();
  uint16_t ids[4];
  for (uint16_t& id : ids) id = in.ConsumeIntegral<uint16_t>();
  std::string text = in.ConsumeRemainingBytesAsString();

  // Mostly the IDs of a record of the text and of the records above it, so
  // that lookups meet their vendor, device and subsystems.
  const std::vector<Rec> own = Records(text);
  if ((mode & 1) && !own.empty()) {
    int32_t cur[4] = {0xFFFF, 0, 0xFFFF, 0};
    const size_t stop = pick % own.size();
    for (size_t i = 0; i <= stop; ++i) {
      const Rec& r = own[i];
      const int level = r.type == 'v' ? 0 : r.type == 'd' ? 1 : r.type == 'o' ? 2 : 3;
      cur[level] = r.id;
      if (level == 0) cur[1] = 0;
      if (level <= 1) cur[2] = 0xFFFF;
    }
    for (int l = 0; l < 4; ++l)
      if (cur[l] >= 0) ids[l] = static_cast<uint16_t>(cur[l]);
  }

  // The filler holds whole lines and no wanted vendor: the reference starts
  // behind it, except for small tables, which it reads whole.
  State behind;
  const std::string filler = Filler(mode >> 1, fillBytes % 70000, ids[0], &behind);
  const Answer want = filler.size() + text.size() < 16384
                          ? Reference(Records(filler + text), ids[0], ids[1], ids[2], ids[3], {})
                          : Reference(Records(text), ids[0], ids[1], ids[2], ids[3], behind);
  text = filler + text;
  const std::string path = zkvqat_fuzz::Scratch().path("pci.ids");
  zkvqat_fuzz::writeFile(path, text);

  char* vendor = static_cast<char*>(std::malloc(kNameBuffer));
  char* device = static_cast<char*>(std::malloc(kNameBuffer));
  std::memset(vendor, 'A', kNameBuffer);
  std::memset(device, 'A', kNameBuffer);
  uint32_t vendorLen = 77;
  uint32_t deviceLen = 77;
  const uint32_t st = SuptMISCReadPCIDevFile(ids[0], ids[1], ids[2], ids[3], path.c_str(), vendor,
                                             &vendorLen, device, &deviceLen);
  check(st == want.status);
  CheckName(vendor, vendorLen, want.vendor);
  CheckName(device, deviceLen, want.device);

  if (mode & 0x80) {
    // Missing arguments: 271, the lengths that are given set to 0.
    vendorLen = deviceLen = 77;
    check(SuptMISCReadPCIDevFile(ids[0], ids[1], ids[2], ids[3], nullptr, vendor, &vendorLen,
                                 device, &deviceLen) == SM_STATUS_INVALID_PARAMETER);
    check(vendorLen == 0 && deviceLen == 0);
    vendorLen = deviceLen = 77;
    check(SuptMISCReadPCIDevFile(ids[0], ids[1], ids[2], ids[3], "", vendor, &vendorLen, device,
                                 &deviceLen) == SM_STATUS_INVALID_PARAMETER);
    check(vendorLen == 0 && deviceLen == 0 && vendor[0] == '\0' && device[0] == '\0');
  }
  std::free(vendor);
  std::free(device);
  return 0;
}
