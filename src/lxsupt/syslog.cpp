// syslog.cpp - the system-log writer of the event log.
//
// An event goes to the system log as "<category> EventID: <ID>  <text>" with
// the facility daemon, a priority chosen by the event type and the event's
// source as its identity.  The C library's openlog keeps the identity (a
// pointer to the caller's text), the options and the facility for the whole
// process, and closelog forgets the identity but not the facility: a writer
// built on openlog, syslog and closelog sends another thread's messages
// under its own identity and leaves the host's own settings changed.  So
// each call sends its message over a socket of its own to the system
// logger, as the datagram that openlog, syslog and closelog would send,
// byte for byte ("<PRI>Mmm dd hh:mm:ss ident: message", the time local and
// in the C locale), and honours the process's log mask.  Nothing shared is
// touched: calls from several threads, and the host's own syslog calls, do
// not mix.
#include <zkvqat/lxsupt.h>

#include <zkvqat/evtlog.h>
#include <zkvqat/lxconv.h>

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "internal/fileio.hpp"
#include "internal/heap.hpp"

namespace {

constexpr std::size_t kMessageRoom = 2048;
constexpr char kLogSocket[] = "/dev/log";
// "<191>", "Mmm dd hh:mm:ss " and ": " with room to spare.
constexpr std::size_t kFrameRoom = 32;

// Appends at most room - 1 - length bytes of text, never cutting a UTF-8
// character; the new length.
std::size_t AppendCut(char* out, std::size_t length, std::size_t room, const char* text) {
  std::size_t n = std::strlen(text);
  if (n > room - 1 - length) {
    n = room - 1 - length;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out + length, text, n);
  out[length + n] = '\0';
  return length + n;
}

int ConnectLogSocket(int type) {
  const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, kLogSocket, sizeof kLogSocket);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Sends one message to the system logger: on the datagram socket, or, where
// the logger listens on a stream socket, with its terminating zero byte.
// A logger that went away is tried once more.  While the logger's queue is
// full the send waits for room; a signal meanwhile does not drop the
// message, the send is made again.
void SendToLogger(const char* message, std::size_t length) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int type = SOCK_DGRAM;
    int fd = ConnectLogSocket(type);
    if (fd < 0 && errno == EPROTOTYPE) fd = ConnectLogSocket(type = SOCK_STREAM);
    if (fd < 0) return;
    const zkvqat::Descriptor socket(fd);
    const std::size_t size = type == SOCK_STREAM ? length + 1 : length;
    ssize_t sent;
    do {
      sent = send(fd, message, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return;
  }
}

// Frames the message as the C library's syslog does and sends it.
void WriteSystemLog(int priority, const char* ident, const char* message, std::size_t length) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): a mask of 0 only reads the process's mask
  if ((setlogmask(0) & LOG_MASK(LOG_PRI(priority))) == 0) return;
  if (ident == nullptr) ident = program_invocation_short_name;
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t now = std::time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) local = tm{};
  const std::size_t identLength = std::strlen(ident);
  const std::size_t room = kFrameRoom + identLength + length + 1;
  char small[kFrameRoom + 64 + kMessageRoom];
  zkvqat::HeapPtr<char> large;
  char* frame = small;
  if (room > sizeof small) {
    large = zkvqat::HeapPtr<char>::allocate(room);
    if (!large) return;
    frame = large.get();
  }
  const int head = std::snprintf(frame, kFrameRoom, "<%d>%s %2d %02d:%02d:%02d ", priority,
                                 kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec);
  if (head <= 0 || static_cast<std::size_t>(head) >= kFrameRoom) return;
  char* p = frame + head;
  std::memcpy(p, ident, identLength);
  p += identLength;
  *p++ = ':';
  *p++ = ' ';
  std::memcpy(p, message, length);
  p += length;
  *p = '\0';
  SendToLogger(frame, static_cast<std::size_t>(p - frame));
}

}  // namespace

extern "C" {

void RemoveCarriageReturns(char* pText) {
  if (pText == nullptr) return;
  for (char* p = pText; *p != '\0'; ++p)
    if (*p == '\r') *p = ' ';
}

int32_t OSAppendToSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                         const char* pSource, const char* pDescription, const void* /*pData*/,
                         uint32_t /*dataLen*/) {
  const char* category = GetCategoryUTF8StrFromCatID(categoryID);
  if (category == nullptr) return SM_STATUS_UNSUCCESSFUL;
  char message[kMessageRoom];
  message[0] = '\0';
  std::size_t length = AppendCut(message, 0, sizeof message, category);
  length = AppendCut(message, length, sizeof message, " ");
  length = AppendCut(message, length, sizeof message, utf8EventID_en_US);
  length = AppendCut(message, length, sizeof message, " ");
  uint32_t room = static_cast<uint32_t>(sizeof message - length);
  if (const uint32_t status =
          XLTTypeValueToUTF8(&eventID, sizeof eventID, message + length, &room, XLT_TYPE_U32);
      status != SM_STATUS_SUCCESS)
    return static_cast<int32_t>(status);
  length += room - 1;
  length = AppendCut(message, length, sizeof message, "  ");
  if (pDescription != nullptr) length = AppendCut(message, length, sizeof message, pDescription);
  RemoveCarriageReturns(message);
  const int severity = eventType == SM_EVENT_TYPE_ERROR     ? LOG_ERR
                       : eventType == SM_EVENT_TYPE_WARNING ? LOG_WARNING
                                                            : LOG_INFO;
  WriteSystemLog(LOG_DAEMON | severity, pSource, message, length);
  return SM_STATUS_SUCCESS;
}

}  // extern "C"
