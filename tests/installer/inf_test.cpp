// Reading the installation description, and the names it may hold.
#include <gtest/gtest.h>

#include "installer/inf_data.h"
#include "installer/inf_profile.h"
#include "installer/install_paths.h"
#include "installer/wildcard.h"

namespace kestrin {
namespace {

// Section and key names match without regard to case, and blanks around names and values are
// trimmed. One pair of surrounding quotes is stripped, keeping the blanks inside. An empty value
// or a line without "=" reads as absent.
TEST(InstallerInfProfile, ReadsAsTheSystemProfileFunctions) {
  const TInfProfile profile(
      "; comment\n"
      "[ General ]\r\n"
      "  Name  =  Orvane News \r\n"
      "Quoted=\"  padded  \"\r"
      "Single='x'\n"
      "Empty=\n"
      "NoEquals\n"
      "name=second wins never\n"
      "[general]\n"
      "Other=in a later section of the same name\n");
  // The later "name=" line in the same section does not replace the first value.
  EXPECT_EQ(profile.Read("GENERAL", "name"), "Orvane News");
  EXPECT_EQ(profile.Read("General", "Quoted"), "  padded  ");
  EXPECT_EQ(profile.Read("General", "Single"), "x");
  EXPECT_EQ(profile.Read("General", "Empty"), std::nullopt);
  EXPECT_EQ(profile.Read("General", "NoEquals"), std::nullopt);
  // Other lies in a second [general] section, and only the first section of that name is searched.
  EXPECT_EQ(profile.Read("General", "Other"), std::nullopt);
  // A section that does not exist reads as absent, not as an empty string.
  EXPECT_EQ(profile.Read("Files", "0"), std::nullopt);
}

// The UTF-8 byte order mark before the first bracket must be skipped, or "[General]" would not be
// taken as a section header.
TEST(InstallerInfProfile, AByteOrderMarkDoesNotHideTheFirstSection) {
  const TInfProfile profile("\xEF\xBB\xBF[General]\r\nName=Orvane\r\n");
  EXPECT_EQ(profile.Read("General", "Name"), "Orvane");
}

// A 3000-character value is read back cut to exactly kMaxValueLength characters.
TEST(InstallerInfProfile, CutsLongValues) {
  const std::string longValue(3000, 'a');
  const TInfProfile profile("[S]\nK=" + longValue + "\n");
  EXPECT_EQ(profile.Read("S", "K"), std::string(TInfProfile::kMaxValueLength, 'a'));
}

// Numbered keys are read from 0 upward and stop at the first missing number. Files stops after 0
// because 1 is absent, so c.dll is dropped; Delete takes 0 and 1 and never reaches 3.
TEST(InstallerInfData, ListsStopAtTheFirstGap) {
  const TInfProfile profile(
      "[General]\nName=N\nUninstallKey=K\n"
      "[Files]\n0=a.dll\n2=c.dll\n"
      "[Delete]\n0=*.log\n1=cache\n3=never\n");
  const TInfData data = ReadInfData(profile, "ENU");
  EXPECT_EQ(data.files, (std::vector<std::string>{"a.dll"}));
  EXPECT_EQ(data.deletes, (std::vector<std::string>{"*.log", "cache"}));
  EXPECT_TRUE(data.IsUsableForInstall());
}

// ReadmeJPN is chosen for "JPN". ENU has no key of its own and falls back to Readme, and an empty
// ReadmeJPN falls back the same way.
TEST(InstallerInfData, ReadmeOfTheUserLanguageWins) {
  const TInfProfile both("[General]\nReadme=readme.txt\nReadmeJPN=readme_ja.txt\n");
  EXPECT_EQ(ReadInfData(both, "JPN").readme, "readme_ja.txt");
  EXPECT_EQ(ReadInfData(both, "ENU").readme, "readme.txt");
  const TInfProfile emptyLanguage("[General]\nReadme=readme.txt\nReadmeJPN=\n");
  EXPECT_EQ(ReadInfData(emptyLanguage, "JPN").readme, "readme.txt");
}

// Keys keeps file order and drops README because it repeats Readme when case is ignored. The
// package names are the files, then the plain read-me, then each non-empty language read-me;
// ReadmeX's a.dll is not added twice because it is already listed.
TEST(InstallerInfData, PackageFilesAreTheListedFilesAndEveryLanguagesReadme) {
  const TInfProfile profile(
      "[General]\nName=N\nUninstallKey=K\nreadmeJPN=ja.txt\nReadme=readme.txt\n"
      "ReadmeFRA=\nREADMEDEU=de.txt\nREADME=second.txt\nReadmeX=a.dll\n"
      "[Files]\n0=a.dll\n1=sub\\b.dat\n");
  EXPECT_EQ(profile.Keys("general"),
            (std::vector<std::string>{"Name", "UninstallKey", "readmeJPN", "Readme", "ReadmeFRA",
                                      "READMEDEU", "ReadmeX"}));
  // An empty value counts as missing: that language gets the plain read-me.
  EXPECT_EQ(PackageFileNames(profile),
            (std::vector<std::string>{"a.dll", "sub\\b.dat", "readme.txt", "ja.txt", "de.txt"}));
  // A missing section has an empty key list.
  EXPECT_TRUE(TInfProfile("[Other]\nk=v\n").Keys("General").empty());
}

// A usable description needs Name, UninstallKey and a file list that starts at key 0. Every file,
// the uninstall key and the read-me must also be contained relative names.
TEST(InstallerInfData, UsableOnlyWithEverythingRequiredAndContainedNames) {
  const std::string general = "[General]\nName=N\nUninstallKey=K\n";
  struct Case {
    std::string text;
    bool usable;
  };
  // "1=a.dll" with no 0 gives an empty file list, so that case is unusable just like having no
  // [Files] section.
  const Case cases[] = {
      {general + "[Files]\n0=sub\\a.dll\n", true},
      {"[General]\nUninstallKey=K\n[Files]\n0=a.dll\n", false},
      {"[General]\nName=N\n[Files]\n0=a.dll\n", false},
      {general, false},
      {general + "[Files]\n1=a.dll\n", false},
      {general + "[Files]\n0=a.dll\n1=..\\..\\Windows\\evil.dll\n", false},
      {general + "[Files]\n0=C:\\Windows\\evil.dll\n", false},
      {"[General]\nName=N\nUninstallKey=..\\V2\n[Files]\n0=a.dll\n", false},
      {"[General]\nName=N\nUninstallKey=K\nReadme=../readme.txt\n[Files]\n0=a.dll\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInfData(TInfProfile(c.text), "ENU").IsUsableForInstall(), c.usable) << c.text;
  }
}

// A contained name is non-empty and relative, with no drive letter, no leading separator and no
// UNC prefix. No component may be only dots, ignoring trailing blanks, so ".. " and "..." fail
// while "..hidden" passes.
TEST(InstallerPaths, ContainedRelativeNames) {
  struct Case {
    std::string_view name;
    bool contained;
  };
  const Case cases[] = {
      {"a.dll", true},
      {"sub\\a.dll", true},
      {"sub/x/*.log", true},
      {"..hidden", true},
      {"", false},
      {"..", false},
      {"sub\\..\\..\\x", false},
      {"sub/../x", false},
      {"\\Windows", false},
      {"/etc/passwd", false},
      {"\\\\server\\share", false},
      {"C:x", false},
      {"C:\\x", false},
      {"sub\\.. \\x", false},
      {"...", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsContainedRelativeName(c.name), c.contained) << c.name;
  }
}

// Both kinds of slash split a name into folder and file parts. FolderPart keeps a leading quote
// and the final separator, and a bare file name has an empty folder part.
TEST(InstallerPaths, TakingApartAcceptsBothSeparators) {
  EXPECT_EQ(FolderPart("\"C:\\Program Files\\V2\\V2.exe\""), "\"C:\\Program Files\\V2\\");
  EXPECT_EQ(FolderPart("/opt/v2/V2.exe"), "/opt/v2/");
  EXPECT_EQ(FolderPart("V2.exe"), "");
  EXPECT_EQ(FileNamePart("C:\\a/b\\Kestrin.exe"), "Kestrin.exe");
  EXPECT_EQ(WithTrailingSeparator("C:\\Data", '\\'), "C:\\Data\\");
  // A separator is added only when the name does not already end in either kind of slash.
  EXPECT_EQ(WithTrailingSeparator("/data/", '\\'), "/data/");
  // Both kinds of slash become the given one.
  EXPECT_EQ(WithSeparators("lang\\fr/x", '/'), "lang/fr/x");
}

// Matching ignores case; "*" matches any run of characters, even an empty one, and "?" matches
// exactly one. As Windows does, "Orvane.*" matches a name with no dot, and "*.*" matches a name
// with no extension.
TEST(InstallerWildcard, MatchesAsWindowsFileNames) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool matches;
  };
  const Case cases[] = {
      {"*.log", "a.log", true},     {"*.log", "A.LOG", true},     {"*.log", "a.log.bak", false},
      {"a?c", "abc", true},         {"a?c", "ac", false},         {"*", "anything", true},
      {"*.*", "noextension", true}, {"Orvane.*", "Orvane", true}, {"Orvane.*", "Orvane.dll", true},
      {"*b*b", "abxbb", true},      {"*b*b", "abxba", false},     {"cache", "Cache", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace kestrin
