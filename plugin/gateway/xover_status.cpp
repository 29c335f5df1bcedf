/*
 * Converts between TXoverStatus entries and their tab-separated entry lines of ten fields.
 * SplitEntryLine cuts a line into trimmed views, which ParseEntryLine turns into an entry and
 * which SummarizeEntryLine reproduces for group, number and bytes alone. EntryLineFromOverview
 * prepends a group to an overview line, and FormatEntryLine writes an entry with tabs and line
 * ends inside values turned into blanks.
 */
#include "plugin/gateway/xover_status.h"

#include <array>

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::ToInt;
using strings::Trim;

EntryFields SplitEntryLine(std::string_view line) {
  constexpr size_t kFields = std::tuple_size_v<EntryFields>;
  EntryFields field{};
  size_t i = 0;
  // Splitting stops before the tenth field, so xref takes the rest of the line, tabs included.
  while (i + 1 < kFields) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    field[i++] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  // With fewer tabs the last field found takes the rest: "a\tb" fills fields 0 and 1 and leaves
  // the other eight empty.
  field[i] = line;  // the last field found takes the rest of the line
  for (std::string_view& f : field) f = Trim(f);
  return field;
}

TXoverStatus ParseEntryLine(std::string_view line) {
  const EntryFields field = SplitEntryLine(line);
  TXoverStatus entry;
  entry.group = field[0];
  entry.number = ToInt(field[1]);
  entry.subject = field[2];
  entry.from = field[3];
  entry.date = field[4];
  entry.message_id = field[5];
  entry.references = field[6];
  entry.bytes = ToInt(field[7]);
  entry.lines = ToInt(field[8]);
  entry.xref = field[9];
  return entry;
}

EntrySummary SummarizeEntryLine(std::string_view line) {
  // Fields 0, 1 and 7 of the split of ParseEntryLine: a field before the
  // tenth ends at the next tab, or takes the rest when no tab follows.
  EntrySummary summary;
  // Only fields up to bytes are walked; a line that runs out of tabs early keeps 0 for the later
  // numbers: "g\t5" gives group "g", number 5, bytes 0.
  for (size_t i = 0; i <= 7; ++i) {
    const size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    if (i == 0) summary.group = Trim(field);
    if (i == 1) summary.number = ToInt(field);
    if (i == 7) summary.bytes = ToInt(field);
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return summary;
}

std::string EntryLineFromOverview(std::string_view group, std::string_view overview_line) {
  std::string line;
  line.reserve(group.size() + 1 + overview_line.size());
  line += group;
  line += '\t';
  line += overview_line;
  const std::string_view trimmed = Trim(line);
  // The built line is returned as it is when trimming changes nothing, avoiding a second copy.
  if (trimmed.size() == line.size()) return line;
  return std::string(trimmed);
}

namespace {
void AppendField(std::string& out, std::string_view value) {
  out += '\t';
  // CR and LF become blanks too, so the entry stays on one line.
  for (char c : value) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}
}  // namespace

std::string FormatEntryLine(const TXoverStatus& e) {
  std::string out;
  for (char c : e.group) out += (c == '\t') ? ' ' : c;
  AppendField(out, std::to_string(e.number));
  AppendField(out, e.subject);
  AppendField(out, e.from);
  AppendField(out, e.date);
  AppendField(out, e.message_id);
  AppendField(out, e.references);
  AppendField(out, std::to_string(e.bytes));
  AppendField(out, std::to_string(e.lines));
  AppendField(out, e.xref);
  // Trailing tabs left by empty last fields are trimmed away; they still read back as empty
  // fields.
  return std::string(Trim(out));
}

}  // namespace orvane::gateway
