// The host's mailboxes on disk: the mailbox folders of the data folder and
// the settings files of each mailbox's profiles.
//
// A mailbox is a directory "NAME.mb" of the data folder. The host names it
// by its mailbox identifier, "NAME.mb" followed by the host's path
// separator, relative to the data folder. The settings files of its
// profiles are "*.ini" files inside it (see mailbox_profiles.h).
//
// Names compare without regard to case, as the host's file system does.
// Nothing here throws: a folder that is missing or cannot be read lists
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The names (no separator) of the directories "*.mb" in the data folder
// (surrounding blanks trimmed), in name order. Empty when there are none
// or the folder is missing.
std::vector<std::string> ListMailboxFolders(std::string_view dataFolder);

// The mailbox identifier of a mailbox folder name: the name followed by the
// host's path separator, the form the host's mailbox functions use.
std::string MailboxIdentifier(std::string_view folderName);

// The path of a mailbox folder: the data folder (surrounding blanks
// trimmed) followed by the mailbox identifier; ends with the separator.
// Empty when the data folder is empty.
std::string MailboxFolderPath(std::string_view dataFolder, std::string_view mailbox);

// The names of the "*.ini" files in a folder path (ending with the
// separator), in name order. Empty when the folder is missing.
std::vector<std::string> ListIniFiles(const std::string& folderPath);

}  // namespace orvane
