/*
 * Compares a one-entry image with bytes laid out by hand: an 8-byte head, then an 82-byte entry
 * with zero-padded fields at fixed offsets.
 */
#include "tools/datagen/head_body_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeadBodyWriter, HandComputedEntry) {
    const std::string image = datagen::head_body_image({{"Bd", "Hd", "CHEF", 'F', "Ann", 1, 2}});
    std::string expected("MHBR\x01\x00\x01\x00", 8);
    std::string entry(82, '\0');
    entry.replace(0, 2, "Bd");
    entry.replace(20, 2, "Hd");
    entry.replace(40, 4, "CHEF");
    entry[48] = 'F';
    entry.replace(49, 3, "Ann");
    entry[80] = 1;
    entry[81] = 2;
    EXPECT_EQ(image, expected + entry);
    // Without entries only the head is left, ending in the second argument, low byte first.
    EXPECT_EQ(datagen::head_body_image({}, 0x1234).substr(6), std::string("\x34\x12", 2));
}

}  // namespace
