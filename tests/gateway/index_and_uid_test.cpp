/*
 * Checks how tab-separated entry lines are parsed and formatted, how the file-backed line index
 * TStringListStream stores its lines, and the 64-digit UIDs that TEntryUid derives for entries.
 * The index tests point TMPDIR at a folder of their own for each run, so the index file, the
 * folder it lands in and its removal can be checked on disk. The UID tests compare the batch form
 * with the single-entry form, and both with enciphering the seed directly through BlowfishCfb8.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "plugin/gateway/string_list_stream.h"
#include "plugin/gateway/uid.h"
#include "plugin/gateway/xover_status.h"

namespace orvane::gateway {
namespace {

namespace fs = std::filesystem;

// Fields come in the order group, number, subject, from, date, message-id, references, bytes,
// lines, xref. Each field is trimmed, and the xref field takes everything after the ninth tab.
TEST(EntryLineTest, FieldsSplitAtTabs) {
  TXoverStatus e =
      ParseEntryLine(" g\t12\t Subj \tfrom\tdate\t<id>\t<r1> <r2>\t1234\t40\tXref: h g:12\textra ");
  EXPECT_EQ(e.group, "g");
  EXPECT_EQ(e.number, 12);
  EXPECT_EQ(e.subject, "Subj");
  EXPECT_EQ(e.references, "<r1> <r2>");
  EXPECT_EQ(e.bytes, 1234);
  EXPECT_EQ(e.lines, 40);
  EXPECT_EQ(e.xref, "Xref: h g:12\textra");  // the last field takes the rest

  // With only three fields, the missing ones stay empty or zero, and "x12" does not parse as a
  // number, so it gives 0.
  TXoverStatus short_line = ParseEntryLine("g\tx12\ts");
  EXPECT_EQ(short_line.number, 0);  // not a number
  EXPECT_EQ(short_line.subject, "s");
  EXPECT_EQ(short_line.message_id, "");
  EXPECT_EQ(short_line.bytes, 0);

  // The group and a tab go in front of the overview line, and its CR LF is dropped.
  EXPECT_EQ(EntryLineFromOverview("g", "5\ts\tf\r\n"), "g\t5\ts\tf");
  // Formatting turns the tab inside the xref into a space, so the line parses back with the same
  // field boundaries.
  TXoverStatus back = ParseEntryLine(FormatEntryLine(e));
  EXPECT_EQ(back.xref, "Xref: h g:12 extra");
  EXPECT_EQ(back.number, 12);
}

class IndexTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps concurrent runs apart. TMPDIR is pointed at the folder
  // so the index puts its file there.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orvane_index_test_" + std::to_string(::getpid()));
    fs::create_directories(root_);
    const char* old = std::getenv("TMPDIR");
    old_tmp_ = old ? old : "";
    had_tmp_ = old != nullptr;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  // TMPDIR is put back as it was, or unset if it had no value, before the folder is removed.
  void TearDown() override {
    if (had_tmp_) {
      ::setenv("TMPDIR", old_tmp_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(root_);
  }
  fs::path root_;
  std::string old_tmp_;
  bool had_tmp_ = false;
};

TEST_F(IndexTest, AddGetClearAndTheFileGoesAway) {
  std::string path;
  {
    TStringListStream index;
    ASSERT_TRUE(index.IsOpen());
    path = index.Path();
    EXPECT_TRUE(fs::exists(path));
    // Add trims the blanks around the text, and the tab inside it stays.
    EXPECT_TRUE(index.Add("  first\t1  "));
    EXPECT_TRUE(index.Add("second"));
    EXPECT_EQ(index.Count(), 2u);
    std::string line;
    ASSERT_TRUE(index.Get(0, line));
    EXPECT_EQ(line, "first\t1");
    ASSERT_TRUE(index.Get(1, line));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(index.Get(2, line));
    // 17 bytes: "first\t1" is 7 and "second" is 6, each plus 2 for CR LF.
    EXPECT_EQ(fs::file_size(path), 17u);  // lines end with CR LF

    // Clear empties the file itself, not only the count, and the index stays usable afterwards.
    index.Clear();
    EXPECT_EQ(index.Count(), 0u);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(index.Add("third"));
    ASSERT_TRUE(index.Get(0, line));
    EXPECT_EQ(line, "third");
  }
  // Destroying the index removes its file.
  EXPECT_FALSE(fs::exists(path));
}

// Many lines, written in blocks and read back in blocks, in order and out
// of order, with lines added between reads.
TEST_F(IndexTest, ManyLinesComeBackInAnyOrder) {
  TStringListStream index;
  ASSERT_TRUE(index.IsOpen());
  // Line i is i mod 300 'x's followed by i, so line lengths vary and every line is distinct.
  auto text = [](size_t i) { return std::string(i % 300, 'x') + std::to_string(i); };
  std::string line;
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(index.Add(text(i)));
    // At i = 0, 700, 1400, 2100 and 2800, a line written earlier is read back in the middle of the
    // writing.
    if (i % 700 == 0) {
      ASSERT_TRUE(index.Get(i / 2, line));
      EXPECT_EQ(line, text(i / 2));
    }
  }
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(index.Get(i, line));
    ASSERT_EQ(line, text(i));
  }
  // Jumps back and forth, including the last line and the first.
  for (size_t i : {2999u, 0u, 1500u, 1499u}) {
    ASSERT_TRUE(index.Get(i, line));
    EXPECT_EQ(line, text(i));
  }
}

TEST_F(IndexTest, FolderBelowTheTemporaryFolderOrTheNearestAbove) {
  // Without a V2Temp folder, the index folder is the temporary folder itself, with a trailing
  // slash.
  EXPECT_EQ(TStringListStream::IndexFolder(), root_.string() + "/");
  fs::create_directories(root_ / "V2Temp");
  EXPECT_EQ(TStringListStream::IndexFolder(), (root_ / "V2Temp").string() + "/");
  // Once V2Temp/PlugIns exists, new index files are created there.
  fs::create_directories(root_ / "V2Temp" / "PlugIns");
  TStringListStream index;
  EXPECT_EQ(fs::path(index.Path()).parent_path(), root_ / "V2Temp" / "PlugIns");
}

// Every article gets number 5 and the same date, so only the group and the message-id vary between
// calls.
TXoverStatus Article(std::string group, std::string id) {
  TXoverStatus e;
  e.group = std::move(group);
  e.number = 5;
  e.message_id = std::move(id);
  e.date = "Mon, 1 Jan 2001";
  return e;
}

TEST(UidTest, SixtyFourUpperHexDigitsStableAcrossPolls) {
  const std::string uid = TEntryUid("news.example", 119).Of(Article("g", "<abc@x>"));
  // 64 hex digits are the first 32 bytes of cipher output.
  ASSERT_EQ(uid.size(), 64u);
  EXPECT_EQ(uid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // Another poll (another cipher object), and the article seen in another group.
  EXPECT_EQ(TEntryUid("news.example", 119).Of(Article("other.group", "<abc@x>")), uid);
}

TEST(UidTest, ServerAndMessageIdMakeTheDifference) {
  const TEntryUid uids("news.example", 119);
  const std::string uid = uids.Of(Article("g", "<abc@x>"));
  EXPECT_NE(uids.Of(Article("g", "<abd@x>")), uid);
  EXPECT_NE(TEntryUid("news.example", 8119).Of(Article("g", "<abc@x>")), uid);
  EXPECT_NE(TEntryUid("news.other", 119).Of(Article("g", "<abc@x>")), uid);
  // The first character of the message-id is not part of the seed.
  EXPECT_EQ(uids.Of(Article("g", "(abc@x>")), uid);
}

// The UID is the hex of the first 32 bytes of the whole seed enciphered.
TEST(UidTest, SameAsEncipheringTheWholeSeed) {
  // A cipher keyed with KeyText for the same server, used to check Of byte by byte.
  const std::string host = "news.example";
  const BlowfishCfb8 cipher(TEntryUid::KeyText(host, 119));
  const TEntryUid uids(host, 119);
  auto hex = [](const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < 32; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return out;
  };
  const std::string long_id = "<" + std::string(70, 'q') + "@x>";
  // The id without its first character is 72 characters long, already at least 40, so it is
  // enciphered as it stands.
  EXPECT_EQ(uids.Of(Article("g", long_id)), hex(cipher.Encrypt(long_id.substr(1))));
  // "abc@x>" repeated to at least 40 characters.
  EXPECT_EQ(uids.Of(Article("g", "<abc@x>")),
            hex(cipher.Encrypt("abc@x>abc@x>abc@x>abc@x>abc@x>abc@x>abc@x>")));
  // With no message-id the date is the seed: 15 characters, taken three times to reach 45.
  TXoverStatus by_date = Article("g", "");  // the date, repeated
  EXPECT_EQ(uids.Of(by_date), hex(cipher.Encrypt("Mon, 1 Jan 2001Mon, 1 Jan 2001Mon, 1 Jan 2001")));
}

TEST(UidTest, ManyAtOnceEqualsOneByOne) {
  const TEntryUid uids("news.example", 119);
  std::vector<TXoverStatus> entries;
  // Seven ids, one entry with only a date and one blank entry put each kind of seed into the same
  // batch.
  for (int i = 0; i < 7; ++i) entries.push_back(Article("g", "<" + std::to_string(i) + "@x>"));
  entries.push_back(Article("g", ""));      // by date
  entries.push_back(TXoverStatus{});        // blanks
  entries[1].message_id = " <padded@x>\t";  // stored trimmed in an entry line
  entries[1].xref = "Xref: h g:1";
  std::vector<std::string> lines;
  for (const TXoverStatus& e : entries) lines.push_back(FormatEntryLine(e));
  const std::vector<std::string> all = uids.Of(entries);
  const std::vector<std::string> from_lines = uids.OfEntryLines(lines);
  ASSERT_EQ(all.size(), entries.size());
  ASSERT_EQ(from_lines.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(all[i], uids.Of(entries[i]));
    // Entry lines are compared with their parsed form, because the padded message-id comes back
    // trimmed.
    EXPECT_EQ(from_lines[i], uids.Of(ParseEntryLine(lines[i])));
  }
}

TEST(UidTest, FallbackSeeds) {
  const TEntryUid uids("h", 119);
  TXoverStatus by_date = Article("g", "");
  TXoverStatus other_date = by_date;
  other_date.date = "Tue, 2 Jan 2001";
  // UIDs seeded by date differ when only the date differs.
  EXPECT_NE(uids.Of(by_date), uids.Of(other_date));

  TXoverStatus empty;
  EXPECT_EQ(uids.Of(empty).size(), 64u);
  TXoverStatus by_fields;
  by_fields.subject = "s";
  // With neither an id nor a date, the other fields still feed the seed, so a subject alone
  // changes the UID.
  EXPECT_NE(uids.Of(by_fields), uids.Of(empty));
  // A 70-character host gives a key text of 64 characters, with no port in it.
  EXPECT_EQ(TEntryUid::KeyText(std::string(70, 'h'), 119), std::string(64, 'h'));
}

}  // namespace
}  // namespace orvane::gateway
