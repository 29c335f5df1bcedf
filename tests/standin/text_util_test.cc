/*
 * Checks the mail header helpers on one CRLF message whose folded X-Test field must be handled
 * apart from the body line of the same name.
 */
#include "standin/text_util.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

TEST(TextUtilTest, SetHeaderFieldReplacesAddsAndRemoves) {
  const std::string mail =
      "From: a\r\nX-Test: old\r\n  folded\r\nSubject: s\r\n\r\nX-Test: body\r\n";
  // The name matches without regard to case, the new line takes the caller's spelling, and the
  // folded continuation goes away with the old field.
  EXPECT_EQ(SetHeaderField(mail, "x-test", "new"),
            "From: a\r\nx-test: new\r\nSubject: s\r\n\r\nX-Test: body\r\n");
  EXPECT_EQ(SetHeaderField(mail, "X-Test", ""), "From: a\r\nSubject: s\r\n\r\nX-Test: body\r\n");
  EXPECT_EQ(SetHeaderField(mail, "X-New", "v"),
            "From: a\r\nX-Test: old\r\n  folded\r\nSubject: s\r\nX-New: v\r\n\r\nX-Test: body\r\n");
  EXPECT_EQ(HeaderValue(mail, "X-Test"), "old folded");
  EXPECT_EQ(BodyOf(mail), "X-Test: body\r\n");
}

}  // namespace
}  // namespace standin
