// orvane_bench_host: a minimal process that hosts the gateway form for the
// benchmarks when the real host with the plug-in is not at hand.
//
//   orvane_bench_host --plugin-dir DIR --port P
//
// Creates the gateway form on its main thread with "Expire" 0 and offline
// mode, listens on 127.0.0.1:P (0: a free port), prints "ready PORT" and
// serves until "quit" or the end of standard input. The per-server state
// files are DIR/Orvane_HOSTPORT.ini, as beside the plug-in's settings file.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "plugin/gateway/protocol.h"

int main(int argc, char** argv) {
  std::string dir;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--plugin-dir") dir = argv[i + 1];
    if (k == "--port") port = std::atoi(argv[i + 1]);
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: orvane_bench_host --plugin-dir DIR [--port P]\n");
    return 2;
  }
  orvane::gateway::GatewayFormConfig config;
  config.settings = [] {
    TNewsSettings s;
    s.Expire = 0;
    s.Online = false;
    return s;
  };
  config.online = [] { return false; };
  config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
  config.state_file_path = [dir](const std::string& server_key) {
    std::string name = server_key;
    auto colon = name.find(':');
    if (colon != std::string::npos) name.erase(colon, 1);
    return dir + "/Orvane_" + name + ".ini";
  };
  config.plugin_folder = dir + "/";
  orvane::gateway::TOrvaneProtocolForm form(std::move(config));
  if (!form.StartServer(port)) {
    std::fprintf(stderr, "orvane_bench_host: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("ready %d\n", form.ListeningPort());
  std::fflush(stdout);
  // The connections run on the form's own threads; this thread only waits.
  std::string line;
  for (int i = 0; i < 1000000 && std::getline(std::cin, line); ++i) {
    if (line == "quit") break;
  }
  return 0;
}
