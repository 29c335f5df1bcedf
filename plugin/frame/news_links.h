// news: and nntp: links. A second process (rundll32 with the NewsProtocolHandler
// export) hands a link to the plug-in inside the running host; the plug-in
// opens the newsgroups and articles it names, in the current news account or
// on the server it names, or switches the online mode.
//
// Links come from anywhere on the system, so everything in them is checked
// before it names a folder, a settings key or a server: a part that is not a
// well-formed newsgroup name, article number or message identifier is
// dropped, and so is a server with a port that is no number from 1 to 65535.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace orvane {

// The longest link handed over: an atom holds 255 characters.
inline constexpr std::size_t kMaxHandedLinkLength = 250;

// What a link asks for.
enum class TLinkAction {
  kNone,           // another scheme, or a malformed link: dropped silently
  kSwitchOnline,   // news:///Orvane_SwitchToOnline
  kSwitchOffline,  // news:///Orvane_SwitchToOffline
  kTargets,        // news:targets, in the current news account
  kServer,         // news://host[:port][/targets] or nntp://...
};

struct TNewsLink {
  TLinkAction action = TLinkAction::kNone;
  std::string text;  // kTargets: the targets; kServer: host[:port][/targets]
};

// Reads a link (surrounding blanks ignored, the scheme without case).
TNewsLink ParseNewsLink(std::string_view link);

// One target of a link: a newsgroup, an article of a newsgroup by number, or
// an article by message identifier (in angle brackets).
struct TNewsTarget {
  std::string newsgroup;  // empty for a message identifier alone
  std::string article;    // "<id@host>", a decimal article number, or empty
  bool operator==(const TNewsTarget&) const = default;
};

// The "/"-separated targets of a link, left to right. A part that is a
// decimal number right after a newsgroup is that newsgroup's article; a part
// with "@" is a message identifier ("<" and ">" added when missing); empty
// and malformed parts are dropped.
std::vector<TNewsTarget> SplitNewsTargets(std::string_view text);

// The server of a server link: host[:port][/targets].
struct TServerLink {
  bool valid = false;     // a host name, and a port 1..65535 when one is given
  std::string serverKey;  // host + ":" + port (119 when none is given)
  std::string account;    // host[:port] as given, for an account to create
  std::string targets;    // the text after the first "/"
};
TServerLink ParseServerLink(std::string_view text);

// Well-formed names: a newsgroup (dot-separated components of letters,
// digits, "+", "-" and "_", at most 80 characters) and a message identifier ("<left@right>" without
// blanks, control characters or further angle brackets).
bool IsNewsgroupName(std::string_view name);
bool IsMessageId(std::string_view id);

// Opens a link handed over by NewsProtocolHandler (host user-interface
// thread).
void OpenNewsLink(const std::string& link);

// Opens "/"-separated targets in the current mailbox (also the targets that
// a news link left for an account being created).
void OpenNewsTargets(const std::string& targets);

// The rundll32 entry, in a process of its own: makes sure the host runs
// with the plug-in, then hands the link over by atom.
void HandleNewsProtocolCommand(plat::WindowHandle window, const std::string& commandLine, int show);

}  // namespace orvane
