/*
 * Installs a process-wide answerer that takes each shown box's result from the queue, reports the
 * box with that result and returns it as the pressed button. Answer must be called for answering
 * to start; the destructor installs an empty answerer so the callback does not reach this object
 * afterwards.
 */
#include "standin/message_boxes.h"

#include <string>

namespace standin {

MessageBoxes::MessageBoxes(Output* output) : output_(output) {}

MessageBoxes::~MessageBoxes() { plat::SetMessageBoxAnswerer({}); }

void MessageBoxes::Answer() {
  plat::SetMessageBoxAnswerer([this](const plat::ShownMessageBox& box) { return AnswerBox(box); });
}

void MessageBoxes::Queue(const std::vector<int>& answers) { answers_.Push(answers); }

int MessageBoxes::AnswerBox(const plat::ShownMessageBox& box) {
  std::string note;
  const int answer = answers_.Answer(box.flags, &note);
  // Any remark from the queue about the answer is reported as an error before the box's own line.
  if (!note.empty()) output_->Error(note);
  output_->Line(AnswerQueue::Describe(box.caption, box.text, box.flags, answer));
  return answer;
}

}  // namespace standin
