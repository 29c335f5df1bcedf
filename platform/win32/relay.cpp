// Relays between the modules of one process (platform/win32/relay.h).
#include "platform/win32/relay.h"

#include <windows.h>

#include <utility>

#include "platform/win32/internal.h"

namespace plat::win32 {
namespace {

// Marks WM_COPYDATA sent by AskRelay. RelayProcedure ignores any copy without it, so data from
// other senders is not taken as a request.
constexpr ULONG_PTR kRequestMagic = 0x4F524D42;  // identifies a relayed request

// Appends the process id; for example, service "files" in process 4242 gives "files:4242". Only
// windows of the same process therefore match.
std::string WindowName(std::string_view service) {
  return std::string(service) + ":" + std::to_string(::GetCurrentProcessId());
}

// Finds the Relay through the window's user data. Its answer becomes the return value of
// SendMessageA, where 0 tells AskRelay to try the next window.
LRESULT CALLBACK RelayProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* relay = reinterpret_cast<const Relay*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (relay == nullptr || copy == nullptr || copy->dwData != kRequestMagic) return 0;
    const std::string request(static_cast<const char*>(copy->lpData), copy->cbData);
    return relay->Answer(request);
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Registers a window class under the service name and starts a thread that owns a message-only
// window and pumps its messages. The constructor waits on the ready event so that threadId_ and
// window_ are set before it returns. If registration or the event fails, no thread starts.
Relay::Relay(std::string service, Handler handler)
    : service_(std::move(service)), handler_(std::move(handler)) {
  HINSTANCE instance = static_cast<HINSTANCE>(BackendModule());
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &RelayProcedure;
  wc.hInstance = instance;
  wc.lpszClassName = service_.c_str();
  ::UnregisterClassA(service_.c_str(), instance);  // left by an earlier load of this library
  if (::RegisterClassExA(&wc) == 0) return;
  HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return;
  thread_ = std::thread([this, instance, ready] {
    threadId_ = ::GetCurrentThreadId();
    HWND window = ::CreateWindowExA(0, service_.c_str(), WindowName(service_).c_str(), 0, 0, 0, 0,
                                    0, HWND_MESSAGE, nullptr, instance, nullptr);
    // Requests are served only once this thread pumps, so the pointer is
    // in place before the first one.
    if (window != nullptr)
      ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    ::SetEvent(ready);
    if (window == nullptr) return;
    MSG m;
    while (::GetMessageA(&m, nullptr, 0, 0) > 0) ::DispatchMessageA(&m);
    ::DestroyWindow(window);
  });
  ::WaitForSingleObject(ready, INFINITE);
  ::CloseHandle(ready);
}

// WM_QUIT ends the GetMessageA loop, so the thread destroys its window. The thread is joined
// before the class is unregistered, because a class cannot be unregistered while a window of it
// exists.
Relay::~Relay() {
  if (thread_.joinable()) {
    if (threadId_ != 0) ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  ::UnregisterClassA(service_.c_str(), static_cast<HINSTANCE>(BackendModule()));
}

// Tries every message-only window with the name in turn, skipping the caller's own, and returns
// the first nonzero answer. SendMessageA blocks until the owning thread has answered, and the
// system copies the request bytes into the target.
std::intptr_t AskRelay(std::string_view service, const std::string& request, const Relay* own) {
  const std::string name = WindowName(service);
  const HWND self = own != nullptr ? static_cast<HWND>(own->window()) : nullptr;
  COPYDATASTRUCT copy = {};
  copy.dwData = kRequestMagic;
  copy.cbData = static_cast<DWORD>(request.size());
  copy.lpData = const_cast<char*>(request.data());
  for (HWND relay = ::FindWindowExA(HWND_MESSAGE, nullptr, nullptr, name.c_str()); relay != nullptr;
       relay = ::FindWindowExA(HWND_MESSAGE, relay, nullptr, name.c_str())) {
    if (relay == self) continue;
    const LRESULT answer = ::SendMessageA(relay, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    if (answer != 0) return answer;
  }
  return 0;
}

// True when any window with the name exists other than the caller's own.
bool RelayOpen(std::string_view service, const Relay* own) {
  const std::string name = WindowName(service);
  const HWND self = own != nullptr ? static_cast<HWND>(own->window()) : nullptr;
  for (HWND relay = ::FindWindowExA(HWND_MESSAGE, nullptr, nullptr, name.c_str()); relay != nullptr;
       relay = ::FindWindowExA(HWND_MESSAGE, relay, nullptr, name.c_str())) {
    if (relay != self) return true;
  }
  return false;
}

}  // namespace plat::win32
