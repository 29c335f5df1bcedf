/*
 * Maps identifiers onto a data folder on disk: a mailbox is a directory ending ".mb" under the
 * root, a folder is a chain of directories starting with one, and a mail "folder?key" is the file
 * key.msg in that folder, listed in its folder.idx. Identifiers are normalised into relative
 * parts, each followed by the platform separator, refusing "..", a leading separator or any ':';
 * PathOf joins them to the root. New keys are hex numbers one above the highest existing, of at
 * least eight digits. The last key written per folder is cached with the folder's modification
 * time, so that while the stamp is unchanged the next key needs no listing. Account settings come
 * from the mailbox's ini files, and the seen UIDLs from a text file.
 */
#include "standin/data_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "standin/file_util.h"
#include "standin/folder_index.h"
#include "standin/ini_reader.h"
#include "standin/text_util.h"

namespace fs = std::filesystem;

namespace standin {

namespace {

constexpr std::string_view kIndexName = "folder.idx";
constexpr std::string_view kMessageSuffix = ".msg";
constexpr std::string_view kUidlName = "Uidl.txt";

bool IsMailboxName(std::string_view name) {
  // The last three characters are compared without case, so "Work.MB" counts, while ".mb" alone
  // does not, since the name must be longer than three.
  return name.size() > 3 && ToLower(name.substr(name.size() - 3)) == ".mb";
}

bool IsValidKey(std::string_view key) {
  // A key is 1 to 64 ASCII letters or digits, so it can add no separator, dot or '?' to a path.
  if (key.empty() || key.size() > 64) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Headers that are missing give empty strings; size is the byte length of the whole text.
IndexRecord MakeRecord(std::string_view key, std::string_view text) {
  IndexRecord record;
  record.key = std::string(key);
  record.fileName = record.key + std::string(kMessageSuffix);
  record.size = static_cast<long long>(text.size());
  record.date = HeaderValue(text, "Date").value_or("");
  record.from = HeaderValue(text, "From").value_or("");
  record.subject = HeaderValue(text, "Subject").value_or("");
  record.messageId = HeaderValue(text, "Message-Id").value_or("");
  return record;
}

}  // namespace

DataFolder::DataFolder(std::string_view root) {
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(std::string(root)), ec);
  // When absolute() fails, the root is used as given; lexically_normal folds "a/./b/../c" into
  // "a/c".
  root_ = (ec ? fs::path(std::string(root)) : path).lexically_normal().string();
  // root_ always ends with the separator, which the prefix check in Normalise and the
  // concatenation in PathOf rely on.
  if (root_.empty() || root_.back() != Separator()) root_ += Separator();
}

char DataFolder::Separator() { return static_cast<char>(fs::path::preferred_separator); }

std::vector<std::string> DataFolder::ListMailboxes() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A root that cannot be read gives an empty list; only directories whose names end in ".mb" are
  // kept.
  for (const fs::directory_entry& entry : fs::directory_iterator(root_, ec)) {
    std::string name = entry.path().filename().string();
    if (IsMailboxName(name) && entry.is_directory(ec)) names.push_back(name);
  }
  // Sorted without case, so "a.mb" and "B.mb" keep that order.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ToLower(a) < ToLower(b); });
  return names;
}

