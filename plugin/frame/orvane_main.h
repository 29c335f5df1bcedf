// TOrvaneMain: the plug-in's main object. A hidden child window of the host's
// main window on the host's user-interface thread; it owns the settings, the
// events shared by the plug-in's threads, the five-second timer, the gateway
// thread and the body download worker, and answers "OrvaneUniqueMessage".
//
// Created by VMC_OnStart and destroyed by VMC_OnExit, both on the
// user-interface thread; every method runs on that thread unless said
// otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/status.h"
#include "platform/types.h"
#include "plugin/frame/orvane_sock_thread.h"
#include "plugin/frame/orvane_thread.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/request_queue.h"
#include "plugin/hostfiles/newaccount.h"
#include "plugin/posting/posting_context.h"
#include "plugin/settings/news_settings.h"

namespace orvane {

// Names of the plug-in's shared events (the message's name and codes are in
// plugin/strings/unique_message.h).
inline constexpr const char* kProtocolAbortEventName = "OrvaneProtocolAbortEvent";
inline constexpr const char* kSockEventName = "OrvaneASyncSockEvent";
inline constexpr const char* kTimerEventName = "OrvaneASyncTimerEvent";
inline constexpr const char* kAsyncAbortEventName = "OrvaneASyncAbortEvent";
inline constexpr const char* kMainWindowClass = "TOrvaneMain";

// Version number written by this plug-in, and the smallest one whose files
// need no upgrade.
inline constexpr int kCurrentFileVersion = 20000;

// The settings as other threads read them while the user-interface thread
// may change them (the preferences dialog): writes and copies take the lock,
// so a reader always gets one whole set of values.
class TSettingsCell {
 public:
  explicit TSettingsCell(const TNewsSettings& value) : value_(value) {}
  TNewsSettings Snapshot() const {
    std::lock_guard<std::mutex> hold(lock_);
    return value_;
  }
  void Store(const TNewsSettings& value) {
    std::lock_guard<std::mutex> hold(lock_);
    value_ = value;
  }

 private:
  mutable std::mutex lock_;
  TNewsSettings value_;
};

class TOrvaneMain {
 public:
  // Creates the object, its events, threads, timer and window, and starts
  // the threads. `versionNumber` is the numeric file version of the library.
  TOrvaneMain(const THostWindows& host, int versionNumber);
  // Saves the settings, stops the threads and frees everything, in an order
  // that lets each thread end while the objects it uses still exist.
  ~TOrvaneMain();
  TOrvaneMain(const TOrvaneMain&) = delete;
  TOrvaneMain& operator=(const TOrvaneMain&) = delete;

  // The own window; threads post to it (any thread may read it).
  plat::WindowHandle Handle() const { return handle_; }
  std::uint32_t UniqueMessage() const { return uniqueMessage_; }

  // The settings on the user-interface thread. Other threads read
  // SettingsCell(), which ApplySettings keeps equal to them.
  const TNewsSettings& Settings() const { return settings_; }
  // Takes new settings (the preferences dialog's OK): from now on the
  // gateway's next connection or poll reads them; the file gets them at exit.
  void ApplySettings(const TNewsSettings& settings);
  const std::shared_ptr<TSettingsCell>& SettingsCell() const { return settingsCell_; }
  int VersionNumber() const { return versionNumber_; }
  const std::string& VersionText() const { return versionText_; }
  void SetVersionText(std::string text) { versionText_ = std::move(text); }
  const std::string& HelpFile() const { return helpFile_; }
  bool UpgradePending() const { return upgradePending_; }

  // Online mode: the online event is set. Any thread may test it.
  bool Online() const { return onlineEvent_->Wait(0); }
  void SetOnline(bool online);

  plat::Event& ProtocolAbortEvent() { return *protocolAbortEvent_; }
  plat::Event& AsyncAbortEvent() { return *asyncAbortEvent_; }

  // Queues a request for the body download worker and wakes it. Requests
  // that arrive while offline are the caller's to drop. False when the text
  // is too long to queue (nothing queued, nobody woken).
  bool QueueRequest(std::string_view request);
  // The same for several requests, appended together under the queue's lock.
  bool QueueRequests(const std::vector<std::string>& requests);
  // Going offline: the worker closes its connection, and a download that is
  // running breaks off at once (its message stays header-only).
  void AbortBodyDownload();
  TRequestQueue& RequestQueue() { return requestQueue_; }
  bool HasSockWorker() const { return sockWorker_ != nullptr; }

  // Articles the host already holds (host folder indexes; see
  // plugin/hostfiles/folder_index.h and open_article.h). FindInFolderIndex:
  // the message key in the folder (absolute path, ending with the separator)
  // of the article that `key` names (a Message-Id or an article number), or
  // "". OpenArticle: selects the article that `reference` names in the
  // current mailbox, nearest folders first; true when one was selected.
  std::string FindInFolderIndex(const std::string& folder, std::string_view key) const;
  bool OpenArticle(std::string_view reference) const;

