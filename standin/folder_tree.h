// The folder tree as the plug-in drives it to make folders: the host's
// new-folder command adds an item "New Folder" under the current folder,
// selected and in label edit; the end of the label edit, notified to the
// main window with the item's new text, makes the folder on disk under that
// parent and selects it. What the plug-in asks is reported:
//   foldertree activate                   WM_MOUSEACTIVATE to the tree
//   foldertree newfolder PARENT           command 0x8024: "New Folder" in label edit
//   foldertree endedit discard|keep       TVM_ENDEDITLABELNOW
//   foldertree rename PARENT NAME         TVN_ENDLABELEDIT: the folder is made
//   foldertree refresh                    command 0x8009
// A rename that names no folder of the data folder (a separator, "..") is
// refused with an "error" line, as the host refuses such a label.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "standin/data_folder.h"
#include "standin/folder_view.h"
#include "standin/main_window.h"
#include "standin/output.h"

namespace standin {

class FolderTree {
 public:
  FolderTree(const DataFolder* data, FolderView* view, Output* output);
  FolderTree(const FolderTree&) = delete;
  FolderTree& operator=(const FolderTree&) = delete;

  // Answers the tree window's and the main window's messages from now on.
  void Attach(MainWindow* mainWindow);

  std::optional<plat::LResult> TreeMessage(std::uint32_t msg, plat::WParam wParam,
                                           plat::LParam lParam);
  std::optional<plat::LResult> MainMessage(std::uint32_t msg, plat::WParam wParam,
                                           plat::LParam lParam);

 private:
  void Rename(const std::string& name);

  const DataFolder* data_;
  FolderView* view_;
  Output* output_;
  plat::WindowHandle tree_ = 0;
  // The item the new-folder command added and its parent folder; the item
  // stands for the current folder when there is none.
  bool pending_ = false;
  std::string pendingParent_;
  std::uintptr_t pendingItem_ = 0;
  std::uintptr_t nextItem_ = 1;
};

}  // namespace standin
