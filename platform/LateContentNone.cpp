// The desktop's content is all there when the program starts.
#include "platform/LateContent.h"

namespace platform {

bool LateContentArriving(const std::string&) {
    return false;
}

} // namespace platform
