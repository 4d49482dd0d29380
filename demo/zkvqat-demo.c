/*
 * zkvqat-demo - a host that uses libzkvqat32 the way a program of the suite
 * does: it attaches the facilities in their order, uses each of them once and
 * detaches in the reverse order.  Its output shows what each facility gives.
 *
 * Named mutexes and the INI store need an installation: a registry
 * /etc/qmreg.cfg naming a variable-data directory that holds the IPC
 * directory.  The registry path is fixed and belongs to the machine, so the
 * demo first moves into private namespaces (a user namespace when not root,
 * then a mount namespace whose /etc is an overlay with its writes in a
 * private tmpfs, and an IPC namespace for its System V semaphores and
 * shared memory) and only then writes its own registry and installation.
 * Nothing it writes is seen outside the process, and nothing remains when it
 * ends.  Where the namespaces cannot be had, it skips that part.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zkvqat/cichar.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/lxsomain.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/vqatsuptmod.h>
#include <zkvqat/xmlsbuf.h>
#include <zkvqat/zkvsnprf.h>

static void* worker(void* arg) {
  int* ran = (int*)arg;
  *ran = 1;
  return NULL;
}

static int demo_thread(void) {
  int ran = 0;
  OSThreadInfo* thread = SMThreadStart(worker, &ran);
  if (thread == NULL) {
    fprintf(stderr, "zkvqat-demo: SMThreadStart failed\n");
    return 1;
  }
  int32_t status = SMThreadStop(thread);
  printf("thread:    started, ran %s, stopped with status %d\n", ran ? "its routine" : "nothing",
         (int)status);
  return status != SM_STATUS_SUCCESS || !ran;
}

static int demo_library(void) {
  typedef double (*unary_fn)(double);
  OSLibInfo* lib = SMLibLoad("libm.so.6");
  if (lib == NULL) {
    fprintf(stderr, "zkvqat-demo: SMLibLoad(libm.so.6) failed\n");
    return 1;
  }
  void* address = SMLibLinkToExportFN(lib, "sqrt");
  int failed = address == NULL;
  if (!failed) {
    unary_fn fn;
    memcpy(&fn, &address, sizeof fn);
    printf("library:   libm.so.6 loaded, sqrt(2) = %.6f\n", fn(2.0));
    SMLibUnLinkFromExportFN(lib, "sqrt");
  }
  if (SMLibUnLoad(lib) != SM_STATUS_SUCCESS) failed = 1;
  return failed;
}

static int demo_text(void) {
  const char* text =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe2\x82\xac \xf0\x9f\x98\x80";
  uint32_t size = 0;
  if (UTF8StrToUCS2Str(NULL, &size, text) != SM_STATUS_SUCCESS) return 1;
  uint16_t* ucs2 = malloc(size);
  if (ucs2 == NULL || UTF8StrToUCS2Str(ucs2, &size, text) != SM_STATUS_SUCCESS) {
    free(ucs2);
    return 1;
  }
  printf("text:      \"%s\" is %u UTF-8 bytes, %u UCS-2 units:", text, (unsigned)strlen(text),
         (unsigned)(size / 2 - 1));
  for (uint32_t i = 0; i + 1 < size / 2; ++i) printf(" %04X", ucs2[i]);
  printf("\n");

  uint32_t back_size = 0;
  char* back = NULL;
  int failed = UCS2StrToUTF8Str(NULL, &back_size, ucs2) != SM_STATUS_SUCCESS ||
               (back = malloc(back_size)) == NULL ||
               UCS2StrToUTF8Str(back, &back_size, ucs2) != SM_STATUS_SUCCESS ||
               strcmp(back, text) != 0;
  if (!failed)
    printf("           and back to UTF-8: \"%s\" (%u bytes)\n", back, (unsigned)back_size);
  free(back);
  free(ucs2);
  return failed;
}

static int demo_hexdump(void) {
  const char data[] = "libzkvqat32 hex dump: \x01\x02\x7f\xff";
  uint32_t size = sizeof data;
  char* dump = BinaryToUTF8HexDump((const uint8_t*)data, &size, 0x1000);
  if (dump == NULL) return 1;
  printf("hex dump:\n%s", dump);
  free(dump);
  return 0;
}

static int demo_key(const char* name) {
  char key[33];
  uint32_t size = sizeof key;
  if (SUPTMiscGetUTF8MD5KeyFromStr(name, key, &size) != SM_STATUS_SUCCESS) return 1;
  printf("key:       \"%s\" -> %s\n", name, key);
  return 0;
}

/* Where the private installation lives: a tmpfs mounted in the demo's own
 * mount namespace, so it vanishes with the process. */
