// A tiny host for the frame's tests: the test program itself exports the
// host's VMA_ functions (the plug-in binds them from the main program) and
// records what the plug-in asks of them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"

// A command the plug-in registered (VMA_RegisterCommand) and its
// availability callback (VMA_RegisterUICallback; null: none).
struct FakeHostCommand {
  int id = 0;
  std::string caption;
  int menuType = 0;
  VmaCommandProc proc = nullptr;
  VmaUpdateProc state = nullptr;
};

struct FakeHostState {
  plat::WindowHandle mainWindow = 0;
  plat::WindowHandle folderTree = 0;
  plat::WindowHandle messageList = 0;
  plat::WindowHandle messageView = 0;
  std::string dataFolder;  // ends with "/"
  std::string currentFolder;
  std::string currentMailbox;
  std::string currentMail;
  // Nothing is current: VMA_GetCurrentFolder, VMA_GetCurrentMailBox and
  // VMA_GetCurrentMail return null, as the host does then.
  bool nothingCurrent = false;
  std::vector<std::pair<plat::WindowHandle, std::string>> messageTexts;  // VMA_SetMessageText
  std::vector<int> connectCalls;                                         // VMA_Connect
  std::vector<std::pair<std::string, std::string>> setSources;           // VMA_SetSource
  // Registered commands get identifiers from kFakeCommandBase on, in order.
  std::vector<FakeHostCommand> commands;
  std::vector<std::pair<plat::WindowHandle, std::string>> hostCommands;  // VMA_Command
  std::map<std::string, std::string> mailHeaders;  // VMA_GetSpecifiedHeader, current mail
  std::map<std::pair<plat::WindowHandle, std::string>, std::string>
      composeHeaders;                      // VMA_CompGetSpecifiedHeader
  std::vector<std::string> selectedMails;  // VMA_GetNextMail with selected only
};

inline constexpr int kFakeCommandBase = 0x9C40;

// The registered command with that caption and menu type; null when there is
// none.
const FakeHostCommand* FakeHostCommandOf(const std::string& caption, int menuType);

// The state the exported functions read and write (one host per process).
FakeHostState& FakeHost();
