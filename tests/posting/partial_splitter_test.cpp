// Writing an article into temporary files and splitting it into a
// message/partial series.
#include "plugin/posting/partial_splitter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/posting/header_value.h"
#include "plugin/posting/temp_file_set.h"
#include "tests/posting/test_support.h"

namespace orvane::posting {
namespace {

using test::BodyOf;
using test::HeaderLines;
using test::MakeBody;
using test::ReadFile;
using test::ScratchFolder;

// A full article header with folded Subject, References and Content-Type lines; the first test
// checks which of its lines reach the outer part headers and which reach the inner header.
const std::string kHeader =
    "From: Tester <tester@example.org>\r\n"
    "Newsgroups: orvane.test.a\r\n"
    "Subject: Big\r\n"
    " article\r\n"
    "Message-Id: <big.1234@example.org>\r\n"
    "References: <a@x>\r\n"
    " <b@x>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain;\r\n"
    " charset=ISO-8859-1\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "X-Mailer: test\r\n";

// The header the split series should carry at the front of its joined bodies: Subject, Message-Id
// and the MIME lines of kHeader with their folding kept, while From, Newsgroups, References and
// X-Mailer are left out.
const std::string kInnerHeader =
    "Subject: Big\r\n"
    " article\r\n"
    "Message-Id: <big.1234@example.org>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain;\r\n"
    " charset=ISO-8859-1\r\n"
    "Content-Transfer-Encoding: 8bit\r\n";

struct Split {
  std::vector<std::string> parts;  // contents of the files, in order
};

// Writes the article through WriteArticleFiles and returns each file's contents in the order of
// the set's paths. They must be read here, because the files go away with `files` when this
// returns. A failed write is recorded as a test failure and also reported through ok when it is
// given.
Split WriteAndSplit(const std::string& article, int partialKb, const ScratchFolder& folder,
                    bool* ok = nullptr) {
  TTempFileSet files;
  plat::TStatus status = WriteArticleFiles(article, folder.Path(), partialKb, files);
  if (ok) *ok = status.ok();
  EXPECT_TRUE(status.ok()) << status.message();
  Split split;
  for (const std::string& path : files.Paths()) split.parts.push_back(ReadFile(path));
  return split;
}

// For a split series, joins what each part carries after its own header, which should be the inner
// header, a blank line and the original body.
std::string JoinedBodies(const Split& split) {
  std::string joined;
  for (const std::string& part : split.parts) joined += BodyOf(part);
  return joined;
}

TEST(PartialSplitterTest, LargeArticleSplitsIntoPartsThatJoinBackByteForByte) {
  ScratchFolder folder;
  const std::string body = MakeBody(300 * 1024);
  // A body of a little over 300 KB at a partial size of 64 KB. Four pieces of just over 62 KB
  // (63488 bytes) cover about 254 KB, so the fifth holds the remaining 50-odd KB.
  Split split = WriteAndSplit(kHeader + "\r\n" + body, 64, folder);
  const int n = static_cast<int>(split.parts.size());
  ASSERT_EQ(n, 5);  // four pieces of a little over 62 KB and the rest
  EXPECT_EQ(JoinedBodies(split), kInnerHeader + "\r\n" + body);

  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    std::vector<std::string> header = HeaderLines(split.parts[k]);
    const std::string number = std::to_string(k + 1);
    // The folded Subject comes out as one line, its continuation joined with a single space,
    // followed by the one-based part number and the total.
    EXPECT_EQ(GetHeaderValue(header, "Subject:"),
              "Big article [" + number + "/" + std::to_string(n) + "]");
    EXPECT_EQ(GetHeaderValue(header, "Message-Id:"), PartIdentifier("<big.1234@example.org>", k));
    EXPECT_EQ(GetHeaderValue(header, "Content-Type:"), "message/partial; number=" + number +
                                                           "; total=" + std::to_string(n) +
                                                           "; id=<big.1234@example.org>");
    // The first part has an empty References value, so the chain of kHeader is not carried over;
    // each later part refers to the identifier of the part before it.
    EXPECT_EQ(GetHeaderValue(header, "References:"),
              k == 0 ? "" : PartIdentifier("<big.1234@example.org>", k - 1));
    EXPECT_EQ(GetHeaderValue(header, "From:"), "Tester <tester@example.org>");
    // The continuation line of the original Content-Type stays in the inner header only.
    for (const std::string& line : header) EXPECT_NE(line, " charset=ISO-8859-1");
    // Every piece but the last is cut at the first line end after 62 KB.
    std::size_t piece = BodyOf(split.parts[k]).size();
    if (k + 1 < n) {
      // Between 63488 and 64512 bytes: the cut comes at the first line end after 62 KB, and no
      // line of MakeBody is anywhere near 1 KB long.
      EXPECT_GT(piece, 62u * 1024);
      EXPECT_LE(piece, 63u * 1024);
    }
  }
}

// Without a Message-Id the series still gets an identifier of its own, the
// same in every part and different from another series'; no Message-Id line
// appears.
TEST(PartialSplitterTest, ArticleWithoutMessageIdGetsASeriesIdentifier) {
  ScratchFolder folder;
  const std::string article =
      "Subject: s\r\nNewsgroups: orvane.test.a\r\n\r\n" + MakeBody(30 * 1024);
  std::vector<std::string> ids;
  for (int series = 0; series < 2; ++series) {
    Split split = WriteAndSplit(article, 10, folder);
    ASSERT_GE(split.parts.size(), 3u);
    std::string first_id;
    for (const std::string& part : split.parts) {
      std::vector<std::string> header = HeaderLines(part);
      const std::string type = GetHeaderValue(header, "Content-Type:");
      const std::size_t at = type.find("; id=");
      ASSERT_NE(at, std::string::npos) << type;
      const std::string id = type.substr(at + 5);
      EXPECT_TRUE(id.size() > 2 && id.front() == '<' && id.back() == '>') << id;
      if (first_id.empty()) first_id = id;
      EXPECT_EQ(id, first_id);
      EXPECT_EQ(GetHeaderValue(header, "Message-Id:"), "");
    }
    ids.push_back(first_id);
  }
  // Two splits of an identical article must not share an identifier, so it cannot be derived from
  // the article text alone.
  EXPECT_NE(ids[0], ids[1]);
}

TEST(PartialSplitterTest, SplitsFromExactlyThePartialSize) {
  ScratchFolder folder;
  const std::string head =
      "Subject: s\r\nMessage-Id: <s.1@x.org>\r\nContent-Type: text/plain\r\n\r\n";
  struct Case {
    std::size_t size;
    std::size_t parts;
  };
  // The threshold sits exactly at partialKb * 1024 bytes of article: 10239 bytes stay one file,
  // while 10240 bytes already split.
  for (const Case& c : {Case{10 * 1024 - 1, 1}, Case{10 * 1024, 2}}) {
    SCOPED_TRACE(c.size);
    std::string body = MakeBody(c.size);
    // Trims the body so header plus body hit the target size and still end in CR LF. For 10239 the
    // header is 65 bytes, so the body is cut to 10172 bytes, and the line end brings it to 10174.
    body.resize(c.size - head.size() - 2);
    body += "\r\n";
    ASSERT_EQ((head + body).size(), c.size);
    Split split = WriteAndSplit(head + body, 10, folder);
    ASSERT_EQ(split.parts.size(), c.parts);
    if (c.parts == 1) {
      EXPECT_EQ(split.parts[0], head + body);
    }
  }
}

TEST(PartialSplitterTest, LineRunningToTheEndIsNeverCutInside) {
  ScratchFolder folder;
  const std::string head = "Subject: s\r\nMessage-Id: <s.1@x.org>\r\n\r\n";
  // 12 KB of ordinary lines followed by one 20 KB line with no break, at a partial size of 8 KB,
  // so the long line is larger than any part limit.
  const std::string body = MakeBody(12 * 1024) + std::string(20 * 1024, 'y') + "\r\n";
  Split split = WriteAndSplit(head + body, 8, folder);
  ASSERT_GE(split.parts.size(), 2u);
  EXPECT_EQ(JoinedBodies(split), "Subject: s\r\nMessage-Id: <s.1@x.org>\r\n\r\n" + body);
  // The long line turns up whole in the last part: the cut never falls inside a line, even when
  // that makes a part larger than the limit.
  EXPECT_NE(BodyOf(split.parts.back()).find(std::string(20 * 1024, 'y')), std::string::npos);
  // A header without Content-Type still marks every part as a partial.
  EXPECT_NE(split.parts[0].find("Content-Type: message/partial; number=1"), std::string::npos);
}

TEST(PartialSplitterTest, OneKilobyteIsTreatedAsTwo) {
  ScratchFolder folder;
  const std::string head = "Subject: s\r\nMessage-Id: <s.1@x.org>\r\n\r\n";
  const std::string body = MakeBody(8 * 1024);
  // An 8 KB body at a partial size of 1 must still split into more than two parts that join back
  // unchanged.
  Split split = WriteAndSplit(head + body, 1, folder);
  EXPECT_GT(split.parts.size(), 2u);
  EXPECT_EQ(JoinedBodies(split), head + body);
}

TEST(PartialSplitterTest, PartIdentifiers) {
  // The cases fix where the zero-based index goes. It goes before the '@' after a dotted local
  // part, into the middle of an undotted one as with "abcdef", and before the '>' when there is no
  // '@'.
  EXPECT_EQ(PartIdentifier("<big.1234@example.org>", 0), "<big.1234.0@example.org>");
  EXPECT_EQ(PartIdentifier("<big.1234@example.org>", 11), "<big.1234.11@example.org>");
  EXPECT_EQ(PartIdentifier("<abcdef@host>", 2), "<abc.2def@host>");
  EXPECT_EQ(PartIdentifier("<ab>", 1), "<ab.1>");
  EXPECT_EQ(PartIdentifier("<big.12@example.org>", 3), "<big.12.3@example.org>");  // short part
  EXPECT_NE(PartIdentifier("<x.y>", 0), PartIdentifier("<x.y>", 1));
}

TEST(PartialSplitterTest, TempFolderFallsBackToExistingFolders) {
  ScratchFolder folder;
  const std::string base = folder.Path();
  // With neither subfolder present the base folder itself is used; V2Temp is preferred once it
  // exists, and V2Temp/PlugIns once that exists.
  EXPECT_EQ(PostTempFolder(base), base);
  std::filesystem::create_directories(base + "V2Temp");
  EXPECT_EQ(PostTempFolder(base), base + "V2Temp/");
  std::filesystem::create_directories(base + "V2Temp/PlugIns");
  // The base is passed with a leading blank and without its final separator, yet the result still
  // comes back as a path ending in "/".
  EXPECT_EQ(PostTempFolder(" " + base.substr(0, base.size() - 1)), base + "V2Temp/PlugIns/");
}

TEST(PartialSplitterTest, FilesGoWithTheSet) {
  ScratchFolder folder;
  {
    TTempFileSet files;
    ASSERT_TRUE(
        WriteArticleFiles(kHeader + "\r\n" + MakeBody(40 * 1024), folder.Path(), 8, files).ok());
    EXPECT_GT(files.Size(), 4u);
    EXPECT_EQ(folder.Files().size(), files.Size());
  }
  EXPECT_TRUE(folder.Files().empty());
}

}  // namespace
}  // namespace orvane::posting
