// A tiny host for the frame's tests: the test program itself exports the
// host's VMA_ functions (the plug-in binds them from the main program) and
// records what the plug-in asks of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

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
};

// The state the exported functions read and write (one host per process).
FakeHostState& FakeHost();
