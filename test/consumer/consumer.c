/* A minimal consumer: includes every installed header (through the umbrella
 * header) and calls into the library. */
#include <stdio.h>
#include <string.h>
#include <zkvqat/zkvqat.h>

int main(void) {
  char key[33];
  uint32_t size = sizeof key;
  if (IsModuleExiting() != 0) return 1;
  if (SUPTMiscGetUTF8MD5KeyFromStr("abc", key, &size) != SM_STATUS_SUCCESS) return 2;
  if (size != 33 || strlen(key) != 32) return 3;
  printf("consumer: key of abc is %s\n", key);
  return 0;
}
