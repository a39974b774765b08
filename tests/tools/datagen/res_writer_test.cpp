/*
 * Checks the two resource image writers at their limits and in their layout. Names and item counts
 * are tried at the largest accepted size and one past it, then a long-name image is taken apart by
 * record position.
 */
#include "tools/datagen/res_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using datagen::ResItem;

TEST(ResWriter, NameAndCountLimits) {
    EXPECT_NO_THROW(datagen::res_x_image({{"EIGHTCHR", "x"}}));
    EXPECT_THROW(datagen::res_x_image({{"NINECHARS", "x"}}), std::invalid_argument);
    EXPECT_NO_THROW(datagen::res_lx_image({{std::string(33, 'n'), "x"}}));
    EXPECT_THROW(datagen::res_lx_image({{std::string(34, 'n'), "x"}}), std::invalid_argument);

    // 32767 items give 32768 records of 13 bytes after a 2-byte header, because a closing record
    // follows the items. One item more is refused.
    std::vector<ResItem> most(32767, ResItem{"A", ""});
    EXPECT_EQ(datagen::res_x_image(most).size(), 2 + 13 * 32768u);
    most.push_back({"B", ""});
    EXPECT_THROW(datagen::res_x_image(most), std::invalid_argument);
}

// Items stay in the order given; each offset is the previous one plus its size.
TEST(ResWriter, OffsetsFollowTheItems) {
    const std::string image = datagen::res_lx_image({{"b", "12345"}, {"a", ""}, {"c", "xy"}});
    auto offset = [&](int record) {
        // Skips the 4-byte header and the 34 name bytes of a 38-byte record. Two offset bytes are
        // enough, as this image is only 163 bytes long.
        const size_t at = 4 + size_t(record) * 38 + 34;
        return std::uint32_t(std::uint8_t(image[at])) | std::uint32_t(std::uint8_t(image[at + 1])) << 8;
    };
    const std::uint32_t data = 4 + 4 * 38;
    EXPECT_EQ(offset(0), data);
    EXPECT_EQ(offset(1), data + 5);
    EXPECT_EQ(offset(2), data + 5);
    // The closing record holds the end of the data, so the last item's size can be worked out as
    // well.
    EXPECT_EQ(offset(3), data + 7);
    EXPECT_EQ(image.size(), data + 7);
    EXPECT_EQ(image.substr(4 + 38, 2), std::string("a\0", 2));
    EXPECT_EQ(image.substr(data), "12345xy");
}

}  // namespace
