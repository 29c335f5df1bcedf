// orvane_gateway_bench: what the POP3-NNTP gateway adds to reading news
// directly. Starts the fast news source in this process, reads it directly
// (XOVER, ARTICLE) and through the gateway of a running host process (LIST,
// UIDL, RETR), repeats each measurement, and prints the medians and their
// ratios as a table. Optionally does the same against a real news server.
//
//   orvane_gateway_bench [--reps N] [--entries N] [--article-mb N]
//       [--pop3-port P --host-pid PID --plugin-dir DIR]
//       [--news-port P --news-group G]
//   orvane_gateway_bench --fill-port P --fill-group G --fill-count N [--fill-bytes B]
//
// The host process must have loaded its settings with "Expire" 0 and
// "Online" off; the state files of the servers are written beside its
// settings file (--plugin-dir) before every poll, so each poll collects the
// whole group again. --fill-* posts articles to a news server until the
// group holds N of them (for the real-server figure), then exits; with
// --fill-bytes every article has about B bytes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/direct_reader.h"
#include "bench/fast_nntp_source.h"
#include "bench/pop3_bench_client.h"
#include "bench/process_cpu.h"
#include "bench/process_memory.h"
#include "bench/text_connection.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace {

using orvane::bench::DirectNntpReader;
using orvane::bench::FastNntpSource;
using orvane::bench::MemoryFigures;
using orvane::bench::Pop3BenchClient;
using orvane::bench::ProcessCpu;
using orvane::bench::ProcessMemory;
using orvane::bench::SourceGroup;
using orvane::bench::SourceStatus;
using orvane::bench::TransferResult;

constexpr const char* kBigGroup = "bench.big";
constexpr const char* kHugeGroup = "bench.huge";

struct Options {
  int reps = 5;
  std::int64_t entries = 100000;
  std::int64_t article_mb = 100;
  int pop3_port = 0;
  int host_pid = 0;
  std::string plugin_dir;
  int news_port = 0;
  std::string news_group;
  int fill_port = 0;
  std::string fill_group;
  int fill_count = 0;
  int fill_bytes = 0;  // 0: the mixed sizes of the real-server figure
};

