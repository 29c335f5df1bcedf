/*
 * Points the process's registry at the data folder's "registry.dat" and writes host settings under
 * one current-user key; OpenHostRegistry must run before SetHostRegistryValue so that the later
 * writes land in that file.
 */
#include "standin/host_registry.h"

#include <charconv>
#include <cstdint>

#include "platform/registry.h"
#include "standin/command.h"

namespace standin {

namespace {

// The host's settings key (current user).
constexpr const char* kSettingsKey = "Software\\Norvale\\V2\\Settings";
constexpr const char* kRegistryFile = "registry.dat";

}  // namespace

void OpenHostRegistry(const DataFolder& data) {
  plat::registry::SetRegistryFile(data.root() + kRegistryFile);
  plat::registry::WriteString(plat::registry::Root::kCurrentUser, kSettingsKey, "DataDir",
                              data.root());
}

void SetHostRegistryValue(Output& output, const std::string& name, const std::string& value) {
  std::uint32_t number = 0;
  // A value is a DWORD only when from_chars consumes all of it as an unsigned 32-bit number: "42"
  // becomes DWORD 42, while "42x", "-1", "" and "5000000000" (out of range) are written as
  // strings.
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  const bool isNumber = error == std::errc() && end == value.data() + value.size();
  const bool written = isNumber ? plat::registry::WriteDword(plat::registry::Root::kCurrentUser,
                                                             kSettingsKey, name, number)
                                : plat::registry::WriteString(plat::registry::Root::kCurrentUser,
                                                              kSettingsKey, name, value);
  if (written) {
    // The value is reported as given, not as stored, so DWORD 42 is reported as "42".
    output.Line("registry " + EscapeField(name) + "=" + EscapeField(value));
  } else {
    output.Error("cannot write the registry value " + name);
  }
}

}  // namespace standin
