// The PCI device table reader's skipping of lines under vendors nobody asked
// for: lines around the piece limit, pairs of "V" and a tab that start no
// line, the ID forms the skipping has to read as the exact path does, and
// random tables checked against a plain line-by-line reader written here
// from the table rules (fgets with the line limit, sscanf "%04X").  Each
// lookup is made on the table file and on a FIFO fed in chunks of random
// sizes, so the reads end at other places.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/suptmisc.h>

namespace {

// A piece of the table holds at most this many bytes, its line feed included, so a text line of
// kLimit - 1 characters still fits in one piece.
constexpr size_t kLimit = SUPTMISC_PCI_LINE_MAX;
constexpr uint32_t kMissing = SM_STATUS_FILE_CREATE_FAILED;

// The lengths are kept beside the names because the reader reports them through separate outputs;
// a right name with a wrong length has to count as a mismatch.
struct Result {
  uint32_t status;
  std::string vendor, device;
  uint32_t vendorLen, deviceLen;

  bool operator==(const Result& o) const {
    return status == o.status && vendor == o.vendor && device == o.device &&
           vendorLen == o.vendorLen && deviceLen == o.deviceLen;
  }
};

std::ostream& operator<<(std::ostream& os, const Result& r) {
  return os << "{status " << r.status << ", vendor \"" << r.vendor << "\" (" << r.vendorLen
            << "), device \"" << r.device << "\" (" << r.deviceLen << ")}";
}

struct Want {
  uint16_t vendor, device, subVendor, subDevice;
};

#if defined(ZKVQAT_PCI_FORCE_FEATURE)
// A copy of the reader fixed to a kernel whose instructions the processor
// lacks cannot run here.
class ForcedKernelCheck : public ::testing::Environment {
 public:
  // A skip in the global set-up keeps the tests from starting at all, so none of them reaches an
  // instruction the processor would refuse.
  void SetUp() override {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports(ZKVQAT_PCI_FORCE_FEATURE))
      GTEST_SKIP() << "the processor lacks " << ZKVQAT_PCI_FORCE_FEATURE;
  }
};
::testing::Environment* const gForcedKernelCheck =
    ::testing::AddGlobalTestEnvironment(new ForcedKernelCheck);
#endif

std::ostream& operator<<(std::ostream& os, const Want& w) {
  return os << std::hex << w.vendor << " " << w.device << " " << w.subVendor << " " << w.subDevice
            << std::dec;
}

