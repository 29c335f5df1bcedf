// orvane_news_source: the fast news source (bench/fast_nntp_source.h) as a
// process of its own, for the end-to-end poll benchmarks (bench/poll_bench.py).
//
//   orvane_news_source --groups N [--prefix NAME] [--articles M] [--bytes B]
//                      [--delay-ms D] [--port P]
//
// Serves N groups NAME000 ... (default prefix "bench.g") of M articles of B
// bytes each, every reply D milliseconds after its command (a link with that
// latency). Prints "port P" once it listens and serves until its standard
// input ends.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "bench/fast_nntp_source.h"

int main(int argc, char** argv) {
  std::map<std::string, std::string> options = {{"--groups", "1"},    {"--prefix", "bench.g"},
                                                {"--articles", "50"}, {"--bytes", "4000"},
                                                {"--delay-ms", "0"},  {"--port", "0"}};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (options.count(argv[i]) == 0 || argc % 2 == 0) {
      std::fprintf(stderr, "usage: see the comment at the top of bench/news_source_main.cpp\n");
      return 2;
    }
    options[argv[i]] = argv[i + 1];
  }
  auto number = [&](const char* name) { return std::strtoll(options[name].c_str(), nullptr, 10); };
  std::vector<orvane::bench::SourceGroup> groups;
  for (long long g = 0; g < number("--groups"); ++g) {
    char name[24];
    std::snprintf(name, sizeof name, "%03lld", g);
    groups.push_back({options["--prefix"] + name, number("--articles"), number("--bytes"), {}});
  }
  orvane::bench::FastNntpSource source(std::move(groups));
  source.SetReplyDelay(static_cast<int>(number("--delay-ms")));
  const orvane::bench::SourceStatus started = source.Start(static_cast<int>(number("--port")));
  if (!started) {
    std::fprintf(stderr, "orvane_news_source: %s\n", started.error.c_str());
    return 1;
  }
  std::printf("port %d\n", source.Port());
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
