/*
 * Push appends button results under the mutex. Answer works out a box's buttons and default button
 * from its flags, then pops the oldest queued result and checks it against those buttons. Describe
 * formats a box with the same button-set names plus an icon name, and escapes caption and text
 * with EscapeField.
 */
#include "standin/answer_queue.h"

#include <algorithm>

#include "standin/command.h"

namespace standin {

namespace {

constexpr int kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7;
constexpr unsigned kDefButton2 = 0x100;

// The buttons of a box, in order, and their name.
std::vector<int> Buttons(unsigned flags, std::string* name) {
  // The low four bits pick the button set; 0 and every value from 6 up fall back to a single OK.
  switch (flags & 0xF) {
    case 1:
      *name = "okcancel";
      return {kOk, kCancel};
    case 2:
      *name = "abortretryignore";
      return {kAbort, kRetry, kIgnore};
    case 3:
      *name = "yesnocancel";
      return {kYes, kNo, kCancel};
    case 4:
      *name = "yesno";
      return {kYes, kNo};
    case 5:
      *name = "retrycancel";
      return {kRetry, kCancel};
    default:
      *name = "ok";
      return {kOk};
  }
}

std::string IconName(unsigned flags) {
  switch (flags & 0xF0) {
    case 0x10:
      return "error";
    case 0x20:
      return "question";
    case 0x30:
      return "exclamation";
    case 0x40:
      return "information";
    default:
      return "none";
  }
}

std::string AnswerName(int answer) {
  switch (answer) {
    case kOk:
      return "ok";
    case kCancel:
      return "cancel";
    case kAbort:
      return "abort";
    case kRetry:
      return "retry";
    case kIgnore:
      return "ignore";
    case kYes:
      return "yes";
    case kNo:
      return "no";
    default:
      return std::to_string(answer);
  }
}

}  // namespace

void AnswerQueue::Push(const std::vector<int>& answers) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

int AnswerQueue::Answer(unsigned flags, std::string* note) {
  note->clear();
  std::string name;
  const std::vector<int> buttons = Buttons(flags, &name);
  // The default is the second button only when the flag is set and the box has more than one
  // button. Flags 0x104 (yes/no) give kNo, while 0x100 alone still gives kOk.
  const int fallback = buttons[(flags & kDefButton2) != 0 && buttons.size() > 1 ? 1 : 0];
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return fallback;
  const int queued = answers_.front();
  answers_.pop_front();
  // A result that does not fit has already been popped, so the next box sees the one after it.
  if (std::find(buttons.begin(), buttons.end(), queued) != buttons.end()) return queued;
  *note = "queued answer " + AnswerName(queued) + " does not fit a " + name + " box; using " +
          AnswerName(fallback);
  return fallback;
}

std::string AnswerQueue::Describe(const std::string& caption, const std::string& text,
                                  unsigned flags, int answer) {
  std::string buttons;
  // Buttons is called only for the set's name; the returned list is discarded.
  Buttons(flags, &buttons);
  return "msgbox caption=" + EscapeField(caption) + " icon=" + IconName(flags) +
         " buttons=" + buttons + " answer=" + AnswerName(answer) + " text=" + EscapeField(text);
}

}  // namespace standin