// The table read one line at a time, as the rules put it.
Result Reference(const std::string& table, const Want& w) {
  // The status stays kMissing unless the loop finds both the vendor and the device.
  Result r{kMissing, "", "", 0, 0};
  // fmemopen may refuse a size of zero, so an empty table is answered before it is called.
  if (table.empty()) return r;
  FILE* f = fmemopen(const_cast<char*>(table.data()), table.size(), "rb");
  // The status ~0u and the text in the vendor field make a failed set-up show up as a readable
  // mismatch instead of passing for a missing entry.
  if (f == nullptr) return {~0u, "fmemopen failed", "", 0, 0};
  // fgets stores at most size - 1 characters, so the extra byte for the terminator lets a piece
  // have exactly kLimit bytes.
  std::vector<char> line(kLimit + 1);
  int32_t vendor = 0xFFFF, device = 0, subVendor = 0xFFFF;
  bool vendorFound = false, deviceFound = false;
  while (std::fgets(line.data(), static_cast<int>(line.size()), f) != nullptr) {
    // Building the string from a C pointer stops at the first zero byte, so the rest of a piece
    // such as "a\0b" is dropped.
    std::string text(line.data());
    text = text.substr(0, text.find_first_of(";\r\n"));
    std::vector<std::string> fields;
    // A run of tabs counts as one separator and gives no empty field: "\t\tv\t\t8086\t\tTabbed"
    // splits into "v", "8086" and "Tabbed". Fields after the sixteenth are ignored.
    for (size_t p = 0; p < text.size() && fields.size() < 16;) {
      p = text.find_first_not_of('\t', p);
      if (p == std::string::npos) break;
      const size_t e = std::min(text.find('\t', p), text.size());
      fields.push_back(text.substr(p, e - p));
      p = e;
    }
    // A short record changes no state, so after "V\t8086" without a name the lines below still
    // belong to the vendor before it.
    if (fields.size() < 3) continue;
    unsigned value = 0;
    // The width of four counts a sign and a "0x" prefix: "80860" gives 0x8086, "0x8086" is read as
    // "0x80" and gives 0x0080, and "-1" is masked to 0xFFFF. Text that is no number gives -1,
    // which equals no 16-bit ID asked for.
    const int32_t id = std::sscanf(fields[1].c_str(), "%04X", &value) == 1
                           ? static_cast<int32_t>(value & 0xFFFF)
                           : -1;
    const std::string& name = fields[2];
    const char* type = fields[0].c_str();
    if (strcasecmp(type, "V") == 0) {
      // Once the vendor is found, the next vendor record ends its section, whatever its ID, and
      // with it the search.
      if (vendorFound) break;
      vendor = id;
      device = 0;
      // Without an "O" record above it, an "S" record is compared as if its subvendor were 0xFFFF,
      // so it can match only a lookup that asks for that value.
      subVendor = 0xFFFF;
      if (id == w.vendor) {
        r.vendor = name;
        vendorFound = true;
      }
    } else if (strcasecmp(type, "D") == 0) {
      // The search runs on after the device is found, because the "O" and "S" records below it may
      // still replace the name; the next device record ends it.
      if (deviceFound) break;
      device = id;
      subVendor = 0xFFFF;
      if (vendor == w.vendor && id == w.device) {
        r.device = name;
        deviceFound = true;
      }
    } else if (strcasecmp(type, "O") == 0) {
      subVendor = id;
      // A subvendor match overwrites the device's name, and a subdevice match below overwrites it
      // again, so the most specific record that matches gives the answer. Neither sets
      // deviceFound.
      if (vendor == w.vendor && device == w.device && id == w.subVendor) r.device = name;
    } else if (strcasecmp(type, "S") == 0) {
      if (vendor == w.vendor && device == w.device && subVendor == w.subVendor && id == w.subDevice)
        r.device = name;
    }
  }
  std::fclose(f);
  r.vendorLen = static_cast<uint32_t>(r.vendor.size());
  r.deviceLen = static_cast<uint32_t>(r.device.size());
  // A name that was found stays in the result even when the status is kMissing, for example the
  // vendor's when its device is not listed.
  r.status = vendorFound && deviceFound ? 0 : kMissing;
  return r;
}

// Write has to come before the lookups: LookupFile reads the file it makes, and LookupFifo sends
// the copy it keeps in table_.
class PciScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char dir[] = "/tmp/zkvqat-pciscan.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_ = dir_ + "/table";
    fifo_ = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    std::remove(file_.c_str());
    std::remove(fifo_.c_str());
    // rmdir removes only an empty directory, so the table and the FIFO go first.
    rmdir(dir_.c_str());
  }

  void Write(const std::string& table) {
    table_ = table;
    FILE* f = std::fopen(file_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(table.data(), 1, table.size(), f);
    std::fclose(f);
  }

  static Result Lookup(const std::string& path, const Want& w) {
    std::vector<char> vendor(kLimit + 1, 'X'), device(kLimit + 1, 'X');
    // The lengths start at 99 so that a miss, for which 0 is expected, shows whether the reader
    // sets them when it finds nothing.
    uint32_t vlen = 99, dlen = 99;
    const uint32_t status =
        SuptMISCReadPCIDevFile(w.vendor, w.device, w.subVendor, w.subDevice, path.c_str(),
                               vendor.data(), &vlen, device.data(), &dlen);
    return {status, vendor.data(), device.data(), vlen, dlen};
  }

  Result LookupFile(const Want& w) const { return Lookup(file_, w); }

  // The table written into the FIFO by a child in chunks of sizes up to
  // maxChunk; the reader may stop early, so the child ignores a closed pipe.
  Result LookupFifo(const Want& w, unsigned seed, size_t maxChunk) const {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      // With the signal ignored, a write after the reader has closed fails with EPIPE, the loop
      // ends and the child exits with 0. Otherwise the signal would kill the child and the lookup
      // would be reported as "writer failed".
      signal(SIGPIPE, SIG_IGN);
      // Opening a FIFO for writing waits until the parent's lookup opens it for reading, so the
      // two need no other synchronisation.
      const int fd = open(fifo_.c_str(), O_WRONLY);
      if (fd < 0) _exit(1);
      std::mt19937 rng(seed);
      for (size_t at = 0; at < table_.size();) {
        // The size is at least 1 and at most what is left. A write may take less than asked for,
        // so the position moves on by what was really written.
        const size_t n = std::min<size_t>(1 + rng() % maxChunk, table_.size() - at);
        const ssize_t done = write(fd, table_.data() + at, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        at += static_cast<size_t>(done);
      }
      close(fd);
      // _exit leaves without running the exit handlers and static destructors the child inherited
      // from the test process.
      _exit(0);
    }
    if (pid < 0) return {~0u, "fork failed", "", 0, 0};
    const Result r = Lookup(fifo_, w);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {~0u, "writer failed", "", 0, 0};
    return r;
  }

  std::string dir_, file_, fifo_, table_;
};

