// cmd_value.cpp - zkvqat value: reads a text as a typed value and writes the
// value back as text, both through the library's typed value translation,
// so an administrator sees what a program of the suite would store and show.
//
// Sizes are never guessed: the value's size is asked first (a null value
// with size 0), and the text's size by a null buffer, repeating while the
// library asks for more (binary digits and a long double demand two rounds).
// Time values are not read by the library; the command reads them as a
// number of seconds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>

#include "command.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "value";
constexpr const char* kUsage = "usage: zkvqat value TYPE[:FORMAT] TEXT (see zkvqat value --help)";

struct TypeName {
  const char* name;
  uint32_t type;
  const char* label;  // the name messages use
};

constexpr TypeName kTypes[] = {
    {"boolean", XLT_TYPE_BOOLN, "boolean"},
    {"bool", XLT_TYPE_BOOLN, "boolean"},
    {"s8", XLT_TYPE_S8, "s8"},
    {"s16", XLT_TYPE_S16, "s16"},
    {"s32", XLT_TYPE_S32, "s32"},
    {"s64", XLT_TYPE_S64, "s64"},
    {"u8", XLT_TYPE_U8, "u8"},
    {"u16", XLT_TYPE_U16, "u16"},
    {"u32", XLT_TYPE_U32, "u32"},
    {"u64", XLT_TYPE_U64, "u64"},
    {"d64", XLT_TYPE_D64, "d64"},
    {"double", XLT_TYPE_D64, "d64"},
    {"langid", XLT_TYPE_LANGID, "langid"},
    {"time", XLT_TYPE_TIME, "time"},
    {"binary", XLT_TYPE_BINARY, "binary"},
    {"astring", XLT_TYPE_ASTRING, "astring"},
    {"string", XLT_TYPE_ASTRING, "astring"},
    {"ustring", XLT_TYPE_USTRING, "ustring"},
    {"ipaddr", XLT_TYPE_IPADDR, "ipaddr"},
    {"bytes6", XLT_TYPE_BYTES6, "bytes6"},
};

struct FormatName {
  const char* name;
  uint32_t format;
  const char* radix;  // as in "not a decimal number", with its article
};

constexpr FormatName kFormats[] = {
    {"default", XLT_FORMAT_DEFAULT, "a decimal"}, {"binary", XLT_FORMAT_BINARY, "a binary"},
    {"octal", XLT_FORMAT_OCTAL, "an octal"},      {"decimal", XLT_FORMAT_DECIMAL, "a decimal"},
    {"hex", XLT_FORMAT_HEX, "a hexadecimal"},
};

// Limits of the narrow integers, for the range messages.
struct Limits {
  uint32_t type;
  long long smallest, largest;
};
constexpr Limits kLimits[] = {
    {XLT_TYPE_S8, -128, 127},
    {XLT_TYPE_S16, -32768, 32767},
    {XLT_TYPE_U8, 0, 255},
    {XLT_TYPE_U16, 0, 65535},
};

const Limits* LimitsOf(uint32_t type) {
  for (const Limits& l : kLimits)
    if (l.type == type) return &l;
  return nullptr;
}

// Owns a zeroed malloc'd block of the library's sizes, never below eight
// bytes: the writer of six bytes reads six whatever the reader stored.
struct Block {
  static char* Zeroed(uint32_t n) { return static_cast<char*>(std::calloc(n < 8 ? 8 : n, 1)); }
  explicit Block(uint32_t n) : p(Zeroed(n)) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { std::free(p); }
  void Resize(uint32_t n) {
    std::free(p);
    p = Zeroed(n);
  }
  char* p;
};

// Why the library did not read the text, as one line.
int ReadFailed(uint32_t status, const TypeName& t, const FormatName& f, const char* text) {
  const Limits* limits = LimitsOf(t.type);
  switch (status) {
    case SM_STATUS_VALUE_TOO_LARGE:
      if (limits && text[0] == '-') {
        uint32_t st;
        const uint32_t reading = ASCIIToUnSigned32VT(text, f.format, &st);
        return Fail(kExitFailed, kName, "value %s is above the largest %s (%lld): it reads as %u",
                    text, t.label, limits->largest, reading);
      }
      return Fail(kExitFailed, kName, "value %s is above the largest %s (%lld)", text, t.label,
                  limits ? limits->largest : 0);
    case SM_STATUS_VALUE_TOO_SMALL:
      return Fail(kExitFailed, kName, "value %s is below the smallest %s (%lld)", text, t.label,
                  limits ? limits->smallest : 0);
    case SM_STATUS_INVALID_PARAMETER:
      if (t.type == XLT_TYPE_BOOLN)
        return Fail(kExitFailed, kName, "cannot read \"%s\" as boolean: neither true nor false",
                    text);
      if (f.format == XLT_FORMAT_BINARY)
        return Fail(kExitFailed, kName, "%s values are not read in binary", t.label);
      return Fail(kExitFailed, kName, "cannot read \"%s\" as %s: not %s number", text, t.label,
                  f.radix);
    case SM_STATUS_BAD_ARGUMENT:
      return Fail(kExitFailed, kName, "%s values are not read in %s format", t.label, f.name);
    case SM_STATUS_BAD_OBJECT:
      return Fail(kExitFailed, kName, "cannot read \"%s\" as %s: not valid UTF-8", text, t.label);
    case static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL):
      if (t.type == XLT_TYPE_LANGID)
        return Fail(kExitFailed, kName, "cannot read \"%s\" as langid: not a known locale name",
                    text);
      if (t.type == XLT_TYPE_IPADDR)
        return Fail(kExitFailed, kName, "cannot read \"%s\" as ipaddr: not a dotted IPv4 address",
                    text);
      if (t.type == XLT_TYPE_BINARY && f.format == XLT_FORMAT_HEX)
        return Fail(kExitFailed, kName,
                    "cannot read \"%s\" as binary: not a hex list such as 0x01,0xAB", text);
      return Fail(kExitFailed, kName, "cannot read \"%s\" as %s: no hex digits", text, t.label);
    default:
      return Fail(kExitFailed, kName, "cannot read \"%s\" as %s: status %d", text, t.label,
                  static_cast<int>(status));
  }
}

