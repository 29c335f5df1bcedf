// Posted and sent messages, the pump, hooks and timers.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/platform/leak_check.h"

namespace {

using namespace std::chrono_literals;
using plat::Message;
using plat::WindowHandle;

// Offset from kWmUser so the recording procedure can tell it apart from the system messages the
// tests also count, such as kWmCreate and kWmTimer; kTestMessage + 1 and + 2 serve as two more
// distinct messages in the hook tests.
constexpr std::uint32_t kTestMessage = plat::kWmUser + 10;

class MessageTest : public PlatformTest {};

// A window whose procedure records what it handles.
struct RecordingWindow {
  // One entry for each call of the window procedure, including the thread it ran on, so tests can
  // check that posted and sent messages are handled on the window's owner thread.
  struct Call {
    std::uint32_t msg;
    plat::WParam wParam;
    plat::LParam lParam;
    plat::ThreadId thread;
  };
  // Grows in call order, so calls.back() is the latest message handled; it has no lock, and the
  // tests read it on the owner thread, where the procedure itself runs.
  std::vector<Call> calls;
  WindowHandle handle = 0;

  // Creating the window already runs the procedure once for kWmCreate, so calls is never empty
  // after construction; the lambda captures this, so the object must stay at its address while the
  // window lives.
  RecordingWindow() {
    handle = plat::CreateWindow(
        "TTestWindow", 0, [this](WindowHandle, std::uint32_t msg, plat::WParam w, plat::LParam l) {
          calls.push_back({msg, w, l, plat::CurrentThreadId()});
          // kTestMessage answers twice its lParam, e.g. 21 gives 42 and 4 gives 8; every other
          // message answers 0.
          return msg == kTestMessage ? l * 2 : 0;
        });
  }
  // Tests that destroy the window themselves still reach this destructor, which then calls
  // DestroyWindow a second time on the same handle.
  ~RecordingWindow() { plat::DestroyWindow(handle); }

  int Count(std::uint32_t msg) const {
    int n = 0;
    // The comparison is a bool, added as 0 or 1.
    for (const Call& c : calls) n += c.msg == msg;
    return n;
  }
};

TEST_F(MessageTest, PostedMessageIsDispatchedOnTheOwnerThreadWithItsTime) {
  RecordingWindow window;
  ASSERT_NE(window.handle, 0u);
  EXPECT_EQ(window.Count(plat::kWmCreate), 1);

  const std::uint32_t before = plat::TickCount();
  // Posting from another thread still queues the message for the window's owner, the main thread;
  // after Join the message is waiting, so GetMessage below returns at once.
  plat::Thread poster([&] { EXPECT_TRUE(plat::PostMessage(window.handle, kTestMessage, 7, 21)); });
  poster.Join();

  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.window, window.handle);
  EXPECT_EQ(message.msg, kTestMessage);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.lParam, 21);
  // Both values come from the millisecond tick counter; unsigned subtraction gives the elapsed
  // time even across a wrap, and the upper bound catches a stamp taken from some other clock.
  EXPECT_GE(message.time - before, 0u);
  EXPECT_LT(message.time - before, 10000u);
  // DispatchMessage returns the procedure's answer: lParam 21 doubled is 42.
  EXPECT_EQ(plat::DispatchMessage(message), 42);
  EXPECT_EQ(window.calls.back().thread, plat::CurrentThreadId());
}

TEST_F(MessageTest, SendFromAnotherThreadBlocksUntilTheOwnerPumps) {
  RecordingWindow window;
  // Atomics because the worker writes them while the main thread reads them.
  std::atomic<bool> sending{false};
  std::atomic<bool> answered{false};
  // Plain values are read only after worker.Join(), which orders them after the worker's writes.
  plat::LResult result = 0;
  plat::ThreadId workerId = 0;

  plat::Thread worker([&] {
    workerId = plat::CurrentThreadId();
    sending = true;
    result = plat::SendMessage(window.handle, kTestMessage, 1, 50);
    answered = true;
    plat::PostMessage(window.handle, plat::kWmNull, 0, 0);  // ends the main thread's GetMessage
  });
  while (!sending) std::this_thread::yield();
  // Gives the worker time to reach the blocking send; as the main thread has not pumped yet, the
  // send must still be waiting.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(answered) << "the send cannot end before the owner thread pumps";

  Message message;
  // While GetMessage waits for a posted message it runs the pending sent message on this thread;
  // only after that answer does the worker post kWmNull, which is what GetMessage then returns.
  ASSERT_TRUE(plat::GetMessage(message));  // handles the sent message while it waits
  EXPECT_EQ(message.msg, plat::kWmNull);
  worker.Join();
  EXPECT_TRUE(answered);
  // The procedure answered lParam 50 doubled.
  EXPECT_EQ(result, 100);
  ASSERT_EQ(window.Count(kTestMessage), 1);
  EXPECT_EQ(window.calls.back().msg, kTestMessage);
  EXPECT_NE(workerId, plat::CurrentThreadId());
  // Every recorded call, kWmCreate and the message sent by the worker alike, ran on the main
  // thread.
  for (const auto& call : window.calls) EXPECT_EQ(call.thread, plat::CurrentThreadId());
}

