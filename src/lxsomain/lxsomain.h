/*
 * lxsomain.h - load and unload hooks and the module attach count.
 */
#ifndef ZKVQAT_LXSOMAIN_H
#define ZKVQAT_LXSOMAIN_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * The module attach count.  Loading the library attaches once; unloading
 * detaches once unless a host called ModuleDoNotDetach.  The variables are
 * plain, without a lock: hosts that call the functions themselves do so from
 * one thread.
 */

/* While 1, the unload-time finaliser calls ModuleDetach. */
ZKVQAT_API extern int16_t modDetachFlag;
/* Attaches not yet matched by a detach. */
ZKVQAT_API extern int32_t modAttachCount;
/* 1 once the attach count has come back to 0; cleared by the next first attach. */
ZKVQAT_API extern int16_t modExitingFlag;

/* Clears modExitingFlag when nothing is attached, then counts one attach; returns 1. */
ZKVQAT_API uint32_t ModuleAttach(void);

/*
 * Returns 0 and changes nothing when nothing is attached; otherwise counts
 * one detach, sets modExitingFlag when the count reaches 0, and returns 1.
 */
ZKVQAT_API uint32_t ModuleDetach(void);

/* Stops the unload-time finaliser from detaching. */
ZKVQAT_API void ModuleDoNotDetach(void);

/* modExitingFlag, sign-extended: whether the library is being unloaded. */
ZKVQAT_API int32_t IsModuleExiting(void);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSOMAIN_H */
