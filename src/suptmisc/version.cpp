// version.cpp - the library's version numbers.  The major version is the one
// in the shared object's name; the build takes all three from the project.
#include <zkvqat/suptmisc.h>

static_assert(ZKVQAT_VERSION_MAJOR == 5, "the major version is the one in libzkvqat32.so.5");

extern "C" {

uint32_t SUPTMiscGetMajorVersion(void) {
  return ZKVQAT_VERSION_MAJOR;
}
uint32_t SUPTMiscGetMinorVersion(void) {
  return ZKVQAT_VERSION_MINOR;
}
uint32_t SUPTMiscGetRevision(void) {
  return ZKVQAT_VERSION_PATCH;
}

}  // extern "C"
