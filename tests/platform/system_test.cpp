// Registry, temporary files, message boxes and modules.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "tests/platform/leak_check.h"

// Found by FindInMainProgram.
extern "C" __attribute__((visibility("default"))) int PlatformTestProgramExport() { return 7; }

namespace {

namespace fs = std::filesystem;
namespace reg = plat::registry;
using reg::Root;

// A fresh folder below the temporary folder, removed at the end.
class TempFolder {
 public:
  // The process id and a counter shared by all instances make each folder's name distinct, within
  // one run and across parallel processes; TempPath already ends with the separator, and any
  // leftover folder of that name is removed first.
  TempFolder() {
    path_ = plat::TempPath() + "orvane-platform-test-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter_++);
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  // A plain int, so instances are created from one thread at a time.
  static inline int counter_ = 0;
  std::string path_;
};

class RegistryTest : public PlatformTest {
 protected:
  void TearDown() override {
    // An empty name puts the store back in memory, so later tests cannot write into this file,
    // which folder_ deletes after TearDown.
    reg::SetRegistryFile("");
    PlatformTest::TearDown();
  }
  TempFolder folder_;
};

TEST_F(RegistryTest, RoundTripThroughTheFile) {
  const std::string file = folder_.path() + "/registry.txt";
  reg::SetRegistryFile(file);
  const std::string settings = "\\Software\\Norvale\\V2\\Settings";
  // Tabs, CR LF, a percent sign and bytes above 0x7F check that the value survives the tab- and
  // line-based file unchanged.
  const std::string awkward = "tab\there, line\r\nbreak, 100% \xE9t\xE9";
  ASSERT_TRUE(reg::WriteDword(Root::kCurrentUser, settings, "Count", 30));
  ASSERT_TRUE(reg::WriteString(Root::kCurrentUser, settings, "DataDir", "/data/velmo"));
  ASSERT_TRUE(reg::WriteString(Root::kCurrentUser, settings, "Awkward", awkward));
  // An empty value name addresses the key's default value.
  ASSERT_TRUE(reg::WriteString(Root::kClassesRoot, "news\\shell\\open\\command", "", "rundll32"));
  ASSERT_TRUE(reg::CreateKey(Root::kLocalMachine, "SOFTWARE\\Clients\\News\\Orvane"));
  ASSERT_TRUE(reg::CreateKey(Root::kLocalMachine, "SOFTWARE\\Clients\\News\\Another"));
  EXPECT_TRUE(fs::exists(file));

  // Switching to an empty name drops everything loaded, so the key is gone until the file is
  // loaded again.
  reg::SetRegistryFile("");  // back to an empty store in memory
  EXPECT_FALSE(reg::KeyExists(Root::kCurrentUser, settings));

  reg::SetRegistryFile(file);  // loads what was saved
  // Key paths and value names compare without case, and a leading backslash is optional (see the
  // read of the command key below).
  EXPECT_EQ(reg::ReadDword(Root::kCurrentUser, "software\\NORVALE\\v2\\settings", "count"), 30u);
  EXPECT_EQ(reg::ReadString(Root::kCurrentUser, settings, "DataDir"), "/data/velmo");
  EXPECT_EQ(reg::ReadString(Root::kCurrentUser, settings, "Awkward"), awkward);
  EXPECT_EQ(reg::ReadString(Root::kClassesRoot, "\\news\\shell\\open\\command", ""), "rundll32");
  // Subkeys are listed in creation order, keeping the case they were created with.
  EXPECT_EQ(reg::SubKeys(Root::kLocalMachine, "Software\\Clients\\News"),
            (std::vector<std::string>{"Orvane", "Another"}));
  // Only direct children are listed: Norvale, not the keys below it.
  EXPECT_EQ(reg::SubKeys(Root::kCurrentUser, "Software"), std::vector<std::string>{"Norvale"});
}

TEST_F(RegistryTest, TypesMissingValuesAndDeletion) {
  reg::SetRegistryFile(folder_.path() + "/registry.txt");
  const std::string key = "Software\\Kestrin\\Uninstall\\Orvane";
  EXPECT_FALSE(reg::ReadDword(Root::kLocalMachine, key, "X"));
  ASSERT_TRUE(reg::WriteString(Root::kLocalMachine, key, "X", "text"));
  // Types are kept apart: reading a string value as a DWORD fails.
  EXPECT_FALSE(reg::ReadDword(Root::kLocalMachine, key, "X"));     // not a DWORD
  // Writing "x" replaces the string stored as "X", since names ignore case; the value now reads
  // only as a DWORD.
  ASSERT_TRUE(reg::WriteDword(Root::kLocalMachine, key, "x", 5));  // replaces, whatever the case
  EXPECT_EQ(reg::ReadDword(Root::kLocalMachine, key, "X"), 5u);
  EXPECT_FALSE(reg::ReadString(Root::kLocalMachine, key, "X"));

  EXPECT_TRUE(reg::DeleteValue(Root::kLocalMachine, key, "X"));
  EXPECT_FALSE(reg::ReadDword(Root::kLocalMachine, key, "X"));
  EXPECT_TRUE(reg::KeyExists(Root::kLocalMachine, key));
  // DeleteKeyTree removes the key and all below it but leaves its parent; deleting a tree that is
  // already gone still succeeds.
  EXPECT_TRUE(reg::DeleteKeyTree(Root::kLocalMachine, "Software\\Kestrin"));
  EXPECT_FALSE(reg::KeyExists(Root::kLocalMachine, key));
  EXPECT_TRUE(reg::KeyExists(Root::kLocalMachine, "Software"));
  EXPECT_TRUE(reg::DeleteKeyTree(Root::kLocalMachine, "Software\\Kestrin"));  // gone already
}

TEST_F(RegistryTest, AnotherWriterOfTheFileIsSeen) {
  const std::string file = folder_.path() + "/registry.txt";
  reg::SetRegistryFile(file);
  ASSERT_TRUE(reg::WriteDword(Root::kCurrentUser, "A", "v", 1));
  const std::string saved = [&] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Another process replaces the file with its own version.
  {
    std::ofstream out(file + ".new");
    // A header line, then a K line with root and key path, followed by D (DWORD) and S (string)
    // value lines, all tab separated; writing to ".new" and renaming swaps the file in a single
    // step.
    out << "OrvaneRegistry 1\nK\tHKCU\tA\nD\tv\t2\nS\tw\tother\n";
  }
  fs::rename(file + ".new", file);
  // A read checks the file again, so the other writer's values replace this process's own write of
  // 1.
  EXPECT_EQ(reg::ReadDword(Root::kCurrentUser, "A", "v"), 2u);
  EXPECT_EQ(reg::ReadString(Root::kCurrentUser, "A", "w"), "other");
  // The file this process saved carries the same header as the one written by hand.
  EXPECT_NE(saved.find("OrvaneRegistry"), std::string::npos);
}

TEST_F(RegistryTest, AWriteThatCannotBeSavedChangesNothing) {
  reg::SetRegistryFile(folder_.path() + "/no-such-folder/registry.txt");
  // The folder does not exist, so the save fails; the write is refused and the store in memory is
  // left unchanged.
  EXPECT_FALSE(reg::WriteDword(Root::kCurrentUser, "A", "v", 1));
  EXPECT_FALSE(reg::KeyExists(Root::kCurrentUser, "A"));
  EXPECT_FALSE(reg::CreateKey(Root::kCurrentUser, "B"));
  EXPECT_FALSE(reg::KeyExists(Root::kCurrentUser, "B"));
}

TEST_F(RegistryTest, WithoutAFileTheStoreLivesInMemory) {
  reg::SetRegistryFile("");
  ASSERT_TRUE(reg::WriteString(Root::kCurrentUser, "Mem", "v", "x"));
  EXPECT_EQ(reg::ReadString(Root::kCurrentUser, "Mem", "v"), "x");
}

TEST(RegistryEnvironmentTest, TheEnvironmentNamesTheFileWhenNoneWasSet) {
  // Runs in a fresh process, where nothing has used the registry yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  const std::string file = folder.path() + "/env-registry.txt";
  {
    std::ofstream out(file);
    out << "OrvaneRegistry 1\nK\tHKCU\tSoftware\\Norvale\nS\tFrom\tenvironment\n";
  }
  ::setenv("ORVANE_REGISTRY_FILE", file.c_str(), 1);
  EXPECT_EXIT(
      {
        const bool seen = reg::ReadString(Root::kCurrentUser, "Software\\Norvale", "From") ==
                          std::optional<std::string>("environment");
        std::_Exit(seen ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv("ORVANE_REGISTRY_FILE");
}

class MessageBoxTest : public PlatformTest {
 protected:
  // Starts each test with no recorded boxes, so the counts below are exact.
  void SetUp() override { plat::ClearShownMessageBoxes(); }
  void TearDown() override {
    // nullptr restores the default, where the first button answers.
    plat::SetMessageBoxAnswerer(nullptr);
    plat::ClearShownMessageBoxes();
    PlatformTest::TearDown();
  }
};

TEST_F(MessageBoxTest, WithoutAScriptTheFirstButtonAnswers) {
  // The first button answers: OK for kMbOk and kMbOkCancel, Yes for kMbYesNo and kMbYesNoCancel;
  // kMbDefButton2 does not change this.
  EXPECT_EQ(plat::MessageBox(0, "text", "Information - Orvane", plat::kMbOk), plat::kIdOk);
  EXPECT_EQ(plat::MessageBox(0, "q", "Confirmer - Orvane", plat::kMbYesNo | plat::kMbIconQuestion),
            plat::kIdYes);
  EXPECT_EQ(plat::MessageBox(0, "q", "c", plat::kMbOkCancel), plat::kIdOk);
  EXPECT_EQ(plat::MessageBox(0, "q", "c", plat::kMbYesNoCancel | plat::kMbDefButton2),
            plat::kIdYes);
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 4u);
}

TEST_F(MessageBoxTest, TheScriptAnswersAndEveryBoxIsRecorded) {
  int asked = 0;
  plat::SetMessageBoxAnswerer([&](const plat::ShownMessageBox& box) {
    ++asked;
    // The answer field is still 0 while the answerer runs; the returned value is stored in the
    // record afterwards.
    EXPECT_EQ(box.answer, 0);
    return box.caption == "Confirmer - Orvane" ? plat::kIdNo : plat::kIdOk;
  });
  EXPECT_EQ(plat::MessageBox(0x1234, "Se d\xE9sabonner ?", "Confirmer - Orvane",
                             plat::kMbYesNo | plat::kMbIconQuestion),
            plat::kIdNo);
  // A box with only an icon flag has just an OK button, so the answerer's kIdOk is returned.
  EXPECT_EQ(plat::MessageBox(0, "Erreur", "Erreur - Orvane", plat::kMbIconExclamation),
            plat::kIdOk);
  EXPECT_EQ(asked, 2);
  auto shown = plat::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, 0x1234u);
  EXPECT_EQ(shown[0].caption, "Confirmer - Orvane");
  EXPECT_EQ(shown[0].text, "Se d\xE9sabonner ?");
  EXPECT_EQ(shown[0].flags, plat::kMbYesNo | plat::kMbIconQuestion);
  EXPECT_EQ(shown[0].answer, plat::kIdNo);
  EXPECT_EQ(shown[1].answer, plat::kIdOk);
  plat::ClearShownMessageBoxes();
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

class FilesTest : public PlatformTest {};

TEST_F(FilesTest, TempPathEndsWithTheSeparator) {
  const std::string path = plat::TempPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), plat::PathSeparator());
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(FilesTest, CreateTempFileGivesNewUniqueFiles) {
  TempFolder folder;
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    // Each call creates an empty file named from the prefix, with a ".tmp" extension, in the given
    // folder; 50 calls must give 50 different paths, and a missing folder gives an empty string.
    const std::string path = plat::CreateTempFile(folder.path(), "orv");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("orv", 0), 0u) << name;
    EXPECT_EQ(fs::path(path).extension(), ".tmp");
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder.path()));
    EXPECT_TRUE(names.insert(path).second) << path;
  }
  EXPECT_EQ(plat::CreateTempFile(folder.path() + "/missing", "orv"), "");
}

