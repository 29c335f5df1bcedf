// The count behind LiveSocketCount (platform/net.h): every backend call that
// opens a system socket counts it here, every close uncounts it.
#pragma once

namespace plat::net {

void CountSocketOpened();
void CountSocketClosed();

}  // namespace plat::net
