// PNG files on Windows, written by stb_image_write (libstb-dev; libpng has no mingw build).
#include "platform/PngFile.h"

#include "platform/Files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

#include <vector>

namespace platform {

namespace {
// stb's write callback returns nothing, so a short write is remembered in failed and checked once
// the encoder is done.
struct WriteState {
    FileHandle file = nullptr;
    bool failed = false;
};

void WriteData(void* context, void* data, int size) {
    auto* state = static_cast<WriteState*>(context);
    if (state->failed || size <= 0) return;
    if (FileWrite(state->file, data, size) != size) state->failed = true;
}

// The picture goes to the file opened under temp and reaches target only through the rename at the
// end. Each failure after the file is open removes temp, and error may be null.
bool Write(const std::string& utf8Name, const uint32_t* pixels, int width, int height, bool alpha,
           std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pixels == nullptr || width <= 0 || height <= 0 || width > (1 << 15) || height > (1 << 15))
        return fail("no picture");
    std::string temp, target;
    WriteState state;
    state.file = CreateReplacement(utf8Name, temp, target);
    if (state.file == nullptr) return fail("cannot create " + utf8Name);

    const int channels = alpha ? 4 : 3;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // Pixels hold alpha in the top byte, then red, green and blue: 0x80FF4020 becomes FF 40
        // 20, followed by 80 when alpha is kept.
        rows[i * channels] = static_cast<uint8_t>(pixels[i] >> 16);
        rows[i * channels + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rows[i * channels + 2] = static_cast<uint8_t>(pixels[i]);
        if (alpha) rows[i * channels + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    const bool encoded = stbi_write_png_to_func(&WriteData, &state, width, height, channels, rows.data(),
                                                width * channels) != 0;
    const bool written = encoded && !state.failed && FileFlush(state.file);
    // Closing comes before the removal or the rename, since Windows normally refuses both on a
    // file that is still open.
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

// The top byte of each pixel is ignored here, so callers need not fill it.
bool WritePng(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
              std::string* error) {
    return Write(utf8Name, pixels, width, height, false, error);
}

bool WritePngWithAlpha(const std::string& utf8Name, const uint32_t* pixels, int width, int height,
                       std::string* error) {
    return Write(utf8Name, pixels, width, height, true, error);
}

} // namespace platform
