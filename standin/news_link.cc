#include "standin/news_link.h"

#include <array>
#include <memory>

#include "platform/event.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/host.h"
#include "standin/text_util.h"

namespace standin {

namespace {

constexpr const char* kHandlerExport = "NewsProtocolHandler";
constexpr int kShowNormal = 1;

}  // namespace

void OpenNewsLink(Host& host, const std::string& url) {
  auto handler = reinterpret_cast<NewsProtocolHandler_t>(host.plugin().FindExport(kHandlerExport));
  if (handler == nullptr) {
    host.output().Error("link: the plug-in has no NewsProtocolHandler");
    return;
  }
  const std::shared_ptr<plat::Event> done = plat::Event::Create(true, false);
  plat::Thread thread;
  thread.Start([handler, url, done] {
    handler(0, 0, url.c_str(), kShowNormal);
    done->Set();
  });
  // The handler asks the plug-in's window on this thread whether it runs.
  const std::array<plat::Event*, 1> events{done.get()};
  while (plat::MsgWaitForEvents(events, -1) != 0) plat::ProcessMessages();
  thread.Join();
  host.output().Line("link handed " + EscapeField(url));
}

}  // namespace standin
