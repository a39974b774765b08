// The footprint container's writer, byte for byte: record names and texts.
#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/item_layout_writer.h"

namespace {

TEST(ItemLayoutWriter, RecordsByteForByte) {
    EXPECT_EQ(datagen::item_layout_text({"OX+"}), std::string("OX+\0", 4));
    EXPECT_EQ(datagen::item_layout_text({"AB", "CD"}), std::string("AB\r\nCD\0", 7));

    // One record: a u32 count, two 38-byte index records (34-byte name and
    // a u32 offset), then the text.
    const std::string image = datagen::item_layouts_image({{"Bench", {"OX+"}}});
    const size_t data_at = 4 + 2 * 38;
    ASSERT_EQ(image.size(), data_at + 4);
    EXPECT_EQ(image.substr(0, 4), std::string("\1\0\0\0", 4));
    EXPECT_EQ(image.substr(4, 10), std::string("BENCH.TXT\0", 10)) << "the name in upper case";
    EXPECT_EQ(image.substr(4 + 34, 4), std::string("\x50\0\0\0", 4)) << "the text starts at 80";
    EXPECT_EQ(image.substr(4 + 38 + 34, 4), std::string("\x54\0\0\0", 4)) << "and ends at 84";
    EXPECT_EQ(image.substr(data_at), std::string("OX+\0", 4));
}

}  // namespace
