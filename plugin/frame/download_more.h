// Download-more commands: ask the next poll of a newsgroup for older
// articles, all of them, none beyond the normal, or everything again, by
// editing the group's entry in its server's state file.
#pragma once

#include <optional>
#include <string>

namespace orvane {

// The four commands, as the menus name them.
enum class TDownloadMore { k100More, kAll, kCancel, kRedownloadAll };

// How one command changes a group entry's value `v` (a polled group's value
// begins with "["): the question to ask first (0: none) with its numbers,
// and the new value.
struct TDownloadMoreEdit {
  int question = 0;  // string identifier of the Yes/No question, 0: none
  int current = 0;   // 65261's first number: the extra articles now wanted
  int wanted = 0;    // and its second: what they become
  std::string value;
};
TDownloadMoreEdit EditForDownloadMore(TDownloadMore command, const std::string& value);

// Whether the command can be chosen for a group entry value: a polled group
// only; asking for more while all are asked for ("/0") makes no sense.
bool DownloadMoreAllowed(TDownloadMore command, const std::string& value);

// The group entry of the current folder, when it has one: the folder is a
// news folder naming server and newsgroup, the state file exists, and the
// group has been polled.
struct TGroupEntry {
  std::string stateFile;
  std::string section;  // the server key
  std::string key;      // the newsgroup
  std::string value;
};
std::optional<TGroupEntry> CurrentGroupEntry();

// Runs the command on the current folder's group: asks when the command
// asks, then writes the new value and saves the state file at once.
void DownloadMore(TDownloadMore command);
// Whether the command is enabled for the current folder's group.
bool DownloadMoreEnabled(TDownloadMore command);

}  // namespace orvane
