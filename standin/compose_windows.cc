/*
 * Keeps the host's compose windows in opening order; the newest is the current one that the
 * commands act on. A window opened for a link is set up later, through a message posted to the
 * main window, while a window opened by command is set up at once. Plug-in callbacks may pump
 * messages and close windows, so methods save the handle and name before a callback and look the
 * window up again by handle afterwards. Send hands the completed text to the plug-in, keeps a mail
 * result in the mailbox's "!sent" folder and closes the window unless the post failed.
 */
#include "standin/compose_windows.h"

#include <chrono>

#include "platform/message_queue.h"
#include "standin/command.h"
#include "standin/compose_text.h"
#include "standin/file_util.h"
#include "standin/text_util.h"

namespace standin {

namespace {

constexpr std::string_view kMailtoScheme = "mailto:";

// The compose mode of a new message, and the mode VMC_OnOutgoing gets when a
// message goes to the outbox.
constexpr int kNewMessageMode = 0;
constexpr int kToOutboxMode = 0;

// VMC_OnSend's results.
constexpr int kSentAsMail = 0;
constexpr int kPostFailed = -1;

}  // namespace

ComposeWindows::ComposeWindows(Output* output, const DataFolder* data, const FolderView* view,
                               PluginLink* plugin, MainWindow* mainWindow)
    : output_(output), data_(data), view_(view), plugin_(plugin), mainWindow_(mainWindow) {}

void ComposeWindows::Attach() {
  // The handler gets the compose window handle in wParam and always returns 0; until this runs,
  // setUpMessage_ is still 0.
  setUpMessage_ = mainWindow_->AddMessage("VelmoStandinComposeSetUp",
                                          [this](plat::WParam wParam, plat::LParam) {
                                            SetUp(static_cast<plat::WindowHandle>(wParam));
                                            return plat::LResult{0};
                                          });
}

void ComposeWindows::CloseAll() { windows_.clear(); }

plat::WindowHandle ComposeWindows::OpenForLink(const std::string& url) {
  std::string to = url;
  // The comparison ignores case, so "MAILTO:a@b" also loses its scheme; a URL without the scheme
  // is kept whole.
  if (StartsWithNoCase(to, kMailtoScheme)) to.erase(0, kMailtoScheme.size());
  // Drops any query part: "mailto:a@b?subject=x" gives "a@b"; with no '?', find gives npos and
  // substr keeps all of it.
  to = to.substr(0, to.find('?'));
  ComposeWindow* compose = Add(kNewMessageMode, NewComposeText(to));
  if (compose == nullptr) return 0;
  output_->Line("compose window=" + compose->Name() + " url=" + EscapeField(url));
  // The plug-in sets the window up once its own call has returned.
  plat::PostMessage(mainWindow_->main(), setUpMessage_, compose->window(), 0);
  return compose->window();
}

std::string* ComposeWindows::Source(plat::WindowHandle window) {
  ComposeWindow* compose = Find(window);
  // Points into the window's own text, so edits through it change the message; it is valid only
  // until Close or CloseAll destroys that window.
  return compose != nullptr ? &compose->text() : nullptr;
}

void ComposeWindows::OpenForCommand(int mode, const std::string& parent) {
  std::string text = NewComposeText("");
  std::string parentId;
  if (!parent.empty()) {
    std::string folder, key, parentText;
    // When the split fails, the read is skipped and the check below reports the error; no window
    // opens then.
    Status s = data_->SplitMailId(parent, &folder, &key);
    parentId = folder + "?" + key;
    if (s.ok()) s = data_->ReadMessage(parentId, &parentText);
    if (!s.ok()) {
      output_->Error(s.message());
      return;
    }
    // The reply text replaces the blank new message and is given the normalised "folder?key"
    // identifier of the parent.
    text = ReplyComposeText(parentText, parentId);
  }
  ComposeWindow* compose = Add(mode, std::move(text));
  if (compose == nullptr) return;
  output_->Line("compose window=" + compose->Name() + " mode=" + std::to_string(mode) +
                " parent=" + EscapeField(parentId));
  // Set up right away, not through the posted message used for a link.
  SetUp(compose->window());
}

void ComposeWindows::Header(const std::string& name, const std::optional<std::string>& value) {
  ComposeWindow* compose = Current();
  if (compose == nullptr) return;
  std::string& text = compose->text();
  // With a value the header is set and nothing is reported; without one, the current value or "
  // absent" is reported.
  if (value) {
    text = SetHeaderField(text, name, *value);
    return;
  }
  const auto current = HeaderValue(text, name);
  output_->Line("header " + EscapeField(name) +
                (current ? "=" + EscapeField(*current) : std::string(" absent")));
}

void ComposeWindows::Body(const std::string& body) {
  ComposeWindow* compose = Current();
  if (compose != nullptr) compose->text() = ReplaceBody(compose->text(), body);
}

void ComposeWindows::BodyFile(const std::string& path) {
  ComposeWindow* compose = Current();
  if (compose == nullptr) return;
  std::string body;
  Status s = ReadWholeFile(path, &body);
  if (!s.ok()) {
    output_->Error(s.message());
    return;
  }
  compose->text() = ReplaceBody(compose->text(), body);
}

void ComposeWindows::Press(int button) {
  ComposeWindow* compose = Current();
  if (compose == nullptr) return;
  const plat::WindowHandle window = compose->window();
  // The name is saved first because the press may reach a hook that closes the window; the report
  // follows only while Find still sees the handle.
  const std::string name = compose->Name();
  compose->Press(button);
  if (Find(window) != nullptr) {
    output_->Line("pressed " + std::to_string(button) + " window=" + name);
  }
}

void ComposeWindows::Outbox() {
  ComposeWindow* compose = Current();
  if (compose == nullptr) return;
  const std::string name = compose->Name();
  // The outbox line is reported whatever the plug-in did, using the name saved before the call.
  plugin_->Outgoing(compose->window(), kToOutboxMode);
  output_->Line("outbox window=" + name);
}

void ComposeWindows::Send() {
  ComposeWindow* compose = Current();
  if (compose == nullptr) return;
  // The plug-in and the sent folder get this completed text; the Date uses the current time and
  // the Message-Id is new on each send.
  const std::string text = CompleteForSending(
      compose->text(), MailDate(std::chrono::system_clock::now()), NewMessageId());
  const plat::WindowHandle window = compose->window();
  // Copied before the call, since the window, and with it its mailbox, may be destroyed while the
  // plug-in runs.
  const std::string mailbox = compose->mailbox();
  const int result = plugin_->Send(text);
  // The plug-in pumped messages while it posted; look the window up again.
  compose = Find(window);
  if (result == kSentAsMail) {
    // Not news: the host sends it as mail, which here means keeping it.
    std::string mailId;
    // An empty mailbox means none was current when the window opened; the error is reported, but
    // the window still closes below.
    Status s = mailbox.empty()
                   ? Status::Error("no mailbox keeps the sent mail")
                   : data_->AddMessage(mailbox + "!sent" + DataFolder::Separator(), text, &mailId);
    if (s.ok()) {
      output_->Line("mailed " + EscapeField(mailId));
    } else {
      output_->Error(s.message());
    }
  }
  // Mailed or posted, the message has left the composer; a failed post stays.
  if (result != kPostFailed && compose != nullptr) Close(compose);
  output_->Line("sent result=" + std::to_string(result));
}

ComposeWindow* ComposeWindows::Add(int mode, std::string text) {
  // Each window takes the mailbox current at opening; its router forwards the command id and
  // window to the main window's RunCommand.
  auto compose = std::make_unique<ComposeWindow>(
      mode, view_->CurrentMailbox(), std::move(text), output_,
      [this](plat::WindowHandle window, int id) { return mainWindow_->RunCommand(id, window); });
  if (!compose->Open()) {
    output_->Error("cannot create a compose window");
    return nullptr;
  }
  // The menu builder runs only once Open succeeded; a builder set later does not reach windows
  // already open.
  if (buildMenu_) buildMenu_(compose->window());
  windows_.push_back(std::move(compose));
  // The pointer stays valid as the vector grows, because only the unique_ptrs move, not the
  // windows.
  return windows_.back().get();
}

ComposeWindow* ComposeWindows::Find(plat::WindowHandle window) {
  // Linear search by handle; a closed or unknown handle gives null.
  for (const auto& compose : windows_) {
    if (compose->window() == window) return compose.get();
  }
  return nullptr;
}

ComposeWindow* ComposeWindows::Current() {
  if (windows_.empty()) {
    output_->Error("no compose window is open");
    return nullptr;
  }
  // The newest window is current, so closing it makes the one opened before it current.
  return windows_.back().get();
}

void ComposeWindows::Close(ComposeWindow* compose) {
  // Matching is by pointer; an unknown pointer does nothing and reports nothing. Erasing destroys
  // the object and so its window.
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() != compose) continue;
    output_->Line("closed window=" + compose->Name());
    windows_.erase(it);
    return;
  }
}

void ComposeWindows::SetUp(plat::WindowHandle window) {
  ComposeWindow* compose = Find(window);
  if (compose == nullptr) return;
  const std::string name = compose->Name();
  // The name is taken before the call, because the plug-in may destroy the window while it runs.
  plugin_->OpenCompose(window, compose->mode());
  // The plug-in may have pumped messages meanwhile; the window may be gone.
  if (Find(window) != nullptr) output_->Line("composeready window=" + name);
}

std::string ComposeWindows::NewMessageId() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The millisecond count, a per-object counter that separates two ids made in the same
  // millisecond, and the main window handle make up the identifier.
  return "<velmo." + std::to_string(now) + "." + std::to_string(++messageIdCounter_) + "." +
         HexField(mainWindow_->main()) + "@standin.invalid>";
}

}  // namespace standin