#define SCRATCH "/dev/shm"
#define VARDATA SCRATCH "/zkvqat-demo"
#define IPCDIR VARDATA "/.ipc"

/* Network identity: who this machine is on the network. */
static int demo_network(void) {
  char host[256];
  uint32_t size = sizeof host;
  int32_t status = GetIPHostName(host, &size);
  if (status != SM_STATUS_SUCCESS && status != SM_STATUS_DATA_TRUNCATED) {
    fprintf(stderr, "zkvqat-demo: GetIPHostName failed with status %d\n", (int)status);
    return 1;
  }
  printf("network:   host name \"%s\"\n", host);

  IPAddrStrSlot addrs[16];
  uint32_t count = sizeof addrs / sizeof addrs[0];
  status = GetIPAddrStrList(0, &count, addrs);
  if (status == SM_STATUS_SUCCESS || status == SM_STATUS_BUFFER_TOO_SMALL) {
    printf("           IPv4 addresses:");
    for (uint32_t i = 0; i < count && i < sizeof addrs / sizeof addrs[0]; ++i)
      printf(" %s", addrs[i]);
    printf("\n");
  } else if (count == 0 && status == SM_STATUS_UNSUCCESSFUL) {
    printf(
        "           IPv4 addresses: none on a running interface, or no packet socket "
        "(it needs CAP_NET_RAW)\n");
  }

  char suffix[256];
  size = sizeof suffix;
  status = GetDNSSuffixName(suffix, &size);
  if (status == SM_STATUS_SUCCESS)
    printf("           DNS suffix \"%s\"\n", suffix);
  else
    printf("           DNS suffix: none (the host name does not resolve, status %d)\n",
           (int)status);
  return 0;
}

/* Typed values: one value of several type codes, written as text and read
 * back. */
static int demo_values(void) {
  /* Each text is read with the first type code and written back with the
   * second: the same type, sometimes in another format. */
  static const struct {
    const char* label;
    uint32_t read_type, write_type;
    const char* text;
  } cases[] = {
      {"u8 hex", XLT_TYPE_U8 | XLT_FORMAT_HEX, XLT_TYPE_U8 | XLT_FORMAT_HEX, "0x1f"},
      {"s8 octal", XLT_TYPE_S8, XLT_TYPE_S8 | XLT_FORMAT_OCTAL, "-1"},
      {"s16 binary", XLT_TYPE_S16, XLT_TYPE_S16 | XLT_FORMAT_BINARY, "-2"},
      {"u64", XLT_TYPE_U64, XLT_TYPE_U64, "18446744073709551615"},
      {"d64", XLT_TYPE_D64, XLT_TYPE_D64, "2.675"},
      {"boolean", XLT_TYPE_BOOLN, XLT_TYPE_BOOLN, "TRUE"},
      {"language", XLT_TYPE_LANGID, XLT_TYPE_LANGID, "ja"},
      {"ipaddr", XLT_TYPE_IPADDR, XLT_TYPE_IPADDR, "10.1.2.3"},
      {"bytes6", XLT_TYPE_BYTES6, XLT_TYPE_BYTES6, "001122aabbcc"},
  };
  int failures = 0;
  printf("values:    text read as a typed value and written back:\n");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    unsigned char value[16];
    uint32_t value_size = sizeof value;
    uint32_t status = XLTUTF8ToTypeValue(cases[i].text, value, &value_size, cases[i].read_type);
    char text[64] = "";
    uint32_t text_size = sizeof text;
    if (status == SM_STATUS_SUCCESS)
      status = XLTTypeValueToUTF8(value, value_size, text, &text_size, cases[i].write_type);
    if (status != SM_STATUS_SUCCESS) {
      fprintf(stderr, "zkvqat-demo: %s \"%s\" failed with status %d\n", cases[i].label,
              cases[i].text, (int)status);
      ++failures;
      continue;
    }
    printf("           %-11s \"%s\" -> \"%s\"\n", cases[i].label, cases[i].text, text);
  }

  char line[96];
  int32_t n = OSsnprintf(line, sizeof line, "%.2f %#.3e %g %+05d %#x %S", 2.675, 1.0, 1e-5, 42,
                         255u, (const uint16_t[]){0x00E9, 0x4E2D, 0});
  printf("format:    OSsnprintf stored %d bytes: \"%s\"\n", (int)n, line);
  return failures;
}

