// The host's message index of a folder, folder.idx. The input is the key
// looked up (first line), the index, and after a line "--" the header the
// host gives for every message it is asked about.
#include "fuzz/fuzz_support.h"
#include "plugin/hostfiles/folder_index.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [main, header] = fuzz::SplitAt(fuzz::AsText(data, size), "--");
  const std::size_t end = main.find('\n');
  const std::string_view key = main.substr(0, end);
  const std::string_view index = end == std::string_view::npos ? "" : main.substr(end + 1);
  fuzz::ScratchFolder::Write("folder/folder.idx", index);
  const std::string folder = (fuzz::ScratchFolder::Path() / "folder").string() + "/";

  THostAccess host;
  host.header = [text = std::string(header)](const std::string&) { return text; };
  const std::string found = FindInFolderIndex(host, folder, key);
  // A key found is a key of the index.
  if (!found.empty()) ORVANE_FUZZ_CHECK(index.find(found) != std::string_view::npos);
  return 0;
}
