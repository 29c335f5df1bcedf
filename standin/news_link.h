// "link URL": a news link opened somewhere on the system. As the system's
// rundll32 would from a process of its own, the plug-in's NewsProtocolHandler
// export is called on another thread, which finds the host's window and hands
// the link over; the user-interface thread keeps handling its messages
// meanwhile and opens the link once the hand-over has been posted.
#pragma once

#include <string>

namespace standin {

class Host;

void OpenNewsLink(Host& host, const std::string& url);

}  // namespace standin
