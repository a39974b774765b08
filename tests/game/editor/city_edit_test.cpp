// The editor's city commands on cities of the city tests' set: terrain from
// a picture (and the pictures it refuses), new cities, a city written and
// read back, city boxes, walker emitters, kind display and bound planes.
#include "game/editor/city_edit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "game/city/city_file.h"
#include "game/city/decor.h"
#include "game/cityview/city_view.h"
#include "game/editor/edit_menu.h"
#include "game/editor/terrain_bmp.h"
#include "game/placeview/place_view.h"
#include "game/res/shadow_res.h"
#include "tests/game/city/city_fixture.h"
#include "tests/game/editor/scripted_host.h"
#include "tools/datagen/city_file_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

// A grey picture whose pixel (x, y) from the top is `grey(x, y)`.
template <class Fn>
std::string grey_bmp(int w, int h, Fn grey, int bits = 24) {
    datagen::Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The mask wraps larger values into a byte, and the grey is repeated in all three
            // colours under full alpha: 51 becomes 0xFF333333.
            const std::uint32_t g = grey(x, y) & 0xFF;
            image.pixels.push_back(0xFF000000u | g << 16 | g << 8 | g);
        }
    return datagen::bmp_file(image, bits);
}

// Overwrites four bytes at offset `at`, lowest byte first, so 0x01020304 is stored as 04 03 02 01.
// The string must already reach at + 4 bytes.
void poke_u32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

class CityEditTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        // The view is a global that outlives each test, so its city index is reset both before and
        // after. Item value 0 makes the picture command work on the city shown.
        city_view.city_index = 0;
        item.value = 0;
    }
    void TearDown() override {
        city_view.city_index = 0;
        // The save test fills this global list by a scan, so it is emptied here and no test starts
        // with another's files.
        city_file_array.clear();
        CityFixture::TearDown();
    }
    // Looked up anew on each call, because the commands under test change which city is shown.
    City* shown() { return city_view.current_city(); }

    EditMenuItem item;
};

// Heights belong to the corners of the squares, so 129 x 65 pixels make a city of 128 x 64. The
// bottom left pixel is black, the top right one white and the rest 51.
TEST_F(CityEditTest, PictureMakesANewCityWithAHeightPerPixel) {
    // File rows run bottom-up: the file's first row is the picture's last.
    dir.write("T.bmp", grey_bmp(129, 65, [](int x, int y) {
                  return x == 0 && y == 64 ? 0 : x == 128 && y == 0 ? 255 : 51;
              }));
    // A blank city is of the picture's size, not of its record's map.
    write_map("TESTV", 40, 30);
    // The answers are used in order: the picture, the height for black and the height for white.
    ScriptedHost host({"T.bmp", "-100", "500"});
    // Value 1 asks for a new city instead of a change to the one shown.
    item.value = 1;
    city_edit_load_terrain_bmp(&item);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->width, 128);
    EXPECT_EQ(shown()->height, 64);
    // City row 0 is the bottom row of the picture, so the black pixel at (0, 64) lands on cell (0,
    // 0).
    EXPECT_FLOAT_EQ(shown()->cell(0, 0)->height, -100.0f);
    EXPECT_FLOAT_EQ(shown()->cell(128, 64)->height, 500.0f);
    // Grey 51 is a fifth of 255, so the height is -100 + 600 / 5 = 20.
    EXPECT_FLOAT_EQ(shown()->cell(5, 5)->height, -100.0f + 600.0f * 51 / 255.0f);
}

TEST_F(CityEditTest, TitleCityTakesItsOwnTwentyNineSquarePicture) {
    const i32 id = add_test_city(28, 28);
    city_view.city_index = i16(id);
    // The grey uses 28 - y because the picture counts rows from the top and the city from the
    // bottom; in city terms it is x * 9 + y. This picture also covers the 32-bit form.
    dir.write("TITLE.bmp", grey_bmp(
                               29, 29, [](int x, int y) { return (x * 9 + (28 - y)) % 256; }, 32));
    // With heights from 0 to 255 a cell's height equals its grey value.
    ScriptedHost host({"TITLE.bmp", "0", "255"});
    city_edit_load_terrain_bmp(&item);
    EXPECT_EQ(city_array.count(), 1) << "value 0 works on the city shown";
    // The points include three corners, where a flipped or shifted picture would show. At (28, 28)
    // the sum is 252 + 28 = 280, which wraps to 24.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {28, 0}, {7, 13}, {28, 28}})
        EXPECT_FLOAT_EQ(city(id)->cell(x, y)->height, float((x * 9 + y) % 256)) << x << "," << y;
}

