// The message view's header bar: its recipient pop-up, which a plug-in may
// replace with a pop-up of its own, and the choice a script makes in the
// pop-up menus that are tracked while the host runs.
//
// Every pop-up menu tracked in the process is reported as it is offered:
//   popup owner=0xW items=N
//   popup item I [checked] text=T      (I 0-based, T the item's text)
//   popup chosen I | popup none
// A choice queued with "popup choose TEXT" is made in the next tracked menu
// (the first command item whose text, trimmed, is TEXT trimmed).
#pragma once

#include <memory>
#include <string>

namespace standin {

class DataFolder;
class FolderView;
class MainWindow;
class Output;

class MessageView {
 public:
  MessageView(Output* output, MainWindow* mainWindow, FolderView* view, const DataFolder* data);
  ~MessageView();
  MessageView(const MessageView&) = delete;
  MessageView& operator=(const MessageView&) = delete;

  // "recipients": the user opens the recipient pop-up of the header bar. The
  // host builds it from the current mail's "To" ("To: " + the value) and
  // tells the header bar's recipient text that it opens (WM_INITMENUPOPUP,
  // which the plug-in's hooks see). When items are left, the host tracks
  // it; then "recipients items=N" (N = items left).
  void OpenRecipientPopup();

  // "popup choose TEXT": queues the choice for the next tracked pop-up menu.
  void QueueChoice(const std::string& text);

  // VMA_SetSource replaced a stored mail: "setsource MAILID bytes=N
  // status=absent|VALUE" (VALUE: its "X-Orvane-Status" header).
  static void ReportSetSource(Output& output, const std::string& mail, const std::string& source);

 private:
  struct State;
  Output* output_;
  MainWindow* mainWindow_;
  FolderView* view_;
  const DataFolder* data_;
  std::shared_ptr<State> state_;
};

}  // namespace standin
