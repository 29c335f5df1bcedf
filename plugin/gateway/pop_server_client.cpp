#include "plugin/gateway/pop_server_client.h"

#include <algorithm>
#include <array>
#include <climits>
#include <ctime>

#include "platform/local_time.h"
#include "platform/thread.h"
#include "plugin/gateway/ini_state_section.h"
#include "plugin/gateway/mail_form.h"
#include "plugin/nntp/server_address.h"
#include "plugin/nntp/server_security.h"
#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using nntp::ParsePopUserArgument;
using nntp::PopUserArgument;

using strings::Lower;
using strings::ToInt;
using strings::Trim;

namespace {

// A host name that could name a news server and, through the server key, a
// state file beside the plug-in: no control character (a NUL would cut the
// file name short) and no path separator (the file would land in another
// folder).
bool IsUsableHostName(std::string_view host) {
  return std::none_of(host.begin(), host.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
  });
}

constexpr std::string_view kGreeting = "+OK Orvane POP-NNTP Gateway Server for V2 ready.";
constexpr std::string_view kNoStateFile = "-ERR Cannot access Orvane.ini";
// The replies to a number that names no message; the number follows.
constexpr std::string_view kNoUidl = "-ERR Cannot find UIDL No.";
constexpr std::string_view kNoTop = "-ERR Cannot find TOP ";
constexpr std::string_view kCollectFailed = "-ERR Cannot collect articles";

// The local date and time as the connection log shows them.
std::string NowText() {
  const std::tm local = plat::LocalTime(std::time(nullptr));
  char text[64];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

// A message number argument: its decimal value, or 0 when it is not a number.
std::int64_t MessageNumber(std::string_view arg) { return ToInt(arg, 0); }

}  // namespace

TPopServerClient::TPopServerClient(PopGatewayHost& host, PopTransport& transport,
                                   NntpSessionFactory factory)
    : host_(host),
      transport_(transport),
      factory_(std::move(factory)),
      index_(std::make_unique<TStringListStream>()),
      progress_([&host](const std::string& text) { host.Progress(text); }),
      host_folder_(std::string(Trim(host.CurrentHostFolder()))) {}

TPopServerClient::~TPopServerClient() {
  // Also runs while an error unwinds the connection's thread: nothing may
  // leave it.
  plat::RunGuarded([this] { HangUp(); },
                   [this](const std::string& what) { host_.Log("!!! POP3 hang-up: " + what); });
}

void TPopServerClient::Greet() {
  host_.Log(">>> " + NowText() + " <<<");
  Reply(kGreeting);
}

const std::array<TPopServerClient::Command, TPopServerClient::kCommandCount>&
TPopServerClient::Commands() {
  static constexpr std::array<Command, kCommandCount> kCommands = {{
      {"pass", PopNeeds::kUser, &TPopServerClient::HandlePass},
      {"user", PopNeeds::kNothing, &TPopServerClient::HandleUser},
      {"stat", PopNeeds::kStateFile, &TPopServerClient::HandleStat},
      {"list", PopNeeds::kStateFile, &TPopServerClient::HandleList},
      {"retr", PopNeeds::kIndex, &TPopServerClient::HandleRetr},
      {"dele", PopNeeds::kStateFile, &TPopServerClient::HandleDele},
      {"uidl", PopNeeds::kIndex, &TPopServerClient::HandleUidl},
      {"top", PopNeeds::kIndex, &TPopServerClient::HandleTop},
      {"quit", PopNeeds::kNothing, &TPopServerClient::HandleQuit},
  }};
  return kCommands;
}

void TPopServerClient::HandleLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  received_line_ = std::string(line);
  if (!Connected() || !Pump()) return;
  const Command* command = FindPopCommand(Commands(), received_line_);
  if (command == nullptr) {
    Reply("-ERR");
    return;
  }
  if (!Ready(command->needs)) return;
  const std::string arg(PopArgument(received_line_));
  (this->*command->handler)(arg);
  // An NNTP connection that closed under the command ends the POP3
  // connection too, once the command's reply is out.
  if (nntp_dropped_ && Connected()) transport_.Close();
}

