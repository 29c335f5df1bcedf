// SettingsPath: the full path of the plug-in's own settings file, a
// process-wide value that the frame sets once at library load.
#pragma once

#include <string>
#include <string_view>

// The settings file path; empty until set (and when the host binding failed).
const std::string& SettingsPath();
void SetSettingsPath(std::string path);

// The settings path: the library's own path with everything from its last "." replaced
// by ".ini", or ".ini" appended when it has no ".".
std::string SettingsPathForLibrary(std::string_view libraryPath);

// The folder part of a path: everything up to and including the last "\" or "/"
// (the plug-in runs on Windows and natively); empty when there is none.
std::string FolderOfPath(std::string_view path);

// FolderOfPath(SettingsPath()): the plug-in's folder.
std::string SettingsFolder();