Status DataFolder::Normalise(std::string_view text, bool mailboxOnly, std::string* id) const {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return Status::Error("empty identifier");
  // A full path inside the data folder is accepted too.
  if (trimmed.size() > root_.size() && trimmed.compare(0, root_.size(), root_) == 0) {
    trimmed.erase(0, root_.size());
  }
  // After stripping, a leading separator, or a ':' anywhere such as a drive letter, is refused.
  if (trimmed[0] == '/' || trimmed[0] == '\\' || trimmed.find(':') != std::string::npos) {
    return Status::Error("identifier is not relative to the data folder: " + trimmed);
  }
  std::vector<std::string> parts;
  size_t pos = 0;
  // Empty parts from doubled separators and "." are dropped: "Main.mb//./inbox/" gives the parts
  // "Main.mb" and "inbox"; the final pass, at pos equal to size, reads an empty part and breaks.
  while (pos <= trimmed.size()) {
    size_t sep = trimmed.find_first_of("/\\", pos);
    std::string part = trimmed.substr(pos, sep == std::string::npos ? sep : sep - pos);
    if (part == "..") return Status::Error("identifier leaves the data folder: " + trimmed);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (sep == std::string::npos) break;
    pos = sep + 1;
  }
  // The first part has to be a mailbox directory name; deeper parts may be any names.
  if (parts.empty() || !IsMailboxName(parts[0])) {
    return Status::Error("identifier does not name a mailbox: " + trimmed);
  }
  if (mailboxOnly && parts.size() != 1) return Status::Error("not a mailbox: " + trimmed);
  // The output is written only on success; "Main.mb/inbox" becomes "Main.mb" + separator + "inbox"
  // + separator.
  id->clear();
  for (const std::string& part : parts) {
    *id += part;
    *id += Separator();
  }
  return Status::OK();
}

Status DataFolder::MailboxId(std::string_view text, std::string* id) const {
  return Normalise(text, true, id);
}

Status DataFolder::FolderId(std::string_view text, std::string* id) const {
  return Normalise(text, false, id);
}

Status DataFolder::SplitMailId(std::string_view mailId, std::string* folderId,
                               std::string* key) const {
  // The last '?' splits the identifier; the key after it is trimmed and must pass IsValidKey
  // before the folder part is normalised.
  size_t q = mailId.rfind('?');
  if (q == std::string_view::npos) return Status::Error("mail identifier without '?'");
  std::string k = Trim(mailId.substr(q + 1));
  if (!IsValidKey(k)) return Status::Error("bad mail key: " + k);
  Status s = FolderId(mailId.substr(0, q), folderId);
  if (!s.ok()) return s;
  *key = k;
  return Status::OK();
}

std::string DataFolder::MailboxOf(std::string_view folderId) {
  // Gives the first part with its separator, without checking it; input with no separator is
  // returned whole.
  size_t sep = folderId.find(Separator());
  return std::string(folderId.substr(0, sep == std::string_view::npos ? sep : sep + 1));
}

std::string DataFolder::PathOf(std::string_view folderId) const {
  return root_ + std::string(folderId);
}

bool DataFolder::FolderExists(std::string_view folderId) const {
  std::error_code ec;
  return fs::is_directory(PathOf(folderId), ec);
}

Status DataFolder::CreateFolder(std::string_view folderId) const {
  std::error_code ec;
  fs::create_directories(PathOf(folderId), ec);
  if (ec)
    return Status::Error("cannot create folder " + std::string(folderId) + ": " + ec.message());
  return Status::OK();
}

std::string DataFolder::InboxOf(std::string_view mailboxId) {
  // Expects a mailbox identifier that already ends with its separator, as Normalise produces.
  return std::string(mailboxId) + std::string(kInboxName) + Separator();
}

Status DataFolder::ReadAccount(std::string_view mailboxId, MailboxAccount* account) const {
  const std::string folder = PathOf(mailboxId);
  IniReader main;
  Status s = main.Load(folder + "Mailbox.ini");
  if (!s.ok()) return s;
  *account = MailboxAccount();
  // Profile 0 means the account settings are in Mailbox.ini itself; profile 3 reads
  // "PRF00003.ini", and a missing profile file is an error.
  account->profile = static_cast<int>(main.GetInt("General", "CurrProfile", 0));
  IniReader profileFile;
  const IniReader* profile = &main;
  if (account->profile != 0) {
    char name[32];
    std::snprintf(name, sizeof name, "PRF%05d.ini", account->profile);
    s = profileFile.Load(folder + name);
    if (!s.ok()) return s;
    profile = &profileFile;
  }
  account->server = profile->GetString("Account", "MailServer");
  // The port defaults to 110 and must lie in 1..65535; on an error, account is already reset and
  // partly filled.
  account->port = static_cast<int>(profile->GetInt("Account", "POP3Port", 110));
  account->user = profile->GetString("Account", "UserID");
  account->password = profile->GetString("Account", "POP3Password");
  if (account->server.empty()) return Status::Error("no MailServer in the current profile");
  if (account->port <= 0 || account->port > 65535) return Status::Error("bad POP3Port");
  return Status::OK();
}

