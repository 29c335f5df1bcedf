/*
 * Finds a group name in a list sorted by CompareGroupNames, using halving steps from the middle
 * with a limit on misses.
 */
#include "plugin/groups/find_group_index.h"

#include <algorithm>

#include "plugin/settings/group_file.h"

namespace orvane::groups {

int FindGroupIndex(const std::vector<std::string>& sorted, std::string_view name) {
  if (sorted.empty()) return -1;
  constexpr int kMaxMisses = 6;
  const long last = static_cast<long>(sorted.size()) - 1;
  long i = last / 2;
  // Example: 10 names give last 9, a start at 4 and a first step of 2.
  long step = std::max(1L, (i + 1) / 2);
  int misses = 0;
  for (;;) {
    const int order = CompareGroupNames(sorted[static_cast<std::size_t>(i)], name);
    if (order == 0) return static_cast<int>(i);
    if (step == 1 && ++misses >= kMaxMisses) return -1;
    i = std::clamp(order < 0 ? i + step : i - step, 0L, last);
    step = (step + 1) / 2;
  }
}

}  // namespace orvane::groups