/* XML: a small document built element by element. */
static int demo_xml(void) {
  XGBuf* doc = XGBufAlloc(256, 1);
  XGBuf* attrs = XGBufAlloc(64, 0);
  if (doc == NULL || attrs == NULL) {
    XGBufFree(attrs, 0);
    XGBufFree(doc, 0);
    return 1;
  }
  const char* name = "node1";
  const char* note = "disk <sda> & \"cache\"";
  uint32_t id = 1042;
  uint16_t healthy = 1;
  double temperature = 41.5;
  const uint8_t mac[] = {0x00, 0x1b, 0x21, 0x3a, 0x4f, 0x10};
  XGBufValueFormat escaped = {0, 1};
  XGBufValueFormat hex = {XLT_FORMAT_HEX, 0};
  int32_t status =
      XGBufCatAttribute(attrs, "name", name, (uint32_t)strlen(name) + 1, XLT_TYPE_ASTRING, NULL);
  if (status == 0) status = XGBufCatAttribute(attrs, "id", &id, sizeof id, XLT_TYPE_U32, NULL);
  if (status == 0) status = XGBufCatBeginNode(doc, "system", attrs);
  if (status == 0)
    status = XGBufCatNode(doc, "healthy", NULL, &healthy, sizeof healthy, XLT_TYPE_BOOLN, NULL);
  if (status == 0)
    status = XGBufCatNode(doc, "temperature", NULL, &temperature, sizeof temperature, XLT_TYPE_D64,
                          NULL);
  if (status == 0) status = XGBufCatNode(doc, "mac", NULL, mac, sizeof mac, XLT_TYPE_BINARY, &hex);
  if (status == 0)
    status = XGBufCatNode(doc, "note", NULL, note, (uint32_t)strlen(note) + 1, XLT_TYPE_ASTRING,
                          &escaped);
  if (status == 0) status = XGBufCatEmptyNode(doc, "end", NULL);
  if (status == 0) status = XGBufCatEndNode(doc, "system");
  XGBufFree(attrs, 0);
  char* text = XGBufFree(doc, 1);
  if (status != 0 || text == NULL) {
    fprintf(stderr, "zkvqat-demo: building the XML document failed with status %d\n", (int)status);
    XGBufFreeContent(text);
    return 1;
  }
  printf("xml:       %s\n", text);
  XGBufFreeContent(text);
  return 0;
}

static char skip_reason[160];

static int skip(const char* what) {
  snprintf(skip_reason, sizeof skip_reason, "%s: %s", what, strerror(errno));
  return 0;
}

static int write_file(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  size_t len = strlen(text);
  int ok = write(fd, text, len) == (ssize_t)len;
  return close(fd) == 0 && ok;
}

/* Maps the calling user to root inside a new user namespace, which grants
 * the right to make a mount namespace.  Must run while the process has one
 * thread. */
static int enter_user_namespace(void) {
  char map[64];
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER) != 0) return skip("unshare(user namespace)");
  if (!write_file("/proc/self/setgroups", "deny")) return skip("/proc/self/setgroups");
  snprintf(map, sizeof map, "0 %u 1\n", (unsigned)uid);
  if (!write_file("/proc/self/uid_map", map)) return skip("/proc/self/uid_map");
  snprintf(map, sizeof map, "0 %u 1\n", (unsigned)gid);
  if (!write_file("/proc/self/gid_map", map)) return skip("/proc/self/gid_map");
  return 1;
}

