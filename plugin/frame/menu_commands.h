// The plug-in's menu commands: the commands it registers with the host, its
// own menu in the host's main menu, its sub-menus in the host's context
// menus, its items in the composer's menus, whether each command can be
// chosen, and what each one does. Also the menu calls that other parts of the
// frame make on the host's menus.
//
// Everything here runs on the host's user-interface thread. The host numbers
// the commands when they are registered and routes a chosen item back to the
// plug-in's command callback with that number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"

namespace orvane {

// The commands, in the order in which they are registered.
enum class TMenuCommand : int {
  kSubscribe,               // "Subscribe Newsgroups": the group book of the mailbox
  kHostDialogStep,          // "CancelV2Window(hidden)": a step in a host dialog; no item
  kOnlineMode,              // "Change Online Mode"
  kCreateAccount,           // "Create New News Account"
  kPreferences,             // "Orvane Preferences"
  kPostNew,                 // "Post New Article"
  kCancelArticle,           // "Cancel this article"
  kDownload100More,         // "Download 100 more articles"
  kDownloadAll,             // "Download all articles"
  kCancelMore,              // "Cancel more download"
  kRedownloadAll,           // "Re-download all articles"
  kDownloadSelectedBodies,  // "Download Selected Body"
  kDownloadAllBodies,       // "Download All Body"
  kHelp,                    // "Orvane Help": the help file's contents
  kSetNewsgroups,           // "Set Newsgroups" (composer): newsgroups and follow-ups
  kComposerHelp,            // "Orvane Help" (composer): the help topic of the composer
};
inline constexpr int kMenuCommandCount = 16;

// Menu types: the host's main menu, the context menus of its message list
// and folder tree, and the composer's menu bar. VMC_OnMenuInit ignores the
// others.
inline constexpr int kMenuTypeMain = 0;
inline constexpr int kMenuTypeMessageList = 1;
inline constexpr int kMenuTypeFolderTree = 2;
inline constexpr int kMenuTypeComposer = 10;

// The states the availability callback gives the host for an item.
inline constexpr int kItemNormal = 0;
inline constexpr int kItemGreyed = 1;
inline constexpr int kItemChecked = 2;

// The host's item in its context menus before which the plug-in's sub-menu
// goes; a context menu without it gets no sub-menu.
inline constexpr plat::MenuCommandId kHostContextAnchorItem = 0x80A7;

// The help topic that the composer's help command opens.
inline constexpr int kComposerHelpTopic = 10;

// The identifier the host gave the command; 0 until it is registered (or
// when the host refused it).
int RegisteredCommandId(TMenuCommand command);

// The online-mode command's work: goes online or offline.
void SwitchOnlineMode(bool online);

// VMC_OnMenuInit: the host builds `menu` of `menuType`.
//   kMenuTypeMain: registers the main-menu commands (once), puts the help
//     item into the host's sixth menu, remembers the host main menu (the
//     first one; another when that one is gone), and builds the plug-in menu
//     when the plug-in is started and its menu is not in place.
//   kMenuTypeMessageList, kMenuTypeFolderTree: fills the plug-in's
//     sub-menu for that context menu and places it before the host's item
//     kHostContextAnchorItem, with a separator before it.
//   kMenuTypeComposer: registers the composer commands (once) and appends
//     their items to the composer's fourth and fifth menus.
// Runs while the host binding exists, before as after VMC_OnStart.
void FillHostMenu(VmaWindow window, VmaMenu menu, int menuType);

// Builds the plug-in menu (start-up; again after the preferences changed):
// takes an earlier copy out of the host main menu, fills the menu and puts it
// into the host main menu as the setting [News] "MainMenu" says - its own
// top-level menu at position 4 (true) or a sub-menu "&Orvane" at the end of
// the fifth menu (false) -, then redraws the menu bar. The host main menu is
// the one remembered from the main menu type, else the menu bar of the
// host's main window. Nothing happens while the main object does not exist,
// the main-menu commands are not registered or there is no host main menu:
// whichever of start-up and the main menu type comes last builds it.
void BuildPluginMenu();
// The same with the placement given: its own top-level menu (true) or a
// sub-menu of the fifth menu (false). Needs no main object.
void BuildPluginMenu(bool ownTopLevelMenu);

// VMC_OnExit: takes the plug-in's menus out of the host's menus and destroys
// them, so that no item of the host leads into a library that is gone.
void ReleasePluginMenus();

// The newsgroup pop-up menu: one item per entry, item identifier = entry
// index, entry `checked` (-1: none) checked, top-left corner at (x, y) in
// screen coordinates; the chosen item arrives as kWmCommand at
// `commandWindow`. False when the menu could not be shown, or there is
// nothing to show.
bool ShowNewsgroupPopup(const std::vector<std::string>& items, int checked, int x, int y,
                        plat::WindowHandle commandWindow);

// The text of item `index` of a host menu; nothing when there is no such
// item.
std::optional<std::string> MenuItemText(VmaMenu menu, int index);
// Deletes every item of a host menu (with their sub-menus).
void DeleteAllMenuItems(VmaMenu menu);

}  // namespace orvane
