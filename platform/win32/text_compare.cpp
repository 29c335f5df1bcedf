// Win32 backend: the user's locale decides the order.
#include "platform/text_compare.h"

#include <windows.h>

#include <climits>

namespace plat {

int CompareTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() <= INT_MAX && b.size() <= INT_MAX) {
    const int result =
        CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                       b.data(), static_cast<int>(b.size()));
    // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3; 0 on failure.
    if (result != 0) return result - CSTR_EQUAL;
  }
  // The system could not compare: fall back to the bytes, so that the order
  // stays total.
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace plat
