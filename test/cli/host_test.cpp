// host_test.cpp - the tool's "host" command in a test's own UTS and network
// namespaces: the host name, the addresses of its running interfaces and the
// DNS suffix, and what it says when any of them is missing.
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "cli/json_check.hpp"
#include "cli/run_tool.hpp"
#include "ipsupt/netns.hpp"
#include "support/child.hpp"

namespace {

using zkvqat_test::MakeVeth;
using zkvqat_test::Result;
using zkvqat_test::RunTool;

// Runs the tool as a process and compares its output, error text and exit status with exact
// expectations. A test first sets the host name, the hosts file and the veth pairs it needs; these
// stay in force for the rest of that test, so later runs change just the part under study. Runs
// without the raw-socket privilege happen in a child, so the test process itself keeps it. JSON is
// compared in canonical form.
constexpr char kScratch[] = "/tmp";

TEST(HostCommand, PrintsNameAddressesAndSuffix) {
  zkvqat_test::SetHostName("node1");
  // The first name after the address is the canonical one; the suffix is what follows its first
  // dot.
  zkvqat_test::WriteHosts("10.1.2.3 node1.lab.example node1\n");
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  MakeVeth("w0", "10.4.5.6/24", true, "w1", "", false);  // not running: not listed
  // Made last, so listed after v0.
  MakeVeth("x0", "192.168.200.254/24", true, "x1", "", true);
  const Result r = RunTool(kScratch, {"host"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "host name: node1\n"
            "address: 10.1.2.3\n"
            "address: 192.168.200.254\n"
            "dns suffix: lab.example\n");
}

TEST(HostCommand, SaysWhatIsMissing) {
  zkvqat_test::WriteHosts("10.1.2.3 plain\n");
  // "plain" resolves to a name without a dot, "nowhere" has no entry, and the last name has 64
  // characters, the most Linux accepts for a host name. No interface is made here, so the address
  // line reads "(none)".
  const struct {
    const char* host;
    const char* suffixLine;
  } cases[] = {
      {"plain", "dns suffix: (none)\n"},
      {"nowhere", "dns suffix: (the host name does not resolve)\n"},
      {"h123456789012345678901234567890123456789012345678901234567890123",
       "dns suffix: (the host name is too long to resolve)\n"},
  };
  for (const auto& c : cases) {
    zkvqat_test::SetHostName(c.host);
    const Result r = RunTool(kScratch, {"host"});
    // A missing answer is part of the report, not a failure.
    EXPECT_EQ(r.exit, 0) << c.host << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.host;
    EXPECT_EQ(r.out, std::string("host name: ") + c.host + "\naddress: (none)\n" + c.suffixLine);
  }
}

TEST(HostCommand, WithoutThePacketSocketPrivilegeItGoesOn) {
  zkvqat_test::SetHostName("node1");
  zkvqat_test::WriteHosts("10.1.2.3 node1.lab.example node1\n");
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  Result r;
  // The child works on its own copy of r, so the checks must run there and reach the parent as the
  // exit status.
  const int status = zkvqat_test::RunInChild([&] {
    CHILD_CHECK(zkvqat_test::DropNetRaw());
    r = RunTool(kScratch, {"host"});
    CHILD_CHECK(r.exit == 0);
    CHILD_CHECK(r.out ==
                "host name: node1\n"
                "address: (unavailable)\n"
                "dns suffix: lab.example\n");
    CHILD_CHECK(r.err.find("CAP_NET_RAW") != std::string::npos);
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zkvqat_test::DescribeStatus(status);
}

// --json gives the same answers as one object: null for what could not be
// had, an empty list or suffix for what is not there.
TEST(HostCommand, JsonGivesTheSameAnswers) {
  zkvqat_test::SetHostName("node1");
  // The second entry serves the "plain" case further down; its address differs from v0's because
  // the list comes from the interfaces, not from the hosts file.
  zkvqat_test::WriteHosts("10.1.2.3 node1.lab.example node1\n10.1.2.4 plain\n");
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  MakeVeth("x0", "192.168.200.254/24", true, "x1", "", true);
  Result r = RunTool(kScratch, {"host", "--json"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zkvqat_test::CanonicalJson(kScratch, r.out),
            R"({"addresses": ["10.1.2.3", "192.168.200.254"], "dns_suffix": "lab.example", )"
            R"("host_name": "node1"})")
      << r.out;

  // An empty suffix means the name resolved without a domain; null means it did not resolve.
  const struct {
    const char* host;
    const char* suffix;
  } cases[] = {{"plain", "\"\""}, {"nowhere", "null"}};
  for (const auto& c : cases) {
    zkvqat_test::SetHostName(c.host);
    r = RunTool(kScratch, {"host", "--json"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(zkvqat_test::CanonicalJson(kScratch, r.out),
              std::string(R"({"addresses": ["10.1.2.3", "192.168.200.254"], "dns_suffix": )") +
                  c.suffix + R"(, "host_name": ")" + c.host + "\"}")
        << r.out;
  }

  // Without the packet socket the list is null and the reason on stderr.
  zkvqat_test::SetHostName("node1");
  // The name is node1 again, so the suffix is known and only the address list turns null.
  const int status = zkvqat_test::RunInChild([&] {
    CHILD_CHECK(zkvqat_test::DropNetRaw());
    r = RunTool(kScratch, {"host", "--json"});
    CHILD_CHECK(r.exit == 0);
    CHILD_CHECK(zkvqat_test::CanonicalJson(kScratch, r.out) ==
                R"({"addresses": null, "dns_suffix": "lab.example", "host_name": "node1"})");
    CHILD_CHECK(r.err.find("CAP_NET_RAW") != std::string::npos);
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zkvqat_test::DescribeStatus(status);
}

TEST(HostCommand, HelpAndUsage) {
  const Result help = RunTool(kScratch, {"host", "--help"});
  EXPECT_EQ(help.exit, 0);
  // rfind from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(help.out.rfind("usage: zkvqat host", 0), 0u) << help.out;
  const Result bad = RunTool(kScratch, {"host", "--json", "extra"});
  // A usage error exits with 2 and keeps standard output empty, even though --json was accepted
  // before the extra word.
  EXPECT_EQ(bad.exit, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("unexpected argument \"extra\""), std::string::npos) << bad.err;
}

}  // namespace
