// Windows on Win32.
//
// Every window created through this layer has an entry in a table of this
// module: its current procedure (a std::function) and the system procedure
// beneath it. (Each module that links the backend - the plug-in library, the
// host program - has a table of its own; windows, messages, hooks, atoms and
// events themselves are the system's and so are shared.) Windows of this layer's own classes get
// the static procedure WindowProcedure as class procedure; windows of system classes (an empty proc
// at creation) are subclassed with the same procedure, the class's own procedure kept beneath.
//
// The std::function procedure sees the window messages of types.h that a
// window of this layer handles (creation, destruction, text, close, power,
// commands, timers, menus) and every message from kWmUser upward (private
// and registered messages). The focus, keyboard and notification messages
// of types.h are the controls' and dialogs' (dialog.h) and stay with the
// system procedure here. All other messages - non-client handling, painting,
// text reading, sizing - go straight to the system procedure beneath, so a
// procedure that answers 0 to what it does not know cannot break the window.
// kWmSetText reaches the procedure when it is sent; SetWindowText stores the
// text without it, as the native backend does.
#include "platform/window.h"

#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win32/internal.h"

#undef CreateWindow
#undef GetClassName
#undef GetWindowText
#undef SetWindowText

namespace plat {
namespace {

struct WindowEntry {
  std::shared_ptr<const WindowProc> proc;
  WNDPROC base = nullptr;  // null: DefWindowProcA
  bool created = true;     // false: a window of another module, subclassed
};

struct WindowTable {
  std::mutex mu;
  std::map<HWND, std::shared_ptr<WindowEntry>> windows;
  std::set<std::string> registeredClasses;  // upper-cased class names
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

std::shared_ptr<WindowEntry> Lookup(HWND hwnd) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second;
}

bool ForProc(UINT msg) {
  switch (msg) {
    case WM_NULL:
    case WM_SETTEXT:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_POWER:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_INITMENUPOPUP:
    case WM_POWERBROADCAST:
      return true;
    default:
      return msg >= WM_USER;
  }
}

LRESULT CallBase(WNDPROC base, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return base != nullptr ? ::CallWindowProcA(base, hwnd, msg, wParam, lParam)
                         : ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// SetWindowText stores a window's text without running its procedure (a
// procedure that watches kWmSetText may itself call SetWindowText). It sends
// this private message, which the system procedure beneath answers as a
// WM_SETTEXT, on the owner thread.
UINT StoreTextMessage() {
  static const UINT message = ::RegisterWindowMessageA("OrvanePlatformStoreText");
  return message;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowEntry> entry;
  if (msg == WM_NCCREATE) {
    // Windows of own classes join the table here, so their procedure sees
    // kWmCreate. The creator passed the entry through the creation data.
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* pending = static_cast<std::shared_ptr<WindowEntry>*>(create->lpCreateParams);
    if (pending != nullptr) {
      WindowTable& t = Table();
      std::lock_guard<std::mutex> lock(t.mu);
      t.windows[hwnd] = *pending;
    }
  }
  entry = Lookup(hwnd);
  if (entry == nullptr) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    const LRESULT r = CallBase(entry->base, hwnd, msg, wParam, lParam);
    win32::ForgetTimersOf(reinterpret_cast<WindowHandle>(hwnd));
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    t.windows.erase(hwnd);
    return r;
  }
  if (msg == StoreTextMessage()) return CallBase(entry->base, hwnd, WM_SETTEXT, 0, lParam);
  if (!ForProc(msg)) return CallBase(entry->base, hwnd, msg, wParam, lParam);
  // Hold the procedure while it runs: it may replace itself.
  std::shared_ptr<const WindowProc> proc;
  {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    proc = entry->proc;
  }
  return (*proc)(reinterpret_cast<WindowHandle>(hwnd), msg, wParam, lParam);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Registers the own class `name` once per process. A class left behind by an
// earlier load of this library (the system keeps a library's classes after it
// is unloaded) is replaced, since its procedure address is stale.
bool EnsureClass(const std::string& name) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  const std::string key = Upper(name);
  if (t.registeredClasses.count(key) != 0) return true;
  HINSTANCE instance = static_cast<HINSTANCE>(win32::BackendModule());
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExA(instance, name.c_str(), &existing)) {
    if (existing.lpfnWndProc == &WindowProcedure) {
      t.registeredClasses.insert(key);
      return true;
    }
    // The lookup also finds the system's classes. Unregistering one of them
    // (the dialog class "#32770", whose name the host's header bar takes)
    // would take it from the whole process: the dialogs of every other
    // module would fail to open. Only a stale class of this module goes; a
    // class of our own with a system class's name is local to this module.
    WNDCLASSEXA system = {};
    system.cbSize = sizeof(system);
    const bool systemClass = ::GetClassInfoExA(nullptr, name.c_str(), &system) &&
                             system.lpfnWndProc == existing.lpfnWndProc;
    if (!systemClass) ::UnregisterClassA(name.c_str(), instance);
  }
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowProcedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name.c_str();
  if (::RegisterClassExA(&wc) == 0) return false;
  t.registeredClasses.insert(key);
  return true;
}

void EnsureCommonControls(const std::string& className) {
  const std::string key = Upper(className);
  if (key == "MSCTLS_STATUSBAR32" || key == "MSCTLS_PROGRESS32") win32::InitCommonControlClasses();
}

}  // namespace