TEST_F(CityEditTest, PicturesThatDoNotFitOrAreDamagedAreRefused) {
    const i32 id = add_test_city(4, 4);
    city_view.city_index = i16(id);
    const std::string good = grey_bmp(5, 5, [](int, int) { return 200; });
    // Each damaged picture is a copy of one that fits, with a single thing changed. Sixty bytes
    // hold the 54 bytes of bitmap headers and only 6 bytes of pixels.
    std::string wrong_bits = good, compressed = good, offset_past = good, short_file = good.substr(0, 60);
    // In a bitmap header the bits per pixel stand at byte 28, the compression at byte 30 and the
    // start of the pixels at byte 10.
    wrong_bits[28] = 16;
    compressed[30] = 1;
    // The pixels now claim to start 10 bytes before the end, while five rows of 15 bytes, each
    // padded to 16, need 80.
    poke_u32(offset_past, 10, std::uint32_t(good.size()) - 10);
    // `says` is a part of the status text, so each picture must be refused for its own reason and
    // not by an earlier check.
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"SMALL.bmp", grey_bmp(4, 4, [](int, int) { return 200; }), "does not fit"},
        {"BITS.bmp", wrong_bits, "8, 24 or 32 bits"},
        {"RLE.bmp", compressed, "compressed"},
        {"OFFSET.bmp", offset_past, "past the file's end"},
        {"SHORT.bmp", short_file, "past the file's end"},
        {"TEXT.bmp", std::string(80, 'x'), "not a bitmap"},
    };
    for (const Case& c : cases) {
        dir.write(c.name, c.bytes);
        ScriptedHost host({c.name, "0", "255"});
        city_edit_load_terrain_bmp(&item);
        EXPECT_NE(std::string(host.status_text).find(c.says), std::string::npos) << c.name << ": " << host.status_text;
        // The host has used only the file name, so the picture was refused before either height
        // was wanted.
        EXPECT_EQ(host.next, 1u) << c.name << ": no heights asked";
        // A picture that got through would have raised this cell to 200.
        EXPECT_FLOAT_EQ(city(id)->cell(2, 2)->height, 0.0f) << c.name;
    }
}

TEST_F(CityEditTest, NewCityTakesTheTypedSizeInWholeNumbersOnly) {
    // Record 1's map is of neither size typed.
    write_map("TESTV", 20, 10);
    {
        // The first answer is the width and the second the height. The host also keeps the prompts
        // with their defaults, which are compared below.
        ScriptedHost host({"40", "30"});
        city_edit_new_city(&item);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->width, 40);
        EXPECT_EQ(shown()->height, 30);
        EXPECT_EQ(host.asked, (std::vector<std::string>{"Width=50", "Height=50"}));
        EXPECT_STREQ(host.status_text, "");
    }
    {
        ScriptedHost host({"50", "60"});
        city_edit_new_city(&item);
        EXPECT_EQ(shown()->width, 50);
        EXPECT_EQ(shown()->height, 60);
        // The second new city takes the next id and becomes the one shown; the first stays in the
        // array.
        EXPECT_EQ(shown()->id, 2);
    }
    // Any other city of the record still measures its map.
    EXPECT_EQ(city(city_array.add_city(1, 1, 1, nullptr))->width, 20);
    // In turn: trailing text, a leading space, zero, a negative number, no second answer and a
    // fraction. One bad answer is enough to stop the city being made.
    for (const std::vector<std::string>& answers : std::vector<std::vector<std::string>>{
             {"40x", "30"}, {"40", " 30"}, {"0", "30"}, {"40", "-2"}, {"40"}, {"4.5", "3"}}) {
        ScriptedHost host(answers);
        city_edit_new_city(&item);
        // The three are the two typed cities and the one added directly, so a refusal must leave
        // no half-made city behind.
        EXPECT_EQ(city_array.count(), 3) << answers[0];
    }
}

