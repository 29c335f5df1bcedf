/*
 * Plays the folder tree's side of the plug-in's new-folder exchange. Attach routes the tree
 * window's messages to TreeMessage and the main window's messages to MainMessage. The new-folder
 * command records a pending item and its parent, the tree answers caret and item queries with that
 * item, and the end-label-edit notification for it passes the edited text to Rename, which makes
 * the folder and selects it. Each step is reported to Output; an unhandled message returns no
 * value.
 */
#include "standin/folder_tree.h"

#include <string_view>

#include "standin/command.h"

namespace standin {

namespace {

// The system's numbers for what the plug-in sends.
constexpr std::uint32_t kWmMouseActivate = 0x0021;
constexpr std::uint32_t kTvmGetNextItem = 0x1100 + 10;
constexpr std::uint32_t kTvmGetItem = 0x1100 + 12;
constexpr std::uint32_t kTvmEndEditLabelNow = 0x1100 + 22;
constexpr plat::WParam kTvgnCaret = 0x0009;
constexpr int kTvnEndLabelEdit = -400 - 11;
constexpr unsigned kTvifText = 0x0001;
constexpr unsigned kTvifParam = 0x0004;
constexpr int kNewFolderCommand = 0x8024;
constexpr int kRefreshCommand = 0x8009;
constexpr plat::WParam kLowWord = 0xFFFF;
constexpr const char* kNewFolderName = "New Folder";

// The layouts of the tree's item and its notification (pointer-sized fields
// where the system has them).
struct NotifyHeader {
  std::uintptr_t windowFrom;
  std::uintptr_t idFrom;
  int code;
};
struct TreeItem {
  unsigned mask;
  std::uintptr_t item;
  unsigned state;
  unsigned stateMask;
  char* text;
  int textMax;
  int image;
  int selectedImage;
  int children;
  plat::LParam param;
};
struct TreeDisplayInfo {
  NotifyHeader header;
  TreeItem item;
};

}  // namespace

FolderTree::FolderTree(const DataFolder* data, FolderView* view, Output* output)
    : data_(data), view_(view), output_(output) {}

void FolderTree::Attach(MainWindow* mainWindow) {
  tree_ = mainWindow->handles().tree;
  mainWindow->SetTreeHandler(
      [this](std::uint32_t m, plat::WParam wp, plat::LParam lp) { return TreeMessage(m, wp, lp); });
  mainWindow->SetFolderHandler(
      [this](std::uint32_t m, plat::WParam wp, plat::LParam lp) { return MainMessage(m, wp, lp); });
}

std::optional<plat::LResult> FolderTree::TreeMessage(std::uint32_t msg, plat::WParam wParam,
                                                     plat::LParam lParam) {
  switch (msg) {
    case kWmMouseActivate:
      output_->Line("foldertree activate");
      return 0;
    case kTvmEndEditLabelNow:
      output_->Line(std::string("foldertree endedit ") + (wParam != 0 ? "discard" : "keep"));
      return 1;
    case kTvmGetNextItem:
      if (wParam != kTvgnCaret) return 0;
      // While an edit is pending the caret is the pending item's number; otherwise 0, meaning no
      // item.
      return static_cast<plat::LResult>(pending_ ? pendingItem_ : 0);
    case kTvmGetItem: {
      auto* item = reinterpret_cast<TreeItem*>(lParam);
      if (item == nullptr) return 0;
      // Items are plain numbers here, so an item's param is the item value itself; no text is
      // filled in, even when asked for.
      if ((item->mask & kTvifParam) != 0) item->param = static_cast<plat::LParam>(item->item);
      return 1;
    }
    default:
      return std::nullopt;
  }
}

std::optional<plat::LResult> FolderTree::MainMessage(std::uint32_t msg, plat::WParam wParam,
                                                     plat::LParam lParam) {
  if (msg == plat::kWmCommand) {
    // The command number is the low word of wParam; the high word is not looked at.
    const int id = static_cast<int>(wParam & kLowWord);
    if (id == kNewFolderCommand) {
      pending_ = true;
      // The parent is taken when the command arrives, so a later folder change does not move where
      // the folder is made.
      pendingParent_ = view_->CurrentFolder();
      // Numbers start at 1 and grow with each command, so 0 never names an item, and an end-edit
      // for an older item does not match.
      pendingItem_ = nextItem_++;
      output_->Line("foldertree newfolder " + EscapeField(pendingParent_) + " " +
                    EscapeField(kNewFolderName));
      return 0;
    }
    if (id == kRefreshCommand) {
      output_->Line("foldertree refresh");
      return 0;
    }
    return std::nullopt;
  }
  if (msg != plat::kWmNotify) return std::nullopt;
  const auto* info = reinterpret_cast<const TreeDisplayInfo*>(lParam);
  // Only end-label-edit notifications from this tree window are handled; any other notification
  // passes on.
  if (info == nullptr || info->header.windowFrom != tree_ ||
      info->header.code != kTvnEndLabelEdit) {
    return std::nullopt;
  }
  // With nothing pending, another item or no text, the answer is 0, nothing is made and the edit
  // stays pending.
  if (!pending_ || info->item.item != pendingItem_ || (info->item.mask & kTvifText) == 0 ||
      info->item.text == nullptr) {
    return 0;
  }
  // A positive textMax caps the length: text "Archive" with textMax 4 gives "Arch". The text must
  // still be NUL-terminated, since string_view measures it first.
  const std::size_t length = info->item.textMax > 0
                                 ? std::string_view(info->item.text)
                                       .substr(0, static_cast<std::size_t>(info->item.textMax))
                                       .size()
                                 : std::string_view(info->item.text).size();
  Rename(std::string(info->item.text, length));
  return 1;
}

void FolderTree::Rename(const std::string& name) {
  // Cleared first, so a refused name still ends the edit, and a repeated notification for the item
  // gets 0.
  pending_ = false;
  output_->Line("foldertree rename " + EscapeField(pendingParent_) + " " + EscapeField(name));
  std::string id;
  Status s =
      name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == ".."
          ? Status::Error("bad folder name: " + name)
          : data_->FolderId(pendingParent_ + name, &id);
  // On any error an error line is written and the selection stays as it was.
  if (s.ok()) s = data_->CreateFolder(id);
  if (!s.ok()) {
    output_->Error(s.message());
    return;
  }
  view_->SelectFolder(id);
}

}  // namespace standin
