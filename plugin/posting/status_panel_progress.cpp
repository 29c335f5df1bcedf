/*
 * Mirrors a post's progress in the host's status panel. The constructor runs on the user-interface
 * thread: it creates a hidden window and shows the panel. Observer calls from the post thread are
 * sent as messages to that window, so Handle does the updates on the window's own thread. Each
 * panel handle that is 0 is skipped on its own.
 */
#include "plugin/posting/status_panel_progress.h"

#include <utility>

#include "platform/message_queue.h"
#include "platform/window.h"

namespace orvane::posting {
namespace {

// Two message numbers of the hidden window's own: one carries a log line, the other a pair of byte
// counts.
constexpr std::uint32_t kMsgLog = plat::kWmUser + 100;
constexpr std::uint32_t kMsgProgress = plat::kWmUser + 101;

struct ProgressValues {
  std::uint64_t sent;
  std::uint64_t total;
};

}  // namespace

TStatusPanelProgress::TStatusPanelProgress(const TStatusPanel& panel, std::string serverKey,
                                           std::uint64_t totalBytes,
                                           std::function<void(const std::string&)> log)
    : panel_(panel), serverKey_(std::move(serverKey)), log_(std::move(log)) {
  // The window procedure forwards to Handle, so this object must outlive the window; the
  // destructor destroys the window first.
  window_ = plat::CreateWindow("TOrvanePostProgress", 0,
                               [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam,
                                      plat::LParam lParam) { return Handle(msg, wParam, lParam); });
  if (panel_.panel) plat::ShowWindow(panel_.panel, plat::kSwShow);
  if (panel_.progress) {
    // Range and position are both in hundreds of bytes: 250000 bytes give a range of 2500, and
    // 120000 bytes sent set the position to 1200.
    plat::SendMessage(panel_.progress, plat::kPbmSetRange32, 0,
                      static_cast<plat::LParam>(totalBytes / 100));
    plat::SendMessage(panel_.progress, plat::kPbmSetPos, 0, 0);
  }
  if (panel_.caption) plat::SetWindowText(panel_.caption, "Posting...");
  if (panel_.detail) plat::SetWindowText(panel_.detail, "Connecting to " + serverKey_);
  if (panel_.panel) plat::InvalidateAndUpdate(panel_.panel);
}

TStatusPanelProgress::~TStatusPanelProgress() {
  if (window_) plat::DestroyWindow(window_);
  if (panel_.panel) plat::ShowWindow(panel_.panel, plat::kSwHide);
}

void TStatusPanelProgress::OnLog(const std::string& line) {
  // The address of the caller's string goes in lParam. This holds because a sent message returns
  // only after Handle has finished with it.
  if (window_) plat::SendMessage(window_, kMsgLog, 0, reinterpret_cast<plat::LParam>(&line));
}

void TStatusPanelProgress::OnProgress(std::uint64_t sent, std::uint64_t total) {
  ProgressValues values{sent, total};
  if (window_) {
    plat::SendMessage(window_, kMsgProgress, 0, reinterpret_cast<plat::LParam>(&values));
  }
}

// Returns 1 for its two messages and 0 for any other.
plat::LResult TStatusPanelProgress::Handle(std::uint32_t msg, plat::WParam, plat::LParam lParam) {
  if (msg == kMsgLog) {
    if (log_) log_(*reinterpret_cast<const std::string*>(lParam));
    return 1;
  }
  if (msg == kMsgProgress) {
    const auto* values = reinterpret_cast<const ProgressValues*>(lParam);
    ShowProgress(values->sent, values->total);
    return 1;
  }
  return 0;
}

void TStatusPanelProgress::ShowProgress(std::uint64_t sent, std::uint64_t total) {
  if (panel_.caption) plat::SetWindowText(panel_.caption, "Posting...");
  if (panel_.detail) {
    plat::SetWindowText(panel_.detail, std::to_string(sent) + "/" + std::to_string(total) +
                                           " Bytes, to " + serverKey_);
  }
  if (panel_.progress) {
    plat::SendMessage(panel_.progress, plat::kPbmSetPos, static_cast<plat::WParam>(sent / 100), 0);
  }
  if (panel_.panel) plat::InvalidateAndUpdate(panel_.panel);
}

}  // namespace orvane::posting
