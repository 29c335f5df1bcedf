/*
 * Matches file names against "*" and "?" patterns. MatchesWildcard tries the pattern as it is and
 * then, for a trailing ".*", without it.
 */
#include "installer/wildcard.h"

namespace kestrin {
namespace {

// Only A to Z are folded; every other byte, including UTF-8 sequences, must match exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool MatchesPlain(std::string_view pattern, std::string_view name) {
  // Greedy matching with one back-tracking point: the last "*" seen.
  size_t p = 0, n = 0;
  // starP of npos means no "*" has been seen, so a mismatch fails at once.
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Back-tracking makes the last "*" swallow one more character. For "a*c" against "abc": "*"
      // first takes nothing, 'c' fails on 'b', so the star takes "b" and 'c' then matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (MatchesPlain(pattern, name)) return true;
  // For example, "readme.*" against "readme" fails plainly and then succeeds as "readme".
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace kestrin
