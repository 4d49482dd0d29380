// installpath.cpp - where a product is installed, from the registry file.
//
// The registry holds one key per product and path type, "<name>.<suffix>".
// For the suite as a whole (product -1, "nyro") a missing key falls back to
// the suite's own install path and then to the parent of the install path of
// the products that are installed inside the suite's directory.
//
// Each lookup is handed the capacity the caller gave, never the size a
// previous lookup reported: a failed lookup overwrites *pSize with the size
// it needed, and a later candidate must not be copied into a buffer assumed
// to be that large.  The buffer is written only by a lookup that succeeds, so
// a failed call leaves it untouched.  The fallbacks stand in for keys that
// are not there; memory running out ends the lookup instead (another key's
// directory would be a wrong answer).
#include <zkvqat/lxsupt.h>

#include <zkvqat/suptmisc.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "internal/heap.hpp"
#include "internal/registry.hpp"

namespace {

constexpr char kRegistryFile[] = "/etc/qmreg.cfg";
constexpr int32_t kSuiteProductID = -1;

struct PathTypeSuffix {
  uint32_t pathType;
  const char* suffix;
};

constexpr PathTypeSuffix kPathTypes[] = {
    {2, "installpath"}, {4, "vardatapath"}, {8, "logpath"}, {16, "configtool"}};

const char* productName(int32_t productID) {
  for (const auto& row : pGKnownProductIDS) {
    if (row.productID == productID) return row.pName;
  }
  return nullptr;
}

const char* pathTypeSuffix(uint32_t pathType) {
  for (const auto& t : kPathTypes) {
    if (t.pathType == pathType) return t.suffix;
  }
  return nullptr;
}

// OSInitInstallPathByKeyName, but SM_STATUS_NO_MEMORY when memory runs out.
int32_t keyPath(const char* pKeyName, char* pPath, uint32_t* pSize) {
  zkvqat::HeapPtr<char> value;
  switch (zkvqat::ConfigValue(kRegistryFile, pKeyName, value)) {
    case zkvqat::ConfigLookup::kFound:
      break;
    case zkvqat::ConfigLookup::kMissing:
      return SM_STATUS_NOT_FOUND;
    default:
      return SM_STATUS_NO_MEMORY;
  }
  const size_t need = std::strlen(value.get()) + 1;
  const uint32_t capacity = *pSize;
  *pSize = static_cast<uint32_t>(need);
  if (capacity < need) return SM_STATUS_BUFFER_TOO_SMALL;
  std::memcpy(pPath, value.get(), need);
  return SM_STATUS_SUCCESS;
}

// Looks up "<name>.<suffix>" with the caller's capacity.
int32_t lookUp(const char* name, const char* suffix, char* pPath, uint32_t capacity,
               uint32_t* pSize) {
  // The longest product name and suffix fit with room to spare.
  std::array<char, 64> key;
  (void)std::snprintf(key.data(), key.size(), "%s.%s", name, suffix);
  *pSize = capacity;
  return keyPath(key.data(), pPath, pSize);
}

}  // namespace

extern "C" {

int32_t OSInitInstallPathByKeyName(const char* pKeyName, char* pPath, uint32_t* pSize) {
  if (pPath == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const int32_t status = keyPath(pKeyName, pPath, pSize);
  return status == SM_STATUS_NO_MEMORY ? SM_STATUS_NOT_FOUND : status;
}

int32_t OSInitProductInstallPath(int32_t productID, uint32_t pathType, char* pPath,
                                 uint32_t* pSize) {
  if (pPath == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const char* name = productName(productID);
  const char* suffix = pathTypeSuffix(pathType);
  if (name == nullptr || suffix == nullptr) return SM_STATUS_INVALID_PARAMETER;

  const uint32_t capacity = *pSize;
  int32_t status = lookUp(name, suffix, pPath, capacity, pSize);

  if (status != SM_STATUS_SUCCESS && status != SM_STATUS_NO_MEMORY &&
      productID == kSuiteProductID) {
    status = lookUp(name, "installpath", pPath, capacity, pSize);
    // The suite's directory is the parent of these products' install paths.
    for (const char* product : {"Velocore", "Halvorsk"}) {
      if (status == SM_STATUS_SUCCESS || status == SM_STATUS_NO_MEMORY) break;
      status = lookUp(product, "installpath", pPath, capacity, pSize);
      if (status == SM_STATUS_SUCCESS) {
        SUPTMiscRemoveTrailingPathSeparator(pPath, pSize);
        SUPTMiscRemoveSubDir(pPath, pSize);
      }
    }
  }

  if (status == SM_STATUS_SUCCESS) SUPTMiscRemoveTrailingPathSeparator(pPath, pSize);
  return status;
}

}  // extern "C"
