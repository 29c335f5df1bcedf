// velmo-standin: plays the mail client that hosts the plug-in.
//
//   velmo-standin --data DIR [--plugin PATH]
//
// Without --plugin the host loads the plug-in library it finds in
// DIR/PlugIns, as the mail client does; with none there it runs alone.
// Commands are read from standard input and events reported on standard
// output; see standin/README.md.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin/console_input.h"
#include "standin/host.h"
#include "standin/output.h"
#include "standin/plugin_folder.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: velmo-standin --data DIR [--plugin PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  standin::Host::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      options.dataFolder = argv[++i];
    } else if (arg == "--plugin" && i + 1 < argc) {
      options.pluginPath = argv[++i];
    } else {
      return Usage();
    }
  }
  if (options.dataFolder.empty()) return Usage();

  standin::Output output;
  if (options.pluginPath.empty()) {
    // This host binds the callbacks of one plug-in; it does not choose
    // among several.
    const std::vector<std::string> found =
        standin::FindPlugInLibraries(options.dataFolder, standin::PlugInLibraryExtension());
    if (found.size() > 1) {
      std::string names;
      for (const std::string& path : found) names += (names.empty() ? "" : ", ") + path;
      output.Line("error several plug-in libraries: " + names);
      std::fprintf(stderr,
                   "velmo-standin: several plug-in libraries (%s); name one with --plugin\n",
                   names.c_str());
      return 1;
    }
    if (!found.empty()) options.pluginPath = found.front();
  }
  standin::Host host(options, &output);
  standin::ConsoleInput console;
  const bool reading = console.Start([&host](std::string line) { host.PostInput(std::move(line)); },
                                     [&host](std::string reason) {
                                       if (reason == "eof") {
                                         host.PostInput("quit");
                                       } else {
                                         host.PostAbort();
                                       }
                                     });
  if (!reading) {
    std::fprintf(stderr, "velmo-standin: cannot read standard input\n");
    return 1;
  }
  standin::Status s = host.Start();
  if (!s.ok()) {
    output.Line("error " + s.message());
    std::fprintf(stderr, "velmo-standin: %s\n", s.message().c_str());
    return 1;
  }
  return host.Run();
}
