// The plug-in libraries the host finds in its data folder's "PlugIns".
#include "standin/plugin_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/standin/temp_dir.h"

namespace standin {
namespace {

TEST(PlugInFolder, FindsLibrariesByTheirEndingInNameOrder) {
  TempDir dir;
  const std::string data = dir.path().string();
  EXPECT_TRUE(FindPlugInLibraries(data, ".so").empty()) << "no PlugIns folder";

  for (const char* name : {"b.SO", "Orvane.so", "Orvane.ini", "Orvane.so.txt", ".so", "notes"}) {
    dir.Write(std::string("PlugIns/") + name, "x");
  }
  std::filesystem::create_directories(dir.path() / "PlugIns" / "folder.so");
  dir.Write("other.so", "beside PlugIns, not in it");

  const std::string plugIns = (dir.path() / "PlugIns").string() + "/";
  // The ending is matched without regard to case. A name that is only the ending, a directory, a
  // longer ending and a file outside PlugIns are all left out. Results sort by byte value, so
  // uppercase O comes before lowercase b.
  EXPECT_EQ(FindPlugInLibraries(data, ".so"),
            (std::vector<std::string>{plugIns + "Orvane.so", plugIns + "b.SO"}));
  EXPECT_EQ(FindPlugInLibraries(data, ".dll"), std::vector<std::string>{});
}

}  // namespace
}  // namespace standin
