// Header helpers of the posting code: one field of a mail or article header
// given as lines, and the continuation-line rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::posting {

// A header continuation line: not empty and beginning with a space or a tab.
inline bool IsContinuation(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// The value of the first header line whose text begins with `field` (compared
// without regard to case; pass the name with its ":" to avoid matching longer
// names): the trimmed text after the line's first ":", followed by every
// directly following line that begins with a tab or a space, appended
// unchanged. The search stops at the first empty line; no match gives "".
std::string GetHeaderValue(const std::vector<std::string>& lines, std::string_view field);

}  // namespace orvane::posting
