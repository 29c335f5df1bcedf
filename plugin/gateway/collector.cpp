#include "plugin/gateway/collector.h"

#include <algorithm>

#include "platform/message_box.h"
#include "plugin/gateway/read_ranges.h"
#include "plugin/settings/group_file.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::IsBlank;
using strings::Lower;
using strings::StartsWithNoCase;
using strings::ToInt;
using strings::Trim;
using strings::TrimRight;

namespace {

bool IsRequestKey(const std::string& key) { return !key.empty() && key[0] == '<'; }
bool IsSettingKey(const std::string& key) { return !key.empty() && key[0] == '/'; }

int CompareNoCase(const std::string& a, const std::string& b) { return Lower(a).compare(Lower(b)); }

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool IsEndOfBlock(const std::string& line) { return TrimRight(line) == "."; }

// The group and number of a request key of the form "<" group "/" number ">";
// false for a request by message-id. Either may come out empty.
bool RequestByNumber(const std::string& key, std::string& group, std::string& number) {
  if (key.find('/') == std::string::npos) return false;
  std::string inner = key.substr(key[0] == '<' ? 1 : 0);
  inner = inner.substr(0, inner.find('>'));
  size_t slash = inner.find('/');
  if (slash != std::string::npos) {
    group = inner.substr(0, slash);
    number = inner.substr(slash + 1);
  }
  return true;
}

bool IsHead(const std::string& command) { return command.starts_with("HEAD "); }

bool Positive(const std::string& reply) { return !reply.empty() && reply[0] == '2'; }

// A server that does not know XOVER answers 500 (unknown command) or 501
// (syntax error).
bool OverviewRefused(const std::string& reply) {
  return reply.compare(0, 3, "500") == 0 || reply.compare(0, 3, "501") == 0;
}

// What a positive GROUP reply means for a group whose stored value is `list`.
struct GroupPlan {
  bool empty_group = false;  // first and last both 0: nothing is asked
  std::string unsuffixed;    // the stored value without its "/n" suffix
  std::int64_t first = 0, last = 0;
  std::int64_t s = 0;  // the first unread number from the start on; > last: nothing new
  ReadRanges read;     // the read items of the stored value
  std::string bracket;

  bool HasNews() const { return !empty_group && s <= last; }
  // The overview command for the new numbers; `verb` is XOVER or OVER.
  std::string Overview(const std::string& verb) const {
    return s == last ? verb + " " + std::to_string(s)
                     : verb + " " + std::to_string(s) + "-" + std::to_string(last);
  }
};

GroupPlan PlanGroup(const std::string& reply, std::string list, std::int64_t expire) {
  GroupPlan plan;
  std::int64_t wanted = -1;
  if (size_t slash = list.find('/'); slash != std::string::npos) {
    wanted = ToInt(list.substr(slash + 1), -1);
    if (wanted < -1) wanted = -1;
    list = std::string(Trim(list.substr(0, slash)));
  }
  plan.unsuffixed = list;

  std::vector<std::string> words = Words(reply);
  plan.first = words.size() > 2 ? ToInt(words[2]) : 0;
  plan.last = words.size() > 3 ? ToInt(words[3]) : 0;
  const std::int64_t first = plan.first, last = plan.last;
  if (first == 0 && last == 0) {
    plan.empty_group = true;
    return plan;
  }

  if (size_t close = list.find(']'); close != std::string::npos) list.erase(0, close + 1);
  plan.bracket.assign(1, '[');  // appended: `"[" + ...` makes GCC 12 warn (-Wrestrict)
  plan.bracket += std::to_string(first);
  plan.bracket += '-';
  plan.bracket += std::to_string(last);
  plan.bracket += ']';

  std::int64_t start;
  if (expire <= 0 || wanted == 0) {
    start = first;
  } else if (wanted == -1) {
    start = last - expire + 1;
  } else {
    start = ReadListLowest(list, last - expire + 1) - wanted;
  }
  if (start < first) start = first;

  plan.read = ReadRanges::Parse(list);
  plan.s = plan.read.FirstFree(start);
  return plan;
}

}  // namespace

std::string TArticleCollector::FirstCommand(const std::string& key) {
  if (!IsRequestKey(key)) return "GROUP " + key;
  std::string group, number;
  if (!RequestByNumber(key, group, number)) return "HEAD " + key;
  return group.empty() || number.empty() ? std::string() : "GROUP " + group;
}

