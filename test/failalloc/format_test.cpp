// format_test.cpp - the formatter with each of its allocations failing:
// the copy of a UCS-2 string argument (%S) and the lock made by attach.
#include <zkvqat/zkvsnprf.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"

namespace zkvqat_test {
namespace {

const uint16_t kWide[] = {'w', 0xE9, 'd', 'e', 0};
constexpr char kFormat[] = "[%d %S %s]";
// What the format gives up to its %S.
constexpr char kBeforeWide[] = "[42 ";

int32_t Formatted(int32_t (*format)(char*, uint32_t, uint32_t*, const char*, va_list), char* buf,
                  uint32_t size, uint32_t* truncated, ...) {
  va_list args;
  va_start(args, truncated);
  const int32_t n = format(buf, size, truncated, kFormat, args);
  va_end(args);
  return n;
}

// The va_list entries: output dropped for want of memory must show in the
// truncation flag.
void Truncatable(AllocTry& t, int32_t (*format)(char*, uint32_t, uint32_t*, const char*, va_list)) {
  char buf[64];
  uint32_t truncated = 7;
  const int32_t n =
      t.Armed([&] { return Formatted(format, buf, sizeof buf, &truncated, 42, kWide, "end"); });
  if (t.Ok(truncated == 0)) {
    t.Output(std::string(buf) + " " + std::to_string(n));
  } else {
    t.Expect(std::string(buf) == kBeforeWide && n == 4,
             "the output is not what came before %S: " + std::string(buf));
  }
}

const AllocCase kCases[] = {
    {"OSvsnprintf_wide_string", [](AllocTry& t) { Truncatable(t, OSvsnprintf); }},
    {"__vsnprintf_wide_string", [](AllocTry& t) { Truncatable(t, __vsnprintf); }},
    // Without a flag, the output stops at the %S, as documented.
    {"OSsnprintf_wide_string",
     [](AllocTry& t) {
       char buf[64];
       const int32_t n =
           t.Armed([&] { return OSsnprintf(buf, sizeof buf, kFormat, 42, kWide, "end"); });
       if (t.Ok(n != 4))
         t.Output(std::string(buf) + " " + std::to_string(n));
       else
         t.Expect(std::string(buf) == kBeforeWide, "the output is not what came before %S");
     }},
    {"OSvsnprfAttach",
     [](AllocTry& t) {
       const int32_t st = t.Armed([] { return OSvsnprfAttach(); });
       if (t.Ok(st == 1)) t.Expect(pGOSvsnprfLock != nullptr, "no lock");
       OSvsnprfDetach();
     }},
};

class Formatter : public ::testing::TestWithParam<AllocCase> {};

TEST_P(Formatter, EveryAllocationFailingInTurn) {
  RunFailingEachAllocation(GetParam().name, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Formatter, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
