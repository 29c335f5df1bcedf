// Tests of the socket layer (plat::net), native backend.
#include <gtest/gtest.h>

#include <errno.h>
#include <netdb.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/net_internal.h"
#include "platform/net.h"
#include "platform/poller.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"

namespace net = plat::net;
using Clock = std::chrono::steady_clock;

namespace {

// A loopback port that nothing listens on (taken and released again).
int UnusedPort() {
  // Port 0 lets the system choose a free port. The listener is closed before returning, so a
  // connect soon after is expected to be refused.
  net::TcpListener l;
  EXPECT_EQ(l.Listen("127.0.0.1", 0), 0);
  int port = l.Port();
  l.Close();
  return port;
}

// Connects a client to a listener and accepts it.
void ConnectPair(net::TcpListener& listener, net::TcpSocket& client, net::TcpSocket& server) {
  // Accept is called only after WaitAcceptable reports the pending client, because Accept does not
  // block (see AcceptWithoutClientWouldBlock).
  ASSERT_EQ(listener.Listen("127.0.0.1", 0), 0);
  ASSERT_EQ(client.Connect("127.0.0.1", listener.Port(), 5000), 0);
  ASSERT_EQ(listener.WaitAcceptable(5000), net::WaitResult::kReady);
  ASSERT_EQ(listener.Accept(server), 0);
}

}  // namespace

// ErrorMessage is the code, a colon and ErrorText. A code without a text gives "Unknown Error No."
// and the number, while 0 has a text of its own.
TEST(NetErrors, TableTexts) {
  EXPECT_EQ(net::ErrorMessage(10061), "10061:Connection refused");
  EXPECT_EQ(net::ErrorMessage(10060), "10060:Connection timed out");
  EXPECT_EQ(net::ErrorMessage(10054), "10054:Connection reset by peer");
  EXPECT_EQ(net::ErrorMessage(10048), "10048:Address already in use");
  EXPECT_EQ(net::ErrorMessage(11001), "11001:Host not found");
  EXPECT_EQ(net::ErrorText(11003), "Non-Recoverable error: FORMERR, REFUSED, NOTIMP");
  EXPECT_EQ(net::ErrorText(10065), "No route to Host");
  EXPECT_EQ(net::ErrorText(0), "Unrecognized error code");
  EXPECT_EQ(net::ErrorText(12345), "Unknown Error No. 12345");
  EXPECT_EQ(net::ErrorMessage(10999), "10999:Unknown Error No. 10999");
}

// 10035, the code EWOULDBLOCK maps to below, is not counted as an error. 0 and 10000 are outside
// the range; 10061 and the lookup code 11001 are inside.
TEST(NetErrors, SocketErrorRange) {
  EXPECT_TRUE(net::IsSocketError(10061));
  EXPECT_FALSE(net::IsSocketError(10035));
  EXPECT_FALSE(net::IsSocketError(0));
  EXPECT_FALSE(net::IsSocketError(10000));
  EXPECT_TRUE(net::IsSocketError(11001));
}