/* Gives the process a private /etc.  Returns 1 when every write to /etc from
 * now on lands in the private overlay; 0 (with skip_reason set) when the
 * machine's /etc is still the one in use. */
static int enter_private_etc(void) {
  if (geteuid() != 0 && !enter_user_namespace()) return 0;
  if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) return skip("unshare(mount and IPC namespaces)");
  /* Without this a mount below could propagate back to the machine's tree. */
  if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) return skip("make / private");
  if (mount("zkvqat-demo", SCRATCH, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
    return skip("mount tmpfs on " SCRATCH);
  if (mkdir(SCRATCH "/etc-upper", 0755) != 0 || mkdir(SCRATCH "/etc-work", 0755) != 0)
    return skip("mkdir " SCRATCH "/etc-upper");
  if (mount("overlay", "/etc", "overlay", 0,
            "lowerdir=/etc,upperdir=" SCRATCH "/etc-upper,workdir=" SCRATCH "/etc-work") != 0)
    return skip("mount overlay on /etc");
  return 1;
}

/* What an installer leaves: the registry naming the variable-data directory,
 * the IPC directory and its record-lock file. */
#define PRODUCTS VARDATA "/products"

/* The registry of the private installation: the variable-data directory, and
 * an install directory for each product ("mivo" has a log directory of its
 * own; the others fall back to their install directory). */
static const char registry[] = "plovik.vardatapath=" VARDATA
                               "\n"
                               "nyro.installpath=" PRODUCTS
                               "/suite\n"
                               "kesh.installpath=" PRODUCTS
                               "/kesh\n"
                               "Velocore.installpath=" PRODUCTS
                               "/velocore\n"
                               "mivo.installpath=" PRODUCTS
                               "/mivo\n"
                               "mivo.logpath=" PRODUCTS
                               "/mivo/logs\n"
                               "plovik.installpath=" PRODUCTS
                               "/plovik\n"
                               "Halvorsk.installpath=" PRODUCTS "/halvorsk\n";

static int install_sandbox(void) {
  static const char* const dirs[] = {VARDATA,
                                     IPCDIR,
                                     PRODUCTS,
                                     PRODUCTS "/suite",
                                     PRODUCTS "/kesh",
                                     PRODUCTS "/velocore",
                                     PRODUCTS "/mivo",
                                     PRODUCTS "/mivo/logs",
                                     PRODUCTS "/plovik",
                                     PRODUCTS "/plovik/ini",
                                     PRODUCTS "/plovik/log",
                                     PRODUCTS "/halvorsk"};
  int fd;
  if (!write_file("/etc/qmreg.cfg", registry)) return 1;
  for (size_t i = 0; i < sizeof dirs / sizeof dirs[0]; ++i)
    if (mkdir(dirs[i], 0775) != 0) return 1;
  fd = open(IPCDIR "/.sharedipc", O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return 1;
  close(fd);
  printf("sandbox:   private /etc/qmreg.cfg naming %s and an install directory per product\n",
         VARDATA);
  return 0;
}

/* Prints one cached directory; a directory that is not on disk is no
 * failure, only a missing answer is. */
static int print_path(const char* label, int32_t productID, uint32_t type) {
  char path[256];
  uint32_t size = sizeof path;
  int32_t status = SUPTMiscGetPathByProductIDandType((uint32_t)productID, type, path, &size);
  if (status == SM_STATUS_SUCCESS)
    printf("%s%s\n", label, path);
  else if (status == SM_STATUS_BAD_OBJECT)
    printf("%s(not on disk)\n", label);
  else
    printf("%s(status %d)\n", label, (int)status);
  return status != SM_STATUS_SUCCESS && status != SM_STATUS_BAD_OBJECT;
}

/* Install paths: every product's directory through the process-wide cache. */
static int demo_paths(void) {
  int failures = 0;
  printf("paths:     %u products in the install-path cache\n", (unsigned)gInstallPathListCount);
  for (size_t i = 0; i < SUPTMISC_KNOWN_PRODUCT_COUNT; ++i) {
    char label[64];
    snprintf(label, sizeof label, "           %-9s %3d  ", pGKnownProductIDS[i].pName,
             (int)pGKnownProductIDS[i].productID);
    failures += print_path(label, pGKnownProductIDS[i].productID, SUPTMISC_PATH_TYPE_INSTALL);
  }
  failures += print_path("           mivo's log directory:   ", 44, SUPTMISC_PATH_TYPE_LOG);
  failures += print_path("           kesh's log directory:   ", 33, SUPTMISC_PATH_TYPE_LOG);
  failures += print_path("           plovik's ini directory: ", 45, SUPTMISC_PATH_TYPE_INSTALL_INI);
  failures += print_path("           kesh's ini directory:   ", 33, SUPTMISC_PATH_TYPE_INSTALL_INI);

  char expanded[256];
  uint32_t size = sizeof expanded;
  int32_t status = SUPTMiscExpandQmInstallPathString("@QMINSTALLPATH@/bin/agent", expanded, &size);
  if (status != SM_STATUS_SUCCESS) return failures + 1;
  printf("           \"@QMINSTALLPATH@/bin/agent\" expands to \"%s\"\n", expanded);
  return failures;
}

/* Typed INI values in plovik's own INI file, "<install>/ini/demo.ini". */
static int demo_typed_ini(void) {
  const uint32_t plovik = 45;
  const char* file = "demo.ini";
  uint32_t port = 8443;
  int64_t offset = -1234567890123LL;
  double ratio = 0.75;
  uint16_t enabled = 1;
  const uint8_t token[] = {0x01, 0xAB, 0x7F};
  const uint16_t label[] = {'d', 'e', 'm', 'o', 0};
  const struct {
    const char* key;
    uint32_t type;
    const void* value;
    uint32_t size;
  } values[] = {
      {"port", 5, &port, sizeof port},    {"offset", 8, &offset, sizeof offset},
      {"ratio", 9, &ratio, sizeof ratio}, {"enabled", 4, &enabled, sizeof enabled},
      {"token", 3, token, sizeof token},  {"label", 2, label, sizeof label},
  };
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    int32_t status = WriteINIPIDFileValue("settings", values[i].key, values[i].type,
                                          values[i].value, values[i].size, plovik, file, 1);
    if (status != SM_STATUS_SUCCESS) {
      fprintf(stderr, "zkvqat-demo: writing %s failed with status %d\n", values[i].key,
              (int)status);
      return 1;
    }
  }
  char* path = MakePathFileNameByPID((int32_t)plovik, "ini", file);
  if (path == NULL) return 1;
  printf("typed ini: %s [settings], each value stored as text and read back:\n", path);
  int failures = 0;
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    char* text = ReadINISectionKeyUTF8Value("settings", values[i].key, NULL, NULL, path, 1);
    printf("           %-8s = %s\n", values[i].key, text != NULL ? text : "(unreadable)");
    failures += text == NULL;
    free(text);
  }

  uint32_t port_back = 0, size = sizeof port_back;
  int32_t status =
      ReadINIPIDFileValue("settings", "port", 5, &port_back, &size, NULL, 0, plovik, file, 1);
  double ratio_back = 0;
  size = sizeof ratio_back;
  if (status == SM_STATUS_SUCCESS)
    status = ReadINIFileValue_d64("settings", "ratio", &ratio_back, &size, NULL, 0, path, 1);
  const uint32_t fallback = 80;
  uint32_t missing = 0;
  size = sizeof missing;
  int32_t missing_status = ReadINIFileValue_u32("settings", "timeout", &missing, &size, &fallback,
                                                sizeof fallback, path, 1);
  printf(
      "           read back: port %u, ratio %g; absent timeout gives the default %u (status %d)\n",
      (unsigned)port_back, ratio_back, (unsigned)missing, (int)missing_status);
  if (status != SM_STATUS_SUCCESS || port_back != port || ratio_back != ratio ||
      missing_status != SM_STATUS_KEY_NOT_FOUND || missing != fallback)
    ++failures;

  static const INIEnums32Entry levels[] = {
      {"", -1, 0}, {"errors", 1, 0}, {"warnings", 2, 0}, {"notices", 4, 0}};
  const char* list = "errors, notices";
  if (WriteINIFileValue_astring("settings", "log", list, (uint32_t)strlen(list) + 1, path, 1) !=
      SM_STATUS_SUCCESS)
    ++failures;
  int32_t mask = ReadINIEnums32Value("settings", "log", levels, 4, 1, path, 1);
  printf("           log = \"%s\" maps through a table of names to the mask %d\n", list, (int)mask);
  failures += mask != 5;
  free(path);
  return failures;
}

