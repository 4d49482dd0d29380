// cmd_systype.cpp - zkvqat systype: what the system type probe answers on
// this machine, through the exported probes a host calls.
#include <cstdint>
#include <cstdio>

#include <zkvqat/vqatexports.h>

#include "command.hpp"

namespace zkvqat_cli {

// Asks three probes in turn and prints their answers only when all of them succeed, so standard
// output never holds a partial report. Any other outcome leaves through Fail with a usage or
// failure status.
int RunSysType(int argc, char** argv) {
  // Here argv[0] is the first operand, not the program's name, so a plain call has argc 0.
  if (argc != 0)
    return Fail(kExitUsage, "systype", "unexpected argument \"%s\" (see zkvqat systype --help)",
                argv[0]);
  uint8_t sysID = 0;
  uint16_t extSysID = 0, cmdFlag = 0;
  uint32_t third = 0, type = 0, supported = 0;
  // The chain stops at the first probe that does not succeed; the later ones are then not called,
  // and one message serves all three.
  if (VQATGetSystemInfo(&sysID, &extSysID, &third, &cmdFlag) != SM_STATUS_SUCCESS ||
      VQATGetSysType(&type) != SM_STATUS_SUCCESS ||
      VQATGetSupportedSysType(&supported) != SM_STATUS_SUCCESS)
    return Fail(kExitFailed, "systype",
                "no system identification: libzkruml32.so is missing, lacks an entry point "
                "or did not answer");
  // The widths are minimums padded with zeros: a system ID of 5 prints as 0x05, an extended one as
  // 0x0005.
  std::printf(
      "system ID: 0x%02X\n"
      "extended system ID: 0x%04X\n"
      "third value: 0x%08X\n"
      "command flag: %u\n"
      "system type: %u\n"
      "supported system type: %u\n",
      sysID, extSysID, third, cmdFlag, type, supported);
  return kExitOk;
}

void HelpSysType(std::FILE* out) {
  std::fputs(
      "usage: zkvqat systype\n"
      "\n"
      "Asks the system type probe, which loads the suite's base library\n"
      "libzkruml32.so along the loader's search path, and prints the system\n"
      "identification and the two system types:\n"
      "  system type            1 or 2: a server family the tables know; 4: other\n"
      "  supported system type  as above, or 5: a supported system named by its\n"
      "                         extended ID\n"
      "\n"
      "Exit status: 0 success, 1 the probe failed, 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
