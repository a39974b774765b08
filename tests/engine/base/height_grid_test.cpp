/*
 * Exercises the run-length coder and the Plasma height grid against hand-worked values and, for
 * the coder, against a second packer from the data tools. The packing helpers use buffers of the
 * exact size, so the sizing call, the packer and the unpackers check one another. The same packed
 * bytes then go through memory, a memory stream and a file, and truncated or cramped input has to
 * give -1. The grid tests fill points from simple formulas whose heights and slopes are known
 * exactly, then cover copying, seeded generation and the filters.
 */
#include "engine/base/height_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/base/rle.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/rle_writer.h"

namespace {

using namespace std::string_literals;

// ---- Run-length coding ----

std::string engine_pack(const std::string& data, u8 escape) {
    // Packing takes two calls: packed_size gives the length including the end pair, and pack must
    // then fill a block of just that length and return the same number.
    i32 n = RunLength::packed_size(data.data(), i32(data.size()), escape);
    std::vector<u8> out(static_cast<size_t>(n));
    EXPECT_EQ(RunLength::pack(data.data(), i32(data.size()), out.data(), n, escape), n);
    return std::string(out.begin(), out.end());
}

// Unpacks from an exact copy of the packed bytes into a block of exactly
// `room` bytes, so the sanitizer sees any access past either.
i32 engine_unpack(const std::string& packed, i32 room, u8 escape, std::string* out, i32* consumed = nullptr) {
    std::vector<u8> in(packed.begin(), packed.end());
    std::vector<u8> buffer(static_cast<size_t>(room));
    i32 n = RunLength::unpack(in.data(), i32(in.size()), buffer.data(), room, escape, consumed);
    if (out && n >= 0) *out = std::string(buffer.begin(), buffer.begin() + n);
    return n;
}

// The stream variant is given no input length, so only the end pair or the end of the stream can
// stop it. That is why it is tested both with trailing bytes and with cut data.
i32 stream_unpack(const std::string& packed, i32 room, u8 escape, std::string* out) {
    std::vector<u8> in(packed.begin(), packed.end());
    FileMem stream;
    stream.open_mem(in.data(), i32(in.size()), true, false);
    std::vector<u8> buffer(static_cast<size_t>(room));
    i32 n = RunLength::unpack_from_stream(stream, buffer.data(), room, escape);
    if (out && n >= 0) *out = std::string(buffer.begin(), buffer.begin() + n);
    return n;
}

// A run is stored as escape, count, value, and the stream ends with escape, 0. Four 1s become FF
// 04 01, while a pair of 2s stays literal. An escape byte in the data is always written as a run,
// even when it occurs once (FF 01 FF). A count holds at most 255, so 300 sevens split into 255 +
// 45 (2D), and 256 q's leave a run of one.
TEST(RunLength, HandComputedFixtures) {
    const struct {
        std::string data;
        std::string packed;
    } cases[] = {
        {"\1\1\1\1\2\2\3"s, "\xFF\x04\x01\x02\x02\x03\xFF\x00"s},
        {"\xFF"s, "\xFF\x01\xFF\xFF\x00"s},
        {std::string(300, '\7'), "\xFF\xFF\x07\xFF\x2D\x07\xFF\x00"s},
        {""s, "\xFF\x00"s},
        {std::string(256, 'q'),
         "\xFF\xFF"
         "q\xFF\x01q\xFF\x00"s},
        {"ab\xFF\xFF"s, "ab\xFF\x02\xFF\xFF\x00"s},
    };
    for (const auto& c : cases) {
        // Only the first eight bytes are printed, which keeps the trace short for the 300-byte
        // case.
        SCOPED_TRACE(testing::PrintToString(c.data.substr(0, 8)));
        const std::string& packed = c.packed;
        EXPECT_EQ(RunLength::packed_size(c.data.data(), i32(c.data.size()), 0xFF), i32(packed.size()));
        EXPECT_TRUE(engine_pack(c.data, 0xFF) == packed);
        EXPECT_TRUE(datagen::rle_pack(c.data) == packed);
        std::string back;
        i32 consumed = 0;
        EXPECT_EQ(engine_unpack(packed, i32(c.data.size()), 0xFF, &back, &consumed), i32(c.data.size()));
        EXPECT_TRUE(back == c.data);
        // The consumed count includes the two bytes of the end pair.
        EXPECT_EQ(consumed, i32(packed.size()));
    }
}

TEST(RunLength, RoundTripsThroughMemoryStreamsAndFiles) {
    // The fixed seed makes the noise, and so any failure, repeatable.
    std::mt19937 gen(5);
    // A grid of city cells: long runs of a few values, the escape among them.
    std::string grid = datagen::rle_grid(200, 150, [&](int x, int y) {
        // Blocks of the escape value alternate with bands 20 columns wide. Roughly one of the
        // other points in fifty is replaced by a random byte, which breaks up the runs.
        return (x / 37 + y / 11) % 3 == 0 ? 0xFF : (gen() % 50 == 0 ? int(gen() & 0xFF) : (x / 20) * 7);
    });
    // The lengths sit around multiples of the 255 limit: 510 is two full runs, 511 leaves one byte
    // over, and 600 is 255 + 255 + 90. Both 0xFF and 'r' serve as the escape below, so long runs
    // of the escape itself are covered too.
    for (int run : {254, 255, 256, 257, 510, 511, 600})
        grid += std::string(size_t(run), '\xFF') + std::string(size_t(run), 'r');

    // Each of these escapes occurs in the data: 0x00 is the value of the first 20 columns wherever
    // neither the 0xFF blocks nor the noise replace it.
    for (u8 escape : {u8(0xFF), u8(0x00), u8('r')}) {
        SCOPED_TRACE(int(escape));
        std::string packed = datagen::rle_pack(grid, escape);
        EXPECT_TRUE(engine_pack(grid, escape) == packed);
        std::string back;
        EXPECT_EQ(engine_unpack(packed, i32(grid.size()), escape, &back), i32(grid.size()));
        EXPECT_TRUE(back == grid);
        // The extra bytes show that the reader stops at the end pair and does not run on to the
        // end of the stream.
        EXPECT_EQ(stream_unpack(packed + "after", i32(grid.size()), escape, &back), i32(grid.size()));
        EXPECT_TRUE(back == grid);
    }

    TempDir dir;
    File out;
    out.create(dir.file("grid.bin").c_str(), true, false);
    i32 size = RunLength::pack_to_file(grid.data(), i32(grid.size()), out, 0xFF);
    EXPECT_EQ(size, i32(datagen::rle_pack(grid).size()));
    // Bytes after the coded data give the reader something to overrun, so the position check at
    // the end of the test has meaning.
    out.write("tail", 4);
    out.close();
    File in;
    in.open(dir.file("grid.bin").c_str(), true, false);
    std::vector<u8> buffer(grid.size());
    EXPECT_EQ(RunLength::unpack_from_file(in, buffer.data(), i32(buffer.size()), 0xFF), i32(grid.size()));
    EXPECT_TRUE(std::string(buffer.begin(), buffer.end()) == grid);
    EXPECT_EQ(in.tell(), u32(size));  // just after the end pair
}

TEST(RunLength, TruncatedOrOversizedDataIsRejected) {
    // This packs to 20 bytes: a run of 40, two literals, a lone escape, a literal, the 300 escapes
    // as 255 + 45, three literals and the end pair. The cuts below therefore fall inside every
    // kind of item.
    const std::string data = std::string(40, 'a') + "xy\xFFz" + std::string(300, '\xFF') + "end";
    const std::string packed = datagen::rle_pack(data);
    const i32 room = i32(data.size());
    // Every cut, including right after an escape byte and after a count.
    for (size_t len = 0; len < packed.size(); len++) {
        SCOPED_TRACE(len);
        std::string cut = packed.substr(0, len);
        EXPECT_EQ(engine_unpack(cut, room, 0xFF, nullptr), -1);
        EXPECT_EQ(stream_unpack(cut, room, 0xFF, nullptr), -1);
    }
    // Here the escape is the very last byte, so the count that should follow is missing.
    EXPECT_EQ(stream_unpack("ab\xFF", room, 0xFF, nullptr), -1);

    // Less room than the data needs: refused, nothing written past the room.
    for (i32 small : {0, 1, 39, 40, room - 1}) {
        // With room for 39 the first run is one byte too long. With 40 it fits exactly and the
        // next literal fails, and with room - 1 only the final 'd' has no place.
        SCOPED_TRACE(small);
        EXPECT_EQ(engine_unpack(packed, small, 0xFF, nullptr), -1);
        EXPECT_EQ(stream_unpack(packed, small, 0xFF, nullptr), -1);
    }
    // Three bytes hold just the first run (escape, 40, 'a'), so the packer has to stop at the
    // literal 'x' and report -1 instead of a partial length.
    std::vector<u8> tiny(3);
    EXPECT_EQ(RunLength::pack(data.data(), i32(data.size()), tiny.data(), 3, 0xFF), -1);

    TempDir dir;
    // Only the 0 of the end pair is dropped. All the data can still be decoded, yet a missing end
    // counts as damage.
    std::string path = dir.write("cut.bin", packed.substr(0, packed.size() - 1));
    File in;
    in.open(path.c_str(), true, false);
    std::vector<u8> buffer(data.size());
    EXPECT_EQ(RunLength::unpack_from_file(in, buffer.data(), room, 0xFF), -1);
}

// ---- Height grid ----

// A grid filled from a function of the point.
template <typename F>
void fill(Plasma& p, i32 w, i32 h, F f) {
    // Sizes count cells, not points: a grid of w by h cells has w + 1 by h + 1 points, which is
    // why both loops run up to and including the size.
    p.create(w, h, 0);
    for (i32 y = 0; y <= h; y++)
        for (i32 x = 0; x <= w; x++) p.set(x, y, i16(f(x, y)));
}

TEST(Plasma, ConstantGridIsFlatEverywhere) {
    Plasma p;
    p.create(5, 4, 77);
    // The lists include positions left of, right of, above and below the 5 by 4 grid, where the
    // edge height must still come back.
    for (float x : {-3.0f, 0.0f, 0.3f, 2.5f, 4.999f, 5.0f, 9.0f}) {
        for (float y : {-1.0f, 0.0f, 1.7f, 4.0f, 6.0f}) {
            // Starting from 1 shows that height_smooth really writes the slopes.
            float sx = 1, sy = 1;
            EXPECT_FLOAT_EQ(p.height_at(x, y, 0), 77.0f);
            EXPECT_FLOAT_EQ(p.height_at(x, y, 1), 77.0f);
            EXPECT_NEAR(p.height_smooth(x, y, &sx, &sy), 77.0f, 1e-3);
            EXPECT_NEAR(sx, 0.0f, 1e-4);
            EXPECT_NEAR(sy, 0.0f, 1e-4);
        }
    }
    for (i32 x = 0; x <= 5; x++)
        for (i32 y = 0; y <= 4; y++) {
            EXPECT_EQ(p.slope_x(x, y), 0.0f);
            EXPECT_EQ(p.slope_y(x, y), 0.0f);
            EXPECT_EQ(p.slope_xy(x, y), 0.0f);
        }
}

TEST(Plasma, SlopesAreExactForQuadratics) {
    // The three-point stencils are exact for quadratics, at the ends too.
    Plasma p;
    // The derivatives are 2x + y, 6y + x and a constant cross term of 1. A two-point difference at
    // the edge would fail here: at (0,0) it gives 1 - 0 = 1, where the true slope is 0. The
    // results are small whole numbers, so exact comparison is fine.
    fill(p, 4, 3, [](i32 x, i32 y) { return x * x + 3 * y * y + x * y; });
    for (i32 y = 0; y <= 3; y++) {
        for (i32 x = 0; x <= 4; x++) {
            EXPECT_EQ(p.slope_x(x, y), float(2 * x + y)) << x << "," << y;
            EXPECT_EQ(p.slope_y(x, y), float(6 * y + x)) << x << "," << y;
            EXPECT_EQ(p.slope_xy(x, y), 1.0f) << x << "," << y;
        }
    }
}

// The corners are 0, 10, 20 and 40, and the mode picks the diagonal that splits the cell. Mode 0
// joins (1,0) and (0,1): at (0.75, 0.75) the height is 40 - 0.25 * 20 - 0.25 * 30 = 27.5. Mode 1
// joins (0,0) and (1,1): at (0.75, 0.25) it is 0.75 * 10 + 0.25 * 30 = 15. The other modes tried,
// 2 and -1, give 0.
TEST(Plasma, PlanarInterpolationHandComputed) {
    Plasma p;
    p.create(1, 1, 0);
    p.set(1, 0, 10);
    p.set(0, 1, 20);
    p.set(1, 1, 40);
    const struct {
        float x, y;
        i32 mode;
        float h;
    } cases[] = {
        {0.25f, 0.25f, 0, 7.5f},  {0.75f, 0.75f, 0, 27.5f}, {0.75f, 0.25f, 1, 15.0f},
        {0.25f, 0.75f, 1, 20.0f}, {0.5f, 0.5f, 2, 0.0f},    {0.5f, 0.5f, -1, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(p.height_at(c.x, c.y, c.mode), c.h) << c.x << "," << c.y;
    // Grid points in both modes, and the last column with a = 1.
    Plasma g;
    // The (x * y) % 3 term keeps the points off a single plane, so a wrong neighbour cannot yield
    // the right height by chance.
    fill(g, 3, 2, [](i32 x, i32 y) { return 10 * x + 100 * y + (x * y) % 3; });
    for (i32 mode : {0, 1})
        for (i32 y = 0; y <= 2; y++)
            for (i32 x = 0; x <= 3; x++) EXPECT_FLOAT_EQ(g.height_at(float(x), float(y), mode), float(g.get(x, y)));
    // Halfway down the last column the height is the mean of 30 and 130, which is 80.
    EXPECT_FLOAT_EQ(g.height_at(3.0f, 0.5f, 0), (g.get(3, 0) + g.get(3, 1)) / 2.0f);
}

TEST(Plasma, SmoothInterpolation) {
    // Hermite patches with exact slopes reproduce x^2 + y^2.
    Plasma p;
    fill(p, 4, 4, [](i32 x, i32 y) { return x * x + y * y; });
    float sx, sy;
    EXPECT_NEAR(p.height_smooth(1.5f, 2.25f, &sx, &sy), 2.25f + 5.0625f, 1e-3);
    EXPECT_NEAR(sx, 3.0f, 1e-3);
    EXPECT_NEAR(sy, 4.5f, 1e-3);
    // Grid points, the far corner included: the point's height and slopes.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{4, 1}, std::pair{1, 4}, std::pair{4, 4}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // Exact equality is intended: on a grid point the patch must return the stored height and
        // the same slopes as slope_x and slope_y, without rounding.
        EXPECT_EQ(p.height_smooth(float(x), float(y), &sx, &sy), float(x * x + y * y));
        EXPECT_EQ(sx, p.slope_x(x, y));
        EXPECT_EQ(sy, p.slope_y(x, y));
    }
    // Callers that need only the height may pass null for both slopes.
    EXPECT_EQ(p.height_smooth(4.0f, 4.0f, nullptr, nullptr), 32.0f);
}

TEST(Plasma, NarrowAndEmptyGridsStayInside) {
    // One cell wide: the wide stencils would read past the row (past the
    // block on the last row); the plain difference is used instead.
    Plasma p;
    fill(p, 1, 1, [](i32 x, i32 y) { return 5 + 3 * x + 7 * y; });
    EXPECT_EQ(p.slope_x(0, 1), 3.0f);
    EXPECT_EQ(p.slope_x(1, 1), 3.0f);
    EXPECT_EQ(p.slope_y(1, 1), 7.0f);
    EXPECT_EQ(p.slope_xy(1, 1), 0.0f);
    float sx, sy;
    // The surface is a plane, so the middle of the cell is 5 + 1.5 + 3.5 = 10.
    EXPECT_NEAR(p.height_smooth(0.5f, 0.5f, &sx, &sy), 10.0f, 1e-4);
    EXPECT_NEAR(sx, 3.0f, 1e-4);

    // Zero cells across leaves a single column of points and no cell to interpolate in, so
    // height_at returns 0 and not the stored 9.
    Plasma line;
    line.create(0, 3, 9);
    EXPECT_EQ(line.slope_x(0, 2), 0.0f);
    EXPECT_EQ(line.height_at(0.0f, 1.0f, 0), 0.0f);
    Plasma empty;
    EXPECT_EQ(empty.height_smooth(1.0f, 1.0f, &sx, &sy), 0.0f);
    // The exit check runs in a child process, so the fatal error for a negative size does not end
    // the test run.
    EXPECT_EXIT(empty.create(-1, 4, 0), ::testing::ExitedWithCode(254), "Plasma : bad grid size -1 x 4");
}

TEST(Plasma, CopiesOwnTheirPoints) {
    Plasma a;
    fill(a, 3, 3, [](i32 x, i32 y) { return x + 4 * y; });
    a.roughness = 24;
    Plasma b, c;
    b.init_copy(a);
    // The target of assign already owns a smaller block, so both its size and its points must be
    // replaced, whereas init_copy starts from a fresh object.
    c.create(1, 1, 0);
    c.assign(a);
    // The source changes only after both copies are made. They must still hold 2 + 4 * 2 = 10 at
    // this point.
    a.set(2, 2, -5);
    for (Plasma* p : {&b, &c}) {
        EXPECT_EQ(p->width, 3);
        EXPECT_EQ(p->roughness, 24);
        EXPECT_NE(p->points, a.points);
        EXPECT_EQ(p->get(2, 2), 10);
        EXPECT_EQ(p->get(3, 3), 15);
    }
}

TEST(Plasma, GenerationFillsEveryPointRepeatably) {
    for (i32 mode : {0, 1}) {
        for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{8, 8}, std::pair{13, 7}, std::pair{0, 5}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << w << "x" << h);
            Plasma a, b;
            a.create(w, h, 0);
            b.create(w, h, 0);
            // Equal arguments must give equal grids. The last one is the seed: further down, 1 and
            // 2 with all else equal give different points.
            a.generate(mode, 5, 1234);
            b.generate(mode, 5, 1234);
            for (i32 y = 0; y <= h; y++)
                for (i32 x = 0; x <= w; x++) {
                    // The grids were created with 0, so a minimum of 1 proves that each point was
                    // written.
                    EXPECT_GE(a.get(x, y), 1);
                    EXPECT_LE(a.get(x, y), 255);
                    EXPECT_EQ(a.get(x, y), b.get(x, y));
                }
            // Corners have a tighter upper bound than the other points, 254 against 255. On a grid
            // of zero width some of these pairs name the same point twice.
            for (auto [x, y] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{w, h}, std::pair{0, h}})
                EXPECT_LE(a.get(x, y), 254);
            EXPECT_EQ(a.level, 0);
        }
    }
    Plasma a, b;
    a.create(16, 16, 0);
    b.create(16, 16, 0);
    a.generate(0, 5, 1);
    b.generate(0, 5, 2);
    // A 16 by 16 grid has 17 * 17 points of two bytes each.
    EXPECT_NE(memcmp(a.points, b.points, 17 * 17 * 2), 0);

    Plasma k;
    k.create(9, 6, 0);
    k.set(0, 0, 10);
    k.set(9, 0, 200);
    k.set(9, 6, 30);
    k.set(0, 6, 250);
    // The four corners set above are input here and must survive, while each remaining point,
    // still 0, has to be filled. The 3 passed as the second argument leaves roughness at 24.
    k.generate_keep_corners(1, 3, 99);
    EXPECT_EQ(k.get(0, 0), 10);
    EXPECT_EQ(k.get(9, 0), 200);
    EXPECT_EQ(k.get(9, 6), 30);
    EXPECT_EQ(k.get(0, 6), 250);
    EXPECT_EQ(k.roughness, 24);
    for (i32 y = 0; y <= 6; y++)
        for (i32 x = 0; x <= 9; x++) EXPECT_GE(k.get(x, y), 1);
}

