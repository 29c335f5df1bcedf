/*
 * Implements the news-host calls by forwarding each one to its entry in the bound host API table;
 * the compose-header and status-text calls do nothing when their entry is null.
 */
#include "plugin/frame/velmo_news_host.h"

#include <vector>

namespace orvane {

std::string TVelmoNewsHost::CurrentFolder() { return HostText(api_.VMA_GetCurrentFolder); }

std::string TVelmoNewsHost::DataFolder() { return HostText(api_.VMA_GetDataFolder); }

std::string TVelmoNewsHost::ComposeHeader(plat::WindowHandle compose, const std::string& field,
                                          int bufferSize) {
  // A null entry or a non-positive size gives an empty string. The buffer starts zero-filled, so a
  // host that writes nothing yields empty text.
  if (!api_.VMA_CompGetSpecifiedHeader || bufferSize <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
  api_.VMA_CompGetSpecifiedHeader(compose, field.c_str(), buffer.data(), bufferSize);
  // Forces a terminator in the last byte, so a host that fills the whole buffer gives at most
  // bufferSize - 1 characters.
  buffer.back() = '\0';
  return std::string(buffer.data());
}

void TVelmoNewsHost::SetComposeHeader(plat::WindowHandle compose, const std::string& field,
                                      const std::string& value) {
  if (api_.VMA_CompSetSpecifiedHeader) {
    api_.VMA_CompSetSpecifiedHeader(compose, field.c_str(), value.c_str());
  }
}

std::string TVelmoNewsHost::MailHeader(const std::string& mailId) {
  // The host owns the text: copied, never freed.
  return HostText(api_.VMA_GetHeader, mailId.c_str());
}

void TVelmoNewsHost::SetStatusText(const std::string& text) {
  if (api_.VMA_SetMessageText) api_.VMA_SetMessageText(mainWindow_, text.c_str());
}

}  // namespace orvane
