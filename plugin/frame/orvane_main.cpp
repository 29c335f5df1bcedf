#include "plugin/frame/orvane_main.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/atom.h"
#include "platform/message_queue.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "plugin/frame/article_commands.h"
#include "plugin/frame/later_parts.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/upgrade.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

using strings::Trim;

namespace {

constexpr std::uintptr_t kTimerId = 1;
constexpr unsigned kTimerIntervalMs = 5000;

// Atom texts are at most 255 characters; the receiver reads at most 256.
constexpr int kAtomReadChars = 256;

// Reads the atom's text, trimmed, and deletes the atom: the receiver of an
// atom always deletes it.
std::string TakeAtomText(plat::WParam atom) {
  const auto id = static_cast<plat::Atom>(atom);
  std::string text(Trim(plat::GlobalGetAtomName(id, kAtomReadChars)));
  plat::GlobalDeleteAtom(id);
  return text;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool HasChildOfClass(plat::WindowHandle parent, std::string_view className) {
  return plat::FindChild(parent, 0, className) != 0;
}

bool IsHeaderBar(plat::WindowHandle window) {
  const std::string className = plat::GetClassName(window);
  return !className.empty() && className[0] == '#' && HasChildOfClass(window, "Static") &&
         HasChildOfClass(window, "Edit");
}

plat::WindowHandle AnchorOf(plat::WindowHandle headerBar) {
  const plat::WindowHandle first = plat::FindChild(headerBar, 0, "Static");
  return first == 0 ? 0 : plat::FindChild(headerBar, first, "Static");
}

plat::WindowHandle HeaderBarAmongChildren(plat::WindowHandle parent) {
  if (parent == 0) return 0;
  for (plat::WindowHandle w = plat::FirstChild(parent); w != 0; w = plat::NextSibling(w)) {
    if (IsHeaderBar(w)) return w;
  }
  return 0;
}

}  // namespace

posting::TStatusPanel FindStatusHandles(plat::WindowHandle hostMainWindow) {
  posting::TStatusPanel status;
  if (hostMainWindow == 0) return status;
  const plat::WindowHandle bar = plat::FindChild(hostMainWindow, 0, "msctls_Statusbar32");
  if (bar == 0) return status;
  status.panel = plat::FindChild(bar, 0, "#32770");
  if (status.panel == 0) return status;
  status.progress = plat::FindChild(status.panel, 0, "msctls_progress32");
  status.caption = plat::FindChild(status.panel, 0, "Static");
  if (status.caption != 0) status.detail = plat::NextSibling(status.caption);
  return status;
}

plat::WindowHandle FindGroupPopupAnchor(const THostWindows& host) {
  plat::WindowHandle bar = 0;
  if (host.messageList != 0) {
    for (plat::WindowHandle w = plat::NextSibling(host.messageList); w != 0 && bar == 0;
         w = plat::NextSibling(w)) {
      if (IsHeaderBar(w)) bar = w;
    }
  }
  const plat::WindowHandle frame =
      host.main == 0 ? 0 : plat::FindChild(host.main, 0, "AfxMDIFrame42s");
  if (bar == 0) bar = HeaderBarAmongChildren(frame);
  if (bar == 0 && frame != 0)
    bar = HeaderBarAmongChildren(plat::FindChild(frame, 0, "AfxMDIFrame42s"));
  return bar == 0 ? 0 : AnchorOf(bar);
}

TOrvaneMain::TOrvaneMain(const THostWindows& host, int versionNumber)
    : host_(host), versionNumber_(versionNumber) {
  // Dialogs of the user-interface thread belong to the host main window.
  SetDialogOwnerWindow(host_.main);
  helpFile_ = SettingsFolder() + LoadStr(kStrHelpFile);

  onlineEvent_ = plat::Event::Create(true, false);
  const TNewsSettingsLoad loaded = LoadNewsSettings(SettingsPath());
  settings_ = loaded.settings;
  settingsCell_ = std::make_shared<TSettingsCell>(settings_);
  SetOnline(settings_.Online);
  SetDebugLevel(settings_.Debug);
  upgradePending_ = loaded.upgradePending;

  status_ = FindStatusHandles(host_.main);
  protocolAbortEvent_ = plat::Event::Create(true, false, kProtocolAbortEventName);
  uniqueMessage_ = plat::RegisterWindowMessage(unique_message::kName);
  gatewayThread_ = std::make_unique<TOrvaneThread>(host_.main, settings_.Pop3, uniqueMessage_);

  sockEvent_ = plat::Event::Create(false, false, kSockEventName);
  timerEvent_ = plat::Event::Create(false, false, kTimerEventName);
  asyncAbortEvent_ = plat::Event::Create(false, false, kAsyncAbortEventName);

  SetHostDialogState(kHostDialogIdle);

  // The window has no size and is never shown; NewsProtocolHandler finds it
  // by its class name under the host main window.
  handle_ = plat::CreateWindow(kMainWindowClass, host_.main,
                               [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam,
                                      plat::LParam lParam) -> plat::LResult {
                                 // Called from the host's message loop: nothing may
                                 // be thrown into it.
                                 try {
                                   return WindowProc(msg, wParam, lParam);
                                 } catch (...) {
                                   return 0;
                                 }
                               });

  // The worker posts its results to the window, so it is made once the
  // window exists.
  sockWorker_ = std::make_unique<TOrvaneSockThread>(requestQueue_, sockEvent_, timerEvent_,
                                                    asyncAbortEvent_, handle_, SockTimeoutMs());
  EnableTimer(true);

  TGatewayContext gateway;
  gateway.pluginMainWindow = handle_;
  gateway.settings = [cell = settingsCell_] { return cell->Snapshot(); };
  gateway.online = [online = onlineEvent_] { return online->Wait(0); };
  gatewayThread_->SetGatewayContext(std::move(gateway));

  const bool gatewayRuns = gatewayThread_->Resume();
  sockWorker_->Resume();
  // The host may poll as soon as start-up returns.
  if (gatewayRuns) gatewayThread_->WaitUntilListening();

  if (upgradePending_ && handle_ != 0) {
    plat::PostMessage(handle_, uniqueMessage_, unique_message::AsWParam(unique_message::kUpgrade),
                      unique_message::kUpgrade);
  }
}

void TOrvaneMain::ApplySettings(const TNewsSettings& settings) {
  settings_ = settings;
  settingsCell_->Store(settings_);
}

TOrvaneMain::~TOrvaneMain() {
  // From here on the gateway may not start a new worker.
  closing_ = true;
  plat::ProcessMessages();

  // A settings file that cannot be written keeps its old contents; at exit
  // there is nobody left to tell.
  SaveNewsSettings(SettingsPath(), settings_, versionNumber_, Online());
  groupPopupList_.clear();

  StopSockWorker();
  EnableTimer(false);
  plat::ProcessMessages();

  requestQueue_.Clear();

  // The gateway thread may still send messages to this window while it
  // ends; WaitFor handles them.
  gatewayThread_->Terminate();
  gatewayThread_->WaitFor();
  gatewayThread_.reset();

  sockEvent_.reset();
  timerEvent_.reset();
  asyncAbortEvent_.reset();
  protocolAbortEvent_.reset();
  subscribeChoices_.clear();
  onlineEvent_.reset();
  if (handle_ != 0) plat::DestroyWindow(handle_);
  handle_ = 0;
}

void TOrvaneMain::SetOnline(bool online) {
  if (online) {
    onlineEvent_->Set();
  } else {
    onlineEvent_->Reset();
  }
}

bool TOrvaneMain::QueueRequest(std::string_view request) {
  if (!requestQueue_.Append(request)) return false;
  if (sockEvent_) sockEvent_->Set();
  return true;
}

bool TOrvaneMain::QueueRequests(const std::vector<std::string>& requests) {
  if (!requestQueue_.AppendAll(requests)) return false;
  if (sockEvent_) sockEvent_->Set();
  return true;
}

void TOrvaneMain::AbortBodyDownload() {
  if (sockWorker_) {
    sockWorker_->Abort();
  } else if (asyncAbortEvent_) {
    asyncAbortEvent_->Set();
  }
}

int TOrvaneMain::SockTimeoutMs() const {
  constexpr int kMsPerSecond = 1000;
  // A hand-edited value of 0 or less would make every wait fail at once.
  const int seconds = settings_.Timeout > 0 ? settings_.Timeout : TNewsSettings{}.Timeout;
  return seconds * kMsPerSecond;
}

void TOrvaneMain::EnableTimer(bool enabled) {
  if (enabled == timerEnabled_ || handle_ == 0) return;
  timerEnabled_ = enabled;
  if (enabled) {
    plat::SetTimer(handle_, kTimerId, kTimerIntervalMs);
  } else {
    plat::KillTimer(handle_, kTimerId);
  }
}

void TOrvaneMain::StartSockWorker() {
  if (!sockWorker_ && !closing_) {
    sockWorker_ = std::make_unique<TOrvaneSockThread>(requestQueue_, sockEvent_, timerEvent_,
                                                      asyncAbortEvent_, handle_, SockTimeoutMs());
    sockWorker_->Resume();
  }
  EnableTimer(!closing_);
}

void TOrvaneMain::StopSockWorker() {
  EnableTimer(false);
  if (!sockWorker_) return;
  sockWorker_->Stop();
  sockWorker_.reset();
}

// The own window answers only "OrvaneUniqueMessage" and kWmCommand; the
// timer's ticks are the timer's own and only wake the body download worker.
// Everything else is dropped with result 0.
plat::LResult TOrvaneMain::WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
  if (msg == uniqueMessage_ && uniqueMessage_ != 0) return OnUniqueMessage(wParam, lParam);
  if (msg == plat::kWmTimer && wParam == kTimerId) {
    if (timerEvent_) timerEvent_->Set();
    return 0;
  }
  if (msg == plat::kWmCommand) {
    const std::intptr_t item = unique_message::SignedWParam(wParam);
    if (item >= 0 && item < static_cast<std::intptr_t>(groupPopupList_.size())) {
      GroupPopupChosen(static_cast<int>(item & 0xFFFF));
      groupPopupList_.clear();
    }
  }
  return 0;
}

