#pragma once
// The PNG encoder behind WritePng: libpng on Linux, stb_image_write on Windows.

#include <cstddef>
#include <cstdint>

namespace platform {

// Receives the encoded bytes in order; false stops the encoding.
using PngSink = bool (*)(void* context, const void* data, size_t size);

// What an encoder's write callback passes on to the sink; after the sink failed once, nothing more.
struct PngSinkState {
    PngSink sink;
    void* context;
    bool failed = false;

    void Write(const void* data, size_t size) {
        if (!failed && !sink(context, data, size)) failed = true;
    }
};

// Encodes `height` rows of `width` pixels of `channels` bytes (3: RGB, 4: RGBA), packed without
// padding, as an 8-bit PNG. False when the encoder or the sink failed.
bool EncodePng(const uint8_t* rows, int width, int height, int channels, PngSink sink, void* context);

} // namespace platform
