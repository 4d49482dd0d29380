// cmd_host.cpp - zkvqat host: who this machine is on the network, as the
// library tells every program of the suite (and puts into event records).
//
// One labelled line each for the host name, every IPv4 address of a running
// interface other than the loopback, and the DNS suffix.  A machine without
// such addresses or without a suffix is no failure: those lines say so.  The
// address list needs a packet socket, which needs CAP_NET_RAW; without it the
// tool says so on standard error and goes on with the suffix.  Any other
// library failure is reported and ends the run with 1.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zkvqat/ipsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "host";

// The list may grow between asking for its length and reading it; a few
// rounds settle that.
constexpr int kListRounds = 4;

// Prints the address lines; false on a failure worth exit status 1.
bool PrintAddresses() {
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
    std::puts("address: (unavailable)");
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
    if (status == SM_STATUS_SUCCESS)
      for (uint32_t i = 0; i < found; ++i) std::printf("address: %s\n", list[i]);
    std::free(list);
    if (status == SM_STATUS_SUCCESS) return true;
    if (status == SM_STATUS_BUFFER_TOO_SMALL && round + 1 < kListRounds) {
      count = found;
      status = SM_STATUS_SUCCESS;
    }
  }
  if (status == SM_STATUS_UNSUCCESSFUL) {
    std::puts("address: (none)");
    return true;
  }
  Fail(kExitFailed, kName, "cannot list the addresses: status %d", static_cast<int>(status));
  return false;
}

// Prints the suffix line; false on a failure worth exit status 1.
bool PrintSuffix() {
  char suffix[256];
  uint32_t size = sizeof suffix;
  const int32_t status = GetDNSSuffixName(suffix, &size);
  switch (status) {
    case SM_STATUS_SUCCESS:
      std::printf("dns suffix: %s\n", suffix[0] != '\0' ? suffix : "(none)");
      return true;
    case SM_STATUS_UNSUCCESSFUL:
      std::puts("dns suffix: (the host name does not resolve)");
      return true;
    case SM_STATUS_DATA_TRUNCATED:
      std::puts("dns suffix: (the host name is too long to resolve)");
      return true;
    default:
      // A suffix longer than the 255 bytes a DNS name can have cannot come
      // from a sound resolver; report it with the rest.
      Fail(kExitFailed, kName, "cannot get the DNS suffix: status %d", static_cast<int>(status));
      return false;
  }
}

}  // namespace

int RunHost(int argc, char** argv) {
  if (argc != 0)
    return Fail(kExitUsage, kName, "unexpected argument \"%s\" (see zkvqat host --help)", argv[0]);
  IPSuptAttach();
  int rc = kExitOk;
  char name[256];
  uint32_t size = sizeof name;
  const int32_t status = GetIPHostName(name, &size);
  if (status == SM_STATUS_SUCCESS) {
    std::printf("host name: %s\n", name);
    if (!PrintAddresses()) rc = kExitFailed;
    if (!PrintSuffix()) rc = kExitFailed;
  } else {
    rc = Fail(kExitFailed, kName, "cannot read the host name: status %d", static_cast<int>(status));
  }
  IPSuptDetach();
  return rc;
}

void HelpHost(std::FILE* out) {
  std::fputs(
      "usage: zkvqat host\n"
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
      "Exit status: 0 success, 1 the library failed, 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
