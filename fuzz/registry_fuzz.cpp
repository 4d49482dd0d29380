// registry_fuzz.cpp - fuzzed name-to-key registries through
// GetUniqueKeyFromStr and the readers of zkvqat ipc.
//
// The input gives a few control bytes, a new name and the text of the
// registry file ".lxsuptIPCini" (or no file at all).  The reference reader
// of ini_reference.hpp says what the file holds.  Then:
// - a name the string section holds gets its key as the typed reader reads
//   it ("%lu" of the 32-bit platform), and the file stays as it was;
// - a new name gets one more than the highest key of either section (the
//   key texts of the numeric section, the values of the string section, on
//   every line), 300001 for the first, or 0 when a malformed header keeps
//   the file from being read; a key is then in both sections, no other name
//   has it, the file keeps every other value, and the next lookup answers
//   the same key and changes nothing;
// - zkvqat ipc lists the names of the first string section in file order
//   and shows for each the key the library answers.
// The registry lives in the IPC directory of a private installation.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../cli/ipcnames.hpp"
#include "ini_reference.hpp"
#include "private_installation.hpp"
#include "scratch_dir.hpp"

namespace {

using zkvqat_fuzz::check;
using namespace zkvqat_fuzz::iniref;

constexpr char kNameSection[] = "Unique String Name Key Section";
constexpr char kKeySection[] = "Unique Numeric Value Key Section";
constexpr uint32_t kFirstKey = 300001;
// The longest value the typed readers take.
constexpr size_t kMaxValue = 8192;

// strtoul of the 32-bit platform, base 10: blanks, one sign, digits; a
// magnitude beyond 32 bits gives UINT32_MAX, "-" negates modulo 2^32.
uint32_t Strtoul32(sv text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  uint64_t m = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    m = m * 10 + static_cast<unsigned>(text[i] - '0');
    if (m > UINT32_MAX) return UINT32_MAX;
  }
  return negative ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
}

// A key text of the numeric section as the typed value translation reads it.
bool KeyText(sv text, uint32_t* key) {
  const std::string s(text.substr(0, text.find('\0')));
  uint32_t size = sizeof *key;
  return XLTUTF8ToTypeValue(s.c_str(), key, &size, XLT_TYPE_U32) == SM_STATUS_SUCCESS;
}

// What the scan for the highest key sees: every line of every header of the
// two sections.
struct Highest {
  bool malformed = false;
  bool any = false;
  uint32_t key = 0;
};

Highest ScanHighest(const std::vector<sv>& pieces) {
  Highest h;
  enum { kOther, kNames, kKeys } in = kOther;
  for (sv piece : pieces) {
    const Header header = ParseHeaderRef(piece);
    if (header.kind == kMalformed) {
      h.malformed = true;
      return h;
    }
    if (header.kind == kHeader) {
      in = header.name == kNameSection ? kNames : header.name == kKeySection ? kKeys : kOther;
      continue;
    }
    const ReadLine line = ClassifyRef(piece);
    if (in == kOther || line.kind != kKey) continue;
    h.any = true;
    uint32_t value = 0;
    if (in == kNames) {
      value = Strtoul32(line.value.substr(0, line.value.find('\0')));
    } else if (!KeyText(line.key, &value)) {
      continue;
    }
    if (value > h.key) h.key = value;
  }
  return h;
}

// How a lookup of name reads the string section: the status, and the key.
struct Lookup {
  int32_t status;
  uint32_t key = 0;
};

Lookup LookUp(const std::vector<sv>& pieces, const std::string& name) {
  size_t after = 0;
  const int32_t found = SeekRef(pieces, kNameSection, after);
  if (found != SM_STATUS_SUCCESS) return {found};
  for (const ReadLine& r : BodyRef(pieces, after)) {
    if (r.key != name) continue;
    if (r.value.size() > kMaxValue) return {SM_STATUS_BUFFER_TOO_SMALL};
    return {SM_STATUS_SUCCESS, Strtoul32(r.value.substr(0, r.value.find('\0')))};
  }
  return {SM_STATUS_KEY_NOT_FOUND};
}

// The names zkvqat ipc lists: the list of the first string section's keys
// (each key and a zero byte, as the engine gives it) read a name at a time
// up to the first empty one.  A key holding a zero byte reads as two names.
std::vector<std::string> ListedNames(const std::vector<sv>& pieces) {
  std::string list;
  size_t after = 0;
  if (SeekRef(pieces, kNameSection, after) == SM_STATUS_SUCCESS) {
    for (const ReadLine& r : BodyRef(pieces, after)) {
      list.append(r.key);
      list.push_back('\0');
    }
  }
  list.push_back('\0');
  std::vector<std::string> names;
  for (size_t at = 0; list[at] != '\0'; at += names.back().size() + 1)
    names.emplace_back(list.c_str() + at);
  return names;
}

// A key the INI writer takes: 1 to 255 characters, no "=" or line feed, and
// no blank, carriage return, comment character or "[" in front (which the
// readers or the rewrite would read as something else).
bool Writable(sv key) {
  if (key.empty() || key.size() > 255 || key.find_first_of("=\n") != sv::npos) return false;
  return sv(" \t\r;#[").find(key.front()) == sv::npos;
}

