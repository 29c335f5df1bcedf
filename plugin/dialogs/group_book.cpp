/*
 * Runs the modal group book window for a news server. It shows the server's groups as a tree of
 * name levels and as a list, and either edits the server's subscriptions (subscribe mode) or fills
 * a newsgroups list and a follow-up list (select mode); with no usable server it opens with its
 * working buttons disabled. RunGroupBook builds a TOrvaneGroupBookForm, whose Spec and LayoutRects
 * describe every control; Proc then dispatches the dialog's events. A hidden relay window receives
 * three things: the first-paint step that Init posts, deferred button work, and the worker's
 * article-count replies, which arrive as global atoms. Per-server filters and subscription keys
 * live in the server's state file, while sizes and column widths live in the settings file. On OK,
 * Run copies the recorded subscription choices and both article lists into the result.
 */
#include "plugin/dialogs/group_book.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>
#include <utility>

#include "platform/atom.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/dialogs/hideform.h"
#include "plugin/dialogs/input_query.h"
#include "plugin/groups/group_book_model.h"
#include "plugin/groups/group_fetch.h"
#include "plugin/groups/last_get_group.h"
#include "plugin/hostfiles/subscribed_groups.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/cp1252.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane::dialogs {

namespace {

using groups::TGroupList;
using groups::THideFilter;
using groups::TWorkingList;
using plat::ControlKind;
using plat::ControlSpec;
using plat::DialogEvent;
using plat::DialogEventKind;
using plat::LResult;
using plat::Rect;
using plat::TreeItem;
using plat::WindowHandle;

// Texts, written here in UTF-8 and shown in ANSI.
constexpr std::string_view kCaption = "Livre des groupes";
constexpr std::string_view kOnlineText = "En ligne";
constexpr std::string_view kFindText = "Trouver Newsgroup";
constexpr std::string_view kNewText = "Vérifie nouveaux Newsgroups";
constexpr std::string_view kGetAllText = "Récupérer tous les Newsgroups";
constexpr std::string_view kHideText = "Cacher catégories";
constexpr std::string_view kSubscribeText = "&S'abonner";
constexpr std::string_view kUnsubscribeText = "Se &désabonner";
constexpr std::string_view kAddText = "&Ajouter à la liste";
constexpr std::string_view kDeleteText = "E&ffacer";
constexpr std::string_view kEnterText = "&Entrer";
constexpr std::string_view kClearText = "&Nettoyer";
constexpr std::string_view kShowText = "Montrer dans la liste";
constexpr std::string_view kAbortText = "Interrompre";
constexpr std::string_view kApplyText = "Appliquer et fermer";
constexpr std::string_view kCloseText = "Fermer";
constexpr std::string_view kSubscribePage = "A&bonnement";
constexpr std::string_view kFoundPage = "Tr&ouvé";
constexpr std::string_view kNewPage = "Nou&veau";
constexpr std::string_view kNewsgroupsPage = "News&groups:";
constexpr std::string_view kFollowupPage = "&Suivi sur:";
constexpr std::string_view kNameColumn = "Nom";
constexpr std::string_view kCountColumn = "Articles";
constexpr std::string_view kFirstColumn = "Premier";
constexpr std::string_view kLastColumn = "Dernier";

// The designed sizes, in pixels; the window settings override them.
constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 540;
// The tree pane's width: the tree runs from the margin to kMargin + left.
constexpr int kDefaultLeft = 250;       // the tree's pane
// The group list's height below kPanesTop; the tab with the page lists starts one margin under it.
constexpr int kDefaultRight = 200;      // the group list view's height
constexpr int kDefaultLeftTop = 300;    // mode 2: the tree's height
constexpr int kDefaultNameWidth = 260;  // "Nom"
constexpr int kDefaultCountWidth = 70;  // "Articles", also "Premier" and "Dernier"
// ReadWindowSettings and Relayout raise smaller sizes to these minimums; kMinPane is the lower
// bound of both pane sizes, whose upper bound is half the width or height.
constexpr int kMinWidth = 700;
constexpr int kMinHeight = 480;
constexpr int kMinPane = 80;

constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kTopRow = 8;
// Top-row controls span y 8 to 32, so they are 24 pixels tall.
constexpr int kTopRowBottom = 32;
constexpr int kPanesTop = 40;
// Reserved under the panes for the status bar: the panes and the tab end at height - 30.
constexpr int kStatusHeight = 30;
constexpr int kColumnWidth = 150;  // the buttons on the right
constexpr int kButtonHeight = 24;
// One button height plus kGap, so stacked buttons are 4 pixels apart.
constexpr int kButtonStep = 28;
constexpr int kTabStripHeight = 26;
constexpr int kTabInset = 6;
constexpr int kServerWidth = 180;
constexpr int kOnlineWidth = 70;
constexpr int kFindWidth = 110;
constexpr int kFetchWidth = 150;

// The window settings' keys.
constexpr const char* kWidthKey = "Width";
constexpr const char* kHeightKey = "Height";
constexpr const char* kLeftKey = "Left";
constexpr const char* kRightKey = "Right";
constexpr const char* kLeftTopKey = "LeftTop";
constexpr const char* kColumn0Key = "LVColumn0";
constexpr const char* kColumn1Key = "LVColumn1";
// A stored column width of -1, or no stored value at all, leaves that column at its designed
// width.
constexpr int kUnset = -1;

// The per-server keys the window uses.
constexpr const char* kHideKey = "/Hide";
constexpr const char* kHideModeKey = "/HideMode";
constexpr const char* kModifiedKey = "/Modified";

// The relay window's own message: the first paint, once the window shows.
constexpr std::uint32_t kFirstPaintMessage = plat::kWmUser + 1;
// A button whose work opens another modal window or waits for the network,
// run from the relay window after the click has returned (wParam: the
// button), so that the click itself ends at once.
constexpr std::uint32_t kDeferredButtonMessage = plat::kWmUser + 2;
// The worker's completion of a request.
constexpr plat::LParam kRequestDoneCode = 100;
// A group check's kind character in a request.
constexpr char kGroupCheckKind = '1';

// The new-groups question offline: after this many days without a check.
constexpr int kNewGroupsCheckDays = 7;
// Two-digit years below this are 20yy, the others 19yy.
constexpr int kCenturyPivot = 70;

// Long scans let the window's messages run at most this often.
constexpr std::chrono::milliseconds kPumpInterval{20};

// The client size and the two pane sizes from which LayoutRects derives every control's rectangle.
struct TLayout {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  int left = kDefaultLeft;
  int right = kDefaultRight;
  int leftTop = kDefaultLeftTop;
};

// Control texts are stored in Windows-1252, so every UTF-8 constant passes through here.
std::string Ansi(std::string_view utf8) { return ::Utf8ToCp1252(utf8); }

// Leaves the rectangle empty; Spec fills it in afterwards from LayoutRects, matching controls by
// identifier.
ControlSpec Control(ControlKind kind, int id, std::string_view utf8, unsigned style = 0) {
  ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = Ansi(utf8);
  c.style = style;
  return c;
}

// The buttons of the right column, top to bottom, for a mode.
std::vector<int> ColumnButtons(int mode) {
  // Select mode gets the article-list buttons; subscribe mode and no-server mode both get the
  // subscription buttons.
  if (mode == kGroupBookSelect) {
    return {kBtnAddId, kBtnDeleteId, kBtnEnterId, kBtnClearId, kBtnHideId, kBtnShowId, kBtnAbortId};
  }
  return {kBtnSubscribeId, kBtnUnsubscribeId, kBtnHideId, kBtnShowId, kBtnAbortId};
}

// One list view per tab page, in tab order. In subscribe mode, index 1 is the search results and 2
// the new groups, which Search and NewGroupsCheck select by number; in select mode, 0 and 1 match
// ActiveArticleList.
std::vector<int> PageLists(int mode) {
  if (mode == kGroupBookSelect) return {kLVNewsgroupsId, kLVFollowupId};
  return {kLVSubscribeId, kLVFoundId, kLVNewId};
}

// Every control's rectangle for a client size and pane sizes.
std::vector<std::pair<int, Rect>> LayoutRects(int mode, const TLayout& l) {
  // Worked with the defaults 760x540, left 250 and right 200: bottom is 510, the tree is 8,40 to
  // 258,510, the group list is 266,40 to 752,240, the tab is 266,248 to 594,510, and the button
  // column starts at x 602.
  std::vector<std::pair<int, Rect>> rects;
  int x = kMargin;
  // Places top-row controls left to right, each moving x on by its width plus the gap: server 8 to
  // 188, online 192 to 262, find 266 to 376, then the two fetch buttons at 380 and 534.
  auto top = [&](int id, int width) {
    rects.push_back({id, {x, kTopRow, x + width, kTopRowBottom}});
    x += width + kGap;
  };
  top(kCmbServerId, kServerWidth);
  top(kChkOnlineId, kOnlineWidth);
  top(kBtnFindId, kFindWidth);
  top(kBtnNewId, kFetchWidth);
  top(kBtnGetAllId, kFetchWidth);
  const int bottom = l.height - kStatusHeight;
  const int paneRight = kMargin + l.left;
  rects.push_back({kTVGroupsId, {kMargin, kPanesTop, paneRight, bottom}});
  const int x0 = paneRight + kMargin;
  const int columnLeft = l.width - kMargin - kColumnWidth;
  const int listBottom = kPanesTop + l.right;
  rects.push_back({kLVGroupsId, {x0, kPanesTop, l.width - kMargin, listBottom}});
  const Rect tab{x0, listBottom + kMargin, columnLeft - kMargin, bottom};
  rects.push_back({kPageListsId, tab});
  // Every page's list gets the same rectangle, inset inside the tab and below its strip, so the
  // lists lie exactly on top of each other.
  for (int id : PageLists(mode)) {
    rects.push_back({id,
                     {tab.left + kTabInset, tab.top + kTabStripHeight, tab.right - kTabInset,
                      tab.bottom - kTabInset}});
  }
  int y = tab.top;
  // Column buttons stack down from the tab's top; Apply and Close are anchored to the bottom
  // instead, two steps and one step above it (454 and 482 with the defaults).
  for (int id : ColumnButtons(mode)) {
    rects.push_back({id, {columnLeft, y, l.width - kMargin, y + kButtonHeight}});
    y += kButtonStep;
  }
  rects.push_back({kBtnApplyId,
                   {columnLeft, bottom - 2 * kButtonStep, l.width - kMargin,
                    bottom - 2 * kButtonStep + kButtonHeight}});
  rects.push_back({kBtnCloseId,
                   {columnLeft, bottom - kButtonStep, l.width - kMargin,
                    bottom - kButtonStep + kButtonHeight}});
  return rects;
}

// Builds the whole dialog description for a mode and layout; Run and GroupBookSpec both use it.
plat::DialogSpec Spec(int mode, const TLayout& layout) {
  using K = ControlKind;
  const unsigned stop = plat::kCtlTabStop;
  plat::DialogSpec d;
  d.caption = Ansi(kCaption);
  d.width = layout.width;
  d.height = layout.height;
  d.style = plat::kDlgSizable | plat::kDlgCenterScreen;

  // True in no-server mode as well, so that mode gets the subscription layout and its buttons are
  // disabled below.
  const bool subscribe = mode != kGroupBookSelect;
  d.controls.push_back(Control(K::kComboBox, kCmbServerId, "", stop));
  d.controls.push_back(Control(K::kCheckBox, kChkOnlineId, kOnlineText, stop));
  d.controls.push_back(Control(K::kButton, kBtnFindId, kFindText, stop));
  d.controls.push_back(Control(K::kButton, kBtnNewId, kNewText, stop));
  d.controls.push_back(Control(K::kButton, kBtnGetAllId, kGetAllText, stop));
  d.controls.push_back(Control(K::kTreeView, kTVGroupsId, "", stop));
  ControlSpec groupList = Control(K::kListView, kLVGroupsId, "", stop | plat::kCtlMultiSelect);
  groupList.columns = {{Ansi(kNameColumn), kDefaultNameWidth},
                       {Ansi(kCountColumn), kDefaultCountWidth},
                       {Ansi(kFirstColumn), kDefaultCountWidth},
                       {Ansi(kLastColumn), kDefaultCountWidth}};
  d.controls.push_back(std::move(groupList));

  ControlSpec pages = Control(K::kTab, kPageListsId, "", stop);
  const std::vector<int> lists = PageLists(mode);
  // The captions are paired with PageLists by index, so each mode has equally many captions and
  // lists (three and two).
  const std::vector<std::string_view> captions =
      subscribe ? std::vector<std::string_view>{kSubscribePage, kFoundPage, kNewPage}
                : std::vector<std::string_view>{kNewsgroupsPage, kFollowupPage};
  for (std::size_t i = 0; i < lists.size(); ++i)
    pages.pages.push_back({Ansi(captions[i]), {lists[i]}});
  d.controls.push_back(std::move(pages));
  for (int id : lists) {
    ControlSpec list = Control(K::kListView, id, "", stop | plat::kCtlMultiSelect);
    list.columns = {{Ansi(kNameColumn), kDefaultNameWidth}};
    d.controls.push_back(std::move(list));
  }
  if (subscribe) {
    d.controls.push_back(Control(K::kButton, kBtnSubscribeId, kSubscribeText, stop));
    d.controls.push_back(Control(K::kButton, kBtnUnsubscribeId, kUnsubscribeText, stop));
  } else {
    d.controls.push_back(Control(K::kButton, kBtnAddId, kAddText, stop));
    d.controls.push_back(Control(K::kButton, kBtnDeleteId, kDeleteText, stop));
    d.controls.push_back(Control(K::kButton, kBtnEnterId, kEnterText, stop));
    d.controls.push_back(Control(K::kButton, kBtnClearId, kClearText, stop));
  }
  d.controls.push_back(Control(K::kButton, kBtnHideId, kHideText, stop));
  d.controls.push_back(Control(K::kButton, kBtnShowId, kShowText, stop));
  // Hidden until EnterBusy shows it for a long step.
  d.controls.push_back(Control(K::kButton, kBtnAbortId, kAbortText, stop | plat::kCtlHidden));
  d.controls.push_back(Control(K::kButton, kBtnApplyId, kApplyText, stop));
  // Marked as the cancel control; OnButton does nothing for it, because the close event that
  // follows runs ConfirmClose.
  d.controls.push_back(Control(K::kButton, kBtnCloseId, kCloseText, stop | plat::kCtlCancel));
  ControlSpec status = Control(K::kStatusBar, kStatusBarId, "");
  // A single part: Status always writes to part 0.
  status.parts = {-1};
  d.controls.push_back(std::move(status));

  // Controls with no rectangle in LayoutRects, such as the status bar, keep the default one.
  for (const auto& [id, rect] : LayoutRects(mode, layout)) {
    for (ControlSpec& c : d.controls) {
      if (c.id == id) c.rect = rect;
    }
  }
  // With no server, Subscribe, Unsubscribe and Apply start disabled; UpdateActions keeps them
  // disabled through its working flag.
  if (mode == kGroupBookNoServer) {
    for (ControlSpec& c : d.controls) {
      if (c.id == kBtnSubscribeId || c.id == kBtnUnsubscribeId || c.id == kBtnApplyId) {
        c.style |= plat::kCtlDisabled;
      }
    }
  }
  return d;
}

// "yymmdd hhnnss" as days since the epoch; nothing when it is no such time.
std::optional<long> GroupTimeDays(std::string_view text) {
  // Only the first six characters are read, so the time part is ignored. Two-digit years at or
  // above the pivot fall in the 1900s and those below it in the 2000s; an impossible month or day
  // fails date.ok() and yields nothing.
  constexpr std::size_t kDateChars = 6;
  if (text.size() < kDateChars) return std::nullopt;
  for (std::size_t i = 0; i < kDateChars; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int yy = two(0);
  const int year = yy >= kCenturyPivot ? 1900 + yy : 2000 + yy;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(two(2))),
                                         std::chrono::day(static_cast<unsigned>(two(4)))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count();
}

// UTC days since the epoch, on the same scale as GroupTimeDays, so their difference counts whole
// days.
long TodayDays() {
  return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())
      .time_since_epoch()
      .count();
}

