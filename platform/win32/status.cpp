// Win32 backend: GetLastError values as status codes and texts.
#include "platform/status.h"

#include <windows.h>

namespace plat {

// Sorts Win32 error numbers into three codes: a missing file or path is kNotFound, denied access
// or a write-protected medium is kRefused, and every other number is kIoError.
TStatus::Code CodeOfSystemError(SystemError error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return TStatus::Code::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return TStatus::Code::kRefused;
    default:
      return TStatus::Code::kIoError;
  }
}

std::string SystemErrorText(SystemError error) {
  char* buffer = nullptr;
  // FormatMessageA allocates the buffer itself and returns the text's length; on failure that
  // length is 0 and the text stays empty.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // An unknown number, or a text made only of trailing marks, becomes "error " plus the number.
  if (text.empty()) text = "error " + std::to_string(error);
  return text;
}

}  // namespace plat
