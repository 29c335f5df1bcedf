// The host's mailbox folders and the file names of their profiles.
#include "plugin/hostfiles/mailbox_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/hostfiles/mailbox_profiles.h"
#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

using MailboxFoldersTest = hostfiles_test::DataFolderTest;
using Names = std::vector<std::string>;

// Only directories whose name ends in ".mb" are listed, with the suffix in any letter case. A
// plain file named "file.mb", a folder without the suffix and "gamma.mb.old" are all left out.
TEST_F(MailboxFoldersTest, ListsTheMbDirectoriesInNameOrder) {
  for (const char* dir : {"zeta.mb", "Alpha.mb", "beta.MB", "notes", "gamma.mb.old"}) {
    std::filesystem::create_directories(data_ / dir);
  }
  Write("file.mb", "not a directory");
  const Names expected = {"Alpha.mb", "beta.MB", "zeta.mb"};
  EXPECT_EQ(ListMailboxFolders(DataFolder()), expected);
  // Blanks around the data folder text are trimmed before listing, so the same three mailboxes
  // come back.
  EXPECT_EQ(ListMailboxFolders("  " + DataFolder() + "\t"), expected);
}

// A folder that is absent, empty text or blanks alone gives an empty list rather than an error.
TEST_F(MailboxFoldersTest, AMissingOrEmptyDataFolderListsNothing) {
  EXPECT_EQ(ListMailboxFolders(DataFolder() + "missing/"), Names{});
  EXPECT_EQ(ListMailboxFolders(""), Names{});
  EXPECT_EQ(ListMailboxFolders("   "), Names{});
}

// Profile 0 is the mailbox's own "Mailbox.ini". Profiles 1 to 99999 become "PRF" plus the number
// zero-padded to five digits, so 12 gives "PRF00012.ini". Anything outside that range gets an
// empty name.
TEST(ProfileFileNameTest, FiveDigitsAfterPrfAndNoNameOutsideTheirRange) {
  const std::pair<int, const char*> cases[] = {
      {0, "Mailbox.ini"},      {1, "PRF00001.ini"}, {12, "PRF00012.ini"},
      {99999, "PRF99999.ini"}, {100000, ""},        {-3, ""},
  };
  for (auto [profile, name] : cases) EXPECT_EQ(ProfileFileName(profile), name) << profile;
}

}  // namespace
}  // namespace orvane
