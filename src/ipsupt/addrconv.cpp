// addrconv.cpp - dotted IPv4 text to and from a 32-bit address in network
// byte order.
//
// Text is parsed by inet_addr, so every form it accepts is accepted here
// (one to four parts, each decimal, octal with a leading 0 or hexadecimal
// with 0x, and whatever follows a blank after the address).  inet_addr
// answers all ones both for failure and for 255.255.255.255; only the two
// spellings of that address named below count as the address itself.
//
// The reverse direction formats with inet_ntop into a local buffer instead of
// inet_ntoa: the same text, without the static area that inet_ntoa shares
// between threads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <cstring>

#include "internal/ipsupt.hpp"

int32_t IPAddrASCIIToNetwork(const char* pText, uint32_t* pAddr) {
  if (!zkvqat::IPSuptAttached()) return SM_STATUS_NOT_READY;
  if (pText == nullptr || pAddr == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const in_addr_t addr = inet_addr(pText);
  if (addr == INADDR_NONE && strcasecmp(pText, "255.255.255.255") != 0 &&
      strcasecmp(pText, "0xff.0xff.0xff.0xff") != 0)
    return SM_STATUS_UNSUCCESSFUL;
  *pAddr = addr;
  return SM_STATUS_SUCCESS;
}

int32_t IPAddrNetworkToASCII(uint32_t addr, char* pBuf, uint32_t* pSize) {
  if (!zkvqat::IPSuptAttached()) return SM_STATUS_NOT_READY;
  if (pBuf == nullptr || pSize == nullptr) return SM_STATUS_BAD_ARGUMENT;
  char text[INET_ADDRSTRLEN];
  in_addr in{};
  in.s_addr = addr;
  if (inet_ntop(AF_INET, &in, text, sizeof text) == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const size_t len = std::strlen(text);
  if (len + 1 > *pSize) return SM_STATUS_BUFFER_TOO_SMALL;
  std::memcpy(pBuf, text, len + 1);
  *pSize = static_cast<uint32_t>(len);
  return SM_STATUS_SUCCESS;
}
