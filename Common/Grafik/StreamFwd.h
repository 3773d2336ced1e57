#pragma once
// Forward declarations of the stream classes the graphics file code reads and writes.

namespace Nuvo::IO {
class IIOStream;
class FileStream;
} // namespace Nuvo::IO
