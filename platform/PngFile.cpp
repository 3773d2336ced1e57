#include "platform/PngFile.h"

#include "platform/Files.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

namespace {
struct WriteState {
    FileHandle file = nullptr;
    bool failed = false;
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (state->failed) return;
    if (FileWrite(state->file, data, static_cast<int64_t>(length)) != static_cast<int64_t>(length))
        state->failed = true;
}

void FlushData(png_structp) {}

bool Write(const std::string& utf8Name, const uint32_t* pixels, int width, int height, bool alpha,
           std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pixels == nullptr || width <= 0 || height <= 0) return fail("no picture");
    std::string temp, target;
    WriteState state;
    state.file = CreateReplacement(utf8Name, temp, target);
    if (state.file == nullptr) return fail("cannot create " + utf8Name);

    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rows[i * channels] = static_cast<uint8_t>(pixels[i] >> 16);
        rows[i * channels + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rows[i * channels + 2] = static_cast<uint8_t>(pixels[i]);
        if (alpha) rows[i * channels + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    std::vector<png_bytep> rowPointers(height);
    for (int y = 0; y < height; ++y)
        rowPointers[y] = rows.data() + static_cast<size_t>(y) * width * channels;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png != nullptr && info != nullptr;
    if (ok) {
        if (setjmp(png_jmpbuf(png))) {
            ok = false;
        } else {
            png_set_write_fn(png, &state, &WriteData, &FlushData);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rowPointers.data());
            png_write_end(png, nullptr);
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool written = ok && !state.failed && FileFlush(state.file);
    FileClose(state.file);
    if (!written) {
        RemoveFile(temp);
        return fail("cannot write " + utf8Name);
    }
    if (!RenameOver(temp, target)) {
        RemoveFile(temp);
        return fail("cannot replace " + utf8Name);
    }
    return true;
}
} // namespace

bool WritePng(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
              std::string* error) {
    return Write(utf8Name, pixels, width, height, false, error);
}

bool WritePngWithAlpha(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
                       std::string* error) {
    return Write(utf8Name, pixels, width, height, true, error);
}

} // namespace platform
