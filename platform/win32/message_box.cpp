// Message boxes on Win32: the system's box, unless an answerer is set (tests,
// the stand-in host), which then answers instead of showing anything. Every
// box is recorded either way.
//
// Each module that links this backend (the plug-in library, the host
// program) has its own copy of it, but the answerer set by the host must
// also answer the plug-in's boxes. So the module that sets an answerer opens
// a relay: a message-only window, on a thread of its own, named after the
// process. A module without an answerer hands its box to that window with
// WM_COPYDATA and takes the answer; only when there is no relay in the
// process is the system's box shown. The relay's own thread answers, so a
// box shown on any thread is answered even while the host's threads wait.
#include "platform/message_box.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/internal.h"

#undef MessageBox

namespace plat {
namespace {

constexpr ULONG_PTR kBoxMagic = 0x4F524D42;  // identifies a relayed box
constexpr char kRelayClass[] = "OrvanePlatformBoxRelay";

std::string RelayName() {
  return "OrvanePlatformBoxRelay:" + std::to_string(::GetCurrentProcessId());
}

// The relay of this module: its thread and window.
class Relay {
 public:
  Relay();
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;
  bool ok() const { return window_ != nullptr; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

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

Relay::Relay() {
  HINSTANCE instance = static_cast<HINSTANCE>(win32::BackendModule());
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Relay::Procedure;
  wc.hInstance = instance;
  wc.lpszClassName = kRelayClass;
  ::UnregisterClassA(kRelayClass, instance);  // left by an earlier load of this library
  if (::RegisterClassExA(&wc) == 0) return;
  HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return;
  thread_ = std::thread([this, instance, ready] {
    threadId_ = ::GetCurrentThreadId();
    window_ = ::CreateWindowExA(0, kRelayClass, RelayName().c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, instance, nullptr);
    ::SetEvent(ready);
    if (window_ == nullptr) return;
    MSG m;
    while (::GetMessageA(&m, nullptr, 0, 0) > 0) ::DispatchMessageA(&m);
    ::DestroyWindow(window_);
  });
  ::WaitForSingleObject(ready, INFINITE);
  ::CloseHandle(ready);
}

Relay::~Relay() {
  if (thread_.joinable()) {
    if (threadId_ != 0) ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  ::UnregisterClassA(kRelayClass, static_cast<HINSTANCE>(win32::BackendModule()));
}

LRESULT CALLBACK Relay::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ShownMessageBox box;
    if (copy == nullptr || copy->dwData != kBoxMagic ||
        !Unpack(static_cast<const char*>(copy->lpData), copy->cbData, box)) {
      return 0;
    }
    return AnswerHere(box);
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Asks the relay of another module of this process; 0 when there is none or
// it has no answerer.
int AnswerByRelay(const ShownMessageBox& box) {
  HWND relay = ::FindWindowExA(HWND_MESSAGE, nullptr, nullptr, RelayName().c_str());
  if (relay == nullptr) return 0;
  {
    BoxLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mu);
    if (log.relay != nullptr && log.relay->ok()) return 0;  // our own: no answerer here
  }
  const std::string data = Pack(box);
  COPYDATASTRUCT copy = {};
  copy.dwData = kBoxMagic;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = const_cast<char*>(data.data());
  return static_cast<int>(::SendMessageA(relay, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));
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
  if (open && log.relay == nullptr) log.relay = std::make_unique<Relay>();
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
