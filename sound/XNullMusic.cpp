/*
 * Creates the one shared silent service on the first Instance() call.
 */
#include "sound/XNullMusic.h"

namespace Strata {

XNullMusic* XNullMusic::Instance() {
    static XNullMusic music;
    return &music;
}

} // namespace Strata
