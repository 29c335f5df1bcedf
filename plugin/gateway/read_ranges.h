// Read marks of one newsgroup: the value of a newsgroup key in the
// per-server state file.
//
// Value layout: an optional bracket part "[first-last]" (the group's bounds at
// the end of the last complete collection), the read items separated by ","
// (a number "a", a range "a-b", or an open range "a-" covering every number
// from a on), and an optional suffix "/n" asking for n older articles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::gateway {

// The read items as an ordered set of disjoint, non-adjacent ranges.
// Items that are not numbers or ranges are ignored when parsing.
class ReadRanges {
 public:
  // Upper end of an open range, and the result of FirstFree when every
  // number from the start on is read.
  static constexpr std::int64_t kOpenEnd = INT64_MAX;

  // Parses the items part only (no bracket part, no suffix).
  static ReadRanges Parse(std::string_view items);

  // Ascending items joined by ",": "a", "a-b" or "a-" for an open range.
  std::string ToString() const;

  bool Empty() const { return ranges_.empty(); }
  bool Contains(std::int64_t n) const;
  // Marks lo..hi (inclusive) read; numbers below 1 are never marked.
  void AddRange(std::int64_t lo, std::int64_t hi);
  void Add(std::int64_t n) { AddRange(n, n); }
  // Forgets the marks of lo..hi (inclusive).
  void RemoveRange(std::int64_t lo, std::int64_t hi);
  // The smallest number >= start that is not read; kOpenEnd when none is.
  std::int64_t FirstFree(std::int64_t start) const;

 private:
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// A stored value cut into its three parts; joining them gives the value back.
struct ReadListParts {
  std::string bracket;  // "" or everything up to and including the first "]"
  std::string items;    // the read items
  std::string suffix;   // "" or "/" and what follows
};
ReadListParts SplitReadList(std::string_view value);

// The operations on a stored value. The bracket part and the suffix are
// ignored by the tests and kept by ReadListAdd; ReadListRemove drops the
// bracket part. An unchanged value is returned as it was.
bool ReadListContains(std::string_view value, std::int64_t n);
std::string ReadListAdd(std::string_view value, std::int64_t n);
std::string ReadListRemove(std::string_view value, std::int64_t n);
std::int64_t ReadListFirstFree(std::string_view value, std::int64_t start);
// The number formed by the leading digits of the items (the start of the
// first item); `fallback` when the items do not begin with a digit.
std::int64_t ReadListLowest(std::string_view value, std::int64_t fallback);

}  // namespace orvane::gateway