TEST_F(CityEditTest, SavedCityReadsBackWithBoxesEmittersAndPlanes) {
    write_map("TESTV", 6, 5);
    const i32 id = add_test_city(6, 5);
    city_view.city_index = i16(id);
    City& c = *city(id);
    city_box_array.add(id, {{10, 20, 30}, {400, 500, 600}});
    // Everything attached to the city gets values unlike one another, so that fields swapped on
    // the way through the file would show.
    const i32 e = walker_emitter_array.add(id, 300, 700);
    walker_emitter_array.get(e)->emitter_type = WalkerEmitter::TOURIST;
    walker_emitter_array.get(e)->capacity_weight = 55;
    i32 selected = 0;
    // The plane passes through y = 200 and faces along y, which makes b = 1 and d = -200. The
    // count at the end of the test looks for those numbers.
    add_bound_plane(c, {100, 200, 0}, {0, 1, 0}, &selected);
    c.cell(3, 2)->height = 77;
    {
        // The first answer picks the entry for a new file and the second names it. The command
        // adds the folder and the extension itself.
        ScriptedHost host({"(new file)", "TESTVILLE2"});
        city_edit_save_city_file(&item);
        EXPECT_STREQ(host.status_text, "File CITY\\TESTVILLE2.MAP saved");
    }
    ASSERT_NE(city_file_array.find("TESTVILLE2.MAP"), nullptr) << "the list is scanned again";
    ScriptedHost host({"TESTVILLE2.MAP"});
    item.value = -1;
    item.user_text = "Load";
    city_edit_load_city_file(&item);
    City* back = shown();
    ASSERT_NE(back, nullptr);
    // Loading makes another city, so the checks below read the loaded copy and not the one that
    // was saved.
    ASSERT_NE(back->id, id);
    EXPECT_EQ(back->width, 6);
    EXPECT_EQ(back->height, 5);
    EXPECT_FLOAT_EQ(back->cell(3, 2)->height, 77.0f);
    ASSERT_EQ(back->list_count(City::CITY_BOXES), 1);
    const CityBox* box = city_box_array.get_box(back->list_id(City::CITY_BOXES, 1));
    EXPECT_FLOAT_EQ(box->box.max.y, 500.0f);
    ASSERT_EQ(back->list_count(City::WALKER_EMITTERS), 1);
    const WalkerEmitter* we = walker_emitter_array.get(back->list_id(City::WALKER_EMITTERS, 1));
    EXPECT_EQ(we->emitter_type, WalkerEmitter::TOURIST);
    EXPECT_EQ(we->capacity_weight, 55);
    EXPECT_FLOAT_EQ(we->y, 700.0f);
    // The count is compared with the source city's, not with 1, because the list may hold more
    // planes than the one added here.
    ASSERT_EQ(back->list_count(City::CAMERA_PLANES), c.list_count(City::CAMERA_PLANES));
    i32 added = 0;
    for (i32 n = 1; n <= back->list_count(City::CAMERA_PLANES); ++n) {
        const D3DXPLANE* p = back->get_camera_bound_plane(n);
        // Adds 1 for each plane that matches, wherever it stands in the list, so the test does not
        // depend on the order of the planes.
        added += p->b == 1.0f && p->d == -200.0f && p->a == 0.0f;
    }
    EXPECT_EQ(added, 1);
}

