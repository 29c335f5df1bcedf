/*
 * Exercises TMyMemIniFile, an in-memory INI store: the constructor reads the named file if it
 * exists, reads and writes work on memory only, and only UpdateFile puts the store on disk,
 * reporting failure through plat::TStatus. The tests pin the parsing rules (header detection,
 * first match of a name without regard to case, LF, CRLF and CR line ends, raw bytes) and the
 * integer, boolean and colour conversions. They also pin the CRLF layout of the written file and
 * the per-name exclusive flag across objects and threads. Finally they check that a failed update
 * leaves the old file as it was. Files live in a TempDir from test_util.h.
 */
#include "plugin/settings/mymemini.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/settings/test_util.h"

namespace {

using Strings = std::vector<std::string>;

// With no file, every typed read returns the caller's default and no section is listed.
TEST(MyMemIni, MissingFileIsAnEmptyStore) {
  TempDir dir;
  TMyMemIniFile ini(dir / "none.ini");
  EXPECT_FALSE(ini.FileExisted());
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadString("News", "POP3", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("News", "POP3", 8110), 8110);
  EXPECT_FALSE(Exists(dir / "none.ini"));  // opening creates nothing
}

// Lines before the first header belong to no section and cannot be read. A line is a header only
// when '[' is its very first character. A line without '=' is kept among the section's lines but
// is no key.
TEST(MyMemIni, ParsingRules) {
  TempDir dir;
  WriteRaw(dir / "a.ini",
           "before=ignored\r\n"
           "[One]\r\n"
           "; comment=skipped\r\n"
           "\r\n"
           "Key=Value\r\n"
           "key=second wins never\r\n"
           "spaced = kept as written \r\n"
           "multi=a=b=c\r\n"
           "noequals\r\n"
           " [Two]\r\n"
           "lost=because the header above has a leading blank\r\n"
           "[Three]\r\n"
           "x=3\r\n");
  TMyMemIniFile ini(dir / "a.ini");
  EXPECT_TRUE(ini.FileExisted());
  EXPECT_EQ(ini.ReadSections(), (Strings{"One", "Three"}));
  EXPECT_EQ(ini.ReadString("one", "KEY"), "Value");  // case-insensitive, first wins
  // The name is everything before the first '=' and the value everything after it, neither
  // trimmed.
  EXPECT_EQ(ini.ReadString("One", "spaced "), " kept as written ");
  EXPECT_EQ(ini.ReadString("One", "spaced"), "");  // no trimming of names
  EXPECT_EQ(ini.ReadString("One", "multi"), "a=b=c");
  EXPECT_EQ(ini.ReadString("One", "before", "d"), "d");
  // " [Two]" is no header: it and "lost=..." are lines of [One] (the current section).
  EXPECT_EQ(ini.ReadString("Two", "lost", "d"), "d");
  EXPECT_EQ(ini.ReadString("One", "noequals", "d"), "d");
  EXPECT_EQ(ini.ReadString("Three", "x"), "3");
  EXPECT_FALSE(ini.SectionExists(" [Two]"));
  EXPECT_FALSE(ini.SectionExists("Two"));
  // ReadSection lists the names of lines holding '=' in file order, duplicates included;
  // "noequals" and " [Two]" have no '=' and so appear only in ReadSectionValues.
  EXPECT_EQ(ini.ReadSection("One"), (Strings{"Key", "key", "spaced ", "multi", "lost"}));
  EXPECT_EQ(
      ini.ReadSectionValues("One"),
      (Strings{"Key=Value", "key=second wins never", "spaced = kept as written ", "multi=a=b=c",
               "noequals", " [Two]", "lost=because the header above has a leading blank"}));
}

TEST(MyMemIni, LeadingBlankHeaderEntriesIgnoredUntilNextValidHeader) {
  TempDir dir;
  WriteRaw(dir / "b.ini", "[A]\r\na=1\r\n [X]\r\nb=2\r\n[Y]\r\nc=3\r\n");
  TMyMemIniFile ini(dir / "b.ini");
  // " [X]" is no header, so it and "b=2" are entries of [A] (kept as written, not keys of X).
  EXPECT_FALSE(ini.SectionExists("X"));
  EXPECT_EQ(ini.ReadString("X", "b", "none"), "none");
  EXPECT_EQ(ini.ReadString("Y", "c"), "3");
  EXPECT_EQ(ini.ReadSectionValues("A"), (Strings{"a=1", " [X]", "b=2"}));
}

TEST(MyMemIni, LeadingBlankHeaderAsFirstHeaderIsIgnored) {
  TempDir dir;
  WriteRaw(dir / "c.ini", " [X]\nk=v\n[Y]\nk=w\n");
  TMyMemIniFile ini(dir / "c.ini");
  EXPECT_EQ(ini.ReadSections(), (Strings{"Y"}));
  EXPECT_EQ(ini.ReadString("X", "k", "none"), "none");
  EXPECT_EQ(ini.ReadString("Y", "k"), "w");
}

// A lone CR ends a line too, and a last line with no line end is still read.
TEST(MyMemIni, LineEndsLfCrLfAndCr) {
  TempDir dir;
  WriteRaw(dir / "d.ini", "[S]\na=1\r\nb=2\rc=3");
  TMyMemIniFile ini(dir / "d.ini");
  EXPECT_EQ(ini.ReadString("S", "a"), "1");
  EXPECT_EQ(ini.ReadString("S", "b"), "2");
  EXPECT_EQ(ini.ReadString("S", "c"), "3");
  // Written text uses CRLF for every line and adds a blank line after each section.
  EXPECT_EQ(ini.GetText(), "[S]\r\na=1\r\nb=2\r\nc=3\r\n\r\n");
}

// Matching also folds bytes above 0x7F, and a load followed by UpdateFile gives back the file byte
// for byte.
TEST(MyMemIni, BytesAreKeptUnchanged) {
  TempDir dir;
  const std::string bytes = "[Gr\xE9s]\r\nk\xE9y=v\xE0l\xFF\x01\r\n\r\n";
  WriteRaw(dir / "e.ini", bytes);
  {
    TMyMemIniFile ini(dir / "e.ini");
    EXPECT_EQ(ini.ReadString("GR\xC9S", "K\xC9Y"), "v\xE0l\xFF\x01");  // É/é fold in 1252
    ASSERT_TRUE(ini.UpdateFile().ok());
  }
  EXPECT_EQ(ReadRaw(dir / "e.ini"), bytes);
}

TEST(MyMemIni, IntegerRule) {
  TempDir dir;
  WriteRaw(dir / "i.ini",
           "[N]\nhex=0x1FAE\nHEX=x\nup=0X1fae\nabc=abc\nzx=0x\nbadhex=0xZZ\nspace= 12\n"
           "neg=-5\ndollar=$1F\nbig=99999999999\nmax=2147483647\nmin=-2147483648\n"
           "over=2147483648\nempty=\ntrail=12 \nhexwrap=0xFFFFFFFF\nhex9=0x100000000\n");
  TMyMemIniFile ini(dir / "i.ini");
  // Both 0x and 0X start hex: 0x1FAE is 8110; the later HEX=x line is shadowed because the first
  // name wins.
  EXPECT_EQ(ini.ReadInteger("N", "hex", 1), 8110);
  EXPECT_EQ(ini.ReadInteger("N", "up", 1), 8110);
  EXPECT_EQ(ini.ReadInteger("N", "abc", 8110), 8110);
  EXPECT_EQ(ini.ReadInteger("N", "zx", 7), 7);
  EXPECT_EQ(ini.ReadInteger("N", "badhex", 7), 7);
  // Leading blanks are accepted but trailing ones are not: " 12" gives 12 while "12 " falls back
  // to the default.
  EXPECT_EQ(ini.ReadInteger("N", "space", 7), 12);
  EXPECT_EQ(ini.ReadInteger("N", "neg", 7), -5);
  // $ also starts hex: $1F is 31.
  EXPECT_EQ(ini.ReadInteger("N", "dollar", 7), 31);
  // Results outside the signed 32-bit range fall back: 99999999999 and 2147483648 give the
  // default, while 2147483647 and -2147483648 are read exactly.
  EXPECT_EQ(ini.ReadInteger("N", "big", 7), 7);
  EXPECT_EQ(ini.ReadInteger("N", "max", 7), 2147483647);
  EXPECT_EQ(ini.ReadInteger("N", "min", 7), INT32_MIN);
  EXPECT_EQ(ini.ReadInteger("N", "over", 7), 7);
  EXPECT_EQ(ini.ReadInteger("N", "empty", 7), 7);
  EXPECT_EQ(ini.ReadInteger("N", "trail", 7), 7);
  // Hex is taken as 32 bits and then as signed, so 0xFFFFFFFF gives -1; 0x100000000 needs 33 bits
  // and falls back.
  EXPECT_EQ(ini.ReadInteger("N", "hexwrap", 7), -1);
  EXPECT_EQ(ini.ReadInteger("N", "hex9", 7), 7);
  EXPECT_EQ(ini.ReadInteger("N", "missing", 7), 7);
}

TEST(MyMemIni, BooleansAndColours) {
  TempDir dir;
  WriteRaw(dir / "b.ini",
           "[B]\nt=1\nf=0\ntwo=2\nbad=yes\nc1=clSilver\nc2=CLBLUE\nc3=$00123456\nc4=255\n"
           "c5=clNoSuch\nc6=clNone\nc7=clBtnFace\n");
  TMyMemIniFile ini(dir / "b.ini");
  EXPECT_TRUE(ini.ReadBool("B", "t", false));
  EXPECT_FALSE(ini.ReadBool("B", "f", true));
  // Any integer other than 0 reads as true; text that is no integer, such as yes, returns
  // whichever default is passed.
  EXPECT_TRUE(ini.ReadBool("B", "two", false));
  EXPECT_TRUE(ini.ReadBool("B", "bad", true));
  EXPECT_FALSE(ini.ReadBool("B", "bad", false));
  EXPECT_EQ(ini.ReadColor("B", "c1", clBlack), clSilver);
  EXPECT_EQ(ini.ReadColor("B", "c2", clBlack), clBlue);
  EXPECT_EQ(ini.ReadColor("B", "c3", clBlack), 0x123456);
  // A plain number is the colour value itself: 255 is 0x0000FF, the value the table gives clRed.
  EXPECT_EQ(ini.ReadColor("B", "c4", clBlack), clRed);
  // An unknown cl name falls back to the default, while clNone and system colours such as
  // clBtnFace are names in the table.
  EXPECT_EQ(ini.ReadColor("B", "c5", clGreen), clGreen);
  EXPECT_EQ(ini.ReadColor("B", "c6", clBlack), clNone);
  EXPECT_EQ(ini.ReadColor("B", "c7", clBlack), clBtnFace);
  EXPECT_EQ(ini.ReadColor("B", "missing", clTeal), clTeal);

  ini.WriteBool("W", "t", true);
  ini.WriteBool("W", "f", false);
  ini.WriteColor("W", "silver", clSilver);
  ini.WriteColor("W", "ltgray", clLtGray);  // alias: written by its first name
  ini.WriteColor("W", "odd", 0x123456);
  ini.WriteColor("W", "sys", clWindow);
  // Booleans are written as 1 and 0, and a colour with a name is written by that name; any other
  // colour is written as $ and eight hex digits.
  EXPECT_EQ(ini.ReadSectionValues("W"), (Strings{"t=1", "f=0", "silver=clSilver", "ltgray=clSilver",
                                                 "odd=$00123456", "sys=clWindow"}));
}

TEST(MyMemIni, ColourTable) {
  // The table is pinned in both directions. A name must keep its cl prefix. A value with no name,
  // such as 0x80000000|30, is written and read as $ and eight hex digits (1E is 30).
  EXPECT_EQ(*IdentToColor("clBlack"), 0x000000);
  EXPECT_EQ(*IdentToColor("clMaroon"), 0x000080);
  EXPECT_EQ(*IdentToColor("clGreen"), 0x008000);
  EXPECT_EQ(*IdentToColor("clOlive"), 0x008080);
  EXPECT_EQ(*IdentToColor("clNavy"), 0x800000);
  EXPECT_EQ(*IdentToColor("clPurple"), 0x800080);
  EXPECT_EQ(*IdentToColor("clTeal"), 0x808000);
  EXPECT_EQ(*IdentToColor("clGray"), 0x808080);
  EXPECT_EQ(*IdentToColor("clSilver"), 0xC0C0C0);
  EXPECT_EQ(*IdentToColor("clRed"), 0x0000FF);
  EXPECT_EQ(*IdentToColor("clLime"), 0x00FF00);
  EXPECT_EQ(*IdentToColor("clYellow"), 0x00FFFF);
  EXPECT_EQ(*IdentToColor("clBlue"), 0xFF0000);
  EXPECT_EQ(*IdentToColor("clFuchsia"), 0xFF00FF);
  EXPECT_EQ(*IdentToColor("clAqua"), 0xFFFF00);
  EXPECT_EQ(*IdentToColor("clWhite"), 0xFFFFFF);
  EXPECT_EQ(*IdentToColor("clNone"), 0x1FFFFFFF);
  EXPECT_EQ(*IdentToColor("clDefault"), 0x20000000);
  EXPECT_EQ(static_cast<uint32_t>(*IdentToColor("clBtnFace")), 0x8000000Fu);
  EXPECT_FALSE(IdentToColor("Silver"));
  EXPECT_EQ(ColorToString(clGray), "clGray");
  EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000000u | 30)), "$8000001E");
  EXPECT_EQ(*StringToColor("$8000001E"), static_cast<TColor>(0x8000001Eu));
}

