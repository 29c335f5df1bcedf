// The sorting rules of a mailbox ("IFilter.def") and their application.
//
// A rule is a block of lines:
//   :Begin ""                       start of a rule
//   !M:FOLDER                       destination folder (relative to the data
//                                   folder, beginning with a mailbox)
//   @N:HEADER:VALUE<TAB>...         a condition: field HEADER contains VALUE
//   :End ""                         end of the rule
// A rule matches a mail when it has at least one condition and every
// condition holds; the comparison ignores case. The first matching rule wins.
// Lines outside blocks (the file's own settings) and unknown lines inside a
// block are ignored; a block without destination or without ":End" is not a
// rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct FilterCondition {
  std::string header;  // field name without ":"
  std::string value;   // text the field must contain
};

struct FilterRule {
  std::string folder;  // as written after "!M:", trimmed, cut at the first TAB
  std::vector<FilterCondition> conditions;
};

class FilterRules {
 public:
  FilterRules() = default;

  // Parses the text of an IFilter.def file, replacing any earlier rules.
  void Parse(std::string_view text);

  const std::vector<FilterRule>& rules() const { return rules_; }

  // The destination of the first rule that matches `mailText`, if any.
  std::optional<std::string> Match(std::string_view mailText) const;

 private:
  std::vector<FilterRule> rules_;
};

}  // namespace standin
