// products.cpp - the table of the suite's products and the mapping between
// their names and IDs.
//
// The table is constant and exported as it stands, so callers and the
// install-path lookups walk the same rows in the same order.  Names match
// without regard to ASCII case (independent of the process's locale) but are
// handed out spelled as in the table.
#include <zkvqat/suptmisc.h>

#include <zkvqat/cichar.h>

#include <cstring>

extern "C" {

const SUPTMiscKnownProductID pGKnownProductIDS[SUPTMISC_KNOWN_PRODUCT_COUNT] = {
    {"nyro", -1}, {"kesh", 33}, {"Velocore", 34}, {"mivo", 44}, {"plovik", 45}, {"Halvorsk", 35},
};

int32_t SUPTMiscProductSIDToID(const char* pProductSID) {
  if (pProductSID == nullptr) return 0;
  for (const auto& row : pGKnownProductIDS) {
    // The name's terminator takes part, so only a whole name matches.
    const auto wholeName = static_cast<uint32_t>(std::strlen(row.pName) + 1);
    if (UTF8Strnicmp(row.pName, pProductSID, wholeName) == 0) return row.productID;
  }
  return 0;
}

char* SUPTMiscProductIDToSID(int32_t productID) {
  for (const auto& row : pGKnownProductIDS) {
    if (row.productID == productID) return UTF8Strdup(row.pName);
  }
  return nullptr;
}

}  // extern "C"