TEST(MyMemIni, WritesAndUpdateFile) {
  TempDir dir;
  WriteRaw(dir / "w.ini", "[A]\na=1\nb=2\n[B]\nx=9\n");
  {
    TMyMemIniFile ini(dir / "w.ini");
    ini.WriteString("a", "A", "one");  // replaces in place, with the key as given
    ini.WriteInteger("A", "c", -3);    // appended to the section
    ini.WriteString("C", "new", "");   // new section at the end, empty value kept
    ini.WriteString("C", "x", "y");
    EXPECT_TRUE(ini.ValueExists("c", "NEW"));
    EXPECT_FALSE(ini.ValueExists("C", "nope"));
    EXPECT_TRUE(ini.SectionExists("b"));
    ini.DeleteKey("B", "X");
    EXPECT_TRUE(ini.SectionExists("B"));  // an empty section stays
    ini.DeleteKey("B", "missing");        // no effect
    ini.DeleteKey("Missing", "x");        // no effect
    // The file gets CRLF line ends and a blank line after each section. Key a comes out as A, as
    // last given. The emptied [B] keeps its header.
    ASSERT_TRUE(ini.UpdateFile().ok());
  }
  EXPECT_EQ(ReadRaw(dir / "w.ini"),
            "[A]\r\nA=one\r\nb=2\r\nc=-3\r\n\r\n[B]\r\n\r\n[C]\r\nnew=\r\nx=y\r\n\r\n");
  {
    TMyMemIniFile ini(dir / "w.ini");
    // Erasing a missing section does nothing; the erased [B] leaves the file together with its
    // blank line.
    ini.EraseSection("b");
    ini.EraseSection("nothing");
    EXPECT_EQ(ini.ReadSections(), (Strings{"A", "C"}));
    EXPECT_EQ(ini.ReadString("C", "new", "dflt"), "");  // present, empty
    ASSERT_TRUE(ini.UpdateFile().ok());
  }
  EXPECT_EQ(ReadRaw(dir / "w.ini"),
            "[A]\r\nA=one\r\nb=2\r\nc=-3\r\n\r\n[C]\r\nnew=\r\nx=y\r\n\r\n");
}

