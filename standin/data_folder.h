// The host's data folder: mailboxes, folders and messages on disk.
//
// Layout (every identifier is relative to the data folder and uses the
// platform's path separator, shown here as "/"):
//   NAME.mb/                 a mailbox; its identifier is "NAME.mb/"
//   NAME.mb/Mailbox.ini      [General] CurrProfile, profile 0's [Account]
//   NAME.mb/PRF00001.ini     profile 1's [Account], and so on
//   NAME.mb/!inbox/          where a poll delivers new messages
//   NAME.mb/Uidl.txt         UIDLs of messages already received, one a line
//   NAME.mb/a/b/             any other folder; identifier "NAME.mb/a/b/"
//   FOLDER/KEY.msg           one message, the full mail text
//   FOLDER/folder.idx        the folder's index (see FolderIndex)
// A mail identifier is folder identifier + "?" + key.
//
// Identifiers given by users, rules or the plug-in may use "/" or "\"; they
// are normalised, and an identifier that would leave the data folder (an
// absolute path, a ".." part) or that does not start with a mailbox is
// refused.
//
// Not thread-safe: the host uses it from its user-interface thread only.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standin/status.h"

namespace standin {

// The POP3 account of a mailbox's current profile.
struct MailboxAccount {
  int profile = 0;
  std::string server;    // [Account] MailServer
  int port = 110;        // [Account] POP3Port
  std::string user;      // [Account] UserID
  std::string password;  // [Account] POP3Password, stored as plain text
};

class DataFolder {
 public:
  // `root` is the data folder's path; it is made absolute and gets a
  // trailing separator.
  explicit DataFolder(std::string_view root);

  // The data folder path, ending in the separator.
  const std::string& root() const { return root_; }

  // The path separator used in identifiers and paths.
  static char Separator();

  // Name of the folder that receives polled messages.
  static constexpr std::string_view kInboxName = "!inbox";

  // Names ("NAME.mb", no separator) of the mailbox directories, sorted.
  std::vector<std::string> ListMailboxes() const;

  // Normalises a mailbox identifier ("NAME.mb", with or without separator).
  Status MailboxId(std::string_view text, std::string* id) const;

  // Normalises a folder identifier; the folder need not exist.
  Status FolderId(std::string_view text, std::string* id) const;

  // Splits and checks a mail identifier into folder identifier and key.
  Status SplitMailId(std::string_view mailId, std::string* folderId, std::string* key) const;

  // The mailbox part ("NAME.mb" + separator) of a folder identifier.
  static std::string MailboxOf(std::string_view folderId);

  // The absolute path of a folder identifier (ends in the separator).
  std::string PathOf(std::string_view folderId) const;

  bool FolderExists(std::string_view folderId) const;
  // Creates the folder and its parents.
  Status CreateFolder(std::string_view folderId) const;

  // The inbox folder identifier of a mailbox identifier.
  static std::string InboxOf(std::string_view mailboxId);

  // Reads the current profile's account of a mailbox.
  Status ReadAccount(std::string_view mailboxId, MailboxAccount* account) const;

  // Stores a new message in a folder (created when missing) and indexes it.
  Status AddMessage(std::string_view folderId, std::string_view text, std::string* mailId) const;

  // Reads a stored message.
  Status ReadMessage(std::string_view mailId, std::string* text) const;

  // Replaces the text of a stored message and updates its index record.
  Status ReplaceMessage(std::string_view mailId, std::string_view text) const;

  // Moves a message into another folder; the source keeps it until the copy
  // is stored and indexed.
  Status MoveMessage(std::string_view mailId, std::string_view targetFolderId,
                     std::string* newMailId) const;

  // Mail identifiers of a folder, in index order.
  Status ListMails(std::string_view folderId, std::vector<std::string>* mailIds) const;

  // The UIDLs received for a mailbox so far.
  Status LoadUidls(std::string_view mailboxId, std::set<std::string>* uidls) const;
  // Records one more received UIDL.
  Status AddUidl(std::string_view mailboxId, std::string_view uidl) const;

 private:
  Status Normalise(std::string_view text, bool mailboxOnly, std::string* id) const;
  Status NewKey(const std::string& folderPath, std::string* key) const;
  // Notes the key just stored in the folder (see lastKeys_).
  void NoteKey(const std::string& folderPath, const std::string& key) const;

  std::string root_;
  // Per folder path, the key last stored and the folder's modification time
  // just after: while that time is unchanged nothing else has added a file,
  // and the next key follows without listing the folder again (a poll of
  // thousands of messages would otherwise list it once per message).
  struct LastKey {
    unsigned long key = 0;
    std::filesystem::file_time_type stamp;
  };
  mutable std::mutex lastKeysMutex_;
  mutable std::map<std::string, LastKey> lastKeys_;
};

}  // namespace standin
