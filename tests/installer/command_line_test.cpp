// The installer's command line: the uninstall switch and the two forms of
// the description file's name.
#include "installer/command_line.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(InstallerCommandLine, Table) {
  struct Case {
    std::string_view arguments;
    bool uninstall;
    std::string_view infFile;
  };
  const Case cases[] = {
      {"Orvane.inf", false, "Orvane.inf"},
      {"  Orvane.inf extra", false, "Orvane.inf"},
      {"/u Orvane.inf", true, "Orvane.inf"},
      {"/U   Orvane.inf", true, "Orvane.inf"},
      {"/u\t\"C:\\Program Files\\V2\\PlugIns\\Orvane.inf\"", true,
       "C:\\Program Files\\V2\\PlugIns\\Orvane.inf"},
      {"\"my pkg\\Orvane.inf\" trailing", false, "my pkg\\Orvane.inf"},
      {"\"unclosed name.inf", false, "unclosed name.inf"},
      {"Orvane.inf\x01more", false, "Orvane.inf"},
      {"caf\xc3\xa9.inf", false, "caf\xc3\xa9.inf"},  // bytes above 0x7F belong to the name
      {"/uninstall.inf", false, "/uninstall.inf"},    // "/u" must stand alone
      {"/u", true, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    const TKestrinCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.uninstall, c.uninstall) << c.arguments;
    EXPECT_EQ(parsed.infFile, c.infFile) << c.arguments;
  }
}

}  // namespace
}  // namespace kestrin