std::string KeyTextOf(uint32_t key) {
  return std::to_string(key);
}

// A derived name of the shape the library makes, from the input's bytes.
std::string DerivedName(FuzzedDataProvider& in) {
  static const char* const kPrefixes[] = {"zksupsmp", "zksupevt", "zksupshm"};
  std::string name = kPrefixes[in.ConsumeIntegralInRange<int>(0, 2)];
  for (int i = 0; i < 32; ++i) name += "0123456789ABCDEF"[in.ConsumeIntegral<uint8_t>() & 15];
  return name;
}

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zkvqat_fuzz::EnterPrivateInstallation("registry_fuzz");
  gReady = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(gReady);
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint8_t pick = in.ConsumeIntegral<uint8_t>();
  const std::string fresh = DerivedName(in);
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::string path = p_gIPCINIPathFileName;
  const bool noFile = (mode & 7) == 7;
  unlink(path.c_str());
  if (!noFile) zkvqat_fuzz::writeFile(path, text);
  const std::string before = noFile ? "<missing>" : text;
  const std::vector<sv> pieces = noFile ? std::vector<sv>() : Pieces(text);
  const Highest highest = ScanHighest(pieces);

  // zkvqat ipc: the names in file order, and for each the key a lookup
  // answers (which changes nothing for a name the file holds).
  std::vector<std::string> listed;
  size_t after = 0;
  const int32_t seek = noFile ? SM_STATUS_FILE_OPEN_FAILED : SeekRef(pieces, kNameSection, after);
  const int32_t listStatus = zkvqat_cli::ReadRegisteredNames(path.c_str(), listed);
  if (seek == SM_STATUS_FILE_READ_FAILED) {
    check(listStatus == SM_STATUS_FILE_READ_FAILED);
  } else {
    check(listStatus == SM_STATUS_SUCCESS);
    check(listed == ListedNames(pieces));
  }
  for (size_t i = 0; i < listed.size() && i < 8; ++i) {
    const std::string& name = listed[(pick + i) % listed.size()];
    const Lookup lookup = LookUp(pieces, name);
    const uint32_t shown =
        static_cast<uint32_t>(zkvqat_cli::ReadRegisteredKey(path.c_str(), name.c_str()));
    if (lookup.status != SM_STATUS_SUCCESS) {
      check(shown == 0);
      continue;
    }
    check(shown == lookup.key);
    check(static_cast<uint32_t>(GetUniqueKeyFromStr(name.c_str())) == lookup.key);
    check(zkvqat_fuzz::readFile(path) == before);
  }

  // A new name, or one of the file's when the control bytes say so (a name
  // the INI writer writes as the readers read it, as every derived name is).
  std::string name = fresh;
  if ((mode & 8) != 0 && !listed.empty() && Writable(listed[pick % listed.size()]))
    name = listed[pick % listed.size()];
  const Lookup lookup = LookUp(pieces, name);
  const uint32_t key = static_cast<uint32_t>(GetUniqueKeyFromStr(name.c_str()));
  const std::string now = zkvqat_fuzz::readFile(path);
  if (lookup.status == SM_STATUS_SUCCESS) {
    check(key == lookup.key && now == before);
    return 0;
  }
  uint32_t want = kFirstKey;
  if (!noFile && lookup.status != SM_STATUS_END_OF_FILE &&
      lookup.status != SM_STATUS_KEY_NOT_FOUND && lookup.status != SM_STATUS_BUFFER_TOO_SMALL)
    want = 0;  // the file cannot be read
  else if (highest.malformed)
    want = 0;
  else if (highest.any)
    want = highest.key >= kFirstKey ? (highest.key == UINT32_MAX ? 0 : highest.key + 1)
                                    : kFirstKey + 1;
  check(key == want);
  if (key == 0) {
    check(now == before);
    return 0;
  }

  // The key is in both sections, every other value stays, and no other
  // name has the key.
  const std::vector<sv> p = Pieces(now);
  const Pairs old = AllPairs(pieces);
  const Pairs fresher = AllPairs(p);
  const auto self = std::make_pair(std::string(kNameSection), name);
  const auto back = std::make_pair(std::string(kKeySection), KeyTextOf(key));
  check(fresher.count(self) == 1 && Strtoul32(fresher.at(self)) == key);
  check(fresher.count(back) == 1 && fresher.at(back) == name);
  for (const auto& [k, v] : old) {
    if (k == self || k == back) continue;
    const auto it = fresher.find(k);
    check(it != fresher.end() && it->second == v);
  }
  for (const auto& [k, v] : fresher) {
    if (k.first != kNameSection || k == self) continue;
    check(LookUp(p, k.second).key != key);
  }
  uint32_t shown = 0, shownSize = sizeof shown;
  check(ReadINIFileValue_u32(kNameSection, name.c_str(), &shown, &shownSize, nullptr, 0,
                             path.c_str(), 1) == SM_STATUS_SUCCESS &&
        shown == key);
  check(static_cast<uint32_t>(GetUniqueKeyFromStr(name.c_str())) == key);
  check(zkvqat_fuzz::readFile(path) == now);
  return 0;
}
