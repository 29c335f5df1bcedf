// TVelmoNewsHost: TNewsHost over the bound host API table.
#pragma once

#include <string>

#include "platform/types.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/posting/news_host.h"

namespace orvane {

class TVelmoNewsHost : public posting::TNewsHost {
 public:
  // `api` must stay bound for the life of this object; `mainWindow` is the
  // window whose status bar shows texts.
  TVelmoNewsHost(const TVelmoApi& api, plat::WindowHandle mainWindow)
      : api_(api), mainWindow_(mainWindow) {}

  std::string CurrentFolder() override;
  std::string DataFolder() override;
  std::string ComposeHeader(plat::WindowHandle compose, const std::string& field,
                            int bufferSize) override;
  void SetComposeHeader(plat::WindowHandle compose, const std::string& field,
                        const std::string& value) override;
  std::string MailHeader(const std::string& mailId) override;
  void SetStatusText(const std::string& text) override;

 private:
  const TVelmoApi& api_;
  plat::WindowHandle mainWindow_;
};

}  // namespace orvane