static int demo_mutex(void) {
  const char* name = "zkvqat-demo mutex";
  OSSyncInfo* mutex = OSMutexCreate(name);
  if (mutex == NULL) {
    fprintf(stderr, "zkvqat-demo: OSMutexCreate failed\n");
    return 1;
  }
  int32_t locked = OSMutexLock(mutex, 0xFFFFFFFFu);
  int32_t unlocked = locked == SM_STATUS_SUCCESS ? OSMutexUnLock(mutex) : -1;
  printf("mutex:     \"%s\" is the lock file\n           %s\n", name, mutex->pName);
  printf("           locked with status %d, unlocked with status %d\n", (int)locked, (int)unlocked);
  OSMutexDestroy(mutex);
  return locked != SM_STATUS_SUCCESS || unlocked != SM_STATUS_SUCCESS;
}

/* One of the two counting processes: waits for the start event, then adds
 * to the counter in the shared area, each addition under the semaphore. */
#define DEMO_ROUNDS 5000
static int count_in_child(void) {
  OSSyncInfo* area = SMSharedMemOpen("zkvqat-demo counter");
  OSSyncInfo* lock = SMSemaphoreOpen("zkvqat-demo counter lock");
  OSSyncInfo* start = SMEventOpen("zkvqat-demo start");
  if (area == NULL || lock == NULL || start == NULL) return 1;
  volatile uint32_t* counter = (volatile uint32_t*)SMSharedMemGetAddressPtr(area);
  if (SMEventWait(start, 0xFFFFFFFFu) != SM_STATUS_SUCCESS) return 2;
  for (int i = 0; i < DEMO_ROUNDS; ++i) {
    if (SMSemaphoreAcquireWait(lock, 0xFFFFFFFFu) != SM_STATUS_SUCCESS) return 3;
    uint32_t seen = *counter;
    if (i % 64 == 0) sched_yield(); /* invites the other process in: the semaphore keeps it out */
    *counter = seen + 1;
    if (SMSemaphoreRelease(lock, 1, NULL) != SM_STATUS_SUCCESS) return 4;
  }
  SMEventDestroy(start);
  SMSemaphoreDestroy(lock);
  SMSharedMemFree(area);
  return 0;
}

