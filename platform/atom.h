// The global atom table: short texts handed between threads and processes by
// a 16-bit number. The receiver of an atom always deletes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

using Atom = std::uint16_t;  // 0 = none

// Adds a text of at most 255 characters (longer texts are refused with 0).
// Adding a text that is already present returns the same atom and counts one
// more reference.
Atom GlobalAddAtom(std::string_view text);

// The text of an atom, cut to `maxChars` characters; empty when unknown.
std::string GlobalGetAtomName(Atom atom, int maxChars = 256);

// Drops one reference; the atom disappears with the last one.
void GlobalDeleteAtom(Atom atom);

// Atoms added through this layer by this process and not yet deleted (each
// add counts once until its delete).
int LiveAtomCount();

}  // namespace plat
