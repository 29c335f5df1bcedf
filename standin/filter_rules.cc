/*
 * Turns the block lines of a mailbox's sorting-rule text into FilterRule entries and finds the
 * first rule whose header conditions all hold for a mail. Parse runs over trimmed lines: ":begin"
 * opens a rule, "!M:" and "@" lines fill it, and ":end" keeps it only when it has a folder. Match
 * then tests the kept rules in file order.
 */
#include "standin/filter_rules.h"

#include "standin/text_util.h"

namespace standin {

namespace {

// With no TAB, find gives npos and substr keeps the whole text.
std::string CutAtTab(std::string_view text) {
  size_t tab = text.find('\t');
  return Trim(text.substr(0, tab));
}

// "@N:HEADER:VALUE<TAB>..." -> condition; false when malformed.
bool ParseCondition(std::string_view line, FilterCondition* condition) {
  // The header sits between the first and second colon: "@1:Subject:hello\tx" gives header
  // "Subject" and value "hello". The value is not trimmed, so its spaces must match too.
  size_t first = line.find(':');
  if (first == std::string_view::npos) return false;
  std::string_view rest = line.substr(first + 1);
  size_t second = rest.find(':');
  if (second == std::string_view::npos) return false;
  condition->header = Trim(rest.substr(0, second));
  std::string_view value = rest.substr(second + 1);
  size_t tab = value.find('\t');
  condition->value = std::string(value.substr(0, tab));
  return !condition->header.empty();
}

}  // namespace

void FilterRules::Parse(std::string_view text) {
  rules_.clear();
  bool inBlock = false;
  FilterRule current;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    if (StartsWithNoCase(line, ":begin")) {
      inBlock = true;
      // A second ":begin" before ":end" drops the unfinished rule and starts afresh.
      current = FilterRule();
      continue;
    }
    if (!inBlock) continue;
    if (StartsWithNoCase(line, ":end")) {
      inBlock = false;
      // A rule with a folder but no conditions is kept here but never matches in Match.
      if (!current.folder.empty()) rules_.push_back(std::move(current));
      current = FilterRule();
    } else if (StartsWithNoCase(line, "!M:")) {
      current.folder = CutAtTab(std::string_view(line).substr(3));
    } else if (line.size() > 1 && line[0] == '@') {
      FilterCondition condition;
      if (ParseCondition(line, &condition)) current.conditions.push_back(std::move(condition));
    }
  }
}

std::optional<std::string> FilterRules::Match(std::string_view mailText) const {
  for (const FilterRule& rule : rules_) {
    // Without this skip, a rule with no conditions would match every mail.
    if (rule.conditions.empty()) continue;
    bool all = true;
    for (const FilterCondition& condition : rule.conditions) {
      std::optional<std::string> value = HeaderValue(mailText, condition.header);
      if (!value || !ContainsNoCase(*value, condition.value)) {
        all = false;
        break;
      }
    }
    if (all) return rule.folder;
  }
  return std::nullopt;
}

}  // namespace standin
