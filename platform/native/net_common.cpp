// Native backend: error mapping, descriptor flags, waits, and the (empty)
// start-up of the socket library.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>

#include "platform/common/socket_state.h"
#include "platform/common/wait_limits.h"
#include "platform/native/net_internal.h"
#include "platform/net.h"
#include "platform/wake_signal.h"

namespace plat::net {

// POSIX sockets need no start-up.
SocketLibraryUse::SocketLibraryUse() = default;
SocketLibraryUse::~SocketLibraryUse() = default;

namespace native {

// Each flag word is read and ORed, so the other flags stay; a failed F_GETFL or F_GETFD skips that
// step silently.
void SetNonBlockingCloexec(int fd) {
  int fl = ::fcntl(fd, F_GETFL, 0);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  int fdfl = ::fcntl(fd, F_GETFD, 0);
  if (fdfl >= 0) ::fcntl(fd, F_SETFD, fdfl | FD_CLOEXEC);
}

// Several errno values share one number: EACCES and EPERM, EMFILE and ENFILE, ENOBUFS and ENOMEM,
// ECONNRESET and EPIPE.
int MapErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case EINTR:
      return 10004;
    case EBADF:
      return 10009;
    case EACCES:
      return 10013;
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    case EMFILE:
      return 10024;
    case ENFILE:
      return 10024;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
      return 10035;
#endif
    case EAGAIN:
      return 10035;
    case EINPROGRESS:
      return 10036;
    case EALREADY:
      return 10037;
    case ENOTSOCK:
      return 10038;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return 10040;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case ESOCKTNOSUPPORT:
      return 10044;
    case EOPNOTSUPP:
      return 10045;
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
      return 10045;
#endif
    case EPFNOSUPPORT:
      return 10046;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return 10053;
    case ECONNRESET:
      return 10054;
    case EPIPE:
      return 10054;  // writing to a connection the peer has dropped
    case ENOBUFS:
      return 10055;
    case ENOMEM:
      return 10055;
    case EISCONN:
      return 10056;
    case ENOTCONN:
      return 10057;
    case ESHUTDOWN:
      return 10058;
    case ETOOMANYREFS:
      return 10059;
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    case ELOOP:
      return 10062;
    case ENAMETOOLONG:
      return 10063;
    case EHOSTDOWN:
      return 10064;
    case EHOSTUNREACH:
      return 10065;
    case ENOTEMPTY:
      return 10066;
    case EUSERS:
      return 10068;
    case EDQUOT:
      return 10069;
    case ESTALE:
      return 10070;
    case EREMOTE:
      return 10071;
    default:
      // Values without a case keep their identity by offset: errno 5 becomes kErrUnmappedBase + 5.
      return kErrUnmappedBase + err;
  }
}

// saved_errno must be errno as it stood right after getaddrinfo, since only EAI_SYSTEM looks at
// it.
int MapGaiError(int gai_error, int saved_errno) {
  switch (gai_error) {
    case 0:
      return 0;
    case EAI_NONAME:
      return kErrHostNotFound;
    case EAI_AGAIN:
      return kErrTryAgain;
    case EAI_FAIL:
      return kErrNoRecovery;
#ifdef EAI_NODATA
    case EAI_NODATA:
      return kErrNoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
      return kErrNoData;
#endif
    case EAI_MEMORY:
      return kErrNoBufferSpace;
    case EAI_SYSTEM:
      // EAI_SYSTEM with no errno left falls back to host not found.
      return saved_errno != 0 ? MapErrno(saved_errno) : kErrHostNotFound;
    case EAI_FAMILY:
      // EAI_FAMILY and EAI_SOCKTYPE reuse the numbers MapErrno gives EAFNOSUPPORT and
      // ESOCKTNOSUPPORT.
      return 10047;
    case EAI_SOCKTYPE:
      return 10044;
    case EAI_SERVICE:
      return kErrInvalid;
    case EAI_BADFLAGS:
      return kErrInvalid;
    default:
      return kErrHostNotFound;
  }
}

WaitResult WaitFd(int fd, short events, int timeout_ms, const WakeSignal* wake) {
  if (fd < 0) return WaitResult::kError;
  // The deadline is set once, so a poll restarted after EINTR waits only for the time still left.
  Deadline deadline(timeout_ms);
  for (;;) {
    pollfd fds[2];
    nfds_t n = 1;
    fds[0] = {fd, events, 0};
    if (wake != nullptr) {
      // The wake signal's read end joins the poll, so Set on that signal ends the wait early.
      fds[1] = {wake->impl().read_fd, POLLIN, 0};
      n = 2;
    }
    int rc = ::poll(fds, n, deadline.RemainingMs());
    if (rc < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kError;
    }
    // The wake signal is checked first: when it and fd are ready together the result is kWoken.
    if (n == 2 && (fds[1].revents & POLLIN)) return WaitResult::kWoken;
    if (rc > 0 && fds[0].revents != 0) {
      // POLLNVAL means fd is not an open descriptor.
      if (fds[0].revents & POLLNVAL) return WaitResult::kError;
      return WaitResult::kReady;  // readiness, hang-up or error: the next call tells
    }
    // A zero timeout returns after the single poll; otherwise a poll that came back with nothing
    // before the deadline is repeated.
    if (deadline.Expired() || timeout_ms == 0) return WaitResult::kTimedOut;
  }
}

}  // namespace native
}  // namespace plat::net
