// The order in which the host folders of a mailbox are searched for an
// article: nearest to the current folder first.
#pragma once

#include <string>
#include <vector>

namespace orvane {

// Absolute folder paths (each ending with the path separator), in search
// order: `currentFolder` itself; every folder below it, depth first in the
// order the file system lists them; then, one level up at a time, every
// folder below that level outside the branch already covered. The climb ends
// once the folder just left is the mailbox folder (its name ends in ".mb",
// in any case), or at the data folder, which is never left. The ancestor
// folders themselves are not in the list. `dataFolder` ends with the path
// separator; `currentFolder` is an absolute path below it, ending with the
// separator. A folder that cannot be listed contributes nothing below it.
std::vector<std::string> ArticleSearchFolders(const std::string& dataFolder,
                                              const std::string& currentFolder);

}  // namespace orvane
