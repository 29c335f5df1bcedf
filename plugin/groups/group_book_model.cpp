/*
 * Builds and walks the group book's data from a sorted group list whose entry 0 is empty. Load
 * creates that list. TreeChildren and ListChildren start at a node's start index and stop at the
 * first name outside the node, so they depend on the sort keeping each hierarchy's names together.
 * A node's data gives both its kind and where its walk starts. The search, the working list with
 * its apply plan, the count-reply parser and the entered-name splitter are separate helpers over
 * names and texts.
 */
#include "plugin/groups/group_book_model.h"

#include <algorithm>
#include <charconv>

#include "plugin/groups/find_group_index.h"
#include "plugin/settings/group_file.h"
#include "plugin/strings/text_util.h"

namespace orvane::groups {

namespace {

int Dots(std::string_view name) {
  return static_cast<int>(std::count(name.begin(), name.end(), '.'));
}

// The text before the `components`-th dot; the whole name when it has fewer
// dots; empty for 0 components.
std::string_view FirstComponents(std::string_view name, int components) {
  if (components <= 0) return {};
  std::size_t at = 0;
  for (int i = 0; i < components; ++i) {
    const std::size_t dot = name.find('.', at);
    if (dot == std::string_view::npos) return name;
    // For "comp.lang.c" with 2 components, the first dot is passed and the second is found at 9,
    // giving "comp.lang".
    if (i + 1 == components) return name.substr(0, dot);
    at = dot + 1;
  }
  return name;
}

// True while `name` lies below the node of `nodeText` at depth `depth` (the
// node's dot count; -1 for the root).
bool Below(std::string_view name, std::string_view nodeText, int depth) {
  // Only names with more dots than the node lie below it, so a group node's own name is excluded.
  // With node "comp" (depth 0), "comp.lang" passes and "comp" does not.
  if (Dots(name) <= depth) return false;
  return depth < 0 || strings::EqualsNoCase(FirstComponents(name, depth + 1), nodeText);
}

// This is where a node's walk begins. The root (0) starts at 1, past the empty entry. A group at i
// starts at i+1, since the names below it follow it. A category with data -i starts at i, its
// first group.
int StartIndex(int data) { return data >= 0 ? data + 1 : -data; }

bool IsNumber(std::string_view text, long long& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && strings::IsBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !strings::IsBlank(text[end])) ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

void TGroupList::Load(std::vector<std::string> names, const std::vector<std::string>& extra) {
  names.insert(names.end(), extra.begin(), extra.end());
  std::vector<std::string> kept;
  kept.reserve(names.size());
  for (std::string& name : names) {
    const std::string_view trimmed = strings::Trim(name);
    if (trimmed.empty() || trimmed.size() > kMaxGroupNameChars) continue;
    if (std::any_of(trimmed.begin(), trimmed.end(), strings::IsBlank)) continue;
    // A name that needed no trimming is moved; otherwise only its trimmed view is copied out.
    if (trimmed.size() == name.size()) {
      kept.push_back(std::move(name));
    } else {
      kept.emplace_back(trimmed);
    }
  }
  // Sorting puts names that CompareGroupNames calls equal next to each other, which std::unique
  // needs, since it only drops a name equal to the one kept before it.
  SortGroupNames(kept);
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const std::string& a, const std::string& b) {
                           return CompareGroupNames(a, b) == 0;
                         }),
             kept.end());
  // The empty entry goes back in front, so the groups' indexes start at 1.
  names_.assign(1, std::string());
  names_.insert(names_.end(), std::make_move_iterator(kept.begin()),
                std::make_move_iterator(kept.end()));
}

int TGroupList::Find(std::string_view name) const {
  if (name.empty()) return -1;
  return FindGroupIndex(names_, name);
}

bool TGroupList::Remove(std::string_view name) {
  const int index = Find(name);
  // Both 0 (the empty entry) and -1 (not found) are refused, so the empty entry is never erased.
  if (index <= 0) return false;
  names_.erase(names_.begin() + index);
  return true;
}

THideFilter THideFilter::Parse(std::string_view hideText, int mode) {
  THideFilter filter;
  filter.mode = mode == kRestrict ? kRestrict : kExclude;
  std::size_t at = 0;
  // The <= lets the piece after the last comma be read. For "alt., comp" the pieces are "alt." and
  // "comp", and the loop ends once at passes the end. An empty text gives one empty piece, which
  // is dropped.
  while (at <= hideText.size()) {
    std::size_t comma = hideText.find(',', at);
    if (comma == std::string_view::npos) comma = hideText.size();
    const std::string_view category = strings::Trim(hideText.substr(at, comma - at));
    if (!category.empty()) filter.categories.emplace_back(category);
    at = comma + 1;
  }
  return filter;
}

bool THideFilter::Hidden(std::string_view text) const {
  const bool listed = std::any_of(categories.begin(), categories.end(),
                                  [&](const std::string& c) { return text.starts_with(c); });
  return mode == kRestrict ? !listed : listed;
}

