/*
 * Writes the same kind of bitmap rows in two forms and checks both: `bitmap_cache_image` gives
 * packed binary records, while `bitmap_table` gives columns and rows of text that `dbf_image`
 * turns into a table file. Each form has its own limits, and values beyond them are refused, not
 * cut.
 */
#include "tools/datagen/interface_set_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using datagen::BitmapRow;

// Bytes worked out by hand from the cache layout.
TEST(InterfaceSetWriter, CacheImageBytes) {
    // After the 9-byte head, a record has 9 bytes of name, 33 of title and seven 16-bit numbers,
    // low byte first: -1 becomes FF FF and 0x1234 becomes 34 12.
    const std::string got = datagen::bitmap_cache_image({{"ab", "T", 1, -1, 0x1234, 4, 3, 5, 6}});
    std::string want("\x01\x01\x00\x00\x00\x00\x00\x00\x00", 9);
    want += std::string("ab") + std::string(7, '\0');
    want += std::string("T") + std::string(32, '\0');
    want += std::string("\x01\x00\xFF\xFF\x34\x12\x04\x00\x03\x00\x05\x00\x06\x00", 14);
    EXPECT_EQ(got, want);
    EXPECT_EQ(datagen::bitmap_cache_image({}), std::string("\x01\0\0\0\0\0\0\0\0", 9));
}

// One record: the deletion flag, then the nine text fields at offsets 0, 8,
// 40, 44, 48, 52, 56, 57 and 61 of the field data.
TEST(InterfaceSetWriter, TableRecordLayout) {
    const datagen::SetTable t = datagen::bitmap_table("DEMO", {{"demoNx_u", "DEMO", 0, -1, 79, 31, 1, 80, 32}});
    EXPECT_EQ(t.name, "DEMO");
    const std::string image = datagen::dbf_image(t.columns, t.rows);
    // A dBASE header holds its own length at offset 8 and the record length at offset 10.
    const size_t header = size_t(u_char(image[8])) | size_t(u_char(image[9])) << 8;
    const size_t record = size_t(u_char(image[10])) | size_t(u_char(image[11])) << 8;
    // The deletion flag and the field widths: 1 + 8 + 32 + 4 x 4 + 1 + 2 x 4 = 66.
    EXPECT_EQ(record, 66u);
    const std::string want = std::string(" demoNx_uDEMO") + std::string(28, ' ') + "0   -1  79  31  180  32  ";
    EXPECT_EQ(image.substr(header, record), want);
}

// Four-character columns hold -999 to 9999, and the one-character column holds a single digit. The
// cache takes larger numbers, but 40000 is more than a signed 16-bit field can hold.
TEST(InterfaceSetWriter, ValuesThatDoNotFitAreRejected) {
    EXPECT_THROW(datagen::bitmap_table("X", {{"ninechars", "T"}}), std::invalid_argument);
    EXPECT_THROW(datagen::bitmap_table("X", {{"a", std::string(33, 't')}}), std::invalid_argument);
    EXPECT_THROW(datagen::bitmap_table("X", {{"a", "T", 10000}}), std::invalid_argument);
    EXPECT_THROW(datagen::bitmap_table("X", {{"a", "T", 0, 0, 0, 0, 10}}), std::invalid_argument);
    EXPECT_THROW(datagen::bitmap_cache_image({{"ninechars", "T"}}), std::invalid_argument);
    EXPECT_THROW(datagen::bitmap_cache_image({{"a", "T", 40000}}), std::invalid_argument);
    EXPECT_NO_THROW(datagen::bitmap_table("X", {{"eight_ch", std::string(32, 't'), -999, 9999, 0, 0, 9}}));
}

}  // namespace