// Key look-ups after writes and deletions: the first entry of a name wins,
// names compare without regard to case, order is kept.
TEST(MyMemIni, KeysAfterWritesAndDeletions) {
  TempDir dir;
  TMyMemIniFile ini(dir / "keys.ini");
  ini.WriteString("S", "a", "1");
  ini.WriteString("S", "B", "2");
  ini.WriteString("S", "c=d", "3");  // the entry's name is "c"
  ini.WriteString("S", "\xC4x", "4");
  EXPECT_EQ(ini.ReadString("s", "b"), "2");
  // Looking up "C" finds the line c=d=3 and returns everything after its first '=', which is d=3.
  EXPECT_EQ(ini.ReadString("S", "C"), "d=3");
  EXPECT_EQ(ini.ReadString("S", "\xE4X"), "4");
  ini.DeleteKey("S", "A");
  EXPECT_FALSE(ini.ValueExists("S", "a"));
  EXPECT_EQ(ini.ReadString("S", "b"), "2");
  // Rewriting b replaces its line in place, while a, deleted earlier, comes back as a new line at
  // the end.
  ini.WriteString("S", "b", "5");
  ini.WriteString("S", "a", "6");
  EXPECT_EQ(ini.ReadSectionValues("S"), (Strings{"b=5", "c=d=3", "\xC4x=4", "a=6"}));
}

