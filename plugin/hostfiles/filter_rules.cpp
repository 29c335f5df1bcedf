#include "plugin/hostfiles/filter_rules.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "platform/text_compare.h"
#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/hostfiles/rule_folder.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::EqualsNoCase;
using strings::StartsWithNoCase;

namespace {

constexpr std::string_view kBeginNoCase = ":begin ";
constexpr std::string_view kEndNoCase = ":end ";
constexpr std::string_view kConditionOptions = "\tO\tI";

// The rule of a recognised block starting at lines[begin] ("!M:", "@0:" and
// "@1:" on the three lines after it), or false when the lines do not form
// one of the plug-in's blocks for the mailbox.
bool ReadOwnBlock(const std::vector<std::string>& lines, size_t begin, std::string_view mailbox,
                  TFilterRule& rule) {
  if (begin + 3 >= lines.size() || !StartsWithNoCase(lines[begin], kBeginNoCase)) return false;
  const std::string folderPrefix = std::string(kRuleFolderPrefix) + std::string(mailbox);
  if (!StartsWithNoCase(lines[begin + 1], folderPrefix) ||
      !StartsWithNoCase(lines[begin + 2], kRuleServerPrefix) ||
      !StartsWithNoCase(lines[begin + 3], kRuleGroupPrefix)) {
    return false;
  }
  const auto value = [&](size_t index, std::string_view prefix) {
    return std::string(RuleLineValue(std::string_view(lines[index]).substr(prefix.size())));
  };
  rule.folder = value(begin + 1, kRuleFolderPrefix);
  rule.server = value(begin + 2, kRuleServerPrefix);
  rule.newsgroup = value(begin + 3, kRuleGroupPrefix);
  // A block with an empty condition is no rule the plug-in wrote: written
  // back it would match every article, so it is left to the user.
  return !rule.folder.empty() && !rule.server.empty() && !rule.newsgroup.empty();
}

// The index of the last line of the block starting at lines[begin]: its
// ":end " line, or, when another block starts or the file ends first, its
// "@1:" line.
size_t OwnBlockEnd(const std::vector<std::string>& lines, size_t begin) {
  for (size_t i = begin + 4; i < lines.size(); ++i) {
    if (StartsWithNoCase(lines[i], kEndNoCase)) return i;
    if (StartsWithNoCase(lines[i], kBeginNoCase)) break;
  }
  return begin + 3;
}

bool SameTarget(const TFilterRule& rule, std::string_view newsgroup, std::string_view server) {
  return EqualsNoCase(rule.newsgroup, newsgroup) && EqualsNoCase(rule.server, server);
}

// True when the text can stand in a rule line as one condition value.
bool IsRuleValue(std::string_view text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
  });
}

// The rule's entry text, by which rules are sorted.
std::string EntryText(const TFilterRule& rule) {
  return rule.newsgroup + '\t' + rule.server + '\t' + rule.folder;
}

// True when `earlier`, standing before `later`, would take articles meant
// for `later`: its newsgroup occurs, without regard to case, inside the
// longer newsgroup of `later`; or the newsgroups are the same and its server
// occurs inside the longer server of `later`.
bool CatchesFirst(const TFilterRule& earlier, const TFilterRule& later) {
  const auto within = [](const std::string& inner, const std::string& outer) {
    return inner.size() < outer.size() &&
           strings::Lower(outer).find(strings::Lower(inner)) != std::string::npos;
  };
  if (within(earlier.newsgroup, later.newsgroup)) return true;
  return EqualsNoCase(earlier.newsgroup, later.newsgroup) && within(earlier.server, later.server);
}

}  // namespace

std::string FilterFilePath(std::string_view dataFolder, std::string_view mailbox) {
  std::string path = MailboxFolderPath(dataFolder, mailbox);
  if (!path.empty()) path.append(kFilterFileName);
  return path;
}

std::vector<std::string> FilterFileHeader() {
  return {"Version=1", "AutoSorting=1", "OnlyRead=0", "OnlyOneFolder=1"};
}

std::string_view RuleLineValue(std::string_view afterPrefix) {
  const std::string_view value = strings::Trim(afterPrefix);
  return strings::Trim(value.substr(0, value.find('\t')));
}

plat::TStatus LoadFilterLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  plat::TStatus read = plat::ReadWholeFile(path, text);
  if (!read.ok() && !read.IsNotFound()) return read;
  lines = strings::SplitLines(text);
  if (lines.empty()) lines = FilterFileHeader();
  return read;
}

