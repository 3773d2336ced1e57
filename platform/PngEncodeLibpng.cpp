// PNG encoding through libpng.
#include "platform/PngEncode.h"

#include <png.h>

#include <vector>

namespace platform {

namespace {
// Raises no libpng error itself; EncodePng looks at state.failed once encoding is over.
void WriteData(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngSinkState*>(png_get_io_ptr(png))->Write(data, length);
}

// Must exist although it does nothing: given a null flush function, libpng installs its own, which
// treats the io pointer as a FILE.
void FlushData(png_structp) {}
} // namespace

bool EncodePng(const uint8_t* rows, int width, int height, int channels, PngSink sink, void* context) {
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    // Rows are packed without padding: at width 10 with 3 channels, row 2 starts at byte 60.
    for (int y = 0; y < height; ++y)
        rowPointers[y] = const_cast<png_bytep>(rows) + static_cast<size_t>(y) * width * channels;
    PngSinkState state{sink, context};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png != nullptr && info != nullptr;
    if (ok) {
        // libpng reports an error by jumping back here with a non-zero value. The vector and the
        // sink state are built before this point, so the jump skips no destructors.
        if (setjmp(png_jmpbuf(png))) {
            ok = false;
        } else {
            png_set_write_fn(png, &state, &WriteData, &FlushData);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rowPointers.data());
            png_write_end(png, nullptr);
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok && !state.failed;
}

} // namespace platform
