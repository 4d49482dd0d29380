/*
 * zkruml_standin.c - a stand-in for the suite's sibling base library
 * libzkruml32.so, built for the tests only and never installed.
 *
 * It answers the two calls the system type probe makes as the test running
 * it asks: ZKRUML_STANDIN_ANSWER holds "key=value" words (cmd, status, host,
 * sysid, extid, third; numbers as strtoul reads them with base 0).  It writes
 * one line per event to the file named by ZKRUML_STANDIN_LOG: "load" and
 * "unload" when the loader maps and unmaps it (so a test sees that every
 * reference was released), the request fields of every command, and every
 * host-information call.
 *
 * Built in three variants: complete, without ZKRUMLHostInfoEx
 * (ZKRUML_WITHOUT_HOSTINFO) and without ZKRUMLSMBIOSCommand
 * (ZKRUML_WITHOUT_COMMAND).
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct answer {
  unsigned long cmd, status, host, sysid, extid, third;
};

static struct answer read_answer(void) {
  struct answer a = {1, 0, 1, 0, 0, 0};
  const char* text = getenv("ZKRUML_STANDIN_ANSWER");
  char word[64];
  int used = 0;
  while (text != NULL && sscanf(text, " %63s%n", word, &used) == 1) {
    char* eq = strchr(word, '=');
    text += used;
    if (eq == NULL) continue;
    *eq = '\0';
    const unsigned long v = strtoul(eq + 1, NULL, 0);
    if (strcmp(word, "cmd") == 0)
      a.cmd = v;
    else if (strcmp(word, "status") == 0)
      a.status = v;
    else if (strcmp(word, "host") == 0)
      a.host = v;
    else if (strcmp(word, "sysid") == 0)
      a.sysid = v;
    else if (strcmp(word, "extid") == 0)
      a.extid = v;
    else if (strcmp(word, "third") == 0)
      a.third = v;
  }
  return a;
}

static void log_event(const char* fmt, unsigned long a, unsigned long b, unsigned long c,
                      unsigned long d, unsigned long e, unsigned long f) {
  const char* path = getenv("ZKRUML_STANDIN_LOG");
  if (path == NULL) return;
  FILE* out = fopen(path, "a");
  if (out == NULL) return;
  fprintf(out, fmt, a, b, c, d, e, f);
  fputc('\n', out);
  fclose(out);
}

__attribute__((constructor)) static void on_load(void) {
  log_event("load", 0, 0, 0, 0, 0, 0);
}
__attribute__((destructor)) static void on_unload(void) {
  log_event("unload", 0, 0, 0, 0, 0, 0);
}

#ifndef ZKRUML_WITHOUT_COMMAND
static uint32_t le(const unsigned char* p, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

__attribute__((visibility("default"))) int16_t ZKRUMLSMBIOSCommand(void* buffer) {
  unsigned char* p = buffer;
  const struct answer a = read_answer();
  unsigned long other = 0;
  for (int i = 4; i < 256; ++i)
    if ((i < 8 || i > 14) && p[i] != 0) ++other;
  log_event("command code=%lu vendor=%#lx arg10=%lu arg12=%lu arg14=%lu other=%lu", le(p, 4),
            le(p + 8, 2), le(p + 10, 2), le(p + 12, 2), p[14], other);
  p[4] = (unsigned char)a.status;
  p[5] = (unsigned char)(a.status >> 8);
  p[6] = (unsigned char)(a.status >> 16);
  p[7] = (unsigned char)(a.status >> 24);
  return (int16_t)a.cmd;
}
#endif

#ifndef ZKRUML_WITHOUT_HOSTINFO
__attribute__((visibility("default"))) int16_t ZKRUMLHostInfoEx(uint8_t* sysid, uint16_t* extid,
                                                                uint32_t* third) {
  const struct answer a = read_answer();
  log_event("hostinfo", 0, 0, 0, 0, 0, 0);
  *sysid = (uint8_t)a.sysid;
  *extid = (uint16_t)a.extid;
  *third = (uint32_t)a.third;
  return (int16_t)a.host;
}
#endif
