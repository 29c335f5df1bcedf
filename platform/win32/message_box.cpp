// Message boxes on Win32: the system's box, unless an answerer is set (tests,
// the stand-in host), which then answers instead of showing anything. Every
// box is recorded either way.
//
// Each module that links this backend (the plug-in library, the host
// program) has its own copy of it, but the answerer set by the host must
// also answer the plug-in's boxes. So the module that sets an answerer opens
// a relay (platform/win32/relay.h). A module without an answerer hands its
// box to the relays of the process and takes the answer; only when none
// answers is the system's box shown.
#include "platform/message_box.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/relay.h"

#undef MessageBox

namespace plat {
namespace {

using win32::Relay;

constexpr char kBoxService[] = "OrvanePlatformBoxRelay";

struct BoxLog {
  std::mutex mu;
  MessageBoxAnswerer answerer;
  std::vector<ShownMessageBox> shown;
  std::unique_ptr<Relay> relay;  // open once an answerer has been set
};

BoxLog& Log() {
  static BoxLog log;
  return log;
}

// Answers with this module's answerer and records the box; 0 when the module
// has no answerer.
int AnswerHere(ShownMessageBox box) {
  MessageBoxAnswerer answerer;
  {
    BoxLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mu);
    answerer = log.answerer;
  }
  if (!answerer) return 0;
  box.answer = answerer(box);  // outside the lock: it may look at the log
  BoxLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.shown.push_back(box);
  return box.answer;
}

// Relayed box: owner and flags, then caption and text, each NUL-terminated.
std::string Pack(const ShownMessageBox& box) {
  std::string data(2 * sizeof(std::uint32_t), '\0');
  const std::uint32_t owner = static_cast<std::uint32_t>(box.owner);
  const std::uint32_t flags = box.flags;
  std::memcpy(data.data(), &owner, sizeof(owner));
  std::memcpy(data.data() + sizeof(owner), &flags, sizeof(flags));
  data += box.caption;
  data.push_back('\0');
  data += box.text;
  data.push_back('\0');
  return data;
}

bool Unpack(const char* data, std::size_t size, ShownMessageBox& box) {
  if (size < 2 * sizeof(std::uint32_t) + 2 || data[size - 1] != '\0') return false;
  std::uint32_t owner, flags;
  std::memcpy(&owner, data, sizeof(owner));
  std::memcpy(&flags, data + sizeof(owner), sizeof(flags));
  box.owner = owner;
  box.flags = flags;
  const char* caption = data + 2 * sizeof(std::uint32_t);
  const std::size_t captionLength = ::strnlen(caption, size - 2 * sizeof(std::uint32_t));
  box.caption.assign(caption, captionLength);
  const char* text = caption + captionLength + 1;
  if (text >= data + size) return false;
  box.text.assign(text);
  return true;
}

// Asks the relays of the other modules of this process; 0 when none has an
// answerer.
int AnswerByRelay(const ShownMessageBox& box) {
  const Relay* own = nullptr;
  {
    BoxLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mu);
    own = log.relay.get();
  }
  return static_cast<int>(win32::AskRelay(kBoxService, Pack(box), own));
}

}  // namespace

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
               unsigned flags) {
  ShownMessageBox box;
  box.owner = owner;
  box.caption = std::string(caption);
  box.text = std::string(text);
  box.flags = flags;
  box.answer = AnswerHere(box);
  if (box.answer != 0) return box.answer;  // recorded by AnswerHere
  box.answer = AnswerByRelay(box);
  if (box.answer == 0) {
    box.answer =
        ::MessageBoxA(reinterpret_cast<HWND>(owner), box.text.c_str(), box.caption.c_str(), flags);
  }
  BoxLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.shown.push_back(box);
  return box.answer;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  BoxLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  const bool open = static_cast<bool>(answerer);
  log.answerer = std::move(answerer);
  if (open && log.relay == nullptr) {
    log.relay = std::make_unique<Relay>(kBoxService, [](const std::string& request) {
      ShownMessageBox box;
      if (!Unpack(request.data(), request.size(), box)) return std::intptr_t{0};
      return static_cast<std::intptr_t>(AnswerHere(box));
    });
  }
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
  BoxLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  return log.shown;
}

void ClearShownMessageBoxes() {
  BoxLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.shown.clear();
}

}  // namespace plat