TEST_F(MessageTest, SendToOwnWindowCallsDirectly) {
  RecordingWindow window;
  // A send to a window of the calling thread calls the procedure directly (4 doubled is 8) and
  // queues nothing, so the peek finds an empty queue.
  EXPECT_EQ(plat::SendMessage(window.handle, kTestMessage, 0, 4), 8);
  EXPECT_EQ(window.Count(kTestMessage), 1);
  Message message;
  EXPECT_FALSE(plat::PeekMessage(message, true));
}

TEST_F(MessageTest, SendToAWindowThatIsGoneAnswersZero) {
  RecordingWindow window;
  WindowHandle gone = window.handle;
  plat::DestroyWindow(gone);
  // A destroyed handle answers a send with 0 and refuses posts, as does handle 0.
  EXPECT_EQ(plat::SendMessage(gone, kTestMessage, 0, 4), 0);
  EXPECT_FALSE(plat::PostMessage(gone, kTestMessage, 0, 4));
  EXPECT_FALSE(plat::PostMessage(0, kTestMessage, 0, 4));
}

TEST_F(MessageTest, SendToAThreadThatEndsWithoutPumpingAnswersZero) {
  WindowHandle window = 0;
  // Both events use the same arguments; Wait(-1) waits with no time limit.
  auto created = plat::Event::Create(true, false);
  auto release = plat::Event::Create(true, false);
  plat::Thread owner([&] {
    window = plat::CreateWindow(
        "TSilent", 0,
        [](WindowHandle, std::uint32_t, plat::WParam, plat::LParam) -> plat::LResult { return 5; });
    created->Set();
    // The owner only leaves after the sender has set release and a further 20 ms, so the send is
    // usually already waiting on a thread that will never pump; it must then end with 0 instead of
    // hanging, and the procedure's 5 is never returned.
    release->Wait(-1);
    std::this_thread::sleep_for(20ms);
    // Ends without pumping and without destroying its window.
  });
  created->Wait(-1);
  plat::Thread sender([&] {
    release->Set();
    EXPECT_EQ(plat::SendMessage(window, kTestMessage, 0, 0), 0);
  });
  sender.Join();
  owner.Join();
  // Ending the owner thread took its window with it.
  EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(MessageTest, TwoThreadsSendingToEachOtherDoNotLockUp) {
  RecordingWindow mine;
  WindowHandle theirs = 0;
  auto ready = plat::Event::Create(true, false);
  std::atomic<bool> done{false};
  plat::LResult innerResult = 0;
  plat::Thread other([&] {
    theirs = plat::CreateWindow(
        "TOther", 0,
        [&](WindowHandle, std::uint32_t msg, plat::WParam, plat::LParam l) -> plat::LResult {
          // While the main thread waits for this answer, it must serve our send.
          if (msg == kTestMessage) innerResult = plat::SendMessage(mine.handle, kTestMessage, 0, l);
          // The outer send gets l + 1, 10 + 1 = 11.
          return msg == kTestMessage ? l + 1 : 0;
        });
    ready->Set();
    Message message;
    while (!done && plat::GetMessage(message)) plat::DispatchMessage(message);
    plat::DestroyWindow(theirs);
  });
  ready->Wait(-1);
  EXPECT_EQ(plat::SendMessage(theirs, kTestMessage, 0, 10), 11);
  EXPECT_EQ(innerResult, 20);
  done = true;
  plat::PostThreadMessage(other.Id(), plat::kWmNull, 0, 0);
  other.Join();
}

TEST_F(MessageTest, ThreadMessagesReachTheThreadByItsId) {
  std::atomic<int> received{0};
  plat::Thread worker([&] {
    Message message;
    while (plat::GetMessage(message)) {
      // Messages posted to a thread rather than a window arrive with window 0.
      if (message.window == 0 && message.msg == kTestMessage) received += int(message.wParam);
    }
    // GetMessage returns false for kWmQuit but still fills message, so its wParam 3 can be
    // checked.
    EXPECT_EQ(message.msg, plat::kWmQuit);
    EXPECT_EQ(message.wParam, 3u);
  });
  ASSERT_NE(worker.Id(), 0u);  // known as soon as Start returns
  // Posting succeeds at once, before the worker has necessarily called GetMessage.
  EXPECT_TRUE(plat::PostThreadMessage(worker.Id(), kTestMessage, 5, 0));
  EXPECT_TRUE(plat::PostThreadMessage(worker.Id(), plat::kWmQuit, 3, 0));
  worker.Join();
  EXPECT_EQ(received, 5);
  // Once the thread has ended, its id no longer accepts messages.
  EXPECT_FALSE(plat::PostThreadMessage(worker.Id(), kTestMessage, 5, 0));
}

TEST_F(MessageTest, ProcessMessagesHandlesAllAndPutsQuitBack) {
  RecordingWindow window;
  plat::PostMessage(window.handle, kTestMessage, 0, 1);
  plat::PostMessage(window.handle, kTestMessage, 0, 2);
  plat::PostQuitMessage(9);
  plat::PostMessage(window.handle, kTestMessage, 0, 3);
  // Dispatches messages 1 and 2, stops at the quit message and puts it back in the queue, so
  // message 3 behind it is not handled yet.
  plat::ProcessMessages();
  EXPECT_EQ(window.Count(kTestMessage), 2);
  Message message;
  // The quit message left by ProcessMessages makes GetMessage return false with exit code 9.
  EXPECT_FALSE(plat::GetMessage(message));
  EXPECT_EQ(message.msg, plat::kWmQuit);
  EXPECT_EQ(message.wParam, 9u);
  plat::ProcessMessages();
  // With the quit message removed, this call handles message 3.
  EXPECT_EQ(window.Count(kTestMessage), 3);
}

TEST_F(MessageTest, PeekWithoutRemoveLeavesTheMessage) {
  RecordingWindow window;
  Message message;
  // Peeking with false reports a message but leaves it queued, so the next peek with true still
  // finds it and removes it.
  EXPECT_FALSE(plat::PeekMessage(message, false));
  plat::PostMessage(window.handle, kTestMessage, 1, 2);
  ASSERT_TRUE(plat::PeekMessage(message, false));
  ASSERT_TRUE(plat::PeekMessage(message, true));
  EXPECT_EQ(message.msg, kTestMessage);
  EXPECT_FALSE(plat::PeekMessage(message, true));
}

TEST_F(MessageTest, DestroyingAWindowDropsItsPostedMessages) {
  RecordingWindow window;
  plat::PostMessage(window.handle, kTestMessage, 0, 1);
  // Destroying the window removes its message from the queue as well.
  plat::DestroyWindow(window.handle);
  Message message;
  EXPECT_FALSE(plat::PeekMessage(message, true));
}

TEST_F(MessageTest, GetMessageHookSeesAndMayChangePostedMessages) {
  RecordingWindow window;
  std::vector<std::uint32_t> seen;
  plat::HookHandle hook = plat::InstallHook(plat::HookType::kGetMessage, plat::CurrentThreadId(),
                                            [&](int code, Message& message) {
                                              EXPECT_EQ(code, 0);
                                              seen.push_back(message.msg);
                                              if (message.msg == kTestMessage) message.wParam = 77;
                                            });
  ASSERT_NE(hook, 0u);
  plat::PostMessage(window.handle, kTestMessage, 1, 2);
  // A send to a window of this thread calls the procedure directly and never passes through
  // GetMessage, so the hook does not record it.
  plat::SendMessage(window.handle, kTestMessage + 1, 0, 0);  // sent: not seen by this hook
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  EXPECT_EQ(message.wParam, 77u);
  EXPECT_EQ(seen, std::vector<std::uint32_t>{kTestMessage});
  EXPECT_TRUE(plat::RemoveHook(hook));
  // A handle can be removed only once.
  EXPECT_FALSE(plat::RemoveHook(hook));
}

TEST_F(MessageTest, CallWndProcHookSeesSentMessagesFromAnyThread) {
  RecordingWindow window;
  std::vector<std::pair<std::uint32_t, plat::ThreadId>> seen;
  plat::HookHandle hook = plat::InstallHook(
      plat::HookType::kCallWndProc, plat::CurrentThreadId(), [&](int code, Message& message) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(message.window, window.handle);
        seen.push_back({message.msg, plat::CurrentThreadId()});
      });
  ASSERT_NE(hook, 0u);
  plat::SendMessage(window.handle, kTestMessage, 0, 1);
  plat::Thread worker([&] {
    // The worker blocks here until the main thread's GetMessage below serves the send; only then
    // does it post.
    plat::SendMessage(window.handle, kTestMessage + 1, 0, 1);
    plat::PostMessage(window.handle, kTestMessage + 2, 0, 0);  // posted: not seen
  });
  Message message;
  ASSERT_TRUE(plat::GetMessage(message));
  plat::DispatchMessage(message);
  worker.Join();
  // Two calls: the direct send and the worker's send; the posted message reaches the window
  // through DispatchMessage, which this hook does not see.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, kTestMessage);
  EXPECT_EQ(seen[1].first, kTestMessage + 1);
  EXPECT_EQ(seen[1].second, plat::CurrentThreadId());  // the hook runs on the owner thread
  EXPECT_EQ(window.Count(kTestMessage + 1), 1);
  plat::RemoveHook(hook);
}

