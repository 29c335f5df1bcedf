// Stored read-mark values: "[bracket]items/suffix", items "n" or "lo-hi" or
// "lo-" separated by commas. The first line is the value; the rest, read as
// numbers, are the articles to test, add and remove.
#include <charconv>

#include "fuzz/fuzz_support.h"
#include "plugin/gateway/read_ranges.h"

using orvane::gateway::ReadListAdd;
using orvane::gateway::ReadListContains;
using orvane::gateway::ReadListFirstFree;
using orvane::gateway::ReadListLowest;
using orvane::gateway::ReadListRemove;
using orvane::gateway::ReadRanges;
using orvane::gateway::SplitReadList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvane::fuzz::AsText(data, size);
  const std::size_t end = text.find('\n');
  const std::string_view value = text.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

  // Joining the parts gives the value back.
  const auto parts = SplitReadList(value);
  ORVANE_FUZZ_CHECK(parts.bracket + parts.items + parts.suffix == value);

  // Writing the set and reading it again gives the same set.
  const ReadRanges set = ReadRanges::Parse(parts.items);
  const std::string written = set.ToString();
  ORVANE_FUZZ_CHECK(ReadRanges::Parse(written).ToString() == written);
  ReadListLowest(value, -1);

  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    const std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
    std::int64_t n = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), n).ec != std::errc()) continue;
    const bool had = ReadListContains(value, n);
    const std::string added = ReadListAdd(value, n);
    if (n >= 1) ORVANE_FUZZ_CHECK(ReadListContains(added, n));
    if (had) ORVANE_FUZZ_CHECK(added == value);
    // Removing drops the bracket part; a "]" in the suffix (never written by
    // the plug-in, whose suffix is "/" and a count) then starts a bracket of
    // its own, so such values are left out of this property.
    const std::string removed = ReadListRemove(value, n);
    if (parts.suffix.find(']') == std::string::npos) {
      ORVANE_FUZZ_CHECK(!ReadListContains(removed, n));
    }
    if (n >= 1) {
      const std::int64_t free = ReadListFirstFree(value, n);
      ORVANE_FUZZ_CHECK(free >= n);
      if (free != ReadRanges::kOpenEnd) ORVANE_FUZZ_CHECK(!ReadListContains(value, free));
    }
  }
  return 0;
}
