// Global atoms on Win32. The system table is shared by every process; the
// references this process holds are counted here so that shutdown can be
// checked to leave none behind.
#include "platform/atom.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>

#undef GlobalAddAtom
#undef GlobalGetAtomName

namespace plat {
namespace {

struct AtomRefs {
  std::mutex mu;
  std::map<Atom, int> refs;  // atoms this process added, with their reference counts
};

AtomRefs& Refs() {
  static AtomRefs refs;
  return refs;
}

}  // namespace

Atom GlobalAddAtom(std::string_view text) {
  if (text.empty() || text.size() > 255) return 0;
  const std::string t(text);
  const Atom atom = ::GlobalAddAtomA(t.c_str());
  if (atom != 0) {
    AtomRefs& r = Refs();
    std::lock_guard<std::mutex> lock(r.mu);
    ++r.refs[atom];
  }
  return atom;
}

std::string GlobalGetAtomName(Atom atom, int maxChars) {
  if (atom == 0 || maxChars <= 0) return {};
  // Read the whole text (at most 255 characters) and cut it here: how the
  // system treats a buffer that is too small differs between versions.
  char buffer[257] = {};
  const UINT n = ::GlobalGetAtomNameA(atom, buffer, sizeof(buffer));
  return std::string(buffer, std::min<UINT>(n, static_cast<UINT>(maxChars)));
}

void GlobalDeleteAtom(Atom atom) {
  if (atom == 0) return;
  ::GlobalDeleteAtom(atom);
  // Atoms that another process added are deleted without touching the count.
  AtomRefs& r = Refs();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.refs.find(atom);
  if (it != r.refs.end() && --it->second <= 0) r.refs.erase(it);
}

int LiveAtomCount() {
  AtomRefs& r = Refs();
  std::lock_guard<std::mutex> lock(r.mu);
  int total = 0;
  for (const auto& [atom, count] : r.refs) total += count;
  return total;
}

}  // namespace plat
