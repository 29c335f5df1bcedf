// TOrvaneGroupBookForm, "Livre des groupes": the modal window in which the
// user browses a news server's groups, as a tree built from the dots of
// their names and a list of the groups under the selected level, searches
// them, sees the groups new since the last check, and either changes the
// subscriptions of a mailbox's servers (mode 1) or picks the newsgroups and
// follow-up groups of an article (mode 2).
//
// The window is described once (GroupBookSpec) and works through the
// platform's dialogs; the lists, tree levels, search and apply plan are
// computed by plugin/groups/group_book_model.h. The opener hands in what the
// window needs of the rest of the plug-in (online mode, the abort event, the
// body download worker's request queue) and reads the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/event.h"
#include "platform/types.h"
#include "plugin/groups/get_group_thread.h"

namespace orvane::dialogs {

enum TGroupBookMode : int {
  kGroupBookNoServer = 0,  // no server: neither subscribing nor selecting is offered
  kGroupBookSubscribe = 1,
  kGroupBookSelect = 2,
};

// Control identifiers, for the window's code, tests and the stand-in's
// scripts.
inline constexpr int kCmbServerId = 400;       // "Serveurs de &News"
inline constexpr int kChkOnlineId = 401;       // ActOnline
inline constexpr int kBtnFindId = 402;         // "Trouver Newsgroup"
inline constexpr int kBtnNewId = 403;          // "Vérifie nouveaux Newsgroups"
inline constexpr int kBtnGetAllId = 404;       // "Récupérer tous les Newsgroups"
inline constexpr int kBtnHideId = 405;         // "Cacher catégories"
inline constexpr int kTVGroupsId = 410;        // the tree
inline constexpr int kLVGroupsId = 411;        // "Nom", "Articles", "Premier", "Dernier"
inline constexpr int kPageListsId = 412;       // the working lists' tabs
inline constexpr int kLVSubscribeId = 413;     // mode 1: "A&bonnement"
inline constexpr int kLVFoundId = 414;         // mode 1: "Tr&ouvé"
inline constexpr int kLVNewId = 415;           // mode 1: "Nou&veau"
inline constexpr int kLVNewsgroupsId = 416;    // mode 2: "News&groups:"
inline constexpr int kLVFollowupId = 417;      // mode 2: "&Suivi sur:"
inline constexpr int kBtnSubscribeId = 420;    // mode 1: "&S'abonner"
inline constexpr int kBtnUnsubscribeId = 421;  // mode 1: "Se &désabonner"
inline constexpr int kBtnAddId = 422;          // mode 2: "&Ajouter à la liste"
inline constexpr int kBtnDeleteId = 423;       // mode 2: "E&ffacer"
inline constexpr int kBtnEnterId = 424;        // mode 2: "&Entrer"
inline constexpr int kBtnClearId = 425;        // mode 2: "&Nettoyer"
inline constexpr int kBtnShowId = 426;         // "Montrer dans la liste"
inline constexpr int kBtnAbortId = 427;        // "Interrompre"
inline constexpr int kBtnApplyId = 428;        // "Appliquer et fermer"
inline constexpr int kBtnCloseId = 429;        // "Fermer"
inline constexpr int kStatusBarId = 430;

// Columns of the group list view.
inline constexpr int kColumnName = 0;
inline constexpr int kColumnCount = 1;
inline constexpr int kColumnFirst = 2;
inline constexpr int kColumnLast = 3;

// The window settings' sections in the plug-in's settings file.
inline constexpr const char* kSubscriptionWindowSection = "SubscriptionWindow";
inline constexpr const char* kGroupSelectWindowSection = "GroupSelectWindow";

// What the opener gives the window.
struct TGroupBookContext {
  int mode = kGroupBookNoServer;
  plat::WindowHandle owner = 0;
  // Server keys ("host:port") and the one shown first.
  std::vector<std::string> servers;
  int currentServer = 0;
  // Mode 2: the article's lists on entry.
  std::vector<std::string> newsgroups;
  std::vector<std::string> followups;
  // The plug-in's online mode; both may be empty (offline, no switch).
  std::function<bool()> online;
  std::function<void(bool online)> setOnline;
  // "OrvaneProtocolAbortEvent"; may be null.
  plat::Event* abortEvent = nullptr;
  // Hands a request text to the body download worker; empty: no counts.
  std::function<void(const std::string& request)> queueRequest;
  // The message the worker posts its results with ("OrvaneUniqueMessage").
  std::uint32_t replyMessage = 0;
  // The protocol log of the fetches.
  groups::TTextSink log;
  // The plug-in's settings file, for the window settings; empty: none.
  std::string settingsFile;
  int timeOutMs = 30000;
};

struct TGroupBookResult {
  // Mode 1: newsgroup + TAB + server key for each group added (no duplicates).
  std::vector<std::string> subscribeChoices;
  // Mode 2: the article's lists as the user left them.
  std::vector<std::string> newsgroups;
  std::vector<std::string> followups;
};

plat::DialogSpec GroupBookSpec(int mode);

// Shows the group book modally. True when it closed through apply; the
// result is filled then.
bool RunGroupBook(const TGroupBookContext& context, TGroupBookResult& result);

}  // namespace orvane::dialogs
