/*
 * Runs one post on a worker thread. PrepareArticle stores the link and writes the article files.
 * Start runs Execute under a guard that turns an exception into Fail, and sets the finished event
 * last, so the caller reads succeeded_, errorText_ and errorAtom_ only after the worker has
 * written them. Execute logs in, then PostFile sends each file in order as one POST, stopping at
 * the first failure, and the link is always told to quit. Finish is where the result is recorded.
 * The destructor cancels and joins before the file set is destroyed.
 */
#include "plugin/posting/post_article_thread.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "plugin/posting/partial_splitter.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting {

using strings::Trim;

namespace {

// Bytes read from a file at a time; each block is dot-stuffed and handed to SendData as one piece,
// so progress is reported once per block.
constexpr std::size_t kSendBlock = 65536;
// The error text is cut to this many bytes before it becomes an atom; errorText_ keeps the full
// text.
constexpr std::size_t kMaxAtomText = 255;

}  // namespace

TPostArticleThread::TPostArticleThread(TPostObserver* observer)
    : observer_(observer), finished_(plat::Event::Create(true, false)) {}

// Cancel ends a wait inside the link so that the join returns promptly. The join must come before
// the members go, because the worker uses link_, files_ and the observer. An atom nobody took is
// freed here.
TPostArticleThread::~TPostArticleThread() {
  if (thread_.Joinable()) {
    if (link_ && !IsFinished()) link_->Cancel();
    thread_.Join();
  }
  if (errorAtom_ != 0) plat::GlobalDeleteAtom(errorAtom_);
}

plat::TStatus TPostArticleThread::PrepareArticle(const TNntpAccount& account,
                                                 std::string_view article, int partialSizeKb,
                                                 std::string_view tempFolder) {
  TPostObserver* observer = observer_;
  // The lambda captures the observer pointer rather than this, so the link's log lines go straight
  // to the observer.
  auto link = std::make_unique<TOrvanePostLink>(account, [observer](const std::string& line) {
    if (observer) observer->OnLog(line);
  });
  return PrepareArticle(std::move(link), article, partialSizeKb, tempFolder);
}

plat::TStatus TPostArticleThread::PrepareArticle(std::unique_ptr<TPostLink> link,
                                                 std::string_view article, int partialSizeKb,
                                                 std::string_view tempFolder) {
  // A second preparation, or one after Start, is refused, so the files are never replaced under a
  // running worker.
  if (thread_.Joinable() || !files_.Empty())
    return plat::TStatus::InvalidArgument("Article already prepared");
  link_ = std::move(link);
  return WriteArticleFiles(article, tempFolder, partialSizeKb, files_);
}

bool TPostArticleThread::Start() {
  return thread_.Start([this] {
    // Fail runs only when Execute throws. Either way finished_ is set afterwards, so a waiter
    // always wakes to a recorded result.
    plat::RunGuarded([this] { Execute(); }, [this](const std::string& what) { Fail(what); });
    finished_->Set();
  });
}

void TPostArticleThread::Fail(const std::string& what) {
  if (observer_) observer_->OnLog("!!! " + what);
  Finish(false, what);
}

void TPostArticleThread::Finish(bool ok, const std::string& error) {
  succeeded_ = ok;
  if (ok) return;
  errorText_ = error;
  // Only failures create an atom; after a success errorAtom_ stays 0, which TakeErrorText turns
  // into an empty text.
  errorAtom_ = plat::GlobalAddAtom(std::string_view(error).substr(0, kMaxAtomText));
}

std::string TPostArticleThread::TakeErrorText() {
  // With no atom (a success, or the atom already taken), a failure still returns the stored text,
  // so a second call after a failure gives it again.
  if (errorAtom_ == 0) return succeeded_ ? std::string() : errorText_;
  std::string text(Trim(plat::GlobalGetAtomName(errorAtom_, 256)));
  plat::GlobalDeleteAtom(errorAtom_);
  errorAtom_ = 0;
  return text;
}

bool TPostArticleThread::PostFile(const std::string& path, std::string& error) {
  std::string reply = link_->SendCommand("POST");
  // Anything but a reply starting with 3, including no reply at all, ends this file before any
  // data goes out.
  if (reply.empty() || reply[0] != '3') {
    error = reply.empty() ? LoadStr(kMsgNetworkError) : std::string(Trim(reply));
    return false;
  }
  std::error_code code;
  std::uintmax_t total = std::filesystem::file_size(path, code);
  std::ifstream in(path, std::ios::binary);
  if (code || !in) {
    error = LoadStr(kMsgPostFileMissing);
    return false;
  }
  std::vector<char> block(kSendBlock);
  std::string out;
  std::uint64_t sent = 0;
  // Kept across blocks, so a "." that opens the first line of the next block is still doubled: for
  // example, a block ending in LF followed by one starting ".x" sends "..x".
  bool atLineStart = true;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    out.clear();
    for (std::size_t i = 0; i < got; ++i) {
      char c = block[i];
      if (atLineStart && c == '.') out += '.';
      out += c;
      atLineStart = c == '\n';
    }
    if (!link_->SendData(out)) {
      error = LoadStr(kMsgNetworkError);
      return false;
    }
    // Counts file bytes, not the added dots, so sent ends equal to total.
    sent += got;
    if (observer_) observer_->OnProgress(sent, total);
  }
  // The read loop also stops at end of file; only bad() marks a real read error.
  if (in.bad()) {
    error = LoadStr(kMsgPostFileMissing);
    return false;
  }
  // A last line without LF gets CR LF, so that the terminating "." stands on a line of its own.
  if (!atLineStart && !link_->SendData("\r\n")) {
    error = LoadStr(kMsgNetworkError);
    return false;
  }
  reply = link_->SendCommand(".");
  if (reply.empty() || reply[0] != '2') {
    error = reply.empty() ? LoadStr(kMsgNetworkError) : std::string(Trim(reply));
    return false;
  }
  return true;
}

void TPostArticleThread::Execute() {
  std::string error;
  bool ok = false;
  if (files_.Empty() || !link_) {
    error = LoadStr(kMsgPostFileMissing);
  } else if (!link_->Login()) {
    error = Trim(link_->LastFailure());
    if (error.empty()) error = LoadStr(kMsgNetworkError);
  } else {
    ok = true;
    for (const std::string& path : files_.Paths()) {
      // Checked before each POST, so a vanished file stops the series before the server is asked
      // to accept it.
      if (!std::filesystem::exists(path)) {
        error = LoadStr(kMsgPostFileMissing);
        ok = false;
        break;
      }
      if (!PostFile(path, error)) {
        ok = false;
        break;
      }
    }
  }
  // Quit runs after a failed login too, so an open connection is closed on every path.
  if (link_) link_->Quit();
  Finish(ok, error);
}

}  // namespace orvane::posting