plat::TStatus SaveFilterLines(const std::string& path, const std::vector<std::string>& lines) {
  return plat::WriteWholeFileSafely(path, strings::JoinCrLf(lines));
}

std::vector<TFilterRule> TakeOwnRules(std::vector<std::string>& lines, std::string_view mailbox) {
  std::vector<TFilterRule> rules;
  std::vector<std::string> others;
  others.reserve(lines.size());
  for (size_t i = 0; i < lines.size();) {
    TFilterRule rule;
    if (ReadOwnBlock(lines, i, mailbox, rule)) {
      rules.push_back(std::move(rule));
      i = OwnBlockEnd(lines, i) + 1;
    } else {
      others.push_back(std::move(lines[i]));
      ++i;
    }
  }
  lines = std::move(others);
  return rules;
}

std::vector<TFilterRule> MergeRules(const std::vector<TFilterRule>& kept,
                                    const std::vector<TGroupSubscription>& subscriptions,
                                    std::string_view mailbox) {
  std::vector<TFilterRule> rules;
  const auto hasRule = [&rules](std::string_view newsgroup, std::string_view server) {
    return std::any_of(rules.begin(), rules.end(), [&](const TFilterRule& rule) {
      return SameTarget(rule, newsgroup, server);
    });
  };
  for (const TFilterRule& rule : kept) {
    // The host obeys the first of two rules for the same group and server.
    if (!hasRule(rule.newsgroup, rule.server)) rules.push_back(rule);
  }
  for (const TGroupSubscription& subscription : subscriptions) {
    if (!IsRuleValue(subscription.newsgroup) || !IsRuleValue(subscription.server)) continue;
    // A server that two profiles name lists its groups twice.
    if (hasRule(subscription.newsgroup, subscription.server)) continue;
    rules.push_back({subscription.newsgroup, subscription.server,
                     DefaultGroupFolder(mailbox, subscription.newsgroup)});
  }
  return rules;
}

void OrderRules(std::vector<TFilterRule>& rules) {
  std::stable_sort(rules.begin(), rules.end(), [](const TFilterRule& a, const TFilterRule& b) {
    return plat::CompareTextNoCase(EntryText(a), EntryText(b)) < 0;
  });
  // Each swap puts a rule with a longer newsgroup, or the same newsgroup
  // and a longer server, at p, so the restarts end; when p is passed, no
  // later rule would be caught by the one at p.
  for (size_t p = 0; p + 1 < rules.size(); ++p) {
    for (size_t q = p + 1; q < rules.size(); ++q) {
      if (CatchesFirst(rules[p], rules[q])) {
        std::swap(rules[p], rules[q]);
        q = p;  // start again after p
      }
    }
  }
}

std::vector<std::string> RuleBlock(const TFilterRule& rule) {
  return {std::string(kRuleBeginLine), std::string(kRuleFolderPrefix) + rule.folder,
          std::string(kRuleServerPrefix) + rule.server + std::string(kConditionOptions),
          std::string(kRuleGroupPrefix) + rule.newsgroup + std::string(kConditionOptions),
          std::string(kRuleEndLine)};
}

std::vector<std::string> RewriteFilterLines(std::vector<std::string> lines,
                                            std::string_view dataFolder, std::string_view mailbox,
                                            const std::vector<TGroupSubscription>& subscriptions) {
  std::vector<TFilterRule> kept = TakeOwnRules(lines, mailbox);
  std::erase_if(
      kept, [&](const TFilterRule& rule) { return !RuleFolderExists(dataFolder, rule.folder); });
  std::vector<TFilterRule> rules = MergeRules(kept, subscriptions, mailbox);
  OrderRules(rules);
  for (const TFilterRule& rule : rules) {
    for (std::string& line : RuleBlock(rule)) lines.push_back(std::move(line));
  }
  return lines;
}

plat::TStatus BuildFilterFile(std::string_view dataFolder, std::string_view mailbox,
                              const std::vector<TGroupSubscription>& subscriptions,
                              std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  path = FilterFilePath(dataFolder, mailbox);
  if (path.empty() || mailbox.empty()) {
    return plat::TStatus::InvalidArgument("No data folder or mailbox for the sorting rules");
  }
  std::vector<std::string> loaded;
  // A missing file starts from the header lines.
  if (plat::TStatus status = LoadFilterLines(path, loaded); !status.ok() && !status.IsNotFound()) {
    return status;
  }
  lines = RewriteFilterLines(std::move(loaded), dataFolder, mailbox, subscriptions);
  return plat::TStatus::Ok();
}

}  // namespace orvane
