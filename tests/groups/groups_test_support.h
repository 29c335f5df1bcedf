// A private plug-in folder for one test: the settings path points into it, so
// group files and per-server state files are created there.
#pragma once

#include <string>

namespace orvane::groups::test {

class TPluginFolder {
 public:
  TPluginFolder();
  ~TPluginFolder();
  TPluginFolder(const TPluginFolder&) = delete;
  TPluginFolder& operator=(const TPluginFolder&) = delete;

  // The folder, ending with "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

}  // namespace orvane::groups::test