TEST_F(CityEditTest, MarkedBoxesAndEmittersAreTheOnesChanged) {
    const i32 id = add_test_city(4, 4);
    city_view.city_index = i16(id);
    // This box is left unmarked and must be the one that remains, under the same id.
    const i32 kept = city_box_array.add(id, {{0, 0, 0}, {1, 1, 1}});
    city_box_array.get_box(city_box_array.add(id, {{2, 2, 2}, {3, 3, 3}}))->mark = 1;
    city_edit_delete_marked_city_boxes(&item);
    ASSERT_EQ(city(id)->list_count(City::CITY_BOXES), 1);
    EXPECT_EQ(city(id)->list_id(City::CITY_BOXES, 1), kept);
    // Deleting all takes the unmarked box too.
    city_edit_delete_all_city_boxes(&item);
    EXPECT_EQ(city(id)->list_count(City::CITY_BOXES), 0);

    WalkerEmitter* marked = walker_emitter_array.get(walker_emitter_array.add(id, 1, 1));
    WalkerEmitter* plain = walker_emitter_array.get(walker_emitter_array.add(id, 2, 2));
    // For emitters the mark is the `reserved` field. The commands below change the emitter that
    // carries it and leave the other alone.
    marked->reserved = 1;
    // The view keeps its type and weight between tests, so both are set here before the checks
    // rely on them.
    city_view.emitter_type = WalkerEmitter::RESIDENTIAL;
    city_view.emitter_weight = WalkerEmitter::kDefaultWeight;
    item.value = WalkerEmitter::SHOPPING;
    city_edit_set_emitter_type(&item);
    EXPECT_EQ(city_view.emitter_type, WalkerEmitter::SHOPPING) << "the type the view hands to new emitters";
    EXPECT_EQ(marked->emitter_type, WalkerEmitter::SHOPPING);
    EXPECT_EQ(plain->emitter_type, WalkerEmitter::RESIDENTIAL);
    item.value = 9;
    city_edit_set_emitter_type(&item);
    EXPECT_EQ(marked->emitter_type, WalkerEmitter::SHOPPING) << "no such type";
    {
        // A negative weight is a valid whole number, so it is not refused but stored as 0, both in
        // the view and in the marked emitter.
        ScriptedHost host({"-5"});
        city_edit_set_emitter_weight(&item);
        EXPECT_EQ(host.asked[0], "Capacity weight=100");
    }
    EXPECT_EQ(marked->capacity_weight, 0);
    EXPECT_EQ(plain->capacity_weight, 100);
    EXPECT_EQ(city_view.emitter_weight, 0);
    {
        // This text is not a whole number, so the command must not take the 12 at its start.
        ScriptedHost host({"12abc"});
        city_edit_set_emitter_weight(&item);
    }
    EXPECT_EQ(marked->capacity_weight, 0) << "a refused answer keeps the stored weight";
    // A good answer after the refused one still reaches both the view and the marked emitter.
    ScriptedHost host({"35"});
    city_edit_set_emitter_weight(&item);
    EXPECT_EQ(city_view.emitter_weight, 35);
    EXPECT_EQ(marked->capacity_weight, 35);
}

TEST_F(CityEditTest, KindDisplayGroupsSwitchTogetherAndTwiceRestores) {
    // The flags are global. The copy is put back at the end, which is always reached because the
    // test uses only EXPECT, and it also gives the starting state of kind 28.
    u8 saved[OBJECT_KIND_COUNT];
    std::memcpy(saved, object_display_flags, sizeof saved);
    // The group starts mixed on purpose: 40 is shown and 41 hidden.
    object_display_flags[40] = 1;
    object_display_flags[41] = 0;
    std::strcpy(item.caption, "Decors");
    ScriptedHost host;
    item.value = 40;
    // Both kinds take the opposite of flag 40. Were each flipped on its own, 41 would now be
    // shown.
    city_edit_toggle_kind_display(&item);
    EXPECT_EQ(object_display_flags[40], 0);
    EXPECT_EQ(object_display_flags[41], 0);
    EXPECT_STREQ(host.status_text, "Decors hidden");
    // The second toggle shows both kinds, so 41 does not return to its hidden start.
    city_edit_toggle_kind_display(&item);
    EXPECT_EQ(object_display_flags[40], 1);
    EXPECT_EQ(object_display_flags[41], 1);
    EXPECT_STREQ(host.status_text, "Decors shown");
    city_edit_toggle_kind_display(&item);
    city_edit_toggle_kind_display(&item);
    EXPECT_EQ(object_display_flags[41], 1) << "from then on the group moves as one";
    item.value = 41;
    city_edit_toggle_kind_display(&item);
    EXPECT_EQ(object_display_flags[41], 1) << "41 names no group";
    // Value 28 stands for the ten kinds 28 to 37, and all of them take the opposite of flag 28 as
    // it was saved.
    item.value = 28;
    city_edit_toggle_kind_display(&item);
    for (i32 k = 28; k <= 37; ++k) EXPECT_EQ(object_display_flags[k], saved[28] ? 0 : 1) << k;
    std::memcpy(object_display_flags, saved, sizeof saved);
}