bool ParseOptions(int argc, char** argv, Options& o) {
  std::map<std::string, std::string> v;
  for (int i = 1; i + 1 < argc; i += 2) v[argv[i]] = argv[i + 1];
  if (argc % 2 == 0) return false;
  auto num = [&](const char* k, auto& out) {
    if (v.count(k))
      out = static_cast<std::remove_reference_t<decltype(out)>>(
          std::strtoll(v[k].c_str(), nullptr, 10));
  };
  num("--reps", o.reps);
  num("--entries", o.entries);
  num("--article-mb", o.article_mb);
  num("--pop3-port", o.pop3_port);
  num("--host-pid", o.host_pid);
  num("--news-port", o.news_port);
  num("--fill-port", o.fill_port);
  num("--fill-count", o.fill_count);
  num("--fill-bytes", o.fill_bytes);
  if (v.count("--plugin-dir")) o.plugin_dir = v["--plugin-dir"];
  if (v.count("--news-group")) o.news_group = v["--news-group"];
  if (v.count("--fill-group")) o.fill_group = v["--fill-group"];
  return o.reps > 0 && o.entries > 0 && o.article_mb > 0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

[[noreturn]] void Die(const std::string& what, const SourceStatus& s) {
  std::fprintf(stderr, "orvane_gateway_bench: %s: %s\n", what.c_str(), s.error.c_str());
  std::exit(1);
}

void Check(const std::string& what, const SourceStatus& s) {
  if (!s) Die(what, s);
}

// The per-server state file of 127.0.0.1:port beside the host's settings
// file, subscribed to `group` with an empty read list.
void WriteStateFile(const std::string& dir, int port, const std::string& group) {
  std::string key = "127.0.0.1:" + std::to_string(port);
  std::ofstream out(dir + "/Orvane_127.0.0.1" + std::to_string(port) + ".ini",
                    std::ios::binary | std::ios::trunc);
  out << "[" << key << "]\r\n" << group << "=\r\n\r\n";
}

// One poll through the gateway: LIST, optionally UIDL, and RETR of message
// `retr` (0: none).
struct PollResult {
  TransferResult list, uidl, retr;
  std::int64_t idle_rss_kb = -1;
  std::int64_t peak_kb = -1;
  double list_cpu = -1;  // host CPU seconds while LIST ran; -1 when unreadable
  double retr_cpu = -1;  // the same for RETR
  int login_retries = 0;
};

// CPU seconds the host spends while `step` runs, or -1.
template <typename Step>
double HostCpu(const ProcessCpu& cpu, Step step) {
  double before = cpu.Seconds();
  step();
  double after = cpu.Seconds();
  return before < 0 || after < 0 ? -1 : after - before;
}

PollResult Poll(const Options& o, int news_port, const std::string& group, bool uidl,
                std::int64_t retr) {
  WriteStateFile(o.plugin_dir, news_port, group);
  ProcessMemory mem(o.host_pid);
  PollResult r;
  bool reset = mem.ResetPeak();
  r.idle_rss_kb = mem.Read().rss_kb;
  // The gateway forgets the NNTP host of the previous poll only once that
  // connection has wound down after QUIT: a poll right after it may be told
  // "already connected". Wait a little and poll again.
  Pop3BenchClient client;
  SourceStatus login;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Check("gateway connect", client.Open(o.pop3_port));
    login = client.Login("127.0.0.1:" + std::to_string(news_port), "bench");
    if (login || login.error.find("already connected") == std::string::npos) break;
    client.Quit();
    ++r.login_retries;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Check("gateway login", login);
  Check("gateway STAT", client.Stat());
  ProcessCpu cpu(o.host_pid);
  r.list_cpu = HostCpu(cpu, [&] { Check("gateway LIST", client.List(r.list)); });
  if (uidl) Check("gateway UIDL", client.Uidl(r.uidl));
  if (retr > 0 && r.list.lines >= retr)
    r.retr_cpu = HostCpu(cpu, [&] { Check("gateway RETR", client.Retr(retr, r.retr)); });
  Check("gateway QUIT", client.Quit());
  MemoryFigures after = mem.Read();
  r.peak_kb = reset ? after.hwm_kb : -1;
  return r;
}

void Row(const char* what, const std::string& direct, const std::string& gateway,
         const std::string& ratio, const std::string& target, const std::string& met) {
  std::printf("| %-44s | %14s | %14s | %8s | %-10s | %-4s |\n", what, direct.c_str(),
              gateway.c_str(), ratio.c_str(), target.c_str(), met.c_str());
}

std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

void Header() {
  Row("Measurement (median)", "direct", "gateway", "ratio", "target", "met");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(16, '-').c_str(),
              std::string(16, '-').c_str(), std::string(10, '-').c_str(),
              std::string(12, '-').c_str(), std::string(6, '-').c_str());
}

