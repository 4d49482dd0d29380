// addrlist.cpp - the dotted IPv4 addresses of the running interfaces that
// are not the loopback.
//
// The interfaces come from if_nameindex in the system's order; a packet
// socket serves as the handle for the interface requests (so the caller needs
// the privilege to open one).  An interface whose flags cannot be read is
// still asked for its address; one without an IPv4 address is passed over.
// Every address found is counted, stored only while slots remain; the status
// tells whether the last one found still had a slot.  The socket and the
// interface list each have one owner that gives them back on every path.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "internal/fileio.hpp"
#include "internal/ipsupt.hpp"

namespace {

class NameIndex {
 public:
  NameIndex() noexcept : list_(if_nameindex()) {}
  ~NameIndex() {
    if (list_ != nullptr) if_freenameindex(list_);
  }
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;
  const struct if_nameindex* get() const noexcept { return list_; }

 private:
  struct if_nameindex* list_;
};

// A zeroed request naming the interface.
ifreq Request(const char* name) {
  ifreq req;
  std::memset(&req, 0, sizeof req);
  std::strncpy(req.ifr_name, name, sizeof req.ifr_name - 1);
  return req;
}

}  // namespace

int32_t GetIPAddrStrList(uint32_t /*reserved*/, uint32_t* pCount, IPAddrStrSlot* pList) {
  if (!zkvqat::IPSuptAttached()) return SM_STATUS_NOT_READY;
  if (pCount == nullptr) return SM_STATUS_BAD_ARGUMENT;

  const zkvqat::Descriptor sock(socket(AF_PACKET, SOCK_PACKET | SOCK_CLOEXEC, htons(ETH_P_ALL)));
  if (sock.get() < 0) return SM_STATUS_UNSUCCESSFUL;
  const NameIndex interfaces;
  if (interfaces.get() == nullptr) return SM_STATUS_UNSUCCESSFUL;

  int32_t status = SM_STATUS_UNSUCCESSFUL;
  const uint32_t slots = *pCount;
  uint32_t found = 0;
  for (const struct if_nameindex* it = interfaces.get();
       it->if_index != 0 && it->if_name != nullptr; ++it) {
    ifreq req = Request(it->if_name);
    if (ioctl(sock.get(), SIOCGIFFLAGS, &req) == 0 &&
        ((req.ifr_flags & IFF_LOOPBACK) != 0 || (req.ifr_flags & IFF_RUNNING) == 0))
      continue;
    req = Request(it->if_name);
    if (ioctl(sock.get(), SIOCGIFADDR, &req) != 0) continue;

    status = SM_STATUS_SUCCESS;
    if (pList != nullptr) {
      if (found < slots) {
        sockaddr_in in;
        std::memcpy(&in, &req.ifr_addr, sizeof in);
        // A slot holds the longest dotted address with its terminator.
        if (inet_ntop(AF_INET, &in.sin_addr, pList[found], IPSUPT_ADDR_SLOT_SIZE) == nullptr)
          pList[found][0] = '\0';
      } else {
        status = SM_STATUS_BUFFER_TOO_SMALL;
      }
    }
    ++found;
  }
  *pCount = found;
  return status;
}