TEST(MyMemIni, FreeingWithoutUpdateDiscards) {
  TempDir dir;
  WriteRaw(dir / "d.ini", "[A]\na=1\n");
  {
    TMyMemIniFile ini(dir / "d.ini");
    ini.WriteString("A", "a", "2");
  }
  EXPECT_EQ(ReadRaw(dir / "d.ini"), "[A]\na=1\n");
  {
    TMyMemIniFile ini(dir / "empty.ini");
    // For a missing file, UpdateFile on an empty store creates the file with no bytes at all, not
    // even a line end.
    ASSERT_TRUE(ini.UpdateFile().ok());
  }
  EXPECT_EQ(ReadRaw(dir / "empty.ini"), "");  // an empty store writes an empty file
}

TEST(MyMemIni, ExclusiveFlag) {
  TempDir dir;
  const std::string name = dir / "x.ini";
  // IsExclusive is true only when no other live TMyMemIniFile was built with the same name text; a
  // name is released when its object is destroyed.
  auto first = std::make_unique<TMyMemIniFile>(name);
  EXPECT_TRUE(first->IsExclusive());
  {
    TMyMemIniFile second(name);
    EXPECT_FALSE(second.IsExclusive());
    TMyMemIniFile other(dir / "y.ini");
    EXPECT_TRUE(other.IsExclusive());
    // Exact text comparison: another spelling of the same file counts as another name.
    TMyMemIniFile spelled(dir.path() + "./x.ini");
    EXPECT_TRUE(spelled.IsExclusive());
  }
  {
    TMyMemIniFile third(name);  // the first is still open
    EXPECT_FALSE(third.IsExclusive());
  }
  // Destroying the first object releases the name, so the next object built on it is exclusive
  // again.
  first.reset();
  TMyMemIniFile again(name);
  EXPECT_TRUE(again.IsExclusive());
}

