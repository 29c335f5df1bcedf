// Message boxes shown in the host's process: every box is answered from the
// queue of the "answer" command (or with its default button) and reported
// as "msgbox caption=C icon=I buttons=B answer=A text=T".
#pragma once

#include <vector>

#include "platform/message_box.h"
#include "standin/answer_queue.h"
#include "standin/output.h"

namespace standin {

class MessageBoxes {
 public:
  explicit MessageBoxes(Output* output);
  // Stops answering.
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // From now on every box of the process is answered here.
  void Answer();

  // "answer WORD...": queues button results for the next boxes, in order.
  void Queue(const std::vector<int>& answers);

 private:
  int AnswerBox(const plat::ShownMessageBox& box);

  Output* output_;
  AnswerQueue answers_;
};

}  // namespace standin
