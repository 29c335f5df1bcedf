// Names and places of the plug-in's files.
#pragma once

#include <string>
#include <string_view>

// The server key: the text with ":119" appended when it has no ":".
std::string ServerKey(std::string_view server);

// The per-server state file of a server text: the folder of SettingsPath + "Orvane_" +
// host (text before the first ":" of the server key) + port (text after it) + ".ini".
std::string StateFilePath(std::string_view server);

// Its file name without folder ("Orvane_news.example.org119.ini").
std::string StateFileName(std::string_view server);

// The folder file "news.ini" of a host folder: dataFolder + folderId + "news.ini";
// empty when the folder identifier contains "#" (such a folder has no news.ini).
std::string FolderNewsIniPath(std::string_view dataFolder, std::string_view folderId);

// [General] "Newsgroup" of the folder's news.ini; empty when there is no such file.
std::string FolderNewsgroup(std::string_view dataFolder, std::string_view folderId);