TEST(MyMemIni, ExclusiveFlagAcrossThreads) {
  TempDir dir;
  const std::string name = dir / "t.ini";
  std::vector<std::thread> threads;
  // Eight threads each build 200 pairs on one name. Because a is alive while b is built, b must
  // never be exclusive, however the threads interleave. No thread may clear a name that another
  // live object still holds.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        TMyMemIniFile a(name);
        TMyMemIniFile b(name);
        EXPECT_FALSE(b.IsExclusive());  // a is open, whatever the other threads do
      }
    });
  }
  for (auto& t : threads) t.join();
  TMyMemIniFile last(name);
  EXPECT_TRUE(last.IsExclusive());  // every name was taken off the list
}

// --- Failed writes report the error and leave the old file intact ---------------------

TEST(MyMemIni, WriteOverADirectoryFails) {
  // The target is a folder with a file inside. The update must fail with a message that names the
  // path, leave the folder's content as it was and add no entry beside it.
  TempDir dir;
  const std::string target = dir / "target.ini";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  WriteRaw(target + "/inside", "old");
  TMyMemIniFile ini(target);
  ini.WriteString("A", "a", "1");
  plat::TStatus status = ini.UpdateFile();
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
  EXPECT_NE(status.message().find(target), std::string::npos) << status.message();
  EXPECT_EQ(ReadRaw(target + "/inside"), "old");
  EXPECT_EQ(ListDir(dir.path()), (Strings{"target.ini"}));  // no temporary file left
}

TEST(MyMemIni, WriteIntoMissingFolderFails) {
  TempDir dir;
  // Missing parent folders are not created, so the update fails.
  TMyMemIniFile ini(dir / "no/such/folder.ini");
  ini.WriteString("A", "a", "1");
  plat::TStatus status = ini.UpdateFile();
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
}

