// The gateway thread's form: the POP3-NNTP gateway of plugin/gateway, set up
// with what the main object handed over. The body download worker's session
// is still a placeholder (see CreateSockSession).
#include "plugin/frame/gateway_hooks.h"

#include <utility>

#include "plugin/frame/VelmoAPI.h"
#include "plugin/frame/version_info.h"
#include "plugin/gateway/ini_state_section.h"
#include "plugin/gateway/protocol.h"

namespace orvane {

namespace {

// A host text copied at once, as every host text must be.
std::string HostText(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

class TNoSockSession final : public TSockSession {
 public:
  void RunRequest(const std::string&) override {}
  bool Connected() const override { return false; }
  void Quit() override {}
};

}  // namespace

plat::WindowHandle CreateGatewayForm(const TGatewayContext& context) {
  gateway::GatewayFormConfig config;
  config.host_main_window = context.hostMainWindow;
  config.plugin_main_window = context.pluginMainWindow;
  config.settings = [settings = context.settings] { return settings; };
  config.online = context.online;
  config.current_host_folder = [] {
    const TVelmoApi& host = HostApi();
    return host.VMA_GetCurrentFolder ? Trimmed(HostText(host.VMA_GetCurrentFolder()))
                                     : std::string();
  };
  config.read_news_folder = [](const std::string& folderId) -> std::optional<gateway::NewsFolder> {
    const TVelmoApi& host = HostApi();
    if (!host.VMA_GetDataFolder) return std::nullopt;
    const std::string path =
        gateway::FolderNewsIniPath(HostText(host.VMA_GetDataFolder()), folderId);
    if (path.empty()) return std::nullopt;
    return gateway::ReadNewsFolder(path);
  };
  return gateway::CreateProtocolForm(std::move(config));
}

void ReleaseGatewayForm() { gateway::ReleaseProtocolForm(); }

bool GatewayFormAlive() { return gateway::ProtocolForm() != nullptr; }

// NOT FILLED YET: the body download worker's session runs no request and
// never connects; the body download work supplies the real one.
std::unique_ptr<TSockSession> CreateSockSession(plat::WindowHandle) {
  return std::make_unique<TNoSockSession>();
}

}  // namespace orvane
