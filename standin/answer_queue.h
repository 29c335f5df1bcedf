// The answers queued for the next message boxes, and how a box is answered
// and described on the host's output.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

class AnswerQueue {
 public:
  AnswerQueue() = default;
  AnswerQueue(const AnswerQueue&) = delete;
  AnswerQueue& operator=(const AnswerQueue&) = delete;

  // Queues button results (1 ok, 2 cancel, 4 retry, 6 yes, 7 no) in order.
  void Push(const std::vector<int>& answers);

  // Answers a box with the given message-box flags: the oldest queued answer
  // when it is one of the box's buttons, else the box's default button (the
  // first, or the second when the flags say so). A queued answer that does
  // not fit is used up and explained in `note`. Thread-safe.
  int Answer(unsigned flags, std::string* note);

  // The output line for a box: "msgbox caption=... icon=... buttons=...
  // answer=... text=...", fields escaped.
  static std::string Describe(const std::string& caption, const std::string& text, unsigned flags,
                              int answer);

 private:
  std::mutex mutex_;
  std::deque<int> answers_;
};

}  // namespace standin
