// Subscribing from outside the group book: the newsgroups named are
// subscribed in the current news mailbox, with their folders and rules.
#pragma once

#include <string>
#include <vector>

namespace orvane {

void ApplySubscriptions(const std::vector<std::string>& entries);

}  // namespace orvane
