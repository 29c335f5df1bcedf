// The posting hooks the plug-in frame calls from its exported callbacks. Each
// gathers a TPostingContext from the main object and the bound host API and
// does nothing (returning the neutral value) while there is no main object or
// no bound host. They run on the host's user-interface thread.
#pragma once

#include "platform/types.h"

namespace orvane::posting {

// VMC_OnOpenCompose: compose set-up and guard (SetUpNewsCompose).
void OnOpenComposeNews(plat::WindowHandle compose, int composeMode);

// VMC_OnOutgoing: the outbox check (CheckOutgoingNews).
void OnOutgoingNews(plat::WindowHandle compose, int mode);

// VMC_OnSend: 0 when `mailText` is no news message (or null, or the plug-in
// is not started), -2 when it was posted, -1 when posting failed.
int OnSendNews(const char* mailText);

}  // namespace orvane::posting
