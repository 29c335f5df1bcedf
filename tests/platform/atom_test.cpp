// The global atom table.
#include <string>

#include "tests/platform/leak_check.h"

namespace {

class AtomTest : public PlatformTest {};

TEST_F(AtomTest, RoundTripAcrossThreads) {
  plat::Atom atom = 0;
  // The atom is added on another thread and read back on this one after Join, so the table is
  // shared across threads.
  plat::Thread([&] { atom = plat::GlobalAddAtom("news://example.org/comp.lang.c"); }).Join();
  ASSERT_NE(atom, 0);
  EXPECT_GE(atom, 0xC000);
  EXPECT_EQ(plat::GlobalGetAtomName(atom), "news://example.org/comp.lang.c");
  // The second argument limits how many characters come back: 4 gives just "news".
  EXPECT_EQ(plat::GlobalGetAtomName(atom, 4), "news");
  EXPECT_EQ(plat::LiveAtomCount(), 1);
  plat::GlobalDeleteAtom(atom);
  EXPECT_EQ(plat::GlobalGetAtomName(atom), "");
  EXPECT_EQ(plat::LiveAtomCount(), 0);
}

// Adding text that differs only in case returns the same atom and adds a reference, which
// LiveAtomCount counts as 2. The stored text stays as first added. Each delete drops one
// reference, and the text is gone only after the last one.
TEST_F(AtomTest, SameTextWithoutRegardToCaseSharesTheAtomAndCounts) {
  plat::Atom first = plat::GlobalAddAtom("Hello");
  plat::Atom second = plat::GlobalAddAtom("HELLO");
  EXPECT_EQ(first, second);
  EXPECT_EQ(plat::GlobalGetAtomName(second), "Hello");  // as first added
  EXPECT_EQ(plat::LiveAtomCount(), 2);
  plat::GlobalDeleteAtom(first);
  EXPECT_EQ(plat::GlobalGetAtomName(first), "Hello");
  plat::GlobalDeleteAtom(first);
  EXPECT_EQ(plat::GlobalGetAtomName(first), "");
  plat::GlobalDeleteAtom(first);  // one delete too many does no harm
  EXPECT_EQ(plat::LiveAtomCount(), 0);
}

// 255 characters is the longest text accepted; 256 characters and the empty text both give 0.
TEST_F(AtomTest, TextsLongerThan255CharactersAreRefused) {
  const std::string longest(255, 'x');
  plat::Atom atom = plat::GlobalAddAtom(longest);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(plat::GlobalGetAtomName(atom, 256), longest);
  EXPECT_EQ(plat::GlobalAddAtom(std::string(256, 'x')), 0);
  EXPECT_EQ(plat::GlobalAddAtom(""), 0);
  plat::GlobalDeleteAtom(atom);
}

TEST_F(AtomTest, DifferentTextsGetDifferentAtoms) {
  plat::Atom a = plat::GlobalAddAtom("a");
  plat::Atom b = plat::GlobalAddAtom("b");
  EXPECT_NE(a, b);
  plat::GlobalDeleteAtom(a);
  plat::GlobalDeleteAtom(b);
}

}  // namespace