// Enough device lines under a vendor nobody asks for that the skipping runs
// over several of its windows before the case's own lines.
std::string SkippedVendor() {
  // These 400 lines come to about 10 KB and include a device 0001, the ID the cases ask for, so a
  // reader that loses track of the current vendor would return "Skipped device 1".
  std::string s = "; table\nV\t1111\tSkipped vendor\n";
  for (unsigned d = 0; d < 400; ++d) {
    char line[64];
    std::snprintf(line, sizeof line, "D\t%04X\tSkipped device %u\n", d, d);
    s += line;
  }
  return s;
}

struct ScanCase {
  const char* what;
  std::string lines;  // after SkippedVendor()
  uint16_t vendor;
  uint32_t status;
  const char* vendorName;
  const char* deviceName;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.what;
}

class PciScanCases : public PciScan, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(PciScanCases, SkippingKeepsTheLineRules) {
  const ScanCase& c = GetParam();
  // The closing vendor also has a device 0001. A case that expects a miss therefore fails if the
  // search drifts into this section.
  Write(SkippedVendor() + c.lines + "V\t2222\tLater vendor\nD\t0001\tLater device\n");
  const Want w{c.vendor, 0x0001, 0xFFFF, 0xFFFF};
  const Result want{c.status, c.vendorName, c.deviceName,
                    static_cast<uint32_t>(std::strlen(c.vendorName)),
                    static_cast<uint32_t>(std::strlen(c.deviceName))};
  // The expected values are first checked against Reference, so a mistake in a case is told apart
  // from one in the reader.
  EXPECT_EQ(Reference(table_, w), want) << "the reference reader disagrees with the case";
  EXPECT_EQ(LookupFile(w), want);
  EXPECT_EQ(LookupFifo(w, 1, 3000), want);
}

const std::string kDevice = "D\t0001\tDevice\n";

