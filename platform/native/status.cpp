// Native backend: errno values as status codes and texts.
#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace plat {

TStatus::Code CodeOfSystemError(SystemError error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:  // a part of the path is no folder: the file cannot exist
      return TStatus::Code::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return TStatus::Code::kRefused;
    default:
      return TStatus::Code::kIoError;
  }
}

std::string SystemErrorText(SystemError error) {
  char buffer[256] = {};
  // The GNU form returns the text, which may or may not be in `buffer`.
  const char* text = strerror_r(static_cast<int>(error), buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return "error " + std::to_string(error);
  return text;
}

}  // namespace plat
