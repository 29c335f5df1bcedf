// POSIX side of ConsoleInput: poll() on standard input, a self-pipe written
// by the signal handler and a stop pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/thread.h"
#include "standin/console_input.h"

namespace standin {

namespace {

// The write end of the signal pipe; the handler may only use what is
// async-signal-safe, so it reaches the pipe through this one global.
std::atomic<int> gSignalPipe{-1};

extern "C" void OnStopSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  const int fd = gSignalPipe.load();
  if (fd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
  }
  errno = saved;
}

bool MakePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  return true;
}

void ClosePipe(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
}

}  // namespace

struct ConsoleInput::Impl {
  int signalPipe[2] = {-1, -1};
  int stopPipe[2] = {-1, -1};
  struct sigaction oldTerm {};
  struct sigaction oldInt {};
  struct sigaction oldPipe {};
  bool handlersInstalled = false;
  plat::Thread thread;

  // Reads until a stop signal or the stop pipe. End of input does not end
  // the watch for signals: the host may still be busy (a dialog up) and
  // must end when told.
  void Run(const LineFn& onLine, const EndFn& onEnd) {
    std::string pending;
    char buffer[4096];
    bool inputOpen = true;
    for (;;) {
      // poll() skips an entry whose descriptor is negative.
      pollfd fds[3] = {
          {inputOpen ? 0 : -1, POLLIN, 0}, {signalPipe[0], POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        onEnd("poll failed");
        return;
      }
      if (fds[2].revents != 0) return;
      if (fds[1].revents != 0) {
        unsigned char signal = 0;
        [[maybe_unused]] ssize_t ignored = read(signalPipe[0], &signal, 1);
        onEnd(signal == SIGINT ? "SIGINT" : "SIGTERM");
        return;
      }
      if (!inputOpen || fds[0].revents == 0) continue;
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (!pending.empty()) onLine(std::move(pending));
        pending.clear();
        onEnd("eof");
        inputOpen = false;
        continue;
      }
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(std::move(line));
      }
    }
  }
};

ConsoleInput::ConsoleInput() : impl_(std::make_unique<Impl>()) {}

ConsoleInput::~ConsoleInput() {
  if (impl_->stopPipe[1] >= 0) {
    const unsigned char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(impl_->stopPipe[1], &byte, 1);
  }
  impl_->thread.Join();
  if (impl_->handlersInstalled) {
    sigaction(SIGTERM, &impl_->oldTerm, nullptr);
    sigaction(SIGINT, &impl_->oldInt, nullptr);
    sigaction(SIGPIPE, &impl_->oldPipe, nullptr);
    gSignalPipe.store(-1);
  }
  ClosePipe(impl_->signalPipe);
  ClosePipe(impl_->stopPipe);
}

bool ConsoleInput::Start(LineFn onLine, EndFn onEnd) {
  if (!MakePipe(impl_->signalPipe) || !MakePipe(impl_->stopPipe)) return false;
  gSignalPipe.store(impl_->signalPipe[1]);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &impl_->oldTerm);
  sigaction(SIGINT, &action, &impl_->oldInt);
  // A reader of our output that goes away must not kill the host mid-shutdown.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &impl_->oldPipe);
  impl_->handlersInstalled = true;
  Impl* impl = impl_.get();
  return impl_->thread.Start(
      [impl, onLine = std::move(onLine), onEnd = std::move(onEnd)] { impl->Run(onLine, onEnd); });
}

}  // namespace standin