TEST(NetErrors, NativeMapping) {
  using net::native::MapErrno;
  using net::native::MapGaiError;
  // EPIPE gets the same code as ECONNRESET, and an errno with no entry becomes kErrUnmappedBase
  // plus the errno. MapGaiError uses its second argument for EAI_SYSTEM, mapping it as an errno.
  EXPECT_EQ(MapErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(MapErrno(ETIMEDOUT), 10060);
  EXPECT_EQ(MapErrno(ECONNRESET), 10054);
  EXPECT_EQ(MapErrno(EADDRINUSE), 10048);
  EXPECT_EQ(MapErrno(EWOULDBLOCK), 10035);
  EXPECT_EQ(MapErrno(EHOSTUNREACH), 10065);
  EXPECT_EQ(MapErrno(ENETUNREACH), 10051);
  EXPECT_EQ(MapErrno(EPIPE), 10054);
  EXPECT_EQ(MapErrno(EIO), net::kErrUnmappedBase + EIO);
  EXPECT_EQ(MapGaiError(EAI_NONAME, 0), 11001);
  EXPECT_EQ(MapGaiError(EAI_AGAIN, 0), 11002);
  EXPECT_EQ(MapGaiError(EAI_FAIL, 0), 11003);
  EXPECT_EQ(MapGaiError(EAI_SYSTEM, ECONNREFUSED), 10061);
}

TEST(NetSocket, ConnectionRefused) {
  net::TcpSocket s;
  EXPECT_EQ(s.Connect("127.0.0.1", UnusedPort(), 2000), net::kErrConnectionRefused);
  EXPECT_FALSE(s.IsOpen());
}

TEST(NetSocket, BadPortAndEmptyHost) {
  net::TcpSocket s;
  EXPECT_EQ(s.Connect("127.0.0.1", 0, 1000), net::kErrAddressNotAvailable);
  EXPECT_EQ(s.Connect("", 119, 1000), net::kErrHostNotFound);
}

TEST(NetSocket, ConnectsByNameSendsAndReceives) {
  net::TcpListener listener;
  ASSERT_EQ(listener.Listen("127.0.0.1", 0), 0);
  net::TcpSocket client, server;
  // "localhost" goes through the lookup thread (from /etc/hosts).
  ASSERT_EQ(client.Connect("localhost", listener.Port(), 5000), 0);
  ASSERT_EQ(listener.WaitAcceptable(5000), net::WaitResult::kReady);
  ASSERT_EQ(listener.Accept(server), 0);
  EXPECT_EQ(client.PeerPort(), listener.Port());
  EXPECT_EQ(server.PeerAddress(), "127.0.0.1");

  std::string got;
  // Receive does not wait: with nothing sent yet it returns kWouldBlock.
  EXPECT_EQ(client.Receive(got), net::TcpSocket::RecvStatus::kWouldBlock);
  ASSERT_EQ(server.SendAll("hello\r\n"), 0);
  ASSERT_EQ(client.WaitReadable(5000), net::WaitResult::kReady);
  // The text may come in pieces. Receive appends, so the loop runs until all 7 bytes of
  // "hello\r\n" are in got, waiting whenever a read would block.
  while (got.size() < 7) {
    auto st = client.Receive(got);
    if (st == net::TcpSocket::RecvStatus::kWouldBlock) client.WaitReadable(5000);
    ASSERT_NE(st, net::TcpSocket::RecvStatus::kError);
    ASSERT_NE(st, net::TcpSocket::RecvStatus::kClosed);
  }
  EXPECT_EQ(got, "hello\r\n");
}

TEST(NetSocket, PeerCloseIsSeen) {
  net::TcpListener listener;
  net::TcpSocket client, server;
  ConnectPair(listener, client, server);
  EXPECT_FALSE(client.PeerClosed());
  ASSERT_EQ(server.SendAll("x"), 0);
  server.Close();
  ASSERT_EQ(client.WaitReadable(5000), net::WaitResult::kReady);
  // Unread data first, then the end.
  EXPECT_FALSE(client.PeerClosed());
  std::string got;
  EXPECT_EQ(client.Receive(got), net::TcpSocket::RecvStatus::kData);
  EXPECT_EQ(got, "x");
  // Up to 100 waits of 50 ms, 5 seconds in all, for the end to be seen after the last byte was
  // read.
  for (int i = 0; i < 100 && !client.PeerClosed(); ++i) client.WaitReadable(50);
  EXPECT_TRUE(client.PeerClosed());
  EXPECT_EQ(client.Receive(got), net::TcpSocket::RecvStatus::kClosed);
}

TEST(NetSocket, ResetIsReported) {
  net::TcpListener listener;
  net::TcpSocket client, server;
  ConnectPair(listener, client, server);
  // Abort, unlike Close, resets the connection, so the client's Receive ends with kError and the
  // reset code in err.
  server.Abort();
  ASSERT_EQ(client.WaitReadable(5000), net::WaitResult::kReady);
  std::string got;
  int err = 0;
  EXPECT_EQ(client.Receive(got, 100, &err), net::TcpSocket::RecvStatus::kError);
  EXPECT_EQ(err, net::kErrConnectionReset);
}

TEST(NetSocket, WaitEndsOnTimeOutAndOnWake) {
  net::TcpListener listener;
  net::TcpSocket client, server;
  ConnectPair(listener, client, server);
  EXPECT_EQ(client.WaitReadable(50), net::WaitResult::kTimedOut);

  net::WakeSignal wake;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wake.Set();
  });
  auto start = Clock::now();
  // The 60 s wait ends when the thread sets the signal after 50 ms. The 20 s bound only checks
  // that the wait ended well short of its time-out.
  EXPECT_EQ(client.WaitReadable(60000, &wake), net::WaitResult::kWoken);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  t.join();
  // Stays set until reset.
  EXPECT_TRUE(wake.IsSet());
  EXPECT_EQ(client.WaitReadable(60000, &wake), net::WaitResult::kWoken);
  wake.Reset();
  EXPECT_FALSE(wake.IsSet());
  // After Reset, a 0 ms wait returns at once with kTimedOut.
  EXPECT_EQ(client.WaitReadable(0, &wake), net::WaitResult::kTimedOut);
}

