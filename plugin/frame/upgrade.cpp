#include "plugin/frame/upgrade.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "plugin/settings/mymemini.h"
#include "plugin/settings/settings_path.h"

namespace orvane {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Sorts a group file's lines in place; the file keeps its kind of line end.
void SortGroupFile(const std::filesystem::path& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  const bool crlf = text.find("\r\n") != std::string::npos;
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  // Write beside and rename, so that a failed write keeps the old file.
  const std::filesystem::path temporary = path.string() + ".sorting";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << (crlf ? "\r\n" : "\n");
    if (!out) {
      out.close();
      std::error_code error;
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
}

}  // namespace

void RunUpgradeStep(const std::string& settingsPath) {
  const std::string folder = FolderOfPath(settingsPath);
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  if (!error) {
    for (const auto& entry : it) {
      if (entry.is_regular_file(error) && Lower(entry.path().extension().string()) == ".group") {
        SortGroupFile(entry.path());
      }
    }
  }

  TMyMemIniFile settings(settingsPath);
  for (const std::string& section : settings.ReadSections()) {
    if (section.find(':') == std::string::npos) continue;
    std::string fileName = section;
    std::erase(fileName, ':');
    TMyMemIniFile state(folder + "Orvane_" + fileName + ".ini");
    for (const std::string& key : settings.ReadSection(section)) {
      state.WriteString(section, key, settings.ReadString(section, key));
    }
    // Keep the old section when its new home could not be written: the
    // next start tries again instead of losing the server's state.
    if (!state.UpdateFile()) continue;
    settings.EraseSection(section);
  }
  settings.UpdateFile();
}

}  // namespace orvane
