// Matching a file name against a pattern with the wildcards "*" (any run of
// characters, also none) and "?" (any one character), letters compared
// without regard to ASCII case, as file names on Windows match. As there, a
// pattern ending in ".*" also matches the name without that extension ("*.*"
// matches every name).
#pragma once

#include <string_view>

namespace kestrin {

bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when `pattern` holds "*" or "?".
bool HasWildcard(std::string_view pattern);

}  // namespace kestrin