std::vector<TTreeNode> TreeChildren(const TGroupList& list, std::string_view parentText,
                                    int parentData, const THideFilter& filter,
                                    const TYield& yield) {
  std::vector<TTreeNode> children;
  const std::vector<std::string>& names = list.Names();
  const int depth = parentText.empty() ? -1 : Dots(parentText);
  std::string lastChild;
  for (std::size_t i = static_cast<std::size_t>(StartIndex(parentData)); i < names.size(); ++i) {
    const std::string& name = names[i];
    // The list is sorted, so the first name outside the parent ends the parent's block and the
    // walk.
    if (!Below(name, parentText, depth)) break;
    if (Dots(name) == depth + 1) {
      if (!filter.Hidden(name)) {
        // Only the next name is checked: the group is expandable when that name starts with the
        // group's name and a dot, ignoring case.
        const bool deeper =
            i + 1 < names.size() && strings::StartsWithNoCase(names[i + 1], name + ".");
        children.push_back({name, static_cast<int>(i), deeper});
      }
      // This is set even for a hidden group, so the group's deeper names are folded under it and
      // no category of the same text appears.
      lastChild = name;
    } else {
      // A deeper name stands for the category one level below the parent. At the root with "alt",
      // "alt.x", "comp.lang.c" at 1-3: "alt" is an expandable group, "alt.x" gives "alt" and is
      // skipped, and "comp.lang.c" gives category "comp" with data -3.
      const std::string_view prefix = FirstComponents(name, depth + 2);
      if (strings::EqualsNoCase(prefix, lastChild)) continue;
      if (!filter.Hidden(prefix)) {
        children.push_back({std::string(prefix), -static_cast<int>(i), true});
      }
      lastChild = prefix;
    }
    // Names skipped at the continue above do not reach this yield.
    if (yield && !yield()) break;
  }
  return children;
}

std::vector<int> ListChildren(const TGroupList& list, std::string_view nodeText, int nodeData) {
  std::vector<int> items;
  // A group node lists itself first; the root (0) and categories (negative data) list only
  // children.
  if (nodeData > 0) items.push_back(nodeData);
  const std::vector<std::string>& names = list.Names();
  const int depth = nodeText.empty() ? -1 : Dots(nodeText);
  for (std::size_t i = static_cast<std::size_t>(StartIndex(nodeData)); i < names.size(); ++i) {
    if (!Below(names[i], nodeText, depth)) break;
    if (Dots(names[i]) == depth + 1) items.push_back(static_cast<int>(i));
  }
  return items;
}

std::vector<std::string> SplitSearchWords(std::string_view text) {
  const std::string lower = strings::Lower(strings::Trim(text));
  std::vector<std::string> words;
  for (std::string_view word : Words(lower)) {
    if (words.size() == kMaxSearchWords) break;
    words.emplace_back(word);
  }
  return words;
}

bool MatchesAllWords(std::string_view name, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string lower = strings::Lower(name);
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return lower.find(word) != std::string::npos;
  });
}

std::vector<int> SearchGroups(const TGroupList& list, const std::vector<std::string>& words,
                              const TYield& yield) {
  std::vector<int> found;
  const std::vector<std::string>& names = list.Names();
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (!MatchesAllWords(names[i], words)) continue;
    found.push_back(static_cast<int>(i));
    if (yield && !yield()) break;
  }
  return found;
}

bool TWorkingList::Holds(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::vector<std::string> TWorkingList::Add(const std::vector<std::string>& names,
                                           const TGroupList& list, bool atTop) {
  std::vector<std::string> added;
  for (const std::string& name : names) {
    // Skipped are empty names, names already held, names not in the group list, and repeats within
    // names. The rest keep their given order, also when put at the top.
    if (name.empty() || Holds(name) || !list.Contains(name)) continue;
    if (std::find(added.begin(), added.end(), name) != added.end()) continue;
    added.push_back(name);
  }
  names_.insert(atTop ? names_.begin() : names_.end(), added.begin(), added.end());
  return added;
}

std::size_t TWorkingList::Remove(const std::vector<std::string>& names) {
  const std::size_t before = names_.size();
  std::erase_if(names_, [&](const std::string& held) {
    return std::find(names.begin(), names.end(), held) != names.end();
  });
  return before - names_.size();
}

TApplyPlan PlanApply(const std::vector<std::string>& subscribedKeys,
                     const std::vector<std::string>& working) {
  TApplyPlan plan;
  // The plan works on a copy. Each key found removes one matching working name, so a name held
  // twice pairs with one key and its other copy ends up added. Keys a, b with working b, c give
  // removed a and added c.
  std::vector<std::string> remaining = working;
  for (const std::string& key : subscribedKeys) {
    const auto held = std::find(remaining.begin(), remaining.end(), key);
    if (held != remaining.end()) {
      remaining.erase(held);
    } else {
      plan.removed.push_back(key);
    }
  }
  plan.added = std::move(remaining);
  return plan;
}

std::optional<TGroupCount> ParseGroupCountReply(std::string_view text) {
  // "misc.test<TAB>211 1200 1 1200 misc.test" gives group misc.test, code 211, count 1200, first
  // 1, last 1200, complete.
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  TGroupCount reply;
  reply.group = std::string(strings::Trim(text.substr(0, tab)));
  if (reply.group.empty()) return std::nullopt;
  const std::vector<std::string_view> words = Words(text.substr(tab + 1));
  constexpr std::size_t kNumbers = 4;  // code, count, first, last
  long long values[kNumbers] = {};
  // A reply is complete only with at least four words, each a whole number; missing words leave
  // their fields at 0.
  bool numbers = words.size() >= kNumbers;
  for (std::size_t i = 0; i < kNumbers && i < words.size(); ++i) {
    if (!IsNumber(words[i], values[i])) {
      numbers = false;
      if (i == 0) values[0] = 0;
    }
  }
  reply.code = static_cast<int>(values[0]);
  reply.count = values[1];
  reply.first = values[2];
  reply.last = values[3];
  reply.complete = numbers;
  return reply;
}

std::vector<std::string> SplitEnteredGroups(std::string_view text) {
  std::vector<std::string> names;
  std::string current;
  for (char c : text) {
    // Commas and blanks both separate, and runs of them give no empty names: "a, b" gives "a" and
    // "b".
    if (c == ',' || strings::IsBlank(c)) {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

}  // namespace orvane::groups