// Uppercase hex with no prefix. The buffer has room for every digit of a uintptr_t plus the
// terminator; RequestCount puts the relay window's handle into requests this way.
std::string Hex(std::uintptr_t value) {
  char buffer[2 * sizeof(value) + 1];
  std::snprintf(buffer, sizeof(buffer), "%llX", static_cast<unsigned long long>(value));
  return buffer;
}

// A window of the calling thread that receives the worker's completions and
// the window's own deferred steps; destroyed with its owner.
class TRelayWindow {
 public:
  explicit TRelayWindow(plat::WindowProc proc)
      : window_(plat::CreateWindow("OrvaneGroupBookRelay", 0, std::move(proc))) {}
  ~TRelayWindow() {
    if (window_ != 0) plat::DestroyWindow(window_);
  }
  TRelayWindow(const TRelayWindow&) = delete;
  TRelayWindow& operator=(const TRelayWindow&) = delete;
  WindowHandle handle() const { return window_; }

 private:
  WindowHandle window_;
};

class TOrvaneGroupBookForm {
 public:
  // serverIndex_ clamps the requested server into range (5 with three servers gives 2) and is -1
  // when there are no servers.
  explicit TOrvaneGroupBookForm(const TGroupBookContext& context)
      : context_(context),
        mode_(context.mode),
        serverIndex_(context.servers.empty()
                         ? -1
                         : std::clamp(context.currentServer, 0,
                                      static_cast<int>(context.servers.size()) - 1)),
        relay_([this](WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
          // The relay's messages are routed into this form's RelayProc.
          return RelayProc(msg, wParam, lParam);
        }) {
    // Any unknown mode, and any empty server list, falls back to no-server mode.
    if (mode_ != kGroupBookSelect && mode_ != kGroupBookSubscribe) mode_ = kGroupBookNoServer;
    if (serverIndex_ < 0) mode_ = kGroupBookNoServer;
    // Preset in every mode; only select mode shows them, but Run returns them whenever the dialog
    // ends with OK.
    articleLists_[0].Assign(context.newsgroups);
    articleLists_[1].Assign(context.followups);
    // Read before Run, so Spec builds the dialog at the stored size.
    ReadWindowSettings();
  }

