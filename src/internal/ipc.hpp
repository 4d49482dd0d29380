// ipc.hpp - process-wide IPC state shared by the files of the named objects.
//
// The exported names (p_gIPCPathName and the registry names) are declared in
// <zkvqat/lxsupt.h>; these two stay inside the library.  Both are set up by
// OSSyncInfoAttach and torn down by OSSyncInfoDetach, and are not guarded:
// attach and detach run while no other thread uses named objects.
#pragma once

namespace zkvqat {

// The shared IPC record-lock file: the IPC directory and "/.sharedipc".
extern char* g_lxIPCfn;
// Its open descriptor, or -1 while it is closed.
extern int g_lxIPC_fd;

}  // namespace zkvqat
