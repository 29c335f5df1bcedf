// Path texts as the installer builds and takes them apart.
//
// Paths are joined with the separator the system gives; when a path is taken
// apart, both "\" and "/" count as separators, since names written for
// Windows ("sub\file.dll") reach the native build too.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// True for "\" and "/".
bool IsPathSeparator(char c);

// `folder` followed by `separator` unless it already ends with "\" or "/" (an
// empty folder stays empty: the result is relative).
std::string WithTrailingSeparator(std::string_view folder, char separator);

// The folder part of a path, up to and including its last separator; "" when
// it has none.
std::string FolderPart(std::string_view path);

// The part after the last separator.
std::string FileNamePart(std::string_view path);

// True when `entry` (a name from the installation description, relative to a
// folder) stays inside that folder: not empty, not absolute ("\x", "/x",
// "\\server"), no drive ("C:"), and no part that is "..".
bool IsContainedRelativeName(std::string_view entry);

// `entry` with each "\" and "/" replaced by `separator`.
std::string WithSeparators(std::string_view entry, char separator);

}  // namespace kestrin
