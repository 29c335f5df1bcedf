/*
 * Builds requests that ask the body download worker to fetch the bodies of header-only messages,
 * each request naming a temporary message file that holds the mail identifier and the stored
 * header. ReadHeaderRouting decides from a header whether a body is wanted and from which server.
 * TPendingFiles owns the written files until their requests are queued, so every earlier return or
 * exception deletes them. RequestOpenedBody sends one droppable request for the opened message.
 * DownloadBodies scans a folder, collects keep-marked requests, confirms with the user and queues
 * them together.
 */
#include "plugin/frame/body_requests.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/shell.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::SplitLines;
using strings::Trim;

namespace {

constexpr std::string_view kStatusField = "X-Orvane-Status:";
constexpr std::string_view kServerField = "X-Orvane-Server:";
constexpr int kStatusBufferSize = 260;
constexpr int kServerBufferSize = 256;
constexpr int kMailIdBufferSize = 1024;
// Passed as the position to get the first mail; the scan ends when VMA_GetNextMail returns a
// negative position.
constexpr int kStartOfList = -1;
constexpr const char* kTempExtension = "tmp";

// The error_code overload swallows failures, so a missing or locked file neither throws nor stops
// the removal of the others.
void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// Message files written for requests that the worker has not taken over yet:
// removed on every way out, an exception included, unless released.
class TPendingFiles {
 public:
  TPendingFiles() = default;
  TPendingFiles(const TPendingFiles&) = delete;
  TPendingFiles& operator=(const TPendingFiles&) = delete;
  // Every path still held is deleted here; Release empties the list once the worker owns the
  // files.
  ~TPendingFiles() {
    for (const std::string& file : files_) RemoveFile(file);
  }
  void Add(std::string path) { files_.push_back(std::move(path)); }
  // Removes the file added last at once.
  void DropLast() {
    // Only called right after an Add, so the vector is never empty here.
    RemoveFile(files_.back());
    files_.pop_back();
  }
  void Release() { files_.clear(); }

 private:
  std::vector<std::string> files_;
};

// Tells the user and the connection log why a body was not asked for.
void ReportNotRequested(const std::string& messageId, const std::string& why) {
  const std::string text = "Failed to Receive " + messageId;
  // The host function may be unbound; then only the log line is written.
  if (HostApi().VMA_SetMessageText) HostApi().VMA_SetMessageText(HostWindows().main, text.c_str());
  AddConnectionLogLine("!!! " + text + ": " + why);
}

// The message file of one message, written to a fresh temporary path that
// `pending` holds; empty when it could not be written.
std::string WriteTempMessageFile(TPendingFiles& pending, const std::string& mailId,
                                 const std::string& header) {
  const std::string path = HostText(HostApi().VMA_GetTempFileName, kTempExtension);
  // An empty name means the host gave no temporary path; nothing was added to `pending`.
  if (path.empty()) return {};
  // Added before writing, so the file goes even if writing throws.
  pending.Add(path);
  if (!WriteMessageFile(path, mailId, header)) {
    pending.DropLast();
    return {};
  }
  return path;
}

}  // namespace

THeaderRouting ReadHeaderRouting(std::string_view header) {
  THeaderRouting routing;
  // Example: "X-Orvane-Status: 0" then "X-Orvane-Status: 1" gives "1", and "1" then "0" keeps "1";
  // for the server the last line wins.
  for (const std::string& line : SplitLines(header)) {
    if (line.starts_with(kStatusField)) {
      std::string status(Trim(std::string_view(line).substr(kStatusField.size())));
      // A status other than "0" on any line means the body is there.
      if (!routing.status || *routing.status == "0") routing.status = std::move(status);
    } else if (line.starts_with(kServerField)) {
      routing.server = std::string(Trim(std::string_view(line).substr(kServerField.size())));
    }
  }
  return routing;
}

std::string BodyRequestText(plat::WindowHandle replyWindow, std::string_view server, bool keep,
                            std::string_view path) {
  char window[16];
  // "%08llX" pads to at least eight upper-case digits: a handle 0x1A2B gives "00001A2B".
  std::snprintf(window, sizeof window, "%08llX",
                static_cast<unsigned long long>(static_cast<std::uintptr_t>(replyWindow)));
  std::string text = window;
  text += ' ';
  text += server;
  // No space follows the kind: keep with server "news:119" and path "C:\a.tmp" gives "00001A2B
  // news:119 2!C:\a.tmp".
  text += keep ? " 2!" : " 2";
  text += path;
  return text;
}