TEST_F(CityEditTest, SettingTogglesFlipOnlyTheirOwnByte) {
    // The position in this array is the index that `flipped` names, so the two lists must keep the
    // same order.
    u8* const bytes[] = {&editor_switch, &city_view.tool_switch_2, &city_view.tool_switch_4, &place_view.tool_switch_5};
    struct Case {
        i32 value;
        i32 flipped;  // index into bytes, -1 none
    } cases[] = {{1, 0}, {2, 1}, {4, 2}, {5, 3}, {3, -1}, {6, -1}, {0, -1}};
    for (const Case& c : cases) {
        // Cleared before each case, so that a byte set after the toggle can only be that toggle's
        // doing.
        for (u8* b : bytes) *b = 0;
        item.value = c.value;
        city_edit_toggle_setting(&item);
        // All four bytes are compared, not just the expected one, so a value that also touched a
        // neighbour would fail. Values with -1 must leave every byte at 0.
        for (i32 i = 0; i < i32(std::size(bytes)); ++i) EXPECT_EQ(*bytes[i], i == c.flipped ? 1 : 0) << c.value;
        city_edit_toggle_setting(&item);
        for (u8* b : bytes) EXPECT_EQ(*b, 0) << "twice restores " << c.value;
    }
}

// A selection counts from 1, and 0 means that nothing is selected. Adding selects the new plane,
// while deleting keeps the number and lowers it only when it passes the count.
TEST_F(CityEditTest, BoundPlaneSelectionFollowsAddingAndDeleting) {
    City& c = *city(add_test_city(4, 4));
    // The list is emptied first because the counts below assume it starts at 0.
    c.lists[City::CAMERA_PLANES].clear(false);
    i32 selected = 0;
    add_bound_plane(c, {0, 0, 0}, {1, 0, 0}, &selected);
    EXPECT_EQ(selected, 1);
    delete_bound_plane(c, &selected);
    EXPECT_EQ(selected, 0) << "deleting the only plane";
    EXPECT_EQ(c.list_count(City::CAMERA_PLANES), 0);
    for (i32 i = 0; i < 3; ++i) add_bound_plane(c, {float(i), 0, 0}, {1, 0, 0}, &selected);
    EXPECT_EQ(selected, 3);
    delete_bound_plane(c, &selected);
    EXPECT_EQ(selected, 2) << "clamped to the count";
    // A selection beyond the two planes deletes nothing, yet it is still brought down to 2.
    selected = 9;
    delete_bound_plane(c, &selected);
    EXPECT_EQ(c.list_count(City::CAMERA_PLANES), 2) << "nothing selected, nothing deleted";
    EXPECT_EQ(selected, 2);

    // The command deletes the plane the city view has selected, not the last.
    city_view.city_index = i16(c.id);
    city_view.selected_plane = 1;
    // Copied by value, because the deletion moves the second plane into the first place. The
    // planes left stand at x = 0 and x = 1, so d is 0 or -1 and tells which one survived.
    const D3DXPLANE second = *c.get_camera_bound_plane(2);
    city_edit_delete_bound_plane(&item);
    ASSERT_EQ(c.list_count(City::CAMERA_PLANES), 1);
    EXPECT_EQ(c.get_camera_bound_plane(1)->d, second.d);
    // The number stays 1 but now names the plane that was second.
    EXPECT_EQ(city_view.selected_plane, 1);
    city_edit_delete_bound_plane(&item);
    EXPECT_EQ(city_view.selected_plane, 0);
    city_view.selected_plane = 0;
}