namespace win32 {
void InitCommonControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES |
                ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS;
    if (!::InitCommonControlsEx(&icc)) ::InitCommonControls();
  });
}
}  // namespace win32

WindowHandle CreateWindow(std::string_view className, WindowHandle parent, WindowProc proc,
                          std::string_view text, Rect rect) {
  const std::string cls(className);
  const std::string caption(text);
  if (cls.empty()) return 0;
  HWND parentHwnd = reinterpret_cast<HWND>(parent);
  const DWORD style = parent != 0 ? (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)
                                  : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HINSTANCE instance = static_cast<HINSTANCE>(win32::BackendModule());

  if (proc) {
    if (!EnsureClass(cls)) return 0;
    auto entry = std::make_shared<WindowEntry>();
    entry->proc = std::make_shared<const WindowProc>(std::move(proc));
    HWND hwnd = ::CreateWindowExA(0, cls.c_str(), caption.c_str(), style, rect.left, rect.top,
                                  width, height, parentHwnd, nullptr, instance, &entry);
    return reinterpret_cast<WindowHandle>(hwnd);
  }

  // A window of the system class of that name, subclassed to join the table.
  EnsureCommonControls(cls);
  HWND hwnd = ::CreateWindowExA(0, cls.c_str(), caption.c_str(), style, rect.left, rect.top, width,
                                height, parentHwnd, nullptr, instance, nullptr);
  if (hwnd == nullptr) return 0;
  auto entry = std::make_shared<WindowEntry>();
  {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    t.windows[hwnd] = entry;
    entry->base = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
    const WNDPROC base = entry->base;
    entry->proc = std::make_shared<const WindowProc>(
        [base](WindowHandle w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
          return ::CallWindowProcA(base, reinterpret_cast<HWND>(w), m, wp, lp);
        });
  }
  return reinterpret_cast<WindowHandle>(hwnd);
}

bool DestroyWindow(WindowHandle window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return false;
  return ::DestroyWindow(hwnd) != FALSE;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return {};
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  std::shared_ptr<WindowEntry>& entry = t.windows[hwnd];
  if (entry == nullptr) {
    // A window of another module (the host, the system): subclass it, its
    // own procedure beneath. The subclass stays for the window's life.
    entry = std::make_shared<WindowEntry>();
    entry->created = false;
    entry->base = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
    const WNDPROC base = entry->base;
    entry->proc = std::make_shared<const WindowProc>(
        [base](WindowHandle w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
          return ::CallWindowProcA(base, reinterpret_cast<HWND>(w), m, wp, lp);
        });
  }
  std::shared_ptr<const WindowProc> old = entry->proc;
  if (proc) {
    entry->proc = std::make_shared<const WindowProc>(std::move(proc));
  } else {
    entry->proc = std::make_shared<const WindowProc>(
        [](WindowHandle, std::uint32_t, WParam, LParam) -> LResult { return 0; });
  }
  return old ? *old : WindowProc();
}

