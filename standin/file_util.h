// Whole-file reading and writing for the host's data files.
#pragma once

#include <string>
#include <string_view>

#include "standin/status.h"

namespace standin {

// Reads the file at `path` into `text`.
Status ReadWholeFile(const std::string& path, std::string* text);

// Writes `text` to `path`: first into a temporary file beside it, then renamed
// over the target, so that a failed write leaves the old file intact.
Status WriteWholeFile(const std::string& path, std::string_view text);

// Appends `text` to `path`, creating the file.
Status AppendToFile(const std::string& path, std::string_view text);

// Writes a file that does not exist yet, in place (no temporary file: under
// Wine every new name costs a search of the whole folder). A failed write
// removes what was written.
Status WriteNewFile(const std::string& path, std::string_view text);

}  // namespace standin
