// The host's sorting-rule file, IFilter.def, as the plug-in rewrites it for a
// mailbox: whatever the file held, the rewrite succeeds, keeps the user's
// lines, and a second rewrite changes nothing.
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "plugin/hostfiles/filter_rules.h"

using namespace orvane;

namespace {

constexpr std::string_view kMailbox = "News.mb/";
constexpr std::string_view kServer = "news.example:119";

// The lines that are not the plug-in's blocks for the mailbox.
std::vector<std::string> UserLines(std::vector<std::string> lines) {
  TakeOwnRules(lines, kMailbox);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = (fuzz::ScratchFolder::Path() / "data").string() + "/";
  const std::string path = fuzz::ScratchFolder::Write(
      "data/" + std::string(kMailbox) + std::string(kFilterFileName), fuzz::AsText(data, size));
  const std::vector<TGroupSubscription> subscriptions = {{"comp.lang", std::string(kServer)},
                                                         {"misc", std::string(kServer)}};
  std::vector<std::string> original;
  LoadFilterLines(path, original);

  std::string built_path;
  std::vector<std::string> once;
  ORVANE_FUZZ_CHECK(BuildFilterFile(folder, kMailbox, subscriptions, built_path, once).ok());
  ORVANE_FUZZ_CHECK(built_path == path);
  for (const std::string& line : once) {
    ORVANE_FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
  }
  ORVANE_FUZZ_CHECK(UserLines(once) == UserLines(original));
  ORVANE_FUZZ_CHECK(SaveFilterLines(path, once).ok());

  std::vector<std::string> twice;
  ORVANE_FUZZ_CHECK(BuildFilterFile(folder, kMailbox, subscriptions, built_path, twice).ok());
  ORVANE_FUZZ_CHECK(twice == once);
  return 0;
}
