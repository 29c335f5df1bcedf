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
// still runs a modal dialog.
#pragma once

#include <string>

#include "standin/output.h"

namespace standin {

void UiDump(Output& output);
void UiSet(Output& output, const std::string& id, const std::string& text);
void UiClick(Output& output, const std::string& id);
void UiSelect(Output& output, const std::string& id, const std::string& item);
void UiCheck(Output& output, const std::string& id, const std::string& state);
void UiKey(Output& output, const std::string& key);

}  // namespace standin