bool IsWindow(WindowHandle window) {
  return window != 0 && ::IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

std::string GetClassName(WindowHandle window) {
  char name[257] = {};
  const int n = ::GetClassNameA(reinterpret_cast<HWND>(window), name, 256);
  return n > 0 ? std::string(name, n) : std::string();
}

WindowHandle GetParent(WindowHandle window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (!::IsWindow(hwnd)) return 0;
  if ((::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) == 0) return 0;
  return reinterpret_cast<WindowHandle>(::GetAncestor(hwnd, GA_PARENT));
}

ThreadId GetWindowThread(WindowHandle window) {
  return ::GetWindowThreadProcessId(reinterpret_cast<HWND>(window), nullptr);
}

WindowHandle FirstChild(WindowHandle parent) {
  HWND p = parent != 0 ? reinterpret_cast<HWND>(parent) : ::GetDesktopWindow();
  return reinterpret_cast<WindowHandle>(::GetWindow(p, GW_CHILD));
}

WindowHandle NextSibling(WindowHandle window) {
  return reinterpret_cast<WindowHandle>(::GetWindow(reinterpret_cast<HWND>(window), GW_HWNDNEXT));
}

WindowHandle FindChild(WindowHandle parent, WindowHandle after, std::string_view className) {
  const std::string cls(className);
  return reinterpret_cast<WindowHandle>(
      ::FindWindowExA(reinterpret_cast<HWND>(parent), reinterpret_cast<HWND>(after),
                      cls.empty() ? nullptr : cls.c_str(), nullptr));
}

std::string GetWindowText(WindowHandle window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  const int length = ::GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int n = ::GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

bool SetWindowText(WindowHandle window, std::string_view text) {
  const std::string t(text);
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (Lookup(hwnd) != nullptr) {
    return ::SendMessageA(hwnd, StoreTextMessage(), 0, reinterpret_cast<LPARAM>(t.c_str())) != 0;
  }
  // A window of another module or of the system: the ordinary way, which its
  // procedure sees as WM_SETTEXT.
  return ::SetWindowTextA(hwnd, t.c_str()) != FALSE;
}

bool GetWindowRect(WindowHandle window, Rect& rect) {
  RECT r;
  if (!::GetWindowRect(reinterpret_cast<HWND>(window), &r)) return false;
  rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool ShowWindow(WindowHandle window, int showCommand) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return false;
  ::ShowWindow(hwnd, showCommand);  // its result is the earlier visibility
  return true;
}

bool EnableWindow(WindowHandle window, bool enable) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return false;
  ::EnableWindow(hwnd, enable ? TRUE : FALSE);  // its result is the earlier state
  return true;
}

bool IsWindowEnabled(WindowHandle window) {
  return window != 0 && ::IsWindowEnabled(reinterpret_cast<HWND>(window)) != FALSE;
}

bool IsWindowVisible(WindowHandle window) {
  return window != 0 && ::IsWindowVisible(reinterpret_cast<HWND>(window)) != FALSE;
}

bool IsIconic(WindowHandle window) { return ::IsIconic(reinterpret_cast<HWND>(window)) != FALSE; }

bool SetForegroundWindow(WindowHandle window) {
  return ::SetForegroundWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

WindowHandle GetForegroundWindow() {
  return reinterpret_cast<WindowHandle>(::GetForegroundWindow());
}

bool InvalidateAndUpdate(WindowHandle window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (!::InvalidateRect(hwnd, nullptr, TRUE)) return false;
  return ::UpdateWindow(hwnd) != FALSE;
}

WindowHandle GetFocus() { return reinterpret_cast<WindowHandle>(::GetFocus()); }

void SetFocus(WindowHandle window) { ::SetFocus(reinterpret_cast<HWND>(window)); }

int LiveWindowCount() {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  int count = 0;
  for (const auto& [hwnd, entry] : t.windows) count += entry->created ? 1 : 0;
  return count;
}

}  // namespace plat