bool WriteMessageFile(const std::string& path, std::string_view mailId, std::string_view header) {
  {
    // Binary mode writes "\r\n" unchanged; trunc empties a file already at that path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << mailId << "\r\n";
    for (const std::string& line : SplitLines(header)) out << line << "\r\n";
    out.flush();
    // The scope closes the stream before RemoveFile, so the file is not open while being deleted.
    if (out) return true;
  }
  RemoveFile(path);
  return false;
}

void RequestOpenedBody(const std::string& mailId) {
  TOrvaneMain* main = MainObject();
  // No main object, an empty id or offline mode returns silently, with no report.
  if (main == nullptr || mailId.empty() || !main->Online()) return;
  // The status comes from the host's current mail header, not from `header`; only exactly "0"
  // after trimming goes on.
  if (Trim(CurrentMailHeader("X-Orvane-Status", kStatusBufferSize)) != "0") return;
  const std::string header = HostText(HostApi().VMA_GetHeader, mailId.c_str());
  const std::string server(Trim(CurrentMailHeader("X-Orvane-Server", kServerBufferSize)));
  const std::string messageId(Trim(CurrentMailHeader("Message-Id", kServerBufferSize)));
  if (server.empty()) {
    ReportNotRequested(messageId, "the message names no server");
    return;
  }
  // Declared before the file is written, so each return below deletes it.
  TPendingFiles pending;
  const std::string path = WriteTempMessageFile(pending, mailId, header);
  if (path.empty()) {
    ReportNotRequested(messageId, "cannot write the message file");
    return;
  }
  // keep is false, so the worker may drop this request for a newer one.
  if (!main->QueueRequest(BodyRequestText(main->Handle(), server, false, path))) {
    ReportNotRequested(messageId, "the request is too long");
    return;
  }
  // Only a queued request hands its file over to the worker.
  pending.Release();
}

void DownloadBodies(const std::string& folder, bool selectedOnly) {
  TOrvaneMain* main = MainObject();
  const TVelmoApi& api = HostApi();
  if (main == nullptr || folder.empty() || !api.VMA_GetNextMail) return;
  if (!main->Online()) {
    plat::MessageBox(HostWindows().main, LoadStr(kMsgPleaseGoOnline), LoadStr(kCaptionError),
                     plat::kMbOk | plat::kMbIconExclamation);
    return;
  }
  // Lets queued window messages be handled before the scan holds the thread.
  plat::ProcessMessages();
  std::vector<std::string> requests;
  TPendingFiles pending;
  {
    // The wait cursor lasts for the scan only and is gone before the confirmation box.
    plat::WaitCursor hourglass;
    char mail[kMailIdBufferSize] = {};
    // Each call returns the next position or a negative one at the end; selectedOnly becomes the
    // host's 1 or 0.
    for (int at = api.VMA_GetNextMail(kStartOfList, mail, kMailIdBufferSize, selectedOnly ? 1 : 0);
         at >= 0; at = api.VMA_GetNextMail(at, mail, kMailIdBufferSize, selectedOnly ? 1 : 0)) {
      // Forces termination even when the host filled the whole buffer.
      mail[kMailIdBufferSize - 1] = '\0';
      const std::string mailId(mail);
      const std::string header = HostText(api.VMA_GetHeader, mailId.c_str());
      const THeaderRouting routing = ReadHeaderRouting(header);
      if (!routing.WantsBody()) continue;
      const std::string path = WriteTempMessageFile(pending, mailId, header);
      // A file that cannot be written skips this message without a log line.
      if (path.empty()) continue;
      std::string request = BodyRequestText(main->Handle(), routing.server, true, path);
      if (request.size() > TRequestQueue::kMaxRequestChars) {
        // Cut short, the request would name another file: this message is
        // left as it is, and the log says why.
        pending.DropLast();
        AddConnectionLogLine("!!! body request too long for " + mailId);
        continue;
      }
      requests.push_back(std::move(request));
    }
  }
  if (requests.empty()) return;
  // The request count is the message's one number; if QueueRequests fails, Release is not called
  // and the files are removed too.
  const int answer = plat::MessageBox(
      HostWindows().main, FormatMsg(LoadStr(kMsgFetchBodies), {static_cast<int>(requests.size())}),
      LoadStr(kCaptionConfirm), plat::kMbYesNo | plat::kMbIconQuestion);
  // On No the files go with `pending`; queued, they are the worker's.
  if (answer == plat::kIdYes && main->QueueRequests(requests)) pending.Release();
}

}  // namespace orvane