/* Named shared memory, a named semaphore and a manual-reset event shared by
 * two processes: a counter both add to, started together. */
static int demo_counter(void) {
  OSSyncInfo* area = SMSharedMemCreate("zkvqat-demo counter", sizeof(uint32_t));
  OSSyncInfo* lock = SMSemaphoreCreate("zkvqat-demo counter lock", 1);
  OSSyncInfo* start = SMEventCreate("zkvqat-demo start", 1, 0);
  int failures = 0;
  if (area == NULL || lock == NULL || start == NULL) {
    fprintf(stderr, "zkvqat-demo: cannot create the shared counter, its semaphore or its event\n");
    failures = 1;
  } else {
    volatile uint32_t* counter = (volatile uint32_t*)SMSharedMemGetAddressPtr(area);
    pid_t workers[2];
    printf(
        "counter:   shared memory \"zkvqat-demo counter\" (key %d), semaphore (key %d), "
        "manual-reset event (key %d)\n",
        (int)GetUniqueKeyFromStr(area->pName), (int)GetUniqueKeyFromStr(lock->pName),
        (int)GetUniqueKeyFromStr(start->pName));
    fflush(NULL);
    for (int i = 0; i < 2; ++i) {
      workers[i] = fork();
      if (workers[i] == 0) _exit(count_in_child());
    }
    if (workers[0] < 0 || workers[1] < 0) failures = 1;
    usleep(20 * 1000); /* both wait on the event now: one set starts them together */
    if (SMEventSet(start) != SM_STATUS_SUCCESS) failures = 1;
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      if (workers[i] > 0 && (waitpid(workers[i], &status, 0) != workers[i] || !WIFEXITED(status) ||
                             WEXITSTATUS(status) != 0))
        failures = 1;
    }
    printf("           2 processes added %d each under the semaphore: final count %u\n",
           DEMO_ROUNDS, (unsigned)*counter);
    if (*counter != 2 * DEMO_ROUNDS) failures = 1;
  }
  SMEventDestroy(start);
  SMSemaphoreDestroy(lock);
  SMSharedMemFree(area);
  return failures;
}