// The least any relay can cost on this machine: a thread that reads the
// article from the source in 64 KB pieces and forwards each piece unchanged
// to a second loopback connection, read by the direct reader's drain.
// The throughput in bytes per second (0 on failure) and the CPU seconds the
// relay thread used (its reads, writes and the kernel's loopback work they
// carry).
struct RelayResult {
  double throughput = 0;
  double cpu_seconds = 0;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

RelayResult PlainRelay(int source_port) {
  plat::net::TcpListener listener;
  RelayResult result;
  if (listener.Listen("127.0.0.1", 0) != 0) return result;
  std::thread relay([&listener, &result, source_port] {
    const double cpu_start = ThreadCpuSeconds();
    struct CpuTally {  // counts the relay's CPU on every way out
      RelayResult& r;
      double start;
      ~CpuTally() { r.cpu_seconds = ThreadCpuSeconds() - start; }
    } tally{result, cpu_start};
    plat::net::TcpSocket down;
    if (listener.WaitAcceptable(30000) != plat::net::WaitResult::kReady ||
        listener.Accept(down) != 0)
      return;
    orvane::bench::TextConnection up;
    std::string line;
    if (!up.Connect(source_port) || !up.ReadLine(line) ||
        !up.Command(std::string("GROUP ") + kHugeGroup, line))
      return;
    plat::net::TcpSocket& raw = up.Socket();
    if (raw.SendAll("ARTICLE 1\r\n", 30000) != 0) return;
    std::string tail, chunk;
    for (int i = 0; i < 1000000; ++i) {
      chunk.clear();
      if (raw.WaitReadable(30000) != plat::net::WaitResult::kReady) return;
      auto st = raw.Receive(chunk, 65536);
      if (st == plat::net::TcpSocket::RecvStatus::kWouldBlock) continue;
      if (st != plat::net::TcpSocket::RecvStatus::kData) return;
      if (down.SendAll(chunk, 30000) != 0) return;
      tail.append(chunk, chunk.size() > 8 ? chunk.size() - 8 : 0);
      if (tail.size() > 8) tail.erase(0, tail.size() - 8);
      if (tail.size() >= 5 && tail.compare(tail.size() - 5, 5, "\r\n.\r\n") == 0) break;
    }
  });
  orvane::bench::TextConnection client;
  auto start = std::chrono::steady_clock::now();
  std::string status;
  orvane::bench::DrainResult d;
  if (client.Connect(listener.Port()) && client.ReadLine(status) && client.Drain(d)) {
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.throughput = d.bytes / secs;
  }
  relay.join();
  return result;
}

// Posts articles to `group` until it holds `count` of them.
int Fill(const Options& o) {
  DirectNntpReader reader;
  Check("news connect", reader.Open(o.fill_port));
  std::int64_t first = 0, last = 0;
  Check("news GROUP", reader.Group(o.fill_group, &first, &last));
  std::int64_t have = last >= first && last > 0 ? last - first + 1 : 0;
  reader.Close();
  orvane::bench::TextConnection c;
  Check("news connect", c.Connect(o.fill_port));
  std::string reply;
  Check("news greeting", c.ReadLine(reply));
  for (std::int64_t i = have + 1; i <= o.fill_count; ++i) {
    Check("POST", c.Command("POST", reply));
    if (reply.compare(0, 3, "340") != 0) Die("POST", SourceStatus::Fail(reply));
    std::ostringstream a;
    a << "From: Bench Poster <poster@bench.orvane>\r\nNewsgroups: " << o.fill_group
      << "\r\nSubject: Bench article " << i << "\r\nMessage-ID: <bench-" << i << "." << o.fill_group
      << "@orvane.test>\r\n\r\n";
    // Bodies of 0.1 to 5 KB; every 500th article about 500 KB. With
    // --fill-bytes: that size, header included (a body line is about 80
    // bytes, the header about 200).
    constexpr int kLineBytes = 80, kHeaderBytes = 200;
    int lines = o.fill_bytes > 0 ? std::max(1, (o.fill_bytes - kHeaderBytes) / kLineBytes)
                : i % 500 == 0   ? 6500
                                 : 1 + static_cast<int>(i % 64);
    for (int l = 0; l < lines; ++l)
      a << "Line " << l << " of bench article " << i << " in " << o.fill_group
        << ", padded to a usual length.\r\n";
    a << ".";
    Check("POST text", c.SendLine(a.str()));
    Check("POST reply", c.ReadLine(reply));
    if (reply.compare(0, 3, "240") != 0) Die("POST", SourceStatus::Fail(reply));
  }
  c.SendLine("QUIT");
  std::printf("%s holds %d articles\n", o.fill_group.c_str(), o.fill_count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: see the comment at the top of bench/gateway_bench.cpp\n");
    return 2;
  }
  if (o.fill_port > 0) return Fill(o);

  const std::int64_t article_bytes = o.article_mb * 1024 * 1024;
  SourceGroup big{kBigGroup, o.entries, 2000, {}};
  SourceGroup huge{kHugeGroup, 1, article_bytes, {}};
  FastNntpSource source({big, huge});
  Check("source", source.Start());
  const bool gateway = o.pop3_port > 0 && o.host_pid > 0 && !o.plugin_dir.empty();

  std::vector<double> d_xover, d_article, g_list, g_uidl, g_retr, t_ratio, l_ratio;
  std::vector<double> relay, relay_ratio, relay_cpu, reader_cpu;
  std::vector<double> retr_growth, list_growth, list_cpu, retr_cpu;
  std::int64_t idle_kb = -1, list_lines = 0, uidl_lines = 0, retr_bytes = 0;
  int login_retries = 0;
  for (int rep = 0; rep < o.reps; ++rep) {
    DirectNntpReader reader;
    Check("direct open", reader.Open(source.Port()));
    TransferResult x, a;
    Check("direct GROUP", reader.Group(kBigGroup));
    Check("direct XOVER", reader.Overview(1, o.entries, x));
    Check("direct GROUP", reader.Group(kHugeGroup));
    const double reader_cpu_start = ThreadCpuSeconds();
    Check("direct ARTICLE", reader.Article(1, a));
    reader_cpu.push_back(ThreadCpuSeconds() - reader_cpu_start);
    reader.Close();
    d_xover.push_back(x.seconds);
    d_article.push_back(a.bytes / a.seconds);
    const RelayResult plain = PlainRelay(source.Port());
    relay.push_back(plain.throughput);
    relay_cpu.push_back(plain.cpu_seconds);
    relay_ratio.push_back(relay.back() / d_article.back());
    if (!gateway) continue;
    PollResult retr = Poll(o, source.Port(), kHugeGroup, false, 1);
    PollResult list = Poll(o, source.Port(), kBigGroup, true, 0);
    g_retr.push_back(retr.retr.bytes / retr.retr.seconds);
    g_list.push_back(list.list.seconds);
    g_uidl.push_back(list.uidl.seconds);
    t_ratio.push_back(g_retr.back() / d_article.back());
    l_ratio.push_back(g_list.back() / d_xover.back());
    if (retr.peak_kb >= 0) retr_growth.push_back((retr.peak_kb - retr.idle_rss_kb) / 1024.0);
    if (list.peak_kb >= 0) list_growth.push_back((list.peak_kb - list.idle_rss_kb) / 1024.0);
    if (list.list_cpu >= 0) list_cpu.push_back(list.list_cpu);
    if (retr.retr_cpu >= 0) retr_cpu.push_back(retr.retr_cpu);
    if (idle_kb < 0) idle_kb = retr.idle_rss_kb;
    list_lines = list.list.lines;
    uidl_lines = list.uidl.lines;
    retr_bytes = retr.retr.bytes;
    login_retries += retr.login_retries + list.login_retries;
  }

  std::printf(
      "\nFast source on 127.0.0.1:%d, %lld overview entries, article of %lld MB, "
      "%d repetitions\n\n",
      source.Port(), static_cast<long long>(o.entries), static_cast<long long>(o.article_mb),
      o.reps);
  Header();
  auto mbps = [](double v) { return Fmt("%.0f MB/s", v / 1e6); };
  auto secs = [](double v) { return Fmt("%.3f s", v); };
  if (!gateway) {
    Row("ARTICLE 100 MB, direct throughput", mbps(Median(d_article)), "-", "-", "-", "-");
    Row("Plain 64 KB relay vs ARTICLE: throughput", mbps(Median(d_article)), mbps(Median(relay)),
        Fmt("%.2f", Median(relay_ratio)), "-", "-");
    Row("XOVER of all entries, direct time", secs(Median(d_xover)), "-", "-", "-", "-");
    return 0;
  }
  double tr = Median(t_ratio), lr = Median(l_ratio), ut = Median(g_uidl);
  Row("Plain 64 KB relay vs ARTICLE: throughput", mbps(Median(d_article)), mbps(Median(relay)),
      Fmt("%.2f", Median(relay_ratio)), "-", "-");
  Row("RETR offline vs ARTICLE: throughput", mbps(Median(d_article)), mbps(Median(g_retr)),
      Fmt("%.2f", tr), ">= 0.90", tr >= 0.90 ? "yes" : "NO");
  Row("LIST (Expire 0) vs XOVER: time", secs(Median(d_xover)), secs(Median(g_list)),
      Fmt("%.2fx", lr), "<= 1.5x", lr <= 1.5 ? "yes" : "NO");
  Row("UIDL of all entries: time", "-", secs(ut), "-", "< 0.2 s", ut < 0.2 ? "yes" : "NO");
  auto cpu = [&](const std::vector<double>& v) { return v.empty() ? "n/a" : secs(Median(v)); };
  Row("CPU for the article: direct reader thread", "-", cpu(reader_cpu), "-", "-", "-");
  Row("CPU for the article: plain relay thread", "-", cpu(relay_cpu), "-", "-", "-");
  Row("Host CPU during RETR (all threads)", "-", cpu(retr_cpu), "-", "-", "-");
  Row("Host CPU during LIST (all threads)", "-", cpu(list_cpu), "-", "-", "-");
  double rg = retr_growth.empty() ? -1 : Median(retr_growth);
  double lg = list_growth.empty() ? -1 : Median(list_growth);
  Row("Host idle RSS", "-", Fmt("%.1f MB", idle_kb / 1024.0), "-", "-", "-");
  Row("Host peak growth during RETR", "-", rg < 0 ? "n/a" : Fmt("%.1f MB", rg), "-", "< 16 MB",
      rg < 0    ? "?"
      : rg < 16 ? "yes"
                : "NO");
  Row("Host peak growth during LIST+UIDL", "-", lg < 0 ? "n/a" : Fmt("%.1f MB", lg), "-", "-", "-");
  std::printf(
      "\n(listed %lld messages, %lld UIDs, RETR delivered %lld bytes; %d polls "
      "refused \"already connected\" right after the previous QUIT and retried)\n",
      static_cast<long long>(list_lines), static_cast<long long>(uidl_lines),
      static_cast<long long>(retr_bytes), login_retries);

  if (o.news_port > 0 && !o.news_group.empty()) {
    // The largest article of the group and its place in the overview, which
    // is its message number in a poll that collects the whole group.
    std::int64_t first = 0, last = 0, largest = 0, largest_pos = 0, largest_bytes = -1;
    {
      orvane::bench::TextConnection c;
      std::string reply;
      Check("news connect", c.Connect(o.news_port));
      Check("news greeting", c.ReadLine(reply));
      Check("news GROUP", c.Command("GROUP " + o.news_group, reply));
      std::istringstream words(reply);
      std::int64_t code = 0, count = 0;
      words >> code >> count >> first >> last;
      Check("news XOVER",
            c.Command("XOVER " + std::to_string(first) + "-" + std::to_string(last), reply));
      orvane::bench::DrainResult d;
      std::int64_t pos = 0;
      Check("news XOVER", c.ForEachLine(
                              [&](std::string_view line) {
                                ++pos;
                                std::vector<std::string> f;
                                std::size_t at = 0;
                                for (int i = 0; i < 8; ++i) {
                                  std::size_t tab = line.find('\t', at);
                                  f.emplace_back(line.substr(at, tab - at));
                                  if (tab == std::string_view::npos) break;
                                  at = tab + 1;
                                }
                                if (f.size() < 7) return;
                                std::int64_t bytes = std::strtoll(f[6].c_str(), nullptr, 10);
                                if (bytes > largest_bytes) {
                                  largest_bytes = bytes;
                                  largest = std::strtoll(f[0].c_str(), nullptr, 10);
                                  largest_pos = pos;
                                }
                              },
                              d));
      c.SendLine("QUIT");
    }
    std::vector<double> nx, nl, nu, na, nr;
    std::int64_t n_entries = 0;
    for (int rep = 0; rep < o.reps; ++rep) {
      DirectNntpReader reader;
      Check("news open", reader.Open(o.news_port));
      Check("news GROUP", reader.Group(o.news_group));
      TransferResult x, a;
      Check("news XOVER", reader.Overview(first, last, x));
      Check("news ARTICLE", reader.Article(largest, a));
      reader.Close();
      PollResult p = Poll(o, o.news_port, o.news_group, true, largest_pos);
      nx.push_back(x.seconds);
      nl.push_back(p.list.seconds);
      nu.push_back(p.uidl.seconds);
      na.push_back(a.bytes / a.seconds);
      nr.push_back(p.retr.seconds > 0 ? p.retr.bytes / p.retr.seconds : 0);
      n_entries = x.lines;
    }
    std::printf(
        "\nReal news server on 127.0.0.1:%d, group %s, %lld overview entries, "
        "largest article %lld bytes\n\n",
        o.news_port, o.news_group.c_str(), static_cast<long long>(n_entries),
        static_cast<long long>(largest_bytes));
    Header();
    double ar = Median(nr) / Median(na);
    Row("RETR offline vs ARTICLE: throughput", mbps(Median(na)), mbps(Median(nr)), Fmt("%.2f", ar),
        "-", "-");
    double r = Median(nl) / Median(nx);
    Row("LIST (Expire 0) vs XOVER: time", secs(Median(nx)), secs(Median(nl)), Fmt("%.2fx", r), "-",
        "-");
    Row("UIDL of all entries: time", "-", secs(Median(nu)), "-", "-", "-");
  }
  return 0;
}