void TArticleCollector::EndIfOutOfStep(const std::string& reply) {
  // No reply came in time: a late one would be taken for the reply to the
  // next command (another group's numbers, another article's header).
  if (reply.empty() && env_.nntp->Connected()) env_.nntp->Quit();
}

void TArticleCollector::SendGroupsAhead() {
  if (!env_.pipelining || keys_ == nullptr) return;
  NntpLink& nntp = *env_.nntp;
  std::size_t owed = static_cast<std::size_t>(
      std::count_if(ahead_.begin(), ahead_.end(), [](const Ahead& a) { return !a.read; }));
  while (owed < kGroupsAhead && next_key_ < keys_->size()) {
    const std::string& group = (*keys_)[next_key_];
    if (!nntp.SendAhead("GROUP " + group, false)) return;
    ahead_.emplace_back().group = group;
    selected_ = group;
    ++next_key_;
    ++owed;
  }
}

void TArticleCollector::GroupReply(const std::string& group, std::string& reply, Ahead& mine) {
  NntpLink& nntp = *env_.nntp;
  const std::string command = "GROUP " + group;
  SendGroupsAhead();
  if (ahead_.empty() || ahead_.front().group != group ||
      (!ahead_.front().read && nntp.NextPending() != command)) {
    // Nothing went out ahead for this group (or the session lost it):
    // one command at a time, and the next groups go out ahead after it.
    SkipOwedReplies(nntp);
    ahead_.clear();
    if (keys_ != nullptr) {
      const auto at = std::find(keys_->begin(), keys_->end(), group);
      if (at != keys_->end()) next_key_ = static_cast<size_t>(at - keys_->begin()) + 1;
    }
    Exchange(nntp, command, reply);
    selected_ = group;
    mine = Ahead();
    mine.group = group;
    mine.read = true;
    return;
  }
  mine = std::move(ahead_.front());
  ahead_.pop_front();
  if (!mine.read) {
    nntp.TakeReply(mine.reply);
    mine.read = true;
  }
  reply = mine.reply;
  nntp.LogExchange(command, reply);
}

bool TArticleCollector::OverviewAhead(Ahead& mine, const std::string& xover) {
  if (!env_.pipelining) return true;
  NntpLink& nntp = *env_.nntp;
  if (!mine.xover.empty() && mine.xover != xover) {
    // Sent ahead for another plan: not wanted.
    if (mine.reselected) nntp.SkipReply();
    nntp.SkipReply();
    mine.xover.clear();
    mine.reselected = false;
  }
  if (mine.xover.empty()) {
    if (selected_ == mine.group) {
      // Nothing went out after this group's GROUP: its XOVER follows
      // directly, and the GROUP commands of the next groups after it.
      nntp.SendAhead(xover, true);
      SendGroupsAhead();
      return true;
    }
    SendOverviewsAhead(mine, xover);
  }
  if (mine.reselected) {
    std::string reply;
    nntp.TakeReply(reply);
    if (!Positive(reply)) {
      // The group went away between its two GROUP commands: the XOVER was
      // for another group.
      Log("!!! Cannot set group - " + mine.group);
      if (!nntp.SkipReply()) nntp.Quit();
      return false;
    }
  }
  return true;
}

void TArticleCollector::SendOverviewsAhead(Ahead& mine, const std::string& xover) {
  NntpLink& nntp = *env_.nntp;
  for (Ahead& a : ahead_) {
    if (!a.read) {
      nntp.TakeReply(a.reply);
      a.read = true;
    }
  }
  auto send = [&](Ahead& a, const std::string& overview) {
    if (!nntp.SendAhead("GROUP " + a.group, false)) return;
    a.reselected = true;
    selected_ = a.group;
    if (nntp.SendAhead(overview, true)) a.xover = overview;
  };
  send(mine, xover);
  for (Ahead& a : ahead_) {
    if (a.reselected || !Positive(a.reply) || env_.state == nullptr || !env_.state->IsOpen()) {
      continue;
    }
    const GroupPlan plan = PlanGroup(a.reply, env_.state->ReadString(a.group, ""), env_.expire);
    if (plan.HasNews()) send(a, plan.Overview(nntp.OverviewCommand()));
  }
  SendGroupsAhead();
}

void TArticleCollector::SendNextAhead() {
  if (next_command_.empty()) return;
  SendAheadOnce(*env_.nntp, env_.pipelining, next_command_, IsHead(next_command_));
  next_command_.clear();
}

void TArticleCollector::SortKeys(std::vector<std::string>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    bool ra = IsRequestKey(a), rb = IsRequestKey(b);
    if (ra != rb) return ra;
    return CompareNoCase(a, b) < 0;
  });
}

