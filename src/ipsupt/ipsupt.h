/*
 * ipsupt.h - network identity: host name, IPv4 addresses, DNS suffix, and
 * dotted IPv4 text to and from a 32-bit address in network byte order.
 */
#ifndef ZKVQAT_IPSUPT_H
#define ZKVQAT_IPSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup ipsupt Network identity
 *
 * `#include <zkvqat/ipsupt.h>`: who this machine is on the network (its
 * host name, the IPv4 addresses of its running interfaces, its DNS suffix)
 * and dotted IPv4 text to and from a 32-bit address in network byte order.
 *
 * Every function answers #SM_STATUS_NOT_READY until the host has called
 * IPSuptAttach() (the UCS-2 host name and the DNS suffix through the host
 * name they rest on).  Sizes are in and out: the capacity of the caller's
 * buffer on entry, the size the result has or needs on return, as each
 * function says.  Nothing locks and nothing is kept across calls; the
 * functions may run on any thread at once.
 * @{
 */

/** The size of one slot of an address list: a zero-terminated dotted IPv4
 *  address (255.255.255.255 with its terminator fills it). */
#define IPSUPT_ADDR_SLOT_SIZE 16
/** @brief One slot of an address list (GetIPAddrStrList()). */
typedef char IPAddrStrSlot[IPSUPT_ADDR_SLOT_SIZE];

/** @brief 1 after IPSuptAttach(); 0 initially and after IPSuptDetach(). */
ZKVQAT_API extern int16_t bGIPSuptInit;
/** @brief 1 once IPSuptAttach() has run; never cleared. */
ZKVQAT_API extern int16_t bGIPSuptInitStatus;

/**
 * @brief Attaches the facility: sets #bGIPSuptInit and #bGIPSuptInitStatus
 * to 1 when it is not attached already.
 *
 * Allocates nothing.  Called by the host, never by the library.
 * @return #bGIPSuptInitStatus, 1.
 */
ZKVQAT_API int32_t IPSuptAttach(void);

/** @brief Detaches the facility: clears #bGIPSuptInit (#bGIPSuptInitStatus
 *  stays 1), so every function answers #SM_STATUS_NOT_READY again. */
ZKVQAT_API void IPSuptDetach(void);

/**
 * @brief The host name, as bytes.
 *
 * The pointers are checked before the attachment; then the first byte of
 * the buffer is cleared (when the capacity is at least 1).
 * @param[out] pBuf the buffer.
 * @param[in,out] pSize its capacity in bytes on entry; on return the full
 *   length of the name plus 1, whether it fitted or not.
 * @retval SM_STATUS_SUCCESS the whole name is in pBuf.
 * @retval SM_STATUS_DATA_TRUNCATED the name does not fit: pBuf holds its
 *   first capacity - 1 bytes and a terminator (nothing with a capacity of
 *   0).
 * @retval SM_STATUS_INVALID_PARAMETER pBuf or pSize is null.
 * @retval SM_STATUS_NOT_READY not attached.
 */
ZKVQAT_API int32_t GetIPHostName(char* pBuf, uint32_t* pSize);

/**
 * @brief The host name as a UCS-2 string.
 *
 * The name is read with GetIPHostName() into 128 bytes and converted with
 * UTF8StrToUCS2Str() (@ref lxconv), whose sizes and statuses apply.
 * @param[out] pBuf the buffer, or null to ask for the size alone.
 * @param[in,out] pSize the capacity in bytes on entry; on return the size
 *   in bytes, 2 per unit plus 2 for the terminator.
 * @retval SM_STATUS_INVALID_PARAMETER pSize is null.
 * @return otherwise any failure of GetIPHostName() unchanged
 *   (#SM_STATUS_NOT_READY when not attached, #SM_STATUS_DATA_TRUNCATED for a
 *   name of 128 bytes or more), else the status of UTF8StrToUCS2Str().
 */
ZKVQAT_API int32_t UCS2GetIPHostName(uint16_t* pBuf, uint32_t* pSize);

/**
 * @brief The dotted IPv4 addresses of the running interfaces other than the
 * loopback, in the order the system lists the interfaces.
 *
 * Opens a packet socket for the interface requests, so the caller needs
 * the privilege to open one (CAP_NET_RAW).
 * @param[in] reserved ignored.
 * @param[in,out] pCount the number of slots of pList on entry; on return
 *   the number of addresses found (untouched when the socket or the
 *   interface list cannot be had).
 * @param[out] pList the slots, or null to ask for the count alone.
 * @retval SM_STATUS_SUCCESS every address found is stored (or no list was
 *   given).
 * @retval SM_STATUS_BUFFER_TOO_SMALL more addresses than slots: the first
 *   ones are stored, *pCount tells how many slots are needed.
 * @retval SM_STATUS_UNSUCCESSFUL the socket or the interface list cannot be
 *   had, or no interface has an address (*pCount 0).
 * @retval SM_STATUS_BAD_ARGUMENT pCount is null.
 * @retval SM_STATUS_NOT_READY not attached (checked first).
 */
ZKVQAT_API int32_t GetIPAddrStrList(uint32_t reserved, uint32_t* pCount, IPAddrStrSlot* pList);

/**
 * @brief The DNS suffix: what follows the first dot of the official name the
 * host name resolves to, or the empty string when that name has none.
 *
 * May block on name resolution.
 * @param[out] pBuf the buffer, or null to ask for the size alone.
 * @param[in,out] pSize the capacity in bytes on entry; on return the
 *   suffix's length plus 1 (also when it does not fit).
 * @retval SM_STATUS_SUCCESS the suffix is in pBuf (or only its size was
 *   asked for).
 * @retval SM_STATUS_BUFFER_TOO_SMALL the suffix does not fit; pBuf is
 *   untouched.
 * @retval SM_STATUS_UNSUCCESSFUL the host name does not resolve.
 * @retval SM_STATUS_INVALID_PARAMETER pSize is null.
 * @retval SM_STATUS_NO_MEMORY the working buffer cannot be had.
 * @return otherwise any failure of GetIPHostName() over 64 bytes
 *   (#SM_STATUS_NOT_READY when not attached, #SM_STATUS_DATA_TRUNCATED for a
 *   host name of 64 bytes or more).
 */
ZKVQAT_API int32_t GetDNSSuffixName(char* pBuf, uint32_t* pSize);

/**
 * @brief Dotted IPv4 text to a 32-bit address in network byte order.
 *
 * Takes every form inet_addr takes (a, a.b, a.b.c, a.b.c.d; parts in
 * decimal, in octal with a leading 0, in hexadecimal with 0x).  All ones is
 * a failure unless the text is, in any case, 255.255.255.255 or
 * 0xff.0xff.0xff.0xff.
 * @param[in] pText the text.
 * @param[out] pAddr the address.
 * @retval SM_STATUS_SUCCESS stored.
 * @retval SM_STATUS_UNSUCCESSFUL the text is no address; *pAddr is
 *   untouched.
 * @retval SM_STATUS_BAD_ARGUMENT a null pointer.
 * @retval SM_STATUS_NOT_READY not attached (checked first).
 */
ZKVQAT_API int32_t IPAddrASCIIToNetwork(const char* pText, uint32_t* pAddr);

/**
 * @brief A 32-bit address in network byte order to dotted-decimal text.
 * @param[in] addr the address.
 * @param[out] pBuf the buffer.
 * @param[in,out] pSize its capacity on entry; on success only, the text's
 *   length WITHOUT the terminator.
 * @retval SM_STATUS_SUCCESS the text and its terminator are in pBuf.
 * @retval SM_STATUS_BUFFER_TOO_SMALL they do not fit; *pSize and pBuf are
 *   untouched.
 * @retval SM_STATUS_BAD_ARGUMENT a null pointer.
 * @retval SM_STATUS_NOT_READY not attached (checked first).
 */
ZKVQAT_API int32_t IPAddrNetworkToASCII(uint32_t addr, char* pBuf, uint32_t* pSize);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_IPSUPT_H */
