/*
 * Builds the host from its parts, starts them in a fixed order, runs the user-interface thread's
 * message loop and then takes the parts down again. It also carries out the few commands the host
 * handles itself. The constructor wires each part to the ones it needs and publishes the host in
 * gHost for Instance. Start must come before Run, and Quit or the reader's abort ends Run's loop.
 * "Compose" and "Reply" go through a registered window message, so the compose window opens from
 * the loop only after the plug-in's call has returned.
 */
#include "standin/host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/message_queue.h"
#include "standin/command.h"
#include "standin/host_registry.h"

namespace standin {

namespace {

// The host of this process, for the VMA_ exports.
std::atomic<Host*> gHost{nullptr};

constexpr const char* kTempFolderName = "temp";

// Compose modes of the host commands "Compose" and "Reply".
constexpr plat::WParam kNewMode = 0;
constexpr plat::WParam kReplyMode = 5;
constexpr const char* kDefaultTempExtension = "tmp";

}  // namespace

// Members are initialised in their declaration order in host.h, and each part gets pointers only
// to parts declared before it (data_, view_, plugin_, mainWindow_). Reordering the members would
// hand out pointers to objects that are not yet built.
Host::Host(Options options, Output* output)
    : options_(std::move(options)),
      output_(output),
      data_(options_.dataFolder),
      mainWindow_(output),
      view_(&data_, output),
      folderTree_(&data_, &view_, output),
      plugin_(output),
      boxes_(output),
      composes_(output, &data_, &view_, &plugin_, &mainWindow_),
      poller_(output, &data_, &plugin_, &mainWindow_),
      reader_(this, output),
      memory_([output](const std::string& problem) { output->Error(problem); }),
      menus_(output, &mainWindow_, &plugin_),
      messageView_(output, &mainWindow_, &view_, &data_) {
  // Published only once every part exists, so Instance never yields a half-built host.
  gHost.store(this);
}

Host::~Host() {
  reader_.Detach();
  gHost.store(nullptr);
}

Host* Host::Instance() { return gHost.load(); }

Status Host::Start() {
  std::error_code ec;
  // The error_code overload turns a missing or unreachable folder into false instead of an
  // exception.
  if (!std::filesystem::is_directory(data_.root(), ec)) {
    return Status::Error("data folder does not exist: " + data_.root());
  }
  OpenHostRegistry(data_);
  boxes_.Answer();
  Status s = mainWindow_.Create();
  // The main menu is made only once the window exists; either failure ends Start before any part
  // is attached or the plug-in is loaded.
  if (s.ok()) s = menus_.CreateMain();
  if (!s.ok()) return s;
  folderTree_.Attach(&mainWindow_);
  composes_.SetMenuBuilder([this](plat::WindowHandle compose) { menus_.CreateComposer(compose); });
  composeMessage_ =
      mainWindow_.AddMessage("VelmoStandinHostCompose", [this](plat::WParam mode, plat::LParam) {
        composes_.OpenForCommand(static_cast<int>(mode),
                                 mode == kReplyMode ? view_.CurrentMail() : std::string());
        return plat::LResult{0};
      });
  composes_.Attach();
  poller_.Attach();
  reader_.Attach(&mainWindow_);
  view_.SelectFirstMailbox();
  if (!options_.pluginPath.empty()) {
    s = plugin_.Load(options_.pluginPath);
    if (!s.ok()) return s;
    plugin_.Start();
    // The main menu is filled once the plug-in has started.
    menus_.InitMain();
  }
  output_->Line("ready");
  reader_.Open();
  return Status::OK();
}

int Host::Run() {
  plat::Message message;
  // Messages without a window are not dispatched. A window's message goes first to the command
  // reader and is dispatched only when TakeUp does not consume it.
  while (plat::GetMessage(message)) {
    if (message.window != 0 && !reader_.TakeUp(message)) plat::DispatchMessage(message);
  }
  reader_.Close();
  // The poll is aborted and waited for before VMC_OnExit, so no poll worker is still running when
  // the plug-in is told to exit.
  poller_.AbortAndWait();
  plugin_.Exit();
  reader_.Detach();
  composes_.CloseAll();  // before the plug-in goes: it may have hooked them
  mainWindow_.Destroy();
  plugin_.Unload();
  output_->Line("bye");
  return 0;
}

void Host::Quit() {
  reader_.Close();
  // A running poll ends first; it then ends the loop.
  if (!poller_.QuitWhenFinished()) plat::PostQuitMessage(0);
}

bool Host::RunHostCommand(const std::string& name) {
  output_->Line("command " + EscapeField(name));
  if (name == "ReceiveNew") {
    const std::string mailbox = view_.CurrentMailbox();
    // Returns true even when nothing is polled, that is when there is no current mailbox or a poll
    // is already running.
    if (!mailbox.empty() && !poller_.running()) poller_.Start(mailbox);
    return true;
  }
  if (name == "Compose" || name == "Reply") {
    const bool reply = name == "Reply";
    if (reply && view_.CurrentMail().empty()) return false;
    // The window opens from the message loop: the plug-in's call returns
    // before VMC_OnOpenCompose reaches it.
    return plat::PostMessage(mainWindow_.main(), composeMessage_, reply ? kReplyMode : kNewMode, 0);
  }
  // FilteringMgr is accepted and only reported.
  return name == "FilteringMgr";
}

void Host::PostHostCommand(const std::string& id) {
  char* end = nullptr;
  // Base 0 reads "0x111" as hex, "273" as decimal and a leading 0 as octal. A trailing character,
  // zero, an empty id or a value above 0xFFFF is refused; for example "12x" stops at the x.
  const unsigned long value = std::strtoul(id.c_str(), &end, 0);
  constexpr unsigned long kMaxCommandId = 0xFFFF;
  if (end == nullptr || *end != '\0' || value == 0 || value > kMaxCommandId) {
    output_->Error("not a command identifier: " + id);
    return;
  }
  plat::PostMessage(mainWindow_.main(), plat::kWmCommand, static_cast<plat::WParam>(value), 0);
}

void Host::SelectMails(const std::string& ids) {
  std::vector<std::string> mails;
  std::size_t start = 0;
  while (start < ids.size()) {
    // find gives npos after the last id, which is clamped to the size. Runs of spaces yield empty
    // pieces that are skipped, so "a  b" gives two ids.
    const std::size_t end = std::min(ids.find(' ', start), ids.size());
    if (end > start) mails.push_back(ids.substr(start, end - start));
    start = end + 1;
  }
  // If the first id can't become the current mail, nothing is reported. A later failure stops
  // after the earlier ids were selected, before the plug-in's OpenMail is called.
  if (mails.empty() || !view_.SelectMail(mails.front())) return;
  for (std::size_t i = 1; i < mails.size(); ++i) {
    if (!view_.SetMailSelected(mails[i], true)) {
      output_->Error("not a mail of the current folder: " + mails[i]);
      return;
    }
  }
  plugin_.OpenMail(mails.front());
  output_->Line("selected mails count=" + std::to_string(mails.size()));
}

void Host::Preferences() { plugin_.PlugInSetup(mainWindow_.main()); }

std::string Host::TempFolder() const {
  const std::string folder = data_.root() + kTempFolderName + DataFolder::Separator();
  std::error_code ec;
  // A failure to create the folder is ignored; the path is returned anyway.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string Host::NewTempFileName(const std::string& extension) {
  const std::string folder = TempFolder();
  std::string ext;
  // Only letters and digits are kept, so ".txt" becomes "txt", and an extension with none of them
  // falls back to "tmp".
  for (char c : extension) {
    if (std::isalnum(static_cast<unsigned char>(c))) ext += c;
  }
  if (ext.empty()) ext = kDefaultTempExtension;
  for (;;) {
    char name[32];
    // The counter lives in the host and only grows, so the first call tries "vt000001.EXT". Names
    // already on disk are skipped until a free one is found.
    std::snprintf(name, sizeof name, "vt%06u.", ++tempCounter_);
    const std::string path = folder + name + ext;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

}  // namespace standin
