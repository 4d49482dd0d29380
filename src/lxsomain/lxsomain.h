/*
 * lxsomain.h - load and unload hooks and the module attach count.
 */
#ifndef ZKVQAT_LXSOMAIN_H
#define ZKVQAT_LXSOMAIN_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup lxsomain The module attach count
 *
 * `#include <zkvqat/lxsomain.h>`: the count of attachments that loading and
 * unloading the library keep.
 *
 * Loading the library attaches once (ModuleAttach()); unloading detaches
 * once (ModuleDetach()) unless a host called ModuleDoNotDetach().  After
 * the last detach #modExitingFlag stays 1 until a new first attach, so a
 * host or a sibling library can ask IsModuleExiting() while the library is
 * going away; nothing inside the library asks.
 *
 * The variables are plain, without a lock: the dynamic loader serialises
 * the load and unload hooks, and a host that calls the functions itself
 * must do so from one thread.
 * @{
 */

/** @brief While 1 (the initial value), unloading the library calls
 *  ModuleDetach(); ModuleDoNotDetach() sets it to 0. */
ZKVQAT_API extern int16_t modDetachFlag;
/** @brief Attaches not yet matched by a detach (0 before the library is
 *  loaded, 1 after). */
ZKVQAT_API extern int32_t modAttachCount;
/** @brief 1 once the attach count has come back to 0; cleared by the next
 *  first attach. */
ZKVQAT_API extern int16_t modExitingFlag;

/**
 * @brief Counts one attach.
 *
 * Clears #modExitingFlag when nothing was attached (a count of 0 or less),
 * then adds 1 to #modAttachCount.
 * @return 1, always.
 */
ZKVQAT_API uint32_t ModuleAttach(void);

/**
 * @brief Counts one detach.
 *
 * With nothing attached (a count of 0 or less) nothing changes.  Otherwise
 * subtracts 1 from #modAttachCount and sets #modExitingFlag when the count
 * reaches 0.
 * @return 0 when nothing was attached, else 1.
 */
ZKVQAT_API uint32_t ModuleDetach(void);

/** @brief Stops the unload hook from detaching: sets #modDetachFlag to 0,
 *  so the count and the exiting flag keep their values at unload. */
ZKVQAT_API void ModuleDoNotDetach(void);

/**
 * @brief Whether the library is being unloaded.
 * @return #modExitingFlag, sign-extended: 1 once the last attach has been
 *   detached, else 0.
 */
ZKVQAT_API int32_t IsModuleExiting(void);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSOMAIN_H */
