/*
 * Formats a message once, cut at 1023 characters, then gives the same text to Warning and to
 * stderr.
 */
#include "framework/ContentWarning.h"

#include "framework/Debug.h"

#include <cstdarg>
#include <cstdio>

void ContentWarning(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Warning("%s", text);
    std::fprintf(stderr, "vantor: warning: %s\n", text);
}
