/*
 * Reads the host's settings from the current user's registry on every call, treating a missing key
 * or value as false or zero.
 */
#include "plugin/settings/host_registry.h"

#include "platform/registry.h"

namespace reg = plat::registry;

bool HostNoMsgId() {
  auto v = reg::ReadDword(reg::Root::kCurrentUser, kHostSettingsKey, "NoMsgId");
  return v && *v == 1;
}

int32_t HostPartialSize() {
  auto partial = reg::ReadDword(reg::Root::kCurrentUser, kHostSettingsKey, "Partial");
  if (!partial || *partial == 0) return 0;
  auto size = reg::ReadDword(reg::Root::kCurrentUser, kHostSettingsKey, "PartialSize");
  return size ? static_cast<int32_t>(*size) : 0;
}
