/*
 * ipsupt.h - network identity: host name, IPv4 addresses, DNS suffix, and
 * dotted IPv4 text to and from a 32-bit address in network byte order.
 *
 * Every function answers SM_STATUS_NOT_READY until the host has called
 * IPSuptAttach.  Sizes are in/out: the capacity of the caller's buffer on
 * entry, the size the result has or needs on return.
 */
#ifndef ZKVQAT_IPSUPT_H
#define ZKVQAT_IPSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* One slot of an address list: a NUL-terminated dotted IPv4 address
 * ("255.255.255.255" with its terminator fills it). */
#define IPSUPT_ADDR_SLOT_SIZE 16
typedef char IPAddrStrSlot[IPSUPT_ADDR_SLOT_SIZE];

/* 1 after IPSuptAttach, 0 initially and after IPSuptDetach. */
ZKVQAT_API extern int16_t bGIPSuptInit;
/* 1 once IPSuptAttach has run; never cleared. */
ZKVQAT_API extern int16_t bGIPSuptInitStatus;

ZKVQAT_API int32_t IPSuptAttach(void);
ZKVQAT_API void IPSuptDetach(void);

ZKVQAT_API int32_t GetIPHostName(char* pBuf, uint32_t* pSize);
ZKVQAT_API int32_t UCS2GetIPHostName(uint16_t* pBuf, uint32_t* pSize);
ZKVQAT_API int32_t GetIPAddrStrList(uint32_t reserved, uint32_t* pCount, IPAddrStrSlot* pList);
ZKVQAT_API int32_t GetDNSSuffixName(char* pBuf, uint32_t* pSize);
ZKVQAT_API int32_t IPAddrASCIIToNetwork(const char* pText, uint32_t* pAddr);
ZKVQAT_API int32_t IPAddrNetworkToASCII(uint32_t addr, char* pBuf, uint32_t* pSize);

ZKVQAT_END_DECLS

#endif