std::int64_t TArticleCollector::EstimatedSize(const TXoverStatus& entry,
                                              const std::string& server_key) {
  return EstimatedSize(entry.bytes, entry.group, server_key);
}

std::int64_t TArticleCollector::EstimatedSize(std::int64_t bytes, std::string_view group,
                                              const std::string& server_key) {
  constexpr std::string_view kServer = "X-Orvane-Server: ";
  constexpr std::string_view kTo = "X-Orvane-To: ";
  return std::max<std::int64_t>(bytes, 0) +
         static_cast<std::int64_t>(kServer.size() + server_key.size() + 2 + kTo.size() +
                                   group.size() + 2);
}

bool TArticleCollector::Usable() const {
  return env_.state != nullptr && env_.state->IsOpen() && env_.nntp->Connected() &&
         env_.pop_connected();
}

void TArticleCollector::Log(const std::string& line) const {
  if (env_.log) env_.log(line);
}

void TArticleCollector::Progress(const std::string& text) const {
  if (env_.progress) env_.progress(text);
}

bool TArticleCollector::AddToIndex(const std::string& entry_line, std::int64_t size) {
  if (!env_.index->Add(entry_line)) {
    Log("!!! Cannot write message index - " + env_.index->Path());
    return false;
  }
  line_out_ = std::to_string(env_.index->Count());
  line_out_ += ' ';
  line_out_ += std::to_string(size);
  env_.send_line(line_out_);
  return true;
}

bool TArticleCollector::Collect() {
  env_.pump();
  if (env_.state == nullptr || !env_.state->IsOpen() || !env_.pop_connected()) return false;

  std::vector<std::string> keys = env_.state->KeyNames();
  SortKeys(keys);

  if (env_.download_group && env_.current_folder) {
    std::optional<NewsFolder> folder = env_.current_folder();
    if (folder && folder->server + ":" + folder->port == ServerKeyOf(*env_.nntp) &&
        std::find(keys.begin(), keys.end(), folder->newsgroup) != keys.end()) {
      std::erase_if(keys, [&](const std::string& key) {
        return !IsRequestKey(key) && !IsSettingKey(key) && key != folder->newsgroup;
      });
    }
  }

  // A command sent ahead for a key that is then not collected is read and
  // dropped on the way out, so that the next command meets its own reply.
  struct SkipOwedOnExit {
    NntpLink& nntp;
    ~SkipOwedOnExit() {
      if (nntp.Connected()) SkipOwedReplies(nntp);
    }
  } skip_owed{*env_.nntp};

  std::erase_if(keys, IsSettingKey);
  // Replies still owed (articles requested ahead by an earlier RETR) go
  // first, so that what goes out ahead now is all the collection's.
  if (env_.pipelining && env_.nntp->Connected()) SkipOwedReplies(*env_.nntp);
  // The newsgroups follow the requests; their GROUP commands go out ahead
  // from the first one on (GroupReply).
  keys_ = &keys;
  next_key_ =
      static_cast<size_t>(std::find_if_not(keys.begin(), keys.end(), IsRequestKey) - keys.begin());
  ahead_.clear();
  selected_.clear();
  struct Forget {
    TArticleCollector& c;
    ~Forget() {
      c.keys_ = nullptr;
      c.ahead_.clear();
    }
  } forget{*this};

  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    next_command_ = env_.pipelining && i + 1 < keys.size() && IsRequestKey(keys[i + 1])
                        ? FirstCommand(keys[i + 1])
                        : "";
    if (IsRequestKey(key)) {
      if (!Usable()) continue;
      std::int64_t stop_after = ToInt(env_.state->ReadString(key, "0"));
      if (stop_after == 1) next_command_.clear();  // no key follows this one
      Progress(key);
      if (FetchRequest(key) == kCollectStop) return false;
      if (env_.state->IsOpen()) env_.state->DeleteKey(key);
      if (stop_after == 1) return true;
      continue;
    }
    if (!Usable()) return false;
    std::string list = env_.state->ReadString(key, "");
    Progress(key);
    if (CollectGroup(key, list) == kCollectStop) return false;
    if (env_.state->IsOpen()) env_.state->WriteString(key, list);
  }
  return true;
}

void TArticleCollector::ProgressFound(const std::string& group, std::int64_t count) {
  line_out_ = group;
  line_out_ += ' ';
  line_out_ += std::to_string(count);
  line_out_ += " found";
  Progress(line_out_);
}

