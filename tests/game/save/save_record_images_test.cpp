// The records of the game's rules and of the city world are the hand-laid
// bytes a saved game holds: a message, an opinion, an encounter and one of
// its lines, the popularity ranking's head, the clock, the game record's
// fields around its goal lists, script slots and tile-game slots, the
// city's head with its customer pools, a decor and a city box. Each record is filled
// with values whose bytes tell the fields apart, and its image must hold
// them at the offsets (and widths) counted by hand, so that a table that
// moves or resizes a field fails here and not in a player's old save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "game/city/city.h"
#include "game/city/decor.h"
#include "game/save/flow_tables.h"
#include "game/save/world_tables.h"
#include "tests/support/byte_strings.h"

using namespace flow_tables;
using namespace world_tables;

namespace {

using test_bytes::bits_of;

// One hand-counted check on an image. The offset and width together must end inside the image,
// because the read does no bounds check.
struct Expected {
    i32 at;
    // 1 or 2 bytes; whatever else stands here is read as 4.
    i32 width;
    // Narrow fields are compared widened to 32 bits, floats as their bit pattern: 2.5f is expected
    // as 0x40200000.
    u32 value;
};

struct ImageCase {
    const char* name;
    // A copy taken when the row is built, so later changes to the record do not reach it.
    std::vector<u8> image;
    std::vector<Expected> fields;
};

u32 read_at(const std::vector<u8>& image, const Expected& e) {
    const u8* p = image.data() + e.at;
    return e.width == 1 ? p[0] : e.width == 2 ? get16(p) : get32(p);
}

// The table must describe T, since the record is handed over by address alone. The buffer's size
// is not passed on either, so the byte count has to cover everything the table writes.
template <size_t N, class T>
std::vector<u8> image_of(const SaveField (&table)[N], i32 bytes, const T& record) {
    // The filler is nonzero so that a skipped byte shows: a two-byte field expected to be 0 would
    // read 0xEEEE if nothing had written it.
    std::vector<u8> image(size_t(bytes), 0xEE);
    to_image(table, &record, image.data());
    return image;
}

// Neighbouring bytes differ, so a shift by one byte changes the number read. The message begins 02
// 01 06 05 04 03; its state read at offset 1 instead of 2 would give 0x04050601.
TEST(SaveRecordImages, ImagesAreTheHandLaidBytes) {
    char text[] = "x";

    MessageRecord m{};
    m.id = 0x0102;
    m.state = 0x03040506;
    m.kind = 0x0708;
    m.firm = 0x090A;
    m.posted_ms = 0x0B0C0D0E;
    m.posted_day = 0x11121314;
    m.posted_minute = 0x15161718;
    // The address itself is not stored: a text that is set becomes the 4-byte value 1 at offset
    // 22.
    m.text = text;
    m.mark = 0x191A;

    Opinion o{};
    o.opinion_id = 0x0102;
    o.index = 0x0304;
    // A single byte at offset 4, which puts the next field at the odd offset 5; the image has no
    // alignment padding there.
    o.condition = 0x05;
    o.unit_id = 0x0607;
    o.firm_id = 0x0809;

    Encounter e;
    e.id = 0x0102;
    e.kind = 0x03;
    e.script = 0x0405;
    e.significance = 0x06;
    e.recipe = 0x0708;
    e.price = 2.5f;
    e.salary = 0x11121314;
    e.furni_supplier = 0x1516;
    e.state = 0x17;

    // Three 2-byte values fill offsets 0 to 5, and the float follows directly at 6.
    const EncounterIngredient line{0x0102, 0x0304, 0x0506, 1.5f};

    PopRank rank;
    rank.chef_count = 0x0102;
    rank.chefs_unsorted = 0x03;
    rank.recipe_count = 0x0405;
    // Two bytes wide at offset 5, unlike the chefs' flag, which takes one byte at offset 2.
    rank.recipes_unsorted = 0x0607;

    GameClockRecord clock{};
    clock.start_day = 0x01020304;
    clock.minute = 690.0f;
    clock.played_seconds = 0x05060708;
    clock.years_passed = 0x090A0B0C;
    clock.skip_enabled = 0x0D;

    Game g;  // its goal lists stay unset
    g.game_over = 0x01;
    g.game_event_id = 0x0203;
    g.win_goal_count = 0x04;
    g.months_allowed = 0x05060708;
    g.game_type = 0x090A;
    g.reputation_history[0] = 1.0f;
    // Checking the first and the last month pins the array's start at 37 and its step of 4 bytes;
    // a change in the number of months moves the last offset along.
    g.reputation_history[GAME_REPUTATION_MONTHS - 1] = 2.0f;
    g.script_name[0] = 'A';
    g.script_changed = 0x0B;
    g.score = 3.0f;
    g.tile_games[0].defined = 0x0C;
    // Slot 2 rather than slot 1 tests the 535-byte step twice over: 795 + 2 * 535 + 268 = 2133.
    g.tile_games[2].attempts = 0x0D0E0F10;
    // Offset 534 is the last byte of a 535-byte slot, so this also guards the slot's end.
    g.tile_games[2].saved_option = 0x11;

    City city;
    city.id = 0x0102;
    city.city_record = 0x0304;
    city.width = 0x0506;
    city.height = 0x0708;
    city.population = 0x090A0B0C;
    city.rent_index = 0x0D;
    city.rent_factor = 0.5f;
    city.pools[0] = {0x11121314, 0x1516};
    // Each pool takes 6 bytes, a 4-byte value and then a 2-byte one. The first pool starts at 63,
    // the last at 63 + 6 * (kPoolCount - 1).
    city.pools[City::kPoolCount - 1] = {0x21222324, 0x2526};

    Decor decor;
    decor.id = 0x01020304;
    decor.city_id = 0x0506;
    decor.place_id = 0x0708;
    decor.x = 4.0f;
    decor.decor_scale = 2.0f;
    // A value that would stand out if it were written: the four bytes at 32, between the scale at
    // 28 and the marker at 36, must be 0.
    decor.actor_index = 0x7F7F7F7F;
    decor.marker = 0x09;
    decor.override_count = 0x0A0B;
    decor.light_count = 0x0C0D;
    decor.content_value = 0x0E0F1011;

    CityBox box{};
    box.box.min.x = 1.0f;
    // The first and last of the box's six floats, at 0 and 20, fix its 24 bytes; the mark follows
    // at 24.
    box.box.max.z = 6.0f;
    box.mark = 0x01;
    box.city_id = 0x0203;
    box.id = 0x0405;

    // Each field row is offset, width, value. Bytes that no row names are not checked, such as 8
    // to 13 of the encounter.
    const ImageCase cases[] = {
        {"message",
         image_of(kMessage, kMessageBytes, m),
         {{0, 2, 0x0102},
          {2, 4, 0x03040506},
          {6, 2, 0x0708},
          {8, 2, 0x090A},
          {10, 4, 0x0B0C0D0E},
          {14, 4, 0x11121314},
          {18, 4, 0x15161718},
          {22, 4, 1},
          {26, 2, 0x191A},
          {28, 2, 0}}},
        {"opinion",
         image_of(kOpinion, kOpinionBytes, o),
         {{0, 2, 0x0102}, {2, 2, 0x0304}, {4, 1, 0x05}, {5, 2, 0x0607}, {7, 2, 0x0809}, {9, 4, 0}}},
        {"encounter",
         image_of(kEncounter, kEncounterBytes, e),
         {{0, 2, 0x0102},
          {2, 1, 0x03},
          {3, 2, 0x0405},
          {5, 1, 0x06},
          {6, 2, 0x0708},
          {14, 4, bits_of(2.5f)},
          {24, 4, 0x11121314},
          {34, 2, 0x1516},
          {36, 1, 0x17}}},
        {"encounter line",
         image_of(kEncounterLine, kEncounterLineBytes, line),
         {{0, 2, 0x0102}, {2, 2, 0x0304}, {4, 2, 0x0506}, {6, 4, bits_of(1.5f)}}},
        {"ranking head",
         image_of(kPopRank, kPopRankBytes, rank),
         {{0, 2, 0x0102}, {2, 1, 0x03}, {3, 2, 0x0405}, {5, 2, 0x0607}, {7, 4, 0}, {11, 4, 0}}},
        {"clock",
         image_of(kClock, kClockBytes, clock),
         {{0, 4, 0x01020304}, {12, 4, bits_of(690.0f)}, {56, 4, 0x05060708}, {64, 4, 0x090A0B0C}, {68, 1, 0x0D}}},
        {"game record",
         image_of(kGame, kGameBytes, g),
         {{0, 4, 0},
          {4, 1, 0x01},
          {5, 2, 0x0203},
          {7, 4, 0},
          {11, 1, 0x04},
          {12, 4, 0},
          {17, 4, 0x05060708},
          {35, 2, 0x090A},
          {37, 4, bits_of(1.0f)},
          {37 + 4 * (GAME_REPUTATION_MONTHS - 1), 4, bits_of(2.0f)},
          {517, 1, 'A'},
          {778, 4, 0},
          {782, 4, 0},
          {786, 1, 0x0B},
          {787, 4, bits_of(3.0f)},
          {791, 4, 0},
          {795 + 261, 1, 0x0C},
          {795 + 2 * 535 + 268, 4, 0x0D0E0F10},
          {795 + 2 * 535 + 534, 1, 0x11}}},
        {"city head",
         image_of(kCityHead, kCityHeadBytes, city),
         {{0, 2, 0x0102},
          {2, 2, 0x0304},
          {4, 4, 0},
          {16, 2, 0x0506},
          {18, 2, 0x0708},
          {24, 4, 0},
          {40, 4, 0x090A0B0C},
          {44, 1, 0x0D},
          {45, 4, bits_of(0.5f)},
          {59, 4, 0},
          {63, 4, 0x11121314},
          {67, 2, 0x1516},
          {63 + 6 * (City::kPoolCount - 1), 4, 0x21222324},
          {67 + 6 * (City::kPoolCount - 1), 2, 0x2526}}},
        {"decor",
         image_of(kDecor, kDecorBytes, decor),
         {{0, 4, 0x01020304},
          {4, 4, 0},
          {8, 2, 0x0506},
          {10, 2, 0x0708},
          {12, 4, bits_of(4.0f)},
          {28, 4, bits_of(2.0f)},
          {32, 4, 0},
          {36, 1, 0x09},
          {41, 2, 0x0A0B},
          {47, 2, 0x0C0D},
          {49, 4, 0x0E0F1011}}},
        {"city box",
         image_of(kCityBox, kCityBoxBytes, box),
         {{0, 4, bits_of(1.0f)}, {20, 4, bits_of(6.0f)}, {24, 1, 0x01}, {25, 2, 0x0203}, {27, 2, 0x0405}}},
    };
    // A mismatch does not stop the loop, so one run reports every moved field with its record and
    // offset.
    for (const ImageCase& c : cases)
        for (const Expected& f : c.fields) EXPECT_EQ(read_at(c.image, f), f.value) << c.name << " at " << f.at;

    // The game record's pointer slots say which goal lists follow.
    std::vector<u8> image = image_of(kGame, kGameBytes, g);
    // The image was made with the lists unset, so this slot held 0; setting it by hand imitates a
    // save that has bonus goals.
    put32(image.data() + 12, 1);
    // The result is compared whole, so the other lists, whose slots are still 0, must add no flag.
    // Loading writes into g, which is harmless here because the images above are already taken.
    EXPECT_EQ(from_image(kGame, image.data(), &g), kHasBonusGoals);
    EXPECT_EQ(g.win_goals, nullptr);
}

}  // namespace
