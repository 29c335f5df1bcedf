// A mailbox's profile files: Mailbox.ini (which names the current profile)
// and the profile it names. The input is Mailbox.ini and, after a line "--",
// the profile file PRF00001.ini.
#include "fuzz/fuzz_support.h"
#include "plugin/hostfiles/mailbox_profiles.h"
#include "plugin/hostfiles/mailbox_servers.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [mailbox_ini, profile] = fuzz::SplitAt(fuzz::AsText(data, size), "--");
  fuzz::ScratchFolder::Write("data/News.mb/Mailbox.ini", mailbox_ini);
  fuzz::ScratchFolder::Write("data/News.mb/PRF00001.ini", profile);
  const std::string folder = (fuzz::ScratchFolder::Path() / "data").string() + "/";
  constexpr int kGatewayPort = 1110;

  ReadCurrentProfileValue(folder, "News.mb/", "Account", "UserID");
  const std::string current = CurrentProfileServer(folder, "News.mb/");
  const std::vector<std::string> servers = ListMailboxServers(folder, "News.mb/", kGatewayPort);
  // Each profile file names at most one server.
  ORVANE_FUZZ_CHECK(servers.size() <= 2);
  for (const std::string& server : servers) {
    ORVANE_FUZZ_CHECK(server.find_first_of("\r\n") == std::string::npos);
  }
  FindMailboxForServer(folder, current.empty() ? "news.example" : current, kGatewayPort);
  return 0;
}
