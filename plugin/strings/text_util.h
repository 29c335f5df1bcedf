// The plug-in's text helpers, one set for every subsystem. Texts are ANSI
// bytes; case rules are ASCII only, as in the protocol texts they serve.
//
// Trimming follows one rule everywhere: every byte up to and including the
// blank (0x00..0x20, read as unsigned) is dropped at both ends; bytes from
// 0x80 up are text. Trim and TrimRight return views into their argument: keep
// the argument alive while the view is in use, and copy into a std::string
// when the result outlives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::strings {

// True for a byte that trimming drops: control characters and the blank.
bool IsBlank(char c);

// The text without leading and trailing blanks and control characters.
std::string_view Trim(std::string_view text);

// The text without trailing blanks and control characters.
std::string_view TrimRight(std::string_view text);

// Reads a whole (trimmed) text as a signed decimal integer with an optional
// "+"; `fallback` when the text is not a number or does not fit.
std::int64_t ToInt(std::string_view text, std::int64_t fallback = 0);

// Lower-case copy (ASCII letters only).
std::string Lower(std::string_view text);

// True when `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when the two texts are equal, ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// True when `text` contains `part`, ASCII letters compared without case.
bool ContainsNoCase(std::string_view text, std::string_view part);

// Every occurrence of `from` replaced by `to`, scanning left to right once;
// the text unchanged when `from` is empty.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Splits a text into lines at CR LF, CR or LF; the line ends are dropped. A
// last line without line end is a line too; a final line end adds no empty
// line, and an empty text has none.
std::vector<std::string> SplitLines(std::string_view text);

// Joins lines, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace orvane::strings