// Records are numbered from 1 in the result, and 0 means that no rectangle holds the point.
TEST(ShadowPicker, TheLastRectangleHoldingThePointWins) {
    // Zeroing the records matters: the first one sets only x2 and y2 and takes its other corner
    // from the zeros.
    ShadowInfo records[3] = {};
    records[0].x2 = records[0].y2 = 10;                                            // 1: (0,0)-(10,10)
    records[1].x1 = 5, records[1].y1 = 5, records[1].x2 = 20, records[1].y2 = 8;   // 2: (5,5)-(20,8)
    records[2].x1 = 30, records[2].y1 = 0, records[2].x2 = 40, records[2].y2 = 4;  // 3: (30,0)-(40,4)
    // Edges count as inside: (10, 10) finds record 1 and (20, 8) record 2. At (6, 6) records 1 and
    // 2 overlap and the later one wins. At scale 2 the point is halved, so (60, 8) becomes (30,
    // 4), a corner of record 3, while (30, 8) becomes (15, 4), which lies right of record 1 and
    // above record 2.
    const struct {
        float scale;
        i32 x, y;
        i16 record;
    } cases[] = {{1, 2, 2, 1},  {1, 6, 6, 2},  {1, 10, 10, 1}, {1, 20, 8, 2}, {1, 21, 8, 0},
                 {2, 60, 8, 3}, {2, 30, 8, 0}, {2, 40, 16, 2}, {1, -1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(shadow_record_at(records, 3, c.scale, c.x, c.y), c.record) << c.scale << ": " << c.x << "," << c.y;
}

// A sign is allowed, but spaces, fractions, hex and trailing text are not. The two ends of the
// range are tried as well: 2147483648 is one too many for an i32, while -2147483648 just fits.
TEST(PromptedNumbers, AreReadWholeOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        i32 value;
    } cases[] = {{"40", true, 40},
                 {"-7", true, -7},
                 {"+3", true, 3},
                 {"", false, 0},
                 {"4 0", false, 0},
                 {" 4", false, 0},
                 {"4.0", false, 0},
                 {"0x10", false, 0},
                 {"2147483648", false, 0},
                 {"abc", false, 0},
                 {"-2147483648", true, INT32_MIN}};
    for (const Case& c : cases) {
        i32 v = 0;
        EXPECT_EQ(parse_whole(c.text, &v), c.ok) << c.text;
        // The value is compared only after a success; what a refused text leaves in v is not part
        // of the test.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    float f = 0;
    EXPECT_TRUE(parse_real("-2.5", &f));
    EXPECT_FLOAT_EQ(f, -2.5f);
    // 1e99 is well formed but too large for a float, and nan is refused although it names a float
    // value.
    for (const char* bad : {"", "1e99", "nan", "2.5x", " 1"}) EXPECT_FALSE(parse_real(bad, &f)) << bad;
}

}  // namespace

namespace {

TEST_F(CityEditTest, MapReaderAsksForAMissingModelOncePerSection) {
    City& c = *city(add_test_city(2, 2));
    // The replacement that the host will offer and choose. The model the map names, GONE, is not
    // written.
    dir.write("MODEL/EXTERIOR/DECOR/PICKED.SMO", "a model");
    datagen::CityMapData d;
    d.width = d.height = 2;
    datagen::CityMapDecor gone;
    gone.folder = "MODEL\\EXTERIOR\\DECOR\\";
    gone.name = "GONE";
    // The same missing model twice in one section: the second record must reuse the first one's
    // answer.
    d.decors = {gone, gone};
    const std::string image = datagen::city_map_image(d);
    CityFile entry{};
    std::snprintf(entry.path, sizeof entry.path, "CITY\\G.MAP");
    {
        ScriptedHost host({"PICKED.SMO"});
        // The map is read from memory, so no CITY\G.MAP has to be written.
        entry.read_image(reinterpret_cast<const u8*>(image.data()), i32(image.size()), c, CityFile::kAllFlags);
        EXPECT_EQ(host.asked, std::vector<std::string>{"(^_^) File not exist, please select a new SMO / BDM (^_^)"});
        EXPECT_EQ(host.listed, std::vector<std::string>{"PICKED.SMO"});
    }
    EXPECT_NE(decor_info_array.find("PICKED", "MODEL\\EXTERIOR\\DECOR\\"), nullptr);
    // A new read is a new section: it asks again, and a cancel skips the record.
    ScriptedHost cancel;
    testing::internal::CaptureStderr();
    entry.read_image(reinterpret_cast<const u8*>(image.data()), i32(image.size()), c, CityFile::kAllFlags);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GONE\", which is found nowhere"), std::string::npos);
    // A cancel gives nothing to reuse, so the second record asks again: two prompts here against
    // one above.
    EXPECT_EQ(cancel.asked.size(), 2u);
    // The chosen model was entered in a global array that this fixture's own TearDown does not
    // empty.
    decor_info_array.deinit();
}

}  // namespace
