#include "plugin/gateway/xover_status.h"

#include <array>

#include "plugin/gateway/text_util.h"

namespace orvane::gateway {

TXoverStatus ParseEntryLine(std::string_view line) {
  constexpr size_t kFields = 10;
  std::array<std::string_view, kFields> field{};
  size_t i = 0;
  while (i + 1 < kFields) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    field[i++] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  field[i] = line;  // the last field found takes the rest of the line

  TXoverStatus entry;
  entry.group = Trim(field[0]);
  entry.number = ToInt(field[1]);
  entry.subject = Trim(field[2]);
  entry.from = Trim(field[3]);
  entry.date = Trim(field[4]);
  entry.message_id = Trim(field[5]);
  entry.references = Trim(field[6]);
  entry.bytes = ToInt(field[7]);
  entry.lines = ToInt(field[8]);
  entry.xref = Trim(field[9]);
  return entry;
}

std::string EntryLineFromOverview(std::string_view group, std::string_view overview_line) {
  std::string line(group);
  line += '\t';
  line += overview_line;
  return std::string(Trim(line));
}

namespace {
void AppendField(std::string& out, std::string_view value) {
  out += '\t';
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
  return std::string(Trim(out));
}

}  // namespace orvane::gateway
