// Events: reset modes, waiting on several, time-outs, names.
#include <chrono>
#include <thread>

#include "tests/platform/leak_check.h"

namespace {

using namespace std::chrono_literals;

// Deriving from PlatformTest makes TearDown check that no event or thread outlives a test, so each
// test drops its events and joins its threads before returning.
class EventTest : public PlatformTest {};

// Create(false, true) gives an automatic-reset event that starts set: the first zero-time poll
// gets index 0 and takes the signal, so the second gets -1; Set and Wait then repeat that one-shot
// pattern.
TEST_F(EventTest, AutomaticResetEventSatisfiesOneWait) {
  auto event = plat::Event::Create(false, true);
  plat::Event* events[] = {event.get()};
  EXPECT_EQ(plat::WaitForAny(events, 0), 0);
  EXPECT_EQ(plat::WaitForAny(events, 0), -1);
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_FALSE(event->Wait(0));
}

// Create(true, false) gives a manual-reset event that starts clear; once set, every wait succeeds,
// Wait(-1) included, until Reset clears it.
TEST_F(EventTest, ManualResetEventStaysSetUntilReset) {
  auto event = plat::Event::Create(true, false);
  EXPECT_FALSE(event->Wait(0));
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_TRUE(event->Wait(-1));
  event->Reset();
  EXPECT_FALSE(event->Wait(0));
}

// Only b and c start set and b is manual-reset, so the first wait reports 1 and leaves b set;
// after b's reset the wait reports 2 and takes c's signal, leaving nothing for the zero-time poll.
TEST_F(EventTest, WaitForAnyGivesTheLowestSetIndex) {
  auto a = plat::Event::Create(false, false);
  auto b = plat::Event::Create(true, true);
  auto c = plat::Event::Create(false, true);
  plat::Event* events[] = {a.get(), b.get(), c.get()};
  EXPECT_EQ(plat::WaitForAny(events, -1), 1);
  b->Reset();
  EXPECT_EQ(plat::WaitForAny(events, -1), 2);
  EXPECT_EQ(plat::WaitForAny(events, 0), -1);
}

// Neither event is ever set, so the wait runs its full 50 ms; the 10 s bound only catches a hang.
TEST_F(EventTest, WaitForAnyTimesOut) {
  auto a = plat::Event::Create(false, false);
  auto b = plat::Event::Create(true, false);
  plat::Event* events[] = {a.get(), b.get()};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::WaitForAny(events, 50), -1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 50ms);
  EXPECT_LT(waited, 10s);
}

// b is automatic-reset, so the wait that reports index 1 also clears it, which is why the final
// poll gets -1.
TEST_F(EventTest, WaitForAnyWakesWhenAnotherThreadSets) {
  auto a = plat::Event::Create(false, false);
  auto b = plat::Event::Create(false, false);
  plat::Event* events[] = {a.get(), b.get()};
  plat::Thread setter([&] {
    std::this_thread::sleep_for(20ms);
    b->Set();
  });
  EXPECT_EQ(plat::WaitForAny(events, 10000), 1);
  setter.Join();
  EXPECT_EQ(plat::WaitForAny(events, 0), -1);  // taken by the wait
}

// released adds up the bool results of the waits; after one release the extra 30 ms gives the
// second waiter time to wake wrongly before the count is checked.
TEST_F(EventTest, AutomaticResetReleasesOneWaiterPerSet) {
  auto event = plat::Event::Create(false, false);
  std::atomic<int> released{0};
  plat::Thread first([&] { released += event->Wait(10000); });
  plat::Thread second([&] { released += event->Wait(10000); });
  event->Set();
  while (released < 1) std::this_thread::yield();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(released, 1);
  event->Set();
  first.Join();
  second.Join();
  EXPECT_EQ(released, 2);
}

// Creating under a name in use returns the existing event and ignores the new mode and state; once
// all three pointers are dropped the name is free again, so Open fails and Create makes a new,
// clear event.
TEST_F(EventTest, NamedEventIsShared) {
  EXPECT_EQ(plat::Event::Open("OrvaneTestEvent"), nullptr);
  auto created = plat::Event::Create(true, false, "OrvaneTestEvent");
  EXPECT_EQ(created->Name(), "OrvaneTestEvent");
  auto again = plat::Event::Create(false, true, "OrvaneTestEvent");  // mode and state unchanged
  EXPECT_EQ(again, created);
  EXPECT_FALSE(again->Wait(0));
  EXPECT_EQ(plat::LiveEventCount(), 1);

  std::shared_ptr<plat::Event> opened;
  plat::Thread([&] { opened = plat::Event::Open("OrvaneTestEvent"); }).Join();
  ASSERT_EQ(opened, created);
  opened->Set();
  EXPECT_TRUE(created->Wait(0));
  EXPECT_TRUE(created->Wait(0));  // manual reset

  created.reset();
  again.reset();
  opened.reset();
  EXPECT_EQ(plat::LiveEventCount(), 0);
  EXPECT_EQ(plat::Event::Open("OrvaneTestEvent"), nullptr);
  auto fresh = plat::Event::Create(false, false, "OrvaneTestEvent");
  EXPECT_FALSE(fresh->Wait(0));
}

// Unnamed creations never share one object, and each counts as live.
TEST_F(EventTest, UnnamedEventsAreDistinct) {
  auto a = plat::Event::Create(true, false);
  auto b = plat::Event::Create(true, false);
  EXPECT_NE(a, b);
  EXPECT_EQ(plat::LiveEventCount(), 2);
  EXPECT_EQ(plat::Event::Open(""), nullptr);
}

}  // namespace
