// Small text helpers shared by the gateway units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Splits a text into lines at CR LF, CR or LF; the line ends are dropped. A
// last line without line end is a line too; a final line end adds no empty
// line, and an empty text has none.
std::vector<std::string> SplitLines(std::string_view text);

// Joins lines, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace orvane::gateway
