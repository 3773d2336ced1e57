// PNG encoding on Windows through stb_image_write (libstb-dev; libpng has no mingw build).
#include "platform/PngEncode.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace platform {

namespace {
void WriteData(void* context, void* data, int size) {
    if (size > 0) static_cast<PngSinkState*>(context)->Write(data, static_cast<size_t>(size));
}
} // namespace

bool EncodePng(const uint8_t* rows, int width, int height, int channels, PngSink sink, void* context) {
    // stb keeps the stride and the filtered rows in ints.
    if (width > (1 << 15) || height > (1 << 15)) return false;
    PngSinkState state{sink, context};
    const bool encoded =
        stbi_write_png_to_func(&WriteData, &state, width, height, channels, rows, width * channels) != 0;
    return encoded && !state.failed;
}

} // namespace platform