void TArticleCollector::Flush() const {
  if (env_.flush) env_.flush();
}

int TArticleCollector::CollectGroup(const std::string& group, std::string& list) {
  NntpLink& nntp = *env_.nntp;
  Flush();  // the lines found so far go out before the wait for the server
  if (!nntp.Connected()) return kCollectStop;
  const std::string stored = list;

  std::string reply;
  Ahead mine;
  GroupReply(group, reply, mine);
  if (!Positive(reply)) {
    Log("!!! Cannot set group - " + group);
    EndIfOutOfStep(reply);
    // Only "no such group" means the group is gone; other 4xx replies
    // (service unavailable, authentication needed) are passing conditions
    // that must not cost the user the group's read marks.
    if (!list.empty() && reply.compare(0, 3, "411") == 0) {
      groups::RemoveGroupFromFile(env_.group_file, group);
      list.clear();
    }
    return kCollectNext;
  }
  *env_.current_group = group;

  GroupPlan plan = PlanGroup(reply, list, env_.expire);
  if (plan.empty_group) {
    list = plan.unsuffixed;
    return kCollectNext;
  }
  ReadRanges& read = plan.read;
  const std::int64_t s = plan.s, last = plan.last;
  if (s > last) {
    // Read marks above the group's current end are forgotten.
    read.RemoveRange(last + 1, s == ReadRanges::kOpenEnd ? ReadRanges::kOpenEnd : s - 1);
    list = plan.bracket + read.ToString();
    return kCollectNext;
  }

  const std::string xover = plan.Overview(nntp.OverviewCommand());
  if (!OverviewAhead(mine, xover)) {
    // The group could not be selected again for its overview.
    list = stored;
    return kCollectNext;
  }
  Exchange(nntp, xover, reply);
  if (OverviewRefused(reply) && nntp.UseOverInstead()) {
    // Commands sent ahead were answered in the meantime and are dropped;
    // from here on the collection goes one command at a time until the next
    // group sends ahead again, starting by selecting this group once more.
    SkipOwedReplies(nntp);
    ahead_.clear();
    if (keys_ != nullptr) {
      const auto at = std::find(keys_->begin(), keys_->end(), group);
      if (at != keys_->end()) next_key_ = static_cast<size_t>(at - keys_->begin()) + 1;
    }
    if (env_.pipelining) {
      Exchange(nntp, "GROUP " + group, reply);
      selected_ = group;
      if (!Positive(reply)) {
        Log("!!! Cannot set group - " + group);
        EndIfOutOfStep(reply);
        list = stored;
        return kCollectNext;
      }
    }
    Exchange(nntp, plan.Overview(nntp.OverviewCommand()), reply);
  }
  if (reply.empty()) {
    Log("!!! Nothing Response XOVER - " + group);
    nntp.Quit();
    return kCollectStop;
  }
  if (reply[0] != '2') {
    // No overview follows an error reply: waiting for one would only end in a
    // time-out. The group keeps its value and is tried again next poll.
    list = stored;
    return kCollectNext;
  }

  const std::string server_key = ServerKeyOf(nntp);
  std::int64_t expected = s;
  std::int64_t count = 0;
  std::string line;
  // While lines stream in (each has arrived before it is read), the POP3
  // side is pumped and the progress told once per kStreamedLines lines only:
  // both cost more than handling a line. A line that has to be waited for
  // is always preceded by the flush of the listing and followed by both.
  int streamed = 0;
  bool progress_behind = false;  // the last counted line has not been told
  for (;;) {
    const bool ready = nntp.LineReady();
    const bool quiet = ready && ++streamed < kStreamedLines;
    if (!quiet) streamed = 0;
    if (!ready) Flush();
    bool got = nntp.ReadLine(line);
    if (got && !quiet) env_.pump();
    if (!got || !env_.pop_connected()) {
      Log("!!! Readln Aborted");
      nntp.Quit();
      return kCollectStop;
    }
    if (IsEndOfBlock(line)) {
      if (progress_behind) ProgressFound(group, count);
      list = plan.bracket + read.ToString();
      return kCollectNext;
    }
    ++count;
    progress_behind = quiet;
    if (!quiet) ProgressFound(group, count);
    const std::string entry_line = EntryLineFromOverview(*env_.current_group, line);
    const EntrySummary entry = SummarizeEntryLine(entry_line);
    if (entry.number > expected) {
      // Articles missing from the overview count as read.
      read.AddRange(expected, std::min(entry.number - 1, last));
    }
    if (entry.number >= expected) expected = entry.number + 1;
    if (read.Contains(entry.number)) continue;
    if (!AddToIndex(entry_line, EstimatedSize(entry.bytes, entry.group, server_key))) {
      nntp.Quit();
      return kCollectStop;
    }
  }
}

