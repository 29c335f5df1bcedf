// Ordering of user-visible texts (newsgroup names) the way the user's system
// sorts them.
#pragma once

#include <string_view>

namespace plat {

// Compares two ANSI texts without regard to letter case: below 0 when `a`
// sorts before `b`, 0 when they sort alike, above 0 otherwise. Win32: the
// user's default locale (CompareStringA with NORM_IGNORECASE); natively: the
// bytes with ASCII letters folded to lower case. The order is total and
// consistent, so it may drive sorting and searching alike.
int CompareTextNoCase(std::string_view a, std::string_view b);

}  // namespace plat
