// The PCI device table reader: line rules, the hierarchy of records, where
// the reading stops, and the status codes for bad input.  Each case writes
// its own table file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/suptmisc.h>

namespace {

// A name comes from one piece of a line, at most SUPTMISC_PCI_LINE_MAX characters, so one byte
// more leaves room for the terminating zero.
constexpr size_t kNameBuffer = SUPTMISC_PCI_LINE_MAX + 1;

// What one lookup gave back. The names are copied up to their first zero byte while the lengths
// are kept as the reader reported them, so a test can check one against the other.
struct Found {
  uint32_t status;
  std::string vendor, device;
  uint32_t vendorLen, deviceLen;
};

// Gives a test its own temporary table file. A test calls Write and then Lookup, and may repeat
// the pair; path_ is the state that links them.
class PciTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zkvqat-pci.XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    // The file was created to reserve a unique name; Write opens it again by path, so this
    // descriptor is not kept.
    close(fd);
    path_ = tmpl;
  }
  // The result is ignored because BadArgumentsAndMissingFile removes the file itself before this
  // runs.
  void TearDown() override { std::remove(path_.c_str()); }

  void Write(const std::string& text) {
    // Mode "w" empties the file first, so a second Write in the same test replaces the earlier
    // table instead of adding to it.
    FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The length comes from the string and not from a terminator, so a table with a zero byte in
    // it reaches the file whole.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  // The default subsystem 0xFFFF/0xFFFF matches no O line in the tables used here, so a call with
  // two IDs asks for the plain device name.
  Found Lookup(uint16_t v, uint16_t d, uint16_t sv = 0xFFFF, uint16_t sd = 0xFFFF) {
    // The buffers start full of 'X' without a terminator. An expected "" therefore holds only if
    // the reader writes the zero itself, also when it finds nothing.
    std::vector<char> vendor(kNameBuffer, 'X'), device(kNameBuffer, 'X');
    uint32_t vlen = 99, dlen = 99;
    const uint32_t status = SuptMISCReadPCIDevFile(v, d, sv, sd, path_.c_str(), vendor.data(),
                                                   &vlen, device.data(), &dlen);
    return {status, vendor.data(), device.data(), vlen, dlen};
  }

  std::string path_;
};

// V opens a vendor, D a device below it, O a subsystem vendor below the device and S a subsystem
// device below the O line. For 8086, 1229, 1028, 0002 the search goes down all four levels and
// ends at "First Device, maker board 2". Device 1230 has no O lines.
const std::string kTable =
    "; a comment line\n"
    "V\t8086\tFirst Vendor\n"
    "D\t1229\tFirst Device\n"
    "O\t1028\tFirst Device, maker edition\n"
    "S\t0001\tFirst Device, maker board 1\n"
    "S\t0002\tFirst Device, maker board 2\n"
    "O\t103C\tFirst Device, other edition\n"
    "D\t1230\tSecond Device\n"
    "V\t10DE\tSecond Vendor\n"
    "D\t0020\tThird Device\n";

// The field what also becomes the test's name, so it must be unique within the suite and made of
// characters that GoogleTest accepts in names.
struct LookupCase {
  const char* what;
  uint16_t v, d, sv, sd;
  uint32_t status;
  const char* vendor;
  const char* device;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookupCase. Without it a failing case is printed as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.what;
}

class PciLookups : public PciTable, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(PciLookups, GiveTheMostSpecificName) {
  const LookupCase& c = GetParam();
  Write(kTable);
  const Found f = Lookup(c.v, c.d, c.sv, c.sd);
  EXPECT_EQ(f.status, c.status);
  EXPECT_EQ(f.vendor, c.vendor);
  // The reported length leaves out the terminating zero: "First Vendor" counts 12.
  EXPECT_EQ(f.vendorLen, std::string(c.vendor).size());
  EXPECT_EQ(f.device, c.device);
  EXPECT_EQ(f.deviceLen, std::string(c.device).size());
}

