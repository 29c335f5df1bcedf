// Runs a program with pipes on its standard input and output, for tests that
// drive the host program as a user would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace standin {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() {
    CloseInput();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    return true;
  }

  void Send(const std::string& line) {
    const std::string data = line + "\n";
    [[maybe_unused]] ssize_t n = write(in_, data.data(), data.size());
  }

  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  void Signal(int signal) { kill(pid_, signal); }

  // The next output line, or false on end of output or after `timeoutMs`.
  bool ReadLine(std::string* line, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        *line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        lines_.push_back(*line);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Reads lines until one begins with `prefix`; that line, or "" on time-out
  // or end of output.
  std::string WaitFor(const std::string& prefix, int timeoutMs = 20000) {
    std::string line;
    while (ReadLine(&line, timeoutMs)) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "";
  }

  // The exit code, or -1 when the program did not end normally in time (it
  // is then killed).
  int Wait(int timeoutMs = 20000) {
    const pid_t pid = pid_;
    pid_ = -1;
    std::future<int> status = std::async(std::launch::async, [pid] {
      int s = 0;
      return waitpid(pid, &s, 0) == pid && WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    });
    if (status.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
      kill(pid, SIGKILL);
      status.get();
      return -1;
    }
    return status.get();
  }

  // Every line read so far.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
};

}  // namespace standin
