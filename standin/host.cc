#include "standin/host.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/message_queue.h"
#include "standin/command.h"
#include "standin/host_registry.h"

namespace standin {

namespace {

// The host of this process, for the VMA_ exports.
std::atomic<Host*> gHost{nullptr};

constexpr const char* kTempFolderName = "temp";
constexpr const char* kDefaultTempExtension = "tmp";

}  // namespace

Host::Host(Options options, Output* output)
    : options_(std::move(options)),
      output_(output),
      data_(options_.dataFolder),
      mainWindow_(output),
      view_(&data_, output),
      plugin_(output),
      boxes_(output),
      composes_(output, &data_, &view_, &plugin_, &mainWindow_),
      poller_(output, &data_, &plugin_, &mainWindow_),
      reader_(this, output),
      memory_([output](const std::string& problem) { output->Error(problem); }) {
  gHost.store(this);
}

Host::~Host() {
  reader_.Detach();
  gHost.store(nullptr);
}

Host* Host::Instance() { return gHost.load(); }

Status Host::Start() {
  std::error_code ec;
  if (!std::filesystem::is_directory(data_.root(), ec)) {
    return Status::Error("data folder does not exist: " + data_.root());
  }
  OpenHostRegistry(data_);
  boxes_.Answer();
  Status s = mainWindow_.Create();
  if (!s.ok()) return s;
  composes_.Attach();
  poller_.Attach();
  reader_.Attach(&mainWindow_);
  view_.SelectFirstMailbox();
  if (!options_.pluginPath.empty()) {
    s = plugin_.Load(options_.pluginPath);
    if (!s.ok()) return s;
    plugin_.Start();
  }
  output_->Line("ready");
  reader_.Open();
  return Status::OK();
}

int Host::Run() {
  plat::Message message;
  while (plat::GetMessage(message)) {
    if (message.window != 0) plat::DispatchMessage(message);
  }
  reader_.Close();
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
    if (!mailbox.empty() && !poller_.running()) poller_.Start(mailbox);
    return true;
  }
  return name == "Compose" || name == "Reply" || name == "FilteringMgr";
}

std::string Host::TempFolder() const {
  const std::string folder = data_.root() + kTempFolderName + DataFolder::Separator();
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
  if (ext.empty()) ext = kDefaultTempExtension;
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "vt%06u.", ++tempCounter_);
    const std::string path = folder + name + ext;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

}  // namespace standin
