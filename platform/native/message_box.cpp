// Native backend: no box is shown; each is answered by the answerer (or with
// its first button) and recorded.
#include "platform/message_box.h"

#include <memory>
#include <mutex>
#include <utility>

namespace plat {
namespace {

struct Script {
  std::mutex mutex;
  std::shared_ptr<const MessageBoxAnswerer> answerer;
  std::vector<ShownMessageBox> shown;
};

Script& TheScript() {
  static Script* script = new Script;
  return *script;
}

// The first button of a box with these flags.
int FirstButton(unsigned flags) {
  switch (flags & 0xF) {
    case 0x2:  // abort, retry, ignore
      return 3;
    case 0x5:  // retry, cancel
      return 4;
    case kMbYesNo:
    case kMbYesNoCancel:
      return kIdYes;
    case 0x6:  // cancel, try again, continue
      return kIdCancel;
    default:
      return kIdOk;
  }
}

}  // namespace

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
               unsigned flags) {
  ShownMessageBox box{owner, std::string(caption), std::string(text), flags, 0};
  std::shared_ptr<const MessageBoxAnswerer> answerer;
  Script& script = TheScript();
  {
    std::lock_guard lock(script.mutex);
    answerer = script.answerer;
  }
  // The answerer runs without the lock: it may look at the record itself.
  box.answer = answerer ? (*answerer)(box) : FirstButton(box.flags);
  std::lock_guard lock(script.mutex);
  script.shown.push_back(box);
  return box.answer;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  Script& script = TheScript();
  std::lock_guard lock(script.mutex);
  script.answerer =
      answerer ? std::make_shared<const MessageBoxAnswerer>(std::move(answerer)) : nullptr;
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
  Script& script = TheScript();
  std::lock_guard lock(script.mutex);
  return script.shown;
}

void ClearShownMessageBoxes() {
  Script& script = TheScript();
  std::lock_guard lock(script.mutex);
  script.shown.clear();
}

}  // namespace plat