// Reads a time as seconds since the epoch, in the radix of the format.
int ReadTime(const char* text, const FormatName& f, time_t& t) {
  int64_t seconds = 0;
  uint32_t size = sizeof seconds;
  const uint32_t status = XLTUTF8ToTypeValue(text, &seconds, &size, XLT_TYPE_S64 | f.format);
  if (status == SM_STATUS_INVALID_PARAMETER && f.format == XLT_FORMAT_BINARY)
    return Fail(kExitFailed, kName, "time values are not read in binary");
  if (status != SM_STATUS_SUCCESS)
    return Fail(kExitFailed, kName, "cannot read \"%s\" as time: not %s number of seconds", text,
                f.radix);
  t = static_cast<time_t>(seconds);
  if (static_cast<int64_t>(t) != seconds)
    return Fail(kExitFailed, kName, "cannot read \"%s\" as time: beyond the times of this system",
                text);
  return kExitOk;
}

}  // namespace

int RunValue(int argc, char** argv) {
  int i = 0;
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (argc - i != 2) return Fail(kExitUsage, kName, "expected TYPE[:FORMAT] and TEXT\n%s", kUsage);
  const char* typeArg = argv[i];
  const char* text = argv[i + 1];

  const char* colon = std::strchr(typeArg, ':');
  const size_t typeLen = colon ? static_cast<size_t>(colon - typeArg) : std::strlen(typeArg);
  const TypeName* type = nullptr;
  for (const TypeName& t : kTypes)
    if (std::strlen(t.name) == typeLen && std::strncmp(t.name, typeArg, typeLen) == 0) type = &t;
  if (!type)
    return Fail(kExitUsage, kName, "unknown type \"%.*s\"\n%s", static_cast<int>(typeLen), typeArg,
                kUsage);
  const FormatName* format = &kFormats[0];
  if (colon) {
    format = nullptr;
    for (const FormatName& f : kFormats)
      if (std::strcmp(f.name, colon + 1) == 0) format = &f;
    if (!format) return Fail(kExitUsage, kName, "unknown format \"%s\"\n%s", colon + 1, kUsage);
  }
  const uint32_t code = type->type | format->format;
  if (type->type == XLT_TYPE_IPADDR) IPSuptAttach();

  // The value: its size asked first.
  time_t when = 0;
  Block value(sizeof(int64_t));
  uint32_t valueSize = 0;
  if (type->type == XLT_TYPE_TIME) {
    if (const int rc = ReadTime(text, *format, when); rc != kExitOk) return rc;
    std::memcpy(value.p, &when, sizeof when);
    valueSize = sizeof when;
  } else {
    uint32_t status = XLTUTF8ToTypeValue(text, nullptr, &valueSize, code);
    if (status == SM_STATUS_BUFFER_TOO_SMALL ||
        (status == SM_STATUS_SUCCESS && type->type == XLT_TYPE_USTRING)) {
      value.Resize(valueSize);
      if (!value.p) return Fail(kExitFailed, kName, "out of memory");
      status = XLTUTF8ToTypeValue(text, value.p, &valueSize, code);
    }
    if (status != SM_STATUS_SUCCESS) return ReadFailed(status, *type, *format, text);
  }

  // The text: a null buffer asks for its size (the address writer wants a
  // buffer; a dotted address fits 16 bytes).
  uint32_t size = 0;
  Block out(1);
  uint32_t status;
  if (type->type == XLT_TYPE_IPADDR) {
    size = 16;
    out.Resize(size);
    status = XLTTypeValueToUTF8(value.p, valueSize, out.p, &size, code);
  } else {
    status = XLTTypeValueToUTF8(value.p, valueSize, nullptr, &size, code);
    for (int round = 0; status == SM_STATUS_BUFFER_TOO_SMALL && round < 3; ++round) {
      out.Resize(size);
      if (!out.p) return Fail(kExitFailed, kName, "out of memory");
      status = XLTTypeValueToUTF8(value.p, valueSize, out.p, &size, code);
    }
  }
  if (status != SM_STATUS_SUCCESS)
    return Fail(kExitFailed, kName, "cannot write the %s value as text: status %d", type->label,
                static_cast<int>(status));
  std::printf("%s\n", out.p);
  return kExitOk;
}

void HelpValue(std::FILE* out) {
  std::fputs(
      "usage: zkvqat value [--] TYPE[:FORMAT] TEXT\n"
      "\n"
      "Reads TEXT as a value of TYPE, as programs of the suite read typed values,\n"
      "and prints the value written back as text.\n"
      "\n"
      "types:   boolean (bool), s8, s16, s32, s64, u8, u16, u32, u64,\n"
      "         d64 (double), langid, time (read as seconds since 1970, printed\n"
      "         in local time), binary, astring (string), ustring, ipaddr, bytes6\n"
      "formats: default, binary, octal, decimal, hex\n"
      "         Integers are read and written in the format's radix (binary is\n"
      "         written only; 64-bit integers are written in decimal).  Binary\n"
      "         values are hex digits by default and a hex list such as\n"
      "         0x01,0xAB with hex.\n"
      "\n"
      "Example: zkvqat value u8:hex 0x1f   prints 0x1f\n"
      "\n"
      "Exit status: 0 success, 1 TEXT does not read as TYPE (out of range, not a\n"
      "number in that radix, unknown name), 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
