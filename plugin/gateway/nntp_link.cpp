/*
 * Helpers that pair each command with its own reply on a link that may pipeline, skipping replies
 * still owed to commands sent earlier.
 */
#include "plugin/gateway/nntp_link.h"

namespace orvane::gateway {

void SendAheadOnce(NntpLink& link, bool pipelining, const std::string& command, bool block) {
  if (pipelining && link.Connected() && !link.IsPending(command)) link.SendAhead(command, block);
}

void Exchange(NntpLink& link, const std::string& command, std::string& reply) {
  if (link.IsPending(command)) {
    while (link.PendingReplies() > 0 && link.NextPending() != command) {
      // A reply that does not come leaves the stream out of step, so the session is quit and
      // `reply` comes back empty.
      if (!link.SkipReply()) {
        link.Quit();
        reply.clear();
        return;
      }
    }
    if (link.PendingReplies() > 0) {
      link.ReadReply(reply);
      return;
    }
  }
  link.SendCommand(command, reply);
}

void SkipOwedReplies(NntpLink& link) {
  while (link.PendingReplies() > 0) {
    if (!link.SkipReply()) {
      link.Quit();
      return;
    }
  }
}

}  // namespace orvane::gateway
