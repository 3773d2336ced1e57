// A music track: the module opens it and decodes the first seconds. Mutated bytes would fail the
// page checksums at once, so every page's checksum is set again before the file is written.
#include "FuzzFile.h"
#include "modules/tunara/OggTrack.h"

#include <ogg/ogg.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The module decodes a track's first seconds in a child process, because the system's decoder
// divides by zero on some damaged files; the game sees the child die and plays silence. Here the
// sanitizer's and the fuzzer's fault handlers would report that expected death as a crash of
// their own, so a forked child gets the default action back for the fault signals. The raw
// system call passes by the sanitizer, which keeps its handlers against sigaction(). Memory
// errors in the child are still caught by the instrumentation and reported.
void DefaultFaultActionsInChild() {
    struct KernelAction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    };
    for (int signal : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) {
        KernelAction action{};
        action.handler = SIG_DFL;
        syscall(SYS_rt_sigaction, signal, &action, nullptr, sizeof action.mask);
    }
}

void SetPageChecksums(std::vector<uint8_t>& bytes) {
    size_t page = 0;
    while (page + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[page], "OggS", 4) != 0) {
            ++page;
            continue;
        }
        const size_t segments = bytes[page + 26];
        if (page + 27 + segments > bytes.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[page + 27 + i];
        if (page + 27 + segments + body > bytes.size()) break;
        ogg_page p;
        p.header = &bytes[page];
        p.header_len = static_cast<long>(27 + segments);
        p.body = &bytes[page] + p.header_len;
        p.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&p);
        page += 27 + segments + body;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pthread_atfork(nullptr, nullptr, &DefaultFaultActionsInChild);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    SetPageChecksums(bytes);
    // A file of its own for every input: the module remembers its verdict per file name, size and
    // time, and two inputs may share the last two.
    static int serial = 0;
    const std::string path = fuzz::WriteInput(bytes.data(), bytes.size(), ".ogg") + std::to_string(++serial);
    std::rename(fuzz::WriteInput(bytes.data(), bytes.size(), ".ogg").c_str(), path.c_str());
    std::string why;
    std::unique_ptr<tunara::OggTrack> track = tunara::OggTrack::Open(path, 22050, &why);
    std::remove(path.c_str());
    if (!track) return 0;
    std::vector<float> out(2 * 4096);
    for (int i = 0; i < 8 && track->Render(out.data(), 4096) > 0; ++i) {
    }
    track->Rewind();
    track->Render(out.data(), 1024);
    return 0;
}
