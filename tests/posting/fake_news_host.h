// A stand-in for the host functions: one set of compose headers, stored mail
// headers, and a record of every header written and status text shown.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugin/posting/news_host.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting::test {

class FakeNewsHost : public TNewsHost {
 public:
  std::string currentFolder;
  std::string dataFolder;
  std::map<std::string, std::string> compose;               // field (lower case) -> value
  std::map<std::string, std::string> mails;                 // mail identifier -> header block
  std::vector<std::pair<std::string, std::string>> writes;  // in order
  std::vector<std::string> statusTexts;
  std::vector<std::string> mailLookups;

  std::string CurrentFolder() override { return currentFolder; }
  std::string DataFolder() override { return dataFolder; }
  std::string ComposeHeader(plat::WindowHandle, const std::string& field, int bufferSize) override {
    auto it = compose.find(strings::Lower(field));
    if (it == compose.end()) return {};
    return it->second.substr(0, static_cast<std::size_t>(bufferSize - 1));
  }
  void SetComposeHeader(plat::WindowHandle, const std::string& field,
                        const std::string& value) override {
    writes.emplace_back(field, value);
    if (value.empty()) {
      compose.erase(strings::Lower(field));
    } else {
      compose[strings::Lower(field)] = value;
    }
  }
  std::string MailHeader(const std::string& mailId) override {
    mailLookups.push_back(mailId);
    auto it = mails.find(mailId);
    return it == mails.end() ? std::string() : it->second;
  }
  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }

  std::string Get(const std::string& field) const {
    auto it = compose.find(strings::Lower(field));
    return it == compose.end() ? std::string() : it->second;
  }
};

}  // namespace orvane::posting::test
