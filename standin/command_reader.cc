/*
 * Carries input lines from the reader thread to the user-interface thread. PostLine queues a line
 * in the CommandQueue and Announce posts a registered message to the main window. A nested loop
 * dispatches that message to its handler, while the main loop passes it to TakeUp; both then call
 * OnAnnounced, which delivers once Open has run, or ends the host on a stop request. Attach must
 * come before any announcement can reach a window.
 */
#include "standin/command_reader.h"

#include <vector>

#include "platform/message_queue.h"
#include "platform/timer.h"
#include "standin/command_table.h"

namespace standin {

namespace {

// The main window's timer that ends a ui command's wait for a dialog.
constexpr std::uintptr_t kWakeTimer = 0x5354;

// Copies each row's syntax in table order, so a row index in the queue is the same index the run
// callback uses in CommandTable.
std::vector<CommandSyntax> Syntaxes() {
  std::vector<CommandSyntax> syntaxes;
  for (const CommandRow& row : CommandTable()) syntaxes.push_back(row.syntax);
  return syntaxes;
}

}  // namespace

// The dialog watch announces whenever a dialog opens or closes, so a waiting kOnDialog line is
// checked again at once.
CommandReader::CommandReader(Host* host, Output* output)
    : host_(host),
      output_(output),
      queue_(
          Syntaxes(),
          [this](int index, const CommandArgs& args) { CommandTable()[index].run(*host_, args); },
          [this](const std::string& message) { output_->Error(message); }, DialogOpen,
          [this](std::chrono::milliseconds wait) { WakeAfter(wait); }),
      dialogs_(output, [this] { Announce(); }) {}

// A closed queue refuses the line, and nothing is announced for it.
void CommandReader::PostLine(std::string line) {
  if (queue_.Push(std::move(line))) Announce();
}

void CommandReader::PostAbort() {
  abortRequested_.store(true);
  Announce();
}

// Before Attach and after Detach window_ is 0, so nothing is posted; queued lines wait for the
// next announcement.
void CommandReader::Announce() {
  const plat::WindowHandle window = window_.load();
  if (window != 0) plat::PostMessage(window, message_.load(), 0, 0);
}

void CommandReader::Attach(MainWindow* mainWindow) {
  // Only a loop other than the main one dispatches this message to the window, so it delivers as a
  // nested loop.
  message_.store(mainWindow->AddMessage("VelmoStandinInput", [this](plat::WParam, plat::LParam) {
    OnAnnounced(CommandQueue::Loop::kNested);
    return plat::LResult{0};
  }));
  // Killing the timer first makes each wake-up fire once.
  mainWindow->AddTimer(kWakeTimer, [this, mainWindow] {
    plat::KillTimer(mainWindow->main(), kWakeTimer);
    Announce();
  });
  // The window is stored last, after the message number, so another thread that sees a window also
  // sees its message.
  window_.store(mainWindow->main());
  if (!dialogs_.Start()) output_->Error("cannot watch the dialogs");
}

void CommandReader::Open() {
  open_ = true;
  // Lines (and a stop request) that arrived while starting are waiting.
  Announce();
}

void CommandReader::Close() { queue_.Close(); }

void CommandReader::Detach() { window_.store(0); }

bool CommandReader::TakeUp(const plat::Message& message) {
  // The check for 0 keeps a detached reader from matching a message sent to no window.
  if (message.window == 0 || message.window != window_.load() || message.msg != message_.load()) {
    return false;
  }
  OnAnnounced(CommandQueue::Loop::kMain);
  return true;
}

void CommandReader::WakeAfter(std::chrono::milliseconds wait) {
  // A zero wait asks for the next pass of the loop, so a posted announcement does it without a
  // timer.
  if (wait.count() == 0) {
    Announce();
    return;
  }
  const plat::WindowHandle window = window_.load();
  if (window != 0) plat::SetTimer(window, kWakeTimer, static_cast<unsigned>(wait.count()));
}

void CommandReader::OnAnnounced(CommandQueue::Loop loop) {
  if (!open_) return;
  // Repeated announcements after a stop request only close the queue again, and the quit message
  // is posted once.
  if (abortRequested_.load()) {
    queue_.Close();
    if (!aborting_) plat::PostQuitMessage(0);
    aborting_ = true;
    return;
  }
  queue_.Deliver(loop);
}

}  // namespace standin