namespace {

// The modification time of a folder given as a path with its closing
// separator (the C runtime of Windows cannot tell it otherwise).
fs::file_time_type FolderStamp(const std::string& folderPath, std::error_code& ec) {
  fs::path folder(folderPath);
  // "root/Main.mb/inbox/" has an empty filename, so its parent "root/Main.mb/inbox" is what gets
  // stamped.
  if (!folder.has_filename()) folder = folder.parent_path();
  return fs::last_write_time(folder, ec);
}

}  // namespace

// Records the key just written, read as hex, with the folder's stamp after the write; when the
// stamp cannot be read the entry is dropped, so the next NewKey lists the directory.
void DataFolder::NoteKey(const std::string& folderPath, const std::string& key) const {
  std::error_code ec;
  const fs::file_time_type stamp = FolderStamp(folderPath, ec);
  std::lock_guard lock(lastKeysMutex_);
  if (ec) {
    lastKeys_.erase(folderPath);
  } else {
    // Key "0000001F" is stored as 31.
    lastKeys_[folderPath] = {std::strtoul(key.c_str(), nullptr, 16), stamp};
  }
}

Status DataFolder::NewKey(const std::string& folderPath, std::string* key) const {
  constexpr int kKeyText = 16;
  std::error_code ec;
  {
    std::lock_guard lock(lastKeysMutex_);
    const auto last = lastKeys_.find(folderPath);
    // The cache is used only when the stamp reads without error and equals the one recorded; last
    // key 31 then gives "00000020".
    if (last != lastKeys_.end() && FolderStamp(folderPath, ec) == last->second.stamp && !ec) {
      char text[kKeyText];
      std::snprintf(text, sizeof text, "%08lX", last->second.key + 1);
      *key = text;
      return Status::OK();
    }
  }
  unsigned long highest = 0;
  ec.clear();
  // Only names ending ".msg" count; strtoul reads their leading hex digits, so "0000002A.msg"
  // gives 42 and the next key "0000002B", a name without hex digits counts as 0, and an empty
  // folder gives "00000001".
  for (const fs::directory_entry& entry : fs::directory_iterator(folderPath, ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() <= kMessageSuffix.size() ||
        name.compare(name.size() - kMessageSuffix.size(), kMessageSuffix.size(), kMessageSuffix) !=
            0) {
      continue;
    }
    unsigned long value = std::strtoul(name.c_str(), nullptr, 16);
    highest = std::max(highest, value);
  }
  // ec here comes from opening the directory listing.
  if (ec) return Status::Error("cannot list " + folderPath + ": " + ec.message());
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", highest + 1);
  *key = text;
  return Status::OK();
}

Status DataFolder::AddMessage(std::string_view folderId, std::string_view text,
                              std::string* mailId) const {
  std::string id;
  Status s = FolderId(folderId, &id);
  if (!s.ok()) return s;
  // create_directories makes missing parents and is no error for a folder that exists, so the
  // first mail in a new folder works.
  s = CreateFolder(id);
  if (!s.ok()) return s;
  const std::string folderPath = PathOf(id);
  std::string key;
  s = NewKey(folderPath, &key);
  if (!s.ok()) return s;
  const std::string file = folderPath + key + std::string(kMessageSuffix);
  s = WriteNewFile(file, text);
  if (!s.ok()) return s;
  s = FolderIndex::Append(folderPath + std::string(kIndexName), MakeRecord(key, text));
  // When the index cannot take the record, the message file is removed again, so no file is left
  // that the index does not list.
  if (!s.ok()) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return s;
  }
  // The cache learns the key only after both the file and the index record were written.
  NoteKey(folderPath, key);
  *mailId = id + "?" + key;
  return Status::OK();
}

Status DataFolder::ReadMessage(std::string_view mailId, std::string* text) const {
  std::string folderId, key;
  Status s = SplitMailId(mailId, &folderId, &key);
  if (!s.ok()) return s;
  // Reads the file directly; the index is not consulted.
  return ReadWholeFile(PathOf(folderId) + key + std::string(kMessageSuffix), text);
}

