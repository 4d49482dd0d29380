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

/* Attaches the facility: sets bGIPSuptInit and bGIPSuptInitStatus to 1 when
 * bGIPSuptInit is not 1 already.  Allocates nothing.  Returns
 * bGIPSuptInitStatus (1).  Called by the host, never by the library. */
ZKVQAT_API int32_t IPSuptAttach(void);
/* Detaches the facility: clears bGIPSuptInit; bGIPSuptInitStatus stays 1.
 * Every function below then answers SM_STATUS_NOT_READY again. */
ZKVQAT_API void IPSuptDetach(void);

/*
 * The host name as bytes.  *pSize is the capacity of pBuf on entry and the
 * full length of the name plus 1 on return, whether it fitted or not.
 * Status: SM_STATUS_INVALID_PARAMETER for a null pBuf or pSize (checked
 * before attachment); otherwise the first byte of pBuf is cleared (when the
 * capacity is at least 1), then SM_STATUS_NOT_READY when not attached;
 * SM_STATUS_DATA_TRUNCATED when the name does not fit: pBuf holds its first
 * capacity - 1 bytes and a terminator (nothing with a capacity of 0);
 * SM_STATUS_SUCCESS with the whole name.
 */
ZKVQAT_API int32_t GetIPHostName(char* pBuf, uint32_t* pSize);
/*
 * The host name as a UCS-2 string, sizes as UTF8StrToUCS2Str counts them
 * (bytes: 2 per unit plus 2 for the terminator); a null pBuf asks for the
 * size alone.  Status: SM_STATUS_INVALID_PARAMETER for a null pSize; any
 * failure of GetIPHostName over a 128-byte buffer unchanged
 * (SM_STATUS_NOT_READY when not attached); else what UTF8StrToUCS2Str gives.
 */
ZKVQAT_API int32_t UCS2GetIPHostName(uint16_t* pBuf, uint32_t* pSize);
/*
 * The dotted IPv4 addresses of the running interfaces other than the
 * loopback, in the order the system lists the interfaces.  reserved is
 * ignored.  *pCount is the number of slots of pList on entry and the number
 * of addresses found on return; a null pList asks for the count alone.
 * Needs the privilege to open a packet socket.  Status: SM_STATUS_NOT_READY
 * when not attached; SM_STATUS_BAD_ARGUMENT for a null pCount;
 * SM_STATUS_UNSUCCESSFUL when the socket or the interface list cannot be had
 * (*pCount untouched) or no interface has an address (*pCount 0);
 * SM_STATUS_BUFFER_TOO_SMALL when more addresses were found than slots (the
 * first *pCount-on-entry are stored); SM_STATUS_SUCCESS otherwise.
 */
ZKVQAT_API int32_t GetIPAddrStrList(uint32_t reserved, uint32_t* pCount, IPAddrStrSlot* pList);
/*
 * The DNS suffix: what follows the first '.' of the official name the host
 * name resolves to, or "" when that name has none.  *pSize is the capacity
 * on entry and the suffix length plus 1 on return (also on
 * SM_STATUS_BUFFER_TOO_SMALL); a null pBuf asks for the size alone.
 * Status: SM_STATUS_INVALID_PARAMETER for a null pSize; SM_STATUS_NO_MEMORY;
 * any failure of GetIPHostName over a 64-byte buffer (SM_STATUS_NOT_READY
 * when not attached, SM_STATUS_DATA_TRUNCATED for a name of 64 bytes or
 * more); SM_STATUS_UNSUCCESSFUL when the name does not resolve;
 * SM_STATUS_BUFFER_TOO_SMALL (pBuf untouched); SM_STATUS_SUCCESS.  May block
 * on name resolution.
 */
ZKVQAT_API int32_t GetDNSSuffixName(char* pBuf, uint32_t* pSize);
/*
 * Dotted IPv4 text, in any form inet_addr accepts (a, a.b, a.b.c, a.b.c.d;
 * parts decimal, octal with a leading 0, hexadecimal with 0x), to *pAddr in
 * network byte order.  All ones is a failure unless the text is, ignoring
 * case, "255.255.255.255" or "0xff.0xff.0xff.0xff".  Status:
 * SM_STATUS_NOT_READY when not attached; SM_STATUS_BAD_ARGUMENT for a null
 * pointer; SM_STATUS_UNSUCCESSFUL for text that is no address (*pAddr
 * untouched); SM_STATUS_SUCCESS.
 */
ZKVQAT_API int32_t IPAddrASCIIToNetwork(const char* pText, uint32_t* pAddr);
/*
 * addr (network byte order) to dotted-decimal text in pBuf.  *pSize is the
 * capacity on entry and, on success only, the text length WITHOUT the
 * terminator.  Status: SM_STATUS_NOT_READY when not attached;
 * SM_STATUS_BAD_ARGUMENT for a null pointer; SM_STATUS_BUFFER_TOO_SMALL when
 * the text and its terminator do not fit (*pSize and pBuf untouched);
 * SM_STATUS_SUCCESS.
 */
ZKVQAT_API int32_t IPAddrNetworkToASCII(uint32_t addr, char* pBuf, uint32_t* pSize);

ZKVQAT_END_DECLS

#endif
