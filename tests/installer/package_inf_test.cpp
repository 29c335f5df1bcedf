// The installation description of the Orvane package (package/Orvane.inf),
// read with the installer's own reader: Kestrin installs it, every file it
// lists is the plug-in library the build makes or lies in package/, and
// uninstalling removes every file the plug-in writes beside itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/inf_data.h"
#include "installer/inf_profile.h"
#include "installer/install_paths.h"
#include "installer/wildcard.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"

namespace kestrin {
namespace {

const std::filesystem::path kPackageDir = ORVANE_PACKAGE_DIR;
// The Windows build's plug-in library; the package script takes it from the
// build's output folder.
const std::string kPluginLibrary = ORVANE_PLUGIN_LIBRARY;

TInfProfile PackageInf() {
  std::ifstream in(kPackageDir / "Orvane.inf", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return TInfProfile(text.str());
}

TEST(OrvanePackageInf, ListsTheBuiltLibraryAndReadmesInBothLanguages) {
  const TInfProfile profile = PackageInf();
  const TInfData english = ReadInfData(profile, "ENU");
  ASSERT_TRUE(english.IsUsableForInstall());
  EXPECT_EQ(english.name, "Orvane");
  EXPECT_EQ(english.files.front(), kPluginLibrary);

  const std::string japanese = ReadInfData(profile, "JPN").readme;
  EXPECT_FALSE(english.readme.empty());
  EXPECT_FALSE(japanese.empty());
  EXPECT_NE(english.readme, japanese);
  for (const std::string& name : PackageFileNames(profile)) {
    if (name == kPluginLibrary) continue;
    EXPECT_TRUE(std::filesystem::is_regular_file(kPackageDir / WithSeparators(name, '/')))
        << name << " is listed but neither built nor in package/";
  }
}

TEST(OrvanePackageInf, UninstallingDeletesEveryFileThePluginWritesBesideItself) {
  const TInfData data = ReadInfData(PackageInf(), "ENU");
  std::vector<std::string> patterns = data.files;
  patterns.insert(patterns.end(), data.deletes.begin(), data.deletes.end());
  const std::string written[] = {
      FileNamePart(SettingsPathForLibrary("C:\\V2\\PlugIns\\" + kPluginLibrary)),
      StateFileName("news.example.org"),
      StateFileName("127.0.0.1:11119"),
      FileNamePart(orvane::groups::GroupFilePath("", "news.example.org", 119)),
  };
  for (const std::string& name : written) {
    bool deleted = false;
    for (const std::string& pattern : patterns) deleted = deleted || MatchesWildcard(pattern, name);
    EXPECT_TRUE(deleted) << name << " would stay after uninstalling";
  }
  for (const std::string& pattern : data.deletes) {
    EXPECT_TRUE(IsContainedRelativeName(pattern)) << pattern;
  }
}

}  // namespace
}  // namespace kestrin
