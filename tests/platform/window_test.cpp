// The window table: parents, children, lookup by class, destruction.
#include <string>
#include <vector>

#include "tests/platform/leak_check.h"

namespace {

using plat::WindowHandle;

class WindowTest : public PlatformTest {};

WindowHandle Plain(std::string_view cls, WindowHandle parent, std::string_view text = {}) {
  return plat::CreateWindow(cls, parent, {}, text);
}

// Builds frame > status > panel, with progress, caption, detail and edit under the panel. The
// panel's four children are created in that order, which is also their sibling order checked
// below.
TEST_F(WindowTest, FindChildByClassUnderAParentAndSiblingOrder) {
  WindowHandle frame = Plain("Velmo2MainFrame", 0);
  WindowHandle status = Plain("msctls_Statusbar32", frame);
  WindowHandle panel = Plain("#32770", status);
  WindowHandle progress = Plain("msctls_progress32", panel);
  WindowHandle caption = Plain("Static", panel, "caption");
  WindowHandle detail = Plain("Static", panel, "detail");
  WindowHandle edit = Plain("Edit", panel);

  // Class lookup ignores case: "MSCTLS_STATUSBAR32" finds the window created as
  // "msctls_Statusbar32", and "static" finds "Static".
  EXPECT_EQ(plat::FindChild(frame, 0, "MSCTLS_STATUSBAR32"), status);
  EXPECT_EQ(plat::FindChild(status, 0, "#32770"), panel);
  EXPECT_EQ(plat::FindChild(panel, 0, "static"), caption);
  // A non-zero second argument starts the search after that child: after caption the next "Static"
  // is detail, and after detail there is none, so the result is 0.
  EXPECT_EQ(plat::FindChild(panel, caption, "Static"), detail);
  EXPECT_EQ(plat::FindChild(panel, detail, "Static"), 0u);
  // An empty class name matches any class, so the first child, progress, is returned.
  EXPECT_EQ(plat::FindChild(panel, 0, ""), progress);
  EXPECT_EQ(plat::FindChild(frame, 0, "Static"), 0u);  // direct children only
  // Parent 0 searches the top-level windows, where the frame sits.
  EXPECT_EQ(plat::FindChild(0, 0, "velmo2mainframe"), frame);

  EXPECT_EQ(plat::FirstChild(panel), progress);
  EXPECT_EQ(plat::NextSibling(progress), caption);
  EXPECT_EQ(plat::NextSibling(caption), detail);
  EXPECT_EQ(plat::NextSibling(detail), edit);
  EXPECT_EQ(plat::NextSibling(edit), 0u);

  EXPECT_EQ(plat::GetParent(caption), panel);
  EXPECT_EQ(plat::GetParent(frame), 0u);
  EXPECT_EQ(plat::GetClassName(panel), "#32770");
  EXPECT_EQ(plat::GetWindowText(detail), "detail");
  EXPECT_TRUE(plat::SetWindowText(detail, "Posting..."));
  EXPECT_EQ(plat::GetWindowText(detail), "Posting...");
  // A window belongs to the thread that created it, here the test's own thread.
  EXPECT_EQ(plat::GetWindowThread(edit), plat::CurrentThreadId());
  // All seven windows created above are still alive at this point.
  EXPECT_EQ(plat::LiveWindowCount(), 7);

  // Destroying the frame takes its whole subtree with it, so edit, three levels down, is gone too;
  // a second destroy of the dead handle returns false.
  EXPECT_TRUE(plat::DestroyWindow(frame));
  EXPECT_FALSE(plat::IsWindow(edit));
  EXPECT_FALSE(plat::DestroyWindow(frame));
}

TEST_F(WindowTest, DestroySendsDestroyToChildrenFirst) {
  std::vector<std::string> destroyed;
  // Each call yields a procedure that records its own name on kWmDestroy; destroyed is captured by
  // reference, so all procedures append to one shared list.
  auto proc = [&](std::string name) {
    return [&destroyed, name](WindowHandle window, std::uint32_t msg, plat::WParam,
                              plat::LParam) -> plat::LResult {
      if (msg == plat::kWmDestroy) {
        EXPECT_TRUE(plat::IsWindow(window));  // still there while it hears of it
        destroyed.push_back(name);
      }
      return 0;
    };
  };
  WindowHandle top = plat::CreateWindow("T", 0, proc("top"));
  WindowHandle a = plat::CreateWindow("T", top, proc("a"));
  plat::CreateWindow("T", a, proc("a1"));
  plat::CreateWindow("T", top, proc("b"));
  WindowHandle other = plat::CreateWindow("T", 0, proc("other"));

  EXPECT_TRUE(plat::DestroyWindow(top));
  // Children hear kWmDestroy before their parent, depth first in creation order: a1 before a, a's
  // subtree before its sibling b, and top last.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a1", "a", "b", "top"}));
  // Only "other", a separate top-level window, survives.
  EXPECT_EQ(plat::LiveWindowCount(), 1);
  plat::DestroyWindow(other);
}

TEST_F(WindowTest, CreateFailsUnderAMissingParentOrWhenTheWindowRefuses) {
  // A parent handle that names no window makes creation fail with 0.
  EXPECT_EQ(Plain("T", 0x7FFFFFF), 0u);
  WindowHandle refused = plat::CreateWindow(
      "T", 0, [](WindowHandle, std::uint32_t msg, plat::WParam, plat::LParam) -> plat::LResult {
        // Returning -1 from kWmCreate refuses the window: creation returns 0 and leaves nothing
        // behind, as the live count of 0 shows.
        return msg == plat::kWmCreate ? -1 : 0;
      });
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(plat::LiveWindowCount(), 0);
}

TEST_F(WindowTest, OnlyTheOwnerThreadDestroysOrReplacesTheProcedure) {
  WindowHandle window = Plain("T", 0);
  plat::Thread([&] {
    EXPECT_FALSE(plat::DestroyWindow(window));
    EXPECT_FALSE(plat::SetWindowProc(
        window, [](WindowHandle, std::uint32_t, plat::WParam, plat::LParam) -> plat::LResult {
          return 1;
        }));
  }).Join();
  EXPECT_TRUE(plat::IsWindow(window));
  // The window still has no procedure of its own, so this yields 0 and not the 1 the refused
  // procedure would have returned.
  EXPECT_EQ(plat::SendMessage(window, plat::kWmUser, 0, 0), 0);
  plat::DestroyWindow(window);
}

TEST_F(WindowTest, SetWindowProcReturnsTheOldOneForChaining) {
  WindowHandle window = plat::CreateWindow(
      "T", 0, [](WindowHandle, std::uint32_t msg, plat::WParam, plat::LParam) -> plat::LResult {
        return msg == plat::kWmUser ? 1 : 0;
      });
  plat::WindowProc old;
  // The new procedure captures old by reference and only reads it when it runs, after this
  // assignment. It answers kWmUser + 1 with 2 and hands every other message to the old procedure.
  old = plat::SetWindowProc(
      window,
      [&](WindowHandle w, std::uint32_t msg, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        return msg == plat::kWmUser + 1 ? 2 : old(w, msg, wp, lp);
      });
  // SetWindowProc returns the previous procedure, which is non-empty here because the window was
  // created with one.
  ASSERT_TRUE(old);
  EXPECT_EQ(plat::SendMessage(window, plat::kWmUser, 0, 0), 1);
  EXPECT_EQ(plat::SendMessage(window, plat::kWmUser + 1, 0, 0), 2);
  plat::DestroyWindow(window);
}

TEST_F(WindowTest, ShowIconicFocusAndRect) {
  // The rectangle reads back as given: left 10, bottom 220.
  WindowHandle window = plat::CreateWindow("T", 0, {}, "main", plat::Rect{10, 20, 110, 220});
  plat::Rect rect;
  ASSERT_TRUE(plat::GetWindowRect(window, rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 220);
  EXPECT_TRUE(plat::ShowWindow(window, plat::kSwShow));
  EXPECT_TRUE(plat::ShowWindow(window, 6));  // minimise
  EXPECT_TRUE(plat::IsIconic(window));
  plat::ShowWindow(window, plat::kSwRestore);
  EXPECT_FALSE(plat::IsIconic(window));
  EXPECT_TRUE(plat::SetForegroundWindow(window));
  EXPECT_EQ(plat::GetForegroundWindow(), window);
  EXPECT_TRUE(plat::InvalidateAndUpdate(window));

  // Focus starts at 0 and is kept per thread: after SetFocus here, another thread still sees 0.
  EXPECT_EQ(plat::GetFocus(), 0u);
  plat::SetFocus(window);
  EXPECT_EQ(plat::GetFocus(), window);
  // Starts at 1 so the check proves the other thread actually wrote 0.
  WindowHandle otherThreadFocus = 1;
  plat::Thread([&] { otherThreadFocus = plat::GetFocus(); }).Join();
  EXPECT_EQ(otherThreadFocus, 0u);
  // Destroying the window clears both the focus and the foreground window, and later calls on its
  // handle return false.
  plat::DestroyWindow(window);
  EXPECT_EQ(plat::GetFocus(), 0u);
  EXPECT_EQ(plat::GetForegroundWindow(), 0u);
  EXPECT_FALSE(plat::ShowWindow(window, plat::kSwShow));
}

TEST_F(WindowTest, DisablingTellsTheWindowOnceAndAMissingWindowIsNeither) {
  std::vector<plat::WParam> enables;
  WindowHandle button = plat::CreateWindow(
      "Button", 0,
      [&](WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam) -> plat::LResult {
        // Records the wParam of each kWmEnable: 0 for disabling, 1 for enabling.
        if (msg == plat::kWmEnable) enables.push_back(wParam);
        return 0;
      });
  EXPECT_TRUE(plat::IsWindowEnabled(button));
  EXPECT_TRUE(plat::EnableWindow(button, false));
  // EnableWindow returns true on a live window even without a change, but only a real change sends
  // kWmEnable, which gives exactly {0, 1}.
  EXPECT_TRUE(plat::EnableWindow(button, false));  // no change: no message
  EXPECT_FALSE(plat::IsWindowEnabled(button));
  EXPECT_TRUE(plat::EnableWindow(button, true));
  EXPECT_EQ(enables, (std::vector<plat::WParam>{0, 1}));
  plat::DestroyWindow(button);
  // Once the window is destroyed, EnableWindow returns false and IsWindowEnabled also reports
  // false.
  EXPECT_FALSE(plat::EnableWindow(button, true));
  EXPECT_FALSE(plat::IsWindowEnabled(button));
}

// The thread leaves a window, a timer on it and a message hook behind. Once the thread has ended,
// its window handle no longer names a window.
TEST_F(WindowTest, WindowsOfAnEndedThreadAreGone) {
  WindowHandle window = 0;
  plat::Thread([&] {
    window = Plain("TLeft", 0);
    plat::SetTimer(window, 1, 1000);
    plat::InstallHook(plat::HookType::kGetMessage, plat::CurrentThreadId(),
                      [](int, plat::Message&) {});
  }).Join();
  EXPECT_FALSE(plat::IsWindow(window));
}

}  // namespace
