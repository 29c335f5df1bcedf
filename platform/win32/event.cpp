// Events on Win32: kernel event objects. Named events are also kept in a
// process-local table so that creating a name twice yields the same object,
// as the contract promises (and as the native backend does).
#include "platform/event.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/internal.h"

#undef CreateEvent
#undef OpenEvent

namespace plat {
namespace {

// Number of Win32Event objects alive in this process: the constructor adds one, the destructor
// takes one away, and LiveEventCount reads it.
std::atomic<int> g_liveEvents{0};

class Win32Event final : public Event {
 public:
  // Takes ownership of `handle`, which the destructor closes. An empty name means an unnamed
  // event.
  Win32Event(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {
    ++g_liveEvents;
  }
  ~Win32Event() override {
    ::CloseHandle(handle_);
    --g_liveEvents;
  }
  // Copying is deleted because two copies would each close the same kernel handle.
  Win32Event(const Win32Event&) = delete;
  Win32Event& operator=(const Win32Event&) = delete;

  void Set() override { ::SetEvent(handle_); }
  void Reset() override { ::ResetEvent(handle_); }
  bool Wait(int timeoutMs) override {
    // A negative timeout waits without limit. For example, -1 becomes INFINITE, while 250 waits
    // 250 ms.
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // True only when the event was signalled. A timeout or a failed wait both give false.
    return ::WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
  }
  const std::string& Name() const override { return name_; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
  std::string name_;
};

// Named events alive in this process. Weak references: the table does not
// keep an event alive.
struct NamedTable {
  std::mutex mu;
  // Expired entries are not removed when their event dies. They stay until the next Create or Open
  // of the same name finds and erases them.
  std::map<std::string, std::weak_ptr<Win32Event>> byName;
};

NamedTable& Named() {
  static NamedTable table;
  return table;
}

// Callers must hold Named().mu, as Create and Open both do. Unnamed events never enter the table,
// and a named one replaces whatever entry its name had.
std::shared_ptr<Event> Wrap(HANDLE handle, const std::string& name) {
  auto event = std::make_shared<Win32Event>(handle, name);
  if (!name.empty()) Named().byName[name] = event;
  return event;
}

}  // namespace

namespace win32 {
void* NativeEventHandle(const Event& event) {
  // The event must be a Win32Event, because the static_cast does not check the dynamic type.
  return static_cast<const Win32Event&>(event).handle();
}
}  // namespace win32

std::shared_ptr<Event> Event::Create(bool manualReset, bool initialState, std::string_view name) {
  const std::string n(name);
  NamedTable& table = Named();
  // The lock is held across CreateEventA, so two threads creating the same name cannot end up with
  // two wrappers.
  std::lock_guard<std::mutex> lock(table.mu);
  if (!n.empty()) {
    auto it = table.byName.find(n);
    if (it != table.byName.end()) {
      // A live event of this name is returned as it is. The manualReset and initialState of this
      // call are then ignored.
      if (auto existing = it->second.lock()) return existing;
      table.byName.erase(it);
    }
  }
  HANDLE handle = ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE,
                                 n.empty() ? nullptr : n.c_str());
  if (handle == nullptr) return nullptr;
  return Wrap(handle, n);
}

std::shared_ptr<Event> Event::Open(std::string_view name) {
  const std::string n(name);
  // Only named events can be opened, so an empty name gives null.
  if (n.empty()) return nullptr;
  NamedTable& table = Named();
  std::lock_guard<std::mutex> lock(table.mu);
  auto it = table.byName.find(n);
  if (it != table.byName.end()) {
    if (auto existing = it->second.lock()) return existing;
    table.byName.erase(it);
  }
  // Another process may own it (the system's namespace is machine-wide).
  HANDLE handle = ::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, n.c_str());
  if (handle == nullptr) return nullptr;
  return Wrap(handle, n);
}

// Returns the index of a signalled event, or -1. It gives -1 for an empty span, for more than
// MAXIMUM_WAIT_OBJECTS events, on timeout and on failure. Every pointer must be a non-null event
// of this backend.
int WaitForAny(std::span<Event* const> events, int timeoutMs) {
  std::vector<HANDLE> handles;
  handles.reserve(events.size());
  for (Event* e : events) handles.push_back(win32::NativeEventHandle(*e));
  if (handles.empty() || handles.size() > MAXIMUM_WAIT_OBJECTS) return -1;
  const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  const DWORD r =
      ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
  // WAIT_OBJECT_0 is zero, so r is the index itself. For example, if the third of three events is
  // signalled, r is 2 and 2 is returned. Abandoned and timeout codes fall outside this range.
  if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + handles.size()) return static_cast<int>(r);
  return -1;
}

int LiveEventCount() { return g_liveEvents.load(); }

}  // namespace plat