// Actions by argument pair (plugin/strings/unique_message.h):
//   kProbe / kProbe             probe from a second process: kProbeAnswer;
//   kUpgrade / kUpgrade         the upgrade of older files, queued at start-up;
//   kSockWorker / start, stop   the gateway starts or stops the body download
//                               worker: kSockWorkerAnswer;
//   atom / kLink                a news link handed over by a second process;
//   atom / kStatusText          a progress or log text for the host's status bar;
//   atom / kWorkerRequest       a request for the body download worker;
//   0 / kGroupPopup             open the newsgroup pop-up;
//   atom / kFinishedRequest     a finished body download (path of the message file).
// Any other pair is ignored with 0.
plat::LResult TOrvaneMain::OnUniqueMessage(plat::WParam wParam, plat::LParam lParam) {
  using namespace unique_message;
  const std::intptr_t w = SignedWParam(wParam);
  if (w == kProbe && lParam == kProbe) return kProbeAnswer;
  if (w == kUpgrade && lParam == kUpgrade) {
    RunUpgradeStep(SettingsPath());
    return 0;
  }
  if (w == kSockWorker) {
    if (lParam == kSockWorkerStart) {
      StartSockWorker();
      return kSockWorkerAnswer;
    }
    if (lParam == kSockWorkerStop) {
      StopSockWorker();
      return kSockWorkerAnswer;
    }
    return 0;
  }
  switch (lParam) {
    case kLink:
      if (wParam != 0) OpenLink(wParam);
      break;
    case kStatusText:
      ShowStatusText(wParam);
      break;
    case kWorkerRequest:
      AcceptRequest(wParam);
      break;
    case kGroupPopup:
      if (wParam == 0) OpenGroupPopup();
      break;
    case kFinishedRequest:
      AcceptFinishedRequest(wParam);
      break;
    default:
      break;
  }
  return 0;
}

