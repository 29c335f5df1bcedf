// One overview entry of the message index and its one-line stored form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::gateway {

// An article offered to the host. `group` is "/" and `number` 0 for an
// article fetched by message-id.
struct TXoverStatus {
  std::string group;
  std::int64_t number = 0;
  std::string subject;
  std::string from;
  std::string date;
  std::string message_id;
  std::string references;
  std::int64_t bytes = 0;
  std::int64_t lines = 0;
  std::string xref;
};

// Reads an entry line: group, number, subject, from, date, message-id,
// references, bytes, lines, xref separated by tabs. Every field is trimmed;
// numeric fields that are not decimal numbers read as 0; the last field takes
// the rest of the line (tabs included); missing fields are empty.
TXoverStatus ParseEntryLine(std::string_view line);

// The ten fields of an entry line as ParseEntryLine reads them (trimmed,
// numbers still as text), pointing into the line.
using EntryFields = std::array<std::string_view, 10>;
EntryFields SplitEntryLine(std::string_view line);

// The fields of an entry line that the collection needs, read as
// ParseEntryLine reads them; `group` points into the line.
struct EntrySummary {
  std::string_view group;
  std::int64_t number = 0;
  std::int64_t bytes = 0;
};
EntrySummary SummarizeEntryLine(std::string_view line);

// The entry line of an overview line as the server sent it: group, a tab and
// the overview line, trimmed as a whole.
std::string EntryLineFromOverview(std::string_view group, std::string_view overview_line);

// The entry line of an entry built from header fields (an article fetched by
// request). Tabs inside a value would shift the fields on reading back, so
// they are written as blanks.
std::string FormatEntryLine(const TXoverStatus& entry);

}  // namespace orvane::gateway