bool TPopServerClient::Ready(PopNeeds needs) {
  switch (needs) {
    case PopNeeds::kNothing:
      return true;
    case PopNeeds::kUser:
      if (session_ != nullptr) return true;
      // PASS before USER: there is no account to log into.
      Reply("-ERR");
      transport_.Close();
      return false;
    case PopNeeds::kStateFile:
      if (state_ != nullptr) return true;
      Reply(kNoStateFile);
      return false;
    case PopNeeds::kIndex:
      if (state_ == nullptr) {
        Reply(kNoStateFile);
        return false;
      }
      if (collected_) return true;
      // A client that asks for UIDs or messages before any LIST gets the
      // same messages that LIST would have offered.
      if (Collect([](const std::string&) {}, [] {})) return true;
      Reply(kCollectFailed);
      return false;
  }
  return false;
}

void TPopServerClient::Reply(std::string_view line) {
  if (!Connected()) return;
  if (batching_) {
    out_ += line;
    out_ += "\r\n";
    if (out_.size() >= kBatchBytes) FlushReplies();
    return;
  }
  std::string bytes(line);
  bytes += "\r\n";
  transport_.Send(bytes);
}

void TPopServerClient::FlushReplies() {
  if (!out_.empty() && Connected()) transport_.Send(out_);
  out_.clear();
}

bool TPopServerClient::Pump() { return transport_.Pump(); }

std::string TPopServerClient::ServerKey() const {
  std::lock_guard<std::mutex> lock(session_mutex_);
  return session_ ? ServerKeyOf(*session_) : std::string();
}

void TPopServerClient::ReplaceSession(std::unique_ptr<PopNntpSession> session) {
  std::unique_ptr<PopNntpSession> old;
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    old = std::move(session_);
    session_ = std::move(session);
  }
  host_.SetNntpHost(this, session_ ? session_->Host() : std::string());
  // `old` is freed here, outside the lock: its destruction closes its socket.
}

void TPopServerClient::Cancel() {
  std::lock_guard<std::mutex> lock(session_mutex_);
  cancelled_ = true;
  if (session_) session_->Cancel();
}

// USER: a new NNTP session for the named account.
void TPopServerClient::HandleUser(std::string_view arg) {
  const TNewsSettings settings = host_.Settings();
  const auto timeout_ms =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{settings.Timeout} * 1000, 0, INT_MAX));
  auto session = factory_(
      timeout_ms, [this](const std::string& line) { host_.Log(line); },
      [this] { nntp_dropped_ = true; });
  PopUserArgument account = ParsePopUserArgument(arg);
  if (!IsUsableHostName(account.host)) account.host.clear();  // refused as no name
  session->SetAccount(account.user, account.host, account.port);
  ReplaceSession(std::move(session));
  nntp_dropped_ = false;
  uid_.reset();
  Reply(account.host.empty() ? "-ERR Please Set News Server Name"
                             : "+OK Connecting to NNTP Server");
}

// PASS: stores the login, logs into the NNTP server and takes the state file.
void TPopServerClient::HandlePass(std::string_view arg) {
  session_->SetPassword(std::string(arg));
  if (host_.NntpHostInUseByOther(this, session_->Host())) {
    Reply("-ERR already connected");
    return;
  }
  const std::string key = ServerKey();
  host_.SaveCredentials(key, session_->UserName(), session_->Password());
  bool cancelled;
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    cancelled = cancelled_;
  }
  const TServerSecurity security = ReadServerSecurity(host_.StateFilePath(key), key);
  session_->SetSecurity(security.security, security.trusted_certificate);
  if (cancelled || !session_->Login()) {
    // The host reports its own connection error; no reply is sent, except
    // for TLS, whose cause (an untrusted certificate and its fingerprint)
    // the user must see.
    // The account is free again before the host can read the end of this
    // connection and try again.
    host_.SetNntpHost(this, std::string());
    const std::string tls_failure = session_->TlsFailure();
    if (!tls_failure.empty()) Reply("-ERR " + tls_failure);
    session_->Cancel();
    transport_.Close();
    return;
  }
  nntp_dropped_ = false;
  const bool fresh = Pump() && state_ == nullptr;
  SaveAndReleaseState();
  if (!fresh) {
    session_->Cancel();
    Reply("-ERR Cannot Connect NNTP Server");
    transport_.Close();
    return;
  }
  state_ = std::make_unique<TMyMemIniFile>(host_.StateFilePath(key));
  if (!state_->IsExclusive()) {
    // Another poll or another part of the plug-in holds the file; this
    // connection keeps its (non-writing) copy until it closes.
    Reply("-ERR Locked Busy!");
    transport_.Close();
    return;
  }
  index_->Clear();
  collected_ = false;
  Reply("+OK Connected to NNTP Server");
}

