// TArticleCollector: the LIST step of a poll. For every request key and every
// subscribed newsgroup of the per-server state section it selects the group,
// asks for the overview of the new article numbers, skips what is read,
// appends one entry per offered article to the message index and sends its
// POP3 listing line at once. DELE marks an entry read through the same
// records.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/gateway/nntp_link.h"
#include "plugin/gateway/state_section.h"
#include "plugin/gateway/string_list_stream.h"
#include "plugin/gateway/xover_status.h"

namespace orvane::gateway {

// The [General] values of a host folder's "news.ini".
struct NewsFolder {
  std::string server;
  std::string port;
  std::string newsgroup;
};

// What the collection works on and reports to; filled by the POP3 connection.
struct CollectEnv {
  NntpLink* nntp = nullptr;              // the connection's NNTP session
  StateSection* state = nullptr;         // the open state section; null when none
  TStringListStream* index = nullptr;    // the connection's message index
  std::string* current_group = nullptr;  // the group last selected on the session

  int expire = 100;             // setting "Expire": newest articles offered per group; 0 = all
  bool download_group = false;  // setting "DownloadGroup"
  // Setting "Pipelining": commands go out before the replies to earlier ones
  // are read. A request's GROUP and HEAD and the next request's first
  // command go out together. The GROUP commands of the next newsgroups go
  // out ahead, up to kGroupsAhead whose replies are owed; a group whose
  // reply shows news is then selected once more, just before its XOVER
  // (the overview goes to the group selected last), and the XOVER commands
  // of all groups whose replies are in go out together.
  bool pipelining = false;
  // Reads the news.ini of the host folder current when the connection opened;
  // nothing when the folder has none (identifier with "!" or "#", no file).
  // Called only when `download_group` is on.
  std::function<std::optional<NewsFolder>()> current_folder;

  std::string group_file;        // the server's group file (groups::GroupFilePath)
  plat::WindowHandle owner = 0;  // owner of message boxes: the host's main window

  // Lets the POP3 connection handle its pending socket events.
  std::function<void()> pump;
  // True while the POP3 client is still connected.
  std::function<bool()> pop_connected;
  // Sends one POP3 listing line "n size"; the line end is the sender's. The
  // sender may hold lines back until `flush`.
  std::function<void(const std::string&)> send_line;
  // Sends the listing lines held back (optional). Called before every read
  // from the NNTP server that would have to wait for the server.
  std::function<void()> flush;
  // A progress notice (the caller puts its prefix in front).
  std::function<void(const std::string&)> progress;
  // A line for the connection log.
  std::function<void(const std::string&)> log;
};

// Result of collecting one key.
inline constexpr int kCollectStop = -1;
inline constexpr int kCollectNext = 1;

class TArticleCollector {
 public:
  // `env` must outlive the collector; its pointers other than `state` must be set.
  explicit TArticleCollector(CollectEnv& env) : env_(env) {}

  // Runs the collection over every key of the state section. True when it
  // completed; entries already listed stay in the index when it fails.
  bool Collect();

  // Collects one newsgroup; `list` is the group's stored value, updated in
  // place (the caller writes it back). kCollectStop or kCollectNext.
  int CollectGroup(const std::string& group, std::string& list);

  // Fetches the header of one requested article: a message-id in angle
  // brackets, or "<" group "/" number ">". kCollectStop or kCollectNext.
  int FetchRequest(const std::string& key);

  // The key order of a collection: requests ("<" keys) first, then the rest
  // compared without case.
  static void SortKeys(std::vector<std::string>& keys);

  // Estimated mail size of an entry: its bytes plus the routing headers.
  static std::int64_t EstimatedSize(const TXoverStatus& entry, const std::string& server_key);
  // The same from an entry's bytes and group.
  static std::int64_t EstimatedSize(std::int64_t bytes, std::string_view group,
                                    const std::string& server_key);

 private:
  bool Usable() const;
  void Log(const std::string& line) const;
  void Progress(const std::string& text) const;
  // Sends the listing lines held back by the POP3 side (env_.flush).
  void Flush() const;
  // The progress notice "group count found".
  void ProgressFound(const std::string& group, std::int64_t count);
  // Lines that arrive without a wait between two pumps and progress notices.
  static constexpr int kStreamedLines = 64;
  bool AddToIndex(const std::string& entry_line, std::int64_t size);
  // The first command that the key sends (GROUP or HEAD); empty when the
  // key sends none.
  static std::string FirstCommand(const std::string& key);
  // Sends next_command_ ahead (once), when pipelining.
  void SendNextAhead();

  // Ends the NNTP session after an exchange whose reply did not come.
  void EndIfOutOfStep(const std::string& reply);

  // A newsgroup whose GROUP command went out ahead of its turn.
  struct Ahead {
    std::string group;
    bool read = false;  // its reply has been taken (into `reply`), not yet logged
    std::string reply;
    bool reselected = false;  // a second GROUP went out for it, followed by ...
    std::string xover;        // ... its XOVER
  };
  // The reply to "GROUP group" (logged as if sent now); `mine` receives the
  // group's record of commands sent ahead.
  void GroupReply(const std::string& group, std::string& reply, Ahead& mine);
  // Makes the group of `mine` the selected one for `xover` and sends `xover`
  // ahead (when pipelining). False when selecting it again failed.
  bool OverviewAhead(Ahead& mine, const std::string& xover);
  // Sends GROUP commands of the following newsgroups until kGroupsAhead
  // replies are owed.
  void SendGroupsAhead();
  // Takes every GROUP reply still owed; for `mine` and then every group
  // whose reply shows news, sends GROUP and XOVER.
  void SendOverviewsAhead(Ahead& mine, const std::string& xover);
  // Most GROUP replies owed at a time.
  static constexpr std::size_t kGroupsAhead = 128;

  CollectEnv& env_;
  std::string next_command_;  // the first command of the next key; empty: none
  const std::vector<std::string>* keys_ = nullptr;  // the keys of the running Collect
  std::size_t next_key_ = 0;  // index of the next newsgroup whose GROUP may go out
  std::deque<Ahead> ahead_;   // newsgroups with GROUP sent ahead, in key order
  std::string selected_;      // the group of the last GROUP sent on the session
  std::string line_out_;      // reused for listing lines and progress texts
};

// Marks entry `entry` read in the state section (DELE): the group's value
// becomes its bracket part followed by the read items with the number added.
// Returns false for an article fetched by message-id (group "/"), which has
// no read marks.
bool MarkEntryRead(StateSection& state, const TXoverStatus& entry);

}  // namespace orvane::gateway
