// The frame's side of the posting road: the entries the exported callbacks
// call for compose set-up, the outbox check and sending. Each gathers a
// posting::TPostingContext from the main object and the bound host API
// (TVelmoNewsHost) and hands it to the posting code; it does nothing
// (returning the neutral value) while there is no main object or no bound
// host. They run on the host's user-interface thread. They keep the posting
// namespace, the road they enter.
#pragma once

#include <string_view>
#include "platform/types.h"

namespace orvane::posting {

// VMC_OnOpenCompose: compose set-up and guard (SetUpNewsCompose).
void OnOpenComposeNews(plat::WindowHandle compose, int composeMode);

// VMC_OnOutgoing: the outbox check (CheckOutgoingNews).
void OnOutgoingNews(plat::WindowHandle compose, int mode);

// VMC_OnSend: 0 when `mailText` is no news message (or null, or the plug-in
// is not started), -2 when it was posted, -1 when posting failed.
int OnSendNews(const char* mailText);

// A message a command built (the cancel of an article): converted and posted
// as the send road does it. False when it was not posted; the posting road
// has shown why.
bool PostCommandMessage(std::string_view mailText);

}  // namespace orvane::posting
