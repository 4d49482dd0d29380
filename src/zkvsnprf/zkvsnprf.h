/*
 * zkvsnprf.h - the library's own printf-style formatter.
 *
 * It writes into a caller's buffer of a given size and never past it,
 * terminates what it stored (given a buffer and a size of at least 1) and
 * returns the number of bytes stored, never the length the output would have
 * had; a separate flag tells whether output was dropped.  A null buffer counts
 * within the size without storing.  Floating-point digits are those of the
 * exact binary value rounded to the requested digits, ties to even.
 *
 * Departures from vsnprintf: %S takes a UCS-2 string and writes UTF-8;
 * integers are 32-bit only ("l" and "ll" read 32 bits, "L" is accepted and the
 * argument is still a double); non-finite values print "Inf" or "NaN"; %e and
 * %E drop trailing zeros unless "#" is given; %g keeps a precision of 0; an
 * integer precision counts the sign or "0x" prefix; -0.0 prints without a
 * sign; the decimal point is always '.'.
 */
#ifndef ZKVQAT_ZKVSNPRF_H
#define ZKVQAT_ZKVSNPRF_H

#include <stdarg.h>

#include "lxsupt.h"
#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* The unnamed mutex that serialises formatting: null until OSvsnprfAttach
 * created it and again after OSvsnprfDetach. */
ZKVQAT_API extern OSSyncInfo* pGOSvsnprfLock;
/* 1 once OSvsnprfAttach has run, 0 initially and after OSvsnprfDetach. */
ZKVQAT_API extern int16_t bGOSvsnprfInit;
/* 1 when OSvsnprfAttach created the mutex, 0 otherwise. */
ZKVQAT_API extern int16_t bGOSvsnprfInitStatus;

/* Formats under pGOSvsnprfLock (without it before attach).  size counts the
 * terminator; *pTruncated (when given) is set to 1 when output was dropped,
 * else 0.  Returns the bytes stored, terminator not counted. */
ZKVQAT_API int32_t OSvsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                               va_list args);
/* OSvsnprintf with the variable arguments and no truncation flag.  (No
 * printf format attribute: %S and the 32-bit "l" differ from printf.) */
ZKVQAT_API int32_t OSsnprintf(char* pBuf, uint32_t size, const char* pFormat, ...);
/* The formatter without the lock: only for callers that already exclude
 * other formatting. */
ZKVQAT_API int32_t __vsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                               va_list args);

/* Creates the formatting mutex once; returns bGOSvsnprfInitStatus (1 ready, 0
 * failed).  A second call while attached does nothing. */
ZKVQAT_API int32_t OSvsnprfAttach(void);
/* Clears the lock handle, then destroys the mutex. */
ZKVQAT_API void OSvsnprfDetach(void);

ZKVQAT_END_DECLS

#endif