static int demo_ini(void) {
  const char* path = VARDATA "/demo.ini";
  static const char* const keys[][2] = {{"greeting", "hello"}, {"answer", "42"}};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
    int32_t status = WriteINIFileValue_astring("demo", keys[i][0], keys[i][1],
                                               (uint32_t)strlen(keys[i][1]) + 1, path, 1);
    if (status != SM_STATUS_SUCCESS) {
      fprintf(stderr, "zkvqat-demo: writing %s failed with status %d\n", keys[i][0], (int)status);
      return 1;
    }
  }
  char value[64];
  uint32_t size = sizeof value;
  int32_t status = ReadINIFileValue_astring("demo", "greeting", value, &size, NULL, 0, path, 1);
  if (status != SM_STATUS_SUCCESS) {
    fprintf(stderr, "zkvqat-demo: reading greeting failed with status %d\n", (int)status);
    return 1;
  }
  printf("ini:       %s [demo] greeting = \"%s\" (%u bytes)\n", path, value, (unsigned)size);
  size = sizeof value;
  status = ReadINIFileValue_astring("demo", "missing", value, &size, "none", 5, path, 1);
  printf("           [demo] missing gives the default \"%s\" with status %d\n", value, (int)status);
  if (status != SM_STATUS_KEY_NOT_FOUND) return 1;
  size = sizeof value;
  status = ReadINIFileValue_astring("demo", NULL, value, &size, NULL, 0, path, 1);
  if (status != SM_STATUS_SUCCESS) return 1;
  printf("           keys of [demo]:");
  for (const char* k = value; *k != '\0'; k += strlen(k) + 1) printf(" %s", k);
  printf("\n");
  return 0;
}

/* The system log of the sandbox: a /dev of the demo's own (the usual device
 * nodes bound from the machine's /dev, and /dev/shm with the sandbox) whose
 * /dev/log is a socket the demo reads, so the event never reaches the
 * machine's logger.  Returns the socket, or -1. */