// STAT: a new poll begins with an empty message index.
void TPopServerClient::HandleStat(std::string_view) {
  index_->Clear();
  collected_ = false;
  Reply("+OK Make preparations for collecting articles");
}

CollectEnv TPopServerClient::MakeCollectEnv() {
  const TNewsSettings settings = host_.Settings();
  CollectEnv env;
  env.nntp = session_.get();
  env.index = index_.get();
  env.current_group = &current_group_;
  env.expire = settings.Expire;
  env.download_group = settings.DownloadGroup;
  env.pipelining = settings.Pipelining;
  env.current_folder = [this]() -> std::optional<NewsFolder> {
    if (host_folder_.find('!') != std::string::npos) return std::nullopt;
    return host_.ReadNewsFolder(host_folder_);
  };
  env.group_file = host_.GroupFilePath(session_->Host(), session_->Port());
  env.owner = host_.MessageOwner();
  env.pump = [this] { Pump(); };
  env.pop_connected = [this] { return Connected(); };
  env.send_line = [this](const std::string& line) { Reply(line); };
  env.flush = [this] { FlushReplies(); };
  env.progress = [this](const std::string& text) { progress_.Notice(text); };
  env.log = [this](const std::string& line) { host_.Log(line); };
  return env;
}

bool TPopServerClient::Collect(std::function<void(const std::string&)> listing,
                               std::function<void()> flush) {
  collected_ = true;
  progress_.SetPrefix("+OK Collecting Articles in " + ServerKey());
  TIniStateSection section(state_.get(), ServerKey());
  CollectEnv env = MakeCollectEnv();
  env.state = &section;
  env.send_line = std::move(listing);
  env.flush = std::move(flush);
  TArticleCollector collector(env);
  const bool ok = collector.Collect();
  progress_.Flush();
  return ok;
}

// LIST: runs the collection, streaming one "n size" line per offered article.
// After a collection of this poll it lists the message index instead, so that
// no article is offered twice.
void TPopServerClient::HandleList(std::string_view) {
  ListingBatch batch(*this);
  Reply("+OK Collecting Articles in " + ServerKey());
  if (collected_) {
    const std::string key = ServerKey();
    for (std::size_t k = 0; k < index_->Count() && Connected(); ++k) {
      const std::optional<TXoverStatus> entry = Entry(static_cast<std::int64_t>(k + 1));
      const std::int64_t size = entry ? TArticleCollector::EstimatedSize(*entry, key) : 0;
      Reply(std::to_string(k + 1) + " " + std::to_string(size));
    }
    Reply(".");
    return;
  }
  const bool ok =
      Collect([this](const std::string& line) { Reply(line); }, [this] { FlushReplies(); });
  Reply(ok ? "." : kCollectFailed);
}

std::optional<TXoverStatus> TPopServerClient::Entry(std::int64_t n) const {
  std::string line;
  if (n < 1 || static_cast<std::uint64_t>(n) > index_->Count()) return std::nullopt;
  if (!index_->Get(static_cast<std::size_t>(n - 1), line)) return std::nullopt;
  return ParseEntryLine(line);
}

std::optional<TXoverStatus> TPopServerClient::EntryOrRefuse(std::int64_t n,
                                                            std::string_view no_such) {
  std::optional<TXoverStatus> entry = Entry(n);
  if (!entry) Reply(std::string(no_such) + std::to_string(n));
  return entry;
}

// RETR n: the mail form of message n, streamed.
void TPopServerClient::HandleRetr(std::string_view arg) {
  const std::optional<TXoverStatus> entry = EntryOrRefuse(MessageNumber(arg), kNoUidl);
  if (!entry) return;
  const TNewsSettings settings = host_.Settings();
  MailFormEnv env;
  env.nntp = session_.get();
  env.current_group = &current_group_;
  env.online = host_.Online();
  env.ignore_in_reply_to = settings.IgnoreInReplyTo;
  env.pump = [this] { Pump(); };
  env.pop_connected = [this] { return Connected(); };
  env.send = [this](std::string_view bytes) { return Connected() && transport_.Send(bytes); };
  env.log = [this](const std::string& line) { host_.Log(line); };
  if (settings.Pipelining) {
    env.message = MessageNumber(arg);
    env.listed = [this](std::int64_t message) { return Entry(message); };
    env.ahead = &articles_ahead_;
  }
  // A cut-short article must not reach the host as a complete message: the
  // connection closes without the final "." line.
  if (SendMessage(env, *entry) == SendResult::kBroken) transport_.Close();
}

