/*
 * Both lookup tables are built once, on the first call, from the rows of orvanestrings.inc. One is
 * the rows sorted by id, which LoadStrUtf8 binary-searches. The other maps each id to its
 * Windows-1252 text, converted up front so that LoadStr only copies.
 */
#include "plugin/strings/orvanestrings.h"

#include <algorithm>
#include <unordered_map>

#include "plugin/strings/cp1252.h"

namespace {

struct Tables {
  std::vector<StringEntry> rows;
  std::unordered_map<int, std::string> ansi;  // id -> Windows-1252 text
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
#define ORVANE_STRING(id, text) t.rows.push_back(StringEntry{id, std::string_view(text)});
#include "plugin/strings/orvanestrings.inc"
#undef ORVANE_STRING
    // The stable sort keeps rows with equal ids in file order. As a result lower_bound and
    // emplace, which keeps the first insertion, both pick the first such row.
    std::stable_sort(t.rows.begin(), t.rows.end(),
                     [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    for (const StringEntry& row : t.rows) t.ansi.emplace(row.id, Utf8ToCp1252(row.utf8));
    return t;
  }();
  return tables;
}

}  // namespace

std::string LoadStr(int id) {
  const Tables& t = GetTables();
  auto it = t.ansi.find(id);
  return it == t.ansi.end() ? std::string() : it->second;
}

std::string_view LoadStrUtf8(int id) {
  const Tables& t = GetTables();
  auto it = std::lower_bound(t.rows.begin(), t.rows.end(), id,
                             [](const StringEntry& row, int key) { return row.id < key; });
  if (it == t.rows.end() || it->id != id) return {};
  return it->utf8;
}

const std::vector<StringEntry>& AllStrings() { return GetTables().rows; }
