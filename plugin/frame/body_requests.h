// Body commands: the requests that ask the body download worker for the
// bodies of header-only messages (the message opened, or the selected or all
// messages of a folder), and the message files those requests name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace orvane {

// What a message's stored header says about its body: the routing server
// and whether the body is still missing.
struct THeaderRouting {
  std::optional<std::string> status;  // "X-Orvane-Status:" value, trimmed
  std::string server;                 // "X-Orvane-Server:" value, trimmed
  // The body is missing and there is a server to fetch it from.
  bool WantsBody() const { return status && *status == "0" && !server.empty(); }
};
// Reads the two routing fields from a header block. The names are matched as
// written (the gateway writes them so); a later line wins.
THeaderRouting ReadHeaderRouting(std::string_view header);

// The request text for the worker: `replyWindow` as 8 upper-case hexadecimal
// digits, the server, then "2" (or "2!" when `keep`: never dropped for a
// newer request) and the message file's path.
std::string BodyRequestText(plat::WindowHandle replyWindow, std::string_view server, bool keep,
                            std::string_view path);

// Writes a message file for the worker: the mail identifier, then every line
// of `header`, each ended by CR LF. True when the whole file was written;
// otherwise nothing is left behind.
bool WriteMessageFile(const std::string& path, std::string_view mailId, std::string_view header);

// Asks for the body of the message just opened, when online and the message
// is header-only ("X-Orvane-Status: 0"); the request may be dropped for a
// newer one. A message without a routing server, or whose request would not
// fit the queue, stays as it is: the status bar and the connection log say
// so, and no message file is left behind.
void RequestOpenedBody(const std::string& mailId);

// "Download Selected Body" / "Download All Body": asks, after confirming, for
// the bodies of the folder's header-only messages (the selected ones only,
// or all). Offline it says so and does nothing.
void DownloadBodies(const std::string& folder, bool selectedOnly);

}  // namespace orvane
