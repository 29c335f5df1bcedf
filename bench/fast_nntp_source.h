// FastNntpSource: an NNTP server for benchmarks that answers from generated
// data at memory speed, so that the program under measurement, not the
// source, is the bottleneck.
//
// It serves MODE READER, AUTHINFO USER/PASS, GROUP, XOVER (and OVER), HEAD,
// ARTICLE (by number or message-id), DATE and QUIT on 127.0.0.1. Groups are
// described by a count of articles and their sizes; overview lines and
// articles are generated on the fly in chunks and never stored, so an article
// of 200 MB costs no more memory than one chunk. Every connection is served
// on a thread of its own; the server runs until Stop or destruction.
//
// Article n of group g has the message-id "<n.g@bench.orvane>"; its size in
// bytes (header, body and the line ends, without the final "." line) is the
// group's size for it, exactly, and it is the "bytes" field of the overview.
// Body lines never begin with ".", so nothing is dot-stuffed.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/source_status.h"
#include "platform/tcp_listener.h"
#include "platform/wake_signal.h"

namespace orvane::bench {

// One generated newsgroup: articles 1..count.
struct SourceGroup {
  std::string name;
  std::int64_t count = 0;
  std::int64_t article_bytes = 2000;           // size of every article ...
  std::map<std::int64_t, std::int64_t> sizes;  // ... except these (number -> bytes)
};

class FastNntpSource {
 public:
  // Bytes of one generated chunk handed to the socket at a time.
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  // Smallest article the generator writes (its header alone).
  static constexpr std::int64_t kMinArticleBytes = 400;

  // `user` empty: every AUTHINFO is accepted; otherwise USER must name it and
  // PASS must give `password`, else 481.
  explicit FastNntpSource(std::vector<SourceGroup> groups, std::string user = {},
                          std::string password = {});
  // Stops the server and joins its threads.
  ~FastNntpSource();
  FastNntpSource(const FastNntpSource&) = delete;
  FastNntpSource& operator=(const FastNntpSource&) = delete;

  // Network latency to imitate (set before Start): every reply, the greeting
  // included, leaves no earlier than `ms` after its command arrived (the
  // greeting: after the connection was accepted). Replies to commands that
  // arrived together leave together, as over a link with that one-way
  // delay; a client that waits for each reply pays it every time.
  void SetReplyDelay(int ms) { reply_delay_ms_ = ms; }

  // Listens on 127.0.0.1:port (0: a free port) and starts serving.
  SourceStatus Start(int port = 0);
  // Closes the listener and every connection; joins the threads. Idempotent.
  void Stop();
  // The port listened on; 0 before Start.
  int Port() const { return port_; }

  // Commands served since Start (all connections), for checks in tests.
  std::int64_t CommandCount() const { return commands_.load(); }

  // The message-id and size of an article, as the overview gives them.
  static std::string MessageId(const std::string& group, std::int64_t number);
  std::int64_t ArticleBytes(const SourceGroup& group, std::int64_t number) const;

 private:
  struct Connection;

  void AcceptLoop();
  void Serve(Connection& connection);
  const SourceGroup* FindGroup(const std::string& name) const;

  std::vector<SourceGroup> groups_;
  std::string user_;
  std::string password_;
  plat::net::TcpListener listener_;
  plat::net::WakeSignal stop_;
  std::thread accept_thread_;
  std::mutex connections_mutex_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::atomic<std::int64_t> commands_{0};
  int port_ = 0;
  int reply_delay_ms_ = 0;
};

}  // namespace orvane::bench
