// Native backend: the global atom table (process-wide here).
#include "platform/atom.h"

#include <mutex>
#include <unordered_map>

#include "platform/common/text.h"

namespace plat {
namespace {

// One entry per distinct text ignoring ASCII case; it keeps the spelling of the first add, so a
// later add of "FOO" after "Foo" returns the same atom and GlobalGetAtomName still gives "Foo".
struct AtomEntry {
  std::string text;  // as first added
  int references = 0;
};

struct AtomTable {
  std::mutex mutex;
  std::unordered_map<Atom, AtomEntry> byAtom;
  std::unordered_map<std::string, Atom> byLowerText;
  unsigned next = 0xC000;  // where the search for a free number starts
  // Sum of every entry's references; LiveAtomCount reports it.
  int references = 0;
};

AtomTable& Atoms() {
  // Allocated once and never deleted, so it stays usable while other statics are being destroyed.
  static AtomTable* table = new AtomTable;
  return *table;
}

constexpr std::size_t kMaxAtomText = 255;

}  // namespace

Atom GlobalAddAtom(std::string_view text) {
  if (text.empty() || text.size() > kMaxAtomText) return 0;
  AtomTable& table = Atoms();
  std::lock_guard lock(table.mutex);
  std::string key = common::LowerAscii(text);
  if (auto it = table.byLowerText.find(key); it != table.byLowerText.end()) {
    ++table.byAtom[it->second].references;
    ++table.references;
    return it->second;
  }
  // The search wraps inside 0xC000..0xFFFF: with next 0xFFFF, tried 1 gives (0x3FFF + 1) % 0x4000
  // = 0, so atom 0xC000.
  constexpr unsigned kCount = 0x10000 - 0xC000;
  for (unsigned tried = 0; tried < kCount; ++tried) {
    const Atom atom = static_cast<Atom>(0xC000 + (table.next - 0xC000 + tried) % kCount);
    if (table.byAtom.count(atom)) continue;
    table.next = atom + 1u > 0xFFFF ? 0xC000 : atom + 1u;
    table.byAtom[atom] = AtomEntry{std::string(text), 1};
    table.byLowerText.emplace(std::move(key), atom);
    ++table.references;
    return atom;
  }
  // Also 0 for empty text or text longer than 255 characters.
  return 0;  // table full
}

std::string GlobalGetAtomName(Atom atom, int maxChars) {
  if (maxChars <= 0) return {};
  AtomTable& table = Atoms();
  std::lock_guard lock(table.mutex);
  auto it = table.byAtom.find(atom);
  if (it == table.byAtom.end()) return {};
  // Cuts the text to maxChars characters; no room is kept for a terminator.
  return it->second.text.substr(0, static_cast<std::size_t>(maxChars));
}

void GlobalDeleteAtom(Atom atom) {
  AtomTable& table = Atoms();
  std::lock_guard lock(table.mutex);
  auto it = table.byAtom.find(atom);
  if (it == table.byAtom.end()) return;
  --table.references;
  // The entry and its lower-cased key go only when its own count reaches zero.
  if (--it->second.references > 0) return;
  table.byLowerText.erase(common::LowerAscii(it->second.text));
  table.byAtom.erase(it);
}

int LiveAtomCount() {
  AtomTable& table = Atoms();
  std::lock_guard lock(table.mutex);
  return table.references;
}

}  // namespace plat