// DELE n: marks the article read in the state file (in memory until saved).
void TPopServerClient::HandleDele(std::string_view arg) {
  const std::optional<TXoverStatus> entry = EntryOrRefuse(MessageNumber(arg), kNoUidl);
  if (!entry) return;
  TIniStateSection section(state_.get(), ServerKey());
  if (!MarkEntryRead(section, *entry)) {
    Reply("+OK but this is not mark as read");
    return;
  }
  Reply("+OK " + entry->message_id + " has been read");
}

// UIDL [n]: stable identifiers of the messages, in lower case.
void TPopServerClient::HandleUidl(std::string_view arg) {
  if (!uid_) uid_ = std::make_unique<TEntryUid>(session_->Host(), session_->Port());
  const auto uid_of = [this](const TXoverStatus& entry) { return Lower(uid_->Of(entry)); };
  constexpr std::int64_t kNotANumber = INT64_MIN;
  const std::int64_t n = ToInt(arg, kNotANumber);
  if (n == kNotANumber) {
    ListingBatch batch(*this);
    Reply("+OK UIDL Command Accepted");
    // The UIDs of a group of entries are computed together (faster than one
    // by one), then listed.
    constexpr std::size_t kGroup = 64;
    std::vector<std::string> lines(kGroup);
    std::string reply;
    for (std::size_t first = 0; first < index_->Count() && Connected(); first += kGroup) {
      const std::size_t count = std::min(index_->Count() - first, kGroup);
      lines.resize(count);
      for (std::size_t k = 0; k < count; ++k) {
        if (!index_->Get(first + k, lines[k])) lines[k].clear();
      }
      const std::vector<std::string> uids = uid_->OfEntryLines(lines);
      for (std::size_t k = 0; k < count && Connected(); ++k) {
        reply = std::to_string(first + k + 1);
        reply += ' ';
        reply += Lower(uids[k]);
        Reply(reply);
      }
    }
    Reply(".");
    return;
  }
  const std::optional<TXoverStatus> entry = EntryOrRefuse(n, kNoUidl);
  if (!entry) return;
  Reply("+OK " + std::to_string(n) + " " + uid_of(*entry));
}

// TOP n 0: the header of message n from its overview data.
void TPopServerClient::HandleTop(std::string_view arg) {
  if (!arg.ends_with(" 0")) {
    Reply("-ERR Cannot support " + received_line_);
    return;
  }
  const std::optional<TXoverStatus> entry =
      EntryOrRefuse(MessageNumber(arg.substr(0, arg.find(' '))), kNoTop);
  if (!entry) return;
  const std::string text = TopMessageText(*entry, ServerKey());
  Reply("+OK " + std::to_string(text.size()) + " octets");
  if (Connected()) transport_.Send(text);
}

// QUIT: saves the state file, says goodbye and ends the NNTP session.
void TPopServerClient::HandleQuit(std::string_view) {
  SaveAndReleaseState();
  // The host may poll again as soon as it reads the goodbye: by then this
  // connection no longer holds the NNTP host.
  host_.SetNntpHost(this, std::string());
  Reply("+OK Bye!");
  if (session_) {
    // Articles requested ahead that the host did not ask for are read and
    // dropped, so that QUIT meets its own reply.
    SkipOwedReplies(*session_);
    session_->Quit();
  }
  transport_.Close();
}

void TPopServerClient::SaveAndReleaseState() {
  if (state_ == nullptr) return;
  if (state_->IsExclusive()) {
    // The file is replaced as a whole; a failed write leaves the old one.
    const plat::TStatus status = state_->UpdateFile();
    if (!status.ok()) {
      host_.Log("!!! Cannot save " + state_->FileName() + " - " + status.message());
    }
  }
  state_.reset();
}

void TPopServerClient::HangUp() {
  if (hung_up_) return;
  hung_up_ = true;
  transport_.Pump();
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    if (session_ && session_->Connected()) session_->Cancel();
  }
  SaveAndReleaseState();
  index_.reset();
  ReplaceSession(nullptr);
}

}  // namespace orvane::gateway
