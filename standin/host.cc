#include "standin/host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/message_queue.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "standin/compose_text.h"
#include "standin/file_util.h"
#include "standin/inbox_filer.h"
#include "standin/socket_connection.h"
#include "standin/text_util.h"

namespace standin {

namespace {

// The host of this process, for the VMA_ exports, and the main window that
// the input reader posts to (it may read it before Start has finished).
std::atomic<Host*> gHost{nullptr};
std::atomic<plat::WindowHandle> gInputWindow{0};

// The host's settings in the registry (current user).
constexpr const char* kSettingsKey = "Software\\Norvale\\V2\\Settings";

constexpr int kConnectTimeoutMs = 30000;
// The gateway may collect articles for a long time before it answers LIST.
constexpr int kLineTimeoutMs = 300000;

std::string Hex(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

}  // namespace

struct Host::PollStore {
  const Pop3Message* message = nullptr;
  Status status;
};

Host::Host(Options options, Output* output)
    : options_(std::move(options)), output_(output), data_(options_.dataFolder) {
  gHost.store(this);
}

Host::~Host() {
  plat::SetMessageBoxAnswerer({});
  gInputWindow.store(0);
  gHost.store(nullptr);
  if (windows_.main != 0) plat::DestroyWindow(windows_.main);
}

Host* Host::Instance() { return gHost.load(); }

Status Host::Start() {
  std::error_code ec;
  if (!std::filesystem::is_directory(data_.root(), ec)) {
    return Status::Error("data folder does not exist: " + data_.root());
  }
  plat::registry::SetRegistryFile(data_.root() + "registry.dat");
  plat::registry::WriteString(plat::registry::Root::kCurrentUser, kSettingsKey, "DataDir",
                              data_.root());
  plat::SetMessageBoxAnswerer(
      [this](const plat::ShownMessageBox& box) { return AnswerMessageBox(box); });
  inputMessage_ = plat::RegisterWindowMessage("VelmoStandinInput");
  storeMessage_ = plat::RegisterWindowMessage("VelmoStandinPollStore");
  pollDoneMessage_ = plat::RegisterWindowMessage("VelmoStandinPollDone");
  Status s = CreateWindows();
  if (!s.ok()) return s;
  std::vector<std::string> mailboxes = data_.ListMailboxes();
  if (!mailboxes.empty()) {
    std::lock_guard lock(selectionMutex_);
    mailbox_ = mailboxes.front() + DataFolder::Separator();
    folder_ = data_.FolderExists(DataFolder::InboxOf(mailbox_)) ? DataFolder::InboxOf(mailbox_)
                                                                : mailbox_;
  }
  if (!options_.pluginPath.empty()) {
    s = LoadPlugin();
    if (!s.ok()) return s;
    onStart_();
  }
  started_ = true;
  output_->Line("ready");
  // Lines that arrived while starting are waiting; handle them now.
  plat::PostMessage(windows_.main, inputMessage_, 0, 0);
  return Status::OK();
}

Status Host::CreateWindows() {
  windows_.main = plat::CreateWindow("Velmo2MainFrame", 0,
                                     [this](plat::WindowHandle w, std::uint32_t m, plat::WParam wp,
                                            plat::LParam lp) { return MainProc(w, m, wp, lp); },
                                     "Velmo", {0, 0, 800, 600});
  if (windows_.main == 0) return Status::Error("cannot create the main window");
  const plat::WindowHandle main = windows_.main;
  auto quiet = [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) -> plat::LResult {
    return 0;
  };
  windows_.tree = plat::CreateWindow("Velmo2FolderTree", main, quiet, {}, {0, 0, 200, 560});
  windows_.list = plat::CreateWindow(
      "Velmo2MessageList", main,
      [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam) -> plat::LResult {
        if (m == plat::kWmTimer) output_->Line("listtimer " + std::to_string(wp));
        return 0;
      },
      {}, {200, 0, 800, 250});
  // The header bar of the message view: a label, the recipient text and an
  // edit line; the plug-in hangs its newsgroup pop-up on the second text.
  const plat::WindowHandle header =
      plat::CreateWindow("#32770", main, quiet, {}, {200, 250, 800, 280});
  plat::CreateWindow("Static", header, quiet, "To:", {0, 0, 40, 20});
  plat::CreateWindow("Static", header, quiet, "", {40, 0, 400, 20});
  plat::CreateWindow("Edit", header, quiet, "", {400, 0, 600, 20});
  windows_.view = plat::CreateWindow("Velmo2MessageView", main, quiet, {}, {200, 280, 800, 560});

  // The status bar: a panel with a progress bar and two texts.
  const plat::WindowHandle status =
      plat::CreateWindow("msctls_statusbar32", main, quiet, {}, {0, 560, 800, 600});
  const plat::WindowHandle panel = plat::CreateWindow("#32770", status, quiet, {}, {0, 0, 800, 40});
  progress_ = plat::CreateWindow(
      "msctls_progress32", panel,
      [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp,
             plat::LParam lp) -> plat::LResult {
        std::string what;
        plat::LResult result = 0;
        if (m == plat::kPbmSetRange) {
          progressLow_ = static_cast<long>(lp & 0xFFFF);
          progressHigh_ = static_cast<long>((lp >> 16) & 0xFFFF);
          what = "range=" + std::to_string(progressLow_) + ".." + std::to_string(progressHigh_);
        } else if (m == plat::kPbmSetRange32) {
          progressLow_ = static_cast<long>(static_cast<int>(wp));
          progressHigh_ = static_cast<long>(lp);
          what = "range=" + std::to_string(progressLow_) + ".." + std::to_string(progressHigh_);
        } else if (m == plat::kPbmSetPos) {
          result = progressPos_;
          progressPos_ = static_cast<long>(static_cast<int>(wp));
          what = "pos=" + std::to_string(progressPos_);
        } else {
          return 0;
        }
        output_->Line("progress " + what +
                      " caption=" + EscapeField(plat::GetWindowText(caption_)) +
                      " detail=" + EscapeField(plat::GetWindowText(detail_)));
        return result;
      },
      {}, {0, 0, 200, 20});
  auto textProc = [this](std::string name) {
    return [this, name](plat::WindowHandle w, std::uint32_t m, plat::WParam,
                        plat::LParam lp) -> plat::LResult {
      if (m != plat::kWmSetText) return 0;
      const char* text = reinterpret_cast<const char*>(lp);
      plat::SetWindowText(w, text != nullptr ? text : "");
      output_->Line("statustext " + name + " " + EscapeField(text != nullptr ? text : ""));
      return 1;
    };
  };
  caption_ = plat::CreateWindow("Static", panel, textProc("caption"), {}, {200, 0, 400, 20});
  detail_ = plat::CreateWindow("Static", panel, textProc("detail"), {}, {400, 0, 800, 20});
  if (windows_.tree == 0 || windows_.list == 0 || windows_.view == 0 || progress_ == 0 ||
      caption_ == 0 || detail_ == 0) {
    return Status::Error("cannot create the host's windows");
  }
  gInputWindow.store(windows_.main);
  return Status::OK();
}

Status Host::LoadPlugin() {
  std::string error;
  if (!plugin_.Load(options_.pluginPath, error)) {
    return Status::Error("cannot load the plug-in " + options_.pluginPath + ": " + error);
  }
  onStart_ = reinterpret_cast<VMC_OnStart_t>(plugin_.Find("VMC_OnStart"));
  onExit_ = reinterpret_cast<VMC_OnExit_t>(plugin_.Find("VMC_OnExit"));
  onOpenFolder_ = reinterpret_cast<VMC_OnOpenFolder_t>(plugin_.Find("VMC_OnOpenFolder"));
  onOpenMail_ = reinterpret_cast<VMC_OnOpenMail_t>(plugin_.Find("VMC_OnOpenMail"));
  onRetrieve_ = reinterpret_cast<VMC_OnRetrieve_t>(plugin_.Find("VMC_OnRetrieve"));
  onFinishRetrieve_ =
      reinterpret_cast<VMC_OnFinishRetrieve_t>(plugin_.Find("VMC_OnFinishRetrieve"));
  onOpenCompose_ = reinterpret_cast<VMC_OnOpenCompose_t>(plugin_.Find("VMC_OnOpenCompose"));
  onOutgoing_ = reinterpret_cast<VMC_OnOutgoing_t>(plugin_.Find("VMC_OnOutgoing"));
  onSend_ = reinterpret_cast<VMC_OnSend_t>(plugin_.Find("VMC_OnSend"));
  if (onStart_ == nullptr || onExit_ == nullptr) {
    plugin_.Unload();
    return Status::Error("the plug-in exports no VMC_OnStart / VMC_OnExit");
  }
  return Status::OK();
}

int Host::Run() {
  plat::Message message;
  while (plat::GetMessage(message)) {
    if (message.window != 0) plat::DispatchMessage(message);
  }
  {
    std::lock_guard lock(inputMutex_);
    inputClosed_ = true;
  }
  AbortPollAndWait();
  if (onExit_ != nullptr) onExit_();
  onExit_ = nullptr;
  gInputWindow.store(0);
  composes_.clear();  // before the plug-in goes: it may have hooked them
  plat::DestroyWindow(windows_.main);
  windows_ = Windows();
  plugin_.Unload();
  output_->Line("bye");
  return 0;
}

void Host::PostAbort() {
  abortRequested_.store(true);
  const plat::WindowHandle window = gInputWindow.load();
  if (window != 0) plat::PostMessage(window, inputMessage_, 0, 0);
}

void Host::PostInput(std::string line) {
  {
    std::lock_guard lock(inputMutex_);
    input_.push_back(std::move(line));
  }
  const plat::WindowHandle window = gInputWindow.load();
  if (window != 0) plat::PostMessage(window, inputMessage_, 0, 0);
}

plat::LResult Host::MainProc(plat::WindowHandle, std::uint32_t msg, plat::WParam wParam,
                             plat::LParam lParam) {
  if (msg == inputMessage_) {
    HandleInput();
  } else if (msg == storeMessage_) {
    auto* store = reinterpret_cast<PollStore*>(lParam);
    store->status = StoreReceived(*store->message);
    return 1;
  } else if (msg == pollDoneMessage_) {
    FinishPoll();
  } else if (msg == plat::kWmCommand) {
    output_->Line("wmcommand " + Hex(wParam & 0xFFFF));
  } else if (msg == plat::kWmUser + 1 && wParam != 0) {
    // A compose window opened by the plug-in: let the plug-in set it up.
    SetUpCompose(static_cast<plat::WindowHandle>(wParam));
  }
  return 0;
}

void Host::HandleInput() {
  if (!started_) return;
  if (abortRequested_.load()) {
    std::lock_guard lock(inputMutex_);
    if (!inputClosed_) plat::PostQuitMessage(0);
    inputClosed_ = true;
    return;
  }
  // A command that pumps messages (a post) must finish before the next one
  // runs; the loop below picks up what arrived meanwhile.
  if (executing_) return;
  executing_ = true;
  struct Done {
    bool* flag;
    ~Done() { *flag = false; }
  } done{&executing_};
  for (;;) {
    std::string line;
    {
      std::lock_guard lock(inputMutex_);
      if (input_.empty() || inputClosed_) return;
      line = std::move(input_.front());
      input_.pop_front();
    }
    Command command;
    Status s = ParseCommand(line, &command);
    if (!s.ok()) {
      Error(s.message());
      continue;
    }
    Execute(command);
  }
}

void Host::Execute(const Command& command) {
  switch (command.kind) {
    case Command::Kind::kNone:
      break;
    case Command::Kind::kPoll:
      StartPoll(command.argument);
      break;
    case Command::Kind::kSelectMailbox:
      SelectMailbox(command.argument);
      break;
    case Command::Kind::kSelectFolder:
      if (SelectFolder(command.argument) && onOpenFolder_ != nullptr) {
        onOpenFolder_(CurrentFolder().c_str());
      }
      break;
    case Command::Kind::kSelectMail:
      if (SelectMail(command.argument) && onOpenMail_ != nullptr) {
        onOpenMail_(CurrentMail().c_str());
      }
      break;
    case Command::Kind::kAnswer:
      answers_.Push(command.answers);
      break;
    case Command::Kind::kRun:
      RunRegistered(command.argument);
      break;
    case Command::Kind::kStatusBar:
      ReportStatusBar();
      break;
    case Command::Kind::kPlugInInfo:
      ReportPlugInInfo();
      break;
    case Command::Kind::kCompose:
      ComposeForCommand(command.number, command.argument);
      break;
    case Command::Kind::kHeaderGet:
    case Command::Kind::kHeaderSet:
    case Command::Kind::kBody:
    case Command::Kind::kBodyFile:
    case Command::Kind::kPress:
    case Command::Kind::kOutbox:
    case Command::Kind::kSend:
      if (ComposeWindow* compose = CurrentCompose()) {
        ExecuteOnCompose(command, compose);
      } else {
        Error("no compose window is open");
      }
      break;
    case Command::Kind::kRegistrySet:
      SetRegistryValue(command.argument, command.value);
      break;
    case Command::Kind::kQuit: {
      std::lock_guard lock(inputMutex_);
      inputClosed_ = true;
      // A running poll ends first; FinishPoll then ends the loop.
      if (poll_) {
        quitAfterPoll_ = true;
      } else {
        plat::PostQuitMessage(0);
      }
      break;
    }
  }
}

void Host::ReportStatusBar() {
  output_->Line("statusbar range=" + std::to_string(progressLow_) + ".." +
                std::to_string(progressHigh_) + " pos=" + std::to_string(progressPos_) +
                " caption=" + EscapeField(plat::GetWindowText(caption_)) +
                " detail=" + EscapeField(plat::GetWindowText(detail_)));
}

void Host::ReportPlugInInfo() {
  const auto info = reinterpret_cast<VMC_OnPlugInInfo_t>(plugin_.Find("VMC_OnPlugInInfo"));
  if (info == nullptr) {
    Error("no plug-in loaded");
    return;
  }
  // The record plus a guard, so that a plug-in writing past it is seen.
  std::array<char, kPlugInInfoSize + 16> record{};
  info(record.data());
  std::string line = "plugininfo";
  const char* const names[] = {"product", "company", "version", "description"};
  for (int i = 0; i < 4; ++i) {
    const char* field = record.data() + i * kPlugInInfoField;
    line += std::string(" ") + names[i] + "=" +
            EscapeField(std::string(field, strnlen(field, kPlugInInfoField)));
  }
  output_->Line(line);
}

void Host::Error(const std::string& text) { output_->Line("error " + EscapeField(text)); }

int Host::AnswerMessageBox(const plat::ShownMessageBox& box) {
  std::string note;
  const int answer = answers_.Answer(box.flags, &note);
  if (!note.empty()) Error(note);
  output_->Line(AnswerQueue::Describe(box.caption, box.text, box.flags, answer));
  return answer;
}

// --- Selection -----------------------------------------------------------

std::string Host::CurrentMailbox() const {
  std::lock_guard lock(selectionMutex_);
  return mailbox_;
}

std::string Host::CurrentFolder() const {
  std::lock_guard lock(selectionMutex_);
  return folder_;
}

std::string Host::CurrentMail() const {
  std::lock_guard lock(selectionMutex_);
  return mail_;
}

bool Host::SelectMailbox(const std::string& text) {
  std::string id;
  Status s = data_.MailboxId(text, &id);
  if (s.ok() && !data_.FolderExists(id)) s = Status::Error("no such mailbox: " + id);
  if (!s.ok()) {
    Error(s.message());
    return false;
  }
  {
    std::lock_guard lock(selectionMutex_);
    mailbox_ = id;
    folder_ = data_.FolderExists(DataFolder::InboxOf(id)) ? DataFolder::InboxOf(id) : id;
    mail_.clear();
    selectedMails_.clear();
  }
  output_->Line("selected mailbox " + EscapeField(id));
  return true;
}

bool Host::SelectFolder(const std::string& text) {
  std::string id;
  Status s = data_.FolderId(text, &id);
  if (s.ok() && !data_.FolderExists(id)) s = Status::Error("no such folder: " + id);
  if (!s.ok()) {
    Error(s.message());
    return false;
  }
  {
    std::lock_guard lock(selectionMutex_);
    mailbox_ = DataFolder::MailboxOf(id);
    folder_ = id;
    mail_.clear();
    selectedMails_.clear();
  }
  output_->Line("selected folder " + EscapeField(id));
  return true;
}

bool Host::SelectMail(const std::string& text) {
  std::string folder, key, source;
  Status s = data_.SplitMailId(text, &folder, &key);
  const std::string id = folder + "?" + key;
  if (s.ok()) s = data_.ReadMessage(id, &source);
  if (!s.ok()) {
    Error(s.message());
    return false;
  }
  {
    std::lock_guard lock(selectionMutex_);
    mailbox_ = DataFolder::MailboxOf(folder);
    folder_ = folder;
    mail_ = id;
    selectedMails_ = {id};
  }
  output_->Line("selected mail " + EscapeField(id));
  return true;
}

bool Host::SetMailSelected(const std::string& text, bool selected) {
  std::string folder, key;
  if (!data_.SplitMailId(text, &folder, &key).ok()) return false;
  const std::string id = folder + "?" + key;
  std::lock_guard lock(selectionMutex_);
  if (folder != folder_) return false;
  if (selected) {
    selectedMails_.insert(id);
  } else {
    selectedMails_.erase(id);
  }
  return true;
}

std::vector<std::string> Host::CurrentFolderMails() const {
  std::vector<std::string> mails;
  const std::string folder = CurrentFolder();
  if (!folder.empty()) data_.ListMails(folder, &mails);
  return mails;
}

bool Host::IsMailSelected(const std::string& id) const {
  std::lock_guard lock(selectionMutex_);
  return selectedMails_.count(id) != 0;
}

void Host::ShowStatusText(const std::string& text) { output_->Line("status " + EscapeField(text)); }

// --- Commands ------------------------------------------------------------

bool Host::RunHostCommand(const std::string& name) {
  output_->Line("command " + EscapeField(name));
  if (name == "ReceiveNew") {
    const std::string mailbox = CurrentMailbox();
    if (!mailbox.empty() && !poll_) StartPoll(mailbox);
    return true;
  }
  return name == "Compose" || name == "Reply" || name == "FilteringMgr";
}

int Host::RegisterCommand(const std::string& caption, int menuType, VmaCommandProc proc) {
  if (commands_.size() >= 0x1000) return 0;
  RegisteredCommand command;
  command.id = 0xA000 + static_cast<int>(commands_.size());
  command.caption = caption;
  command.menuType = menuType;
  command.proc = proc;
  commands_.push_back(command);
  output_->Line("registered id=" + Hex(command.id) + " type=" + std::to_string(menuType) +
                " caption=" + EscapeField(caption));
  return command.id;
}

bool Host::RegisterUpdate(int commandId, VmaUpdateProc proc) {
  for (RegisteredCommand& command : commands_) {
    if (command.id == commandId) {
      command.update = proc;
      return true;
    }
  }
  return false;
}

void Host::RunRegistered(const std::string& caption) {
  for (const RegisteredCommand& command : commands_) {
    if (command.caption != caption) continue;
    if (command.update != nullptr &&
        command.update(windows_.main, static_cast<VmaParam>(command.id)) == 1) {
      Error("command is disabled: " + caption);
      return;
    }
    if (command.proc != nullptr) command.proc(windows_.main, static_cast<VmaParam>(command.id));
    return;
  }
  Error("no registered command: " + caption);
}

// --- Temporary files and compose windows ---------------------------------

std::string Host::TempFolder() const {
  const std::string folder = data_.root() + "temp" + DataFolder::Separator();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string Host::NewTempFileName(const std::string& extension) {
  const std::string folder = TempFolder();
  std::string ext;
  for (char c : extension) {
    if (std::isalnum(static_cast<unsigned char>(c))) ext += c;
  }
  if (ext.empty()) ext = "tmp";
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "vt%06u.", ++tempCounter_);
    const std::string path = folder + name + ext;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

plat::WindowHandle Host::OpenCompose(const std::string& url) {
  std::string to = url;
  if (StartsWithNoCase(to, "mailto:")) to.erase(0, 7);
  to = to.substr(0, to.find('?'));
  ComposeWindow* compose = AddCompose(0, NewComposeText(to));
  if (compose == nullptr) return 0;
  output_->Line("compose window=" + compose->Name() + " url=" + EscapeField(url));
  plat::PostMessage(windows_.main, plat::kWmUser + 1, compose->window(), 0);
  return compose->window();
}

std::string* Host::ComposeSource(plat::WindowHandle window) {
  ComposeWindow* compose = FindCompose(window);
  return compose != nullptr ? &compose->text() : nullptr;
}

ComposeWindow* Host::AddCompose(int mode, std::string text) {
  auto compose = std::make_unique<ComposeWindow>(mode, CurrentMailbox(), std::move(text), output_);
  if (!compose->Open()) {
    Error("cannot create a compose window");
    return nullptr;
  }
  composes_.push_back(std::move(compose));
  return composes_.back().get();
}

ComposeWindow* Host::FindCompose(plat::WindowHandle window) {
  for (const auto& compose : composes_) {
    if (compose->window() == window) return compose.get();
  }
  return nullptr;
}

ComposeWindow* Host::CurrentCompose() {
  return composes_.empty() ? nullptr : composes_.back().get();
}

void Host::CloseCompose(ComposeWindow* compose) {
  for (auto it = composes_.begin(); it != composes_.end(); ++it) {
    if (it->get() != compose) continue;
    output_->Line("closed window=" + compose->Name());
    composes_.erase(it);
    return;
  }
}

void Host::SetUpCompose(plat::WindowHandle window) {
  ComposeWindow* compose = FindCompose(window);
  if (compose == nullptr) return;
  if (onOpenCompose_ != nullptr) onOpenCompose_(window, compose->mode());
  // The plug-in may have pumped messages meanwhile; the window may be gone.
  if (FindCompose(window) != nullptr) output_->Line("composeready window=" + compose->Name());
}

void Host::ComposeForCommand(int mode, const std::string& parent) {
  std::string text = NewComposeText("");
  std::string parentId;
  if (!parent.empty()) {
    std::string folder, key, parentText;
    Status s = data_.SplitMailId(parent, &folder, &key);
    parentId = folder + "?" + key;
    if (s.ok()) s = data_.ReadMessage(parentId, &parentText);
    if (!s.ok()) {
      Error(s.message());
      return;
    }
    text = ReplyComposeText(parentText, parentId);
  }
  ComposeWindow* compose = AddCompose(mode, std::move(text));
  if (compose == nullptr) return;
  output_->Line("compose window=" + compose->Name() + " mode=" + std::to_string(mode) +
                " parent=" + EscapeField(parentId));
  SetUpCompose(compose->window());
}

void Host::ExecuteOnCompose(const Command& command, ComposeWindow* compose) {
  std::string& text = compose->text();
  switch (command.kind) {
    case Command::Kind::kHeaderGet: {
      const auto value = HeaderValue(text, command.argument);
      output_->Line("header " + EscapeField(command.argument) +
                    (value ? "=" + EscapeField(*value) : std::string(" absent")));
      break;
    }
    case Command::Kind::kHeaderSet:
      text = SetHeaderField(text, command.argument, command.value);
      break;
    case Command::Kind::kBody:
      text = ReplaceBody(text, command.argument);
      break;
    case Command::Kind::kBodyFile: {
      std::string body;
      Status s = ReadWholeFile(command.argument, &body);
      if (!s.ok()) {
        Error(s.message());
        break;
      }
      text = ReplaceBody(text, body);
      break;
    }
    case Command::Kind::kPress: {
      const plat::WindowHandle window = compose->window();
      const std::string name = compose->Name();
      compose->Press(command.number);
      if (FindCompose(window) != nullptr) {
        output_->Line("pressed " + std::to_string(command.number) + " window=" + name);
      }
      break;
    }
    case Command::Kind::kOutbox:
      if (onOutgoing_ != nullptr) onOutgoing_(compose->window(), 0);
      output_->Line("outbox window=" + compose->Name());
      break;
    case Command::Kind::kSend:
      SendCompose(compose);
      break;
    default:
      break;
  }
}

void Host::SendCompose(ComposeWindow* compose) {
  const std::string text = CompleteForSending(
      compose->text(), MailDate(std::chrono::system_clock::now()), NewMessageId());
  const plat::WindowHandle window = compose->window();
  const int result = onSend_ != nullptr ? onSend_(text.c_str()) : 0;
  // The plug-in pumped messages while it posted; look the window up again.
  compose = FindCompose(window);
  if (result == 0) {
    // Not news: the host sends it as mail, which here means keeping it.
    const std::string mailbox = compose != nullptr ? compose->mailbox() : CurrentMailbox();
    std::string mailId;
    Status s = mailbox.empty()
                   ? Status::Error("no mailbox keeps the sent mail")
                   : data_.AddMessage(mailbox + "!sent" + DataFolder::Separator(), text, &mailId);
    if (s.ok()) {
      output_->Line("mailed " + EscapeField(mailId));
    } else {
      Error(s.message());
    }
  }
  // Mailed or posted, the message has left the composer; a failed post stays.
  if (result != -1 && compose != nullptr) CloseCompose(compose);
  output_->Line("sent result=" + std::to_string(result));
}

std::string Host::NewMessageId() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return "<velmo." + std::to_string(now) + "." + std::to_string(++messageIdCounter_) + "." +
         Hex(windows_.main) + "@standin.invalid>";
}

void Host::SetRegistryValue(const std::string& name, const std::string& value) {
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  const bool isNumber = error == std::errc() && end == value.data() + value.size();
  const bool written = isNumber ? plat::registry::WriteDword(plat::registry::Root::kCurrentUser,
                                                             kSettingsKey, name, number)
                                : plat::registry::WriteString(plat::registry::Root::kCurrentUser,
                                                              kSettingsKey, name, value);
  if (written) {
    output_->Line("registry " + EscapeField(name) + "=" + EscapeField(value));
  } else {
    Error("cannot write the registry value " + name);
  }
}

// --- Poll ----------------------------------------------------------------

void Host::StartPoll(const std::string& mailbox) {
  if (poll_) {
    Error("a poll is running already");
    return;
  }
  std::string id;
  Status s = data_.MailboxId(mailbox, &id);
  if (s.ok() && !data_.FolderExists(id)) s = Status::Error("no such mailbox: " + id);
  MailboxAccount account;
  if (s.ok()) s = data_.ReadAccount(id, &account);
  std::set<std::string> known;
  if (s.ok()) s = data_.LoadUidls(id, &known);
  if (!s.ok()) {
    output_->Line("poll " + EscapeField(id.empty() ? mailbox : id) +
                  " failed received=0 error=" + EscapeField(s.message()));
    return;
  }
  {
    std::lock_guard lock(connectionMutex_);
    abortPoll_ = false;
  }
  poll_ = std::make_unique<Poll>();
  poll_->mailboxId = id;
  poll_->done = plat::Event::Create(true, false);
  Poll* poll = poll_.get();
  poll_->thread.Start([this, poll, account, known = std::move(known)]() mutable {
    PollWorker(poll, std::move(account), std::move(known));
  });
}

void Host::PollWorker(Poll* poll, MailboxAccount account, std::set<std::string> known) {
  auto connection = std::make_unique<SocketConnection>(kLineTimeoutMs);
  Status s;
  {
    std::lock_guard lock(connectionMutex_);
    if (abortPoll_) s = Status::Error("aborted");
    connection_ = connection.get();
  }
  Pop3Outcome outcome;
  if (s.ok()) s = connection->Open(account.server, account.port, kConnectTimeoutMs);
  if (s.ok()) {
    Pop3Client client(connection.get(), [this](std::string_view dir, std::string_view line) {
      output_->Line("pop3 " + std::string(dir) + " " + EscapeField(line));
    });
    s = client.Poll(
        {account.user, account.password}, known,
        [this](const Pop3Message& message) {
          PollStore store;
          store.message = &message;
          if (plat::SendMessage(windows_.main, storeMessage_, 0,
                                reinterpret_cast<plat::LParam>(&store)) != 1) {
            return Status::Error("the host has gone");
          }
          return store.status;
        },
        &outcome);
  }
  {
    std::lock_guard lock(connectionMutex_);
    connection_ = nullptr;
  }
  connection.reset();
  poll->status = s;
  poll->outcome = outcome;
  poll->done->Set();
  plat::PostMessage(windows_.main, pollDoneMessage_, 0, 0);
}

Status Host::StoreReceived(const Pop3Message& message) {
  if (!poll_) return Status::Error("no poll");
  std::string mailId;
  Status s = data_.AddMessage(DataFolder::InboxOf(poll_->mailboxId), message.text, &mailId);
  if (!s.ok()) return s;
  poll_->received.push_back(mailId);
  output_->Line("received " + EscapeField(mailId));
  if (!message.uidl.empty()) {
    s = data_.AddUidl(poll_->mailboxId, message.uidl);
    if (!s.ok()) return Status::Error("stored as " + mailId + " but UIDL not kept: " + s.message());
  }
  if (onRetrieve_ != nullptr) onRetrieve_(message.text.c_str(), mailId.c_str());
  return Status::OK();
}

void Host::FinishPoll() {
  if (!poll_ || !poll_->done->Wait(0)) return;
  poll_->thread.Join();
  std::unique_ptr<Poll> poll = std::move(poll_);
  int filed = 0;
  {
    std::vector<FilingResult> results;
    Status s = FileMessages(data_, poll->mailboxId, poll->received, &results);
    if (!s.ok()) Error("filing: " + s.message());
    for (const FilingResult& result : results) {
      if (result.moved) {
        ++filed;
        output_->Line("filed " + EscapeField(result.mailId));
      } else if (!result.status.ok()) {
        Error("cannot file " + result.mailId + ": " + result.status.message());
      }
    }
    if (onFinishRetrieve_ != nullptr) onFinishRetrieve_(static_cast<int>(poll->received.size()));
  }
  const std::string counts = " listed=" + std::to_string(poll->outcome.listed) +
                             " skipped=" + std::to_string(poll->outcome.skipped) +
                             " received=" + std::to_string(poll->received.size()) +
                             " filed=" + std::to_string(filed);
  if (poll->status.ok()) {
    output_->Line("poll " + EscapeField(poll->mailboxId) + " ok" + counts);
  } else {
    output_->Line("poll " + EscapeField(poll->mailboxId) + " failed" + counts +
                  " error=" + EscapeField(poll->status.message()));
  }
  if (quitAfterPoll_) {
    quitAfterPoll_ = false;
    plat::PostQuitMessage(0);
  }
}

void Host::AbortPollAndWait() {
  if (!poll_) return;
  {
    std::lock_guard lock(connectionMutex_);
    abortPoll_ = true;
    if (connection_ != nullptr) connection_->Close();
  }
  // The worker may be sending us a message: keep pumping until it is done.
  plat::Event* done[] = {poll_->done.get()};
  while (!poll_->done->Wait(0)) {
    if (plat::MsgWaitForEvents(done, -1) == 1) {
      plat::Message message;
      while (plat::PeekMessage(message)) {
        if (message.window != 0 && message.msg != plat::kWmQuit) plat::DispatchMessage(message);
      }
    }
  }
  FinishPoll();
}

}  // namespace standin