TEST(NetSocket, CancelledConnectAndSend) {
  net::WakeSignal cancel;
  // A signal set beforehand makes Connect fail with kErrInterrupted and leave the socket closed.
  // After Reset the same object connects.
  cancel.Set();
  net::TcpListener listener;
  ASSERT_EQ(listener.Listen("127.0.0.1", 0), 0);
  net::TcpSocket s;
  EXPECT_EQ(s.Connect("127.0.0.1", listener.Port(), 5000, &cancel), net::kErrInterrupted);
  EXPECT_FALSE(s.IsOpen());
  cancel.Reset();
  ASSERT_EQ(s.Connect("127.0.0.1", listener.Port(), 5000, &cancel), 0);
  cancel.Set();
  std::size_t sent = 99;
  // With the signal set, SendAll sends nothing and writes 0 to sent, replacing the 99 put there to
  // show that it is written.
  EXPECT_EQ(s.SendAll("data", 1000, &cancel, &sent), net::kErrInterrupted);
  EXPECT_EQ(sent, 0u);
}

TEST(NetSocket, SendAllWaitsForRoomAndTimesOut) {
  net::TcpListener listener;
  net::TcpSocket client, server;
  ConnectPair(listener, client, server);
  // Nobody reads: the buffers fill, and the stall ends by the time-out.
  std::string big(64 * 1024 * 1024, 'x');
  std::size_t sent = 0;
  EXPECT_EQ(client.SendAll(big, 200, nullptr, &sent), net::kErrTimedOut);
  EXPECT_GT(sent, 0u);
  EXPECT_LT(sent, big.size());
}

TEST(NetListener, AddressInUse) {
  net::TcpListener a, b;
  ASSERT_EQ(a.Listen("127.0.0.1", 0), 0);
  // Listen on a port in use fails and leaves b closed. Listen again on an open listener gives
  // kErrIsConnected, and a host that is not an address gives kErrInvalid.
  EXPECT_EQ(b.Listen("127.0.0.1", a.Port()), net::kErrAddressInUse);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(a.Listen("127.0.0.1", 0), net::kErrIsConnected);
  net::TcpListener c;
  EXPECT_EQ(c.Listen("not an address", 0), net::kErrInvalid);
}

TEST(NetListener, AcceptWithoutClientWouldBlock) {
  net::TcpListener l;
  ASSERT_EQ(l.Listen("", 0), 0);
  net::TcpSocket s;
  // Accept returns kErrWouldBlock at once when no client waits. After Close it gives kErrBadFile,
  // and Port reads 0.
  EXPECT_EQ(l.Accept(s), net::kErrWouldBlock);
  EXPECT_EQ(l.WaitAcceptable(20), net::WaitResult::kTimedOut);
  l.Close();
  EXPECT_EQ(l.Accept(s), net::kErrBadFile);
  EXPECT_EQ(l.Port(), 0);
}

