// session.hpp - the library's facilities as a command of the tool needs them.
//
// Commands that touch named objects (the INI store takes a file lock, which
// is a named mutex whose lock file lives in the IPC directory) attach the OS
// support and the IPC facility for their whole run, in the host order, and
// detach in reverse when the session goes.  Attach only reads the registry;
// it never creates the IPC directory, so Open() checks that the directory is
// there and says what is missing instead of letting the first lock fail with
// a bare status.
#pragma once

namespace zkvqat_cli {

class IpcSession {
 public:
  IpcSession();
  ~IpcSession();
  IpcSession(const IpcSession&) = delete;
  IpcSession& operator=(const IpcSession&) = delete;

  // The IPC directory, or null when not attached.
  const char* ipcDir() const;

  // Reports on standard error, prefixed for `command`, why named objects
  // cannot be used, and returns false; true when the IPC directory is named
  // and (with needDir) exists as a directory.
  bool Check(const char* command, bool needDir) const;

 private:
  bool attached_ = false;
};

}  // namespace zkvqat_cli
