// StateSection: the one section (named by the server key) of a per-server
// state file, as the collection and DELE see it. The POP3 connection adapts
// its TMyMemIniFile to it.
#pragma once

#include <string>
#include <vector>

namespace orvane::gateway {

class StateSection {
 public:
  virtual ~StateSection() = default;

  // True while the connection still holds the file open. Keys must not be
  // read or written once it is false.
  virtual bool IsOpen() const = 0;

  // The names of every key of the section, in file order.
  virtual std::vector<std::string> KeyNames() const = 0;

  // The value of a key; `fallback` when the key is absent.
  virtual std::string ReadString(const std::string& key, const std::string& fallback) const = 0;

  // Sets a key (in memory until the owner saves the file).
  virtual void WriteString(const std::string& key, const std::string& value) = 0;

  // Removes a key; nothing when it is absent.
  virtual void DeleteKey(const std::string& key) = 0;
};

}  // namespace orvane::gateway
