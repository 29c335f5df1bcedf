// TPostArticleThread: posts one article to one NNTP server on a worker thread
// while the caller's thread waits and keeps its windows alive.
//
// Life: construct, PrepareArticle (writes the article into temporary files,
// split into message/partial parts when asked), Start, wait for Finished(),
// read the result (Succeeded, TakeErrorText), destroy. Destruction cancels a
// post still running, joins the thread, deletes every temporary file and an
// error atom nobody took.
//
// Posting: Login, then per file "POST" (reply must begin with "3"), the file's
// bytes with every line that begins with "." doubled (a body line "." would
// otherwise end the article early), a line end when the file lacks a final
// one, and "." (reply must begin with "2"). The first failure ends the post;
// parts already posted stay posted. The error text is the server's reply line
// (trimmed), 65235 for a missing file, 65236 for a failed send, or the login's
// failure (the server's refusal, else the connection problem, else 65236). An
// exception inside the worker ends the post as failed with its description
// as the text (and a "!!! " line to the observer). A failure is always
// reported as such: Succeeded() is false even where the text alone would be
// empty.
//
// The result crosses to the caller as a global atom holding the error text
// (at most 255 characters), read only after Finished() is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atom.h"
#include "platform/event.h"
#include "platform/status.h"
#include "platform/thread.h"
#include "plugin/posting/orvane_post_link.h"
#include "plugin/posting/post_link.h"
#include "plugin/posting/post_observer.h"
#include "plugin/posting/temp_file_set.h"

namespace orvane::posting {

class TPostArticleThread {
 public:
  // `observer` (may be null) gets the log lines and the progress, on the
  // post thread; it must outlive this object.
  explicit TPostArticleThread(TPostObserver* observer = nullptr);
  ~TPostArticleThread();
  TPostArticleThread(const TPostArticleThread&) = delete;
  TPostArticleThread& operator=(const TPostArticleThread&) = delete;

  // Sets up the connection to `account` and writes `article` into temporary
  // files in `tempFolder` (see PostTempFolder), split into message/partial
  // parts of `partialSizeKb` KB when that is above 0 (partial_splitter.h).
  // Fails when the files cannot be written; the thread must then not start.
  plat::TStatus PrepareArticle(const TNntpAccount& account, std::string_view article,
                               int partialSizeKb, std::string_view tempFolder);

  // Same with a connection of the caller's making (for other transports).
  plat::TStatus PrepareArticle(std::unique_ptr<TPostLink> link, std::string_view article,
                               int partialSizeKb, std::string_view tempFolder);

  // Starts posting on the worker thread; false when already started.
  bool Start();

  // Set by the worker when it is done (manual reset).
  plat::Event& Finished() { return *finished_; }
  bool IsFinished() const { return finished_->Wait(0); }

  // After Finished(): true when every file was posted.
  bool Succeeded() const { return succeeded_; }
  // After Finished(): the error atom (0 after success or once taken).
  plat::Atom ErrorAtom() const { return errorAtom_; }
  // After Finished(): reads the error text (at most 256 characters) and
  // deletes the atom; "" after success.
  std::string TakeErrorText();

  // The temporary files, in posting order.
  const TTempFileSet& Files() const { return files_; }

 private:
  // The worker's body, run so that an exception ends the post as failed
  // (Fail: a "!!! " line to the observer, its text as the error), never the
  // process.
  void Execute();
  void Fail(const std::string& what);
  // Records the result: on failure the error text and its atom.
  void Finish(bool ok, const std::string& error);
  bool PostFile(const std::string& path, std::string& error);

  TPostObserver* observer_;
  std::unique_ptr<TPostLink> link_;
  TTempFileSet files_;
  std::shared_ptr<plat::Event> finished_;
  bool succeeded_ = false;
  plat::Atom errorAtom_ = 0;
  std::string errorText_;
  plat::Thread thread_;
};

}  // namespace orvane::posting
