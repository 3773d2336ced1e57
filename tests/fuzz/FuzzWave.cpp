// A WAV file as the sound service reads it.
#include "framework/Debug.h"
#include "sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    Strata::MemoryWaveSource source(data, size);
    Strata::WaveFormat format;
    std::shared_ptr<Strata::SoundBuffer> buffer;
    std::string detail;
    Strata::ReadWave(source, format, buffer, &detail);
    return 0;
}