TEST_F(FilesTest, FullPathIsAbsoluteAndNormal) {
  // Dot and dot-dot parts are resolved; a relative name is taken from the current folder.
  EXPECT_EQ(plat::FullPath("/a/b/../c/./d"), "/a/c/d");
  const std::string relative = plat::FullPath("x.ini");
  EXPECT_EQ(relative, (fs::current_path() / "x.ini").string());
  EXPECT_EQ(plat::ShortPath("/a/./b"), "/a/b");
}

// Reading tells a missing file (which callers treat as empty) from one that
// exists but cannot be read (which they must not overwrite).
TEST_F(FilesTest, ReadWholeFileTellsMissingFromUnreadable) {
  TempFolder folder;
  const std::string file = folder.path() + "/a.ini";
  // Written in binary mode so CR LF stays as is; the "stale" text shows that a successful read
  // replaces what was in the string.
  std::ofstream(file, std::ios::binary) << "one\r\ntwo";
  std::string text = "stale";
  ASSERT_TRUE(plat::ReadWholeFile(file, text).ok());
  EXPECT_EQ(text, "one\r\ntwo");
  EXPECT_TRUE(plat::FileExists(file));

  // Every kind of missing path, including one below a regular file and the empty path, gives
  // kNotFound; only the folder, which exists but is no file, gives kIoError. Each failure also
  // clears the text and carries a message.
  const struct {
    std::string path;
    plat::TStatus::Code code;
  } cases[] = {
      {folder.path() + "/none.ini", plat::TStatus::Code::kNotFound},
      {folder.path() + "/no/such/folder.ini", plat::TStatus::Code::kNotFound},
      {file + "/below-a-file.ini", plat::TStatus::Code::kNotFound},
      {"", plat::TStatus::Code::kNotFound},
      {folder.path(), plat::TStatus::Code::kIoError},  // a folder is no file
  };
  for (const auto& c : cases) {
    text = "stale";
    const plat::TStatus read = plat::ReadWholeFile(c.path, text);
    EXPECT_EQ(read.code(), c.code) << c.path << ": " << read.message();
    EXPECT_FALSE(read.message().empty()) << c.path;
    EXPECT_EQ(text, "") << c.path;
    EXPECT_FALSE(plat::FileExists(c.path)) << c.path;
  }
}

