// The folder of a newsgroup's sorting rule in a mailbox.
//
// Folders are host folder paths relative to the data folder: the mailbox
// identifier followed by one name per level, each level ending with the
// host's path separator ("News.mb\comp\lang\" on Windows).
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The folder a newsgroup's rule gets by default: the mailbox identifier
// followed by each dot-separated component of the newsgroup and the path
// separator after each, so the folder tree mirrors the newsgroup hierarchy
// (a.b.c -> mailbox + "a\b\c\"). The newsgroup is trimmed and cut before a
// TAB; empty components ("a..b", a leading or trailing dot) add no level,
// since an empty folder name cannot exist.
std::string DefaultGroupFolder(std::string_view mailbox, std::string_view newsgroup);

// True when `folder` (relative to the data folder, as in a rule) names an
// existing directory below the data folder. An empty data folder or folder
// never exists: it would name the host's working directory.
bool RuleFolderExists(std::string_view dataFolder, std::string_view folder);

// The folder of the first rule in the mailbox's sorting-rule file whose
// newsgroup condition is exactly `newsgroup` (letter case counts) and that
// has a server condition before it and a folder line before that within the
// same block. Empty when the file is missing, no rule matches, or the
// matching rule's folder no longer exists (later rules are then not tried:
// the host too stops at the first matching rule).
std::string FindRuleFolder(std::string_view dataFolder, std::string_view mailbox,
                           std::string_view newsgroup);

}  // namespace orvane
