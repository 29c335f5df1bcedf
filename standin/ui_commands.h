// The "ui" commands: acting on the open dialogs of the process (the
// plug-in's) as a user would, through the platform's UI driver.
//
//   ui dump              the window tree of every open dialog, newest first
//                        (the driver's dump format), ended by "ui end"
//   ui set ID TEXT       types TEXT into edit ID of the front dialog
//   ui click ID          clicks button ID
//   ui select ID INDEX|TEXT  selects an item (a number is an index)
//   ui check ID on|off   clicks check box ID when it is not in that state
//   ui key KEY           presses KEY (the driver's key names)
// The front dialog is the first enabled one (a modal dialog disables its
// owner). Each action reports "ui ok" or an error naming the driver's
// answer. These commands run at once, also while the command before them
// still runs a modal dialog; with no dialog open they wait for one (see
// Delivery::kOnDialog) and then report what they find.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/hook.h"
#include "platform/types.h"
#include "standin/output.h"

namespace standin {

// True while a dialog is open that the ui commands can act on.
bool DialogOpen();

// Watches the dialogs of the user-interface thread (the plug-in's dialogs
// run there) opening and closing, whoever opens them, and reports it:
//   dialog open window=0xW class=CLASS caption=C
//   dialog closed window=0xW class=CLASS caption=C
// A dialog is a top-level window of the class "#32770"; it opens when it is
// shown and closes when it is hidden or destroyed. `changed` runs after each
// report (the waiting ui commands look again).
class DialogWatch {
 public:
  DialogWatch(Output* output, std::function<void()> changed);
  ~DialogWatch();
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;

  // User-interface thread: starts watching it.
  bool Start();

 private:
  void Seen(const plat::Message& message);

  Output* output_;
  std::function<void()> changed_;
  plat::HookHandle hook_ = 0;
  std::set<plat::WindowHandle> open_;  // reported open, not yet closed
};

void UiDump(Output& output);
void UiSet(Output& output, const std::string& id, const std::string& text);
void UiClick(Output& output, const std::string& id);
void UiSelect(Output& output, const std::string& id, const std::string& item);
void UiCheck(Output& output, const std::string& id, const std::string& state);
void UiKey(Output& output, const std::string& key);

}  // namespace standin