// The limit cases follow from where a piece ends. After kLimit - 1 fillers the first piece takes
// the "V" too, and the next holds only "8086" and "Hidden", one field too few. After kLimit + 1
// the second piece starts with "xV", which is no type. The record "V\t8086\tX\n" has 9 bytes, so
// kLimit - 9 leading tabs just let it fit, while with kLimit - 7 the name falls into the next
// piece.
INSTANTIATE_TEST_SUITE_P(
    SuptMISCReadPCIDevFile, PciScanCases,
    ::testing::Values(
        // A line longer than the limit is read in pieces; a piece that
        // starts with a vendor record is one, wherever it lies in the line.
        ScanCase{"PieceAtTheLimitIsAVendorLine",
                 std::string(kLimit, 'x') + "V\t8086\tHidden\n" + kDevice, 0x8086, 0, "Hidden",
                 "Device"},
        ScanCase{"ThirdPieceIsAVendorLine",
                 std::string(2 * kLimit, 'x') + "V\t8086\tHidden\n" + kDevice, 0x8086, 0, "Hidden",
                 "Device"},
        ScanCase{"OneShortOfTheLimitStaysText",
                 std::string(kLimit - 1, 'x') + "V\t8086\tHidden\n" + kDevice, 0x8086, kMissing, "",
                 ""},
        ScanCase{"OnePastTheLimitStaysText",
                 std::string(kLimit + 1, 'x') + "V\t8086\tHidden\n" + kDevice, 0x8086, kMissing, "",
                 ""},
        ScanCase{"IDFieldAcrossTheLimit",
                 "V\t" + std::string(kLimit - 2, 'x') + "V\t8086\tHidden\n" + kDevice, 0x8086, 0,
                 "Hidden", "Device"},
        ScanCase{"LongWholeLineBefore",
                 std::string(kLimit - 1, 'x') + "\nV\t8086\tFound\n" + kDevice, 0x8086, 0, "Found",
                 "Device"},
        ScanCase{"LongLinesOfPairsBefore",
                 std::string(6000, 'y') + "\tV\t8086\tno\n" + std::string(7000, '\t') + "z\n" +
                     "V\t8086\tFound\n" + kDevice,
                 0x8086, 0, "Found", "Device"},
        // Leading tabs count towards the limit.
        ScanCase{"LeadingTabsUpToTheLimit",
                 std::string(kLimit - 9, '\t') + "V\t8086\tX\n" + kDevice, 0x8086, 0, "X",
                 "Device"},
        ScanCase{"LeadingTabsPastTheLimit",
                 std::string(kLimit - 7, '\t') + "V\t8086\tX\n" + kDevice, 0x8086, kMissing, "",
                 ""},
        ScanCase{"LeadingTabs", "\t\t\tv\t\t8086\t\tTabbed\n" + kDevice, 0x8086, 0, "Tabbed",
                 "Device"},
        // "V" and a tab inside a line start no record.
        ScanCase{"PairInsideAName",
                 "V\t3333\tName\tV\t8086\tNot a vendor\nD\t0001\tV\t8086\tNor this\n" + kDevice,
                 0x8086, kMissing, "", ""},
        ScanCase{"PairAfterText", "D\t0002\txV\t8086\tname\nO\t0003\t V\t8086\tname\n" + kDevice,
                 0x8086, kMissing, "", ""},
        ScanCase{"PairInAComment", "D\t0004\tname;\tV\t8086\tcommented\n; V\t8086\tToo\n" + kDevice,
                 0x8086, kMissing, "", ""},
        ScanCase{"PairAfterCarriageReturn", "D\t0005\tname\r\tV\t8086\tafter CR\n" + kDevice,
                 0x8086, kMissing, "", ""},
        // IDs read as "%04X" reads them.
        ScanCase{"LowerCaseID", "V\t80a6\tLower\n" + kDevice, 0x80A6, 0, "Lower", "Device"},
        ScanCase{"FiveDigitID", "V\t80860\tFive digits\n" + kDevice, 0x8086, 0, "Five digits",
                 "Device"},
        ScanCase{"PrefixedID", "V\t0x8086\tPrefixed\n" + kDevice, 0x0080, 0, "Prefixed", "Device"},
        ScanCase{"BlankBeforeID", "V\t 808\tBlank\n" + kDevice, 0x0808, 0, "Blank", "Device"},
        ScanCase{"SignedID", "V\t-1\tMinus one\n" + kDevice, 0xFFFF, 0, "Minus one", "Device"},
        ScanCase{"IDOfOtherDigits", "V\t8085\tOther\nV\t8087\tOther\nV\tzz\tNone\n" + kDevice,
                 0x8086, kMissing, "", ""},
        ScanCase{"VendorWithTwoFields", "V\t8086\n" + kDevice + "V\t8086\tThree\n" + kDevice,
                 0x8086, 0, "Three", "Device"}),
    [](const auto& info) { return std::string(info.param.what); });

