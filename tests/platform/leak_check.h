// A fixture that checks that a test leaves no platform object behind.
#pragma once

#include <gtest/gtest.h>

#include "platform/atom.h"
#include "platform/event.h"
#include "platform/hook.h"
#include "platform/menu.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/window.h"

class PlatformTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Leave no message behind for the next test on this thread.
    plat::Message message;
    while (plat::PeekMessage(message, true)) {
    }
    EXPECT_EQ(plat::LiveWindowCount(), 0);
    EXPECT_EQ(plat::LiveEventCount(), 0);
    EXPECT_EQ(plat::LiveAtomCount(), 0);
    EXPECT_EQ(plat::LiveTimerCount(), 0);
    EXPECT_EQ(plat::LiveHookCount(), 0);
    EXPECT_EQ(plat::LiveThreadCount(), 0);
    EXPECT_EQ(plat::LiveMenuCount(), 0);
  }
};
