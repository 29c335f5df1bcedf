// Looking a name up in a sorted group list (a list loaded from a group file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::groups {

// The index of an entry of `sorted` that equals `name` by CompareGroupNames
// (so without regard to case), or -1 when there is none. `sorted` must be in
// ascending CompareGroupNames order, as a group file is; an empty list gives -1.
//
// The search steps from the middle by halving steps rounded up. The distance
// to the name never exceeds twice the step plus one, so once the step is 1 the
// name is at most three moves away; the search gives up after six unequal
// comparisons at step 1, which a name present in the list never reaches.
int FindGroupIndex(const std::vector<std::string>& sorted, std::string_view name);

}  // namespace orvane::groups
