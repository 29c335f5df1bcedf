// Process-wide state of the plug-in frame.
//
// All of it lives for the life of the library. The host's user-interface
// thread writes it (at library load, VMC_OnStart, the hooks and VMC_OnExit);
// other threads only read the values marked as such.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace orvane {

class TOrvaneMain;

// The host's windows as VMA_GetWindowHandles gave them at start-up.
struct THostWindows {
  plat::WindowHandle main = 0;
  plat::WindowHandle folderTree = 0;
  plat::WindowHandle messageList = 0;
  plat::WindowHandle messageView = 0;
};
const THostWindows& HostWindows();
void SetHostWindows(const THostWindows& windows);

// The four texts of the library's own version resource (trimmed; empty when
// the resource or the host binding is missing).
struct TVersionTexts {
  std::string productName;
  std::string companyName;
  std::string productVersion;
  std::string fileDescription;
};
const TVersionTexts& VersionTexts();
void SetVersionTexts(TVersionTexts texts);

// The main object, or null before VMC_OnStart and after VMC_OnExit. Only the
// user-interface thread may call this.
TOrvaneMain* MainObject();
// Installs the main object (there must be none yet).
void SetMainObject(std::unique_ptr<TOrvaneMain> main);
// Forgets the main object, then destroys it: whatever its destruction
// triggers already sees "no main object".
void DestroyMainObject();

// The static text control in the header bar of the host's message view whose
// pop-up the newsgroup pop-up replaces; 0 when there is none.
plat::WindowHandle GroupPopupAnchor();
void SetGroupPopupAnchor(plat::WindowHandle anchor);

// [News] "Debug" of the settings file, read at start-up. Any thread may read.
int DebugLevel();
void SetDebugLevel(int level);

// The step that the next delivery of the host-dialog command performs (0..6),
// and the host command identifier of that command (0 until the menu
// registered it).
int HostDialogState();
void SetHostDialogState(int state);
int HostDialogStepCommand();
void SetHostDialogStepCommand(int command);

// The window that owns the plug-in's dialogs on the calling thread: the host
// main window on the user-interface thread, none on the gateway thread.
plat::WindowHandle DialogOwnerWindow();
void SetDialogOwnerWindow(plat::WindowHandle window);

}  // namespace orvane
