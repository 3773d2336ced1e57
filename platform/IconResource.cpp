#include "platform/IconResource.h"

#include <vector>

namespace platform {

namespace {
// Made on first use, so registrations from any translation unit's start-up find it ready.
std::vector<IconResource>& Icons() {
    static std::vector<IconResource> icons;
    return icons;
}
} // namespace

IconRegistration::IconRegistration(int id, int width, int height, const uint32_t* argb) {
    Icons().push_back(IconResource{id, width, height, argb});
}

const IconResource* FindIconResource(int id) {
    for (const IconResource& icon : Icons())
        if (icon.id == id) return &icon;
    return nullptr;
}

} // namespace platform
