// Conversion between UTF-8 and Windows-1252 (the ANSI code page of the plug-in's texts).
#pragma once

#include <string>
#include <string_view>

// UTF-8 -> Windows-1252. A character that Windows-1252 cannot hold, and every byte of a
// malformed UTF-8 sequence, becomes "?". U+0081, U+008D, U+008F, U+0090 and U+009D (the
// five bytes that Windows-1252 leaves undefined) map to those bytes, so that
// Cp1252ToUtf8 and Utf8ToCp1252 round-trip every byte.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 -> UTF-8. Every byte maps to one character (the five undefined bytes to
// the C1 control characters of the same value, as Windows does).
std::string Cp1252ToUtf8(std::string_view cp1252);
