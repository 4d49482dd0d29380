// cmd_paths.cpp - zkvqat paths: the directories of the suite's products as
// every program of the suite finds them, through the install-path cache.
//
// One block per product (all six in table order, or the one asked for): a
// heading with its name and ID, then one labelled line per path type.  A
// path the registry does not give, and one that is not on disk, are no
// failure of the tool: their lines say so.  The cache is attached as a host
// attaches it, so what is shown includes the environment's overrides of the
// install paths.  With --json the same answers come as one JSON array.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zkvqat/suptmisc.h>

#include "command.hpp"
#include "json.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char kName[] = "paths";

struct PathType {
  uint32_t type;
  const char* label;
};
constexpr PathType kPathTypes[] = {
    {SUPTMISC_PATH_TYPE_INSTALL, "install"},
    {SUPTMISC_PATH_TYPE_VARDATA, "var-data"},
    {SUPTMISC_PATH_TYPE_LOG, "log"},
    {SUPTMISC_PATH_TYPE_CONFIGTOOL, "config tool"},
    {SUPTMISC_PATH_TYPE_INSTALL_LOG, "install/log"},
    {SUPTMISC_PATH_TYPE_INSTALL_INI, "install/ini"},
};

// The row of the product named or numbered by text; null when there is none.
const SUPTMiscKnownProductID* FindProduct(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  const bool isNumber = end != text && *end == '\0' && errno == 0;
  const int32_t id = isNumber ? static_cast<int32_t>(number) : SUPTMiscProductSIDToID(text);
  if (isNumber && number != id) return nullptr;
  if (!isNumber && id == 0) return nullptr;
  for (const auto& row : pGKnownProductIDS)
    if (row.productID == id) return &row;
  return nullptr;
}

// What a lookup found; the names are those of the JSON output, and the text
// output shows the three that are no path in brackets.
enum class State { kFound, kNotConfigured, kMissing, kFailed };
constexpr const char* kStateNames[] = {"found", "not configured", "does not exist",
                                       "lookup failed"};

// Looks one path up.  On kFound *path holds it, from malloc (the caller
// frees it); a failure that is not about the product's installation is
// reported on standard error.
State Lookup(const SUPTMiscKnownProductID& product, const PathType& pathType, char** path) {
  *path = nullptr;
  const auto id = static_cast<uint32_t>(product.productID);
  // A path set through the environment may be of any length: ask for the
  // size, then fetch (again if it grew meanwhile).
  uint32_t size = 0;
  int32_t status = SUPTMiscGetPathByProductIDandType(id, pathType.type, nullptr, &size);
  for (int round = 0; round < 4 && status == SM_STATUS_BUFFER_TOO_SMALL; ++round) {
    std::free(*path);
    *path = static_cast<char*>(std::malloc(size));
    if (*path == nullptr) break;
    status = SUPTMiscGetPathByProductIDandType(id, pathType.type, *path, &size);
  }
  if (status != SM_STATUS_SUCCESS) {
    std::free(*path);
    *path = nullptr;
  }
  switch (status) {
    case SM_STATUS_SUCCESS:
      return State::kFound;
    case SM_STATUS_NOT_FOUND:
      return State::kNotConfigured;
    case SM_STATUS_BAD_OBJECT:
      return State::kMissing;
    default:
      Fail(0, kName, "%s %s path: lookup failed with status %d", product.pName, pathType.label,
           static_cast<int>(status));
      return State::kFailed;
  }
}

// Prints the paths of one product as a block of labelled lines, or as a
// JSON object; false when a lookup failed.
bool PrintProduct(const SUPTMiscKnownProductID& product, bool json) {
  if (json) {
    std::fputs("  {\"name\": ", stdout);
    JsonString(stdout, product.pName);
    std::printf(", \"id\": %d, \"paths\": [\n", static_cast<int>(product.productID));
  } else {
    std::printf("%s (%d)\n", product.pName, static_cast<int>(product.productID));
  }
  bool ok = true;
  bool first = true;
  for (const PathType& pathType : kPathTypes) {
    char* path = nullptr;
    const State state = Lookup(product, pathType, &path);
    ok = ok && state != State::kFailed;
    if (json) {
      std::fputs(first ? "    {\"type\": " : ",\n    {\"type\": ", stdout);
      JsonString(stdout, pathType.label);
      std::fputs(", \"state\": ", stdout);
      JsonString(stdout, kStateNames[static_cast<int>(state)]);
      std::fputs(", \"path\": ", stdout);
      JsonStringOrNull(stdout, path);
      std::fputc('}', stdout);
    } else {
      std::printf("  %s:%*s", pathType.label, static_cast<int>(13 - std::strlen(pathType.label)),
                  "");
      if (path != nullptr)
        std::printf("%s\n", path);
      else
        std::printf("(%s)\n", kStateNames[static_cast<int>(state)]);
    }
    std::free(path);
    first = false;
  }
  if (json) std::fputs("\n  ]}", stdout);
  return ok;
}

}  // namespace

int RunPaths(int argc, char** argv) {
  const char* operand = nullptr;
  bool options = true;
  bool json = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
      continue;
    }
    if (options && std::strcmp(arg, "--json") == 0) {
      json = true;
      continue;
    }
    // "-1" is the suite's product number, not an option.
    if (options && arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9'))
      return Fail(kExitUsage, kName, "unknown option \"%s\" (see zkvqat paths --help)", arg);
    if (operand != nullptr)
      return Fail(kExitUsage, kName, "too many arguments (see zkvqat paths --help)");
    operand = arg;
  }
  const SUPTMiscKnownProductID* only = nullptr;
  if (operand != nullptr) {
    only = FindProduct(operand);
    if (only == nullptr)
      return Fail(kExitUsage, kName,
                  "unknown product \"%s\" (a name such as plovik, or its ID such as 45)", operand);
  }

  (void)InstallPathCacheAttach();
  bool ok = true;
  bool first = true;
  if (json) std::fputs("[\n", stdout);
  for (const auto& product : pGKnownProductIDS) {
    if (only != nullptr && &product != only) continue;
    if (!first) std::fputs(json ? ",\n" : "\n", stdout);
    first = false;
    ok = PrintProduct(product, json) && ok;
  }
  if (json) std::fputs("\n]\n", stdout);
  InstallPathCacheDetach();
  return ok ? kExitOk : kExitFailed;
}

void HelpPaths(std::FILE* out) {
  std::fputs(
      "usage: zkvqat paths [--json] [PRODUCT]\n"
      "\n"
      "Prints the directories of the suite's products as the library finds them\n"
      "(the registry /etc/qmreg.cfg and the <name>installpath environment\n"
      "variables): install, var-data, log, config tool, and the install\n"
      "directory's log and ini directories.  A path the registry does not give\n"
      "reads \"(not configured)\", one that is not on disk \"(does not exist)\".\n"
      "\n"
      "  PRODUCT  a product's name (any case) or ID: nyro -1, kesh 33,\n"
      "           Velocore 34, mivo 44, plovik 45, Halvorsk 35; all of them\n"
      "           without it\n"
      "  --json   print a JSON array instead, one object per product:\n"
      "           {\"name\", \"id\", \"paths\": [{\"type\", \"state\", \"path\"}...]},\n"
      "           state \"found\" (with the path), \"not configured\",\n"
      "           \"does not exist\" or \"lookup failed\" (path null)\n"
      "\n"
      "Exit status: 0 shown, 1 a lookup failed otherwise, 2 bad usage or an\n"
      "unknown product.\n",
      out);
}

}  // namespace zkvqat_cli
