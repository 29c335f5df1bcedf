// A disk that fills up while a file is written back: every writer reports the
// failure, the old file keeps its bytes and still reads, and no temporary
// file is left beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "plugin/hostfiles/filter_rules.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/news_settings.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails as on a full disk (the signal that would end the process
// is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

TEST(DiskFullTest, EveryWriterKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const fs::path folder = fs::temp_directory_path() / "orvane_disk_full";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string big(64 * 1024, 'x');

  struct Case {
    const char* name;
    const char* file;
    std::string old;                                         // the file before the write
    std::function<plat::TStatus(const std::string&)> write;  // writes the file anew, larger
    std::function<bool(const std::string&)> reads;           // the old file still reads right
  };
  const Case cases[] = {
      {"state file", "Orvane_news.example119.ini", "[news.example:119]\r\nmisc=1-20\r\n\r\n",
       [&](const std::string& path) {
         TMyMemIniFile ini(path);
         ini.WriteString("news.example:119", "comp.lang", big);
         return ini.UpdateFile();
       },
       [](const std::string& path) {
         return TMyMemIniFile(path).ReadString("news.example:119", "misc") == "1-20";
       }},
      {"settings file", "Orvane.ini",
       "[News]\r\nPOP3=1110\r\nExpire=7\r\nKeep=" + std::string(8, 'k') + "\r\n\r\n",
       [&](const std::string& path) {
         TNewsSettings settings;
         settings.IgnoreCategory = big;
         return SaveNewsSettings(path, settings, 20000, false);
       },
       [](const std::string& path) {
         return TMyMemIniFile(path).ReadInteger("News", "Expire", 0) == 7;
       }},
      {"group file", "news.example119.group", "alt.test\r\nmisc\r\n",
       [&](const std::string& path) {
         return groups::SaveGroupFile(path, std::vector<std::string>(4096, "comp.lang.c++"));
       },
       [](const std::string& path) {
         std::vector<std::string> names;
         return groups::LoadGroupFile(path, names).ok() && names.size() == 2;
       }},
      {"sorting rules", "IFilter.def", "Version=1\r\n; mine\r\n",
       [&](const std::string& path) {
         return SaveFilterLines(path, {"Version=1", big});
       },
       [](const std::string& path) {
         std::vector<std::string> lines;
         return LoadFilterLines(path, lines).ok() && lines.size() == 2 && lines[1] == "; mine";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / c.file;
    std::ofstream(path, std::ios::binary) << c.old;
    plat::TStatus status;
    {
      const FileSizeLimit limit(c.old.size() + 16);
      status = c.write(path.string());
    }
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(ReadFile(path), c.old);
    EXPECT_TRUE(c.reads(path.string()));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path(), path) << "left behind";
      ++files;
    }
    EXPECT_EQ(files, 1);
    fs::remove(path);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvane
