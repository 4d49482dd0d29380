// systype.cpp - classification of the system identification, and the two
// type probes built on it.
//
// The four tables below are the one place that lists the system identifiers
// of the machine models the suite knows:
//   kFamilyTwoIDs     (21 one-byte IDs in 124..239)  -> type 2
//   kFamilyOneIDs     ( 8 one-byte IDs in 124..239)  -> type 1
//   kFamilyOneExtIDs  (10 extended IDs)              -> type 1, only when the
//                       one-byte ID defers to the extended one and the
//                       identification command did not succeed
//   kSupportedExtIDs  ( 5 extended IDs, all of them in kFamilyOneExtIDs)
//                                                    -> type 5, supported-type
//                       probe only, whatever the command flag
// Their shape (sizes, ranges, the two one-byte tables disjoint, the last
// table inside the third) is checked when this file compiles.
#include <zkvqat/vqatsupt.h>

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kTypeFamilyOne = 1;
constexpr uint32_t kTypeFamilyTwo = 2;
constexpr uint32_t kTypeOther = 4;
constexpr uint32_t kTypeSupported = 5;

constexpr std::array<uint8_t, 21> kFamilyTwoIDs = {
    0x7C, 0x7E, 0x81, 0x84, 0x8A, 0x8E, 0x91, 0x95, 0x9A, 0x9C, 0xA0,
    0xA5, 0xA6, 0xAC, 0xB1, 0xB5, 0xC0, 0xC4, 0xCA, 0xD2, 0xEF,
};

constexpr std::array<uint8_t, 8> kFamilyOneIDs = {
    0x7D, 0x80, 0x8B, 0x9B, 0xA1, 0xB0, 0xC1, 0xE0,
};

constexpr std::array<uint16_t, 10> kFamilyOneExtIDs = {
    0x0100, 0x0104, 0x0109, 0x0111, 0x0118, 0x0120, 0x0127, 0x0131, 0x0142, 0x0150,
};

constexpr std::array<uint16_t, 5> kSupportedExtIDs = {
    0x0111, 0x0118, 0x0127, 0x0142, 0x0150,
};

template <typename T, size_t N>
constexpr bool Contains(const std::array<T, N>& table, T id) {
  return std::find(table.begin(), table.end(), id) != table.end();
}

template <typename T, size_t N>
constexpr bool AllDistinct(const std::array<T, N>& table) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (table[i] == table[j]) return false;
  return true;
}

template <size_t N>
constexpr bool InOneByteRange(const std::array<uint8_t, N>& table) {
  return std::all_of(table.begin(), table.end(), [](uint8_t id) { return id >= 124 && id <= 239; });
}

constexpr bool OneByteTablesDisjoint() {
  return std::none_of(kFamilyOneIDs.begin(), kFamilyOneIDs.end(),
                      [](uint8_t id) { return Contains(kFamilyTwoIDs, id); });
}

constexpr bool SupportedInsideFamilyOne() {
  return std::all_of(kSupportedExtIDs.begin(), kSupportedExtIDs.end(),
                     [](uint16_t id) { return Contains(kFamilyOneExtIDs, id); });
}

static_assert(AllDistinct(kFamilyTwoIDs) && AllDistinct(kFamilyOneIDs) &&
              AllDistinct(kFamilyOneExtIDs) && AllDistinct(kSupportedExtIDs));
static_assert(InOneByteRange(kFamilyTwoIDs) && InOneByteRange(kFamilyOneIDs));
static_assert(OneByteTablesDisjoint());
static_assert(SupportedInsideFamilyOne());

struct SystemInfo {
  uint8_t sysID = 0;
  uint16_t extSysID = 0;
  uint32_t third = 0;
  uint16_t cmdFlag = 0;
};

bool GetSystemInfo(SystemInfo& info) {
  return VQATSuptGetSystemInfo(&info.sysID, &info.extSysID, &info.third, &info.cmdFlag) ==
         SM_STATUS_SUCCESS;
}

}  // namespace

uint32_t VQATSuptFindSysType(uint8_t sysID, uint16_t extSysID, uint32_t /*third*/,
                             uint16_t cmdFlag) {
  if (Contains(kFamilyTwoIDs, sysID)) return kTypeFamilyTwo;
  if (Contains(kFamilyOneIDs, sysID)) return kTypeFamilyOne;
  if (sysID == VQAT_SYSID_EXTENDED && cmdFlag == 0 && Contains(kFamilyOneExtIDs, extSysID))
    return kTypeFamilyOne;
  return kTypeOther;
}

int32_t VQATSuptGetSysType(uint32_t* pType) {
  if (pType == nullptr) return SM_STATUS_UNSUCCESSFUL;
  *pType = 0;
  SystemInfo info;
  if (!GetSystemInfo(info)) return SM_STATUS_UNSUCCESSFUL;
  *pType = VQATSuptFindSysType(info.sysID, info.extSysID, info.third, info.cmdFlag);
  return SM_STATUS_SUCCESS;
}

int32_t VQATSuptGetSupportedSysType(uint32_t* pType) {
  if (pType == nullptr) return SM_STATUS_UNSUCCESSFUL;
  *pType = 0;
  SystemInfo info;
  if (!GetSystemInfo(info)) return SM_STATUS_UNSUCCESSFUL;
  if (info.sysID == VQAT_SYSID_EXTENDED && Contains(kSupportedExtIDs, info.extSysID))
    *pType = kTypeSupported;
  else
    *pType = VQATSuptFindSysType(info.sysID, info.extSysID, info.third, info.cmdFlag);
  return SM_STATUS_SUCCESS;
}