TEST_F(MessageTest, HookOnAThreadWithoutQueueFails) {
  // Thread id 0 has no message queue, so installing fails with handle 0.
  EXPECT_EQ(plat::InstallHook(plat::HookType::kGetMessage, 0, [](int, Message&) {}), 0u);
}

TEST_F(MessageTest, TimerTicksArriveWhileWaitingInGetMessage) {
  RecordingWindow window;
  // Timer id 5 with a 20 ms interval; its ticks arrive as kWmTimer with the timer id in wParam.
  ASSERT_TRUE(plat::SetTimer(window.handle, 5, 20));
  EXPECT_EQ(plat::LiveTimerCount(), 1);
  const auto start = std::chrono::steady_clock::now();
  Message message;
  int ticks = 0;
  while (ticks < 3 && plat::GetMessage(message)) {
    if (message.msg == plat::kWmTimer) {
      EXPECT_EQ(message.window, window.handle);
      EXPECT_EQ(message.wParam, 5u);
      ++ticks;
    }
    plat::DispatchMessage(message);
  }
  EXPECT_EQ(ticks, 3);
  // Three 20 ms ticks take far less; the bound only turns a hang into a failure.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(window.Count(plat::kWmTimer), 3);
  EXPECT_TRUE(plat::KillTimer(window.handle, 5));
  EXPECT_FALSE(plat::KillTimer(window.handle, 5));
}