static int private_system_log(void) {
  static const char* const nodes[] = {"null", "zero", "full", "random", "urandom", "tty"};
  const char* dir = VARDATA "/dev";
  char path[128];
  struct sockaddr_un address;
  int fd;
  if (mkdir(dir, 0755) != 0 || mount("zkvqat-demo-dev", dir, "tmpfs", MS_NOSUID, "mode=755") != 0)
    return -1;
  for (size_t i = 0; i < sizeof nodes / sizeof nodes[0]; ++i) {
    snprintf(path, sizeof path, "%s/%s", dir, nodes[i]);
    fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    close(fd);
    snprintf(path + 64, 64, "/dev/%s", nodes[i]);
    if (mount(path + 64, path, NULL, MS_BIND, NULL) != 0) return -1;
  }
  snprintf(path, sizeof path, "%s/shm", dir);
  if (mkdir(path, 0755) != 0 || mount("/dev/shm", path, NULL, MS_BIND | MS_REC, NULL) != 0)
    return -1;
  if (mount(dir, "/dev", NULL, MS_MOVE, NULL) != 0) return -1;
  fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, "/dev/log");
  if (fd >= 0 && bind(fd, (struct sockaddr*)&address, sizeof address) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

/* One event through the log front to all three logs of the sandbox. */
static int demo_event_log(void) {
  char path[256], datagram[512];
  uint32_t size;
  int32_t status;
  ssize_t n;
  const int syslog_fd = private_system_log();
  if (syslog_fd < 0) {
    fprintf(stderr, "zkvqat-demo: no private system log: %s\n", strerror(errno));
    return 1;
  }
  OSFileLogMaxSizeRBTAttach();
  status = AppendToSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, SM_EVENT_TYPE_ERROR, 2, 1001,
                         "zkvqat-demo", "Fan 2 stopped", NULL, 0);
  printf("event log: AppendToSMLog(system, text, xml) gave status %d\n", (int)status);
  n = recv(syslog_fd, datagram, sizeof datagram - 1, MSG_DONTWAIT);
  datagram[n > 0 ? n : 0] = '\0';
  printf("           system log (/dev/log): %s\n", datagram);
  size = sizeof path;
  if (GetSMLogPathFileName(SM_LOG_TEXT, path, &size) == SM_STATUS_SUCCESS) {
    uint32_t bytes = 0;
    (void)GetSizeOfFile(path, &bytes);
    printf("           text log: %s (%u bytes of UTF-16: header and one record)\n", path,
           (unsigned)bytes);
  }
  size = sizeof path;
  if (GetSMLogPathFileName(SM_LOG_XML, path, &size) == SM_STATUS_SUCCESS) {
    uint32_t bytes = 0;
    (void)GetSizeOfFile(path, &bytes);
    printf("           XML log:  %s (%u bytes: \"Log was cleared\" and the event)\n", path,
           (unsigned)bytes);
  }
  OSFileLogMaxSizeRBTDetach();
  close(syslog_fd);
  return status == SM_STATUS_SUCCESS && n > 0 ? 0 : 1;
}

/* The named-object part: attach the IPC facility, use a named mutex and the
 * INI store, detach. */
static int demo_installation(void) {
  if (install_sandbox() != 0) {
    fprintf(stderr, "zkvqat-demo: cannot create the private installation: %s\n", strerror(errno));
    return 1;
  }
  if (!OSSyncInfoAttach()) {
    fprintf(stderr, "zkvqat-demo: OSSyncInfoAttach found no IPC directory\n");
    return 1;
  }
  printf("ipc:       attached, IPC directory %s\n", p_gIPCPathName);
  int failures = demo_mutex() + demo_counter() + demo_ini();
  if (InstallPathCacheAttach()) {
    failures += demo_paths() + demo_typed_ini() + demo_event_log();
    InstallPathCacheDetach();
  } else {
    fprintf(stderr, "zkvqat-demo: InstallPathCacheAttach failed\n");
    ++failures;
  }
  OSSyncInfoDetach();
  return failures;
}

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "zksys32 event log";
  int failures = 0;

  /* First of all: a user namespace can only be entered by a process with one
   * thread. */
  int private_etc = enter_private_etc();

  printf("library:   loaded, attach count %d, exiting %d\n", (int)modAttachCount,
         (int)IsModuleExiting());
  OSSuptAttach();
  OSvsnprfAttach();
  IPSuptAttach();

  failures += demo_thread();
  failures += demo_library();
  failures += demo_text();
  failures += demo_hexdump();
  failures += demo_key(name);
  failures += demo_network();
  failures += demo_values();
  failures += demo_xml();
  if (private_etc)
    failures += demo_installation();
  else
    printf(
        "ipc, ini, paths: skipped: no private namespaces (%s); the machine's /etc/qmreg.cfg is "
        "left alone\n",
        skip_reason);

  IPSuptDetach();
  OSvsnprfDetach();
  OSSuptDetach();
  if (failures != 0) {
    fprintf(stderr, "zkvqat-demo: %d step(s) failed\n", failures);
    return 1;
  }
  return 0;
}
