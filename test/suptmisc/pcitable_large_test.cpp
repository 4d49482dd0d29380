// Lookups in a large table: pci.ids (Debian's pci.ids package) converted by
// tools/pciids-to-table, checked against pci.ids read here on its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/suptmisc.h>

namespace {

// The IDs are wider than 16 bits so that 0x10000 can mark a plain device without clashing with a
// real subsystem vendor, 0xFFFF included.
struct Entry {
  unsigned vendor, device, subVendor, subDevice;  // subVendor 0x10000: none
  std::string vendorName, name;
};

// Brings a name into the form expected from the table, where ";" would cut it: "A; B " becomes "A,
// B".
std::string Clean(std::string s) {
  for (char& c : s)
    if (c == ';') c = ',';
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// The devices and subsystems of pci.ids, up to its device classes.
std::vector<Entry> ReadPciIds(const char* path) {
  std::vector<Entry> entries;
  // If the file cannot be opened, the loop ends at once and the list is empty, which the caller's
  // check on the entry count reports.
  std::ifstream in(path);
  std::string line, vendorName, deviceName;
  unsigned vendor = 0, device = 0;
  while (std::getline(in, line)) {
    // Class lines are followed by indented lines too, which would otherwise be taken for devices
    // of the last vendor.
    if (line.rfind("C ", 0) == 0) break;
    unsigned a = 0, b = 0;
    int n = 0;
    // In "1234  Name" the ID and two blanks take 6 characters, so n must be 6 and the name starts
    // at index 6. The size is checked first so that there is a name to cut out.
    if (line.size() > 6 && line[0] != '\t' && line[0] != '#' &&
        std::sscanf(line.c_str(), "%4x  %n", &a, &n) == 1 && n == 6) {
      vendor = a;
      vendorName = Clean(line.substr(6));
    } else if (line.size() > 7 && line[0] == '\t' && line[1] != '\t' &&
               std::sscanf(line.c_str() + 1, "%4x  %n", &a, &n) == 1 && n == 6) {
      // The device stays set for the subsystem lines below it, as the vendor does for its devices.
      device = a;
      deviceName = Clean(line.substr(7));
      entries.push_back({vendor, device, 0x10000, 0, vendorName, deviceName});
    } else if (line.size() > 13 && line[0] == '\t' && line[1] == '\t' &&
               std::sscanf(line.c_str() + 2, "%4x %4x  %n", &a, &b, &n) == 2 && n == 11) {
      // Two tabs, two IDs with a blank between them and two blanks make 2 + 11 = 13 characters
      // before the name.
      entries.push_back({vendor, device, a, b, vendorName, Clean(line.substr(13))});
    }
  }
  return entries;
}

TEST(PciTableLarge, ConvertedPciIdsAnswersAsPciIds) {
  if (access(ZKVQAT_PCI_IDS, R_OK) != 0) GTEST_SKIP() << ZKVQAT_PCI_IDS << " is not installed";
  // The process ID keeps test runs going on at the same time from writing to one file.
  const std::string table = "/tmp/zkvqat-pci-large." + std::to_string(getpid()) + ".tbl";
  const std::string cmd =
      std::string("sh ") + ZKVQAT_PCIIDS_TO_TABLE + " " + ZKVQAT_PCI_IDS + " > " + table;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream counted(table);
  size_t lines = 0;
  for (std::string l; std::getline(counted, l);) ++lines;
  EXPECT_GT(lines, 20000u);

  const std::vector<Entry> entries = ReadPciIds(ZKVQAT_PCI_IDS);
  ASSERT_GT(entries.size(), 20000u);
  static char vendor[SUPTMISC_PCI_LINE_MAX + 1], device[SUPTMISC_PCI_LINE_MAX + 1];
  size_t checked = 0;
  // Every 37th entry is looked up. More than 20000 entries give at least 541 lookups, which is why
  // the final check can ask for over 500.
  for (size_t i = 0; i < entries.size(); i += 37) {
    const Entry& e = entries[i];
    // A plain device has subVendor 0x10000 and is looked up with subsystem 0xFFFF/0xFFFF, so that
    // its own name is expected.
    const bool sub = e.subVendor <= 0xFFFF;
    uint32_t vlen = 0, dlen = 0;
    const uint32_t status =
        SuptMISCReadPCIDevFile(static_cast<uint16_t>(e.vendor), static_cast<uint16_t>(e.device),
                               static_cast<uint16_t>(sub ? e.subVendor : 0xFFFF),
                               static_cast<uint16_t>(sub ? e.subDevice : 0xFFFF), table.c_str(),
                               vendor, &vlen, device, &dlen);
    ASSERT_EQ(status, 0u) << std::hex << e.vendor << " " << e.device;
    EXPECT_EQ(vendor, e.vendorName);
    EXPECT_EQ(device, e.name) << std::hex << e.vendor << " " << e.device << " " << e.subVendor
                              << " " << e.subDevice;
    ++checked;
  }
  EXPECT_GT(checked, 500u);
  std::remove(table.c_str());
}

}  // namespace
