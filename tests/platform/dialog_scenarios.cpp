// The dialog scenarios shared by the native suite and the Wine smoke test.
#include "tests/platform/dialog_scenarios.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/hook.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/ui_driver.h"

namespace dialog_scenarios {
namespace {

using plat::ControlKind;
using plat::ControlSpec;
using plat::DialogEvent;
using plat::DialogEventKind;
using plat::DialogSpec;
using plat::LResult;
using plat::WindowHandle;
using plat::ui::Result;

// Reports the condition's source text, file and line to the `checks` parameter, so it can be used
// only where a `checks` is in scope. A failed check does not stop the scenario.
#define CHECK(cond) checks.Report((cond), #cond, __FILE__, __LINE__)

// The sample dialog: a tab control with three pages, buttons below, a
// status bar.
constexpr int kOk = plat::kIdOk;
constexpr int kCancel = plat::kIdCancel;
constexpr int kHelp = 3;
constexpr int kLocked = 4;        // disabled at first
constexpr int kHiddenButton = 5;  // hidden at first
// Ids 110 to 114 sit on the first page, 120 to 127 on the second and 130 to 132 on the third,
// matching the page lists that Sample gives the tab control.
constexpr int kTab = 100;
constexpr int kSpin = 111;
constexpr int kOptionA = 112;
constexpr int kOptionB = 113;
constexpr int kPort = 114;
constexpr int kServers = 120;  // drop-down list
constexpr int kName = 121;     // editable combo box
constexpr int kPassword = 122;
constexpr int kRadioOne = 123;
constexpr int kRadioTwo = 124;
constexpr int kRadioThree = 125;  // a group of its own
constexpr int kGroups = 126;      // multi-select list box
constexpr int kLog = 127;         // read-only memo
constexpr int kTree = 130;
constexpr int kNews = 131;    // multi-select list view with check boxes
constexpr int kSingle = 132;  // single-select list view
constexpr int kStatus = 140;

// The result of a dialog that the script left open.
constexpr int kScriptEnded = 99;

// Fills only the fields every control has; callers set the fields of a single kind, such as pages,
// spin, columns, parts or result, on the returned copy.
ControlSpec Control(ControlKind kind, int id, std::string text, plat::Rect rect,
                    unsigned style = 0) {
  ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = std::move(text);
  c.rect = rect;
  c.style = style;
  return c;
}

// Controls on different pages share coordinates, for example kSpin and kName both start at (210,
// 40), so only the tab's page lists decide which of them is visible. Every call builds a fresh
// spec, so scenarios never see each other's changes.
DialogSpec Sample() {
  using K = ControlKind;
  DialogSpec d;
  // The literal is split after "\xe9" because "f" is a hex digit and would otherwise extend the
  // escape.
  d.caption =
      "Pr\xe9"
      "f\xe9rences d'essai";
  d.width = 420;
  d.height = 330;
  const unsigned stop = plat::kCtlTabStop;
  ControlSpec tab = Control(K::kTab, kTab, "", {8, 8, 412, 262}, stop);
  // Each page lists the ids it shows; 110 is the static label of the first page, which has no
  // named constant.
  tab.pages = {
      {"&G\xe9n\xe9ral", {110, kSpin, kOptionA, kOptionB, kPort}},
      {"&Compte", {kServers, kName, kPassword, kRadioOne, kRadioTwo, kRadioThree, kGroups, kLog}},
      {"&Groupes", {kTree, kNews, kSingle}}};
  d.controls.push_back(tab);
  d.controls.push_back(Control(K::kStatic, 110, "Nombre d'articles", {20, 44, 200, 60}));
  ControlSpec spin = Control(K::kSpinEdit, kSpin, "100", {210, 40, 290, 62}, stop);
  // SpinEdit relies on the range 0 to 500 and on Up stepping by 50, from 450 to 500.
  spin.spin = {0, 500, 50, 5};
  d.controls.push_back(spin);
  d.controls.push_back(Control(K::kCheckBox, kOptionA, "Option A", {20, 74, 300, 92}, stop));
  d.controls.push_back(Control(K::kCheckBox, kOptionB, "Option B", {20, 98, 300, 116}, stop));
  d.controls.push_back(Control(K::kEdit, kPort, "8110", {20, 124, 120, 146}, stop));
  d.controls.push_back(Control(K::kComboBox, kServers, "", {20, 40, 200, 62}, stop));
  d.controls.push_back(
      Control(K::kComboBox, kName, "", {210, 40, 400, 62}, stop | plat::kCtlEditable));
  d.controls.push_back(
      Control(K::kEdit, kPassword, "0", {20, 70, 200, 92}, stop | plat::kCtlPassword));
  d.controls.push_back(
      Control(K::kRadioButton, kRadioOne, "Un", {20, 100, 100, 118}, stop | plat::kCtlGroup));
  d.controls.push_back(Control(K::kRadioButton, kRadioTwo, "Deux", {110, 100, 190, 118}));
  d.controls.push_back(
      Control(K::kRadioButton, kRadioThree, "Trois", {200, 100, 280, 118}, stop | plat::kCtlGroup));
  d.controls.push_back(Control(K::kListBox, kGroups, "", {20, 126, 200, 250},
                               stop | plat::kCtlGroup | plat::kCtlMultiSelect));
  d.controls.push_back(Control(K::kEdit, kLog, "ligne 1\r\nligne 2", {210, 126, 400, 250},
                               stop | plat::kCtlMultiLine | plat::kCtlNoWordWrap));
  d.controls.push_back(Control(K::kTreeView, kTree, "", {20, 40, 200, 250}, stop));
  ControlSpec news = Control(K::kListView, kNews, "", {210, 40, 400, 170},
                             stop | plat::kCtlMultiSelect | plat::kCtlCheckBoxes);
  news.columns = {{"Nom", 120}, {"Articles", 60}};
  d.controls.push_back(news);
  ControlSpec single = Control(K::kListView, kSingle, "", {210, 176, 400, 250}, stop);
  single.columns = {{"Nom", 150}};
  d.controls.push_back(single);
  d.controls.push_back(
      Control(K::kButton, kLocked, "Verrou", {10, 272, 85, 296}, stop | plat::kCtlDisabled));
  d.controls.push_back(
      Control(K::kButton, kHiddenButton, "Cach\xe9", {90, 272, 165, 296}, stop | plat::kCtlHidden));
  // Clicking OK ends the dialog with result kIdOk. The cancel button carries kCtlCancel instead,
  // and Esc acts on it, ending the dialog with kIdCancel.
  ControlSpec ok = Control(K::kButton, kOk, "OK", {170, 272, 245, 296}, stop | plat::kCtlDefault);
  ok.result = plat::kIdOk;
  d.controls.push_back(ok);
  d.controls.push_back(
      Control(K::kButton, kCancel, "Annuler", {250, 272, 325, 296}, stop | plat::kCtlCancel));
  d.controls.push_back(Control(K::kButton, kHelp, "&Aide", {330, 272, 405, 296}, stop));
  ControlSpec status = Control(K::kStatusBar, kStatus, "Pr\xeat", {});
  // Two parts, which StatusPartCount reports in RadioFocusAndTyping.
  status.parts = {200, -1};
  d.controls.push_back(status);
  return d;
}

// The events a dialog procedure saw; kept by the dialog's thread, read by
// the driver's.
class Recorder {
 public:
  // Called on the dialog's thread from inside the procedure, while the script thread reads, so
  // every member locks.
  void Add(const DialogEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Returns copies of the matching events, so callers can inspect them after the lock is released
  // even while new events arrive.
  std::vector<DialogEvent> Of(DialogEventKind kind, int id, int code) const {
    std::lock_guard lock(mutex_);
    std::vector<DialogEvent> found;
    for (const DialogEvent& e : events_) {
      if (e.kind == kind && e.id == id && e.code == code) found.push_back(e);
    }
    return found;
  }
  int Count(DialogEventKind kind, int id, int code) const {
    return static_cast<int>(Of(kind, id, code).size());
  }
  // Counts every event for the id except kInit, so Refusals can show that a refused click produced
  // no event of any kind.
  int CountId(int id) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(
        events_.begin(), events_.end(),
        [id](const DialogEvent& e) { return e.id == id && e.kind != DialogEventKind::kInit; }));
  }