Status DataFolder::ReplaceMessage(std::string_view mailId, std::string_view text) const {
  std::string folderId, key;
  Status s = SplitMailId(mailId, &folderId, &key);
  if (!s.ok()) return s;
  const std::string folderPath = PathOf(folderId);
  const std::string file = folderPath + key + std::string(kMessageSuffix);
  std::error_code ec;
  // A missing file is an error; no new mail is created under that key.
  if (!fs::exists(file, ec)) return Status::Error("no such mail: " + std::string(mailId));
  std::vector<IndexRecord> records;
  // The index is loaded before the file is written, so an unreadable index stops the call before
  // the message changes.
  s = FolderIndex::Load(folderPath + std::string(kIndexName), &records);
  if (!s.ok()) return s;
  s = WriteWholeFile(file, text);
  if (!s.ok()) return s;
  bool found = false;
  // Every record with the key is replaced; if none has it, one is appended.
  for (IndexRecord& record : records) {
    if (record.key == key) {
      record = MakeRecord(key, text);
      found = true;
    }
  }
  if (!found) records.push_back(MakeRecord(key, text));
  return FolderIndex::Save(folderPath + std::string(kIndexName), records);
}

Status DataFolder::MoveMessage(std::string_view mailId, std::string_view targetFolderId,
                               std::string* newMailId) const {
  std::string folderId, key, text;
  Status s = SplitMailId(mailId, &folderId, &key);
  if (!s.ok()) return s;
  s = ReadMessage(mailId, &text);
  if (!s.ok()) return s;
  // The mail is copied into the target first; if a later step fails, the copy stays there and
  // newMailId is already set.
  s = AddMessage(targetFolderId, text, newMailId);
  if (!s.ok()) return s;
  const std::string folderPath = PathOf(folderId);
  std::vector<IndexRecord> records;
  s = FolderIndex::Load(folderPath + std::string(kIndexName), &records);
  if (!s.ok()) return s;
  // Removes every index record with the key before the file itself is deleted.
  std::erase_if(records, [&](const IndexRecord& r) { return r.key == key; });
  s = FolderIndex::Save(folderPath + std::string(kIndexName), records);
  if (!s.ok()) return s;
  std::error_code ec;
  fs::remove(folderPath + key + std::string(kMessageSuffix), ec);
  // The mail already sits in the target folder and is gone from the source index when this error
  // returns.
  if (ec) return Status::Error("moved, but cannot remove the source file: " + ec.message());
  return Status::OK();
}

Status DataFolder::ListMails(std::string_view folderId, std::vector<std::string>* mailIds) const {
  std::string id;
  Status s = FolderId(folderId, &id);
  if (!s.ok()) return s;
  std::vector<IndexRecord> records;
  s = FolderIndex::Load(PathOf(id) + std::string(kIndexName), &records);
  if (!s.ok()) return s;
  mailIds->clear();
  // Lists in index order; .msg files the index does not name are not listed.
  for (const IndexRecord& record : records) mailIds->push_back(id + "?" + record.key);
  return Status::OK();
}

Status DataFolder::LoadUidls(std::string_view mailboxId, std::set<std::string>* uidls) const {
  uidls->clear();
  const std::string path = PathOf(mailboxId) + std::string(kUidlName);
  std::error_code ec;
  // A missing Uidl.txt gives an empty set, not an error.
  if (!fs::exists(path, ec)) return Status::OK();
  std::string text;
  Status s = ReadWholeFile(path, &text);
  if (!s.ok()) return s;
  // Lines are trimmed and blank ones skipped; duplicates collapse in the set.
  for (const std::string& line : SplitLines(text)) {
    std::string uidl = Trim(line);
    if (!uidl.empty()) uidls->insert(uidl);
  }
  return Status::OK();
}

Status DataFolder::AddUidl(std::string_view mailboxId, std::string_view uidl) const {
  // Appends one CR LF line per call, without checking whether the UIDL is already there.
  return AppendToFile(PathOf(mailboxId) + std::string(kUidlName), std::string(uidl) + "\r\n");
}

}  // namespace standin