  // The result is written only when the dialog ends with OK, which Apply requests; any other
  // answer leaves it untouched.
  bool Run(TGroupBookResult& result) {
    const int answer = plat::RunModalDialog(
        Spec(mode_, layout_), context_.owner,
        [this](WindowHandle dialog, const DialogEvent& event) { return Proc(dialog, event); });
    if (answer != plat::kIdOk) return false;
    result.subscribeChoices = choices_;
    result.newsgroups = articleLists_[0].Names();
    result.followups = articleLists_[1].Names();
    return true;
  }

 private:
  // --- Plumbing ---------------------------------------------------------------
  WindowHandle Item(int id) const { return plat::GetDlgItem(dialog_, id); }
  // The current server's key. It names the state file section, the group file and the tree's root,
  // and is empty when there is no server.
  std::string Server() const {
    return serverIndex_ >= 0 ? ServerKey(context_.servers[static_cast<std::size_t>(serverIndex_)])
                             : std::string();
  }
  // False when the caller gave no online callback.
  bool Online() const { return context_.online && context_.online(); }
  // Wait(0) polls the abort event without blocking.
  bool Aborted() const { return context_.abortEvent != nullptr && context_.abortEvent->Wait(0); }

  void Status(const std::string& text) { plat::StatusSetText(Item(kStatusBarId), 0, text); }

  // The caption follows the flags: Yes/No questions get the confirmation caption, everything else
  // the information caption. With no arguments the message is shown unformatted.
  int Ask(int messageId, std::initializer_list<FormatArg> args, unsigned flags) {
    const std::string text =
        args.size() == 0 ? LoadStr(messageId) : FormatMsg(LoadStr(messageId), args);
    const bool question = (flags & (plat::kMbYesNo | plat::kMbYesNoCancel)) != 0;
    return plat::MessageBox(dialog_, text,
                            LoadStr(question ? kCaptionConfirm : kCaptionInformation), flags);
  }

