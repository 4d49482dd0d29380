// ucs2str.cpp - the public UCS2Str names of the UCS-2 string routines.
//
// Callers of the suite know these routines by their UCS2Str names; the code
// lives in lxstring (the Uni_ family).  Each function here forwards its
// arguments unchanged and returns the Uni_ result, so both names behave alike
// in every corner (the modulo-65536 comparison, the unpadded copy, the shared
// tokenizer position).
#include <zkvqat/cichar.h>

extern "C" {

int32_t UCS2Strlen(const uint16_t* s) {
  return Uni_strlen(s);
}

uint16_t* UCS2Strcpy(uint16_t* dst, const uint16_t* src) {
  return Uni_strcpy(dst, src);
}

uint16_t* UCS2Strncpy(uint16_t* dst, const uint16_t* src, uint32_t n) {
  return Uni_strncpy(dst, src, n);
}

uint16_t* UCS2Strcat(uint16_t* dst, const uint16_t* src) {
  return Uni_strcat(dst, src);
}

uint16_t* UCS2Strncat(uint16_t* dst, const uint16_t* src, uint32_t n) {
  return Uni_strncat(dst, src, n);
}

uint32_t UCS2Strcmp(const uint16_t* a, const uint16_t* b) {
  return Uni_strcmp(a, b);
}

uint16_t* UCS2Strchr(const uint16_t* s, uint16_t c) {
  return Uni_strchr(s, c);
}

uint16_t* UCS2Strstr(const uint16_t* haystack, const uint16_t* needle) {
  return Uni_strstr(haystack, needle);
}

int32_t UCS2Strspn(const uint16_t* s, const uint16_t* set) {
  return Uni_strspn(s, set);
}

int32_t UCS2Strcspn(const uint16_t* s, const uint16_t* set) {
  return Uni_strcspn(s, set);
}

uint16_t* UCS2Strtok(uint16_t* s, const uint16_t* delim) {
  return Uni_strtok(s, delim);
}

uint16_t* UCS2Strrev(uint16_t* s) {
  return Uni_strrev(s);
}

uint16_t* UCS2Strset(uint16_t* s, uint16_t c) {
  return Uni_strset(s, c);
}

void UCS2Strnset(uint16_t* s, uint16_t c, uint32_t n) {
  Uni_strnset(s, c, n);
}

}  // extern "C"
