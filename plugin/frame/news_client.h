// Registering the plug-in as the system's handler of news: and nntp: links
// (under "\SOFTWARE\Clients\News" of the local machine), from the
// preferences dialog's button. Pressing the button registers the plug-in
// when it is not registered, and removes the registration when it is, each
// after asking.
#pragma once

#include <string>

#include "platform/types.h"

namespace orvane {

// The key of the registration.
inline constexpr const char* kNewsClientKey = "\\SOFTWARE\\Clients\\News\\Velmo Ver.2 with Orvane";

bool NewsClientRegistered();

// The button's caption: remove the registration when there is one, else
// register.
std::string NewsClientButtonCaption();

// The button's action, with its questions and messages owned by `owner`. A
// registration that the system refuses (no rights to the key) is undone as
// far as it went and reported; it never counts as done. Returns the caption
// the button gets afterwards.
std::string ToggleNewsClientRegistration(plat::WindowHandle owner);

}  // namespace orvane
