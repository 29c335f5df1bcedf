/*
 * Exercises DataFolder, which stores each message as a file named by an eight-digit hexadecimal
 * key. It keeps a folder.idx index next to those files and also reads a mailbox's account, filter
 * and UIDL files. Each test gets a fresh temporary directory from the fixture and writes files
 * there directly to set up foreign or existing state. It then checks both the returned identifiers
 * and the raw index text. Identifiers come back with the platform's separator, so expected values
 * are built with kSep and not with a literal slash.
 */
#include "standin/data_folder.h"

#include <gtest/gtest.h>

#include "standin/folder_index.h"
#include "standin/inbox_filer.h"
#include "standin/text_util.h"
#include "tests/standin/temp_dir.h"

namespace standin {
namespace {

// Identifiers are returned with this separator whichever separator the caller used, as the
// backslash case below shows.
const std::string kSep(1, DataFolder::Separator());

// Splits an index record the way a reader of folder.idx does: by 0x01.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  for (size_t sep; (sep = line.find('\x01', pos)) != std::string::npos; pos = sep + 1) {
    fields.push_back(line.substr(pos, sep - pos));
  }
  // The text after the last 0x01 is the final field, so a record with six separators yields seven
  // fields.
  fields.push_back(line.substr(pos));
  return fields;
}

class DataFolderTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Declared after dir_, because members are initialised in declaration order and the directory
  // must exist before DataFolder gets its path.
  DataFolder data_{dir_.path().string()};
};

TEST_F(DataFolderTest, StoredMessagesAreIndexedInTheReadableForm) {
  std::string first, second;
  ASSERT_TRUE(data_
                  .AddMessage("news.mb/!inbox/",
                              "Message-Id: <a@b>\r\nSubject: one\x01two\r\n\r\nbody\r\n", &first)
                  .ok());
  ASSERT_TRUE(data_.AddMessage("news.mb\\!inbox", "Subject: no id\r\n\r\nbody\r\n", &second).ok());
  // Keys start at 1 in an empty folder. The slash and backslash spellings, with or without a
  // trailing separator, reach the same folder.
  EXPECT_EQ(first, "news.mb" + kSep + "!inbox" + kSep + "?00000001");
  EXPECT_EQ(second, "news.mb" + kSep + "!inbox" + kSep + "?00000002");

  std::vector<std::string> lines = SplitLines(dir_.Read("news.mb/!inbox/folder.idx"));
  // One version line followed by one record for each stored message.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 2), "2.");
  std::vector<std::string> record = Fields(lines[1]);
  ASSERT_EQ(record.size(), 7u);  // a 0x01 in the subject must not add a field
  // Field 1 holds the key and field 6 starts with the Message-Id. The second message has no
  // Message-Id but still gets a record.
  EXPECT_EQ(record[1], "00000001");
  EXPECT_EQ(record[6].substr(0, 5), "<a@b>");
  EXPECT_EQ(Fields(lines[2])[1], "00000002");

  std::string text;
  ASSERT_TRUE(data_.ReadMessage(first, &text).ok());
  // The message file keeps the 0x01 byte unchanged. Only the index record had to keep it from
  // splitting a field.
  EXPECT_EQ(text, "Message-Id: <a@b>\r\nSubject: one\x01two\r\n\r\nbody\r\n");
}

TEST_F(DataFolderTest, KeysCountOnPastMessagesThatOthersAdded) {
  // The next key follows the last one stored without listing the folder
  // again, unless something else has changed the folder since.
  std::string mailId;
  ASSERT_TRUE(data_.AddMessage("news.mb/f/", "Subject: 1\r\n\r\n", &mailId).ok());
  // This file with key 7 is written behind DataFolder's back, which changes the folder. The next
  // add therefore lists the folder again and continues after 7, not after 1.
  dir_.Write("news.mb/f/00000007.msg", "Subject: 7\r\n\r\n");
  ASSERT_TRUE(data_.AddMessage("news.mb/f/", "Subject: 8\r\n\r\n", &mailId).ok());
  EXPECT_EQ(mailId, "news.mb" + kSep + "f" + kSep + "?00000008");
  ASSERT_TRUE(data_.AddMessage("news.mb/f/", "Subject: 9\r\n\r\n", &mailId).ok());
  EXPECT_EQ(mailId, "news.mb" + kSep + "f" + kSep + "?00000009");
  std::string text;
  ASSERT_TRUE(data_.ReadMessage("news.mb" + kSep + "f" + kSep + "?00000007", &text).ok());
  EXPECT_EQ(text, "Subject: 7\r\n\r\n");
}