  // The host's status-bar controls that posting uses to show progress; 0
  // when not found.
  const posting::TStatusPanel& StatusHandles() const { return status_; }
  std::vector<std::string>& SubscribeChoices() { return subscribeChoices_; }
  std::vector<std::string>& GroupPopupList() { return groupPopupList_; }
  std::string& UrlServerKey() { return urlServerKey_; }
  std::string& ReplyNewsgroups() { return replyNewsgroups_; }
  TNewAccount& NewAccount() { return newAccount_; }

  // The host's mailboxes and news accounts, read from the host's data folder
  // through the host's functions; a mailbox is a news account when its
  // POP3 settings point at this gateway's port (Settings().Pop3). Mailboxes
  // are identifiers relative to the data folder, ending with the separator.
  // Nothing is written and nothing is thrown: what is missing gives empty
  // results. See plugin/hostfiles for the rules.
  //
  // The names of the mailbox folders ("NAME.mb", no separator), sorted.
  std::vector<std::string> ListMailboxFolders() const;
  // True when one of the mailbox's profiles is a news account.
  bool IsNewsMailbox(const std::string& mailbox) const;
  // The server keys ("host:port") of the mailbox's news profiles, the
  // current profile's first.
  std::vector<std::string> ListMailboxServers(const std::string& mailbox) const;
  // The server key of the mailbox's current profile.
  std::string CurrentProfileServer(const std::string& mailbox) const;
  // The e-mail address of the current mailbox's current profile.
  std::string CurrentMailAddress() const;
  // Makes the first news mailbox the host's current one and shows it;
  // returns it, empty when there is none.
  std::string SelectFirstNewsMailbox();
  // The mailbox that serves the server (":119" added when it has no port);
  // empty when none does.
  std::string FindMailboxForServer(const std::string& serverKey) const;
  // True when the host folder holds a newsgroup (has its "news.ini").
  bool IsNewsFolder(const std::string& folder) const;

  // The host's sorting rules for newsgroups in the current mailbox (see
  // plugin/hostfiles/filter_rules.h and rule_folder.h). RewriteFilterRules:
  // rewrites the mailbox's "IFilter.def" so that every newsgroup subscribed
  // on one of its servers has one rule, keeping the folders of existing
  // rules whose folders still exist, saves it, and has the host's filter
  // manager load it and close again; handles the thread's messages while it
  // waits for the host. When the file cannot be read or saved the status
  // says why and the host is not asked to load it; a failed save leaves the
  // file whole, as it was before that save.
  // FindRuleFolder: the existing folder of the newsgroup's rule, or "".
  // DefaultGroupFolder: the folder a new rule of the newsgroup gets.
  plat::TStatus RewriteFilterRules();
  std::string FindRuleFolder(const std::string& newsgroup) const;
  std::string DefaultGroupFolder(const std::string& newsgroup) const;

  // The window procedure (see the message table in orvane_main.cpp).
  plat::LResult WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);

 private:
  plat::LResult OnUniqueMessage(plat::WParam wParam, plat::LParam lParam);
  void StartSockWorker();
  void StopSockWorker();
  // The body download worker's NNTP time-out: [News] "Timeout".
  int SockTimeoutMs() const;
  void EnableTimer(bool enabled);
  void ShowStatusText(plat::WParam atom);
  void AcceptRequest(plat::WParam atom);
  void AcceptFinishedRequest(plat::WParam atom);
  void OpenLink(plat::WParam atom);
  void OpenGroupPopup();

  const THostWindows host_;
  plat::WindowHandle handle_ = 0;
  std::uint32_t uniqueMessage_ = 0;
  TNewsSettings settings_;
  std::shared_ptr<TSettingsCell> settingsCell_;
  int versionNumber_ = 0;
  std::string versionText_;
  std::string helpFile_;
  bool upgradePending_ = false;
  bool timerEnabled_ = false;
  bool closing_ = false;

  std::shared_ptr<plat::Event> onlineEvent_;
  std::shared_ptr<plat::Event> protocolAbortEvent_;
  std::shared_ptr<plat::Event> sockEvent_;
  std::shared_ptr<plat::Event> timerEvent_;
  std::shared_ptr<plat::Event> asyncAbortEvent_;

  posting::TStatusPanel status_;
  std::vector<std::string> subscribeChoices_;
  std::vector<std::string> groupPopupList_;
  std::string urlServerKey_;
  std::string replyNewsgroups_;
  TNewAccount newAccount_;

  TRequestQueue requestQueue_;
  std::unique_ptr<TOrvaneThread> gatewayThread_;
  std::unique_ptr<TOrvaneSockThread> sockWorker_;
};

// Finds the host's status-bar controls under its main window.
posting::TStatusPanel FindStatusHandles(plat::WindowHandle hostMainWindow);

// Finds the static control whose pop-up the newsgroup pop-up replaces: the
// second "Static" child of the first header bar (a window whose class name
// begins with "#" and that has a "Static" and an "Edit" child) found after
// the message list among its siblings, else among the children of the main
// window's first "AfxMDIFrame42s" child, else among the children of that
// window's own first "AfxMDIFrame42s" child. 0 when there is none.
plat::WindowHandle FindGroupPopupAnchor(const THostWindows& host);

}  // namespace orvane
