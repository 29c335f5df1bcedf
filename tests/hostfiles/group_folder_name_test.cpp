// Newsgroup names from the network that must not become folders outside the
// mailbox, or folders the file system refuses or treats as devices.
#include "plugin/hostfiles/group_folder_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// Every name in the good list passes and every name in the bad list fails. A name exactly
// kMaxFolderComponentChars long is accepted and one character longer is refused, so the limit is
// inclusive.
TEST(GroupFolderName, RefusesNamesThatLeaveOrConfuseTheMailboxFolder) {
  // Punctuation such as "!", "+", "-" and "_" inside a component is allowed.
  const std::string good[] = {"comp.lang.c", "alt.binaries.x-y_z",
                              "misc",        "de.alt.!bang",
                              "a.b+c",       std::string(kMaxFolderComponentChars, 'a')};
  for (const std::string& name : good) EXPECT_TRUE(IsSafeGroupFolderName(name)) << name;
  // The refusals cover an empty name, an empty component from doubled, leading or trailing dots,
  // both slash kinds, a drive colon, wildcard, quote, angle and pipe characters, and control
  // characters including tab and DEL. They also cover device names as a whole component in any
  // letter case, and a component that starts or ends with a space.
  const std::string bad[] = {"",
                             "a..b",
                             ".hidden",
                             "trailing.",
                             "..",
                             "a.b/../../etc",
                             "a\\b",
                             "/etc/passwd",
                             "c:.windows",
                             "d:",
                             "a.*",
                             "a.b?",
                             "quote\"d",
                             "a.<b>",
                             "pipe|x",
                             std::string("ctl\x01name"),
                             std::string("tab\there"),
                             "del\x7f",
                             "con",
                             "alt.NUL.x",
                             "comp.lpt1",
                             "Com9.x",
                             "a. b",
                             "a.b ",
                             std::string(kMaxFolderComponentChars + 1, 'a')};
  // Device names are refused only as a whole component, so "com10", "console" and a bare "lpt" all
  // pass.
  for (const std::string& name : bad) EXPECT_FALSE(IsSafeGroupFolderName(name)) << name;
  // Near-misses of device names are ordinary names.
  EXPECT_TRUE(IsSafeGroupFolderName("comp.com10.console.lpt"));
}

}  // namespace
}  // namespace orvane