TEST(NetPoller, SeveralSocketsAndSignal) {
  net::TcpListener listener;
  net::TcpSocket client, server;
  ConnectPair(listener, client, server);
  net::WakeSignal stop;
  net::Poller poller;
  std::size_t i_stop = poller.Add(stop);
  std::size_t i_listen = poller.Add(listener);
  std::size_t i_server = poller.Add(server);
  std::size_t i_client_w = poller.Add(client, net::Poller::kWritable);
  EXPECT_EQ(poller.size(), 4u);

  // With no pending client, no data and the signal clear, only the client's room to write can end
  // this wait.
  ASSERT_EQ(poller.Wait(1000), net::WaitResult::kReady);
  EXPECT_FALSE(poller.Ready(i_stop));
  EXPECT_FALSE(poller.Ready(i_listen));
  EXPECT_FALSE(poller.Ready(i_server));
  EXPECT_TRUE(poller.Events(i_client_w) & net::Poller::kWritable);

  // The second poller watches only the signal and the server, so the client's writability cannot
  // end its waits.
  net::Poller p2;
  std::size_t j_stop = p2.Add(stop);
  std::size_t j_server = p2.Add(server);
  EXPECT_EQ(p2.Wait(20), net::WaitResult::kTimedOut);
  ASSERT_EQ(client.SendAll("x"), 0);
  ASSERT_EQ(p2.Wait(5000), net::WaitResult::kReady);
  EXPECT_TRUE(p2.Events(j_server) & net::Poller::kReadable);
  EXPECT_FALSE(p2.Ready(j_stop));

  // The signal is set on another thread, which is joined before the wait. The byte sent earlier is
  // read first, so only the signal is ready.
  std::thread t([&] { stop.Set(); });
  t.join();
  std::string drain;
  server.Receive(drain);
  ASSERT_EQ(p2.Wait(5000), net::WaitResult::kReady);
  EXPECT_TRUE(p2.Ready(j_stop));
  EXPECT_FALSE(p2.Ready(j_server));

  // Closing the client makes the server readable for the end of data. The signal is reset so it
  // does not answer that wait.
  client.Close();
  stop.Reset();
  ASSERT_EQ(p2.Wait(5000), net::WaitResult::kReady);
  EXPECT_TRUE(p2.Events(j_server) & net::Poller::kReadable);  // end of data to read
  server.Close();
  ASSERT_EQ(p2.Wait(5000), net::WaitResult::kReady);
  EXPECT_TRUE(p2.Events(j_server) & net::Poller::kFailed);  // closed object
}

TEST(NetCount, LiveSocketsAreCounted) {
  int base = net::LiveSocketCount();
  {
    net::TcpListener listener;
    net::TcpSocket client, server;
    ConnectPair(listener, client, server);
    // The listener, client and server make 3. A move keeps the count and leaves the source closed,
    // and closing the server takes one off.
    EXPECT_EQ(net::LiveSocketCount(), base + 3);
    net::TcpSocket moved(std::move(client));
    EXPECT_EQ(net::LiveSocketCount(), base + 3);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(client.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from is closed
    server.Close();
    EXPECT_EQ(net::LiveSocketCount(), base + 2);
  }
  EXPECT_EQ(net::LiveSocketCount(), base);
  // A failed connect leaves nothing open.
  net::TcpSocket s;
  s.Connect("127.0.0.1", UnusedPort(), 1000);
  EXPECT_EQ(net::LiveSocketCount(), base);
}

TEST(NetSocket, ConnectTimesOutWhenTheServerDoesNotAnswer) {
  // A listener that never accepts, with the smallest backlog: once its queue
  // is full, further handshakes are not answered.
  net::TcpListener listener;
  // The third argument is the backlog of 1. Clients connect with 200 ms limits and stop at the
  // first failure, which must be a time-out rather than a refusal.
  ASSERT_EQ(listener.Listen("127.0.0.1", 0, 1), 0);
  std::vector<net::TcpSocket> clients(32);
  int result = 0;
  for (auto& c : clients) {
    result = c.Connect("127.0.0.1", listener.Port(), 200);
    if (result != 0) break;
  }
  EXPECT_EQ(result, net::kErrTimedOut);
}