TEST(Plasma, Filters) {
    Plasma p;
    fill(p, 2, 2, [](i32 x, i32 y) { return 1 + 60 * x + 120 * y; });  // 1..361
    i32 thresholds[3] = {50, 150, 250};
    i32 counts[3] = {-1, -1, -1};
    // Each count covers the values from its threshold up to the next, and the last one has no
    // upper end. The value 1 lies below the first threshold and is counted nowhere, so the counts
    // add up to 8 of the 9 points.
    p.histogram(3, thresholds, counts);
    // Values 1 61 121 / 121 181 241 / 241 301 361.
    EXPECT_EQ(counts[0], 3);  // 61 121 121
    EXPECT_EQ(counts[1], 3);  // 181 241 241
    EXPECT_EQ(counts[2], 2);  // 301 361

    // Results are held to 1..255: 1 - 100 becomes 1, 181 - 100 is 81, and 361 - 100 = 261 becomes
    // 255.
    p.offset(-100);
    EXPECT_EQ(p.get(0, 0), 1);
    EXPECT_EQ(p.get(1, 1), 81);
    EXPECT_EQ(p.get(2, 2), 255);

    Plasma s;
    s.create(4, 4, 100);
    s.set(2, 2, 120);
    s.set(0, 0, 5);  // keeps (1,1) out: its neighbourhood leaves the range
    // A positive factor stretches the distance from the lower limit, so the 100 at (3,3) becomes
    // 90 + 2 * 10 = 110. A point changes only if its whole neighbourhood lies within the limits.
    s.smooth_range(90, 130, 2.0f);
    EXPECT_EQ(s.get(2, 2), 130 - (150 - 130));  // 90 + 2 * 30 = 150, reflected at 130
    EXPECT_EQ(s.get(1, 1), 100);
    EXPECT_EQ(s.get(3, 3), 110);
    EXPECT_EQ(s.get(0, 1), 100);  // border points stay
    // A negative factor scales the distance from the upper limit instead.
    s.smooth_range(90, 130, -0.5f);
    EXPECT_EQ(s.get(3, 3), 120);  // 130 - 0.5 * (130 - 110)
}

}  // namespace
