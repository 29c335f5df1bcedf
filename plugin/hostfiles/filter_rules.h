// The plug-in's rules in a mailbox's sorting-rule file "IFilter.def".
//
// The file is a text of CR LF lines that the host reads whole. It starts
// with a header; the user's own rules follow, then one five-line block per
// newsgroup subscribed on a server, which files the articles carrying that
// server and newsgroup in their routing headers into the rule's folder:
//
//   :Begin ""
//   !M:<folder, relative to the data folder, ending with the separator>
//   @0:X-Orvane-Server:<server key>	O	I
//   @1:X-Orvane-To:<newsgroup>	O	I
//   :End ""
//
// The host stops at the first rule that matches an article, so the rules of
// deeper newsgroups (a.b.c) stand before those of the groups whose names
// they contain (a.b). Everything that is not one of the plug-in's blocks
// for the mailbox is the user's and is kept as it is, in its order.
//
// Loading, rewriting and saving are separate steps so that the rewrite is a
// pure function of the lines, the folders on disk and the subscriptions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace orvane {

// The name of the host's sorting-rule file in a mailbox folder.
inline constexpr std::string_view kFilterFileName = "IFilter.def";

// How the lines of a rule block begin (the host writes "Begin" and "End" in
// this case; readers compare without case where said).
inline constexpr std::string_view kRuleBeginLine = ":Begin \"\"";
inline constexpr std::string_view kRuleEndLine = ":End \"\"";
inline constexpr std::string_view kRuleFolderPrefix = "!M:";
inline constexpr std::string_view kRuleServerPrefix = "@0:X-Orvane-Server:";
inline constexpr std::string_view kRuleGroupPrefix = "@1:X-Orvane-To:";

// A newsgroup subscribed on a server (server key "host:port").
struct TGroupSubscription {
  std::string newsgroup;
  std::string server;
  bool operator==(const TGroupSubscription&) const = default;
};

// One of the plug-in's rules: articles of `newsgroup` on `server` go to
// `folder` (relative to the data folder, ending with the separator).
struct TFilterRule {
  std::string newsgroup;
  std::string server;
  std::string folder;
  bool operator==(const TFilterRule&) const = default;
};

// The path of the mailbox's sorting-rule file: data folder (trimmed) +
// mailbox identifier + kFilterFileName. Empty without a data folder.
std::string FilterFilePath(std::string_view dataFolder, std::string_view mailbox);

// The header lines of a new sorting-rule file, in order.
std::vector<std::string> FilterFileHeader();

// The value of a rule line after its prefix: trimmed, cut before a TAB (the
// condition's options), trimmed again.
std::string_view RuleLineValue(std::string_view afterPrefix);

// Reads the file into lines (CR LF, LF or a lone CR end a line; a last line
// needs no line end). A missing or empty file gives the header lines; for a
// missing file the status is kNotFound, so that a caller that only reads can
// tell "no rules yet" from rules. A file that exists but cannot be read is
// another error, with `lines` empty: rewriting it from nothing would lose the
// user's rules.
plat::TStatus LoadFilterLines(const std::string& path, std::vector<std::string>& lines);

// Writes the lines, each followed by CR LF, in place of the file at once:
// on failure the old file is left as it was and the status says why.
plat::TStatus SaveFilterLines(const std::string& path, const std::vector<std::string>& lines);

// Removes the plug-in's blocks for `mailbox` from `lines` and returns their
// rules in file order. A block is recognised, without regard to case, by a
// ":begin " line followed by a "!M:" + mailbox line, an
// "@0:X-Orvane-Server:" line and an "@1:X-Orvane-To:" line whose values
// (trimmed, cut before a TAB) are not empty; it ends at the first ":end "
// line before the next ":begin " line. A block without such an end line
// ends after its "@1:" line, so that no line of a following rule, and no
// line the user put after it, is lost. Other lines stay in order.
std::vector<TFilterRule> TakeOwnRules(std::vector<std::string>& lines, std::string_view mailbox);

// The rules to write: the kept rules (one per newsgroup and server, the
// first in file order winning, compared without case; rules of groups no
// longer subscribed stay), then for each subscription without a rule one
// to DefaultGroupFolder. Subscriptions whose newsgroup or server is empty
// or holds a blank or control character are skipped: they cannot be
// written as a rule line.
std::vector<TFilterRule> MergeRules(const std::vector<TFilterRule>& kept,
                                    const std::vector<TGroupSubscription>& subscriptions,
                                    std::string_view mailbox);

// Sorts the rules by newsgroup, server and folder in the user's case-blind
// order, then moves every rule before the rules that would catch its
// articles first: the host stops at the first matching rule, and a
// condition holds when the header contains the value, letter case aside.
// So a rule stands before every rule whose newsgroup occurs inside its own
// (a.b.c before a.b), and, for one newsgroup, before every rule whose server
// occurs inside its own (news.b.org:119 before b.org:119).
void OrderRules(std::vector<TFilterRule>& rules);

// The five lines of one rule's block.
std::vector<std::string> RuleBlock(const TFilterRule& rule);

// The rewritten file: `lines` without the plug-in's blocks for the mailbox,
// then one block per rule, the rules being those recognised whose folder
// still exists below the data folder, merged with the subscriptions and
// ordered as above.
std::vector<std::string> RewriteFilterLines(std::vector<std::string> lines,
                                            std::string_view dataFolder, std::string_view mailbox,
                                            const std::vector<TGroupSubscription>& subscriptions);

// Loads the mailbox's sorting-rule file and rewrites its lines (see
// RewriteFilterLines) into `lines`; `path` receives the file's path. Fails,
// changing nothing on disk, without a data folder or mailbox or when the
// file cannot be read.
plat::TStatus BuildFilterFile(std::string_view dataFolder, std::string_view mailbox,
                              const std::vector<TGroupSubscription>& subscriptions,
                              std::string& path, std::vector<std::string>& lines);

}  // namespace orvane
