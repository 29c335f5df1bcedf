// The group book's model, apart from its window: the group list of a server
// with its hierarchy, the hide filter, the search, the working list of
// subscriptions and what applying it changes, and the article-count replies.
// The window (plugin/dialogs/group_book.h) shows what these compute.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::groups {

// A name longer than this is no newsgroup (no server carries one; it could
// not travel in a count request or become folders) and is left out.
inline constexpr std::size_t kMaxGroupNameChars = 255;
// The search keeps this many words; further words are ignored.
inline constexpr std::size_t kMaxSearchWords = 20;

// The group list: entry 0 is empty, the server's groups follow from index 1
// in CompareGroupNames order, each name once (names equal but for letter
// case count as one). Tree nodes and list items refer to groups by index.
class TGroupList {
 public:
  TGroupList() : names_(1) {}

  // Replaces the list by `names` (a group file's lines) and `extra` (the new
  // groups of the last check): names are trimmed; blank lines, names with a
  // blank inside and over-long names are left out; then sorted and each
  // name equal to the one before it dropped.
  void Load(std::vector<std::string> names, const std::vector<std::string>& extra = {});

  // The names with the empty entry in front.
  const std::vector<std::string>& Names() const { return names_; }
  // How many groups (without the empty entry).
  std::size_t Count() const { return names_.size() - 1; }
  const std::string& At(std::size_t index) const { return names_[index]; }
  // The index of `name` (without regard to case), or -1.
  int Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) > 0; }
  // Removes a group; false when it is not in the list.
  bool Remove(std::string_view name);

 private:
  std::vector<std::string> names_;
};

// The hide categories of a server ("/Hide", "/HideMode").
struct THideFilter {
  enum TMode { kExclude = 0, kRestrict = 1 };
  std::vector<std::string> categories;
  int mode = kExclude;

  // "/Hide": categories separated by ",", each trimmed; empty ones dropped.
  static THideFilter Parse(std::string_view hideText, int mode);
  // Mode 0: hidden when the text begins with a category; mode 1: hidden
  // unless it begins with one (so with no categories, everything). The test
  // is case-sensitive.
  bool Hidden(std::string_view text) const;
};

// A tree node: a category (a dotted prefix; data = - the index of the first
// group below it) or a group (data = its index). The root has data 0.
struct TTreeNode {
  std::string text;
  int data = 0;
  // Gets a placeholder child so that it can be expanded.
  bool expandable = false;
  bool IsGroup() const { return data > 0; }
};

// Called after each name while a long scan runs: it lets the window's
// messages be handled. Returns false to stop the scan.
using TYield = std::function<bool()>;

// The children of a node: `parentText` is the node's text (empty for the
// root), `parentData` its data. Each direct child group once, each deeper
// prefix once as a category; names hidden by `filter` are left out. Prefixes
// are compared without regard to case, as the list is sorted.
std::vector<TTreeNode> TreeChildren(const TGroupList& list, std::string_view parentText,
                                    int parentData, const THideFilter& filter,
                                    const TYield& yield = {});

// The groups a node's list view shows, by index: for a group node the group
// itself first, then every group exactly one level below the node.
std::vector<int> ListChildren(const TGroupList& list, std::string_view nodeText, int nodeData);

// The search words of a text: lower-cased, split at blanks, empty words
// dropped, at most kMaxSearchWords.
std::vector<std::string> SplitSearchWords(std::string_view text);
// True when every word occurs in the lower-cased name (no words: false).
bool MatchesAllWords(std::string_view name, const std::vector<std::string>& words);
// The indexes of the matching groups, in list order. `yield` runs after each
// match; when it answers false the search stops with what it found.
std::vector<int> SearchGroups(const TGroupList& list, const std::vector<std::string>& words,
                              const TYield& yield = {});

// The working list of one server's subscriptions (mode 1), or of one of the
// article's lists (mode 2).
class TWorkingList {
 public:
  void Assign(std::vector<std::string> names) { names_ = std::move(names); }
  const std::vector<std::string>& Names() const { return names_; }
  // Whether it holds the name (exact, as keys are compared).
  bool Holds(std::string_view name) const;
  // Adds each name present in `list` and not held yet; `atTop` puts them in
  // front (subscriptions), otherwise at the end. Returns the names added.
  std::vector<std::string> Add(const std::vector<std::string>& names, const TGroupList& list,
                               bool atTop);
  // Removes every entry equal to one of the names; returns how many went.
  std::size_t Remove(const std::vector<std::string>& names);
  void Clear() { names_.clear(); }

 private:
  std::vector<std::string> names_;
};

// What applying a server's working subscriptions does to its state section.
struct TApplyPlan {
  // Keys no longer in the working list: each is asked about (65292).
  std::vector<std::string> removed;
  // Working names without a key: each gets one.
  std::vector<std::string> added;
};
TApplyPlan PlanApply(const std::vector<std::string>& subscribedKeys,
                     const std::vector<std::string>& working);

// An article-count reply of the body download worker: the group, a TAB and
// the server's GROUP reply line ("211 count first last group").
struct TGroupCount {
  std::string group;
  int code = 0;
  long long count = 0, first = 0, last = 0;
  // The code, count, first and last were all numbers.
  bool complete = false;
};
// Nothing when the text holds no TAB or no group.
std::optional<TGroupCount> ParseGroupCountReply(std::string_view text);
// A reply code that says the server has no such group (4xx and up).
inline constexpr int kGroupGoneCode = 400;

// Mode 2's "&Entrer": names typed with blanks, TABs or "," between them.
std::vector<std::string> SplitEnteredGroups(std::string_view text);

}  // namespace orvane::groups
