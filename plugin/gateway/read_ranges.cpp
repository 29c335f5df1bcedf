/*
 * Parses, edits and prints the read marks kept in one newsgroup value. ReadRanges holds its marks
 * as ascending, disjoint, non-adjacent inclusive ranges; Parse builds that form from any item
 * text, and AddRange and RemoveRange keep it. The ReadList functions cut a stored value into
 * bracket, items and suffix with SplitReadList, parse only the items, apply one operation, and
 * join the parts back when the value changes.
 */
#include "plugin/gateway/read_ranges.h"

#include <algorithm>

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::ToInt;
using strings::Trim;

namespace {

// Empty text and any sign or blank fail here, so Number gives -1 for them.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A non-negative decimal number, or -1.
std::int64_t Number(std::string_view text) {
  // Only plain digit strings reach ToInt, and any ToInt failure still comes back as -1 through the
  // fallback.
  if (!AllDigits(text)) return -1;
  return ToInt(text, -1);
}

}  // namespace

// Example: "5-,3,x,9-7" keeps (5,open) and (3,3), drops "x" and the reversed "9-7", and sorts and
// merges to "3,5-".
ReadRanges ReadRanges::Parse(std::string_view items) {
  ReadRanges set;
  while (!items.empty()) {
    size_t comma = items.find(',');
    std::string_view item = Trim(items.substr(0, comma));
    // The last item has no comma after it; emptying `items` ends the loop.
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    // Empty items from ",," or a trailing comma are skipped.
    if (item.empty()) continue;
    size_t dash = item.find('-');
    std::int64_t lo = Number(Trim(item.substr(0, dash)));
    std::int64_t hi = lo;
    if (dash != std::string_view::npos) {
      std::string_view end = Trim(item.substr(dash + 1));
      // "a-" is an open range; an end that is not a number gives -1, which fails the hi >= lo test
      // below.
      hi = end.empty() ? kOpenEnd : Number(end);
    }
    // A leading "-5" has an empty start, so lo is -1 and the item is dropped.
    if (lo < 0 || hi < lo) continue;  // not an item: ignored
    set.ranges_.emplace_back(lo, hi);
  }
  // Hand-written or older values may be unordered or overlapping.
  std::sort(set.ranges_.begin(), set.ranges_.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> merged;
  for (const auto& r : set.ranges_) {
    // Testing for kOpenEnd first keeps the +1 from overflowing; a start one past the last end also
    // merges, so (1,3),(4,6) becomes (1,6).
    if (!merged.empty() &&
        (merged.back().second == kOpenEnd || r.first <= merged.back().second + 1)) {
      // The max keeps the larger end when r lies wholly inside the last range.
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  set.ranges_ = std::move(merged);
  return set;
}

// A single number prints as "a" and an open range as "a-", so Parse reads the output back to the
// same ranges.
std::string ReadRanges::ToString() const {
  std::string out;
  for (const auto& [lo, hi] : ranges_) {
    if (!out.empty()) out += ',';
    out += std::to_string(lo);
    if (hi == kOpenEnd) {
      out += '-';
    } else if (hi != lo) {
      out += '-';
      out += std::to_string(hi);
    }
  }
  return out;
}

bool ReadRanges::Contains(std::int64_t n) const {
  // The key (n, kOpenEnd) sorts after every range starting at n, so the range just before the
  // result is the only one that can hold n. Example: (1,3),(5,9) with n=4 finds (5,9), then checks
  // (1,3) and gives false.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), std::make_pair(n, kOpenEnd));
  if (it == ranges_.begin()) return false;
  --it;
  return n >= it->first && n <= it->second;
}

void ReadRanges::AddRange(std::int64_t lo, std::int64_t hi) {
  // AddRange(-3,2) marks 1..2; AddRange(0,0) ends up with hi < lo and marks nothing.
  lo = std::max<std::int64_t>(lo, 1);
  if (hi < lo) return;
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  out.reserve(ranges_.size() + 1);
  bool placed = false;
  for (const auto& r : ranges_) {
    // A range is wholly before only if a gap of at least one number separates it; the kOpenEnd
    // test keeps r.second + 1 from overflowing.
    bool before = r.second != kOpenEnd && r.second + 1 < lo;
    // An open new range is never before any range, so everything from its start on merges into it.
    bool after = hi != kOpenEnd && r.first > hi + 1;
    if (before) {
      out.push_back(r);
    } else if (after) {
      // The new range, widened by every range merged into it so far, goes in just before the first
      // range wholly after it. Example: (1,3),(7,9) with AddRange(4,5) merges (1,3), then places
      // (1,5) before (7,9).
      if (!placed) out.emplace_back(lo, hi), placed = true;
      out.push_back(r);
    } else {  // touches or overlaps: merge into the new range
      lo = std::min(lo, r.first);
      hi = std::max(hi, r.second);
    }
  }
  // With no range after it, the merged range goes last.
  if (!placed) out.emplace_back(lo, hi);
  ranges_ = std::move(out);
}

// Each range meeting lo..hi is cut into at most two pieces: (1,10) minus 4..6 leaves (1,3),(7,10).
void ReadRanges::RemoveRange(std::int64_t lo, std::int64_t hi) {
  if (hi < lo) return;
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  out.reserve(ranges_.size() + 1);
  for (const auto& r : ranges_) {
    if (r.second < lo || r.first > hi) {
      out.push_back(r);
      continue;
    }
    if (r.first < lo) out.emplace_back(r.first, lo - 1);
    // An open range cut at a finite hi keeps an open upper piece; removing up to kOpenEnd keeps
    // nothing above lo.
    if (hi != kOpenEnd && r.second > hi) out.emplace_back(hi + 1, r.second);
  }
  ranges_ = std::move(out);
}

// Each range covering n moves n past its end. Example: (1,3),(5,open) gives 4 from start 2 and
// kOpenEnd from start 5.
std::int64_t ReadRanges::FirstFree(std::int64_t start) const {
  std::int64_t n = start;
  for (const auto& [lo, hi] : ranges_) {
    if (hi < n) continue;
    if (lo > n) break;
    // An open range covers everything from n on, and hi + 1 would overflow.
    if (hi == kOpenEnd) return kOpenEnd;
    n = hi + 1;
  }
  return n;
}

// The bracket part ends at the first "]" even with no "[" before it, and the suffix starts at the
// first "/" after it: "[1-50]1-20,25/10" gives "[1-50]", "1-20,25" and "/10".
ReadListParts SplitReadList(std::string_view value) {
  ReadListParts parts;
  size_t close = value.find(']');
  if (close != std::string_view::npos) {
    parts.bracket = value.substr(0, close + 1);
    value.remove_prefix(close + 1);
  }
  size_t slash = value.find('/');
  if (slash != std::string_view::npos) {
    parts.suffix = value.substr(slash);
    value = value.substr(0, slash);
  }
  parts.items = value;
  return parts;
}

bool ReadListContains(std::string_view value, std::int64_t n) {
  return ReadRanges::Parse(SplitReadList(value).items).Contains(n);
}

std::string ReadListAdd(std::string_view value, std::int64_t n) {
  ReadListParts parts = SplitReadList(value);
  ReadRanges set = ReadRanges::Parse(parts.items);
  // Numbers below 1 and numbers already read return the value byte for byte, without sorting or
  // merging its items.
  if (n < 1 || set.Contains(n)) return std::string(value);
  set.Add(n);
  // The items come back sorted and merged, so "9,3,4" plus 5 gives "3-5,9".
  return parts.bracket + set.ToString() + parts.suffix;
}

std::string ReadListRemove(std::string_view value, std::int64_t n) {
  ReadListParts parts = SplitReadList(value);
  ReadRanges set = ReadRanges::Parse(parts.items);
  if (!set.Contains(n)) return std::string(value);
  set.RemoveRange(n, n);
  // The result keeps the suffix but not the bracket part.
  return set.ToString() + parts.suffix;
}

std::int64_t ReadListFirstFree(std::string_view value, std::int64_t start) {
  return ReadRanges::Parse(SplitReadList(value).items).FirstFree(start);
}

// The items are not parsed or sorted, so the first item written wins: "9,3" gives 9.
std::int64_t ReadListLowest(std::string_view value, std::int64_t fallback) {
  // The parts own their text: keep them alive while `items` looks into them.
  const ReadListParts parts = SplitReadList(value);
  std::string_view items = Trim(parts.items);
  size_t digits = 0;
  while (digits < items.size() && items[digits] >= '0' && items[digits] <= '9') ++digits;
  // Items that begin with "-" or are empty give `fallback`.
  if (digits == 0) return fallback;
  return ToInt(items.substr(0, digits), fallback);
}

}  // namespace orvane::gateway