// One random line of fields, tabs, comments, carriage returns and now and
// then a zero byte, or a long line around the piece limit.
std::string RandomLine(std::mt19937& rng) {
  auto pick = [&](const std::vector<const char*>& v) { return v[rng() % v.size()]; };
  // Repeated entries set the odds: 4 of the 17 are vendor records in either case. "VV" and "D "
  // must not be taken for "V" and "D", and an empty type makes the ID the first field.
  static const std::vector<const char*> kTypes = {"V", "V", "V", "v", "D", "D",  "D", "d", "O",
                                                  "o", "S", "S", "s", "X", "VV", "",  "D "};
  // Several spellings give the same ID: "12", "0x12" and " 12" all read as 0x0012, and "12345"
  // reads as 0x1234. An empty ID lets the tabs around it merge, so the name moves into its place.
  static const std::vector<const char*> kIDs = {
      "0001", "0001", "0002", "0002",  "8086", "8086", "80a6", "80A6", "12", "0x12", " 12",
      "+1",   "-1",   "zz",   "12345", "FFFF", "0",    "",     "0x",   "x1", "000",  "1 2"};
  // The entry with a zero byte needs std::string with a length; from a plain literal it would end
  // after "a".
  static const std::vector<std::string> kNameBits = {"name",        " ",
                                                     "V",           "v",
                                                     "\tV\t0001\t", "\tv\t8086\t",
                                                     ";",           ";V\t8086\tx",
                                                     "\r",          "\t",
                                                     "\t\t",        "Dev",
                                                     "0001",        "\nV\t0002\tinner\n",
                                                     "\n",          std::string("a\0b", 3)};
  std::string line;
  if (rng() % 60 == 0) {
    static const size_t kLengths[] = {4000,   4095,       4096,       4097,
                                      8191,   8192,       8300,       kLimit - 1,
                                      kLimit, kLimit + 1, 2 * kLimit, 2 * kLimit + 3};
    const size_t len = kLengths[rng() % (sizeof kLengths / sizeof kLengths[0])];
    const char fill = "x\t ;V"[rng() % 5];
    line.assign(len, fill);
    // After a filler of kLimit or 2 * kLimit bytes the record added here starts a new piece and
    // counts; after most other lengths it is text within one.
    if (rng() % 2)
      line += pick({"V\t0001\tHidden", "v\t8086\tHidden", "D\t0001\tHidden", "\tV\t0002\tHidden",
                    "S\t0001\tHidden"});
    return line + "\n";
  }
  if (rng() % 8 == 0) line.append(1 + rng() % 3, '\t');
  line += pick(kTypes);
  line.append(1 + rng() % 2, '\t');
  line += pick(kIDs);
  // One line in twelve gets no name and so usually has too few fields to be a record.
  if (rng() % 12 != 0) {
    line.append(1 + rng() % 2, '\t');
    const unsigned bits = 1 + rng() % 4;
    for (unsigned k = 0; k < bits; ++k) line += kNameBits[rng() % kNameBits.size()];
  }
  line += pick({"\n", "\n", "\n", "\n", "\r\n", ";c\n", "\t\n"});
  return line;
}

TEST_F(PciScan, RandomTablesAnswerAsTheLineByLineReader) {
  // The fixed seed repeats the same tables and lookups on each run, so the table and lookup in a
  // failure message are enough to find the case again.
  std::mt19937 rng(20240611);
  static const uint16_t kVendors[] = {0x0001, 0x0002, 0x8086, 0x80A6, 0x0012, 0xFFFF, 0x1234};
  static const uint16_t kOthers[] = {0x0001, 0x0002, 0x8086, 0x0012, 0x0000, 0xFFFF};
  auto other = [&] { return kOthers[rng() % (sizeof kOthers / sizeof kOthers[0])]; };
  for (unsigned t = 0; t < 40; ++t) {
    std::string table;
    // Mostly small tables; every fourth crosses several read blocks.
    const size_t size = t % 4 == 3 ? 150000 + rng() % 100000 : 200 + rng() % 30000;
    while (table.size() < size) table += RandomLine(rng);
    // Each random line ends with a line feed, so this removes just that byte and leaves the last
    // line unterminated.
    if (rng() % 3 == 0) table.pop_back();  // no line feed at the end
    Write(table);
    for (unsigned k = 0; k < 8; ++k) {
      // Braced initialisers are evaluated from left to right, so the order of the random draws,
      // and with it the lookup, is fixed.
      const Want w{kVendors[rng() % (sizeof kVendors / sizeof kVendors[0])], other(), other(),
                   other()};
      const Result want = Reference(table, w);
      ASSERT_EQ(LookupFile(w), want) << "table " << t << ", lookup " << w;
      // Every second lookup also goes through the FIFO, by turns in chunks of up to 70000 and up
      // to 700 bytes. The seed t * 8 + k differs for each, as k stays below 8.
      if (k % 2 == 0) {
        ASSERT_EQ(LookupFifo(w, t * 8 + k, k % 4 == 0 ? 70000 : 700), want)
            << "table " << t << " through a FIFO, lookup " << w;
      }
    }
  }
}

}  // namespace
