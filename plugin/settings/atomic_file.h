// Whole-file reads and safe whole-file writes of byte strings (ANSI file names and data).
#pragma once

#include <string>
#include <string_view>

#include "plugin/settings/status.h"

// True when a regular file (not a directory) exists at path.
bool FileExistsAt(const std::string& path);

// Reads the whole file into out. Returns false, with out empty, when the file does not
// exist or cannot be read; *missing (when given) tells "does not exist" from a read error.
bool ReadWholeFile(const std::string& path, std::string& out, bool* missing = nullptr);

// Replaces the file at path by data without ever leaving it truncated: writes a temporary
// file in the same folder, flushes it to disk, then renames it over path. On any failure
// the temporary file is removed, the old file is left as it was, and the status carries
// the error text.
TStatus WriteWholeFileSafely(const std::string& path, std::string_view data);
