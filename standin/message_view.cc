/*
 * Handles the recipient pop-up on the header bar and reports the sources the plug-in sets. The
 * constructor installs a process-wide chooser for tracked pop-up menus that picks the command item
 * whose trimmed text matches the choice queued by QueueChoice; the choice sits under a mutex in
 * State shared with that chooser. OpenRecipientPopup builds a one-item "To:" menu, lets the
 * plug-in change it, and tracks it only when items remain.
 */
#include "standin/message_view.h"

#include <mutex>
#include <optional>

#include "platform/menu.h"
#include "platform/window.h"
#include "standin/command.h"
#include "standin/data_folder.h"
#include "standin/folder_view.h"
#include "standin/main_window.h"
#include "standin/output.h"
#include "standin/text_util.h"

namespace standin {

namespace {

// The recipient pop-up's one command item.
constexpr plat::MenuCommandId kRecipientItem = 1;

// Only spaces and tabs are trimmed: "  Sent\t" matches "Sent", and all-blank text becomes empty.
std::string_view Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// The header bar: a "#32770" child of the main window with a "Static" and an
// "Edit" child; its recipient text is the second "Static".
plat::WindowHandle RecipientText(plat::WindowHandle main) {
  // Each "#32770" child is tried in turn, the previous one being where the next search starts; the
  // first with both a "Static" and an "Edit" wins, and the "Static" after its label is returned.
  for (plat::WindowHandle bar = plat::FindChild(main, 0, "#32770"); bar != 0;
       bar = plat::FindChild(main, bar, "#32770")) {
    const plat::WindowHandle label = plat::FindChild(bar, 0, "Static");
    if (label == 0 || plat::FindChild(bar, 0, "Edit") == 0) continue;
    return plat::FindChild(bar, label, "Static");
  }
  return 0;
}

}  // namespace

// Held through a shared_ptr that the chooser captures, so the chooser keeps the choice and its
// mutex alive on its own.
struct MessageView::State {
  std::mutex mutex;
  std::optional<std::string> choice;
};

MessageView::MessageView(Output* output, MainWindow* mainWindow, FolderView* view,
                         const DataFolder* data)
    : output_(output),
      mainWindow_(mainWindow),
      view_(view),
      data_(data),
      state_(std::make_shared<State>()) {
  plat::SetPopupMenuChooser(
      [output,
       state = state_](const plat::TrackedPopupMenu& menu) -> std::optional<plat::MenuCommandId> {
        std::optional<std::string> choice;
        {
          std::lock_guard lock(state->mutex);
          // Swapping takes the choice out, so each queued choice serves one pop-up only; a later
          // pop-up without a new choice picks nothing.
          choice.swap(state->choice);
        }
        output->Line("popup owner=" + HexField(static_cast<unsigned long>(menu.owner)) +
                     " items=" + std::to_string(menu.items.size()));
        std::optional<plat::MenuCommandId> chosen;
        std::optional<size_t> chosenIndex;
        for (size_t i = 0; i < menu.items.size(); ++i) {
          const plat::MenuItemInfo& item = menu.items[i].info;
          output->Line("popup item " + std::to_string(i) + (item.checked ? " checked" : "") +
                       " text=" + EscapeField(item.text));
          // Only command items can be chosen, and the first match wins; the reported index is the
          // item's position, while the returned value is its command identifier.
          if (!chosen && choice && item.kind == plat::MenuItemKind::kCommand &&
              Trimmed(item.text) == Trimmed(*choice)) {
            chosen = item.id;
            chosenIndex = i;
          }
        }
        output->Line(chosenIndex ? "popup chosen " + std::to_string(*chosenIndex) : "popup none");
        return chosen;
      });
}

// Installing an empty chooser stops pop-ups from being answered through this view's state.
MessageView::~MessageView() { plat::SetPopupMenuChooser({}); }

void MessageView::QueueChoice(const std::string& text) {
  std::lock_guard lock(state_->mutex);
  state_->choice = text;
}

void MessageView::OpenRecipientPopup() {
  const plat::WindowHandle anchor = RecipientText(mainWindow_->main());
  if (anchor == 0) {
    output_->Error("recipients: no header bar");
    return;
  }
  std::string to;
  std::string source;
  const std::string mail = view_->CurrentMail();
  if (!mail.empty() && data_->ReadMessage(mail, &source).ok()) {
    // With no current message, an unreadable one or no "To" header, the item reads "To: ".
    to = HeaderValue(source, "To").value_or("");
  }
  const plat::MenuHandle menu = plat::CreatePopupMenu();
  plat::InsertCommandItem(menu, plat::kMenuAppend, kRecipientItem, "To: " + to);
  // The plug-in may add or remove items here, so the count is taken afterwards: if it removes the
  // one item, the count is 0 and no menu is tracked.
  plat::NotifyMenuOpening(anchor, menu, 0);
  const int left = plat::MenuItemCount(menu);
  if (left > 0) {
    plat::Rect place;
    plat::GetWindowRect(anchor, place);
    // The menu opens at the recipient text's bottom-left corner and reports its command to the
    // main window.
    plat::TrackPopupMenuForCommand(menu, mainWindow_->main(), place.left, place.bottom);
  }
  plat::DestroyMenu(menu);
  output_->Line("recipients items=" + std::to_string(left));
}

void MessageView::ReportSetSource(Output& output, const std::string& mail,
                                  const std::string& source) {
  const std::optional<std::string> status = HeaderValue(source, "X-Orvane-Status");
  // A missing status header is reported as "absent", which is distinct from a header present with
  // an empty value.
  output.Line("setsource " + EscapeField(mail) + " bytes=" + std::to_string(source.size()) +
              " status=" + (status ? EscapeField(*status) : std::string("absent")));
}

}  // namespace standin
