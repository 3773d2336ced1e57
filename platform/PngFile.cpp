/*
 * Turns packed 32-bit pixels into 8-bit RGB or RGBA rows and streams them through EncodePng into a
 * temporary file, which is then renamed over the target. Both public functions share one routine
 * and differ only in the alpha flag. Until the rename the target keeps its old content, and each
 * failure after the temporary file is created removes that file.
 */
#include "platform/PngFile.h"

#include "platform/Files.h"
#include "platform/PngEncode.h"

#include <vector>

namespace platform {

namespace {
// A short write counts as a failure, not only an error result.
bool WriteToFile(void* context, const void* data, size_t size) {
    return FileWrite(static_cast<FileHandle>(context), data, static_cast<int64_t>(size)) ==
           static_cast<int64_t>(size);
}

bool Write(const std::string& utf8Name, const uint32_t* pixels, int width, int height, bool alpha,
           std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pixels == nullptr || width <= 0 || height <= 0) return fail("no picture");
    std::string temp, target;
    FileHandle file = CreateReplacement(utf8Name, temp, target);
    if (file == nullptr) return fail("cannot create " + utf8Name);

    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    // Shifts make the result independent of the host's byte order: 0x80FF4020 becomes FF 40 20,
    // followed by 80 when alpha is kept.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rows[i * channels] = static_cast<uint8_t>(pixels[i] >> 16);
        rows[i * channels + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rows[i * channels + 2] = static_cast<uint8_t>(pixels[i]);
        if (alpha) rows[i * channels + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    // The flush is tried only after a complete encode, and its failure also keeps the old target.
    const bool written =
        EncodePng(rows.data(), width, height, static_cast<int>(channels), &WriteToFile, file) &&
        FileFlush(file);
    // Closed on success and failure alike, before the temporary file is removed or renamed.
    FileClose(file);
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
