// Whole POP3 dialogues of the gateway against an NNTP server that answers
// with the input's bytes: collection (GROUP, overview lines), message
// retrieval into the mail form, and the state file the dialogue ends with.
//
// The input: the state file, a line "--", then lines "P <command>" (a POP3
// command line from the mail client) and "N <line>" (the next line the NNTP
// server sends, whatever was asked). When the server has nothing more to say
// it has hung up.
#include <deque>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_support.h"
#include "plugin/gateway/pop_server_client.h"
#include "plugin/settings/mymemini.h"
#include "tests/gateway_server/fake_gateway.h"

using namespace orvane::gateway;
namespace fs = std::filesystem;

namespace {

class StreamedNntp : public PopNntpSession {
 public:
  StreamedNntp(std::deque<std::string>& lines, std::function<void()> disconnected)
      : lines_(lines), disconnected_(std::move(disconnected)) {}
  ~StreamedNntp() override { Drop(); }

  bool Connected() const override { return connected_; }
  void SendCommand(const std::string&, std::string& reply) override {
    reply.clear();
    if (connected_) Next(reply);
  }
  bool ReadLine(std::string& line) override {
    line.clear();
    return connected_ && Next(line);
  }
  bool ReadData(std::string& data) override { return ReadLine(data); }
  void Quit() override { Drop(); }
  std::string Host() const override { return host_; }
  int Port() const override { return port_; }
  void SetAccount(const std::string& user, const std::string& host, int port) override {
    user_ = user, host_ = host, port_ = port;
  }
  void SetPassword(const std::string& password) override { password_ = password; }
  const std::string& UserName() const override { return user_; }
  const std::string& Password() const override { return password_; }
  bool Login() override {
    connected_ = !lines_.empty();
    return connected_;
  }
  void Cancel() override {}

 private:
  bool Next(std::string& line) {
    if (lines_.empty()) {
      Drop();
      return false;
    }
    line = lines_.front() + "\r\n";
    lines_.pop_front();
    return true;
  }
  void Drop() {
    if (!connected_) return;
    connected_ = false;
    if (disconnected_) disconnected_();
  }
  std::deque<std::string>& lines_;
  std::function<void()> disconnected_;
  bool connected_ = false;
  std::string user_, host_, password_;
  int port_ = 119;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [state, dialogue] = orvane::fuzz::SplitAt(orvane::fuzz::AsText(data, size), "--");
  const fs::path folder = orvane::fuzz::ScratchFolder::Path() / "gateway";
  fs::remove_all(folder);
  fs::create_directories(folder);
  testing::FakeHost host(folder);
  host.settings.Expire = 3;
  const std::string state_path = host.StateFilePath("srv:119");
  std::ofstream(state_path, std::ios::binary) << state;

  std::deque<std::string> nntp;
  std::vector<std::string> pop;
  std::string_view rest = dialogue;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with("P ")) pop.emplace_back(line.substr(2));
    if (line.starts_with("N ")) nntp.emplace_back(line.substr(2));
  }

  testing::FakeTransport transport;
  {
    TPopServerClient client(
        host, transport,
        [&nntp](int, std::function<void(const std::string&)>, std::function<void()> dropped) {
          return std::make_unique<StreamedNntp>(nntp, std::move(dropped));
        });
    client.Greet();
    for (const std::string& line : pop) {
      client.HandleLine(line + "\r\n");
      const std::string sent = transport.Take();
      // Whatever the server said, the client gets whole lines.
      if (!sent.empty()) ORVANE_FUZZ_CHECK(sent.ends_with("\r\n"));
    }
    client.HangUp();
  }
  // The state files (the user named may be any server) read back, and
  // nothing was left beside them but group files.
  if (fs::exists(state_path)) TMyMemIniFile check(state_path);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const bool known =
        (name.starts_with("Orvane_") && name.ends_with(".ini")) || name.ends_with(".group");
    if (!known) std::fprintf(stderr, "left in the folder: %s\n", name.c_str());
    ORVANE_FUZZ_CHECK(known);
  }
  return 0;
}
