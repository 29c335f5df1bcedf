// Conversion between the installer's UTF-8 texts and the UTF-16 texts of the
// Win32 wide-character functions. Part of the installer's Win32 backend.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// UTF-8 to UTF-16. Invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace kestrin
