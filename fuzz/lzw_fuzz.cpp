// The LZW coder on hostile code streams, and the packed files built on it
// (a packed saved game expanded in place, a packed archive unpacked). The
// first byte picks the path; the rest is the stream or the file.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/lzw.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/lzw_writer.h"

namespace {

// About 5000 codes: at most some 12 MB expanded.
constexpr size_t kFileLimit = 8192;

// Into a bounded room first: a short stream of codes may stand for hundreds
// of megabytes (LZW's strings grow by one byte per code), which the coder
// refuses once they pass the room. Then counting must agree, and one byte
// less room must be refused.
void expand_stream(const u8* data, size_t size) {
    Lzw coder;
    constexpr i32 room = 1 << 20;
    std::vector<u8> out(room);
    const i32 length = coder.expand_from(data, i32(size), out.data(), room);
    if (length < 0) return;
    if (coder.expand_from(data, i32(size), nullptr, 0) != length) __builtin_trap();
    if (length > 0) {
        std::vector<u8> tight(static_cast<size_t>(length));
        if (coder.expand_from(data, i32(size), tight.data(), length - 1) != -1) __builtin_trap();
    }
}

// Whatever the input, packing and unpacking give it back.
void round_trip(const u8* data, size_t size) {
    Lzw coder;
    const i32 bits = coder.compressed_size(data, i32(size));
    std::vector<u8> packed(size_t((bits + 7) / 8));
    if (coder.compress_to(data, i32(size), packed.data(), i32(packed.size())) != bits) __builtin_trap();
    std::vector<u8> out(size + 1);
    const i32 got = coder.expand_from(packed.data(), i32(packed.size()), out.data(), i32(size));
    if (got != i32(size) || (size && std::memcmp(out.data(), data, size) != 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string text = "TOBEORNOTTOBEORTOBEORNOT#TOBEORNOTTOBEORTOBEORNOT";
    std::string wide;
    for (int i = 0; i < 3000; i++) wide.push_back(char((i * 7) ^ (i >> 3)));
    // Enough codes that the table fills and starts again.
    std::string noise;
    u32 state = 12345;
    for (int i = 0; i < 90000; i++) {
        state = state * 1103515245u + 12345u;
        noise.push_back(char(state >> 24));
    }
    const std::string packed = datagen::lzw_pack(text);
    std::vector<std::string> seeds = {
        std::string(1, '\0') + packed,
        std::string(1, '\2') + datagen::lzw_pack(wide),
        std::string(1, '\0') + datagen::lzw_pack(noise),
        std::string(1, '\4') + text,
        std::string(1, '\1') + packed,
        std::string(1, '\3') + datagen::lzw_archive_image({{"", "A.TXT", text}, {"SUB\\", "B.BIN", wide}}),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    const u8* body = data + 1;
    const size_t n = size - 1;
    // An exact copy, so a read past the stream shows.
    std::vector<u8> block(body, body + n);
    switch (mode % 5) {
    case 0:
    case 2: expand_stream(block.data(), n); break;
    // The packed files are expanded in full: kept short, as above.
    case 1:
        if (n > kFileLimit) break;
        fuzz::attempt([&] {
            fuzz::put("SAVE\\GAME.SAV.LZW", body, n);
            LzwFile packed;
            packed.expand_file("SAVE\\GAME.SAV.LZW");
        });
        break;
    case 3:
        if (n > kFileLimit) break;
        fuzz::attempt([&] {
            fuzz::put("PACK.ARC", body, n);
            LzwFile archive;
            archive.unpack_archive("PACK.ARC");
        });
        break;
    case 4:
        if (n <= 4096) round_trip(block.data(), n);
        break;
    }
    return 0;
}