TEST_F(MessageTest, TimerTicksAreCoalescedAndKillDropsThePendingOne) {
  RecordingWindow window;
  ASSERT_TRUE(plat::SetTimer(window.handle, 1, 100));
  // About three intervals pass, yet only one kWmTimer is queued.
  std::this_thread::sleep_for(350ms);  // several intervals without pumping
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, false));
  EXPECT_EQ(message.msg, plat::kWmTimer);
  ASSERT_TRUE(plat::PeekMessage(message, true));
  EXPECT_FALSE(plat::PeekMessage(message, true)) << "one tick only, however late";

  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(plat::PeekMessage(message, false));  // the next tick is queued
  // Killing the timer also removes its tick still waiting in the queue.
  EXPECT_TRUE(plat::KillTimer(window.handle, 1));
  EXPECT_FALSE(plat::PeekMessage(message, true));
}

TEST_F(MessageTest, DestroyingAWindowStopsItsTimers) {
  RecordingWindow window;
  ASSERT_TRUE(plat::SetTimer(window.handle, 1, 1000));
  ASSERT_TRUE(plat::SetTimer(window.handle, 2, 1000));
  // Setting an existing id again restarts it with the new interval instead of adding a timer.
  ASSERT_TRUE(plat::SetTimer(window.handle, 2, 500));  // restarts, no new timer
  EXPECT_EQ(plat::LiveTimerCount(), 2);
  plat::DestroyWindow(window.handle);
  EXPECT_EQ(plat::LiveTimerCount(), 0);
  // A destroyed window accepts no new timers.
  EXPECT_FALSE(plat::SetTimer(window.handle, 1, 1000));
}

