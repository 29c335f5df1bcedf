// One POP3 poll as a mail client performs it: USER, PASS, STAT, LIST, UIDL,
// then RETR and DELE for each message whose UIDL is not yet known, QUIT.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "standin/line_connection.h"
#include "standin/status.h"

namespace standin {

struct Pop3Login {
  std::string user;
  std::string password;
};

// One retrieved message.
struct Pop3Message {
  int number = 0;
  std::string uidl;  // empty when the server listed none for it
  std::string text;  // the mail text, lines ending in CR LF, dots unstuffed
};

struct Pop3Outcome {
  int listed = 0;    // messages the server listed
  int skipped = 0;   // listed messages whose UIDL was known
  int received = 0;  // messages retrieved and stored
};

class Pop3Client {
 public:
  // Keeps the received message; the message is deleted on the server only
  // when this returns ok.
  using StoreFn = std::function<Status(const Pop3Message&)>;
  // Sees each protocol line, ">" for sent and "<" for received, the password
  // masked.
  using TraceFn = std::function<void(std::string_view direction, std::string_view line)>;

  Pop3Client(LineConnection* connection, TraceFn trace = {});

  // Runs the poll. `knownUidls` are skipped. Stops at the first failure (an
  // "-ERR" reply, a lost connection, a store error), sending QUIT when the
  // connection still stands; messages stored before stay stored.
  Status Poll(const Pop3Login& login, const std::set<std::string>& knownUidls, const StoreFn& store,
              Pop3Outcome* outcome);

 private:
  Status Command(std::string_view line, std::string* reply);
  Status ReadMultiLine(std::vector<std::string>* lines);
  Status ReadReply(std::string_view command, std::string* reply);

  LineConnection* connection_;
  TraceFn trace_;
};

}  // namespace standin
