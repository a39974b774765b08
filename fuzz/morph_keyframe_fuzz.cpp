// Morph keyframe scripts and the INTRO tool: the input is split at its first
// zero byte (at its middle without one) into the two keyframe texts the tool
// reads and merges; what it writes is read back as the tool reads a track: at
// most one keyframe a line, in time order, none of more than 25 entries.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/units/unit_morph.h"

namespace {

constexpr const char* kSeedA = "// speech\r\n0s,mouth_a\r\n1.5s,mouth_e[40]|mouth_o[70\r\n2S,mouth_o|MOUTH_O[20]\r\n";
constexpr const char* kSeedB = "1s,EXsmile\r\n1.25s,EXwink[0]|exbrow[250]\r\n3s,EXfrown|\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string seed = kSeedA;
    seed += '\0';
    seed += kSeedB;
    fuzz::setup(argc, argv, {seed});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t split = zero ? size_t(static_cast<const char*>(zero) - text) : size / 2;
    const size_t rest = zero ? split + 1 : split;
    fuzz::put("A.TXT", text, split);
    fuzz::put("B.TXT", text + rest, size - rest);
    fuzz::attempt([&] {
        std::string a = "A", b = "B";
        char* args[] = {a.data(), b.data()};
        if (run_intro_tool(2, args) != 0) __builtin_trap();
        MorphKeyframeList written;
        written.read_text("INTRO.TXT");
        const std::string image = fuzz::read("INTRO.TXT");
        size_t lines = 0;
        for (size_t at = image.find("\r\n"); at != std::string::npos; at = image.find("\r\n", at + 2)) ++lines;
        if (size_t(written.count()) > lines) __builtin_trap();
        for (i32 i = 1; i <= written.count(); ++i) {
            const MorphKeyframe* k = written.get(i);
            if (k->count < 1 || k->count > MorphKeyframe::kMaxEntries) __builtin_trap();
            if (i > 1 && !(written.get(i - 1)->time < k->time)) __builtin_trap();
        }
    });
    return 0;
}
