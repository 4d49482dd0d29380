// session.cpp - attaching the facilities a command of the tool needs.
#include "session.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <zkvqat/lxsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"

namespace zkvqat_cli {
namespace {

// The registry's path is fixed; the library reads it on attach.
constexpr const char* kRegistry = "/etc/qmreg.cfg";

}  // namespace

IpcSession::IpcSession() {
  OSSuptAttach();
  // A failed attach is only remembered here; Check reports it and the destructor acts on it.
  attached_ = OSSyncInfoAttach() != 0;
}

IpcSession::~IpcSession() {
  // The IPC facility goes first, and only if its attach succeeded; the OS support was attached
  // unconditionally, so it is detached unconditionally.
  if (attached_) OSSyncInfoDetach();
  OSSuptDetach();
}

const char* IpcSession::ipcDir() const {
  return attached_ ? p_gIPCPathName : nullptr;
}

bool IpcSession::Check(const char* command, bool needDir) const {
  if (!attached_) {
    // The attach has already failed, so this test only picks the message; errno in it comes from
    // access. The 0 given to Fail is unused, as the answer is the bool.
    if (access(kRegistry, R_OK) != 0) {
      Fail(0, command,
           "%s cannot be read (%s), so it names no IPC directory and named objects "
           "cannot be used",
           kRegistry, std::strerror(errno));
      return false;
    }
    Fail(0, command,
         "/etc/qmreg.cfg gives no IPC directory (neither plovik.vardatapath nor "
         "mivo.vardatapath is set), so named objects cannot be used");
    return false;
  }
  // Without needDir a named directory is enough, even if it does not exist on disk.
  if (!needDir) return true;
  struct stat st;
  if (stat(p_gIPCPathName, &st) != 0) {
    Fail(0, command, "the IPC directory %s named by /etc/qmreg.cfg is missing: %s", p_gIPCPathName,
         std::strerror(errno));
    return false;
  }
  // stat follows symbolic links, so a link to a directory passes.
  if (!S_ISDIR(st.st_mode)) {
    Fail(0, command, "the IPC directory %s named by /etc/qmreg.cfg is not a directory",
         p_gIPCPathName);
    return false;
  }
  return true;
}

}  // namespace zkvqat_cli
