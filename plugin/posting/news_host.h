// TNewsHost: the host functions that compose set-up and posting use. The
// frame implements it over the bound host API (TVelmoNewsHost); tests pass a stand-in.
// All calls run on the host's user-interface thread.
#pragma once

#include <string>

#include "platform/types.h"

namespace orvane::posting {

class TNewsHost {
 public:
  virtual ~TNewsHost() = default;

  // Identifier of the current folder (relative to the data folder).
  virtual std::string CurrentFolder() = 0;
  // The host's data folder, ending in the path separator.
  virtual std::string DataFolder() = 0;
  // One header of a compose window, read into a buffer of `bufferSize`
  // bytes (so at most bufferSize - 1 characters); "" when absent.
  virtual std::string ComposeHeader(plat::WindowHandle compose, const std::string& field,
                                    int bufferSize) = 0;
  // Sets a header of a compose window; the empty value removes it.
  virtual void SetComposeHeader(plat::WindowHandle compose, const std::string& field,
                                const std::string& value) = 0;
  // The header block of a stored message by its mail identifier; "" when
  // there is no such message.
  virtual std::string MailHeader(const std::string& mailId) = 0;
  // Shows a text in the host's status bar.
  virtual void SetStatusText(const std::string& text) = 0;
};

}  // namespace orvane::posting
