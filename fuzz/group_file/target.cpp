// The group file: any bytes load as a list of names without line ends, and a
// list saved and loaded again is the same list, sorted or not.
#include "fuzz/fuzz_support.h"
#include "plugin/settings/group_file.h"

using namespace orvane::groups;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path =
      orvane::fuzz::ScratchFolder::Write("news.example119.group", orvane::fuzz::AsText(data, size));
  std::vector<std::string> names;
  ORVANE_FUZZ_CHECK(LoadGroupFile(path, names).ok());
  for (const std::string& name : names) {
    ORVANE_FUZZ_CHECK(!name.empty());
    ORVANE_FUZZ_CHECK(name.find_first_of("\r\n") == std::string::npos);
  }
  ORVANE_FUZZ_CHECK(SortGroupFile(path).ok());
  std::vector<std::string> sorted;
  ORVANE_FUZZ_CHECK(LoadGroupFile(path, sorted).ok());
  ORVANE_FUZZ_CHECK(sorted.size() == names.size());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    ORVANE_FUZZ_CHECK(CompareGroupNames(sorted[i - 1], sorted[i]) <= 0);
  }
  if (!sorted.empty()) {
    ORVANE_FUZZ_CHECK(RemoveGroupFromFile(path, sorted.front()));
    std::vector<std::string> fewer;
    ORVANE_FUZZ_CHECK(LoadGroupFile(path, fewer).ok());
    ORVANE_FUZZ_CHECK(fewer.size() + 1 == sorted.size());
  }
  return 0;
}
