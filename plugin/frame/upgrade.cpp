/*
 * Converts settings left by older plug-in versions in two independent passes over the settings
 * file's folder. First each ".group" file is re-sorted in place. Then each settings section whose
 * name holds a colon is copied key by key into its own per-server state file and erased from the
 * settings file. A section moves only when its state file was written.
 */
#include "plugin/frame/upgrade.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "plugin/settings/group_file.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/settings_path.h"

namespace orvane {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

void RunUpgradeStep(const std::string& settingsPath) {
  const std::string folder = FolderOfPath(settingsPath);
  std::error_code error;
  // An empty folder means the settings file path has no folder part, so the working directory is
  // listed. The state files below are then named without a folder as well.
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  if (!error) {
    for (const auto& entry : it) {
      // The extension is compared in lower case, so "X.GROUP" is sorted too.
      if (entry.is_regular_file(error) && Lower(entry.path().extension().string()) == ".group") {
        groups::SortGroupFile(entry.path().string());
      }
    }
  }

  TMyMemIniFile settings(settingsPath);
  for (const std::string& section : settings.ReadSections()) {
    if (section.find(':') == std::string::npos) continue;
    std::string fileName = section;
    // Every colon is removed to form the file name, so the section "srv:119" goes to
    // "Orvane_srv119.ini".
    std::erase(fileName, ':');
    TMyMemIniFile state(folder + "Orvane_" + fileName + ".ini");
    for (const std::string& key : settings.ReadSection(section)) {
      state.WriteString(section, key, settings.ReadString(section, key));
    }
    // Keep the old section when its new home could not be written: the
    // next start tries again instead of losing the server's state.
    if (!state.UpdateFile().ok()) continue;
    settings.EraseSection(section);
  }
  // The settings file is written once, at the end. If this write fails, the copied sections stay
  // in it and the next run copies them again over the state files.
  settings.UpdateFile();
}

}  // namespace orvane
