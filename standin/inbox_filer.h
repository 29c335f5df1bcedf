// Files newly received messages of a mailbox by its sorting rules
// ("IFilter.def" in the mailbox folder).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/data_folder.h"
#include "standin/status.h"

namespace standin {

// What happened to one message.
struct FilingResult {
  std::string mailId;  // where the message is now
  bool moved = false;  // a rule moved it out of the inbox
  Status status;       // why a matching rule could not be applied
};

// Applies the mailbox's rules to each of `mailIds` (messages in the
// mailbox's inbox) in order. A message that no rule matches stays where it
// is; so does one whose rule names an unusable folder or whose move fails,
// with the reason in its result. A missing rule file matches nothing; an
// unreadable one is an error and files nothing.
Status FileMessages(const DataFolder& data, std::string_view mailboxId,
                    const std::vector<std::string>& mailIds, std::vector<FilingResult>* results);

}  // namespace standin
