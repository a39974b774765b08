// The height grid with heights, sizes and query positions from the input:
// interpolation anywhere (NaN and infinities included), generation, filters.
// Byte 0 and 1: width and height in cells (0 to 63), byte 2 picks the
// calls; then the points (16-bit, as many as are given), then query floats.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/height_grid.h"
#include "fuzz/fuzz_support.h"

namespace {

// Builds the float from four bytes, lowest first, so 00 00 80 3F gives 1.0. Any bit pattern can
// come out, and missing bytes count as 0.
float take_float(fuzz::Bytes& in) {
    u32 bits = 0;
    for (int i = 0; i < 4; i++) bits |= u32(in.take()) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string header(u8 w, u8 h, u8 mode) { return std::string{char(w), char(h), char(mode)}; }

std::string as_bytes(const std::vector<float>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Needed here because the target below never goes through `attempt`, which would otherwise
    // call it.
    fuzz::init();
    std::string heights;
    // A 4 x 3 grid has 5 x 4 points, one more than its cells each way. The largest value, 19 * 13
    // = 247, still fits the low byte.
    for (int i = 0; i < 5 * 4; i++) heights += std::string{char(i * 13), char(0)};
    const std::vector<float> where = {0.5f, 0.25f, 3.999f, 2.0f, -1.0f, 7.5f, NAN, INFINITY, 1.0f, 1.0f};
    std::vector<std::string> seeds = {
        header(4, 3, 0) + heights + as_bytes(where),
        header(1, 1, 1) + std::string(8, '\1') + as_bytes(where),
        header(9, 17, 6) + as_bytes(where),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

// Runs without `attempt`, so a fatal report is not caught here and ends the run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in{data, size};
    const i32 w = in.take() % 64, h = in.take() % 64;
    const u8 mode = in.take();
    Plasma grid;
    grid.create(w, h, 0);
    const i32 count = (w + 1) * (h + 1);
    // Bit 2 of the mode generates the points instead, and all bytes after the third are then left
    // for the queries.
    const bool fill = !(mode & 4);
    for (i32 i = 0; fill && i < count && in.size >= 2; i++) {
        // Taken in its own statement because two `take` calls in one expression have no fixed
        // order.
        const u8 lo = in.take();
        grid.points[i] = i16(u16(lo | in.take() << 8));
    }
    // Bit 3 picks the variant that keeps the corners, bit 0 is passed on as a flag, and the upper
    // four bits give 0 to 120 in steps of 8.
    if (mode & 4)
        (mode & 8) ? grid.generate_keep_corners(mode & 1, (mode >> 4) * 8, i32(size))
                   : grid.generate(mode & 1, (mode >> 4) * 8, i32(size));
    if (mode & 2) {
        const i32 thresholds[3] = {1, 64, 200};
        i32 counts[3];
        grid.histogram(3, thresholds, counts);
        // The mode byte doubles as a signed offset: 0x02 adds 2, 0xFE gives -2. Both smoothing
        // factors below lie outside 0 to 1.
        grid.offset(i32(i8(mode)));
        grid.smooth_range(20, 220, (mode & 16) ? -0.5f : 1.5f);
    }
    // One query takes eight bytes; a shorter rest is ignored.
    while (in.size >= 8) {
        const float x = take_float(in), y = take_float(in);
        float sx, sy;
        volatile float sink = grid.height_at(x, y, 0) + grid.height_at(x, y, 1) + grid.height_smooth(x, y, &sx, &sy);
        (void)sink;
    }
    Plasma copy;
    copy.init_copy(grid);
    // The copy must match in width and in every 16-bit point, otherwise the trap reports a crash.
    if (copy.width != grid.width || (count && std::memcmp(copy.points, grid.points, size_t(count) * 2) != 0))
        __builtin_trap();
    return 0;
}
