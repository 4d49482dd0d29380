// fixed_time.cpp - time() for the whole test program, always the same moment
// (2023-11-14 22:13:20 UTC): event records carry the time of their append,
// and the runs of one case must write the same records to be compared.
#include <ctime>

extern "C" time_t time(time_t* t) {
  constexpr time_t kMoment = 1700000000;
  if (t != nullptr) *t = kMoment;
  return kMoment;
}
