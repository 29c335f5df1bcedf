// Hook points between the gateway thread (TOrvaneThread) and the POP3
// gateway form that the gateway subsystem builds.
//
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/settings/news_settings.h"

namespace orvane {

// What the gateway form needs from the main object, handed over before the
// gateway thread starts so the thread never reads the main object itself.
struct TGatewayContext {
  plat::WindowHandle hostMainWindow = 0;    // owner of the gateway's message boxes
  plat::WindowHandle pluginMainWindow = 0;  // receives progress texts and worker control
  // The main object's settings as they are now (a copy taken under its lock),
  // so that a connection or poll uses what the user last accepted.
  std::function<TNewsSettings()> settings;
  std::function<bool()> online;  // the online mode, testable from any thread
};

// Called on the gateway thread: creates the gateway form on the calling
// thread and publishes it process-wide. Returns the form's window, to which
// the caller then posts "OrvaneUniqueMessage" with wParam = `port` and
// lParam = -1 (start listening); 0 when no form exists.
plat::WindowHandle CreateGatewayForm(const TGatewayContext& context);

// Called on the gateway thread when it is told to end: starts releasing the
// form (closes the listener and the connections). The form clears its
// process-wide reference when it is destroyed, at once or from a message
// that the gateway thread handles afterwards.
void ReleaseGatewayForm();

// True while the published gateway form exists.
bool GatewayFormAlive();

// Adds a line to the gateway form's connection log; nothing when no form
// exists. Any thread.
void AddConnectionLogLine(const std::string& line);

// A copy of the gateway form's connection log; empty when no form exists.
// Any thread.
std::vector<std::string> CopyConnectionLog();

// Posts "OrvaneUniqueMessage" (`port`, start listener) to the gateway form,
// whose thread then listens on `port` (nothing when it already does; message
// 65284 when the port is taken). False when no form exists.
bool RestartGatewayListener(std::uint32_t uniqueMessage, int port);

// The body download worker's NNTP session and request handling (owned by
// TOrvaneSockThread, used only on the worker thread after creation).
class TSockSession {
 public:
  virtual ~TSockSession() = default;
  // Runs one request text (reply window in hex, server text, kind
  // and payload).
  virtual void RunRequest(const std::string& request) = 0;
  // True while the NNTP connection is open.
  virtual bool Connected() const = 0;
  // Ends the NNTP conversation and closes the connection.
  virtual void Quit() = 0;
  // Callable from any thread: ends the running request's wait for the
  // server at once (the request then fails as a broken-off download).
  virtual void Cancel() = 0;
  // Callable from any thread, when the worker ends: as Cancel, and the
  // coming Quit closes the connection without waiting for the server.
  virtual void Shutdown() = 0;
};

// Called on the user-interface thread while the worker is prepared: the
// gateway's body download session, posting progress to `mainWindow`,
// logging to the gateway form's connection log, waiting at most `timeoutMs`
// for the server each time.
std::unique_ptr<TSockSession> CreateSockSession(plat::WindowHandle mainWindow, int timeoutMs);

}  // namespace orvane
