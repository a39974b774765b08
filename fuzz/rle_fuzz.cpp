// Escape-byte run-length unpacking from memory, from a file and from a
// stream, on hostile packed bytes. The first byte is the escape, the second
// the room given (times 16); the rest is the packed data.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/base/rle.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/rle_writer.h"

namespace {

// Traps when the unpacker's results from memory, file and stream disagree, or when it goes past
// the room it was given. The memory result is the reference: the other two readers must return the
// same count, and the file reader must also give the same bytes. Output of at least one byte is
// then packed with the same escape and unpacked again, which must restore it.
constexpr const char* kPath = "MAPS\\GRID.RLE";

std::string seed(u8 escape, u8 room, const std::string& data) {
    return std::string(1, char(escape)) + std::string(1, char(room)) + datagen::rle_pack(data, escape);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string grid =
        datagen::rle_grid(40, 30, [](int x, int y) { return (x / 7 + y / 5) % 3 == 0 ? 0xFF : x % 4; });
    // The second seed packs 40 + 6 + 300 = 346 bytes but gives room for only 3 * 16 = 48, so its
    // data is larger than the output.
    std::vector<std::string> seeds = {
        seed(0xFF, 80, grid),
        seed(0x00, 3, std::string(40, '\0') + "abcabc" + std::string(300, 'q')),
        seed(0x41, 1, "AAAAxyzA"),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const u8 escape = data[0];
    const i32 room = i32(data[1]) * 16;
    std::vector<u8> packed(data + 2, data + size);
    const i32 n = i32(packed.size());
    std::vector<u8> out(size_t(room) + 1);
    // A guard byte just past the room the unpacker is told about. It also keeps the buffer
    // non-empty when the room byte is 0.
    out[size_t(room)] = 0xA5;

    i32 consumed = -1;
    const i32 got = RunLength::unpack(packed.data(), n, out.data(), room, escape, &consumed);
    // The -1 set above makes this trap if unpack returns without reporting what it consumed, even
    // when its result is negative.
    if (got > room || consumed < 0 || consumed > n || out[size_t(room)] != 0xA5) __builtin_trap();

    // The same bytes from a file and through a memory stream must agree.
    fuzz::attempt([&] {
        fuzz::put(kPath, packed.data(), packed.size());
        File file;
        file.open(kPath, true, false);
        std::vector<u8> from_file(size_t(room) + 1);
        const i32 file_got = RunLength::unpack_from_file(file, from_file.data(), room, escape);
        if (file_got != got) __builtin_trap();
        if (got > 0 && std::memcmp(from_file.data(), out.data(), size_t(got)) != 0) __builtin_trap();
        // The file position is compared only for a result of 0 or more; after a negative one just
        // the return values must match.
        if (got >= 0 && i32(file.tell()) != consumed) __builtin_trap();
        file.close();

        FileMem stream;
        stream.open_mem(packed.data(), n, true, false);
        std::vector<u8> from_stream(size_t(room) + 1);
        if (RunLength::unpack_from_stream(stream, from_stream.data(), room, escape) != got) __builtin_trap();
        stream.release();
    });

    // Repacking what came out gives it back.
    if (got > 0) {
        // The buffer has exactly the predicted size, so the prediction and the packer must agree
        // to the byte.
        const i32 packed_size = RunLength::packed_size(out.data(), got, escape);
        std::vector<u8> again(static_cast<size_t>(packed_size));
        if (RunLength::pack(out.data(), got, again.data(), packed_size, escape) != packed_size) __builtin_trap();
        std::vector<u8> back(static_cast<size_t>(got));
        if (RunLength::unpack(again.data(), packed_size, back.data(), got, escape, nullptr) != got ||
            std::memcmp(back.data(), out.data(), size_t(got)) != 0)
            __builtin_trap();
    }
    return 0;
}
