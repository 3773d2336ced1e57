// The page's files that come after the first frame (the music): pre.js keeps the ones still on
// their way in Module.lateContent, by their path in the program's file system.
#include "platform/Files.h"
#include "platform/LateContent.h"

#include <emscripten.h>

EM_JS(int, vantor_late_content_arriving, (const char* path), {
    var late = Module['lateContent'];
    return late && late[UTF8ToString(path)] ? 1 : 0;
});

namespace platform {

bool LateContentArriving(const std::string& path) {
    return vantor_late_content_arriving(NativePath(path).c_str()) != 0;
}

} // namespace platform
