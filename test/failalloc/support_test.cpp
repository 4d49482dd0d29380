// support_test.cpp - the support utilities, the PCI device table reader,
// the red-black tree and network identity with each of their allocations
// failing: file records, file locks, separated-value lists, a table
// lookup, tree inserts, the DNS suffix and the address list.
#include <zkvqat/ipsupt.h>
#include <zkvqat/redblacktreeheap.h>
#include <zkvqat/suptmisc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/installation.hpp"
#include "ipsupt/netns.hpp"

namespace zkvqat_test {
namespace {

// Each table entry pairs the files it needs with a body that arms one library call. The test lays
// those files out again before every run and passes the body the installation, from which it
// builds its paths. On success a body turns the result into text for t.Output; on failure several
// check that the out parameters or the tree were left in a defined state. The resolver and address
// cases also depend on the hosts entry and the network interface that the test sets up first.
struct SupportCase {
  const char* name;
  // Paths are relative to the installation's root.
  Files files;
  std::function<void(AllocTry&, const Installation&)> body;
};

void PrintTo(const SupportCase& c, std::ostream* os) {
  *os << c.name;
}

// Becomes the last part of the test name, so names must be unique and use only letters, digits and
// underscores.
std::string CaseName(const ::testing::TestParamInfo<SupportCase>& info) {
  return info.param.name;
}

// Tab-separated records with hexadecimal IDs: a D line belongs to the V line above it, and an O
// line to the D line above it. The case below looks up 0x10DE and 0x0020, so the reader has to
// pass the whole first vendor block before it meets "Second Vendor" and "Third Device".
const char kTable[] =
    "; a comment line\n"
    "V\t8086\tFirst Vendor\n"
    "D\t1229\tFirst Device\n"
    "O\t1028\tFirst Device, maker edition\n"
    "V\t10DE\tSecond Vendor\n"
    "D\t0020\tThird Device\n";

// Tree records are their own keys.
int32_t Compare(const void* key, void* data) {
  // Compared rather than subtracted, which could overflow for distant values. Keys 10 and 20 give
  // -1, 20 and 10 give 1, equal keys 0.
  const int a = *static_cast<const int*>(key);
  const int b = *static_cast<const int*>(data);
  return a < b ? -1 : a > b ? 1 : 0;
}
// Does nothing because the records are elements of g_keys, not heap blocks.
void Release(uint32_t, void*) {}
// The insert case relies on the order: the first three are put in beforehand and the fourth goes
// in with allocations failing.
int g_keys[] = {10, 20, 30, 40};

// Which of the four keys the tree holds.
std::string Keys(RedBlackTreeNode* root) {
  // Looks the keys up in the order of g_keys, so the text does not depend on the tree's shape.
  // Each key found is followed by a space, the last one too: 10, 20 and 30 give "10 20 30 ".
  std::string text;
  for (const int& k : g_keys) {
    if (SMRedBlackTreeNodeFind(root, &k, Compare) != nullptr) text += std::to_string(k) + " ";
  }
  return text;
}

const SupportCase kCases[] = {
    {"FilePropAlloc",
     {{"watched.ini", "x"}},
     [](AllocTry& t, const Installation& inst) {
       // Built before the armed call, so the string's own allocations are not among those made to
       // fail.
       const std::string path = inst.path("watched.ini");
       FileProp* p = t.Armed([&] { return FilePropAlloc(path.c_str()); });
       if (t.Ok(p != nullptr)) t.Output(p->pPathFileName);
       FilePropFree(p);
     }},
    {"SUPTMiscFileLockCreate",
     {},
     [](AllocTry& t, const Installation& inst) {
       // No file is laid out at this path; the lock is requested for a name alone.
       const std::string path = inst.path("locked.ini");
       OSSyncInfo* lock = t.Armed([&] { return SUPTMiscFileLockCreate(path.c_str()); });
       if (t.Ok(lock != nullptr)) {
         t.Output(std::to_string(SUPTMiscFileLock(lock, 0)));
         SUPTMiscFileUnLock(lock);
       }
       SUPTMiscFileLockDestroy(lock);
     }},
    {"UTF8ConvertNSVToYSV",
     {},
     [](AllocTry& t, const Installation&) {
       // Start at 9 so that the check for 0 after a failure proves the call wrote them.
       uint32_t count = 9, size = 9;
       char* text =
           t.Armed([&] { return UTF8ConvertNSVToYSV("one\0two\0three\0", ',', &count, &size); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(count) + " " + std::to_string(size));
       else
         t.Expect(count == 0 && size == 0, "the counts are not 0");
       std::free(text);
     }},
    {"UTF8ConvertXSVToYSV",
     {},
     [](AllocTry& t, const Installation&) {
       // The input below has blanks around items and an empty item between two commas, so the text
       // and both counts also record how those are treated.
       uint32_t count = 9, size = 9;
       char* text = t.Armed(
           [&] { return UTF8ConvertXSVToYSV(" one, two,,three ", ',', ';', &count, &size); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(count) + " " + std::to_string(size));
       else
         t.Expect(count == 0 && size == 0, "the counts are not 0");
       std::free(text);
     }},
    // When opening the table runs out of memory the table cannot be opened:
    // SM_STATUS_FILE_CREATE_FAILED, with no name found.
    {"SuptMISCReadPCIDevFile",
     {{"pci.tbl", kTable}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("pci.tbl");
       // Static, so they take no stack or heap space, but they keep the text of the previous run;
       // the lengths, set afresh to 99, show what this run found.
       static char vendor[SUPTMISC_PCI_LINE_MAX + 1], device[SUPTMISC_PCI_LINE_MAX + 1];
       uint32_t vendorLen = 99, deviceLen = 99;
       const uint32_t st = t.Armed([&] {
         return SuptMISCReadPCIDevFile(0x10DE, 0x0020, 0, 0, path.c_str(), vendor, &vendorLen,
                                       device, &deviceLen);
       });
       if (t.Status(st, {SM_STATUS_NO_MEMORY}, {SM_STATUS_FILE_CREATE_FAILED}))
         t.Output(std::string(vendor, vendorLen) + "/" + std::string(device, deviceLen));
       else
         t.Expect(vendorLen == 0 && deviceLen == 0, "a name was reported");
     }},
    {"RedBlackTreeDataInsert",
     {},
     [](AllocTry& t, const Installation&) {
       RedBlackTreeNode* tree = nullptr;
       // These inserts are not armed, so the call under test always meets a tree of 10, 20 and 30.
       for (int i = 0; i < 3; ++i) RedBlackTreeDataInsert(&tree, &g_keys[i], &g_keys[i], Compare);
       const int32_t st =
           t.Armed([&] { return RedBlackTreeDataInsert(&tree, &g_keys[3], &g_keys[3], Compare); });
       if (t.Status(st, {SM_STATUS_NO_MEMORY}))
         t.Output(Keys(tree));
       else
         t.Expect(Keys(tree) == "10 20 30 ", "the tree changed: " + Keys(tree));
       // Needed on both paths: even when the fourth insert fails, the tree still owns three nodes.
       RedBlackTreeDelete(&tree, 0, Release);
     }},
    {"SMRedBlackTreeNodeAlloc",
     {},
     [](AllocTry& t, const Installation&) {
       // The node's data is g_keys[0], so a successful run reports 10.
       RedBlackTreeNode* n = t.Armed([] { return SMRedBlackTreeNodeAlloc(nullptr, &g_keys[0]); });
       if (t.Ok(n != nullptr)) t.Output(std::to_string(*static_cast<int*>(n->pData)));
       SMRedBlackTreeNodeFree(n);
     }},
    // The host is node1 (see installation.hpp).  Running out of memory in the
    // C library's resolver, the name does not resolve: -1.
    {"GetDNSSuffixName",
     {},
     [](AllocTry& t, const Installation&) {
       char buf[64];
       uint32_t size = sizeof buf;
       const int32_t st = t.Armed([&] { return GetDNSSuffixName(buf, &size); });
       if (t.Status(st, {SM_STATUS_NO_MEMORY}, {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(buf) + " " + std::to_string(size));
     }},
    // The interface list comes from the C library: -1 without it.
    {"GetIPAddrStrList",
     {},
     [](AllocTry& t, const Installation&) {
       // The count goes in as the number of slots and is reported afterwards. Slot 0 is read on
       // success, which relies on the interface the test creates having an address.
       IPAddrStrSlot list[4];
       uint32_t count = 4;
       const int32_t st = t.Armed([&] { return GetIPAddrStrList(0, &count, list); });
       if (t.Status(st, {}, {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(list[0]) + " " + std::to_string(count));
     }},
};

class Support : public ::testing::TestWithParam<SupportCase> {};

TEST_P(Support, EveryAllocationFailingInTurn) {
  const Installation inst;
  // Turns a failed attach in the constructor, which is only an EXPECT, into a stop.
  ASSERT_FALSE(::testing::Test::HasFailure());
  // Gives node1 a full name with a domain part, which the DNS suffix case needs.
  WriteHosts("10.9.8.7 node1.lab.example node1\n");
  // One running interface with an address, once per process.
  static const bool made = [] {
    // The interface outlives a single test, so the static initialiser keeps later cases in the
    // same process from making v0 a second time.
    MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
    return true;
  }();
  ASSERT_TRUE(made);
  const SupportCase& c = GetParam();
  // The lambda adds the installation to the one-argument form the runner calls; it holds inst and
  // c by reference, and both live until the runs are over.
  RunFailingEachAllocation(
      c.name, [&](AllocTry& t) { c.body(t, inst); }, inst.Options(c.files));
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Support, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