 private:
  // Mutable so the const readers can still lock it.
  mutable std::mutex mutex_;
  std::vector<DialogEvent> events_;
};

constexpr auto kCommand = DialogEventKind::kCommand;
constexpr auto kNotify = DialogEventKind::kNotify;
constexpr auto kClose = DialogEventKind::kClose;

// Runs `spec` modally on this thread with `proc` (recording every event)
// while `script` acts on it from another thread; returns the dialog's result.
int RunDriven(const DialogSpec& spec, WindowHandle owner, Recorder& recorder,
              std::function<LResult(WindowHandle, const DialogEvent&)> proc,
              std::function<void(WindowHandle)> script) {
  // Declared before the modal loop so the procedure can start it on kInit, and joined only after
  // the loop returns.
  plat::Thread driver;
  const int result = plat::RunModalDialog(
      spec, owner, [&](WindowHandle dialog, const DialogEvent& event) -> LResult {
        recorder.Add(event);
        // The script starts only once the dialog exists and its procedure has received kInit, so
        // it never acts on a window that has not been created yet.
        if (event.kind == DialogEventKind::kInit) {
          driver.Start([&script, dialog] {
            script(dialog);
            // Ends a dialog the script left open, so RunModalDialog still returns, with
            // kScriptEnded.
            plat::EndDialog(dialog, kScriptEnded);
          });
        }
        // With no `proc`, every event is answered with 0.
        return proc ? proc(dialog, event) : 0;
      });
  // `script` is captured by reference in the thread, which holds only because the thread is joined
  // before RunDriven returns.
  driver.Join();
  return result;
}

WindowHandle Item(WindowHandle dialog, int id) { return plat::GetDlgItem(dialog, id); }

// --- Scenarios ---------------------------------------------------------------------

void ModalResults(Checks& checks) {
  // An owner window whose procedure answers 0 to every message. It is shown and focused so the
  // test can check that the modal dialog disables it and that focus comes back afterward.
  const WindowHandle owner = plat::CreateWindow(
      "OrvaneDialogOwner", 0,
      [](WindowHandle, std::uint32_t, plat::WParam, plat::LParam) { return LResult{0}; });
  CHECK(owner != 0);
  plat::ShowWindow(owner, plat::kSwShow);
  plat::SetFocus(owner);
  Recorder recorder;
  WindowHandle seen = 0;
  bool ownerDisabled = false;
  int result = RunDriven(Sample(), owner, recorder, {}, [&](WindowHandle d) {
    seen = d;
    CHECK(plat::ui::Dump(d).className == "#32770");  // waits for the modal loop
    // Read inside the script because the owner is enabled again once the dialog returns.
    ownerDisabled = !plat::IsWindowEnabled(owner);
    const auto open = plat::ui::OpenDialogs();
    CHECK(std::find(open.begin(), open.end(), d) != open.end());
    CHECK(plat::ui::ActiveDialog() == d);
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
  CHECK(result == plat::kIdOk);
  CHECK(ownerDisabled);
  CHECK(plat::IsWindowEnabled(owner));
  CHECK(plat::GetFocus() == owner);  // back where it was
  // After the dialog returns its handle no longer names a window, so the later Click reports
  // kNoDialog rather than acting on a stale handle.
  CHECK(!plat::IsWindow(seen));
  CHECK(recorder.Count(kCommand, kOk, plat::kBnClicked) == 1);
  CHECK(plat::ui::Click(seen, kOk) == Result::kNoDialog);

  // Esc is a click on the cancel button: the procedure hears kClose.
  recorder.Clear();
  // The script only presses Esc; the dialog ends through the cancel button with kIdCancel, and the
  // procedure sees kClose with the cancel button's id.
  result = RunDriven(Sample(), owner, recorder, {},
                     [&](WindowHandle d) { CHECK(plat::ui::Key(d, "Esc") == Result::kOk); });
  CHECK(result == plat::kIdCancel);
  CHECK(recorder.Count(kClose, kCancel, 0) == 1);

  // The window's close reaches the procedure, which keeps the dialog open;
  // the cancel button then ends it.
  recorder.Clear();
  bool stillOpen = false;
  result = RunDriven(
      Sample(), owner, recorder,
      [](WindowHandle, const DialogEvent& e) -> LResult {
        // The window close arrives as kClose with id 0, unlike Esc, which carries kCancel.
        // Answering 1 keeps the dialog open, and the cancel button then ends it.
        return e.kind == kClose && e.id == 0 ? 1 : 0;
      },
      [&](WindowHandle d) {
        plat::SendMessage(d, plat::kWmClose, 0, 0);
        stillOpen = plat::IsWindow(d) && plat::ui::Dump(d).visible;
        CHECK(plat::ui::Click(d, kCancel) == Result::kOk);
      });
  CHECK(stillOpen);
  CHECK(recorder.Count(kClose, 0, 0) == 1);
  CHECK(result == plat::kIdCancel);

  // Enter: a focused push button is clicked; elsewhere the default button.
  recorder.Clear();
  // After the Help click, focus is on that push button, so the first Enter clicks Help again: 2
  // clicks in all, and the dialog stays open. SetText moves focus to the port edit, so the second
  // Enter goes to the default OK button.
  result = RunDriven(Sample(), owner, recorder, {}, [&](WindowHandle d) {
    CHECK(plat::ui::Click(d, kHelp) == Result::kOk);
    CHECK(plat::ui::Key(d, "Enter") == Result::kOk);
    CHECK(plat::IsWindow(d));
    CHECK(plat::ui::SetText(d, kPort, "119") == Result::kOk);
    CHECK(plat::ui::Key(d, "Enter") == Result::kOk);
  });
  CHECK(recorder.Count(kCommand, kHelp, plat::kBnClicked) == 2);
  CHECK(result == plat::kIdOk);
  plat::DestroyWindow(owner);
}

void Notifications(Checks& checks) {
  Recorder recorder;
  // Items are added on kInit, before the script starts, so the script always finds three servers
  // and three groups.
  auto fill = [](WindowHandle d, const DialogEvent& e) -> LResult {
    if (e.kind == DialogEventKind::kInit) {
      for (const char* server : {"news.a.example:119", "b", "news.c.example:8119"}) {
        plat::AddItem(Item(d, kServers), server);
      }
      for (const char* group : {"comp.lang.c", "fr.test", "alt.test"}) {
        plat::AddItem(Item(d, kGroups), group);
      }
    }
    return 0;
  };
  RunDriven(Sample(), 0, recorder, fill, [&](WindowHandle d) {
    CHECK(plat::ui::SetText(d, kPort, "8119") == Result::kOk);
    CHECK(recorder.Count(kCommand, kPort, plat::kEnChange) == 1);
    CHECK(plat::GetControlText(Item(d, kPort)) == "8119");

    CHECK(plat::ui::Click(d, kOptionA) == Result::kOk);
    CHECK(plat::IsButtonChecked(Item(d, kOptionA)));
    CHECK(plat::ui::Click(d, kOptionA) == Result::kOk);
    CHECK(!plat::IsButtonChecked(Item(d, kOptionA)));
    CHECK(recorder.Count(kCommand, kOptionA, plat::kBnClicked) == 2);

    // kServers is on the second page, and a control on a page not shown answers kHidden, as
    // Refusals checks, so that page is selected first.
    CHECK(plat::ui::Select(d, kTab, 1) == Result::kOk);
    CHECK(plat::ui::Select(d, kServers, "B") == Result::kOk);  // ignoring case when needed
    CHECK(plat::SelectedItem(Item(d, kServers)) == 1);
    CHECK(plat::GetControlText(Item(d, kServers)) == "b");
    CHECK(recorder.Count(kCommand, kServers, plat::kCbnSelChange) == 1);
    CHECK(plat::ui::Select(d, kServers, "zzz") == Result::kNoItem);
    // Index 3 is one past the three servers, so kNoItem.
    CHECK(plat::ui::Select(d, kServers, 3) == Result::kNoItem);
    // kServers has no kCtlEditable, so it is a drop-down list whose text cannot be typed.
    CHECK(plat::ui::SetText(d, kServers, "x") == Result::kWrongKind);
    CHECK(plat::FindItem(Item(d, kServers), "NEWS.C.EXAMPLE:8119") == 2);

    CHECK(plat::ui::SetText(d, kName, "Jean Dupont") == Result::kOk);
    CHECK(recorder.Count(kCommand, kName, plat::kCbnEditChange) == 1);
    CHECK(plat::GetControlText(Item(d, kName)) == "Jean Dupont");

    // A plain Select replaces the selection and `true` adds to it: 0, then 0 and 2, then only 1.
    // That is three changes, hence three kLbnSelChange.
    CHECK(plat::ui::Select(d, kGroups, 0) == Result::kOk);
    CHECK(plat::ui::Select(d, kGroups, "alt.test", true) == Result::kOk);
    CHECK((plat::SelectedItems(Item(d, kGroups)) == std::vector<int>{0, 2}));
    CHECK(plat::ui::Select(d, kGroups, 1) == Result::kOk);
    CHECK((plat::SelectedItems(Item(d, kGroups)) == std::vector<int>{1}));
    CHECK(recorder.Count(kCommand, kGroups, plat::kLbnSelChange) == 3);
    CHECK(plat::ui::DoubleClick(d, kGroups) == Result::kOk);
    CHECK(recorder.Count(kCommand, kGroups, plat::kLbnDblClk) == 1);

    // The typed operations on items.
    const WindowHandle groups = Item(d, kGroups);
    // InsertItem returns the new index; the count rises from 3 to 4.
    CHECK(plat::InsertItem(groups, 0, "first") == 0);
    CHECK(plat::ItemCount(groups) == 4 && plat::ItemText(groups, 0) == "first");
    CHECK(plat::DeleteItem(groups, 0) && plat::ItemText(groups, 0) == "comp.lang.c");
    // Index 9 is past the end, so DeleteItem returns false.
    CHECK(!plat::DeleteItem(groups, 9));
    plat::ClearItems(groups);
    CHECK(plat::ItemCount(groups) == 0 && plat::SelectedItems(groups).empty());
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
}

void Refusals(Checks& checks) {
  Recorder recorder;
  WindowHandle seen = 0;
  // The order matters: kServers first answers kHidden while its page is not shown, and only after
  // "&Compte" is selected does the same Click answer kWrongKind, because a combo box cannot be
  // clicked.
  RunDriven(Sample(), 0, recorder, {}, [&](WindowHandle d) {
    seen = d;
    CHECK(plat::ui::Click(d, kLocked) == Result::kDisabled);
    // CountId of 0 shows that the disabled button produced no event at all.
    CHECK(recorder.CountId(kLocked) == 0);
    CHECK(plat::ui::Click(d, kHiddenButton) == Result::kHidden);
    CHECK(plat::ui::Select(d, kServers, 0) == Result::kHidden);  // on a page not shown
    CHECK(plat::ui::Click(d, 999) == Result::kNoControl);
    CHECK(plat::ui::Click(d, kServers) == Result::kHidden);
    CHECK(plat::ui::Click(d, kTab) == Result::kWrongKind);
    CHECK(plat::ui::Key(d, "F13") == Result::kUnknownKey);
    CHECK(plat::ui::Select(d, kTab, "&Compte") == Result::kOk);
    CHECK(plat::ui::SetText(d, kLog, "x") == Result::kReadOnly);
    CHECK(plat::GetControlText(Item(d, kLog)) == "ligne 1\r\nligne 2");
    CHECK(plat::ui::Click(d, kServers) == Result::kWrongKind);

    // Once enabled, the same button gives a normal click, so the earlier refusal came from the
    // disabled state alone.
    plat::EnableWindow(Item(d, kLocked), true);
    CHECK(plat::ui::Click(d, kLocked) == Result::kOk);
    CHECK(recorder.Count(kCommand, kLocked, plat::kBnClicked) == 1);
    // Enter with the default button disabled does nothing.
    plat::EnableWindow(Item(d, kOk), false);
    // SetText puts focus in the password edit, so Enter goes to the default button, which is now
    // disabled: kDisabled, and the dialog stays open.
    CHECK(plat::ui::SetText(d, kPassword, "secret") == Result::kOk);
    CHECK(plat::ui::Key(d, "Enter") == Result::kDisabled);
    CHECK(plat::IsWindow(d));
    plat::EnableWindow(Item(d, kOk), true);
    CHECK(plat::GetControlText(Item(d, kPassword)) == "secret");
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
  // Only the final click reaches OK; the Enter refused above added none.
  CHECK(recorder.Count(kCommand, kOk, plat::kBnClicked) == 1);
  CHECK(plat::ui::Key(seen, "Enter") == Result::kNoDialog);
}

void SpinEdit(Checks& checks) {
  Recorder recorder;
  std::atomic<bool> refuse{false};
  // As the preferences dialog does: a negative value is set back to 0 as it
  // is typed.
  auto proc = [&refuse](WindowHandle, const DialogEvent& e) -> LResult {
    if (e.kind == kCommand && e.id == kSpin && e.code == plat::kEnChange &&
        plat::SpinValue(e.control) < 0) {
      plat::SetSpinValue(e.control, 0);
    }
    // Answering 1 to kUdnDeltaPos refuses the step, so the value stays where it was.
    if (e.kind == kNotify && e.code == plat::kUdnDeltaPos) return refuse ? 1 : 0;
    return 0;
  };
  RunDriven(Sample(), 0, recorder, proc, [&](WindowHandle d) {
    const WindowHandle spin = Item(d, kSpin);
    CHECK(plat::SpinValue(spin) == 100);
    int min = -1, max = -1;
    CHECK(plat::GetSpinRange(spin, min, max) && min == 0 && max == 500);

    // From 450, Up sends a single kUdnDeltaPos with index 450 and delta 50 before the value
    // becomes 500.
    CHECK(plat::ui::SetText(d, kSpin, "450") == Result::kOk);
    CHECK(plat::ui::Key(d, "Up") == Result::kOk);
    CHECK(plat::SpinValue(spin) == 500);
    const auto deltas = recorder.Of(kNotify, kSpin, plat::kUdnDeltaPos);
    CHECK(deltas.size() == 1 && deltas[0].index == 450 && deltas[0].delta == 50 &&
          deltas[0].control == spin);
    // At the maximum, Up still sends kUdnDeltaPos. The four counted below are Up from 450, Up at
    // 500, Down, and the refused Down.
    CHECK(plat::ui::Key(d, "Up") == Result::kOk);  // at the maximum
    CHECK(plat::SpinValue(spin) == 500);
    CHECK(plat::ui::Key(d, "Down") == Result::kOk);
    CHECK(plat::GetControlText(spin) == "450");
    refuse = true;
    CHECK(plat::ui::Key(d, "Down") == Result::kOk);
    CHECK(plat::SpinValue(spin) == 450);
    refuse = false;
    CHECK(recorder.Count(kNotify, kSpin, plat::kUdnDeltaPos) == 4);

    // Typing "-5" sends kEnChange, and the procedure sets the value back to 0.
    CHECK(plat::ui::SetText(d, kSpin, "-5") == Result::kOk);
    CHECK(plat::GetControlText(spin) == "0");
    CHECK(plat::ui::SetText(d, kSpin, "1234567") == Result::kOk);  // five digits at most
    CHECK(plat::GetControlText(spin) == "12345");
    CHECK(plat::SpinValue(spin) == 12345);  // typed values are not clamped
    // A value set from code is clamped to the maximum of 500, unlike typed text.
    plat::SetSpinValue(spin, 9999);
    CHECK(plat::GetControlText(spin) == "500");
    plat::SetSpinRange(spin, 10, 20);
    CHECK(plat::GetSpinRange(spin, min, max) && min == 10 && max == 20);
    // With the range now 10 to 20, text that is not a number reads as the minimum, 10.
    CHECK(plat::ui::SetText(d, kSpin, "abc") == Result::kOk);
    CHECK(plat::SpinValue(spin) == 10);  // not a number: the minimum
    CHECK(plat::ui::Key(d, "Up") == Result::kOk);
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
}

void TabPages(Checks& checks) {
  Recorder recorder;
  std::atomic<bool> refuse{false};
  // Answering 1 to kTcnSelChanging keeps the current page.
  auto proc = [&refuse](WindowHandle, const DialogEvent& e) -> LResult {
    return e.kind == kNotify && e.code == plat::kTcnSelChanging && refuse ? 1 : 0;
  };
  RunDriven(Sample(), 0, recorder, proc, [&](WindowHandle d) {
    auto visible = [d](int id) { return plat::IsWindowVisible(Item(d, id)); };
    const WindowHandle tab = Item(d, kTab);
    CHECK(plat::TabCount(tab) == 3 && plat::SelectedTab(tab) == 0);
    CHECK(plat::TabCaption(tab, 1) == "&Compte");
    CHECK(visible(kSpin) && visible(kPort) && !visible(kServers) && !visible(kTree));
    CHECK(visible(kOk) && !visible(kHiddenButton));

    // Hides kOptionB on its own, apart from any page switch.
    CHECK(plat::ShowControl(d, kOptionB, false));
    CHECK(!visible(kOptionB));
    CHECK(plat::ui::Select(d, kTab, "&Compte") == Result::kOk);
    const auto changing = recorder.Of(kNotify, kTab, plat::kTcnSelChanging);
    const auto changed = recorder.Of(kNotify, kTab, plat::kTcnSelChange);
    // kTcnSelChanging carries the page being left (0), and kTcnSelChange the page reached (1).
    CHECK(changing.size() == 1 && changing[0].index == 0);
    CHECK(changed.size() == 1 && changed[0].index == 1);
    CHECK(visible(kServers) && visible(kLog) && !visible(kSpin) && !visible(kOptionA));

    refuse = true;
    // A refused change answers kRefused; page 1 stays selected and the third page's tree stays
    // hidden.
    CHECK(plat::ui::Select(d, kTab, 2) == Result::kRefused);
    CHECK(plat::SelectedTab(tab) == 1 && !visible(kTree));
    refuse = false;

    CHECK(plat::ui::Select(d, kTab, 0) == Result::kOk);
    // Coming back to the first page shows its controls again, but not kOptionB, because the page
    // switch keeps a control's own hidden state.
    CHECK(visible(kSpin) && !visible(kOptionB));  // still hidden by its own choice
    CHECK(plat::ShowControl(d, kOptionB, true) && visible(kOptionB));
    CHECK(plat::ShowControl(d, kHiddenButton, true) && visible(kHiddenButton));
    CHECK(!plat::ShowControl(d, 999, true));

    // SelectTab from code switches the visible controls as a click would. Index 3 is past the
    // three pages, so it returns false.
    CHECK(plat::SelectTab(tab, 2));  // from code: the pages follow too
    CHECK(visible(kTree) && visible(kNews) && !visible(kSpin));
    CHECK(!plat::SelectTab(tab, 3));
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
}

void TreeView(Checks& checks) {
  Recorder recorder;
  std::atomic<int> built{0};
  std::atomic<bool> refuseSelection{false};
  // Children are made on the first expansion of an item, as the group book
  // builds its hierarchy.
  auto proc = [&](WindowHandle d, const DialogEvent& e) -> LResult {
    const WindowHandle tree = Item(d, kTree);
    if (e.kind == DialogEventKind::kInit) {
      plat::TreeInsert(tree, 0, "news.example:119", 0, true);
      const plat::TreeItem alt = plat::TreeInsert(tree, 0, "alt", -1, true);
      plat::TreeInsert(tree, alt, "alt.test", 5);
    }
    // Children are built only on an expansion that finds no first child. So collapsing and
    // expanding again does not add them twice: `built` stays 1, and the count is 5 (3 plus "comp"
    // and "fr").
    if (e.kind == kNotify && e.code == plat::kTvnItemExpanding && e.expand &&
        plat::TreeFirstChild(tree, e.item) == 0) {
      ++built;
      if (plat::TreeText(tree, e.item) == "news.example:119") {
        plat::TreeInsert(tree, e.item, "comp", -10, true);
        plat::TreeInsert(tree, e.item, "fr", 20);
      } else if (plat::TreeText(tree, e.item) == "comp") {
        plat::TreeInsert(tree, e.item, "comp.lang", 11);
      }
    }
    if (e.kind == kNotify && e.code == plat::kTvnSelChanging) return refuseSelection ? 1 : 0;
    return 0;
  };
  RunDriven(Sample(), 0, recorder, proc, [&](WindowHandle d) {
    const WindowHandle tree = Item(d, kTree);
    CHECK(plat::ui::Select(d, kTab, 2) == Result::kOk);
    const plat::TreeItem root = plat::TreeFirstChild(tree, 0);
    CHECK(plat::TreeText(tree, root) == "news.example:119");
    CHECK(plat::TreeHasChildren(tree, root) && plat::TreeFirstChild(tree, root) == 0);
    CHECK(plat::TreeCount(tree) == 3);

    // Expand counts expanded items depth-first, so index 0 is the root.
    CHECK(plat::ui::Expand(d, kTree, 0, true) == Result::kOk);
    CHECK(built == 1 && plat::TreeIsExpanded(tree, root));
    const auto expanding = recorder.Of(kNotify, kTree, plat::kTvnItemExpanding);
    CHECK(expanding.size() == 1 && expanding[0].item == root && expanding[0].expand);
    CHECK(recorder.Count(kNotify, kTree, plat::kTvnItemExpanded) == 1);
    const plat::TreeItem comp = plat::TreeFirstChild(tree, root);
    CHECK(plat::TreeText(tree, comp) == "comp" && plat::TreeValue(tree, comp) == -10);
    CHECK(plat::TreeText(tree, plat::TreeNextSibling(tree, comp)) == "fr");
    CHECK(plat::TreeParent(tree, comp) == root);

    CHECK(plat::ui::Expand(d, kTree, 0, false) == Result::kOk);
    CHECK(!plat::TreeIsExpanded(tree, root));
    CHECK(plat::ui::Expand(d, kTree, 0, true) == Result::kOk);
    CHECK(built == 1 && plat::TreeCount(tree) == 5);

    CHECK(plat::ui::Select(d, kTree, "comp") == Result::kOk);
    CHECK(plat::TreeSelected(tree) == comp);
    const auto selected = recorder.Of(kNotify, kTree, plat::kTvnSelChanged);
    CHECK(!selected.empty() && selected.back().item == comp && selected.back().value == -10);
    // After the root is expanded, the order is root 0 and comp 1. Expanding comp then adds
    // comp.lang as 2, which pushes fr to 3.
    CHECK(plat::ui::Expand(d, kTree, 1, true) == Result::kOk);  // comp, depth-first
    CHECK(built == 2 && plat::TreeText(tree, plat::TreeFirstChild(tree, comp)) == "comp.lang");
    // "fr" was inserted without the has-children flag and gets no children here, so expanding it
    // answers kRefused.
    CHECK(plat::ui::Expand(d, kTree, 3, true) == Result::kRefused);  // fr: nothing below

    // Selecting an item of a collapsed branch expands the branch.
    CHECK(plat::ui::Select(d, kTree, "alt.test") == Result::kOk);
    const plat::TreeItem alt = plat::TreeNextSibling(tree, root);
    CHECK(plat::TreeIsExpanded(tree, alt));
    CHECK(plat::TreeValue(tree, plat::TreeSelected(tree)) == 5);
    refuseSelection = true;
    CHECK(plat::ui::Select(d, kTree, "fr") == Result::kRefused);
    CHECK(plat::TreeText(tree, plat::TreeSelected(tree)) == "alt.test");
    refuseSelection = false;

    CHECK(plat::TreeSetText(tree, comp, "comp (2)") && plat::TreeText(tree, comp) == "comp (2)");
    // Removes comp, comp.lang and fr: 6 items become 3 (root, alt, alt.test). Deleting alt then
    // also takes alt.test, leaving 1.
    plat::TreeDeleteChildren(tree, root);
    CHECK(plat::TreeFirstChild(tree, root) == 0 && plat::TreeCount(tree) == 3);
    CHECK(plat::TreeSetHasChildren(tree, root, false) && !plat::TreeHasChildren(tree, root));
    CHECK(plat::TreeDelete(tree, alt) && plat::TreeCount(tree) == 1);
    plat::TreeClear(tree);
    CHECK(plat::TreeCount(tree) == 0 && plat::TreeFirstChild(tree, 0) == 0);
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
}

// Articles as a number, a missing one as 0; equal ones keep their order.
int ByArticles(const plat::ListViewRow& a, const plat::ListViewRow& b) {
  // std::stoi is only reached for non-empty text, and the rows here hold digits there. An empty or
  // missing second column counts as 0.
  auto number = [](const plat::ListViewRow& row) {
    return row.texts.size() > 1 && !row.texts[1].empty() ? std::stoi(row.texts[1]) : 0;
  };
  return number(a) - number(b);
}

int ByName(const plat::ListViewRow& a, const plat::ListViewRow& b) {
  // Compares lowercased copies, so "Zeta" sorts after "fr.comp" instead of before all lowercase
  // names.
  std::string x = a.texts[0], y = b.texts[0];
  for (std::string* s : {&x, &y}) {
    std::transform(s->begin(), s->end(), s->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return x.compare(y);
}

void ListView(Checks& checks) {
  Recorder recorder;
  // As the group book does: a click on a column header sorts by it.
  auto fill = [](WindowHandle d, const DialogEvent& e) -> LResult {
    if (e.kind == kNotify && e.code == plat::kLvnColumnClick) {
      plat::ListViewSort(e.control, e.index == 0 ? ByName : ByArticles);
    }
    if (e.kind == DialogEventKind::kInit) {
      const WindowHandle news = Item(d, kNews);
      // Index -1 appends, and the insert at 2 lands before "alt.test". The order is comp.lang.c
      // (value 1), Zeta (4), fr.comp (3), alt.test (2).
      plat::ListViewInsert(news, -1, {"comp.lang.c", "12"}, 1);
      plat::ListViewInsert(news, -1, {"Zeta", "7"}, 4);
      plat::ListViewInsert(news, -1, {"alt.test", ""}, 2);
      plat::ListViewInsert(news, 2, {"fr.comp", "7"}, 3);
      plat::ListViewInsert(Item(d, kSingle), -1, {"a"}, 10);
      plat::ListViewInsert(Item(d, kSingle), -1, {"b"}, 20);
    }
    return 0;
  };
  RunDriven(Sample(), 0, recorder, fill, [&](WindowHandle d) {
    const WindowHandle news = Item(d, kNews);
    const WindowHandle single = Item(d, kSingle);
    CHECK(plat::ui::Select(d, kTab, 2) == Result::kOk);
    CHECK(plat::ListViewColumnCount(news) == 2 &&
          plat::ListViewColumnCaption(news, 1) == "Articles");
    CHECK(plat::ListViewColumnWidth(news, 0) == 120);
    CHECK(plat::SetListViewColumnWidth(news, 0, 140) && plat::ListViewColumnWidth(news, 0) == 140);
    CHECK(plat::ListViewCount(news) == 4 && plat::ListViewText(news, 2, 0) == "fr.comp");

    // One selected item at most in a single-select list.
    CHECK(plat::ui::Select(d, kSingle, 0) == Result::kOk);
    // In a single-select list, selecting an item also focuses it, and selecting "b" clears item 0.
    // The change events show both the new selection and the old one being dropped.
    CHECK(plat::ListViewState(single, 0) == (plat::kLvSelected | plat::kLvFocused));
    CHECK(plat::ui::Select(d, kSingle, "b") == Result::kOk);
    CHECK(plat::ListViewState(single, 0) == 0);
    CHECK(plat::ListViewState(single, 1) == (plat::kLvSelected | plat::kLvFocused));
    const auto changes = recorder.Of(kNotify, kSingle, plat::kLvnItemChanged);
    CHECK(!changes.empty() && changes.back().index == 1 &&
          (changes.back().newState & plat::kLvSelected) && changes.back().value == 20);
    CHECK(std::any_of(changes.begin(), changes.end(), [](const DialogEvent& e) {
      return e.index == 0 && (e.oldState & plat::kLvSelected) && !(e.newState & plat::kLvSelected);
    }));
    // kSingle has no kCtlCheckBoxes, so checking an item is refused as the wrong kind.
    CHECK(plat::ui::Check(d, kSingle, 0, true) == Result::kWrongKind);

    // Several in a multi-select one.
    CHECK(plat::ui::Select(d, kNews, 0) == Result::kOk);
    CHECK(plat::ui::Select(d, kNews, 2, true) == Result::kOk);
    CHECK((plat::ListViewSelected(news) == std::vector<int>{0, 2}));
    // Selecting by text without `true` replaces the earlier selection of 0 and 2 with just
    // "alt.test" at 3.
    CHECK(plat::ui::Select(d, kNews, "alt.test") == Result::kOk);
    CHECK((plat::ListViewSelected(news) == std::vector<int>{3}));
    CHECK(plat::ListViewState(news, 3) == (plat::kLvSelected | plat::kLvFocused));

    recorder.Clear();
    // Item 1 is Zeta, so the change event carries its value 4.
    CHECK(plat::ui::Check(d, kNews, 1, true) == Result::kOk);
    CHECK(plat::ListViewState(news, 1) & plat::kLvChecked);
    const auto checked = recorder.Of(kNotify, kNews, plat::kLvnItemChanged);
    CHECK(!checked.empty() && checked.back().index == 1 &&
          (checked.back().newState & plat::kLvChecked) && checked.back().value == 4);
    CHECK(plat::ui::Check(d, kNews, 9, true) == Result::kNoItem);

    // Sorting moves values and states with their items; equal ones keep
    // their order.
    CHECK(plat::ui::ClickColumn(d, kNews, 0) == Result::kOk);
    CHECK(plat::ListViewText(news, 3, 0) == "Zeta");
    CHECK(plat::ui::ClickColumn(d, kNews, 1) == Result::kOk);
    // The list has only columns 0 and 1.
    CHECK(plat::ui::ClickColumn(d, kNews, 2) == Result::kNoItem);
    const auto clicks = recorder.Of(kNotify, kNews, plat::kLvnColumnClick);
    CHECK(clicks.size() == 2 && clicks[0].index == 0 && clicks[1].index == 1);
    std::vector<plat::LParam> values;
    for (int i = 0; i < plat::ListViewCount(news); ++i)
      values.push_back(plat::ListViewValue(news, i));
    CHECK((values == std::vector<plat::LParam>{2, 3, 4, 1}));
    CHECK(plat::ListViewText(news, 2, 0) == "Zeta" && plat::ListViewText(news, 3, 1) == "12");
    // Selection and check marks travel with their items: the selected alt.test is now 0, and the
    // checked Zeta is 2.
    CHECK((plat::ListViewSelected(news) == std::vector<int>{0}));
    CHECK(plat::ListViewState(news, 2) == plat::kLvChecked);

    CHECK(plat::ListViewSetText(news, 0, 1, "3") && plat::ListViewText(news, 0, 1) == "3");
    // Index -1 applies the state to every item, so all 4 become selected.
    CHECK(plat::ListViewSetState(news, -1, plat::kLvSelected, plat::kLvSelected));
    CHECK(plat::ListViewSelected(news).size() == 4);
    CHECK(plat::ui::DoubleClick(d, kNews) == Result::kOk);
    const auto doubles = recorder.Of(kNotify, kNews, plat::kNmDblClk);
    CHECK(doubles.size() == 1 && doubles[0].index == 0);
    CHECK(plat::ListViewDelete(news, 0) && plat::ListViewCount(news) == 3);
    CHECK(plat::ListViewEnsureVisible(news, 2));
    plat::ListViewClear(news);
    CHECK(plat::ListViewCount(news) == 0 && plat::ListViewSelected(news).empty());
    CHECK(plat::ui::Click(d, kOk) == Result::kOk);
  });
}

void RadioFocusAndTyping(Checks& checks) {
  Recorder recorder;
  RunDriven(Sample(), 0, recorder, {}, [&](WindowHandle d) {
    auto checked = [d](int id) { return plat::IsButtonChecked(Item(d, id)); };
    // The four kEnChange events come from SetText "80", SetText "81", typing "9" and Backspace.
    // The Tab in between leaves the edit and sends kEnKillFocus.
    CHECK(plat::ui::SetText(d, kPort, "80") == Result::kOk);
    CHECK(plat::ui::Key(d, "Tab") == Result::kOk);
    CHECK(recorder.Count(kCommand, kPort, plat::kEnKillFocus) == 1);  // leaving the edit
    CHECK(plat::ui::SetText(d, kPort, "81") == Result::kOk);
    // SetText leaves focus in the port edit, so the key is typed there: "81" becomes "819".
    CHECK(plat::ui::Key(d, "9") == Result::kOk);
    CHECK(plat::GetControlText(Item(d, kPort)) == "819");
    CHECK(plat::ui::Key(d, "Backspace") == Result::kOk);
    CHECK(plat::GetControlText(Item(d, kPort)) == "81");
    CHECK(recorder.Count(kCommand, kPort, plat::kEnChange) == 4);
    CHECK(plat::ui::Key(d, "Up") == Result::kWrongKind);  // not a spin edit

    CHECK(plat::ui::Select(d, kTab, 1) == Result::kOk);
    CHECK(plat::ui::Click(d, kRadioOne) == Result::kOk);
    CHECK(checked(kRadioOne) && !checked(kRadioTwo));
    // kRadioThree is in its own group, so clicking it leaves kRadioOne checked. Clicking kRadioTwo
    // then clears only kRadioOne.
    CHECK(plat::ui::Click(d, kRadioThree) == Result::kOk);
    CHECK(plat::ui::Click(d, kRadioTwo) == Result::kOk);
    CHECK(checked(kRadioTwo) && !checked(kRadioOne) && checked(kRadioThree));
    // A radio button cannot be set directly this way, and kOptionA is hidden because the second
    // page is shown.
    CHECK(plat::ui::Check(d, kRadioTwo, 0, false) == Result::kWrongKind);
    CHECK(plat::ui::Check(d, kOptionA, 0, true) == Result::kHidden);
    // Space acts on the focused control, the radio button just clicked, so kRadioTwo counts two
    // clicks.
    CHECK(plat::ui::Key(d, "Space") == Result::kOk);  // on the radio button just clicked
    CHECK(recorder.Count(kCommand, kRadioTwo, plat::kBnClicked) == 2);

    // A new size: the procedure hears of it, the status bar follows.
    CHECK(plat::SetClientSize(d, 480, 360));
    int width = 0, height = 0;
    CHECK(plat::GetClientSize(d, width, height) && width == 480 && height == 360);
    const auto sizes = recorder.Of(DialogEventKind::kSize, 0, 0);
    CHECK(!sizes.empty() && sizes.back().width == 480 && sizes.back().height == 360);
    plat::Rect bar;
    CHECK(plat::GetControlRect(Item(d, kStatus), bar) && bar.bottom == 360 && bar.right == 480);
    plat::Rect button;
    CHECK(plat::GetControlRect(Item(d, kHelp), button) && button.left == 330 && button.top == 272);
    CHECK(plat::MoveControl(Item(d, kHelp), plat::Rect{300, 300, 380, 324}));
    CHECK(plat::GetControlRect(Item(d, kHelp), button) && button.left == 300 &&
          button.bottom == 324);

    const WindowHandle status = Item(d, kStatus);
    CHECK(plat::StatusPartCount(status) == 2 && plat::StatusText(status, 0) == "Pr\xeat");
    CHECK(plat::StatusSetText(status, 1, "3 groupes") &&
          plat::StatusText(status, 1) == "3 groupes");
    // Esc ends the dialog through the cancel button; the result is not checked.
    CHECK(plat::ui::Key(d, "Esc") == Result::kOk);
  });
}

// Uses its own small dialog so the expected dump stays short and fixed. The controls are listed in
// spec order, which puts id 16 before 15.
void DumpForm(Checks& checks) {
  using K = ControlKind;
  DialogSpec spec;
  spec.caption = "Essai \xe9t\xe9";
  spec.width = 240;
  spec.height = 150;
  spec.controls.push_back(Control(K::kStatic, 10, "Nom :", {8, 8, 60, 24}));
  spec.controls.push_back(Control(K::kEdit, 11, "abc", {64, 6, 230, 28}, plat::kCtlTabStop));
  spec.controls.push_back(Control(K::kCheckBox, 12, "Actif", {8, 32, 120, 50}, plat::kCtlTabStop));
  spec.controls.push_back(Control(K::kComboBox, 13, "", {8, 54, 120, 76}, plat::kCtlTabStop));
  spec.controls.push_back(
      Control(K::kButton, 14, "Verrou", {130, 54, 230, 78}, plat::kCtlDisabled));
  spec.controls.push_back(Control(K::kEdit, 16, "secret", {8, 82, 120, 104}, plat::kCtlPassword));
  ControlSpec spin = Control(K::kSpinEdit, 15, "3", {130, 82, 230, 104});
  spin.spin = {1, 9, 1, 1};
  spec.controls.push_back(spin);
  ControlSpec ok = Control(K::kButton, 1, "OK", {130, 112, 230, 136}, plat::kCtlDefault);
  ok.result = plat::kIdOk;
  spec.controls.push_back(ok);
  Recorder recorder;
  std::string text;
  RunDriven(
      spec, 0, recorder,
      [](WindowHandle d, const DialogEvent& e) -> LResult {
        if (e.kind == DialogEventKind::kInit) {
          // Set on kInit, so the dump shows the box checked and "deux" selected.
          plat::SetButtonChecked(Item(d, 12), true);
          plat::AddItem(Item(d, 13), "un");
          plat::AddItem(Item(d, 13), "deux");
          plat::SelectItem(Item(d, 13), 1);
        }
        return 0;
      },
      [&](WindowHandle d) {
        // The dump is taken inside the script while the dialog is open, then the dialog is closed.
        text = plat::ui::FormatDump(plat::ui::Dump(d));
        CHECK(plat::ui::Click(d, 1) == Result::kOk);
      });
  // Non-ASCII caption bytes are written as \x escapes, and the password shows one asterisk per
  // character. The spin edit appears as an Edit plus an up-down control with id 0 right after it.
  // Focus is on the first tab stop, the edit with id 11.
  const std::string expected =
      "#32770 id=0 \"Essai \\xe9t\\xe9\"\n"
      "  Static id=10 \"Nom :\"\n"
      "  Edit id=11 \"abc\" focused\n"
      "  Button id=12 \"Actif\" checkbox checked\n"
      "  ComboBox id=13 \"deux\" dropdownlist\n"
      "    item \"un\"\n"
      "    item \"deux\" selected\n"
      "  Button id=14 \"Verrou\" disabled\n"
      "  Edit id=16 \"******\" password\n"
      "  Edit id=15 \"3\" spin\n"
      "  msctls_updown32 id=0 \"\" range=1..9 pos=3\n"
      "  Button id=1 \"OK\" default\n";
  CHECK(text == expected);
  // Reports the actual dump as the failure text, so a mismatch shows what was produced.
  if (text != expected) checks.Report(false, text.c_str(), __FILE__, __LINE__);
}

void ModelessAndTimers(Checks& checks) {
  DialogSpec spec;
  spec.caption = "Sans mode";
  spec.width = 200;
  spec.height = 80;
  ControlSpec ok = Control(ControlKind::kButton, kOk, "OK", {60, 40, 140, 64},
                           plat::kCtlDefault | plat::kCtlTabStop);
  ok.result = kOk;
  spec.controls.push_back(ok);
  Recorder recorder;
  // A modeless dialog is created on this thread and returns at once, without a loop of its own.
  const WindowHandle modeless = plat::CreateModelessDialog(
      spec, 0, [&recorder](WindowHandle, const DialogEvent& e) -> LResult {
        recorder.Add(e);
        return 0;
      });
  CHECK(modeless != 0 && plat::IsWindowVisible(modeless));
  const auto open = plat::ui::OpenDialogs();
  CHECK(std::find(open.begin(), open.end(), modeless) != open.end());
  // The click runs on the dialog's own thread. ProcessMessages then lets this thread handle what
  // the click set off before the window is checked to be gone and kDestroy to be recorded once.
  CHECK(plat::ui::Click(modeless, kOk) == Result::kOk);  // from its own thread
  plat::ProcessMessages();
  CHECK(!plat::IsWindow(modeless));
  CHECK(recorder.Count(DialogEventKind::kDestroy, 0, 0) == 1);

  // A timer of another window keeps running during a modal dialog, and may
  // end it.
  WindowHandle dialog = 0;
  const WindowHandle ticker = plat::CreateWindow(
      "OrvaneDialogTicker", 0,
      [&dialog](WindowHandle, std::uint32_t msg, plat::WParam, plat::LParam) -> LResult {
        // The ticker ends the dialog with 7 only once `dialog` is known, so a tick before kInit
        // does nothing.
        if (msg == plat::kWmTimer && dialog != 0) plat::EndDialog(dialog, 7);
        return 0;
      });
  CHECK(plat::SetTimer(ticker, 1, 20));
  std::atomic<int> hooked{0};
  // The hook sees the messages taken on this thread and counts the ticker's timer ticks. A count
  // above 0 after the modal loop shows that loop fetched them through the hooks.
  const plat::HookHandle hook = plat::InstallHook(
      plat::HookType::kGetMessage, plat::CurrentThreadId(), [&](int, plat::Message& m) {
        if (m.window == ticker && m.msg == plat::kWmTimer) ++hooked;
      });
  const int result =
      plat::RunModalDialog(spec, 0, [&dialog](WindowHandle d, const DialogEvent& e) -> LResult {
        // `dialog` is a plain variable because the procedure, the timer and the modal loop all run
        // on this thread.
        if (e.kind == DialogEventKind::kInit) dialog = d;
        return 0;
      });
  CHECK(result == 7);
  CHECK(hooked > 0);  // the modal loop takes its messages through the hooks
  plat::RemoveHook(hook);
  plat::KillTimer(ticker, 1);
  plat::DestroyWindow(ticker);
}

}  // namespace

const std::vector<Scenario>& All() {
  // Built once on first call and returned by reference, so callers share one fixed list of names
  // and scenario functions.
  static const std::vector<Scenario> scenarios = {
      {"ModalResults", ModalResults}, {"Notifications", Notifications},
      {"Refusals", Refusals},         {"SpinEdit", SpinEdit},
      {"TabPages", TabPages},         {"TreeView", TreeView},
      {"ListView", ListView},         {"RadioFocusAndTyping", RadioFocusAndTyping},
      {"DumpForm", DumpForm},         {"ModelessAndTimers", ModelessAndTimers},
  };
  return scenarios;
}

}  // namespace dialog_scenarios
