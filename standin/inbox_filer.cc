/*
 * Loads the mailbox's rule file once, then walks the given messages in order: each one's text is
 * read, matched against the rules, and moved to the folder the matching rule names. Failures for
 * one message stay in its FilingResult and the loop goes on. Only a rule file that exists but
 * cannot be read ends the call early, with `results` left empty.
 */
#include "standin/inbox_filer.h"

#include <filesystem>
#include <optional>

#include "standin/file_util.h"
#include "standin/filter_rules.h"

namespace standin {

Status FileMessages(const DataFolder& data, std::string_view mailboxId,
                    const std::vector<std::string>& mailIds, std::vector<FilingResult>* results) {
  results->clear();
  FilterRules rules;
  const std::string rulePath = data.PathOf(mailboxId) + "IFilter.def";
  std::error_code ec;
  // The error_code form does not throw; when the check itself fails the file counts as absent, so
  // the rules stay empty and match nothing.
  if (std::filesystem::exists(rulePath, ec)) {
    std::string text;
    Status s = ReadWholeFile(rulePath, &text);
    if (!s.ok()) return s;
    rules.Parse(text);
  }
  for (const std::string& mailId : mailIds) {
    FilingResult result;
    result.mailId = mailId;
    std::string text;
    result.status = data.ReadMessage(mailId, &text);
    std::optional<std::string> target;
    // An unreadable message is never matched; its result keeps the read error and its old id.
    if (result.status.ok()) target = rules.Match(text);
    if (target) {
      std::string folderId, sourceFolder, key;
      result.status = data.FolderId(*target, &folderId);
      if (result.status.ok()) result.status = data.SplitMailId(mailId, &sourceFolder, &key);
      // A message already in the target folder stays put with `moved` false and an OK status.
      if (result.status.ok() && folderId != sourceFolder) {
        std::string moved;
        result.status = data.MoveMessage(mailId, folderId, &moved);
        if (result.status.ok()) {
          // After a move the result carries the id MoveMessage returned, not the old one.
          result.mailId = moved;
          result.moved = true;
        }
      }
    }
    results->push_back(std::move(result));
  }
  return Status::OK();
}

}  // namespace standin
