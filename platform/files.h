// Temporary files and path helpers.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The user's temporary folder, ending in the path separator.
std::string TempPath();

// Creates a new empty file with a unique name in `folder` (which must exist)
// and returns its full path; the name begins with `prefix` and ends ".tmp".
// Empty on failure.
std::string CreateTempFile(std::string_view folder, std::string_view prefix);

// The path separator of the platform ("\\" on Windows, "/" natively).
char PathSeparator();

// The absolute form of a path; the short (8.3) form where the system has one
// (natively: the absolute path).
std::string FullPath(std::string_view path);
std::string ShortPath(std::string_view path);

}  // namespace plat
