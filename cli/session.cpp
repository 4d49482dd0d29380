// session.cpp - attaching the facilities a command of the tool needs.
#include "session.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <zkvqat/lxsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"

namespace zkvqat_cli {

IpcSession::IpcSession() {
  OSSuptAttach();
  attached_ = OSSyncInfoAttach() != 0;
}

IpcSession::~IpcSession() {
  if (attached_) OSSyncInfoDetach();
  OSSuptDetach();
}

const char* IpcSession::ipcDir() const {
  return attached_ ? p_gIPCPathName : nullptr;
}

bool IpcSession::Check(const char* command, bool needDir) const {
  if (!attached_) {
    Fail(0, command,
         "/etc/qmreg.cfg gives no IPC directory (neither plovik.vardatapath nor "
         "mivo.vardatapath is set), so named objects cannot be used");
    return false;
  }
  if (!needDir) return true;
  struct stat st;
  if (stat(p_gIPCPathName, &st) != 0) {
    Fail(0, command, "the IPC directory %s named by /etc/qmreg.cfg is missing: %s", p_gIPCPathName,
         std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    Fail(0, command, "the IPC directory %s named by /etc/qmreg.cfg is not a directory",
         p_gIPCPathName);
    return false;
  }
  return true;
}

}  // namespace zkvqat_cli
