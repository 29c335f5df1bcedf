/*
 * Checks the text helpers used when composing. ReplyComposeText builds a reply header from the
 * parent's text and mail identifier, and ParentReference rewrites the identifier's key. WithCrLf
 * and ReplaceBody make body line ends CR LF, CompleteForSending adds Date and Message-Id only when
 * they are missing, and MailDate formats a time in UTC. Every check compares exact strings, so
 * header order and CR LF line ends both matter.
 */
#include "standin/compose_text.h"

#include <gtest/gtest.h>

#include "standin/text_util.h"

namespace standin {
namespace {

TEST(ComposeTextTest, ReplyAnswersTheParentAndRefersToIt) {
  const std::string parent =
      "From: Author <author@example.org>\r\nSubject: Question\r\n"
      "Message-Id: <q1@example.org>\r\nNewsgroups: orvane.test.post\r\n\r\nbody\r\n";
  // The key 1A is read as hexadecimal, so the reference header gets >26. The parent's Message-Id
  // becomes In-Reply-To, and its Newsgroups header is not carried into the reply.
  const std::string reply = ReplyComposeText(parent, "news.mb/post/?0000001A");
  EXPECT_EQ(reply,
            "To: Author <author@example.org>\r\nSubject: Re: Question\r\n"
            "In-Reply-To: <q1@example.org>\r\nX-Velmo-Ref: news.mb/post/>26\r\n"
            "X-Mailer: Velmo 2.00 (stand-in)\r\n\r\n");

  // Reply-To wins over From, and "Re:" is not doubled.
  const std::string again = ReplyComposeText(
      "From: a@x\r\nReply-To: b@x\r\nSubject: RE: Question\r\n\r\n", "m.mb/?00000001");
  EXPECT_EQ(HeaderValue(again, "To"), "b@x");
  EXPECT_EQ(HeaderValue(again, "Subject"), "RE: Question");
  // This parent has no Message-Id, so the reply has no In-Reply-To header at all.
  EXPECT_FALSE(HeaderValue(again, "In-Reply-To"));
}

TEST(ComposeTextTest, ParentReferenceWritesTheKeyInDecimal) {
  // A key that is not hexadecimal, or no key at all, leaves the identifier unchanged. Backslash
  // separators are kept as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"news.mb/a/?0000001A", "news.mb/a/>26"},
      {"news.mb\\a\\?00000000", "news.mb\\a\\>0"},
      {"news.mb/a/?FFFFFFFF", "news.mb/a/>4294967295"},
      {"news.mb/a/?notakey", "news.mb/a/?notakey"},
      {"news.mb/a/?", "news.mb/a/?"},
  };
  for (const auto& [mailId, reference] : cases) {
    EXPECT_EQ(ParentReference(mailId), reference) << mailId;
  }
}

TEST(ComposeTextTest, BodyLineEndsBecomeCrLf) {
  EXPECT_EQ(WithCrLf("a\nb\r\nc\n\n.\n"), "a\r\nb\r\nc\r\n\r\n.\r\n");
  // A bare LF becomes CR LF, but a trailing CR with no LF after it is left alone.
  EXPECT_EQ(WithCrLf("\nx\r"), "\r\nx\r");
  EXPECT_EQ(ReplaceBody("To: x\r\n\r\nold body\r\n", "new\nbody"), "To: x\r\n\r\nnew\r\nbody");
  EXPECT_EQ(ReplaceBody("To: x\r\n\r\n", ""), "To: x\r\n\r\n");
}

TEST(ComposeTextTest, SendingAddsOnlyMissingDateAndMessageId) {
  const std::string bare = CompleteForSending("To: x\r\n\r\nbody\r\n", "DATE", "<id@x>");
  EXPECT_EQ(bare, "To: x\r\nDate: DATE\r\nMessage-Id: <id@x>\r\n\r\nbody\r\n");
  const std::string own =
      "Message-ID: <mine@x>\r\nDate: Mon, 1 Jan 2024 00:00:00 +0000\r\n\r\nbody\r\n";
  EXPECT_EQ(CompleteForSending(own, "DATE", "<id@x>"), own);
}

TEST(ComposeTextTest, MailDateIsUtcRfc5322) {
  // 2024-01-13 09:05:03 UTC was a Saturday; 2000-02-29 a Tuesday.
  EXPECT_EQ(MailDate(std::chrono::system_clock::time_point(std::chrono::seconds(1705136703))),
            "Sat, 13 Jan 2024 09:05:03 +0000");
  EXPECT_EQ(MailDate(std::chrono::system_clock::time_point(std::chrono::seconds(951782400))),
            "Tue, 29 Feb 2000 00:00:00 +0000");
}

}  // namespace
}  // namespace standin