TEST_F(MessageTest, MsgWaitForEventsReportsEventsMessagesAndTimeOut) {
  RecordingWindow window;
  auto first = plat::Event::Create(false, false);
  auto second = plat::Event::Create(false, false);
  plat::Event* events[] = {first.get(), second.get()};

  // The result is the index of a signalled event, the count of events (2 here) when a message is
  // waiting, or -1 on time-out; a time-out of 0 only polls.
  EXPECT_EQ(plat::MsgWaitForEvents(events, 0), -1);
  EXPECT_EQ(plat::MsgWaitForEvents(events, 30), -1);

  second->Set();
  EXPECT_EQ(plat::MsgWaitForEvents(events, -1), 1);
  EXPECT_EQ(plat::MsgWaitForEvents(events, 0), -1);  // automatic reset

  plat::PostMessage(window.handle, kTestMessage, 0, 0);
  // A queued posted message gives 2, the number of events; ProcessMessages then empties the queue
  // so later waits do not return 2 at once.
  EXPECT_EQ(plat::MsgWaitForEvents(events, -1), 2);
  plat::ProcessMessages();

  // A sent message is handled during the wait; the sender then sets an event.
  plat::LResult result = 0;
  plat::Thread worker([&] {
    result = plat::SendMessage(window.handle, kTestMessage, 0, 3);
    first->Set();
  });
  // The sent message is handled inside the wait and is not reported as 2; the wait ends with 0
  // once the worker, after its send answered 3 doubled (6), sets first.
  EXPECT_EQ(plat::MsgWaitForEvents(events, 10000), 0);
  worker.Join();
  EXPECT_EQ(result, 6);
}

TEST_F(MessageTest, MsgWaitForEventsWakesForATimer) {
  RecordingWindow window;
  auto never = plat::Event::Create(true, false);
  plat::Event* events[] = {never.get()};
  ASSERT_TRUE(plat::SetTimer(window.handle, 3, 20));
  // A timer tick counts as a waiting message, so the result is 1, the number of events.
  EXPECT_EQ(plat::MsgWaitForEvents(events, 10000), 1);
  Message message;
  ASSERT_TRUE(plat::PeekMessage(message, true));
  EXPECT_EQ(message.msg, plat::kWmTimer);
  plat::KillTimer(window.handle, 3);
}

TEST_F(MessageTest, RegisteredMessagesAreSharedAndCaseInsensitive) {
  const std::uint32_t number = plat::RegisterWindowMessage("OrvaneUniqueMessage");
  // Registered numbers come from 0xC000 to 0xFFFF.
  EXPECT_GE(number, 0xC000u);
  EXPECT_LE(number, 0xFFFFu);
  // The same name in any case, and from any thread, gives the same number.
  EXPECT_EQ(plat::RegisterWindowMessage("orvaneuniquemessage"), number);
  std::uint32_t fromThread = 0;
  plat::Thread([&] { fromThread = plat::RegisterWindowMessage("OrvaneUniqueMessage"); }).Join();
  EXPECT_EQ(fromThread, number);
  EXPECT_NE(plat::RegisterWindowMessage("SomethingElse"), number);
  // An empty name is refused with 0.
  EXPECT_EQ(plat::RegisterWindowMessage(""), 0u);
}

TEST_F(MessageTest, ThreadsCountThemselvesLive) {
  auto go = plat::Event::Create(true, false);
  plat::ThreadId inside = 0;
  plat::Thread worker;
  // A Thread not yet started has Id 0.
  EXPECT_EQ(worker.Id(), 0u);
  EXPECT_TRUE(worker.Start([&] {
    inside = plat::CurrentThreadId();
    go->Wait(-1);
  }));
  // A Thread object can be started only once.
  EXPECT_FALSE(worker.Start([] {}));
  // The count covers started threads whose body is still running; it drops back to 0 after Join.
  EXPECT_EQ(plat::LiveThreadCount(), 1);
  go->Set();
  worker.Join();
  EXPECT_EQ(inside, worker.Id());
  EXPECT_EQ(plat::LiveThreadCount(), 0);
}

}  // namespace
