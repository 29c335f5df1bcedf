// The part of the status services that is the same on every backend.
#include "platform/status.h"

namespace plat {

TStatus StatusFromSystemError(SystemError error, std::string_view context) {
  std::string message(context);
  message += ": ";
  message += SystemErrorText(error);
  return TStatus(CodeOfSystemError(error), std::move(message));
}

}  // namespace plat
