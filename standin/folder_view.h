// The folder tree and the message list: which mailbox, folder and mail are
// current, and which mails of the current folder are selected.
//
// A change is reported as "selected mailbox|folder|mail ID"; an identifier
// that names nothing is refused with an "error" line. The selection is
// changed on the user-interface thread (commands, the plug-in's VMA_Set...
// calls) and read from any thread (the plug-in's gateway thread asks for the
// current mailbox), so it is kept under a lock.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "standin/data_folder.h"
#include "standin/output.h"

namespace standin {

class FolderView {
 public:
  FolderView(const DataFolder* data, Output* output);
  FolderView(const FolderView&) = delete;
  FolderView& operator=(const FolderView&) = delete;

  // Makes the first mailbox of the data folder current, and its inbox the
  // current folder (the mailbox itself when it has none). Nothing is
  // reported.
  void SelectFirstMailbox();

  std::string CurrentMailbox() const;
  std::string CurrentFolder() const;
  std::string CurrentMail() const;

  // Select; false (with the reason reported) when the item does not exist.
  // A mailbox brings its inbox as current folder; a mail its folder and
  // mailbox, and it becomes the only selected mail.
  bool SelectMailbox(const std::string& id);
  bool SelectFolder(const std::string& id);
  bool SelectMail(const std::string& id);

  // Marks a mail of the current folder as selected or not; false for a mail
  // of another folder.
  bool SetMailSelected(const std::string& id, bool selected);
  // Mails of the current folder, in index order.
  std::vector<std::string> CurrentFolderMails() const;
  bool IsMailSelected(const std::string& id) const;

 private:
  const DataFolder* data_;
  Output* output_;
  mutable std::mutex mutex_;
  std::string mailbox_, folder_, mail_;
  std::set<std::string> selectedMails_;
};

}  // namespace standin
