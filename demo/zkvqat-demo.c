/*
 * zkvqat-demo - a host that uses libzkvqat32 the way a program of the suite
 * does: it attaches the facilities in their order, uses each of them once and
 * detaches in the reverse order.  Its output shows what each facility gives.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/lxsomain.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/vqatsuptmod.h>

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

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "zksys32 event log";
  int failures = 0;

  printf("library:   loaded, attach count %d, exiting %d\n", (int)modAttachCount,
         (int)IsModuleExiting());
  OSSuptAttach();

  failures += demo_thread();
  failures += demo_library();
  failures += demo_text();
  failures += demo_hexdump();
  failures += demo_key(name);

  OSSuptDetach();
  if (failures != 0) {
    fprintf(stderr, "zkvqat-demo: %d step(s) failed\n", failures);
    return 1;
  }
  return 0;
}
