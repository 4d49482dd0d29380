// cmd_pci.cpp - zkvqat pci: the vendor and device names of a PCI device from
// a PCI device table.
//
// IDs are hexadecimal, with or without "0x", at most four digits.  Without a
// subsystem the lookup asks for subsystem vendor and device FFFF, which
// tables use for "no subsystem", so the device's own name comes back.
//
// The default table is the one installed with the tool, found relative to
// the tool's own file as the tool finds its library: the build tree, an
// installation moved elsewhere and the package lay the two out alike.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <zkvqat/suptmisc.h>

#include "command.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char kName[] = "pci";
// The table's path relative to the tool's directory, and where the install
// prefix puts it (see cli/CMakeLists.txt).
constexpr const char kTableFromTool[] = ZKVQAT_PCI_TABLE_FROM_BIN;
constexpr const char kInstalledTable[] = ZKVQAT_INSTALLED_PCI_TABLE;

// The default table beside the running tool; the configured install path
// when the tool's own file cannot be named.  /proc/self/exe has every link
// resolved, so ".." steps lexically out of real directories.
const char* DefaultTable() {
  static char table[PATH_MAX];
  if (table[0] != '\0') return table;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  std::filesystem::path path(kInstalledTable);
  if (n > 0 && static_cast<size_t>(n) < sizeof exe) {
    exe[n] = '\0';
    path = (std::filesystem::path(exe).parent_path() / kTableFromTool).lexically_normal();
  }
  const std::string& text = path.native();
  if (text.size() >= sizeof table) return kInstalledTable;
  std::memcpy(table, text.c_str(), text.size() + 1);
  return table;
}

// Reads a 16-bit hexadecimal ID; false for anything else.
bool ParseID(const char* text, uint16_t& id) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  const size_t len = std::strlen(text);
  if (len == 0 || len > 4) return false;
  unsigned value = 0;
  for (size_t i = 0; i < len; ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    value = value * 16 + d;
  }
  id = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int RunPci(int argc, char** argv) {
  const char* table = nullptr;
  const char* args[4];
  int count = 0;
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    if (options && std::strcmp(argv[i], "--") == 0) {
      options = false;
    } else if (options && std::strcmp(argv[i], "--table") == 0) {
      if (++i == argc) return Fail(kExitUsage, kName, "--table needs a file name");
      table = argv[i];
    } else if (options && std::strncmp(argv[i], "--table=", 8) == 0) {
      table = argv[i] + 8;
    } else if (options && argv[i][0] == '-' && argv[i][1] != '\0') {
      return Fail(kExitUsage, kName, "unknown option \"%s\" (see zkvqat pci --help)", argv[i]);
    } else {
      if (count == 4) return Fail(kExitUsage, kName, "too many arguments (see zkvqat pci --help)");
      args[count++] = argv[i];
    }
  }
  if (count != 2 && count != 4)
    return Fail(kExitUsage, kName,
                "expected VENDOR DEVICE [SUBVENDOR SUBDEVICE] (see zkvqat pci --help)");
  if (table == nullptr) table = DefaultTable();
  if (table[0] == '\0') return Fail(kExitUsage, kName, "the table name is empty");

  static const char* const kRoles[] = {"vendor", "device", "subsystem vendor", "subsystem device"};
  uint16_t ids[4] = {0, 0, 0xFFFF, 0xFFFF};
  for (int i = 0; i < count; ++i) {
    if (!ParseID(args[i], ids[i]))
      return Fail(kExitUsage, kName, "%s ID \"%s\" is not a hexadecimal number from 0 to FFFF",
                  kRoles[i], args[i]);
  }

  if (access(table, R_OK) != 0)
    return Fail(kExitFailed, kName, "cannot read the table %s: %s", table, std::strerror(errno));
  // A directory opens for reading but yields no line, which the lookup would
  // report as a vendor missing from the table.
  struct stat st;
  if (stat(table, &st) == 0 && S_ISDIR(st.st_mode))
    return Fail(kExitFailed, kName, "cannot read the table %s: %s", table, std::strerror(EISDIR));

  static char vendor[SUPTMISC_PCI_LINE_MAX + 1];
  static char device[SUPTMISC_PCI_LINE_MAX + 1];
  uint32_t vendorLen = 0, deviceLen = 0;
  const uint32_t status = SuptMISCReadPCIDevFile(ids[0], ids[1], ids[2], ids[3], table, vendor,
                                                 &vendorLen, device, &deviceLen);
  if (status == SM_STATUS_SUCCESS) {
    std::printf("vendor: %s\ndevice: %s\n", vendor, device);
    return kExitOk;
  }
  if (status != SM_STATUS_FILE_CREATE_FAILED)
    return Fail(kExitFailed, kName, "lookup in %s failed with status %u", table, status);
  if (vendorLen == 0) return Fail(kExitFailed, kName, "vendor %04X is not in %s", ids[0], table);
  std::printf("vendor: %s\n", vendor);
  return Fail(kExitFailed, kName, "device %04X of vendor %04X is not in %s", ids[1], ids[0], table);
}

void HelpPci(std::FILE* out) {
  std::fprintf(out,
               "usage: zkvqat pci [--table FILE] VENDOR DEVICE [SUBVENDOR SUBDEVICE]\n"
               "\n"
               "Prints the vendor's name and the most specific name the PCI device table\n"
               "holds for the device (the subsystem's, when one is given and known).\n"
               "IDs are hexadecimal, 1 to 4 digits, with or without 0x.\n"
               "\n"
               "  --table FILE  the PCI device table (tools/pciids-to-table makes one\n"
               "                from pci.ids); by default the one installed with the\n"
               "                tool, here %s\n"
               "\n"
               "Exit status: 0 both names found, 1 the table cannot be read or the vendor\n"
               "or device is not in it (the vendor's name is still printed when known),\n"
               "2 bad usage.\n",
               DefaultTable());
}

}  // namespace zkvqat_cli