TEST_F(DataFolderTest, ForeignIndexIsNeitherUsedNorOverwritten) {
  // An index with version 1.0 is treated as foreign: the add fails and the file is left exactly as
  // written.
  dir_.Write("news.mb/old/folder.idx", "1.0\r\nsomething\r\n");
  std::string mailId;
  EXPECT_FALSE(data_.AddMessage("news.mb/old/", "Subject: x\r\n\r\n", &mailId).ok());
  EXPECT_EQ(dir_.Read("news.mb/old/folder.idx"), "1.0\r\nsomething\r\n");
}

TEST_F(DataFolderTest, IndexWithoutFinalLineEndGetsAWholeNewRecord) {
  // The last record has no final CR LF. The add must end that line first, or the new record would
  // run into field 6 of the old one.
  dir_.Write("news.mb/f/folder.idx",
             "2.00\r\nold.msg\x01OLD\x01"
             "1\x01\x01\x01\x01<o@x>");
  std::string mailId;
  ASSERT_TRUE(data_.AddMessage("news.mb/f/", "Message-Id: <n@x>\r\n\r\n", &mailId).ok());
  std::vector<std::string> lines = SplitLines(dir_.Read("news.mb/f/folder.idx"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Fields(lines[1])[6], "<o@x>");
  EXPECT_EQ(Fields(lines[2])[6], "<n@x>");
}

TEST_F(DataFolderTest, MoveAndReplaceKeepTheIndexInStep) {
  std::string mailId, moved;
  ASSERT_TRUE(data_.AddMessage("news.mb/!inbox/", "Message-Id: <m@x>\r\n\r\nb\r\n", &mailId).ok());
  // Moving removes the message from the inbox and gives it a new key in the target folder, which
  // does not exist beforehand.
  ASSERT_TRUE(data_.MoveMessage(mailId, "news.mb/a/b/", &moved).ok());
  std::vector<std::string> inbox, target;
  ASSERT_TRUE(data_.ListMails("news.mb/!inbox/", &inbox).ok());
  ASSERT_TRUE(data_.ListMails("news.mb/a/b/", &target).ok());
  EXPECT_TRUE(inbox.empty());
  EXPECT_EQ(target, std::vector<std::string>{moved});

  // Replacing rewrites the message under the same key and updates its index record in place. No
  // second record is added.
  ASSERT_TRUE(data_.ReplaceMessage(moved, "Message-Id: <new@x>\r\n\r\nbody\r\n").ok());
  std::vector<std::string> lines = SplitLines(dir_.Read("news.mb/a/b/folder.idx"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[1])[6], "<new@x>");
}

TEST_F(DataFolderTest, IdentifiersOutsideTheDataFolderAreRefused) {
  // Refused: parent-directory steps in either separator style, absolute paths, a folder outside
  // any .mb mailbox, and the empty string.
  const char* bad[] = {"news.mb/../../etc/", "/etc/", "plain/", "", "news.mb/a/..\\..\\x"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string id;
    EXPECT_FALSE(data_.FolderId(text, &id).ok());
  }
  std::string folder, key;
  // A mail identifier must carry a key, and the key may not contain path steps.
  EXPECT_FALSE(data_.SplitMailId("news.mb/!inbox/?../../x", &folder, &key).ok());
  EXPECT_FALSE(data_.SplitMailId("news.mb/!inbox/", &folder, &key).ok());
}

TEST_F(DataFolderTest, AccountComesFromTheCurrentProfile) {
  // CurrProfile=3 selects PRF00003.ini, and its [Account] section wins over the one in
  // Mailbox.ini.
  dir_.Write("news.mb/Mailbox.ini",
             "[General]\r\nCurrProfile=3\r\n[Account]\r\nMailServer=pop.example\r\n");
  dir_.Write("news.mb/PRF00003.ini",
             "[Account]\r\nMailServer=localhost\r\nPOP3Port=8110\r\nUserID=news.example\r\n"
             "POP3Password=secret\r\n");
  MailboxAccount account;
  ASSERT_TRUE(data_.ReadAccount("news.mb/", &account).ok());
  EXPECT_EQ(account.profile, 3);
  EXPECT_EQ(account.server, "localhost");
  EXPECT_EQ(account.port, 8110);
  EXPECT_EQ(account.user, "news.example");
  EXPECT_EQ(account.password, "secret");

  // Without a current profile the account comes from Mailbox.ini itself and the port defaults to
  // 110, the POP3 port. A mailbox with no Mailbox.ini is an error.
  dir_.Write("plain.mb/Mailbox.ini", "[Account]\r\nMailServer=pop.example\r\n");
  ASSERT_TRUE(data_.ReadAccount("plain.mb/", &account).ok());
  EXPECT_EQ(account.port, 110);
  EXPECT_FALSE(data_.ReadAccount("missing.mb/", &account).ok());
}

TEST_F(DataFolderTest, FilingMovesMatchesAndKeepsTheRest) {
  // The first rule needs both headers to match, compared without regard to case. The second rule
  // names a target that climbs out with .. steps.
  dir_.Write("news.mb/IFilter.def",
             "Version=1\r\nAutoSorting=1\r\n"
             ":Begin \"\"\r\n!M:news.mb\\a\\b\\c\\\r\n@0:X-Orvane-Server:h:119\tO\tI\r\n"
             "@1:X-Orvane-To:a.b.c\tO\tI\r\n:End \"\"\r\n"
             ":Begin \"\"\r\n!M:news.mb\\..\\..\\escape\\\r\n@0:Subject:evil\tO\tI\r\n"
             ":End \"\"\r\n");
  std::string match, other, evil;
  ASSERT_TRUE(data_
                  .AddMessage("news.mb/!inbox/",
                              "X-Orvane-Server: h:119\r\nX-Orvane-To: A.B.C\r\n\r\nx\r\n", &match)
                  .ok());
  ASSERT_TRUE(data_.AddMessage("news.mb/!inbox/", "Subject: plain\r\n\r\nx\r\n", &other).ok());
  ASSERT_TRUE(data_.AddMessage("news.mb/!inbox/", "Subject: evil\r\n\r\nx\r\n", &evil).ok());

  std::vector<FilingResult> results;
  // Filing continues past a failing message and returns one result per identifier, in input order.
  ASSERT_TRUE(FileMessages(data_, "news.mb/", {match, other, evil}, &results).ok());
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0].moved);
  EXPECT_EQ(results[0].mailId,
            "news.mb" + kSep + "a" + kSep + "b" + kSep + "c" + kSep + "?00000001");
  EXPECT_FALSE(results[1].moved);
  EXPECT_TRUE(results[1].status.ok());
  EXPECT_FALSE(results[2].moved);  // a rule leaving the data folder is refused ...
  EXPECT_FALSE(results[2].status.ok());
  std::string text;
  EXPECT_TRUE(data_.ReadMessage(evil, &text).ok());  // ... and the message stays
  EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "escape"));
}

TEST_F(DataFolderTest, UidlsAccumulate) {
  // Each AddUidl call adds to the stored set and does not replace the earlier entries.
  ASSERT_TRUE(data_.CreateFolder("news.mb/").ok());
  ASSERT_TRUE(data_.AddUidl("news.mb/", "u1").ok());
  ASSERT_TRUE(data_.AddUidl("news.mb/", "u2").ok());
  std::set<std::string> uidls;
  ASSERT_TRUE(data_.LoadUidls("news.mb/", &uidls).ok());
  EXPECT_EQ(uidls, (std::set<std::string>{"u1", "u2"}));
}

}  // namespace
}  // namespace standin
