// md5key.cpp - string keys: the MD5 digest of a name as 32 hexadecimal digits.
//
// Named cross-process objects are known by the key of their caller's name, so
// the key must be the same in every process: it digests the name's bytes as
// they stand, terminator included, and spells the digest in upper case.  The
// digest context lives on the stack and is wiped before returning.

#include <zkvqat/suptmisc.h>

#include <zkvqat/rfc1321.h>

#include <algorithm>
#include <cstring>

namespace {
// 32 hexadecimal digits and the terminator.
constexpr uint32_t kKeySize = 33;
}  // namespace

extern "C" int32_t SUPTMiscGetUTF8MD5KeyFromStr(const char* str, char* key, uint32_t* size) {
  if (str == nullptr || key == nullptr || size == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (*size < kKeySize) {
    *size = kKeySize;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  key[0] = '\0';

  RFC1321Context ctx;
  RFC1321Load(&ctx);
  // The message length is 32-bit: a longer string goes in pieces.
  const char* p = str;
  for (size_t left = std::strlen(str) + 1; left != 0;) {
    auto piece = static_cast<uint32_t>(std::min<size_t>(left, UINT32_MAX));
    RFC1321AddMsg(&ctx, p, piece);
    p += piece;
    left -= piece;
  }
  RFC1321ComputeMsgDigest(&ctx);

  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  char* out = key;
  for (uint8_t byte : ctx.digest) {
    *out++ = kHexDigits[byte >> 4];
    *out++ = kHexDigits[byte & 0x0F];
  }
  *out = '\0';

  RFC1321UnLoad(&ctx);
  *size = kKeySize;
  return SM_STATUS_SUCCESS;
}
