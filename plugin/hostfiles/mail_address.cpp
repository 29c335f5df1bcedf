#include "plugin/hostfiles/mail_address.h"

#include <exception>

#include "plugin/hostfiles/mailbox_profiles.h"

namespace orvane {

std::string CurrentMailAddress(const THostAccess& host) {
  try {
    const std::string mailbox = host.CurrentMailbox();
    if (mailbox.empty()) return {};
    // The current profile's own address: a profile without one must not
    // lend another profile's.
    return ReadCurrentProfileValue(host.DataFolder(), mailbox, "Account", "MailAddress")
        .value_or(std::string());
  } catch (const std::exception&) {
    // The host's callables may fail; the caller then simply has no address.
    return {};
  }
}

}  // namespace orvane