// LaterDevice passes 1028 and 1, which do exist in the table, but below device 1229; for 1230 the
// device name has to come back. SubsystemVendorOnly has no S line for 7777 and falls back to the
// name of its O line. When just the device is missing, the call fails but the vendor name is still
// delivered.
INSTANTIATE_TEST_SUITE_P(
    SuptMISCReadPCIDevFile, PciLookups,
    ::testing::Values(
        LookupCase{"Device", 0x8086, 0x1229, 0, 0, 0, "First Vendor", "First Device"},
        LookupCase{"LaterDevice", 0x8086, 0x1230, 0x1028, 1, 0, "First Vendor", "Second Device"},
        LookupCase{"SecondVendor", 0x10DE, 0x0020, 0, 0, 0, "Second Vendor", "Third Device"},
        LookupCase{"SubsystemVendorOnly", 0x8086, 0x1229, 0x1028, 0x7777, 0, "First Vendor",
                   "First Device, maker edition"},
        LookupCase{"SubsystemDevice", 0x8086, 0x1229, 0x1028, 0x0002, 0, "First Vendor",
                   "First Device, maker board 2"},
        // The S lines belong to the O line above them only.
        LookupCase{"SubsystemDeviceOfOtherVendor", 0x8086, 0x1229, 0x103C, 0x0001, 0,
                   "First Vendor", "First Device, other edition"},
        LookupCase{"DeviceOfOtherVendor", 0x10DE, 0x1229, 0, 0, SM_STATUS_FILE_CREATE_FAILED,
                   "Second Vendor", ""},
        LookupCase{"DeviceMissing", 0x8086, 0x4444, 0, 0, SM_STATUS_FILE_CREATE_FAILED,
                   "First Vendor", ""},
        LookupCase{"VendorMissing", 0x1234, 0x1229, 0, 0, SM_STATUS_FILE_CREATE_FAILED, "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

// The table is a std::string, built with an explicit length in ZeroByteEndsTheLine, because a
// plain C string would end at the zero byte.
struct LineCase {
  const char* what;
  std::string table;
  uint16_t v, d;
  uint32_t status;
  const char* vendor;
  const char* device;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.what;
}

class PciLines : public PciTable, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PciLines, FollowTheLineRules) {
  const LineCase& c = GetParam();
  Write(c.table);
  // The subsystem is fixed at 1111/2222. Tables with matching O and S lines yield those names; the
  // others yield the device name.
  const Found f = Lookup(c.v, c.d, 0x1111, 0x2222);
  EXPECT_EQ(f.status, c.status);
  EXPECT_EQ(f.vendor, c.vendor);
  EXPECT_EQ(f.vendorLen, std::string(c.vendor).size());
  EXPECT_EQ(f.device, c.device);
  EXPECT_EQ(f.deviceLen, std::string(c.device).size());
}

// A record that is not found has the same status as a file that cannot be opened.
constexpr uint32_t kMissing = SM_STATUS_FILE_CREATE_FAILED;

// Runs of tabs count as one separator, so a trailing tab adds no field and "V\t10DE\t" still has
// two. IDs are hexadecimal and at most four digits are read: "12345" is found as 0x1234 and "12zz"
// as 0x0012. In StopsAtNextVendor the second 8086 record does have the device, yet the result is
// kMissing because the search ended at 10DE.
INSTANTIATE_TEST_SUITE_P(
    SuptMISCReadPCIDevFile, PciLines,
    ::testing::Values(
        LineCase{"SpacesAreNoSeparators", "V 8086 Vendor\nD\t1229\tDevice\n", 0x8086, 0x1229,
                 kMissing, "", ""},
        LineCase{"LowerCaseTypes", "v\t8086\tVendor\nd\t1229\tDevice\no\t1111\tSub\n", 0x8086,
                 0x1229, 0, "Vendor", "Sub"},
        LineCase{"LowerCaseSubsystemDevice",
                 "V\t8086\tVendor\nD\t1229\tDevice\nO\t1111\tSub\n"
                 "s\t2222\tSubDev\n",
                 0x8086, 0x1229, 0, "Vendor", "SubDev"},
        LineCase{"NameCutAtSemicolon", "V\t8086\tVen;dor\nD\t1229\tDev;ice\n", 0x8086, 0x1229, 0,
                 "Ven", "Dev"},
        LineCase{"NameCutAtFurtherField", "V\t8086\tVendor\tmore\tand more\nD\t1229\tDevice\tx\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        LineCase{"CarriageReturnLineFeed", "V\t8086\tVendor\r\nD\t1229\tDevice\r\n", 0x8086, 0x1229,
                 0, "Vendor", "Device"},
        LineCase{"LeadingTabsAndRunsOfTabs", "\t\tV\t\t\t8086\t\tVendor\n\tD\t1229\t\t\tDevice\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        LineCase{"SpacesInsideNamesStay", "V\t8086\t A  Vendor \nD\t1229\tDevice\n", 0x8086, 0x1229,
                 0, " A  Vendor ", "Device"},
        LineCase{"IDWithPrefix", "V\t0x12\tVendor\nD\t0X0a\tDevice\n", 0x0012, 0x000A, 0, "Vendor",
                 "Device"},
        LineCase{"IDShort", "V\t12\tVendor\nD\ta\tDevice\n", 0x0012, 0x000A, 0, "Vendor", "Device"},
        LineCase{"IDReadAsFourDigits", "V\t12345\tVendor\nD\tABCDE\tDevice\n", 0x1234, 0xABCD, 0,
                 "Vendor", "Device"},
        LineCase{"IDFollowedByText", "V\t12zz\tVendor\nD\t0001\tDevice\n", 0x0012, 0x0001, 0,
                 "Vendor", "Device"},
        // Lines of fewer than three fields are not records: the device
        // below still belongs to the vendor above.
        LineCase{"TwoFieldsIgnored", "V\t8086\tVendor\nV\t10DE\nV\t10DE\t\nD\t1229\tDevice\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        LineCase{"CommentHidesThirdField", "V\t8086\tVendor\nV\t10DE\t;Other\nD\t1229\tDevice\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        LineCase{"UnknownTypesIgnored",
                 "V\t8086\tVendor\nX\t1229\tNot this\nVV\t1229\tNor this\nD\t1229\tDevice\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        // A record whose ID is no number still closes the vendor above.
        LineCase{"IDThatIsNoNumber", "V\t8086\tVendor\nV\tzz\tOther\nD\t1229\tDevice\n", 0x8086,
                 0x1229, kMissing, "Vendor", ""},
        // Reading stops at the next vendor or device: later lines change
        // nothing.
        LineCase{"StopsAtNextVendor",
                 "V\t8086\tVendor\nV\t10DE\tOther\nV\t8086\tAgain\n"
                 "D\t1229\tDevice\n",
                 0x8086, 0x1229, kMissing, "Vendor", ""},
        LineCase{"StopsAtNextDevice",
                 "V\t8086\tVendor\nD\t1229\tDevice\nD\t1230\tNext\n"
                 "O\t1111\tToo late\n",
                 0x8086, 0x1229, 0, "Vendor", "Device"},
        LineCase{"LastLineWithoutLineFeed", "V\t8086\tVendor\nD\t1229\tDevice", 0x8086, 0x1229, 0,
                 "Vendor", "Device"},
        LineCase{"ZeroByteEndsTheLine", std::string("V\t8086\tVen\0dor\nD\t1229\tDevice\n", 28),
                 0x8086, 0x1229, 0, "Ven", "Device"},
        LineCase{"EmptyFile", "", 0x8086, 0x1229, kMissing, "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PciTable, LongLinesAreReadInPiecesOfTheLimit) {
  // A comment of exactly the limit: what follows on the same line is read
  // as a line of its own.
  const std::string comment = ";" + std::string(SUPTMISC_PCI_LINE_MAX - 1, 'x');
  // No line feed separates the comment from the "V", so the vendor is found only if the reader
  // starts a new piece exactly at the limit.
  Write(comment + "V\t8086\tVendor\nD\t1229\tDevice\n");
  Found f = Lookup(0x8086, 0x1229);
  EXPECT_EQ(f.status, 0u);
  EXPECT_EQ(f.vendor, "Vendor");

  // One character less, and the vendor is part of the comment.
  Write(comment.substr(1) + "V\t8086\tVendor\nD\t1229\tDevice\n");
  EXPECT_EQ(Lookup(0x8086, 0x1229).status, SM_STATUS_FILE_CREATE_FAILED);

  // The longest name a piece can hold fits the documented buffer; the rest
  // of its line is a piece of its own (here one field, ignored).
  const std::string longest(SUPTMISC_PCI_LINE_MAX - 4, 'n');
  // "V\t1\t" takes 4 characters and the name SUPTMISC_PCI_LINE_MAX - 4, which fills the piece to
  // the last character; "tail" starts the next one.
  Write("V\t1\t" + longest + "tail\nD\t2\tDevice\n");
  f = Lookup(0x0001, 0x0002);
  EXPECT_EQ(f.status, 0u);
  EXPECT_EQ(f.vendorLen, longest.size());
  EXPECT_EQ(f.vendor, longest);
  EXPECT_EQ(f.device, "Device");
}

TEST_F(PciTable, LinesAcrossReadBlocksAreWhole) {
  // Enough lines to cross the reader's blocks many times at varying places.
  std::string table;
  // The 0 to 36 dots after the vendor name vary the record length, so block edges fall in
  // different parts of a line. Vendor 1234 gets 1234 % 37 = 13 dots.
  for (unsigned v = 0; v < 4000; ++v) {
    // The longest pair of lines, a four-digit number with 36 dots, has 77 characters plus the
    // zero, so 96 bytes hold it uncut.
    char line[96];
    std::snprintf(line, sizeof line, "V\t%04X\tVendor %u%s\nD\t0001\tDevice of %u\n", v, v,
                  std::string(v % 37, '.').c_str(), v);
    table += line;
  }
  Write(table);
  // The first and last vendors and some between them; 3999 is reached only after the rest of the
  // table has been read.
  for (unsigned v : {0u, 1u, 1234u, 2047u, 3999u}) {
    const Found f = Lookup(static_cast<uint16_t>(v), 1);
    EXPECT_EQ(f.status, 0u) << v;
    EXPECT_EQ(f.vendor, "Vendor " + std::to_string(v) + std::string(v % 37, '.'));
    EXPECT_EQ(f.device, "Device of " + std::to_string(v));
  }
}

TEST_F(PciTable, BadArgumentsAndMissingFile) {
  Write(kTable);
  // The old text and the lengths of 5 make it visible whether a refused call resets its outputs.
  char vendor[kNameBuffer] = "old", device[kNameBuffer] = "old";
  uint32_t vlen = 5, dlen = 5;
  // This points into path_, so path_ must not be changed while p is in use. Removing the file
  // later does not affect it.
  const char* p = path_.c_str();
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, nullptr, vendor, &vlen, device, &dlen),
            SM_STATUS_INVALID_PARAMETER);
  // Had one length kept its 5 while the other was reset, the sum would be 5. The lengths that can
  // be reached are cleared even though another argument is refused.
  EXPECT_EQ(vlen + dlen, 0u);
  vlen = dlen = 5;
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, p, nullptr, &vlen, device, &dlen),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(vlen + dlen, 0u);
  // The vendor length is the null argument of the next call, so just the device length is set up
  // and checked.
  dlen = 5;
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, p, vendor, nullptr, device, &dlen),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(dlen, 0u);
  vlen = 5;
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, p, vendor, &vlen, nullptr, &dlen),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, p, vendor, &vlen, device, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(vlen, 0u);

  vlen = dlen = 5;
  // An empty path is refused like a null one, and not reported as a missing file; the names are
  // emptied as well.
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, "", vendor, &vlen, device, &dlen),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_STREQ(vendor, "");
  EXPECT_STREQ(device, "");
  EXPECT_EQ(vlen + dlen, 0u);

  std::remove(path_.c_str());
  // The call above left vendor empty, so it is filled again; otherwise the check for "" would pass
  // without the reader doing anything.
  std::snprintf(vendor, sizeof vendor, "old");
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, p, vendor, &vlen, device, &dlen),
            SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_STREQ(vendor, "");
  EXPECT_EQ(vlen + dlen, 0u);
  // A directory exists but cannot be read as a table, and gives the same status as a missing file.
  EXPECT_EQ(SuptMISCReadPCIDevFile(0x8086, 0x1229, 0, 0, "/tmp", vendor, &vlen, device, &dlen),
            SM_STATUS_FILE_CREATE_FAILED);
}

}  // namespace
