// TStatusPanelProgress: shows a post's progress in the host's status panel.
//
// Created on the host's user-interface thread, it shows the panel with
// "Posting..." and "Connecting to host:port" and hides it again when it is
// destroyed. As a TPostObserver it is called on the post thread: each call is
// handed to the user-interface thread through a hidden window of its own
// (a sent message, so the post thread waits until the panel is updated) and
// runs there while that thread waits for the post with a message pump. The
// post thread therefore never touches the host's windows itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"
#include "plugin/posting/post_observer.h"
#include "plugin/posting/posting_context.h"

namespace orvane::posting {

class TStatusPanelProgress : public TPostObserver {
 public:
  // `serverKey` is host ":" port; `totalBytes` the article's size; `log`
  // (may be empty) takes the protocol lines on the user-interface thread.
  TStatusPanelProgress(const TStatusPanel& panel, std::string serverKey, std::uint64_t totalBytes,
                       std::function<void(const std::string&)> log);
  ~TStatusPanelProgress() override;  // hides the panel
  TStatusPanelProgress(const TStatusPanelProgress&) = delete;
  TStatusPanelProgress& operator=(const TStatusPanelProgress&) = delete;

  void OnLog(const std::string& line) override;
  void OnProgress(std::uint64_t sent, std::uint64_t total) override;

 private:
  plat::LResult Handle(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
  void ShowProgress(std::uint64_t sent, std::uint64_t total);

  TStatusPanel panel_;
  std::string serverKey_;
  std::function<void(const std::string&)> log_;
  plat::WindowHandle window_ = 0;
};

}  // namespace orvane::posting
