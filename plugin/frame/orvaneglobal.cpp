/*
 * Holds the plug-in's process-wide state behind getters and setters: the host windows, the version
 * texts, the main object, the group pop-up anchor, the debug level, the host dialog values and the
 * dialog owner. Only the debug level is atomic. The dialog owner is per thread, so each thread
 * sets its own.
 */
#include "plugin/frame/orvaneglobal.h"

#include <atomic>
#include <memory>
#include <utility>

#include "plugin/frame/orvane_main.h"

namespace orvane {

namespace {

// Built on first use: the library's load-time code sets some of these
// before this file's own static initialisation would have run.
THostWindows& HostWindowsStorage() {
  // A function-local static is built on its first call, whatever the order of static
  // initialisation.
  static THostWindows windows;
  return windows;
}
TVersionTexts& VersionTextsStorage() {
  static TVersionTexts texts;
  return texts;
}
std::unique_ptr<TOrvaneMain>& MainStorage() {
  static std::unique_ptr<TOrvaneMain> main;
  return main;
}
plat::WindowHandle g_groupPopupAnchor = 0;
// Atomic, so any thread may read or change it without a lock.
std::atomic<int> g_debugLevel{0};
int g_hostDialogState = 0;
int g_hostDialogStepCommand = 0;
// Each new thread starts with 0 until it calls SetDialogOwnerWindow.
thread_local plat::WindowHandle t_dialogOwner = 0;

}  // namespace

const THostWindows& HostWindows() { return HostWindowsStorage(); }
void SetHostWindows(const THostWindows& windows) { HostWindowsStorage() = windows; }

const TVersionTexts& VersionTexts() { return VersionTextsStorage(); }
void SetVersionTexts(TVersionTexts texts) { VersionTextsStorage() = std::move(texts); }

TOrvaneMain* MainObject() { return MainStorage().get(); }
void SetMainObject(std::unique_ptr<TOrvaneMain> main) { MainStorage() = std::move(main); }
void DestroyMainObject() {
  // The object is moved out first, so MainObject() already returns null while its destructor runs.
  std::unique_ptr<TOrvaneMain> old = std::move(MainStorage());
  old.reset();
}

plat::WindowHandle GroupPopupAnchor() { return g_groupPopupAnchor; }
void SetGroupPopupAnchor(plat::WindowHandle anchor) { g_groupPopupAnchor = anchor; }

int DebugLevel() { return g_debugLevel.load(); }
void SetDebugLevel(int level) { g_debugLevel.store(level); }

int HostDialogState() { return g_hostDialogState; }
void SetHostDialogState(int state) { g_hostDialogState = state; }
int HostDialogStepCommand() { return g_hostDialogStepCommand; }
void SetHostDialogStepCommand(int command) { g_hostDialogStepCommand = command; }

plat::WindowHandle DialogOwnerWindow() { return t_dialogOwner; }
void SetDialogOwnerWindow(plat::WindowHandle window) { t_dialogOwner = window; }

}  // namespace orvane
