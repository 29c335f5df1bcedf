// TReceiveBuffer: bytes received from a server but not yet handed out.
//
// Handing out the front of the buffer (a line, or everything) advances a start
// offset instead of moving the remaining bytes down, so reading a block of
// many short lines out of one large read costs nothing per line beyond the
// copy of the line itself. The consumed front is dropped when new bytes are
// appended; at that point only the unfinished rest (normally part of one line)
// moves.
//
// Reads behave like a std::string holding exactly the pending bytes: View,
// size, empty, find and comparison see nothing of what was handed out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TReceiveBuffer {
 public:
  static constexpr std::size_t npos = std::string::npos;

  // The pending bytes.
  std::string_view View() const { return std::string_view(data_).substr(start_); }
  std::string str() const { return std::string(View()); }
  std::size_t size() const { return data_.size() - start_; }
  bool empty() const { return start_ == data_.size(); }

  // Position of c in the pending bytes at or after pos; npos when absent.
  std::size_t find(char c, std::size_t pos = 0) const { return View().find(c, pos); }

  // Forgets every pending byte and releases nothing (the storage is reused).
  void clear() {
    data_.clear();
    start_ = 0;
  }

  // Moves the first n pending bytes (n <= size()) into out, replacing its text.
  void TakeFront(std::size_t n, std::string& out) {
    out.assign(data_, start_, n);
    start_ += n;
    if (start_ == data_.size()) clear();
  }

  // Forgets the first n pending bytes (n <= size()).
  void DropFront(std::size_t n) {
    start_ += n;
    if (start_ == data_.size()) clear();
  }

  // Puts bytes back in front of the pending bytes (bytes handed out beyond
  // the end of what the reader wanted).
  void PutBack(std::string_view bytes) {
    if (bytes.empty()) return;
    if (empty()) {
      data_.assign(bytes);
    } else {
      std::string rest(View());
      data_.assign(bytes);
      data_ += rest;
    }
    start_ = 0;
  }

  // Moves every pending byte into out, replacing its text.
  void TakeAll(std::string& out) {
    if (start_ == 0) {
      out.swap(data_);
      data_.clear();
    } else {
      out.assign(View());
      clear();
    }
  }

  // Storage that received bytes are appended to: the pending bytes, moved to
  // the front first. Appending is the only change a caller may make to it.
  std::string& AppendTarget() {
    if (start_ != 0) {
      data_.erase(0, start_);
      start_ = 0;
    }
    return data_;
  }

  friend bool operator==(const TReceiveBuffer& b, std::string_view text) {
    return b.View() == text;
  }

 private:
  std::string data_;       // handed-out front [0, start_) followed by the pending bytes
  std::size_t start_ = 0;  // offset of the first pending byte
};
