/*
 * Checks the smaller container format: a two-byte count, 13-byte index records (nine bytes of
 * name, four of offset), an end record, then the data. Hand-built images are compared with the
 * generator's output and then opened, both from the file and loaded whole. The last test cuts or
 * alters a good image and expects open to end the process with a message naming the file.
 */
#include "engine/base/res_x.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::text;

// Gives the lowest bytes of v, low byte first, and drops the rest: 41 in four bytes is 29 00 00 00
// in hex. The width is a parameter because the count takes two bytes and an offset four.
std::string le_bytes(u32 v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

TEST(ResXFormat, EmptyContainerIs15Bytes) {
    const std::string hand = le_bytes(0, 2) + std::string(9, '\0') + le_bytes(15, 4);
    ASSERT_EQ(hand.size(), 15u);
    EXPECT_EQ(datagen::res_x_image({}), hand);

    TempDir dir;
    ResX res;
    res.open(dir.write("EMPTY.SET", hand).c_str(), true, false);
    EXPECT_TRUE(res.is_open);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.find("HEADER"), 0);
    EXPECT_EQ(res.get_index_record(1), nullptr);
}

TEST(ResXFormat, TwoItemsByHand) {
    // count 2; data from 2 + 3 x 13 = 41: "HEADER" 4 bytes, then an 8-character name with 2 bytes.
    const std::string hand = le_bytes(2, 2) + std::string("HEADER\0\0\0", 9) + le_bytes(41, 4) +
                             std::string("ROADNAME\0", 9) + le_bytes(45, 4) + std::string(9, '\0') + le_bytes(47, 4) +
                             "headrn";
    EXPECT_EQ(datagen::res_x_image({{"HEADER", "head"}, {"ROADNAME", "rn"}}), hand);

    TempDir dir;
    for (bool whole : {false, true}) {
        ResX res;
        res.open(dir.write("TWO.SET", hand).c_str(), whole, false);
        EXPECT_EQ(res.find("ROADNAME"), 2);
        EXPECT_EQ(res.find("HEADER"), 1);
        EXPECT_EQ(res.find("header"), 0);
        // The last item's size comes from the end record: 47 - 45 = 2.
        EXPECT_EQ(text(res.read(2), res.item_size(2)), "rn");
        EXPECT_EQ(text(res.read(1), res.item_size(1)), "head");
        ResXIndex* rec = res.get_index_record(2);
        ASSERT_NE(rec, nullptr);
        // Eight characters are the longest name that leaves room for the zero byte in a nine-byte
        // field.
        EXPECT_STREQ(rec->name, "ROADNAME");
        EXPECT_EQ(u32(rec->offset), 45u);
        EXPECT_EQ(res.get_index_record(3), nullptr);
        i32 size = 0;
        // Seeking needs the open file, so it works only when the container was not loaded whole.
        EXPECT_EQ(res.seek_by_name("HEADER", &size) != nullptr, !whole);
    }
}

TEST(ResXDeath, TruncatedOrDamagedContainers) {
    TempDir dir;
    const std::string good = datagen::res_x_image({{"HEADER", "head"}, {"ROADNAME", "rn"}});
    // The index ends at 41 and the file at 47. The cuts fall in the count, in the index up to its
    // last byte, right after it, and one byte before the end of the data.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(14), size_t(40), size_t(41), good.size() - 1}) {
        SCOPED_TRACE(cut);
        std::string path = dir.write("CUT.SET", good.substr(0, cut));
        EXPECT_EXIT(
            {
                ResX res;
                res.open(path.c_str(), false, false);
            },
            testing::ExitedWithCode(254), "Resource file .*CUT.SET is damaged");
    }
    // The count is signed: 0x8000 and above are no item counts.
    std::string negative = good;
    // As a signed 16-bit number 0x8000 is -32768.
    negative.replace(0, 2, le_bytes(0x8000, 2));
    std::string path = dir.write("NEG.SET", negative);
    EXPECT_EXIT(
        {
            ResX res;
            res.open(path.c_str(), false, false);
        },
        testing::ExitedWithCode(254), "Resource file .*NEG.SET is damaged: the item count is negative");
}

}  // namespace
