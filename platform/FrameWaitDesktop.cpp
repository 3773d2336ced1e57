#include "platform/FrameWait.h"

namespace platform {

// A desktop loop paces itself (frame cap, vertical sync): nothing to wait for here.
void WaitForNextFrame() {}

} // namespace platform
