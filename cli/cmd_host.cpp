// cmd_host.cpp - zkvqat host: who this machine is on the network, as the
// library tells every program of the suite (and puts into event records).
//
// One labelled line each for the host name, every IPv4 address of a running
// interface other than the loopback, and the DNS suffix.  A machine without
// such addresses or without a suffix is no failure: those lines say so.  The
// address list needs a packet socket, which needs CAP_NET_RAW; without it the
// tool says so on standard error and goes on with the suffix.  Any other
// library failure is reported and ends the run with 1.  With --json the same
// answers come as one JSON object.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zkvqat/ipsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"
#include "json.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "host";

// The list may grow between asking for its length and reading it; a few
// rounds settle that.
constexpr int kListRounds = 4;

// What the command found.  The address list is null when it could not be
// had (the reason is on standard error), the suffix null when the host
// name does not resolve (suffixWhy says why).
struct HostInfo {
  char name[256];
  std::vector<std::string> addresses;
  bool addressesKnown = false;
  char suffix[256];
  const char* suffixWhy = nullptr;
};

// Fills the address list; false on a failure worth exit status 1.
bool ListAddresses(HostInfo& info) {
  // The count is left as it was only when the socket or the interface list
  // could not be had; no address at all gives 0.
  uint32_t count = UINT32_MAX;
  errno = 0;
  int32_t status = GetIPAddrStrList(0, &count, nullptr);
  if (status == SM_STATUS_UNSUCCESSFUL && count == UINT32_MAX) {
    const int err = errno;
    if (err == EPERM || err == EACCES)
      Fail(0, kName, "cannot list the addresses: the packet socket needs CAP_NET_RAW");
    else
      Fail(0, kName, "cannot list the addresses: %s", std::strerror(err));
    return true;
  }
  // Each round that finds more addresses than slots retries with the count it
  // reported; a list still growing after the last round fails with that status.
  for (int round = 0; round < kListRounds && status == SM_STATUS_SUCCESS; ++round) {
    auto* list = static_cast<IPAddrStrSlot*>(std::calloc(count, sizeof(IPAddrStrSlot)));
    if (list == nullptr) {
      Fail(kExitFailed, kName, "out of memory for %u addresses", count);
      return false;
    }
    uint32_t found = count;
    status = GetIPAddrStrList(0, &found, list);
    if (status == SM_STATUS_SUCCESS) {
      for (uint32_t i = 0; i < found; ++i) info.addresses.emplace_back(list[i]);
      info.addressesKnown = true;
    }
    std::free(list);
    if (status == SM_STATUS_SUCCESS) return true;
    if (status == SM_STATUS_BUFFER_TOO_SMALL && round + 1 < kListRounds) {
      count = found;
      status = SM_STATUS_SUCCESS;
    }
  }
  if (status == SM_STATUS_UNSUCCESSFUL) {
    info.addressesKnown = true;  // no address at all
    return true;
  }
  Fail(kExitFailed, kName, "cannot list the addresses: status %d", static_cast<int>(status));
  return false;
}

// Fills the suffix; false on a failure worth exit status 1.
bool FindSuffix(HostInfo& info) {
  uint32_t size = sizeof info.suffix;
  const int32_t status = GetDNSSuffixName(info.suffix, &size);
  switch (status) {
    case SM_STATUS_SUCCESS:
      return true;
    case SM_STATUS_UNSUCCESSFUL:
      info.suffixWhy = "the host name does not resolve";
      return true;
    case SM_STATUS_DATA_TRUNCATED:
      info.suffixWhy = "the host name is too long to resolve";
      return true;
    default:
      // A suffix longer than the 255 bytes a DNS name can have cannot come
      // from a sound resolver; report it with the rest.
      info.suffixWhy = "lookup failed";
      Fail(kExitFailed, kName, "cannot get the DNS suffix: status %d", static_cast<int>(status));
      return false;
  }
}

void PrintText(const HostInfo& info) {
  std::printf("host name: %s\n", info.name);
  if (!info.addressesKnown)
    std::puts("address: (unavailable)");
  else if (info.addresses.empty())
    std::puts("address: (none)");
  for (const std::string& a : info.addresses) std::printf("address: %s\n", a.c_str());
  if (info.suffixWhy != nullptr)
    std::printf("dns suffix: (%s)\n", info.suffixWhy);
  else
    std::printf("dns suffix: %s\n", info.suffix[0] != '\0' ? info.suffix : "(none)");
}

void PrintJson(const HostInfo& info) {
  std::fputs("{\"host_name\": ", stdout);
  JsonString(stdout, info.name);
  std::fputs(", \"addresses\": ", stdout);
  if (!info.addressesKnown) {
    std::fputs("null", stdout);
  } else {
    std::fputc('[', stdout);
    for (size_t i = 0; i < info.addresses.size(); ++i) {
      if (i > 0) std::fputs(", ", stdout);
      JsonString(stdout, info.addresses[i]);
    }
    std::fputc(']', stdout);
  }
  std::fputs(", \"dns_suffix\": ", stdout);
  JsonStringOrNull(stdout, info.suffixWhy != nullptr ? nullptr : info.suffix);
  std::fputs("}\n", stdout);
}

}  // namespace

int RunHost(int argc, char** argv) {
  bool json = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
      continue;
    }
    return Fail(kExitUsage, kName, "unexpected argument \"%s\" (see zkvqat host --help)", argv[i]);
  }
  IPSuptAttach();
  int rc = kExitOk;
  HostInfo info;
  uint32_t size = sizeof info.name;
  const int32_t status = GetIPHostName(info.name, &size);
  if (status == SM_STATUS_SUCCESS) {
    if (!ListAddresses(info)) rc = kExitFailed;
    if (!FindSuffix(info)) rc = kExitFailed;
    if (json)
      PrintJson(info);
    else
      PrintText(info);
  } else {
    rc = Fail(kExitFailed, kName, "cannot read the host name: status %d", static_cast<int>(status));
  }
  IPSuptDetach();
  return rc;
}

void HelpHost(std::FILE* out) {
  std::fputs(
      "usage: zkvqat host [--json]\n"
      "\n"
      "Prints who this machine is on the network, as the library tells the\n"
      "programs of the suite and writes into event records:\n"
      "  host name: NAME     the host name\n"
      "  address: A.B.C.D    one line per IPv4 address of a running interface\n"
      "                      other than the loopback; \"(none)\" when there is\n"
      "                      none, \"(unavailable)\" without CAP_NET_RAW\n"
      "  dns suffix: SUFFIX  what follows the first dot of the official name\n"
      "                      the host name resolves to; \"(none)\" without a dot\n"
      "\n"
      "Listing the addresses opens a packet socket, which needs CAP_NET_RAW;\n"
      "without it the tool says so and prints the rest.\n"
      "\n"
      "  --json  print one JSON object instead: {\"host_name\": NAME,\n"
      "          \"addresses\": [A.B.C.D...] (null when unavailable),\n"
      "          \"dns_suffix\": SUFFIX (\"\" for none, null when the host name\n"
      "          does not resolve)}\n"
      "\n"
      "Exit status: 0 success, 1 the library failed, 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
