/*
 * Gives each test a fresh temporary folder, named from the process id and test name, and points
 * the settings path at an ini file there until destruction. It also provides whole-file binary
 * read and write helpers.
 */
#include "tests/groups/groups_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/settings/settings_path.h"

namespace orvane::groups::test {

TPluginFolder::TPluginFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "orvane_groups_" + std::to_string(::getpid());
  if (info) name += std::string("_") + info->name();
  for (char& c : name) {
    // Keeps the name a single path component.
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  // Clears leftovers from an earlier run with the same name.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  path_ = folder.string() + "/";
  SetSettingsPath(path_ + "Orvane.ini");
}

TPluginFolder::~TPluginFolder() {
  SetSettingsPath("");
  std::error_code error;
  // The error_code form keeps the destructor from throwing.
  std::filesystem::remove_all(path_, error);
}

std::string ReadFileText(const std::string& path) {
  // Binary mode keeps CRLF exactly as written, and a missing file reads as "".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace orvane::groups::test