  // Lets the window's messages run during a long scan, at most every
  // kPumpInterval. Answers false once the abort event is set.
  bool Pump() {
    // lastPump_ starts at the clock's epoch, so the first call always pumps.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= kPumpInterval) {
      lastPump_ = now;
      plat::ProcessMessages();
    }
    return !Aborted();
  }

  // Fetch progress goes to the status bar, and the fetch watches the same abort event as the
  // Interrompre button.
  groups::TGroupFetchContext FetchContext() {
    groups::TGroupFetchContext fetch;
    fetch.status = [this](const std::string& text) { Status(text); };
    fetch.log = context_.log;
    fetch.abortEvent = context_.abortEvent;
    fetch.timeOutMs = context_.timeOutMs;
    return fetch;
  }

  LResult RelayProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
    if (msg == kFirstPaintMessage) {
      FirstPaint();
      return 0;
    }
    if (msg == kDeferredButtonMessage) {
      // Skipped once the dialog is gone or while a busy step runs, so a click queued during Pump
      // cannot start a second fetch inside the first.
      if (dialog_ != 0 && !busy_) RunDeferredButton(static_cast<int>(wParam));
      UpdateActions();
      return 0;
    }
    if (context_.replyMessage != 0 && msg == context_.replyMessage && lParam == kRequestDoneCode) {
      // The reply text travels in a global atom, which is deleted right after it is read, even
      // when the dialog has already closed.
      const auto atom = static_cast<plat::Atom>(wParam);
      const std::string text = plat::GlobalGetAtomName(atom);
      plat::GlobalDeleteAtom(atom);
      if (dialog_ != 0) OnCountReply(text);
    }
    return 0;
  }

  // --- Events -----------------------------------------------------------------
  LResult Proc(WindowHandle dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::kInit:
        // Stored before Init, because every Item lookup needs the dialog handle.
        dialog_ = dialog;
        Init();
        break;
      case DialogEventKind::kCommand:
        if (event.code == plat::kBnClicked) {
          OnButton(event.id);
        } else if (event.id == kCmbServerId && event.code == plat::kCbnSelChange) {
          SwitchServer(plat::SelectedItem(event.control));
        }
        break;
      case DialogEventKind::kNotify: {
        const LResult answer = OnNotify(event);
        UpdateActions();
        return answer;
      }
      case DialogEventKind::kClose:
        // While busy, closing only sets the abort event and keeps the window open; the user closes
        // again once the step has ended.
        if (busy_) {
          if (context_.abortEvent != nullptr) context_.abortEvent->Set();
          return 1;
        }
        // A non-zero answer keeps the window open.
        return ConfirmClose() ? 0 : 1;
      case DialogEventKind::kSize:
        Relayout(event.width, event.height);
        break;
      case DialogEventKind::kDestroy:
        // Saved while the controls still exist, because SaveWindowSettings reads their widths;
        // clearing dialog_ afterwards makes later relay messages do nothing.
        SaveWindowSettings();
        dialog_ = 0;
        break;
    }
    UpdateActions();
    return 0;
  }

  void Init() {
    const WindowHandle servers = Item(kCmbServerId);
    for (const std::string& server : context_.servers) plat::AddItem(servers, ServerKey(server));
    plat::SelectItem(servers, serverIndex_);
    plat::SetButtonChecked(Item(kChkOnlineId), Online());
    const WindowHandle list = Item(kLVGroupsId);
    // A width is applied only when one was stored; otherwise the designed width remains.
    if (columnWidths_[0] != kUnset)
      plat::SetListViewColumnWidth(list, kColumnName, columnWidths_[0]);
    if (columnWidths_[1] != kUnset)
      plat::SetListViewColumnWidth(list, kColumnCount, columnWidths_[1]);
    if (mode_ == kGroupBookSelect) {
      FillNames(kLVNewsgroupsId, articleLists_[0].Names());
      FillNames(kLVFollowupId, articleLists_[1].Names());
    }
    // No-server mode skips the first paint, so no group file is downloaded or loaded.
    if (mode_ != kGroupBookNoServer) plat::PostMessage(relay_.handle(), kFirstPaintMessage, 0, 0);
  }

  // The buttons whose work may open another modal window or wait for the network; OnButton runs
  // them directly, and the relay runs them when given kDeferredButtonMessage.
  void RunDeferredButton(int id) {
    switch (id) {
      case kBtnFindId:
        Search();
        break;
      case kBtnNewId:
        NewGroupsCheck();
        break;
      case kBtnGetAllId:
        Download();
        // Reloads after the download so the tree shows the fresh list.
        LoadServer();
        break;
      case kBtnHideId:
        HideCategories();
        break;
      case kBtnEnterId:
        EnterGroups();
        break;
      default:
        break;
    }
  }

  void OnButton(int id) {
    switch (id) {
      case kChkOnlineId:
        // The setter may refuse the change, so the checkbox is then reset to whatever Online now
        // reports.
        if (context_.setOnline) context_.setOnline(plat::IsButtonChecked(Item(kChkOnlineId)));
        plat::SetButtonChecked(Item(kChkOnlineId), Online());
        // Going online starts the chain of count requests from the selected row.
        if (Online()) RequestNextCount();
        break;
      case kBtnSubscribeId:
        Subscribe();
        break;
      case kBtnUnsubscribeId:
        Unsubscribe();
        break;
      case kBtnAddId:
        AddToArticleList(SourceNames());
        break;
      case kBtnDeleteId:
        DeleteFromArticleList();
        break;
      case kBtnClearId:
        ClearArticleList();
        break;
      case kBtnShowId:
        ShowInTree();
        break;
      case kBtnAbortId:
        if (context_.abortEvent != nullptr) context_.abortEvent->Set();
        break;
      case kBtnApplyId:
        Apply();
        break;
      case kBtnCloseId:
        break;  // the cancel button: kClose follows
      default:
        RunDeferredButton(id);  // the buttons whose work may also run later
        break;
    }
  }

  LResult OnNotify(const DialogEvent& event) {
    if (event.id == kTVGroupsId) {
      // Children are built lazily, on the first expansion of each node.
      if (event.code == plat::kTvnItemExpanding && event.expand) {
        BuildChildren(event.item);
      } else if (event.code == plat::kTvnSelChanged) {
        FillGroupList(event.item);
      } else if (event.code == plat::kNmDblClk) {
        const TreeItem item = plat::TreeSelected(event.control);
        // A node's data above 0 marks a subscribable group and is its index in list_; the root and
        // category nodes carry 0.
        const int data = static_cast<int>(plat::TreeValue(event.control, item));
        if (item != 0 && data > 0) {
          const std::vector<std::string> names{list_.At(static_cast<std::size_t>(data))};
          if (mode_ == kGroupBookSubscribe) {
            SubscribeNames(names);
          } else if (mode_ == kGroupBookSelect) {
            AddToArticleList(names);
          }
        }
      }
      return 0;
    }
    if (event.code == plat::kLvnItemChanged) {
      // Remembers the last list in which something became selected; SourceNames, ShowInTree and
      // UpdateActions read it.
      if ((event.newState & plat::kLvSelected) != 0) sourceList_ = event.id;
      ShowSelectionStatus(event.id);
      // A count is requested only when a row changes from unselected to selected, not on every
      // repeated notification.
      if (event.id == kLVGroupsId && (event.newState & plat::kLvSelected) != 0 &&
          (event.oldState & plat::kLvSelected) == 0) {
        RequestCount(event.index);
      }
    } else if (event.code == plat::kLvnColumnClick && event.id == kLVGroupsId) {
      SortGroupList(event.index);
    } else if (event.code == plat::kNmDblClk) {
      // Double-clicking in the group, search or new list subscribes or adds; in any other list it
      // locates the group in the tree.
      if (event.id == kLVGroupsId || event.id == kLVFoundId || event.id == kLVNewId) {
        if (mode_ == kGroupBookSubscribe) {
          Subscribe();
        } else if (mode_ == kGroupBookSelect) {
          AddToArticleList(SourceNames());
        }
      } else {
        ShowInTree();
      }
    }
    return 0;
  }

  // --- First paint, servers ---------------------------------------------------
  void FirstPaint() {
    // Runs once; painted_ guards against a repeated post.
    if (dialog_ == 0 || painted_) return;
    painted_ = true;
    // Without a group file, the user is told and the full list is downloaded first.
    if (!plat::FileExists(groups::GroupFilePath(Server()))) {
      plat::MessageBox(dialog_, LoadStr(kMsgDownloadingGroupList), LoadStr(kCaptionInformation),
                       plat::kMbOk | plat::kMbIconInformation);
      Download();
    }
    LoadServer();
    LoadSubscriptions();
    if (mode_ == kGroupBookSubscribe) {
      if (Online()) {
        NewGroupsCheck();
      } else {
        // Offline, the question is asked only when the stored last check parses and is at least
        // seven days old (10 days ago asks, 3 does not); a missing or unreadable value asks
        // nothing.
        const std::optional<long> last = GroupTimeDays(groups::ReadLastGetGroup(Server()));
        if (last && TodayDays() - *last >= kNewGroupsCheckDays &&
            Ask(kMsgCheckNewGroups, {}, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes) {
          NewGroupsCheck();
        }
      }
    }
    UpdateActions();
  }

  void LoadServer() {
    Status(LoadStr(kStrLoadingGroups));
    std::vector<std::string> names;
    groups::LoadGroupFile(groups::GroupFilePath(Server()), names);
    // The new-groups names found earlier are passed along with the file's names.
    list_.Load(std::move(names), newGroups_);
    {
      // The braces end the state file object before the tree is rebuilt.
      TMyMemIniFile state(StateFilePath(Server()));
      filter_ =
          THideFilter::Parse(state.ReadString(Server(), kHideKey, ""),
                             state.ReadInteger(Server(), kHideModeKey, THideFilter::kExclude));
      hideText_ = state.ReadString(Server(), kHideKey, "");
    }
    RebuildTree();
    Status(LoadStr(kStrSelectGroups));
  }

  void LoadSubscriptions() {
    // Only subscribe mode has a subscription list.
    if (mode_ != kGroupBookSubscribe) return;
    const std::string section = Server();
    TMyMemIniFile state(StateFilePath(section));
    std::vector<std::string> subscribed;
    for (const std::string& key : state.ReadSection(section)) {
      if (IsSubscriptionKey(key)) subscribed.push_back(key);
    }
    // The keys are sorted by group name before they become the working list.
    groups::SortGroupNames(subscribed);
    subscriptions_.Assign(subscribed);
    // The stored Modified flag is cleared only when the file is held exclusively.
    if (state.ReadBool(section, kModifiedKey, false) && state.IsExclusive()) {
      state.DeleteKey(section, kModifiedKey);
      state.UpdateFile();
    }
    // Subscribed groups missing from the loaded list may be dropped by the user; only that removal
    // sets modified_, so a later switch or close asks about it.
    std::vector<std::string> missing;
    for (const std::string& name : subscribed) {
      if (!list_.Contains(name)) missing.push_back(name);
    }
    modified_ = false;
    if (!missing.empty()) {
      std::string joined;
      // Joined with commas and no spaces for the message.
      for (const std::string& name : missing) joined += (joined.empty() ? "" : ",") + name;
      if (Ask(kMsgMissingGroups, {joined}, plat::kMbYesNo | plat::kMbIconQuestion) ==
          plat::kIdYes) {
        subscriptions_.Remove(missing);
        modified_ = true;
      }
    }
    FillNames(kLVSubscribeId, subscriptions_.Names());
  }

  void Download() {
    // Cleared first, so an earlier abort does not stop this download.
    if (context_.abortEvent != nullptr) context_.abortEvent->Reset();
    EnterBusy(true);
    groups::GetAllGroups(Server(), FetchContext());
    LeaveBusy();
  }

  void NewGroupsCheck() {
    EnterBusy(true);
    std::vector<std::string> found;
    const bool any = groups::GetNewGroups(Server(), found, FetchContext());
    LeaveBusy();
    // When nothing new was found, the lists stay as they are and only the status text is reset.
    if (!any) {
      Status(LoadStr(kStrSelectGroups));
      return;
    }
    newGroups_ = std::move(found);
    FillNames(kLVNewId, newGroups_);
    // Page 2 holds the new groups, the third tab in subscribe mode.
    plat::SelectTab(Item(kPageListsId), 2);
    // Reloads so the tree includes the new groups.
    LoadServer();
  }

  void SwitchServer(int index) {
    if (index < 0 || index == serverIndex_) return;
    if (modified_ && mode_ == kGroupBookSubscribe) {
      const int answer =
          Ask(kMsgServerSettingsChanged, {}, plat::kMbYesNoCancel | plat::kMbIconQuestion);
      // Cancel puts the combo box back on the old server and switches nothing; Yes writes the old
      // server's changes first; No drops them.
      if (answer == plat::kIdCancel) {
        plat::SelectItem(Item(kCmbServerId), serverIndex_);
        return;
      }
      if (answer == plat::kIdYes) ApplyServer();
    }
    serverIndex_ = index;
    // The new and search results belong to the old server, so they are emptied before its list is
    // replaced.
    newGroups_.clear();
    FillNames(kLVNewId, {});
    FillNames(kLVFoundId, {});
    if (!plat::FileExists(groups::GroupFilePath(Server()))) Download();
    LoadServer();
    LoadSubscriptions();
    modified_ = false;
  }

  // --- The tree -----------------------------------------------------------------
  void RebuildTree() {
    const WindowHandle tree = Item(kTVGroupsId);
    plat::TreeClear(tree);
    plat::ListViewClear(Item(kLVGroupsId));
    // The root shows the server key, carries data 0 (not subscribable) and is expandable only when
    // the list has groups.
    root_ = plat::TreeInsert(tree, 0, Server(), 0, list_.Count() > 0);
    plat::TreeExpand(tree, root_, true);
    plat::TreeSelect(tree, root_);
  }

  std::string NodeText(TreeItem item) const {
    // The root stands for the empty prefix, so TreeChildren and ListChildren start at the top
    // level.
    return item == root_ ? std::string() : plat::TreeText(Item(kTVGroupsId), item);
  }

  void BuildChildren(TreeItem item) {
    const WindowHandle tree = Item(kTVGroupsId);
    // Returns when the node already has children, so each node is built only once.
    if (item == 0 || plat::TreeFirstChild(tree, item) != 0) return;
    const int data = static_cast<int>(plat::TreeValue(tree, item));
    const std::vector<groups::TTreeNode> children =
        groups::TreeChildren(list_, NodeText(item), data, filter_, [this] {
          // Lets messages run while a large level is built; the callback always answers true, so
          // the build is never cut short.
          Pump();
          return true;
        });
    for (const groups::TTreeNode& child : children) {
      plat::TreeInsert(tree, item, child.text, child.data, child.expandable);
    }
    // A node with no children loses its expand button.
    if (children.empty()) plat::TreeSetHasChildren(tree, item, false);
  }

  void FillGroupList(TreeItem item) {
    const WindowHandle tree = Item(kTVGroupsId);
    const WindowHandle list = Item(kLVGroupsId);
    if (item == 0) return;
    const std::string text = NodeText(item);
    const int data = static_cast<int>(plat::TreeValue(tree, item));
    const std::string status =
        plat::TreeText(tree, item) + LoadStr(data > 0 ? kStrCanSubscribe : kStrCannotSubscribe);
    // Remembers the first selected name so the same group can be reselected after the refill;
    // otherwise the first row is selected.
    std::string previous;
    if (const std::vector<int> selected = plat::ListViewSelected(list); !selected.empty()) {
      previous = plat::ListViewText(list, selected.front(), kColumnName);
    }
    plat::ListViewClear(list);
    const std::vector<int> items = groups::ListChildren(list_, text, data);
    int reselect = items.empty() ? -1 : 0;
    for (int index : items) {
      const std::string& name = list_.At(static_cast<std::size_t>(index));
      // Each row keeps its index in list_. The count columns start empty until a reply fills them,
      // which is how RequestNextCount finds rows that still need a count.
      const int at = plat::ListViewInsert(list, -1, {name, "", "", ""}, index);
      if (!previous.empty() && name == previous) reselect = at;
    }
    Status(status + FormatMsg(LoadStr(kStrGroupCount), {static_cast<int>(items.size())}));
    if (reselect >= 0) {
      plat::ListViewSetState(list, reselect, plat::kLvSelected | plat::kLvFocused,
                             plat::kLvSelected | plat::kLvFocused);
    }
  }

  // Expands the tree down to the focused list's first selected group and
  // selects it.
  void ShowInTree() {
    const std::vector<std::string> names = SelectedNames(sourceList_);
    if (names.empty()) return;
    const std::string& name = names.front();
    const WindowHandle tree = Item(kTVGroupsId);
    TreeItem node = root_;
    for (;;) {
      // Descends level by level, building children as it goes. A child matches when its text
      // equals the name ignoring case; otherwise the descent continues into a child whose text
      // followed by a dot begins the name, and it stops when there is none.
      plat::TreeExpand(tree, node, true);
      BuildChildren(node);
      TreeItem next = 0;
      for (TreeItem child = plat::TreeFirstChild(tree, node); child != 0;
           child = plat::TreeNextSibling(tree, child)) {
        const std::string text = plat::TreeText(tree, child);
        if (strings::EqualsNoCase(text, name)) {
          plat::TreeSelect(tree, child);
          plat::TreeEnsureVisible(tree, child);
          return;
        }
        // The last such child in sibling order wins.
        if (strings::StartsWithNoCase(name, text + ".")) next = child;
      }
      if (next == 0) return;
      node = next;
    }
  }

  // --- Lists ----------------------------------------------------------------------
  void FillNames(int id, const std::vector<std::string>& names) {
    // Rebuilds the list from scratch, so its selection is lost.
    const WindowHandle list = Item(id);
    plat::ListViewClear(list);
    for (const std::string& name : names) plat::ListViewInsert(list, -1, {name});
  }

  std::vector<std::string> SelectedNames(int id) const {
    std::vector<std::string> names;
    const WindowHandle list = Item(id);
    // Yields nothing when sourceList_ is still 0 or the control does not exist.
    if (list == 0) return names;
    for (int index : plat::ListViewSelected(list)) {
      names.push_back(plat::ListViewText(list, index, kColumnName));
    }
    return names;
  }

  // The names a subscribe or an add takes: those selected in the search or
  // new-groups list when one of them was used last, else in the group list.
  std::vector<std::string> SourceNames() const {
    if (sourceList_ == kLVFoundId || sourceList_ == kLVNewId) {
      std::vector<std::string> names = SelectedNames(sourceList_);
      if (!names.empty()) return names;
    }
    return SelectedNames(kLVGroupsId);
  }

  void ShowSelectionStatus(int id) {
    const WindowHandle list = Item(id);
    // Shows the list's total row count and how many rows are selected.
    Status(FormatMsg(
        LoadStr(kMsgGroupsSelected),
        {plat::ListViewCount(list), static_cast<int>(plat::ListViewSelected(list).size())}));
  }

  void SortGroupList(int column) {
    // Clicking the same column again reverses the order; a new column always starts ascending.
    if (column == sortColumn_) {
      sortAscending_ = !sortAscending_;
    } else {
      sortColumn_ = column;
      sortAscending_ = true;
    }
    const int direction = sortAscending_ ? 1 : -1;
    const bool byName = column == kColumnName;
    plat::ListViewSort(Item(kLVGroupsId),
                       [=](const plat::ListViewRow& a, const plat::ListViewRow& b) {
                         const std::size_t col = static_cast<std::size_t>(column);
                         int order = 0;
                         // Numeric columns compare as integers, with unparseable text counting as
                         // 0, so "9" sorts before "12". Ties, and the name column, fall back to
                         // group-name order.
                         if (!byName && col < a.texts.size() && col < b.texts.size()) {
                           const std::int64_t x = strings::ToInt(a.texts[col], 0);
                           const std::int64_t y = strings::ToInt(b.texts[col], 0);
                           order = x < y ? -1 : (x > y ? 1 : 0);
                         }
                         if (order == 0) order = groups::CompareGroupNames(a.texts[0], b.texts[0]);
                         // The sign applies to both the numeric and the name comparison, so
                         // descending reverses ties as well.
                         return direction * order;
                       });
  }

  // --- Search ---------------------------------------------------------------------
  void Search() {
    std::string text = searchText_;
    // The dialog opens with the previous search text; cancelling changes nothing.
    if (!InputQuery(dialog_, LoadStr(kStrSearchCaption), LoadStr(kStrSearchPrompt), text)) return;
    searchText_ = text;
    const std::vector<std::string> words = groups::SplitSearchWords(text);
    Status(LoadStr(kMsgSearching));
    if (context_.abortEvent != nullptr) context_.abortEvent->Reset();
    EnterBusy(true);
    FillNames(kLVFoundId, {});
    // The window's messages run between matches, so that "Interrompre"
    // stops the search with what it found.
    const std::vector<int> matches = groups::SearchGroups(list_, words, [this] { return Pump(); });
    const WindowHandle found = Item(kLVFoundId);
    for (int index : matches) {
      plat::ListViewInsert(found, -1, {list_.At(static_cast<std::size_t>(index))});
    }
    // Shows the search results page, the second tab in subscribe mode.
    if (mode_ == kGroupBookSubscribe) plat::SelectTab(Item(kPageListsId), 1);
    LeaveBusy();
    ShowSelectionStatus(kLVFoundId);
  }

  // --- Busy state -------------------------------------------------------------------
  static constexpr int kBusyDisabled[] = {kCmbServerId, kChkOnlineId, kBtnFindId,  kBtnNewId,
                                          kBtnGetAllId, kBtnHideId,   kTVGroupsId, kLVGroupsId,
                                          kPageListsId, kBtnApplyId,  kBtnShowId};

  void EnterBusy(bool showAbort) {
    busy_ = true;
    for (int id : kBusyDisabled) plat::EnableWindow(Item(id), false);
    plat::ShowControl(dialog_, kBtnAbortId, showAbort);
    // Lets the disabled controls and the Abort button appear before the blocking work starts.
    plat::ProcessMessages();
  }

  void LeaveBusy() {
    busy_ = false;
    for (int id : kBusyDisabled) plat::EnableWindow(Item(id), true);
    plat::ShowControl(dialog_, kBtnAbortId, false);
    // Re-applies the per-state enabling; for example, Apply goes back to disabled in no-server
    // mode.
    UpdateActions();
  }

  // --- Subscriptions (mode 1) --------------------------------------------------------
  void Subscribe() { SubscribeNames(SourceNames()); }

  void SubscribeNames(const std::vector<std::string>& names) {
    if (mode_ != kGroupBookSubscribe) return;
    // Add returns only the names that were actually added; when there are none, nothing is marked
    // or redrawn.
    const std::vector<std::string> added = subscriptions_.Add(names, list_, true);
    if (added.empty()) return;
    modified_ = true;
    FillNames(kLVSubscribeId, subscriptions_.Names());
    const WindowHandle list = Item(kLVSubscribeId);
    for (std::size_t i = 0; i < added.size(); ++i) {
      plat::ListViewSetState(list, static_cast<int>(i), plat::kLvSelected, plat::kLvSelected);
    }
  }

  void Unsubscribe() {
    const std::vector<std::string> names = SelectedNames(kLVSubscribeId);
    // Remove returns how many names it removed; 0 leaves the list and modified_ unchanged.
    if (subscriptions_.Remove(names) == 0) return;
    modified_ = true;
    FillNames(kLVSubscribeId, subscriptions_.Names());
  }

  // Writes the working subscriptions of the current server: asks about each
  // group no longer subscribed, adds a key for each new one and records it
  // for the opener.
  void ApplyServer() {
    const std::string section = Server();
    TMyMemIniFile state(StateFilePath(section));
    std::vector<std::string> keys;
    for (const std::string& key : state.ReadSection(section)) {
      if (IsSubscriptionKey(key)) keys.push_back(key);
    }
    const groups::TApplyPlan plan = groups::PlanApply(keys, subscriptions_.Names());
    // Without exclusive access, the questions are still asked and the choices still recorded, but
    // no key is written or deleted.
    const bool write = state.IsExclusive();
    for (const std::string& group : plan.removed) {
      if (Ask(kMsgUnsubscribeGroup, {section, group}, plat::kMbYesNo | plat::kMbIconQuestion) !=
          plat::kIdYes) {
        continue;
      }
      if (!write) continue;
      state.DeleteKey(section, group);
      state.UpdateFile();
      // The confirmation is shown only after the key has really been deleted and the file updated.
      Ask(kMsgUnsubscribedGroup, {section, group}, plat::kMbOk | plat::kMbIconInformation);
    }
    for (const std::string& group : plan.added) {
      if (write) state.WriteString(section, group, "");
      // Recorded as group, tab, server key; repeated applies, such as one on a server switch and
      // another on OK, add no duplicates.
      const std::string choice = group + "\t" + section;
      if (std::find(choices_.begin(), choices_.end(), choice) == choices_.end()) {
        choices_.push_back(choice);
      }
    }
    if (write) state.UpdateFile();
    modified_ = false;
  }

  void Apply() {
    // Ignored while busy or with no server. In select mode it simply ends with OK, and Run then
    // returns the article lists.
    if (busy_ || mode_ == kGroupBookNoServer) return;
    if (mode_ == kGroupBookSubscribe) ApplyServer();
    modified_ = false;
    plat::EndDialog(dialog_, plat::kIdOk);
  }

  bool ConfirmClose() {
    // Asks only when there are unapplied changes; Yes closes and drops them.
    if (!modified_) return true;
    return Ask(kMsgWindowChanged, {}, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
  }

  // --- Article lists (mode 2) ----------------------------------------------------------
  int ActiveArticleList() const { return plat::SelectedTab(Item(kPageListsId)) == 0 ? 0 : 1; }
  int ArticleListId(int which) const { return which == 0 ? kLVNewsgroupsId : kLVFollowupId; }

  void AddToArticleList(const std::vector<std::string>& names) {
    if (mode_ != kGroupBookSelect) return;
    const int target = ActiveArticleList();
    if (articleLists_[target].Add(names, list_, false).empty()) return;
    modified_ = true;
    FillNames(ArticleListId(target), articleLists_[target].Names());
    // Brings the list that received the names to the front.
    plat::SelectTab(Item(kPageListsId), target);
  }

  void DeleteFromArticleList() {
    const int target = ActiveArticleList();
    if (articleLists_[target].Remove(SelectedNames(ArticleListId(target))) == 0) return;
    modified_ = true;
    FillNames(ArticleListId(target), articleLists_[target].Names());
  }

  void ClearArticleList() {
    const int target = ActiveArticleList();
    // An already empty list is not marked as modified.
    if (articleLists_[target].Names().empty()) return;
    articleLists_[target].Clear();
    modified_ = true;
    FillNames(ArticleListId(target), {});
  }

  void EnterGroups() {
    std::string text;
    if (!InputQuery(dialog_, LoadStr(kStrEnterGroupCaption), LoadStr(kStrEnterGroupPrompt), text)) {
      return;
    }
    // The typed text is split into group names and added to whichever list is active.
    AddToArticleList(groups::SplitEnteredGroups(text));
  }

  // --- Hide categories ---------------------------------------------------------------------
  void HideCategories() {
    std::string text = hideText_;
    int mode = filter_.mode;
    if (!RunHideCategoryForm(dialog_, text, mode)) return;
    {
      TMyMemIniFile state(StateFilePath(Server()));
      // Stored only when the file is held exclusively; LoadServer then reads the filter back from
      // that file.
      if (state.IsExclusive()) {
        state.WriteString(Server(), kHideKey, text);
        state.WriteInteger(Server(), kHideModeKey, mode);
        state.UpdateFile();
      }
    }
    hideText_ = text;
    filter_ = THideFilter::Parse(text, mode);
    // Reloads so the tree is rebuilt through the new filter.
    LoadServer();
  }

  // --- Article counts -------------------------------------------------------------------
  void RequestCount(int index) {
    // Requests are sent only when online, when there is a queue callback, and when a server is
    // set.
    if (!Online() || !context_.queueRequest || index < 0 || mode_ == kGroupBookNoServer) return;
    const std::string group = plat::ListViewText(Item(kLVGroupsId), index, kColumnName);
    if (group.empty()) return;
    // The relay's handle in hex, a space, the server key, a space, then the kind character
    // directly followed by the group name; the worker answers through replyMessage to that window.
    context_.queueRequest(Hex(relay_.handle()) + " " + Server() + " " + kGroupCheckKind + group);
  }

  // Asks for the next item without a count after the selected one, wrapping.
  void RequestNextCount(int after = -1) {
    const WindowHandle list = Item(kLVGroupsId);
    const int count = plat::ListViewCount(list);
    if (count == 0) return;
    if (after < 0) {
      const std::vector<int> selected = plat::ListViewSelected(list);
      // Starts one before the first selected row, so the scan begins at that row itself: with 5
      // rows and row 3 selected, the order is 3, 4, 0, 1, 2. With nothing selected, the order is 0
      // to 4.
      after = selected.empty() ? -1 : selected.front() - 1;
    }
    for (int step = 1; step <= count; ++step) {
      // The chain stops once every row has a count.
      const int index = (after + step) % count;
      if (plat::ListViewText(list, index, kColumnCount).empty()) {
        RequestCount(index);
        return;
      }
    }
  }

  void OnCountReply(const std::string& text) {
    const std::optional<groups::TGroupCount> reply = groups::ParseGroupCountReply(text);
    if (!reply) return;
    const WindowHandle list = Item(kLVGroupsId);
    int index = -1;
    // The row is found by name, because the list may have been refilled since the request.
    for (int i = 0; i < plat::ListViewCount(list); ++i) {
      if (plat::ListViewText(list, i, kColumnName) == reply->group) {
        index = i;
        break;
      }
    }
    if (reply->complete) {
      // A reply for a row no longer shown is dropped, and the chain stops there.
      if (index < 0) return;
      plat::ListViewSetText(list, index, kColumnCount, std::to_string(reply->count));
      plat::ListViewSetText(list, index, kColumnFirst, std::to_string(reply->first));
      plat::ListViewSetText(list, index, kColumnLast, std::to_string(reply->last));
      // Continues the chain after the row just filled.
      RequestNextCount(index);
      return;
    }
    Status(LoadStr(kMsgNoGroupInfo));
    // For codes at or above kGroupGoneCode, the group is removed from memory and from the group
    // file, and the tree is rebuilt.
    if (reply->code >= groups::kGroupGoneCode) {
      list_.Remove(reply->group);
      groups::RemoveGroupFromFile(groups::GroupFilePath(Server()), reply->group);
      RebuildTree();
    }
  }

  // --- Enabling -------------------------------------------------------------------------
  void Enable(int id, bool enabled) {
    const WindowHandle control = Item(id);
    // EnableWindow is called only when the state actually changes.
    if (control != 0 && plat::IsWindowEnabled(control) != enabled) {
      plat::EnableWindow(control, enabled);
    }
  }

  void UpdateActions() {
    // Does nothing while busy, so the busy step's disabling is not undone.
    if (dialog_ == 0 || busy_) return;
    const bool groupSelected = !plat::ListViewSelected(Item(kLVGroupsId)).empty();
    const bool resultSelected = (sourceList_ == kLVFoundId || sourceList_ == kLVNewId) &&
                                !plat::ListViewSelected(Item(sourceList_)).empty();
    const bool source = groupSelected || resultSelected;
    const bool working = mode_ != kGroupBookNoServer;
    if (mode_ == kGroupBookSelect) {
      const int target = ActiveArticleList();
      Enable(kBtnAddId, source);
      Enable(kBtnDeleteId, !plat::ListViewSelected(Item(ArticleListId(target))).empty());
      Enable(kBtnEnterId, true);
      Enable(kBtnClearId, !articleLists_[target].Names().empty());
    } else {
      Enable(kBtnSubscribeId, working && source);
      // Unsubscribe also needs the subscription page, tab 0, to be in front.
      Enable(kBtnUnsubscribeId, working && !plat::ListViewSelected(Item(kLVSubscribeId)).empty() &&
                                    plat::SelectedTab(Item(kPageListsId)) == 0);
    }
    // Show needs a recorded source list that has a selection.
    Enable(kBtnShowId, sourceList_ != 0 && !plat::ListViewSelected(Item(sourceList_)).empty());
    Enable(kBtnApplyId, working);
    Enable(kBtnFindId, working);
    Enable(kBtnNewId, working);
    Enable(kBtnGetAllId, working);
    // The checkbox is resynchronised with the online callback on every update.
    plat::SetButtonChecked(Item(kChkOnlineId), Online());
  }

  // --- Window settings ----------------------------------------------------------------
  const char* SettingsSection() const {
    // One section per mode; no-server mode shares the subscription window's section.
    return mode_ == kGroupBookSelect ? kGroupSelectWindowSection : kSubscriptionWindowSection;
  }

  void ReadWindowSettings() {
    if (context_.settingsFile.empty()) return;
    TMyMemIniFile settings(context_.settingsFile);
    const char* section = SettingsSection();
    layout_.width = std::max(kMinWidth, settings.ReadInteger(section, kWidthKey, kDefaultWidth));
    layout_.height =
        std::max(kMinHeight, settings.ReadInteger(section, kHeightKey, kDefaultHeight));
    // Clamped to the range 80 to half the width: a stored 500 with width 760 becomes 380. The same
    // rule against the height caps the group list at 270 for a height of 540.
    layout_.left = std::clamp(settings.ReadInteger(section, kLeftKey, kDefaultLeft), kMinPane,
                              layout_.width / 2);
    layout_.right = std::clamp(settings.ReadInteger(section, kRightKey, kDefaultRight), kMinPane,
                               layout_.height / 2);
    layout_.leftTop = settings.ReadInteger(section, kLeftTopKey, kDefaultLeftTop);
    columnWidths_[0] = settings.ReadInteger(section, kColumn0Key, kUnset);
    columnWidths_[1] = settings.ReadInteger(section, kColumn1Key, kUnset);
  }

  void SaveWindowSettings() {
    // Needs a live dialog because it reads the client size and the column widths.
    if (context_.settingsFile.empty() || dialog_ == 0) return;
    TMyMemIniFile settings(context_.settingsFile);
    if (!settings.IsExclusive()) return;
    const char* section = SettingsSection();
    int width = 0;
    int height = 0;
    if (plat::GetClientSize(dialog_, width, height)) {
      settings.WriteInteger(section, kWidthKey, width);
      settings.WriteInteger(section, kHeightKey, height);
    }
    settings.WriteInteger(section, kLeftKey, layout_.left);
    settings.WriteInteger(section, kRightKey, layout_.right);
    // LeftTop is written only in select mode.
    if (mode_ == kGroupBookSelect) settings.WriteInteger(section, kLeftTopKey, layout_.leftTop);
    const WindowHandle list = Item(kLVGroupsId);
    settings.WriteInteger(section, kColumn0Key, plat::ListViewColumnWidth(list, kColumnName));
    settings.WriteInteger(section, kColumn1Key, plat::ListViewColumnWidth(list, kColumnCount));
    settings.UpdateFile();
  }

  void Relayout(int width, int height) {
    // Sizes of zero or less are ignored; smaller positive sizes are raised to the minimums before
    // the rectangles are recomputed.
    if (dialog_ == 0 || width <= 0 || height <= 0) return;
    layout_.width = std::max(width, kMinWidth);
    layout_.height = std::max(height, kMinHeight);
    for (const auto& [id, rect] : LayoutRects(mode_, layout_)) {
      if (const WindowHandle control = Item(id); control != 0) plat::MoveControl(control, rect);
    }
  }

  TGroupBookContext context_;
  int mode_;
  int serverIndex_;
  TLayout layout_;
  // The name and count column widths from the settings, or kUnset when none were stored.
  int columnWidths_[2] = {kUnset, kUnset};
  // 0 outside the dialog's lifetime; RelayProc, UpdateActions and FirstPaint check it.
  WindowHandle dialog_ = 0;
  TreeItem root_ = 0;
  // The server's groups. The data of tree nodes and list rows indexes into it.
  TGroupList list_;
  THideFilter filter_;
  std::string hideText_;
  // The working copy of the server's subscriptions, written to the file by ApplyServer.
  TWorkingList subscriptions_;
  // [0] holds the newsgroups and [1] the follow-up targets.
  TWorkingList articleLists_[2];
  std::vector<std::string> newGroups_;
  // Each entry is a group and a server key separated by a tab, handed back through the result.
  std::vector<std::string> choices_;
  std::string searchText_;
  // 0 until a row is selected in some list.
  int sourceList_ = 0;
  // -1 means no sort yet, so the first click on any column sorts ascending.
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  bool modified_ = false;
  bool painted_ = false;
  bool busy_ = false;
  std::chrono::steady_clock::time_point lastPump_{};
  // Declared last, so it is built after everything RelayProc reads and destroyed before any of it.
  TRelayWindow relay_;
};

}  // namespace

// Uses the designed sizes and ignores stored window settings.
plat::DialogSpec GroupBookSpec(int mode) { return Spec(mode, TLayout()); }

// Each call runs a fresh form, which is destroyed when the dialog ends.
bool RunGroupBook(const TGroupBookContext& context, TGroupBookResult& result) {
  TOrvaneGroupBookForm form(context);
  return form.Run(result);
}

}  // namespace orvane::dialogs
