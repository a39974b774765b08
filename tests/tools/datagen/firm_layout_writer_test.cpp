// The firm layout writer: a small layout checked byte by byte where the
// fields fall, the open room type without its wall texture, and a source
// text that gives the same file.
#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/firm_layout_writer.h"

namespace {

using datagen::FirmLayout;

unsigned u16_at(const std::string& b, std::size_t at) {
    return unsigned(static_cast<unsigned char>(b[at])) | unsigned(static_cast<unsigned char>(b[at + 1])) << 8;
}

FirmLayout small_layout() {
    FirmLayout l;
    l.model = "HALL";
    l.main_floor = 1;
    l.size_a = 2;
    l.size_b = 3;
    l.storeys.resize(1);
    l.rooms.push_back({"COUNTER", 1, 2, 3, 9, 8, {"F_OAK", 2, 2}, {}, false});
    l.storeys[0].floor = {"F_TILE", 2, 2};
    l.storeys[0].wall = {"W_BRICK", 4, 2};
    l.storeys[0].sets.push_back({"TABLE4", 2, 5, 6});
    l.storeys[0].items.push_back({"CeilingLamp", 6, 7, 260});
    return l;
}

TEST(FirmLayoutWriterTest, FieldsFallWhereTheReaderLooks) {
    const std::string b = datagen::firm_layout_file(small_layout());
    // Header 49, room count 2, the counter 9 + 2 + 8 + 37 (no wall), storey
    // textures 74, set count 4 + 38, item count 4 + 22.
    ASSERT_EQ(b.size(), 49u + 2 + 56 + 74 + 42 + 26);
    EXPECT_EQ(b.substr(0, 4), "Firm");
    EXPECT_EQ(u16_at(b, 4), 3u);   // version
    EXPECT_EQ(u16_at(b, 6), 1u);   // has body
    EXPECT_EQ(u16_at(b, 8), 1u);   // storeys
    EXPECT_EQ(u16_at(b, 10), 1u);  // main storey
    EXPECT_EQ(b.substr(12, 5), std::string("HALL\0", 5));
    EXPECT_EQ(u16_at(b, 45), 2u);
    EXPECT_EQ(u16_at(b, 47), 3u);
    EXPECT_EQ(u16_at(b, 49), 1u);  // rooms
    EXPECT_EQ(b.substr(51, 8), std::string("COUNTER\0", 8));
    EXPECT_EQ(u16_at(b, 60), 1u);  // level
    EXPECT_EQ(u16_at(b, 62), 2u);
    EXPECT_EQ(u16_at(b, 68), 8u);  // y2
    EXPECT_EQ(b.substr(70, 5), "F_OAK");
    EXPECT_EQ(u16_at(b, 103), 2u);
    const std::size_t storey = 70 + 37;
    EXPECT_EQ(b.substr(storey, 6), "F_TILE");
    EXPECT_EQ(b.substr(storey + 37, 7), "W_BRICK");
    EXPECT_EQ(u16_at(b, storey + 37 + 33), 4u);
    const std::size_t sets = storey + 74;
    EXPECT_EQ(u16_at(b, sets), 1u);
    EXPECT_EQ(b.substr(sets + 4, 6), "TABLE4");
    EXPECT_EQ(b[sets + 4 + 33], 2);  // direction
    EXPECT_EQ(u16_at(b, sets + 4 + 34), 5u);
    const std::size_t items = sets + 4 + 38;
    EXPECT_EQ(u16_at(b, items), 1u);
    EXPECT_EQ(b.substr(items + 4, 11), "CeilingLamp");
    EXPECT_EQ(b[items + 4 + 17], 6);
    EXPECT_EQ(u16_at(b, items + 4 + 20), 260u);
}

TEST(FirmLayoutWriterTest, OlderVersionsLeaveOutTheirMissingFields) {
    FirmLayout l = small_layout();
    l.version = 1;
    l.has_body = 0;
    const std::string b = datagen::firm_layout_file(l);
    ASSERT_EQ(b.size(), 43u);  // no main storey, no sizes, no body
    EXPECT_EQ(b.substr(10, 4), "HALL");
}

TEST(FirmLayoutWriterTest, ASourceGivesTheSameFile) {
    const std::string source =
        "# a counter\n"
        "header 3 1 1 HALL 2 3\n"
        "room COUNTER 1 2 3 9 8 F_OAK 2 2\n"
        "storey 1 F_TILE 2 2 W_BRICK 4 2\n"
        "set 1 TABLE4 2 5 6\n"
        "item 1 CeilingLamp 6 7 260\n";
    EXPECT_EQ(datagen::firm_layout_file(datagen::firm_layout_from_source(source, "t")),
              datagen::firm_layout_file(small_layout()));
    EXPECT_THROW(datagen::firm_layout_from_source("header 3 1 1 HALL 2 3\nitem 2 Lamp 0 1 1\n", "t"),
                 std::invalid_argument);
}

}  // namespace
