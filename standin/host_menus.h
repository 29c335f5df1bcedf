// The host's menus: the main menu bar of "Velmo2MainFrame", the context
// menus of the message list and the folder tree (built afresh each time they
// are shown) and the menu bar of each compose window.
//
// The plug-in fills them through VMC_OnMenuInit: type 0 for the main menu
// once at start-up (after VMC_OnStart returned), 1 and 2 for each context
// menu built, 10 for each composer menu. Before a menu is read or an item
// chosen, the host opens it as for the user: every pop-up gets
// WM_INITMENUPOPUP, then every item whose identifier is a registered command
// takes the state its availability callback gives (0 normal, 1 greyed, 2
// checked).
//
// "menu main|list|tree|compose" reports the items, one line each, depth
// first, with the 1-based positions of the item and the pop-ups above it:
//   menu WHICH P[/P...] popup text=TEXT
//   menu WHICH P[/P...] separator
//   menu WHICH P[/P...] id=0xID [greyed] [checked] text=TEXT
//   menu WHICH end items=N                          N lines were reported
// "menu choose WHICH ITEM" chooses a command item, named by its identifier
// (0xID or decimal) or by its path of texts ("&Outils/&Orvane/Aide", each
// text with or without its "&" markers): WM_COMMAND with the identifier is
// posted to the window that owns the menu (the main window, or the front
// compose window). A greyed item, a pop-up or a missing item is an error.
//
// User-interface thread only.
#pragma once

#include <string>

#include "platform/menu.h"
#include "platform/types.h"
#include "standin/main_window.h"
#include "standin/output.h"
#include "standin/plugin_link.h"

namespace standin {

class HostMenus {
 public:
  HostMenus(Output* output, MainWindow* mainWindow, PluginLink* plugin);
  HostMenus(const HostMenus&) = delete;
  HostMenus& operator=(const HostMenus&) = delete;

  // Gives the main window its menu bar (before the plug-in starts).
  Status CreateMain();
  // VMC_OnMenuInit type 0 on the main menu bar, then redraws it.
  void InitMain();
  // Gives a new compose window its menu bar; VMC_OnMenuInit type 10.
  void CreateComposer(plat::WindowHandle compose);

  // "menu WHICH" and "menu choose WHICH ITEM"; `compose` is the front
  // compose window (0: none).
  void Report(const std::string& which, plat::WindowHandle compose);
  void Choose(const std::string& which, const std::string& item, plat::WindowHandle compose);

 private:
  // A menu opened for the user: the menu, the window it belongs to, and
  // the context menu this call built (destroyed with it).
  struct OpenedMenu {
    plat::MenuHandle menu = 0;
    plat::WindowHandle owner = 0;
    plat::MenuHandle owned = 0;
    ~OpenedMenu();
  };

  bool Open(const std::string& which, plat::WindowHandle compose, OpenedMenu* opened);
  plat::MenuHandle BuildContext(int menuType);
  void Refresh(plat::MenuHandle menu, plat::WindowHandle owner);
  int ReportItems(const std::string& which, plat::MenuHandle menu, const std::string& path);

  Output* output_;
  MainWindow* mainWindow_;
  PluginLink* plugin_;
  plat::MenuHandle mainBar_ = 0;
};

}  // namespace standin
