#include "standin/news_link.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/thread.h"
#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/host.h"
#include "standin/text_util.h"

namespace standin {

namespace {

constexpr const char* kHandlerExport = "NewsProtocolHandler";
constexpr int kShowNormal = 1;

// The hand-over threads: each ends once the export returns; they are joined
// when the host ends.
class LinkThreads {
 public:
  void Start(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::make_unique<plat::Thread>(std::move(body)));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<plat::Thread>> threads_;
};

LinkThreads& Threads() {
  static LinkThreads threads;
  return threads;
}

}  // namespace

void OpenNewsLink(Host& host, const std::string& url) {
  auto handler = reinterpret_cast<NewsProtocolHandler_t>(host.plugin().FindExport(kHandlerExport));
  if (handler == nullptr) {
    host.output().Error("link: the plug-in has no NewsProtocolHandler");
    return;
  }
  // The command returns at once: the user-interface thread answers the
  // handler's probe and then opens the link in its own loop, where dialogs
  // the link opens take the next input lines.
  Output* output = &host.output();
  Threads().Start([handler, url, output] {
    handler(0, 0, url.c_str(), kShowNormal);
    output->Line("link handed " + EscapeField(url));
  });
}

}  // namespace standin
