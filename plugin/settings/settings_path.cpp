/*
 * Holds the process-wide settings path in a function-local static. Derives the settings file path
 * and its folder from plain path text.
 */
#include "plugin/settings/settings_path.h"

namespace {
std::string& SettingsPathStorage() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& SettingsPath() { return SettingsPathStorage(); }

void SetSettingsPath(std::string path) { SettingsPathStorage() = std::move(path); }

std::string SettingsPathForLibrary(std::string_view libraryPath) {
  size_t dot = libraryPath.rfind('.');
  if (dot == std::string_view::npos) return std::string(libraryPath) + ".ini";
  return std::string(libraryPath.substr(0, dot)) + ".ini";
}

// "C:\Plugins\orvane.ini" gives "C:\Plugins\". An empty SettingsPath gives an empty folder, so
// StateFilePath is then a bare file name.
std::string FolderOfPath(std::string_view path) {
  size_t pos = path.find_last_of("\\/");
  if (pos == std::string_view::npos) return {};
  return std::string(path.substr(0, pos + 1));
}

std::string SettingsFolder() { return FolderOfPath(SettingsPath()); }
