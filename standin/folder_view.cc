/*
 * Keeps the current mailbox, folder and mail and the set of selected mails, checked against the
 * DataFolder before each change. The select methods check and resolve an identifier outside the
 * lock, then replace the fields together under mutex_. Readers on other threads therefore never
 * see a folder from one selection next to a mailbox from another. Each change or refusal is
 * reported through Output.
 */
#include "standin/folder_view.h"

#include "standin/command.h"

namespace standin {

FolderView::FolderView(const DataFolder* data, Output* output) : data_(data), output_(output) {}

void FolderView::SelectFirstMailbox() {
  const std::vector<std::string> mailboxes = data_->ListMailboxes();
  if (mailboxes.empty()) return;
  // Listed names have no separator, so it is added to make a mailbox identifier such as
  // "NAME.mb/".
  const std::string mailbox = mailboxes.front() + DataFolder::Separator();
  const std::string inbox = DataFolder::InboxOf(mailbox);
  std::lock_guard lock(mutex_);
  mailbox_ = mailbox;
  folder_ = data_->FolderExists(inbox) ? inbox : mailbox;
}

std::string FolderView::CurrentMailbox() const {
  std::lock_guard lock(mutex_);
  return mailbox_;
}

std::string FolderView::CurrentFolder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

std::string FolderView::CurrentMail() const {
  std::lock_guard lock(mutex_);
  return mail_;
}

bool FolderView::SelectMailbox(const std::string& text) {
  std::string id;
  Status s = data_->MailboxId(text, &id);
  if (s.ok() && !data_->FolderExists(id)) s = Status::Error("no such mailbox: " + id);
  if (!s.ok()) {
    output_->Error(s.message());
    return false;
  }
  const std::string inbox = DataFolder::InboxOf(id);
  // A mailbox without an inbox folder makes the mailbox folder itself current.
  const std::string folder = data_->FolderExists(inbox) ? inbox : id;
  {
    std::lock_guard lock(mutex_);
    mailbox_ = id;
    folder_ = folder;
    mail_.clear();
    // A new folder clears the current mail and the selection, which holds only mails of the
    // current folder.
    selectedMails_.clear();
  }
  output_->Line("selected mailbox " + EscapeField(id));
  return true;
}

bool FolderView::SelectFolder(const std::string& text) {
  std::string id;
  Status s = data_->FolderId(text, &id);
  if (s.ok() && !data_->FolderExists(id)) s = Status::Error("no such folder: " + id);
  if (!s.ok()) {
    output_->Error(s.message());
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    mailbox_ = DataFolder::MailboxOf(id);
    folder_ = id;
    mail_.clear();
    selectedMails_.clear();
  }
  output_->Line("selected folder " + EscapeField(id));
  return true;
}

bool FolderView::SelectMail(const std::string& text) {
  std::string folder, key, source;
  Status s = data_->SplitMailId(text, &folder, &key);
  // The identifier is rebuilt from the split parts, so the stored form is normalised whatever
  // separators the caller used.
  const std::string id = folder + "?" + key;
  if (s.ok()) s = data_->ReadMessage(id, &source);
  if (!s.ok()) {
    output_->Error(s.message());
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    mailbox_ = DataFolder::MailboxOf(folder);
    folder_ = folder;
    mail_ = id;
    // The mail becomes the only selected one.
    selectedMails_ = {id};
  }
  output_->Line("selected mail " + EscapeField(id));
  return true;
}

bool FolderView::SetMailSelected(const std::string& text, bool selected) {
  std::string folder, key;
  if (!data_->SplitMailId(text, &folder, &key).ok()) return false;
  const std::string id = folder + "?" + key;
  std::lock_guard lock(mutex_);
  // Both identifiers are normalised, so a mail of any other folder is refused, and the selection
  // stays within the current folder.
  if (folder != folder_) return false;
  if (selected) {
    selectedMails_.insert(id);
  } else {
    selectedMails_.erase(id);
  }
  return true;
}

std::vector<std::string> FolderView::CurrentFolderMails() const {
  std::vector<std::string> mails;
  // CurrentFolder takes the lock itself, so the folder is read once and the listing runs without
  // the lock.
  const std::string folder = CurrentFolder();
  // With no current folder, or when listing fails, the result is empty; the listing's status is
  // dropped.
  if (!folder.empty()) data_->ListMails(folder, &mails);
  return mails;
}

bool FolderView::IsMailSelected(const std::string& id) const {
  std::lock_guard lock(mutex_);
  return selectedMails_.count(id) != 0;
}

}  // namespace standin
