// Files: whole-file reads, safe whole-file replacement, temporary files and
// path helpers. File names and contents are byte strings (ANSI on Win32).
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace plat {

// True when a regular file (not a folder) exists at `path`.
bool FileExists(std::string_view path);

// Reads the whole file at `path` into `contents`. On failure `contents` is
// empty and the status says why: kNotFound when the file or a folder of its
// path does not exist (an empty path included), another code when it exists
// but cannot be read (a folder, no permission, a read error).
TStatus ReadWholeFile(std::string_view path, std::string& contents);

// Replaces the file at `path` by `data` without ever leaving it truncated:
// writes a new file beside it (same folder, so the rename stays on one
// volume), flushes it to disk, then renames it over `path`. A file this
// process may not write (read-only) is not replaced. On any failure the new
// file is removed, the old file is left as it was, and the message is
// "Cannot create file <path>: <system text>" (the new file could not be
// made) or "Cannot write file <path>: <system text>". Natively the
// replacement keeps the old file's permission bits.
TStatus WriteWholeFileSafely(std::string_view path, std::string_view data);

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
