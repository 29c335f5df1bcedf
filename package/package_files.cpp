// kestrin_package_files: the files that an installation description makes the
// installer Kestrin copy, read with Kestrin's own reader, for building and
// checking a release package on the build machine.
//
//   kestrin_package_files INF [FOLDER]
//
// Prints the names of PackageFileNames (the [Files] entries, then the read-me
// of every language), one a line, with "/" between folders. Exit code 1, with
// the reason on standard error, when the description is not one Kestrin
// installs ("Invalid inf file") or cannot be read. With FOLDER, each name must
// also be a file below FOLDER: every one that is not is named on standard
// error as "missing: NAME", and the exit code is 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/inf_data.h"
#include "installer/inf_profile.h"
#include "installer/install_paths.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kestrin_package_files INF [FOLDER]\n");
    return kExitUsage;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kestrin_package_files: cannot read %s\n", argv[1]);
    return kExitFailure;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const kestrin::TInfProfile profile(text.str());
  if (!kestrin::ReadInfData(profile, "").IsUsableForInstall()) {
    std::fprintf(stderr, "kestrin_package_files: %s: Invalid inf file\n", argv[1]);
    return kExitFailure;
  }

  int status = 0;
  for (const std::string& entry : kestrin::PackageFileNames(profile)) {
    const std::string name = kestrin::WithSeparators(entry, '/');
    std::printf("%s\n", name.c_str());
    std::error_code ec;
    if (argc == 3 && !std::filesystem::is_regular_file(std::filesystem::path(argv[2]) / name, ec)) {
      std::fprintf(stderr, "missing: %s\n", name.c_str());
      status = kExitFailure;
    }
  }
  return status;
}
