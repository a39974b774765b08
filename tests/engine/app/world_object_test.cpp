// The world-object root: its 32-byte save block and the drawing questions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/app/world_object.h"
#include "engine/base/file.h"
#include "tests/support/temp_dir.h"

namespace {

// Asks a fresh object for its state before any setter has run. The scale it finds is 0, not 1, so
// an object has no size of its own until set_scale is called.
TEST(WorldObject, NewObjectIsAllZeroIncludingScale) {
    Object o;
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.get_scale(), 0.0f);
    // Starts at 1, 1, 1 so that a get_position that wrote nothing would show up as a sum of 3.
    ObjectPoint p{1, 1, 1};
    o.get_position(&p);
    EXPECT_EQ(p.x + p.y + p.z, 0.0f);
}

TEST(WorldObject, SaveBlockBytesAndRoundTrip) {
    TempDir dir;
    std::string path = dir.file("obj.bin");
    Object a;
    a.kind = 0x01020304;
    a.set_position(1.0f, -2.0f, 0.5f);
    a.set_angle_x(3.0f);
    // Minus zero equals plus zero in a comparison, so the check after loading looks at the sign
    // bit. Together with the tiny 1e-30f it shows that the angles are stored bit for bit, without
    // rounding.
    a.set_angle_y(-0.0f);
    a.set_angle_z(1e-30f);
    a.set_scale(2.0f);
    {
        File f;
        ASSERT_TRUE(f.create(path.c_str(), true, false));
        EXPECT_EQ(a.save(f), 1);
        f.close();
    }
    std::string bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), 32u);
    // Hand-made: kind little-endian, then 1.0f = 00 00 80 3F, -2.0f = 00 00 00 C0.
    const unsigned char head[12] = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof(head)), 0);
    const unsigned char scale[4] = {0x00, 0x00, 0x00, 0x40};
    // The scale is the last field: 4 bytes of kind, 12 of position and 12 of angles put it at
    // offset 28, and 4 more bytes make up the 32. 2.0f is 00 00 00 40.
    EXPECT_EQ(std::memcmp(bytes.data() + 28, scale, 4), 0);

    Object b;
    {
        File f;
        ASSERT_TRUE(f.open(path.c_str(), true, false));
        EXPECT_EQ(b.load(f), 1);
    }
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(std::memcmp(&b.position, &a.position, sizeof(ObjectPoint)), 0);
    EXPECT_TRUE(std::signbit(b.angle_y));
    EXPECT_EQ(b.angle_z, 1e-30f);
    EXPECT_EQ(b.get_scale(), 2.0f);
}

// A block the file ends inside fails the load and leaves the object as it
// was; a record-header block stored shorter than 32 bytes (an older, smaller
// record) is whole and zero-filled.
TEST(WorldObject, LoadRefusesABlockCutShort) {
    // With the same byte throughout, kind reads 0x11111111 in either byte order and the expected
    // scale is the float with those same bits.
    const std::string full(32, '\x11');
    const u32 fill_bits = 0x11111111;
    float fill;
    // Copies the bits; an assignment would convert the integer's value instead.
    std::memcpy(&fill, &fill_bits, 4);
    struct Case {
        const char* what;
        bool record_header;
        std::string bytes;
        i32 result;
        i32 kind;
        float scale;
    };
    // With a record header, a two-byte little-endian length stands before the block. "\x20" is
    // half of that length, "\x20\x00" promises 32 bytes but 10 follow, and "\x04\x00" promises 4
    // and has them. That last one loads: kind comes from the 4 bytes and the scale is filled with
    // 0.
    const Case cases[] = {
        {"empty file", false, "", 0, 7, 3.0f},
        {"31 of 32 bytes", false, full.substr(0, 31), 0, 7, 3.0f},
        {"prefix cut", true, std::string("\x20", 1), 0, 7, 3.0f},
        {"stored block cut", true, std::string("\x20\x00", 2) + full.substr(0, 10), 0, 7, 3.0f},
        {"short stored block", true, std::string("\x04\x00", 2) + full.substr(0, 4), 1, 0x11111111, 0.0f},
        {"whole block", false, full, 1, 0x11111111, fill},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write("obj.bin", c.bytes);
        Object o;
        // Kind 7 and scale 3 are the marks of an untouched object; the cases that fail expect to
        // find both again.
        o.kind = 7;
        o.set_scale(3.0f);
        File f;
        ASSERT_TRUE(f.open(path.c_str(), false, c.record_header));
        EXPECT_EQ(o.load(f), c.result) << c.what;
        EXPECT_EQ(o.kind, c.kind) << c.what;
        EXPECT_EQ(o.get_scale(), c.scale) << c.what;
    }
}