int TArticleCollector::FetchRequest(const std::string& key) {
  NntpLink& nntp = *env_.nntp;
  Flush();  // the lines found so far go out before the wait for the server
  if (!nntp.Connected()) return kCollectStop;

  std::string reply;
  std::string group, number;
  const bool by_number = RequestByNumber(key, group, number);
  if (by_number) {
    if (!group.empty() && !number.empty()) {
      // HEAD does not depend on GROUP's reply (it is not examined), nor does
      // the next key's first command on HEAD's: all three go out together.
      const std::string select = "GROUP " + group, head = "HEAD " + number;
      SendAheadOnce(nntp, env_.pipelining, select, false);
      if (nntp.IsPending(select)) SendAheadOnce(nntp, env_.pipelining, head, true);
      if (nntp.IsPending(head)) SendNextAhead();
      std::string group_reply;
      Exchange(nntp, select, group_reply);
      selected_ = group;
      // The session's selected group changed: later ARTICLE commands by
      // number must select their own group again.
      *env_.current_group = (!group_reply.empty() && group_reply[0] == '2') ? group : "";
      Exchange(nntp, head, reply);
    }
  } else {
    const std::string head = "HEAD " + key;
    SendAheadOnce(nntp, env_.pipelining, head, true);
    if (nntp.IsPending(head)) SendNextAhead();
    Exchange(nntp, head, reply);
  }

  if (reply.empty() || reply[0] != '2') {
    Log("!!! Cannot find article - " + key);
    EndIfOutOfStep(reply);
    plat::MessageBox(env_.owner, FormatMsg(LoadStr(kMsgArticleNotOnServer), {key, nntp.Host()}),
                     LoadStr(kCaptionError), plat::kMbOk | plat::kMbIconExclamation);
    return kCollectNext;
  }

  TXoverStatus entry;
  entry.message_id = key;
  std::string line;
  for (;;) {
    if (!nntp.LineReady()) Flush();
    bool got = nntp.ReadLine(line);
    if (got) env_.pump();
    if (!got || !env_.pop_connected()) {
      Log("!!! Readln Aborted");
      nntp.Quit();
      return kCollectStop;
    }
    if (IsEndOfBlock(line)) break;
    auto value = [&](std::string_view name) { return std::string(Trim(line.substr(name.size()))); };
    if (StartsWithNoCase(line, "subject:")) {
      entry.subject = value("subject:");
    } else if (StartsWithNoCase(line, "from:")) {
      entry.from = value("from:");
    } else if (StartsWithNoCase(line, "date:")) {
      entry.date = value("date:");
    } else if (StartsWithNoCase(line, "message-id:")) {
      entry.message_id = value("message-id:");
    } else if (StartsWithNoCase(line, "references:")) {
      entry.references = value("references:");
    } else if (StartsWithNoCase(line, "size:")) {
      entry.bytes = ToInt(value("size:"));
    } else if (StartsWithNoCase(line, "lines:")) {
      entry.lines = ToInt(value("lines:"));
    } else if (StartsWithNoCase(line, "xref:")) {
      entry.xref = value("xref:");
    }
  }
  if (by_number && !group.empty() && !number.empty()) {
    entry.group = group;
    entry.number = ToInt(number);
  } else {
    entry.group.assign(1, '/');  // "= \"/\"" makes GCC 12 warn (-Wrestrict) in optimised builds
    entry.number = 0;
  }
  if (!env_.index->Add(FormatEntryLine(entry))) {
    Log("!!! Cannot write message index - " + env_.index->Path());
    return kCollectStop;
  }
  env_.send_line(std::to_string(env_.index->Count()) + " 0");
  return kCollectNext;
}

bool MarkEntryRead(StateSection& state, const TXoverStatus& entry) {
  if (entry.group == "/" || !state.IsOpen()) return false;
  // An article fetched by request from a group that is not subscribed has no
  // key: creating one would subscribe the group behind the user's back.
  const std::string kMissing = "\x01";
  std::string value = state.ReadString(entry.group, kMissing);
  if (value == kMissing) return false;
  state.WriteString(entry.group, ReadListAdd(value, entry.number));
  return true;
}

}  // namespace orvane::gateway
