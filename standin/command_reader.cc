#include "standin/command_reader.h"

#include <vector>

#include "platform/message_queue.h"
#include "standin/command_table.h"

namespace standin {

namespace {

std::vector<CommandSyntax> Syntaxes() {
  std::vector<CommandSyntax> syntaxes;
  for (const CommandRow& row : CommandTable()) syntaxes.push_back(row.syntax);
  return syntaxes;
}

}  // namespace

CommandReader::CommandReader(Host* host, Output* output)
    : host_(host),
      output_(output),
      queue_(
          Syntaxes(),
          [this](int index, const CommandArgs& args) { CommandTable()[index].run(*host_, args); },
          [this](const std::string& message) { output_->Error(message); }) {}

void CommandReader::PostLine(std::string line) {
  if (queue_.Push(std::move(line))) Announce();
}

void CommandReader::PostAbort() {
  abortRequested_.store(true);
  Announce();
}

void CommandReader::Announce() {
  const plat::WindowHandle window = window_.load();
  if (window != 0) plat::PostMessage(window, message_.load(), 0, 0);
}

void CommandReader::Attach(MainWindow* mainWindow) {
  message_.store(mainWindow->AddMessage("VelmoStandinInput", [this](plat::WParam, plat::LParam) {
    OnAnnounced();
    return plat::LResult{0};
  }));
  window_.store(mainWindow->main());
}

void CommandReader::Open() {
  open_ = true;
  // Lines (and a stop request) that arrived while starting are waiting.
  Announce();
}

void CommandReader::Close() { queue_.Close(); }

void CommandReader::Detach() { window_.store(0); }

void CommandReader::OnAnnounced() {
  if (!open_) return;
  if (abortRequested_.load()) {
    queue_.Close();
    if (!aborting_) plat::PostQuitMessage(0);
    aborting_ = true;
    return;
  }
  queue_.Deliver();
}

}  // namespace standin
