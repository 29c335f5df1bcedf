// Finding the host's program and data folders in the registry.
#include "installer/host_locations.h"

#include "installer_fixture.h"

namespace kestrin_test {
namespace {

using plat::registry::Root;

// This is the host's uninstall key, which the cases write under both the machine root and the user
// root.
constexpr char kHostKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\V2";
constexpr char kSettingsKey[] = "Software\\Norvale\\V2\\Settings";

class InstallerHostLocations : public InstallerTest {};

// The program folder is the folder part of the registered uninstall command, with any quotes and
// arguments dropped, and it is kept only if V2.exe exists in that folder.
TEST_F(InstallerHostLocations, ProgramFolderFromTheUninstallString) {
  Write("V2/V2.exe", "host");
  Write("Other/Other.exe", "no host here");
  const std::string v2 = Path("V2/V2.exe");
  struct Case {
    const char* what;
    std::string machine, user;  // "" leaves the value out
    std::string folder;         // expected
  };
  // In "machine wins" the machine value points at a folder without V2.exe, so the user value is
  // not used even though it names the real host, and the result is empty.
  const Case cases[] = {
      {"quoted", "\"" + v2 + "\"", "", Path("V2") + "/"},
      {"unquoted", v2, "", Path("V2") + "/"},
      {"quoted with arguments", "\"" + v2 + "\" /remove /log=x/y", "", Path("V2") + "/"},
      {"only per user", "", "\"" + v2 + "\"", Path("V2") + "/"},
      {"machine wins", "\"" + Path("Other/V2.exe") + "\"", "\"" + v2 + "\"", ""},
      {"no V2.exe there", "\"" + Path("Other/Other.exe") + "\"", "", ""},
      {"no separator", "V2.exe", "", ""},
      {"nothing registered", "", "", ""},
  };
  for (const Case& c : cases) {
    // The registry is reset before each case, as the fixture's SetUp does, so values from the
    // previous case do not carry over.
    plat::registry::SetRegistryFile("");
    if (!c.machine.empty()) {
      plat::registry::WriteString(Root::kLocalMachine, kHostKey, "UninstallString", c.machine);
    }
    if (!c.user.empty()) {
      plat::registry::WriteString(Root::kCurrentUser, kHostKey, "UninstallString", c.user);
    }
    EXPECT_EQ(kestrin::FindHostLocations(system_).programFolder, c.folder) << c.what;
  }
}

// DataDir is stored without a trailing slash and comes back with one; an empty DataDir gives an
// empty data folder, not "/".
TEST_F(InstallerHostLocations, DataFolderEndsWithASeparator) {
  plat::registry::WriteString(Root::kCurrentUser, kSettingsKey, "DataDir", "/home/u/V2Data");
  EXPECT_EQ(kestrin::FindHostLocations(system_).dataFolder, "/home/u/V2Data/");
  // This builds the PlugIns sub-folder below a folder that already ends in the given separator.
  EXPECT_EQ(kestrin::THostLocations::PlugInsBelow("/home/u/V2Data/", '/'),
            "/home/u/V2Data/PlugIns/");
  plat::registry::WriteString(Root::kCurrentUser, kSettingsKey, "DataDir", "");
  EXPECT_EQ(kestrin::FindHostLocations(system_).dataFolder, "");
}

}  // namespace
}  // namespace kestrin_test
