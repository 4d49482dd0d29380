/*
 * zkvsnprf.h - the library's own printf-style formatter.
 */
#ifndef ZKVQAT_ZKVSNPRF_H
#define ZKVQAT_ZKVSNPRF_H

#include <stdarg.h>

#include "lxsupt.h"
#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup zkvsnprf The formatter
 *
 * `#include <zkvqat/zkvsnprf.h>`: the library's own printf-style formatter.
 *
 * It writes into a caller's buffer of a given size and never past it,
 * terminates what it stored (given a buffer and a size of at least 1) and
 * returns the number of bytes stored, never the length the output would
 * have had; a separate flag tells whether output was dropped.  A null
 * buffer counts within the size without storing.  Floating-point digits
 * are those of the exact binary value rounded to the digits asked for, ties
 * to even.
 *
 * The directives are those of printf: the flags @c - @c + space @c # @c 0,
 * a width and a precision (also @c *), the lengths @c h, @c l and @c L, and
 * the conversions @c d @c i @c D @c u @c U @c o @c O @c x @c X @c p @c c
 * @c s @c S @c e @c E @c f @c g @c G @c n and @c %%.  Where they depart
 * from vsnprintf:
 * - @c \%S takes a UCS-2 string and writes it as UTF-8 (the precision counts
 *   UTF-8 bytes); a null string prints (null), as for @c \%s;
 * - integers are 32-bit only: @c l and @c ll read 32 bits, @c L is accepted
 *   and the argument is still a double; @c h takes the low 16 bits;
 * - non-finite values print Inf, -Inf or NaN in every floating conversion;
 * - @c \%e and @c \%E drop trailing zeros unless @c # is given; @c \%g keeps a
 *   precision of 0; an integer precision counts the sign or the 0x prefix;
 *   -0.0 prints without a sign;
 * - the decimal point is always a full stop, whatever the locale;
 * - an unknown conversion character is printed as it stands.
 *
 * Formatting is serialised by one process-wide mutex (#pGOSvsnprfLock),
 * held for a whole call of OSvsnprintf() or OSsnprintf(): the exact decimal
 * conversion keeps process-wide caches.  The host creates it with
 * OSvsnprfAttach() after loading the library and destroys it with
 * OSvsnprfDetach() before unloading; before attach the calls run
 * unserialised.  It is a leaf lock: nothing else is locked while it is
 * held.
 * @{
 */

/** @brief The unnamed mutex that serialises formatting: null until
 *  OSvsnprfAttach() created it, and again after OSvsnprfDetach(). */
ZKVQAT_API extern OSSyncInfo* pGOSvsnprfLock;
/** @brief 1 once OSvsnprfAttach() has run; 0 initially and after
 *  OSvsnprfDetach(). */
ZKVQAT_API extern int16_t bGOSvsnprfInit;
/** @brief 1 when OSvsnprfAttach() created the mutex, else 0. */
ZKVQAT_API extern int16_t bGOSvsnprfInitStatus;

/**
 * @brief Formats a variable-argument list into a buffer, under
 * #pGOSvsnprfLock (without it before attach).
 *
 * Output that does not fit is cut after size - 1 bytes (anywhere, even
 * inside a UTF-8 sequence) and terminated.  When a @c \%S string cannot be
 * converted or its copy allocated, formatting stops there: the output so
 * far is terminated and counted; a copy that cannot be allocated also sets
 * the truncation flag, as output was dropped.
 * @param[out] pBuf the buffer, or null to count without storing.
 * @param[in] size the buffer's size in bytes, the terminator included; 0
 *   stores nothing, not even a terminator.  Sizes of 2^31 + 1 or more leave
 *   no room.
 * @param[out] pTruncated when not null: set to 1 when output was dropped,
 *   else 0.
 * @param[in] pFormat the format.
 * @param[in] args the arguments of its directives.
 * @return the number of bytes stored, the terminator not counted.
 */
ZKVQAT_API int32_t OSvsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                               va_list args);

/**
 * @brief OSvsnprintf() with variable arguments and without the truncation
 * flag.
 *
 * It has no printf format attribute for the compiler: @c \%S and the 32-bit
 * @c l differ from printf.
 * @param[out] pBuf the buffer, or null to count without storing.
 * @param[in] size the buffer's size in bytes, the terminator included.
 * @param[in] pFormat the format, followed by the arguments of its
 *   directives.
 * @return the number of bytes stored, the terminator not counted.
 */
ZKVQAT_API int32_t OSsnprintf(char* pBuf, uint32_t size, const char* pFormat, ...);

/**
 * @brief The formatter of OSvsnprintf() without the lock: only for callers
 * that already exclude all other formatting.
 * @param[out] pBuf the buffer, or null to count without storing.
 * @param[in] size the buffer's size in bytes, the terminator included.
 * @param[out] pTruncated when not null: set to 1 when output was dropped
 *   (also for want of memory, see OSvsnprintf()), else 0.
 * @param[in] pFormat the format.
 * @param[in] args the arguments of its directives.
 * @return the number of bytes stored, the terminator not counted.
 */
ZKVQAT_API int32_t __vsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                               va_list args);

/**
 * @brief Creates the formatting mutex, once.
 *
 * A second call while attached does nothing; a failed creation is not
 * tried again before OSvsnprfDetach().
 * @return #bGOSvsnprfInitStatus: 1 ready, 0 the mutex could not be created.
 */
ZKVQAT_API int32_t OSvsnprfAttach(void);

/** @brief Clears #pGOSvsnprfLock, then destroys the mutex; nothing when not
 *  attached. */
ZKVQAT_API void OSvsnprfDetach(void);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_ZKVSNPRF_H */