TEST(WorldObject, PositionAnglesAndAnswers) {
    Object o;
    o.kind = 7;
    // The setter hands back the address of the object's own position, not of a copy.
    EXPECT_EQ(o.set_position(1, 2, 3), &o.position);
    EXPECT_EQ(o.move_to(4, 5, 6), 7);  // the kind, not a position
    EXPECT_EQ(o.position.z, 6.0f);
    o.set_angle_x(3.14159265f);
    EXPECT_FLOAT_EQ(o.get_angle_x_deg(), 180.0f);
    EXPECT_EQ(o.set_drawn(1), 1);
    EXPECT_EQ(o.set_drawn(0), 0);
    EXPECT_TRUE(o.draw_in_pass(nullptr, 3));

    // Visibility does not follow from the tier: kinds 18, 0 and 49 all answer tier 1, yet 18 alone
    // is not visible.
    struct Case {
        i32 kind;
        i32 tier;
        bool visible;
    } cases[] = {{2, 3, true}, {19, 3, true}, {18, 1, false}, {0, 1, true}, {49, 1, true}};
    for (const Case& c : cases) {
        o.kind = c.kind;
        EXPECT_EQ(o.kind_tier(), c.tier) << c.kind;
        EXPECT_EQ(o.is_visible(), c.visible) << c.kind;
    }
}

TEST(WorldObject, DrawDistanceByKind) {
    ObjectDistances view{65536.0f, 5000.0f, 1200.0f, 0};
    // The answer and the distance are separate results: kind 7 answers false and still gets 5000.
    // Kinds 10 and 18 use the first distance, 65536, while third_on is 0 and the third, 1200, once
    // it is 1.
    struct Case {
        i32 kind;
        u8 third_on;
        bool answer;
        float distance;
    } cases[] = {{7, 0, false, 5000.0f}, {3, 0, true, 5000.0f},  {10, 0, true, 65536.0f},
                 {10, 1, true, 1200.0f}, {18, 1, true, 1200.0f}, {18, 0, true, 65536.0f}};
    for (const Case& c : cases) {
        Object o;
        o.kind = c.kind;
        view.third_on = c.third_on;
        // No case expects -1, so a distance left unwritten fails the check, also where the answer
        // is false.
        float d = -1;
        EXPECT_EQ(o.get_draw_distance(view, &d), c.answer) << c.kind;
        EXPECT_EQ(d, c.distance) << c.kind;
    }
}

TEST(WorldObject, AngleToPoint) {
    Object o;
    o.set_position(1, 1, 0);
    // The object's own position lies in no direction, and the turn towards it is 0.
    EXPECT_EQ(o.angle_to_point(1, 1), 0.0f);
    o.set_angle_x(0);
    // From (1, 1) to (1, 5) is straight along y, a quarter turn (pi / 2) from heading 0.
    EXPECT_NEAR(o.angle_to_point(1, 5), 1.5707963f, 1e-6);
    o.set_angle_x(3.0f);
    // Heading 3 rad, point at -3 rad: the short way is +0.283, not -6.
    float turn = o.angle_to_point(1 + std::cos(-3.0f), 1 + std::sin(-3.0f));
    EXPECT_NEAR(turn, 2 * 3.14159265f - 6.0f, 1e-4);
}

TEST(WorldObject, ProfileLabels) {
    // Copied into a string at once, because the next call writes over the shared buffer. The full
    // name has 52 characters and the label keeps 50 of them.
    std::string label152 = register_profile_labels(152);
    EXPECT_EQ(label152, std::string("Walker::process_move_from_restaurant_to_waiting_area").substr(0, 50));
    EXPECT_STREQ(register_profile_labels(92), "Sys::disp_ordered");
    EXPECT_STREQ(register_profile_labels(180), "SoundMan::try_play_sound");
    // Labels 181 to 191 are numbered from 0, so 191 gives 191 - 181 = 10. Just outside the
    // labelled range, 90 and 192 give an empty string.
    EXPECT_STREQ(register_profile_labels(181), "CPU_DUMMY_0");
    EXPECT_STREQ(register_profile_labels(191), "CPU_DUMMY_10");
    EXPECT_STRNE(register_profile_labels(91), "");
    EXPECT_STREQ(register_profile_labels(90), "");
    EXPECT_STREQ(register_profile_labels(192), "");
    // One buffer for every call.
    EXPECT_EQ(register_profile_labels(100), register_profile_labels(101));
}

}  // namespace
