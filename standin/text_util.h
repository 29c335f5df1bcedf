// Small text helpers shared by the host's file readers: trimming, case-free
// comparison, line splitting and the header fields of a mail text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// `text` without leading and trailing blanks (space, TAB, CR, LF).
std::string Trim(std::string_view text);

// ASCII lower case.
std::string ToLower(std::string_view text);

// True when `text` begins with `prefix`, compared without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when `needle` occurs in `haystack`, compared without regard to ASCII
// case. An empty needle occurs everywhere.
bool ContainsNoCase(std::string_view haystack, std::string_view needle);

// Splits a text into lines at LF, dropping one CR before each LF. A final
// line without LF counts; a text that ends with LF has no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// The value of the first header field `name` (without ":") in the header
// block of a mail text, continuation lines unfolded with one blank, trimmed.
// The header block ends at the first empty line. Empty optional when absent.
std::optional<std::string> HeaderValue(std::string_view mailText, std::string_view name);

// The header block of a mail text (everything before the first empty line),
// lines ending in CR LF.
std::string HeaderBlock(std::string_view mailText);

}  // namespace standin

namespace standin {

// `mailText` with header field `name` set to `value`: the first occurrence
// (with its continuation lines) is replaced, or the field is added at the end
// of the header block; an empty value removes every occurrence. Line ends
// become CR LF in the header block; the body is kept as it is.
std::string SetHeaderField(std::string_view mailText, std::string_view name,
                           std::string_view value);

// The body of a mail text: everything after the first empty line.
std::string BodyOf(std::string_view mailText);

}  // namespace standin
