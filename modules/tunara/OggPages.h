#pragma once
// A check of an Ogg file's page structure without libogg: every page must begin with the capture
// pattern, be complete and carry a correct checksum, and the last page must end the stream.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tunara {

// True when `data` is a sequence of intact Ogg pages whose last one ends the stream; otherwise
// false with the reason in *why (the same reasons the libogg-based check gives).
bool CheckOggPages(const uint8_t* data, size_t size, std::string* why);

} // namespace tunara