void TOrvaneMain::OpenLink(plat::WParam atom) {
  if (plat::IsIconic(host_.main)) plat::ShowWindow(host_.main, plat::kSwRestore);
  plat::SetForegroundWindow(host_.main);
  OpenNewsLink(TakeAtomText(atom));
}

void TOrvaneMain::ShowStatusText(plat::WParam atom) {
  const std::string text = TakeAtomText(atom);
  if (HostApi().VMA_SetMessageText) HostApi().VMA_SetMessageText(host_.main, text.c_str());
}

void TOrvaneMain::AcceptRequest(plat::WParam atom) {
  const auto id = static_cast<plat::Atom>(atom);
  std::string request = plat::GlobalGetAtomName(id, kAtomReadChars);
  plat::GlobalDeleteAtom(id);
  // Offline the request is dropped without notice.
  if (!Online()) return;
  if (HostApi().VMA_Connect) HostApi().VMA_Connect(1);
  QueueRequest(request);
}

void TOrvaneMain::AcceptFinishedRequest(plat::WParam atom) {
  const std::string path = TakeAtomText(atom);
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
  // The file is the request's alone: it goes whatever happens below.
  struct TRemoveFile {
    const std::string& path;
    ~TRemoveFile() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } removeFile{path};
  std::vector<std::string> lines = ReadLines(path);
  // Gone before the host gets the new message, as the requester sees it.
  std::filesystem::remove(path, error);
  // First line: the host's mail identifier; the rest: the new message.
  if (lines.size() < 3) return;
  const std::string mail = lines.front();
  lines.erase(lines.begin());
  if (Trim(lines.front()).empty()) return;
  std::string source;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) source += "\r\n";
    source += lines[i];
  }
  if (HostApi().VMA_SetSource) HostApi().VMA_SetSource(mail.c_str(), source.c_str());
}

void TOrvaneMain::OpenGroupPopup() {
  groupPopupList_ = FillGroupPopup();
  std::string folderGroup;
  const std::string folder = HostText(HostApi().VMA_GetCurrentFolder);
  if (!folder.empty()) folderGroup = FolderNewsgroup(HostText(HostApi().VMA_GetDataFolder), folder);
  int checked = -1;
  for (size_t i = 0; i < groupPopupList_.size(); ++i) {
    if (Trim(groupPopupList_[i]) == folderGroup) checked = static_cast<int>(i);
  }
  plat::Rect anchor;
  plat::GetWindowRect(GroupPopupAnchor(), anchor);
  const int items = static_cast<int>(groupPopupList_.size());
  const int top = std::max(0, anchor.top - (items + 1) * 16 + 8);
  ShowNewsgroupPopup(groupPopupList_, checked, anchor.left, top, handle_);
}

}  // namespace orvane
