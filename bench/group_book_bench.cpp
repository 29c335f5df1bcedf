// The group book's model on a generated server of many groups (1 000 000 by
// default, or argv[1]): loading and sorting a group file's names against a
// plain case-insensitive sort of the same names, the tree's top level and
// one category's level, a search over every name, and the process's peak
// memory against the size of the group file text. Times are wall-clock
// milliseconds of this run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "platform/text_compare.h"
#include "plugin/groups/group_book_model.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Names shaped like a large server's: a handful of top-level hierarchies,
// two to four levels, in no order.
std::vector<std::string> Generate(std::size_t count) {
  static const char* const kTop[] = {"alt",  "comp", "de",   "fr", "rec", "sci",   "soc",
                                     "news", "misc", "talk", "uk", "it",  "japan", "local"};
  std::vector<std::string> names;
  names.reserve(count);
  unsigned long long state = 0x9E3779B97F4A7C15ULL;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = kTop[next() % (sizeof(kTop) / sizeof(kTop[0]))];
    const int levels = 1 + static_cast<int>(next() % 3);
    for (int l = 0; l < levels; ++l) name += ".g" + std::to_string(next() % 97);
    name += ".n" + std::to_string(i);
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const orvane::bench::ProcessMemory memory(static_cast<int>(getpid()));
  std::vector<std::string> names = Generate(count);
  std::size_t fileBytes = 0;
  for (const std::string& n : names) fileBytes += n.size() + 2;  // CR LF

  std::vector<std::string> plain = names;
  Clock::time_point t = Clock::now();
  std::sort(plain.begin(), plain.end(), [](const std::string& a, const std::string& b) {
    return plat::CompareTextNoCase(a, b) < 0;
  });
  const double plainSortMs = Ms(t);
  plain.clear();
  plain.shrink_to_fit();

  memory.ResetPeak();
  const auto before = memory.Read();
  orvane::groups::TGroupList list;
  t = Clock::now();
  list.Load(std::move(names));
  const double loadMs = Ms(t);

  const orvane::groups::THideFilter none;
  t = Clock::now();
  const auto top = orvane::groups::TreeChildren(list, "", 0, none);
  const double topMs = Ms(t);
  t = Clock::now();
  const auto comp = orvane::groups::TreeChildren(list, "comp", top.at(1).data, none);
  const double levelMs = Ms(t);
  t = Clock::now();
  const auto found =
      orvane::groups::SearchGroups(list, orvane::groups::SplitSearchWords("comp g42 n77"));
  const double searchMs = Ms(t);
  const auto after = memory.Read();

  std::printf("groups %zu, group file %zu bytes\n", list.Count(), fileBytes);
  std::printf("plain case-insensitive sort      %8.1f ms\n", plainSortMs);
  std::printf("load + sort + dedupe (book)      %8.1f ms\n", loadMs);
  std::printf("tree top level (%zu nodes)       %8.1f ms\n", top.size(), topMs);
  std::printf("one category level (%zu nodes)   %8.1f ms\n", comp.size(), levelMs);
  std::printf("search, 3 words (%zu found)      %8.1f ms\n", found.size(), searchMs);
  std::printf(
      "peak resident growth             %8.1f MB (%.2f x the file)\n",
      static_cast<double>(after.hwm_kb - before.rss_kb) / 1024.0,
      static_cast<double>(after.hwm_kb - before.rss_kb) * 1024.0 / static_cast<double>(fileBytes));
  return 0;
}
