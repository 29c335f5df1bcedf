/*
 * Finds the folder a filter rule sends a newsgroup to, or derives a default folder chain from the
 * newsgroup's name. FindRuleFolder looks in the mailbox's filter file for the group's line
 * directly after a server line. It then walks back through that rule's block to its folder line
 * and returns the folder only when it exists on disk.
 */
#include "plugin/hostfiles/rule_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "plugin/hostfiles/filter_rules.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

// The walk back from a rule's newsgroup line stops at the start of its block.
constexpr std::string_view kBeginPrefix = ":Begin";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DefaultGroupFolder(std::string_view mailbox, std::string_view newsgroup) {
  std::string_view name = RuleLineValue(newsgroup);
  std::string folder(mailbox);
  // Empty components are skipped. With "/" as separator, "comp..lang." under "M/" gives
  // "M/comp/lang/".
  while (!name.empty()) {
    const size_t dot = name.find('.');
    const std::string_view level = name.substr(0, dot);
    if (!level.empty()) {
      folder.append(level);
      folder += plat::PathSeparator();
    }
    name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  }
  return folder;
}

bool RuleFolderExists(std::string_view dataFolder, std::string_view folder) {
  const std::string_view data = strings::Trim(dataFolder);
  if (data.empty() || folder.empty()) return false;
  std::error_code error;
  return std::filesystem::is_directory(
      std::filesystem::path(std::string(data) + std::string(folder)), error);
}

std::string FindRuleFolder(std::string_view dataFolder, std::string_view mailbox,
                           std::string_view newsgroup) {
  const std::string path = FilterFilePath(dataFolder, mailbox);
  if (path.empty()) return {};
  std::vector<std::string> lines;
  if (!LoadFilterLines(path, lines).ok()) return {};  // missing or unreadable: no rules
  // The trailing tab keeps a rule for "comp.lang.c" from matching when the newsgroup is
  // "comp.lang".
  const std::string groupLine = std::string(kRuleGroupPrefix) + std::string(newsgroup) + '\t';
  for (size_t i = 2; i < lines.size(); ++i) {
    if (!StartsWith(lines[i], groupLine) || !StartsWith(lines[i - 1], kRuleServerPrefix)) continue;
    // Counts down from i to 0 inclusive; the post-decrement test stops at 0 without the unsigned
    // wrap-around a "back >= 0" test would suffer. The first folder line met going up wins, and
    // meeting :Begin first means the block names no folder.
    for (size_t back = i + 1; back-- > 0;) {
      if (StartsWith(lines[back], kBeginPrefix)) break;  // a block without a folder line
      if (StartsWith(lines[back], kRuleFolderPrefix)) {
        const std::string folder(
            RuleLineValue(std::string_view(lines[back]).substr(kRuleFolderPrefix.size())));
        return RuleFolderExists(dataFolder, folder) ? folder : std::string();
      }
    }
  }
  return {};
}

}  // namespace orvane
