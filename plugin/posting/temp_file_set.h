// TTempFileSet: the temporary files of one post, in posting order. Every file
// of the set is deleted when the set is destroyed, on every exit path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::posting {

// The folder for posting's temporary files: `tempPath` (the system temporary
// folder) followed by "V2Temp" and "PlugIns"; while that folder does not
// exist its last component is dropped, so "V2Temp" and then `tempPath` itself
// serve when the deeper ones are missing. Ends in the path separator.
std::string PostTempFolder(std::string_view tempPath);

class TTempFileSet {
 public:
  TTempFileSet() = default;
  ~TTempFileSet();  // deletes every file of the set that still exists
  TTempFileSet(const TTempFileSet&) = delete;
  TTempFileSet& operator=(const TTempFileSet&) = delete;

  // Creates a new empty file with a unique name in `folder`, appends it to
  // the set and returns its path; empty when no file could be created.
  std::string Create(std::string_view folder);

  const std::vector<std::string>& Paths() const { return paths_; }
  std::size_t Size() const { return paths_.size(); }
  bool Empty() const { return paths_.empty(); }

 private:
  std::vector<std::string> paths_;
};

}  // namespace orvane::posting
