/*
 * zkvqat-nsrun - runs one test process in private namespaces.
 *
 * The registry file in /etc, the IPC directory, System V objects, the host
 * name and the network interfaces belong to the machine.  Every test process
 * is started through this launcher, which gives it private mount, IPC, UTS and
 * network namespaces (inside a new user namespace when not run as root), a
 * fresh tmpfs on /dev/shm and /etc as an overlay whose writes land in that
 * tmpfs.  The test can then write its own /etc/qmreg.cfg, set the host name
 * and make interfaces, and all of it vanishes when the process ends.
 *
 * Usage: zkvqat-nsrun PROGRAM [ARGS...]
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static void die(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fputs("zkvqat-nsrun: ", stderr);
  vfprintf(stderr, fmt, ap);
  fprintf(stderr, ": %s\n", strerror(errno));
  va_end(ap);
  exit(125);
}

static void write_file(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) die("open %s", path);
  size_t len = strlen(text);
  if (write(fd, text, len) != (ssize_t)len) die("write %s", path);
  close(fd);
}

/* Maps the calling user to root inside a new user namespace. */
static void enter_user_namespace(void) {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  char map[64];
  if (unshare(CLONE_NEWUSER) != 0) die("unshare(CLONE_NEWUSER)");
  write_file("/proc/self/setgroups", "deny");
  snprintf(map, sizeof map, "0 %u 1\n", (unsigned)uid);
  write_file("/proc/self/uid_map", map);
  snprintf(map, sizeof map, "0 %u 1\n", (unsigned)gid);
  write_file("/proc/self/gid_map", map);
}

static void bring_up_loopback(void) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) die("socket");
  struct ifreq ifr;
  memset(&ifr, 0, sizeof ifr);
  strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  if (ioctl(s, SIOCGIFFLAGS, &ifr) != 0) die("SIOCGIFFLAGS lo");
  ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
  if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) die("SIOCSIFFLAGS lo");
  close(s);
}

static void private_etc(void) {
  const char* scratch = "/dev/shm";
  if (mount("zkvqat-test", scratch, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
    die("mount tmpfs on %s", scratch);
  if (mkdir("/dev/shm/.etc-upper", 0755) != 0 || mkdir("/dev/shm/.etc-work", 0755) != 0)
    die("mkdir overlay directories");
  if (mount("overlay", "/etc", "overlay", 0,
            "lowerdir=/etc,upperdir=/dev/shm/.etc-upper,workdir=/dev/shm/.etc-work") != 0)
    die("mount overlay on /etc");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: zkvqat-nsrun PROGRAM [ARGS...]\n");
    return 125;
  }
  if (geteuid() != 0) enter_user_namespace();
  if (unshare(CLONE_NEWNS | CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWNET) != 0)
    die("unshare(mount, IPC, UTS, network)");
  if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) die("make / private");
  private_etc();
  if (sethostname("zkvqat-test", strlen("zkvqat-test")) != 0) die("sethostname");
  bring_up_loopback();
  setenv("ZKVQAT_TEST_NAMESPACES", "1", 1);
  execvp(argv[1], argv + 1);
  die("exec %s", argv[1]);
  return 125;
}
