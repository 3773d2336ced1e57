#include "platform/AudioOut.h"
#include "platform/Desktop.h"
#include "platform/Platform.h"
#include "platform/ProcessVariable.h"

#include <cstdlib>
#include <cstring>

namespace platform {

AudioOut& GetAudioOut() {
    if (CurrentBackend() == Backend::Headless) {
        // Tell modules with their own copy of this layer (the music module) to stay silent too.
        SetProcessVariable("VANTOR_AUDIO", "headless");
        return GetHeadlessAudioOut();
    }
    const char* forced = std::getenv("VANTOR_AUDIO");
    if (forced && std::strcmp(forced, "headless") == 0) return GetHeadlessAudioOut();
    return DesktopAudioOut();
}

} // namespace platform
