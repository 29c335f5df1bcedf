// USER names whose server part could not name a server or its state file: a
// control character (a NUL would cut the file name short) or a path separator.
// They are refused like a missing name.
#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/gateway/pop_server_client.h"
#include "tests/gateway_server/fake_gateway.h"

namespace orvane::gateway::testing {
namespace {

TEST(PopUserNamesTest, UnusableServerNamesAreRefusedAsMissing) {
  const auto folder = std::filesystem::temp_directory_path() / "orvane_pop_user_names";
  std::filesystem::create_directories(folder);
  FakeHost host(folder);
  FakeTransport transport;
  auto script = std::make_shared<NntpScript>();
  TPopServerClient client(
      host, transport,
      [script](int, std::function<void(const std::string&)>, std::function<void()> dropped) {
        return std::make_unique<FakeNntpSession>(script, std::move(dropped));
      });
  using namespace std::string_literals;
  const std::string names[] = {"s\x01\0rv"s, "srv\tx", "../srv", "a\\srv:119", "joe@news/x:119"};
  for (const std::string& name : names) {
    client.HandleLine("USER " + name + "\r\n");
    EXPECT_EQ(transport.Take(), "-ERR Please Set News Server Name\r\n") << name;
  }
  client.HandleLine("USER joe@news.example:119\r\n");
  EXPECT_EQ(transport.Take(), "+OK Connecting to NNTP Server\r\n");
  client.HangUp();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvane::gateway::testing
