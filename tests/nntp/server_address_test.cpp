// The texts that name an NNTP server: the server text of headers and
// commands, and the POP3 user name of a news account.
#include "plugin/nntp/server_address.h"

#include <gtest/gtest.h>

namespace orvane::nntp {
namespace {

// Each case is parsed on its own and names its input in any failure message. The port falls back
// to 119 when it is missing, not a number or out of range, as with 70000. Spaces around host and
// port are trimmed. A quoted display name and a user before '@' are dropped, so only host and port
// remain. An unterminated quote leaves the host empty.
TEST(ServerSpecTest, ParsesQuotesUserAndPort) {
  struct Case {
    const char* value;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"news.example.org", "news.example.org", 119},
      {" news.example.org : 8119 ", "news.example.org", 8119},
      {"\"Display @ Name\" user@news.example.org:8119", "news.example.org", 8119},
      {"\"unterminated news.example.org:8119", "", 119},
      {"me@news.example.org", "news.example.org", 119},
      {"news.example.org:abc", "news.example.org", 119},
      {"news.example.org:70000", "news.example.org", 119},
      {"", "", 119},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TServerAddress address = ParseServerSpec(c.value);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
  }
  // ServerKeyOf joins host and port with a colon, so "h:8119" comes back unchanged.
  EXPECT_EQ(ServerKeyOf(ParseServerSpec("h:8119")), "h:8119");
}

// Unlike the server spec, a quoted part here becomes the user, and a host may follow the closing
// quote directly. An unquoted user ends at the first '@', so "a@b@c" gives user "a" and host
// "b@c". An unterminated quote puts the rest of the text in the user and leaves the host empty.
TEST(PopUserArgumentTest, Grammar) {
  struct Case {
    const char* arg;
    const char* user;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"news.example.org", "", "news.example.org", 119},
      {"news.example.org:8119", "", "news.example.org", 8119},
      {"joe@news.example.org:8119", "joe", "news.example.org", 8119},
      {" joe @ news.example.org : 8119 ", "joe", "news.example.org", 8119},
      {"\"joe@home\"@news.example.org:563", "joe@home", "news.example.org", 563},
      {"\"joe@home\"news.example.org", "joe@home", "news.example.org", 119},
      {"\"unterminated@host", "unterminated@host", "", 119},
      {"joe@host:abc", "joe", "host", 119},
      {"joe@host:99999999999", "joe", "host", 119},
      {"@:119", "", "", 119},
      {"", "", "", 119},
      {"a@b@c", "a", "b@c", 119},
  };
  for (const Case& c : cases) {
    const PopUserArgument account = ParsePopUserArgument(c.arg);
    EXPECT_EQ(account.user, c.user) << c.arg;
    EXPECT_EQ(account.host, c.host) << c.arg;
    EXPECT_EQ(account.port, c.port) << c.arg;
  }
}

}  // namespace
}  // namespace orvane::nntp