TEST_F(FilesTest, WriteWholeFileSafelyReplacesKeepsModeAndLeavesNothingBeside) {
  TempFolder folder;
  const std::string file = folder.path() + "/state.ini";
  ASSERT_TRUE(plat::WriteWholeFileSafely(file, "first").ok());
  // The rewrite below must keep this mode rather than take the default of a new file.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(plat::WriteWholeFileSafely(file, std::string(200000, 'x')).ok());
  std::string text;
  ASSERT_TRUE(plat::ReadWholeFile(file, text).ok());
  EXPECT_EQ(text, std::string(200000, 'x'));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the file itself remains: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

  // Failures name the file, carry the system's code and leave nothing behind.
  const plat::TStatus noFolder = plat::WriteWholeFileSafely(folder.path() + "/no/x.ini", "x");
  // The message starts with "Cannot create file", the path and a colon, followed by the system's
  // text.
  EXPECT_TRUE(noFolder.IsNotFound()) << noFolder.message();
  EXPECT_EQ(noFolder.message().rfind("Cannot create file " + folder.path() + "/no/x.ini: ", 0), 0u)
      << noFolder.message();
  fs::create_directory(folder.path() + "/sub");
  // Writing over a folder fails with kIoError and a "Cannot write file" message.
  const plat::TStatus overFolder = plat::WriteWholeFileSafely(folder.path() + "/sub", "x");
  EXPECT_EQ(overFolder.code(), plat::TStatus::Code::kIoError) << overFolder.message();
  EXPECT_EQ(overFolder.message().rfind("Cannot write file " + folder.path() + "/sub: ", 0), 0u)
      << overFolder.message();
  EXPECT_EQ(plat::WriteWholeFileSafely("", "x").code(), plat::TStatus::Code::kInvalidArgument);
  // Two entries, state.ini and sub: the failed writes left nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST_F(FilesTest, SystemErrorsMapToCodesWithTheSystemsText) {
  using Code = plat::TStatus::Code;
  // ENOENT and ENOTDIR map to kNotFound, permission and read-only errors to kRefused, everything
  // else, even 0, to kIoError; each message is the given text, a colon and the system's text for
  // the code.
  const struct {
    int error;
    Code code;
  } cases[] = {
      {ENOENT, Code::kNotFound}, {ENOTDIR, Code::kNotFound}, {EACCES, Code::kRefused},
      {EPERM, Code::kRefused},   {EROFS, Code::kRefused},    {EIO, Code::kIoError},
      {ENOSPC, Code::kIoError},  {EISDIR, Code::kIoError},   {0, Code::kIoError},
  };
  for (const auto& c : cases) {
    const plat::TStatus status =
        plat::StatusFromSystemError(static_cast<plat::SystemError>(c.error), "Cannot read x");
    EXPECT_EQ(status.code(), c.code) << c.error;
    EXPECT_FALSE(status.ok()) << c.error;
    EXPECT_EQ(status.message(), "Cannot read x: " + plat::SystemErrorText(c.error)) << c.error;
  }
  EXPECT_EQ(plat::SystemErrorText(ENOENT), "No such file or directory");
}