TEST(MyMemIni, WriteUnderProcFails) {
  // /proc does not accept new files, so creating the target fails.
  TMyMemIniFile ini("/proc/orvane_settings_test.ini");
  ini.WriteString("A", "a", "1");
  plat::TStatus status = ini.UpdateFile();
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
}

// A write that fails half-way (the file-size limit stops it even for root) must not
// truncate the old file.
TEST(MyMemIni, WriteFailingHalfWayKeepsOldFile) {
  TempDir dir;
  const std::string path = dir / "big.ini";
  const std::string old = "[News]\r\nPOP3=8110\r\nDebug=3\r\n\r\n";
  WriteRaw(path, old);

  TMyMemIniFile ini(path);
  // 2000 lines of roughly 50 bytes each, far beyond the 4096-byte limit set below, so the write
  // stops part way through.
  for (int i = 0; i < 2000; ++i)
    ini.WriteString("Big", "key" + std::to_string(i), std::string(40, 'v'));

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the file-size limit returns an error instead of ending the
  // process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  plat::TStatus status = ini.UpdateFile();
  // The limit and the handler are restored before any EXPECT, so the retry below runs without
  // them.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
  EXPECT_EQ(ReadRaw(path), old);
  EXPECT_EQ(ListDir(dir.path()), (Strings{"big.ini"}));  // temporary file removed

  // Once writing works again, the same object writes the whole store.
  ASSERT_TRUE(ini.UpdateFile().ok());
  TMyMemIniFile back(path);
  EXPECT_EQ(back.ReadString("Big", "key1999"), std::string(40, 'v'));
  EXPECT_EQ(back.ReadInteger("News", "Debug", 0), 3);
}

// Runs body in a child process under an unprivileged user (chmod does not stop root);
// the child's exit code is body's result. Skips when the user cannot be switched.
int RunAsNobody(const std::function<int()>& body) {
  // The child runs body and passes its result out through _exit, which skips the exit handlers and
  // static destructors it inherited from the parent.
  pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0) {
      // setgid must come before setuid, since a process that has given up root can no longer
      // change its group; exit code 77 tells the caller to skip.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
    } else {
      // Not root: chmod already binds this user.
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // 99 marks a child that did not exit normally, for example one killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(MyMemIni, ReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  const std::string path = dir / "ro.ini";
  WriteRaw(path, "[News]\r\nPOP3=8110\r\n");
  // The folder is opened to everyone, so only the file's own 0444 mode can refuse the update.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  int rc = RunAsNobody([&] {
    TMyMemIniFile ini(path);
    ini.WriteString("News", "POP3", "1");
    plat::TStatus st = ini.UpdateFile();
    // The child reports 0 only when the update fails and its message is not empty.
    return !st.ok() && !st.message().empty() ? 0 : 1;
  });
  if (rc == 77) GTEST_SKIP() << "cannot switch to an unprivileged user";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadRaw(path), "[News]\r\nPOP3=8110\r\n");
  EXPECT_EQ(ListDir(dir.path()), (Strings{"ro.ini"}));
}

TEST(MyMemIni, ReadOnlyFolderWriteFails) {
  TempDir dir;
  const std::string path = dir / "rf.ini";
  WriteRaw(path, "[News]\r\nPOP3=8110\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // The file stays writable but the folder is not, so no new entry can be made beside it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  int rc = RunAsNobody([&] {
    TMyMemIniFile ini(path);
    ini.WriteString("News", "POP3", "1");
    plat::TStatus st = ini.UpdateFile();
    return !st.ok() && !st.message().empty() ? 0 : 1;
  });
  // Write permission is restored before the skip can return.
  chmod(dir.path().c_str(), 0700);
  if (rc == 77) GTEST_SKIP() << "cannot switch to an unprivileged user";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadRaw(path), "[News]\r\nPOP3=8110\r\n");
  EXPECT_EQ(ListDir(dir.path()), (Strings{"rf.ini"}));
}

TEST(MyMemIni, ReplacingKeepsPermissionBits) {
  TempDir dir;
  const std::string path = dir / "p.ini";
  WriteRaw(path, "[A]\na=1\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  TMyMemIniFile ini(path);
  ini.WriteString("A", "a", "2");
  ASSERT_TRUE(ini.UpdateFile().ok());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the low nine permission bits are compared; the replaced file must still be 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
