// The gateway thread's form: the POP3-NNTP gateway of plugin/gateway, set up
// with what the main object handed over, and the body download worker's
// session from the same folder.
#include "plugin/frame/gateway_hooks.h"

#include <utility>

#include "platform/message_queue.h"

#include "plugin/frame/velmo_api_binding.h"
#include "plugin/gateway/body_download_session.h"
#include "plugin/gateway/ini_state_section.h"
#include "plugin/gateway/protocol.h"
#include "plugin/settings/password_cipher.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

using strings::Trim;

namespace {

// The worker's view of the gateway's body download session.
class TBodySockSession final : public TSockSession {
 public:
  // The configuration moves into the session; each override below forwards to it unchanged.
  explicit TBodySockSession(gateway::TBodyDownloadConfig config) : session_(std::move(config)) {}
  void RunRequest(const std::string& request) override { session_.RunRequest(request); }
  bool Connected() const override { return session_.Connected(); }
  void Quit() override { session_.Quit(); }
  void Cancel() override { session_.Cancel(); }
  void Shutdown() override { session_.Shutdown(); }

 private:
  gateway::TBodyDownloadSession session_;
};

}  // namespace

plat::WindowHandle CreateGatewayForm(const TGatewayContext& context) {
  gateway::GatewayFormConfig config;
  // Values are copied now; the callbacks below run later, on the gateway thread.
  config.host_main_window = context.hostMainWindow;
  config.plugin_main_window = context.pluginMainWindow;
  config.settings = context.settings;
  config.online = context.online;
  // Asks the host on each call, so it follows the folder the user is in.
  config.current_host_folder = [] {
    return std::string(Trim(HostText(HostApi().VMA_GetCurrentFolder)));
  };
  config.read_news_folder = [](const std::string& folderId) -> std::optional<gateway::NewsFolder> {
    // An unbound data-folder function or an empty path gives no news folder.
    if (!HostApi().VMA_GetDataFolder) return std::nullopt;
    const std::string path =
        gateway::FolderNewsIniPath(HostText(HostApi().VMA_GetDataFolder), folderId);
    if (path.empty()) return std::nullopt;
    return gateway::ReadNewsFolder(path);
  };
  return gateway::CreateProtocolForm(std::move(config));
}

void ReleaseGatewayForm() { gateway::ReleaseProtocolForm(); }

bool GatewayFormAlive() { return gateway::ProtocolForm() != nullptr; }

void AddConnectionLogLine(const std::string& line) {
  // The form is looked up on every call; with none the line is dropped.
  if (gateway::TOrvaneProtocolForm* form = gateway::ProtocolForm()) form->AddLog(line);
}

std::vector<std::string> CopyConnectionLog() {
  std::vector<std::string> lines;
  if (const gateway::TOrvaneProtocolForm* form = gateway::ProtocolForm()) form->CopyLog(lines);
  return lines;
}

bool RestartGatewayListener(std::uint32_t uniqueMessage, int port) {
  const gateway::TOrvaneProtocolForm* form = gateway::ProtocolForm();
  if (form == nullptr) return false;
  // The port travels in wParam and kStartListener in lParam; true only says the message was
  // posted.
  return plat::PostMessage(form->Window(), uniqueMessage, static_cast<plat::WParam>(port),
                           unique_message::kStartListener);
}

std::unique_ptr<TSockSession> CreateSockSession(plat::WindowHandle mainWindow, int timeoutMs) {
  gateway::TBodyDownloadConfig config;
  config.mainWindow = mainWindow;
  config.timeoutMs = timeoutMs;
  // Worker lines go to the same connection log and are dropped while no form exists.
  config.log = AddConnectionLogLine;
  // Credentials are looked up by server key each time the session asks.
  config.credentials = [](const std::string& serverKey, std::string& user, std::string& password) {
    // An undecodable stored password stays empty; the server's answer to the
    // login then tells the requester.
    LoadServerCredentials(serverKey, user, password);
  };
  return std::make_unique<TBodySockSession>(std::move(config));
}

}  // namespace orvane