class ModuleTest : public PlatformTest {};

TEST_F(ModuleTest, LibraryLoadsFindsAndKnowsItsPath) {
  plat::Library library;
  std::string error;
  // PLATFORM_TEST_MODULE names the test module's file; Load reports a failure through error.
  ASSERT_TRUE(library.Load(PLATFORM_TEST_MODULE, error)) << error;
  auto answer = reinterpret_cast<int (*)()>(library.Find("PlatformTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Find("NoSuchFunction"), nullptr);
  // ModulePathOf gives the full path of the module that contains the address.
  EXPECT_EQ(plat::ModulePathOf(reinterpret_cast<const void*>(answer)),
            plat::FullPath(PLATFORM_TEST_MODULE));
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());

  plat::Library missing;
  EXPECT_FALSE(missing.Load("/no/such/module.so", error));
  EXPECT_FALSE(error.empty());
}

// A module that a detached thread runs code of stays mapped when it is
// unloaded meanwhile, and goes once the thread is done.
TEST_F(ModuleTest, DetachedThreadKeepsItsModuleLoadedUntilItEnds) {
  const auto mapped = [] {
    // With RTLD_NOLOAD, dlopen only returns a handle if the module is already mapped, and never
    // loads it; dlclose drops the reference that call added.
    void* handle = dlopen(PLATFORM_TEST_MODULE, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  };
  auto started = plat::Event::Create(true, false);
  auto release = plat::Event::Create(true, false);
  auto finished = plat::Event::Create(true, false);
  {
    plat::Library library;
    std::string error;
    ASSERT_TRUE(library.Load(PLATFORM_TEST_MODULE, error)) << error;
    using StartFn = bool (*)(plat::Event*, plat::Event*, plat::Event*);
    auto start = reinterpret_cast<StartFn>(library.Find("PlatformTestModuleStartDetached"));
    ASSERT_NE(start, nullptr);
    // The module's function starts a detached thread that, going by the events it is given,
    // reports started, waits for release and then sets finished.
    ASSERT_TRUE(start(started.get(), release.get(), finished.get()));
    ASSERT_TRUE(started->Wait(5000));
  }  // unloaded by its owner while the thread waits in the module's code
  // The Library object is gone, yet the waiting thread keeps the module mapped.
  EXPECT_TRUE(mapped());
  release->Set();
  ASSERT_TRUE(finished->Wait(5000));
  // The thread drops its reference right after the body.
  bool gone = false;
  // Polls up to 500 times, 10 ms apart, so about 5 s, since the thread lets go of the module only
  // after setting finished.
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = !mapped();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

TEST_F(ModuleTest, ReadVersionResourceReadsTheExportedTexts) {
  auto resource = plat::ReadVersionResource(PLATFORM_TEST_MODULE);
  // Three texts, keyed by their path in the version resource; a missing module gives an empty map.
  EXPECT_EQ(resource.size(), 3u);
  EXPECT_EQ(resource["\\VarFileInfo\\Translation"], "040C04E4");
  EXPECT_EQ(resource["\\StringFileInfo\\040C04E4\\ProductName"], "Test Module");
  EXPECT_EQ(resource["\\StringFileInfo\\040C04E4\\FileVersion"], "2.0.0.20");
  EXPECT_TRUE(plat::ReadVersionResource("/no/such/module.so").empty());
}

TEST_F(ModuleTest, TheMainProgramAndItsPath) {
  // Finds the function defined with default visibility at the top of this file, which returns 7.
  auto exported = reinterpret_cast<int (*)()>(plat::FindInMainProgram("PlatformTestProgramExport"));
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(exported(), 7);
  EXPECT_EQ(plat::FindInMainProgram("NoSuchExport"), nullptr);
  // For a function of the test program, the path is the program's own file, as /proc/self/exe
  // resolves it.
  EXPECT_EQ(plat::ModulePathOf(reinterpret_cast<const void*>(&PlatformTestProgramExport)),
            fs::canonical("/proc/self/exe").string());
  const std::string platformPath =
      plat::ModulePathOf(reinterpret_cast<const void*>(&plat::TempPath));
  EXPECT_EQ(fs::path(platformPath).filename(), "libOrvanePlatform.so");
}

}  // namespace
