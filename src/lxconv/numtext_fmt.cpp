// numtext_fmt.cpp - the double's text through the library's own formatter,
// whose digits are correctly rounded and whose decimal point is always '.'
// whatever the locale.
#include <zkvqat/lxconv.h>
#include <zkvqat/zkvsnprf.h>

extern "C" {

int32_t DoubleToASCII(char* pBuf, uint32_t size, double value) {
  return OSsnprintf(pBuf, size, "%.3f", value);
}

}  // extern "C"
