// A composed message turned into a news article, and the article written and
// cut into a message/partial series. The first byte picks the options: bit 0
// drops the Message-Id, bit 1 asks for a series of 2 KB parts.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "plugin/posting/news_article.h"
#include "plugin/posting/partial_splitter.h"
#include "plugin/posting/temp_file_set.h"

using namespace orvane::posting;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool drop_id = (data[0] & 1) != 0;
  const int partial_kb = (data[0] & 2) != 0 ? kMinPartialSizeKb : 0;
  const std::string_view mail = orvane::fuzz::AsText(data + 1, size - 1);

  IsNewsMessage(mail);
  const TNewsArticle article = BuildNewsArticle(mail, drop_id, partial_kb);
  // The body is kept byte for byte.
  const std::size_t body = mail.find("\r\n\r\n");
  if (article.headerComplete && body != std::string_view::npos) {
    const std::string_view tail = mail.substr(body + 4);
    ORVANE_FUZZ_CHECK(article.article.size() >= tail.size());
    ORVANE_FUZZ_CHECK(
        std::string_view(article.article).substr(article.article.size() - tail.size()) == tail);
  }

  TTempFileSet files;
  const std::string folder = orvane::fuzz::ScratchFolder::Path().string() + "/";
  ORVANE_FUZZ_CHECK(WriteArticleFiles(article.article, folder, partial_kb, files).ok());
  ORVANE_FUZZ_CHECK(!files.Empty());
  if (files.Size() > 1) {
    for (const std::string& path : files.Paths()) {
      ORVANE_FUZZ_CHECK(ReadFile(path).find("message/partial") != std::string::npos);
    }
  }
  return 0;
}
