// The group file: one server's newsgroup list, stored next to the plug-in as
// host + port + ".group". One name per line, every line ended by CR LF, no
// header and no other fields, sorted by CompareGroupNames. The file is always
// replaced as a whole (written beside and renamed over), so a failed write
// leaves the previous list intact; readers load it whole.
//
// Everything that reads, sorts or writes group files goes through here, so
// that their order and form live in one place. The group file belongs to the
// newsgroup lists (namespace orvane::groups) but lives with the plug-in's
// other files in the settings library: the gateway (which drops a group that
// a server no longer has), the frame's upgrade step and the group list fetch
// all use it, and the gateway sits below the newsgroup lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace orvane::groups {

// The order of group names: case-insensitive in the user's locale (see
// plat::CompareTextNoCase). Below 0, 0 or above 0, like a three-way compare.
int CompareGroupNames(std::string_view a, std::string_view b);

// Sorts names ascending by CompareGroupNames. Names that differ only in case
// end up next to each other (in the order they had).
void SortGroupNames(std::vector<std::string>& names);

// The group file of a server: `pluginFolder` (ending with the path separator)
// + host + the port in decimal + ".group", with no separator between host and
// port.
std::string GroupFilePath(const std::string& pluginFolder, const std::string& host, int port);

// Reads a group file: one name per line (CR LF, LF or CR ends a line; empty
// lines name no group and are skipped), in the file's order. Fails, with
// `names` empty, when the file is missing (kNotFound) or unreadable.
plat::TStatus LoadGroupFile(const std::string& path, std::vector<std::string>& names);

// Replaces the group file by `names` in the given order, each followed by
// CR LF. On failure the old file is left as it was.
plat::TStatus SaveGroupFile(const std::string& path, const std::vector<std::string>& names);

// Loads, sorts and saves back one group file. On failure the file is unchanged.
plat::TStatus SortGroupFile(const std::string& path);

// Deletes the first line equal to `group` (exact comparison) and saves the
// file. False when the file is missing or unreadable, does not hold the group,
// or could not be saved; the file is then unchanged.
bool RemoveGroupFromFile(const std::string& path, const std::string& group);

}  // namespace orvane::groups
