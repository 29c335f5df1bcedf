// Small text helpers shared by the gateway units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::gateway {

// Removes leading and trailing bytes up to and including the blank (control
// characters and blanks), as the plug-in trims every protocol text.
std::string_view Trim(std::string_view text);

// Removes trailing bytes up to and including the blank.
std::string_view TrimRight(std::string_view text);

// Reads a whole (trimmed) text as a signed decimal integer; `fallback` when
// the text is not a number or does not fit.
std::int64_t ToInt(std::string_view text, std::int64_t fallback = 0);

// Lower-case copy (ASCII letters only).
std::string Lower(std::string_view text);

// True when `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when the two texts are equal, ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace orvane::gateway
