// City map files read into a city and written from one: a round trip of
// version 33, the data generator's fixtures of every older version, the
// load flags, the progress steps, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "game/city/city_file.h"
#include "game/city/decor.h"
#include "game/city/land_tex_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/roads/street_light.h"
#include "tests/game/city/city_fixture.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/city_file_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// These tests drive the city map reader and writer through byte images: the data generator builds
// an image, or CityFile writes a city to disk, and the result is read into a small city and
// checked. The fixture opens the tables and loads the resources before any city exists, and
// empties the shared arrays afterwards. Several tests read more than once into one city, so they
// call forget_reads in between to keep one read's records out of the next count. Progress steps
// arrive through a plain function hook, which reaches the running test's map through the pointer
// below.
std::map<std::string, int>* steps_seen = nullptr;
void count_step(const char* text) { ++(*steps_seen)[text]; }

// Records live in arrays shared by the whole program while a city keeps only lists of their ids,
// so both sides have to be emptied between reads and between tests.
class CityFileReadTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        // Row order and numbers matter to the tests below: PARIS is CITY record 2, and the last
        // digits of GRASS and PAVING, 1 2 3 4 and 5 6 7 8, are what the written palette must hold.
        open_set({{"CITY",
                   datagen::kCityColumns,
                   {city_row("Testville", "100000", "1.5", "TESTV"), city_row("Paris", "2000", "1.0", "PARIS")}},
                  {"PLACE", datagen::kPlaceColumns, {{"MARKET", "2", "2", "Y"}}},
                  {"LAND_T",
                   datagen::kLandTexColumns,
                   {{"GRASS", "1", "0", "1", "2", "3", "4", "0", "0"},
                    {"PAVING", "2", "0", "5", "6", "7", "8", "0", "0"}}}});
        land_tex_res.init();
        place_res.load();
        // The pointer is set before the hook, because count_step follows it without a null check.
        steps_seen = &steps;
        CityFile::progress_hook = count_step;
        // The text is no real model. Decor types need only a file by this name to be found; a name
        // without one, such as NOWHERE, is skipped with a message.
        dir.write("MODEL/EXTERIOR/DECOR/TREE.SMO", "a model");
    }
    void TearDown() override {
        // The hook goes back first, so that no step can reach count_step once steps_seen is null.
        CityFile::progress_hook = saved_hook;
        steps_seen = nullptr;
        city_file_array.clear();
        street_light_array.clear();
        decor_array.clear();
        decor_info_array.deinit();
        land_tex_res.free();
        place_res.deinit();
        CityFixture::TearDown();
    }

    // Reads the image into the city as the file "CITY\T.MAP"; the bytes taken.
    i32 read(const std::string& image, City& c, u32 flags = CityFile::kAllFlags) {
        // Only the path is filled in, since read_image takes its bytes from memory. The path still
        // matters: errors and messages name the file by it.
        CityFile entry{};
        std::snprintf(entry.path, sizeof entry.path, "CITY\\T.MAP");
        return entry.read_image(reinterpret_cast<const u8*>(image.data()), i32(image.size()), c, flags);
    }
    // Empties what a read adds to a city.
    void forget_reads(City& c) {
        walker_emitter_array.deinit();
        city_box_array.deinit();
        street_light_array.clear();
        decor_array.clear();
        decor_info_array.deinit();
        // A city of w x h cells has (w + 1) x (h + 1) grid points, hence the inclusive bounds.
        // Heights alone are reset; textures and occupiers stay as they were.
        for (i32 x = 0; x <= c.width; ++x)
            for (i32 y = 0; y <= c.height; ++y) c.cell(x, y)->height = 0;
        for (City::List list :
             {City::DECORS, City::STREET_LIGHTS, City::CITY_BOXES, City::WALKER_EMITTERS, City::CAMERA_PLANES})
            c.lists[list].clear(false);
        // The list was just cleared, so this puts the default planes back. A 4 x 3 city then has
        // four, the number the tests expect when a file brings no planes of its own.
        c.init_camera_bound_planes();
    }
    // List positions count from 1, and each holds an id into the shared array. The result is in
    // list order, which after a read is the order of the file.
    std::vector<const WalkerEmitter*> emitters(const City& c) const {
        std::vector<const WalkerEmitter*> out;
        for (i32 n = 1; n <= c.list_count(City::WALKER_EMITTERS); ++n)
            out.push_back(walker_emitter_array.get(c.list_id(City::WALKER_EMITTERS, n)));
        return out;
    }

    // A city of 4 x 3 cells holding something of every section.
    static datagen::CityMapData full_data() {
        datagen::CityMapData d;
        d.width = 4;
        d.height = 3;
        // 20 points are 5 x 4, stored with x running fastest. Point 1 is cell (1, 0) with height
        // 3, and point 19 is cell (4, 3) with height 19 * 3 = 57. Textures alternate between
        // palette entries 1 and 2.
        for (int i = 0; i < 20; ++i) {
            d.heights.push_back(float(i * 3));
            d.point_textures.push_back({(unsigned char)(1 + i % 2), 0, 0});
        }
        d.palette = {{"GRASS", {1, 2, 3, 4}}, {"PAVING", {5, 6, 7, 8}}};
        d.roads = {false, true};
        datagen::CityMapDecor tree;
        tree.folder = "MODEL\\EXTERIOR\\DECOR\\";
        tree.name = "TREE";
        tree.x = 100;
        tree.overrides = {{"Leaves", "AUTUMN"}};
        // The same model twice: the type must be entered once, so decor_info_array.count is 1 and
        // not 2.
        d.decors = {tree, tree};
        d.water = 2;
        d.street_lights = {{10, 20, 0, 1.5f, "LAMPTALL"}, {30, 40, 5, 0, "LAMPTALL"}};
        d.boxes = {{0, 0, 0, 100, 200, 300}};
        d.dummy_buildings = 2;
        d.dummy_firms = 1;
        d.empty_spaces = 3;
        // The second emitter holds the odd values: a weight of -5 is read as 0, and the unknown
        // letter x is read as residential.
        d.emitters = {{50, 60, 300, 'c'}, {70, 80, -5, 'x'}};
        d.place_buildings = {{true, true, true}, {false, false, false}, {true, false, true}};
        d.planes = {{0, -1, 0, -256}};
        return d;
    }

    std::map<std::string, int> steps;
    // Initialised when the fixture is constructed, before SetUp replaces the hook, so it holds the
    // hook that was there before the test.
    CityFile::ProgressHook saved_hook = CityFile::progress_hook;
};

// Writes a city, compares the file byte for byte with the generator's image, then reads it back.
// The writer goes through each list from its end and the reader keeps file order, so one round
// trip reverses the lists.
TEST_F(CityFileReadTest, Version33RoundTripWithAllFlags) {
    City& c = *city(add_test_city(4, 3));
    for (i32 x = 0; x <= 4; ++x)
        for (i32 y = 0; y <= 3; ++y) {
            // Each point gets its own height, such as 43 at (4, 3), so swapped axes or a shifted
            // row would show.
            c.cell(x, y)->height = float(x * 10 + y);
            c.cell(x, y)->texture[0] = u8(x);
            c.cell(x, y)->texture[1] = c.cell(x, y)->texture[2] = 0;
        }
    city_box_array.add(c.id, Box3{{0, 0, 0}, {10, 10, 10}});
    city_box_array.add(c.id, Box3{{1, 2, 3}, {4, 5, 6}});
    const u8 types[] = {1, 2, 3, 4, 5, 9};  // 9 has no letter: written as residential
    for (i32 i = 0; i < 6; ++i) {
        WalkerEmitter* e = walker_emitter_array.get(walker_emitter_array.add(c.id, float(i), float(-i)));
        e->emitter_type = types[i];
        e->capacity_weight = 10 * (i + 1);
    }
    Decor* decor =
        decor_array.get(decor_array.add(c.id, 0, decor_info_array.find_or_load("TREE", "MODEL\\EXTERIOR\\DECOR\\", 1)));
    // Positions in a city's lists start at 1. Position 0 and positions past the end give null.
    EXPECT_EQ(c.get_decor(c.list_count(City::DECORS)), decor);
    EXPECT_EQ(c.get_decor(0), nullptr);
    EXPECT_EQ(c.get_water(1), nullptr);
    decor->x = 7;
    decor->heading = 0.5f;
    decor->set_texture_override("Leaves", "AUTUMN");
    decor->set_texture_override("Bark", "BIRCH");
    StreetLight* lamp = street_light_array.get(street_light_array.add(c.id));
    lamp->set_placement({1, 2, 3}, 0.25f, 0);
    // Drops the default planes, so that just the two below are written.
    c.lists[City::CAMERA_PLANES].clear(false);
    const D3DXPLANE planes[] = {{1, 0, 0, -5}, {0, 1, 0, -6}};
    for (const D3DXPLANE& p : planes) c.lists[City::CAMERA_PLANES].append(&p);

    CityFile out{};
    std::snprintf(out.path, sizeof out.path, "CITY\\Round.MAP");
    out.write(c);
    // No temporary file may stay beside the map after a completed write.
    EXPECT_FALSE(std::filesystem::exists(dir.file("CITY/Round.MAP.TMP")));

    // The file is what the data generator writes for the same city, lists reversed.
    datagen::CityMapData d;
    d.width = 4;
    d.height = 3;
    // The file stores points row by row, so y is the outer loop here, although the city was filled
    // with x outside.
    for (i32 y = 0; y <= 3; ++y)
        for (i32 x = 0; x <= 4; ++x) {
            d.heights.push_back(float(x * 10 + y));
            d.point_textures.push_back({(unsigned char)x, 0, 0});
        }
    d.palette = {{"GRASS", {1, 2, 3, 4}}, {"PAVING", {5, 6, 7, 8}}};
    datagen::CityMapDecor tree;
    tree.folder = "MODEL\\EXTERIOR\\DECOR\\";
    tree.name = "TREE";
    tree.x = 7;
    tree.heading = 0.5f;
    tree.overrides = {{"Bark", "BIRCH"}, {"Leaves", "AUTUMN"}};
    d.decors = {tree};
    d.street_lights = {{1, 2, 3, 0.25f, ""}};
    d.boxes = {{1, 2, 3, 4, 5, 6}, {0, 0, 0, 10, 10, 10}};
    const char letters[] = "cfsrtr";
    // Runs backwards to match the writer: the first record is emitter 5 with position (5, -5),
    // weight 60 and letter r.
    for (i32 i = 5; i >= 0; --i) d.emitters.push_back({float(i), float(-i), 10 * (i + 1), letters[i]});
    d.planes = {{0, 1, 0, -6}, {1, 0, 0, -5}};
    EXPECT_EQ(datagen::read_file(dir.file("CITY/Round.MAP")), datagen::city_map_image(d));

    // Without this the checks below could pass on what the city already held before the read.
    forget_reads(c);
    city_file_array.scan();
    CityFile* in = city_file_array.find("round.map");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->version, 33);
    in->read(c, CityFile::kAllFlags);
    for (i32 x = 0; x <= 4; ++x)
        for (i32 y = 0; y <= 3; ++y) EXPECT_EQ(c.cell(x, y)->height, float(x * 10 + y));
    // The decor's type is entered; neither it nor the version 33 lamp is placed.
    EXPECT_NE(decor_info_array.find("TREE", "MODEL\\EXTERIOR\\DECOR\\"), nullptr);
    EXPECT_EQ(decor_array.size(), 0);
    EXPECT_EQ(c.list_count(City::STREET_LIGHTS), 0);
    ASSERT_EQ(c.list_count(City::CITY_BOXES), 2);
    // Box 1 is now the one added second, with min.z 3, because the lists were reversed on writing.
    EXPECT_EQ(c.get_city_box(1)->box.min.z, 3.0f);
    EXPECT_EQ(c.get_city_box(2)->box.max.x, 10.0f);
    const auto back = emitters(c);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(c.get_walker_emitter(1), back[0]);
    EXPECT_EQ(c.get_walker_emitter(7), nullptr);
    EXPECT_EQ(c.get_decor(1), nullptr) << "the read placed no decor";
    // The types in reversed order. The first was 9, went out as r and comes back as 4, so an
    // unknown type does not survive the round trip.
    const u8 read_types[] = {4, 5, 4, 3, 2, 1};
    for (i32 i = 0; i < 6; ++i) {
        EXPECT_EQ(back[size_t(i)]->x, float(5 - i));
        EXPECT_EQ(back[size_t(i)]->capacity_weight, 10 * (6 - i));
        EXPECT_EQ(back[size_t(i)]->emitter_type, read_types[i]) << i;
    }
    ASSERT_EQ(c.list_count(City::CAMERA_PLANES), 2);
    EXPECT_EQ(c.get_camera_bound_plane(1)->d, -6.0f);
    EXPECT_EQ(c.get_camera_bound_plane(2)->d, -5.0f);
}

// Reads one data set in each format version. The returned size must equal the image size, which
// shows that no section was read too far or too short; the rest checks from which version each
// section exists and takes effect.
TEST_F(CityFileReadTest, EveryVersionReadsItsSectionsToTheirEnd) {
    City& c = *city(add_test_city(4, 3));
    const datagen::CityMapData d = full_data();
    // forget_reads leaves textures alone, so one value taken before the loop serves for all 33
    // reads.
    const u8 texture_before = c.cell(1, 0)->texture[0];
    for (int v = 1; v <= 33; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        forget_reads(c);
        const std::string image = datagen::city_map_image(d, v);
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(image, c), i32(image.size()));
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(c.cell(4, 3)->height, 57.0f);
        EXPECT_EQ(c.cell(1, 0)->height, 3.0f);
        EXPECT_EQ(c.cell(1, 0)->texture[0], texture_before) << "land textures never reach the grid";
        // Decor types are entered, once per model, and no decor is placed.
        size_t outdated = 0;
        // Counts each occurrence by searching on from one past the last hit. Version 2 must give a
        // single message although the data holds two decors.
        for (size_t at = said.find("outdated"); at != std::string::npos; at = said.find("outdated", at + 1)) ++outdated;
        EXPECT_EQ(outdated, v == 2 ? 1u : 0u) << said;
        EXPECT_EQ(decor_info_array.count, v >= 3 ? 1 : 0);
        EXPECT_EQ(decor_array.size(), 0);
        // Street lights only from the older form.
        const bool lights = v >= 11 && v <= 32;
        ASSERT_EQ(c.list_count(City::STREET_LIGHTS), lights ? 2 : 0);
        if (lights) {
            const StreetLight* s = street_light_array.get(c.list_id(City::STREET_LIGHTS, 2));
            EXPECT_EQ(s->x, 30.0f);
            EXPECT_EQ(s->z, 5.0f);
            EXPECT_EQ(s->heading, 0.0f);
            EXPECT_EQ(s->light_type, 1);
        }
        EXPECT_EQ(c.list_count(City::CITY_BOXES), v >= 13 ? 1 : 0);
        const auto e = emitters(c);
        ASSERT_EQ(e.size(), v >= 20 ? 2u : 0u);
        if (v >= 20) {
            // The kind letter exists from version 22 on. In versions 20 and 21 the same emitter
            // has none and falls back to residential.
            EXPECT_EQ(e[0]->emitter_type, v >= 22 ? WalkerEmitter::COMMERCIAL : WalkerEmitter::RESIDENTIAL);
            EXPECT_EQ(e[1]->emitter_type, WalkerEmitter::RESIDENTIAL);  // "x" and no letter alike
            EXPECT_EQ(e[0]->capacity_weight, 300);
            EXPECT_EQ(e[1]->capacity_weight, 0);  // -5 in the file
        }
        // From version 32 the file's planes replace the four defaults; if they were appended, the
        // count would be 5. Older files leave the defaults in place.
        ASSERT_EQ(c.list_count(City::CAMERA_PLANES), v >= 32 ? 1 : 4);
        if (v >= 32) {
            EXPECT_EQ(c.get_camera_bound_plane(1)->d, -256.0f);
        }
    }
}

TEST_F(CityFileReadTest, VersionTwoSaysItsDecorsAreOutdatedOnceEvenWithoutDecors) {
    City& c = *city(add_test_city(4, 3));
    datagen::CityMapData d;
    d.width = 4;
    d.height = 3;
    testing::internal::CaptureStderr();
    read(datagen::city_map_image(d, 2), c);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Your CityFile is outdated. Decors are not loaded."), std::string::npos);
    // The first and last occurrence are the same one, so the message is printed once.
    EXPECT_EQ(said.find("outdated"), said.rfind("outdated"));
}

TEST_F(CityFileReadTest, SectionsTakeEffectOnlyByTheirFlags) {
    City& c = *city(add_test_city(4, 3));
    const std::string image = datagen::city_map_image(full_data());
    // The image holds heights, a box, emitters and a plane, but their flags are missing here. The
    // height at (4, 3) stays 0 instead of becoming 57, and the four default planes are not
    // replaced by the file's one.
    read(image, c, CityFile::LOAD_LAND_TEXTURES | CityFile::LOAD_WATER | CityFile::LOAD_STREET_LIGHTS);
    EXPECT_EQ(c.cell(4, 3)->height, 0.0f);
    EXPECT_EQ(c.list_count(City::CITY_BOXES), 0);
    EXPECT_EQ(c.list_count(City::WALKER_EMITTERS), 0);
    EXPECT_EQ(c.list_count(City::STREET_LIGHTS), 0);  // version 33 lights are never made
    EXPECT_EQ(c.list_count(City::CAMERA_PLANES), 4);
    EXPECT_EQ(decor_info_array.count, 1);  // decor types whatever the flags

    // A plane count of 0 with the flag empties the city's planes.
    datagen::CityMapData empty;
    empty.width = 4;
    empty.height = 3;
    read(datagen::city_map_image(empty), c, CityFile::LOAD_BOUND_PLANES);
    EXPECT_EQ(c.list_count(City::CAMERA_PLANES), 0);
}

TEST_F(CityFileReadTest, EverySectionButThePlanesReportsElevenStepsAtLeast) {
    City& c = *city(add_test_city(4, 3));
    datagen::CityMapData d;
    d.width = 4;
    d.height = 3;
    // With 25 records a step is reported every 25 / 10 = 2 of them, which makes 12. Sections with
    // no records still report 11.
    d.emitters.assign(25, datagen::CityMapEmitter{});
    read(datagen::city_map_image(d), c);
    const std::map<std::string, int> want = {
        {"Load Terrain", 20},  // every (4 + 1) x 3 / 10 = 1 of the 20 points
        {"Load Land Texture", 11},  {"Load Road", 11},          {"Load Decor", 11},          {"Load Water", 11},
        {"Load Street Light", 11},  {"Load City Box", 11},      {"Load Dummy Building", 11}, {"Load Dummy Firm", 11},
        {"Load Empty Space", 11},   {"Load Water Emitter", 12},  // every 2 of 25
        {"Load Place Bulding", 11},
    };
    // Comparing whole maps also fails on a section that is not listed, so this proves that planes
    // report nothing. The texts must match the reader's letter for letter.
    EXPECT_EQ(steps, want);
}

TEST_F(CityFileReadTest, DamagedFilesEndWithAnErrorNamingThem) {
    City& c = *city(add_test_city(4, 3));
    const std::string image = datagen::city_map_image(full_data());
    // EXPECT_EXIT runs its statement in a child process, so the city here stays unchanged for the
    // next case. Forty bytes end inside the heights, which fill bytes 8 to 87. The dot in the
    // pattern stands for the backslash of the path.
    EXPECT_EXIT(read(image.substr(0, 40), c), testing::ExitedWithCode(254), "CITY.T.MAP is cut short");
    // The plane is the last record and takes 16 bytes. Cutting 3 leaves 13, too few for the one
    // plane counted.
    EXPECT_EXIT(read(image.substr(0, image.size() - 3), c), testing::ExitedWithCode(254),
                "CITY.T.MAP counts 1 camera planes, more than its 13 bytes left");
    std::string counted = image;
    // Header, heights, palette count and its two entries, point textures, road count, then the two
    // road records of 19 and 35 bytes: 287 in all. The count there is 32 bits, low byte first, so
    // 0x7F in its third byte turns 2 into 0x7F0002 = 8323074.
    const size_t decors_at = 8 + 20 * 4 + 1 + 2 * 41 + 20 * 3 + 2 + 19 + 35;
    counted[decors_at + 2] = 0x7F;  // a decor count in the hundreds of millions
    EXPECT_EXIT(read(counted, c), testing::ExitedWithCode(254), "counts [0-9]+ decors, more than");
    // The version is the second 16-bit value of the header, low byte first. 0 and 34 lie just
    // outside the range; -1 is stored as FF FF and must be reported as -1, so the field is read as
    // signed.
    for (int version : {0, 34, -1}) {
        std::string wrong = image;
        wrong[2] = char(version & 0xFF);
        wrong[3] = char((version >> 8) & 0xFF);
        EXPECT_EXIT(read(wrong, c), testing::ExitedWithCode(254),
                    "CITY.T.MAP has version " + std::to_string(version) + "; only versions 1 to 33");
    }
    EXPECT_EXIT(
        {
            CityFile missing{};
            std::snprintf(missing.path, sizeof missing.path, "CITY\\Gone.MAP");
            missing.read(c, CityFile::kAllFlags);
        },
        testing::ExitedWithCode(254), "Gone.MAP");
}

TEST_F(CityFileReadTest, DoubtfulRecordsAreSkippedWithAMessage) {
    City& c = *city(add_test_city(4, 3));
    datagen::CityMapData d = full_data();
    // The reader must still pass the terrain by the file's own size, 6 x 4 = 24 points, or all
    // later sections would start at the wrong byte.
    d.width = 5;  // not the city's size: no heights
    d.heights.clear();
    d.point_textures.clear();
    d.decors.clear();
    // Each folder leads out of MODEL or is no plain path: upwards, to a drive, into another
    // folder, upwards from within MODEL, or with a wildcard.
    for (const char* folder : {"..\\..\\", "C:\\MODEL\\", "TEXTURE\\", "MODEL\\..\\..\\", "MODEL\\*\\"}) {
        datagen::CityMapDecor decor;
        decor.folder = folder;
        decor.name = "TREE";
        d.decors.push_back(decor);
    }
    datagen::CityMapDecor odd;
    odd.folder = "MODEL\\EXTERIOR\\DECOR\\";
    // The first name climbs out of a valid folder, so folder and name have to be checked together.
    // The second is a proper path with no file behind it.
    for (const char* name : {"..\\TREE", "NOWHERE"}) {
        odd.name = name;
        d.decors.push_back(odd);
    }
    // A model name filling its whole field, terminator included, is cut at the field's width.
    odd.name = std::string(40, 'A');
    d.decors.push_back(odd);
    std::string image = datagen::city_map_image(d);
    // Byte 40 of the field is the terminator behind the 40 letters. With B in its place the reader
    // has to end the text itself, and the message must show the 40 letters without the B.
    image[image.find(odd.name) + 40] = 'B';
    testing::internal::CaptureStderr();
    // Skipped decors still count as read: every byte is taken, and the emitters behind them
    // arrive.
    EXPECT_EQ(read(image, c), i32(image.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The terrain of the city map file CITY\\T.MAP is 5 x 3 cells, its city 4 x 3"),
              std::string::npos)
        << said;
    EXPECT_EQ(c.cell(4, 3)->height, 0.0f);
    EXPECT_EQ(decor_info_array.count, 0);
    for (const char* model : {"\"..\\..\\TREE\" outside", "\"C:\\MODEL\\TREE\" outside", "\"TEXTURE\\TREE\" outside",
                              "\"MODEL\\*\\TREE\" outside", "DECOR\\..\\TREE\" outside",
                              "CITY\\T.MAP names the decor model \"MODEL\\EXTERIOR\\DECOR\\NOWHERE\", which is found "
                              "nowhere; the decor is skipped",
                              "\"MODEL\\EXTERIOR\\DECOR\\AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\", which"})
        EXPECT_NE(said.find(model), std::string::npos) << model << "\n" << said;
    // The rest of the file still reads.
    EXPECT_EQ(c.list_count(City::WALKER_EMITTERS), 2);
}

TEST_F(CityFileReadTest, CitiesByNameTakeTheWholeFileName) {
    datagen::CityMapData one, two;
    one.emitters = {{1, 1, 100, 't'}};
    two.emitters = {{1, 1, 100, 'r'}, {2, 2, 100, 'r'}};
    datagen::write_file(dir.file("CITY/Paris.MAP"), datagen::city_map_image(one));
    datagen::write_file(dir.file("CITY/Paris2.MAP"), datagen::city_map_image(two));
    city_file_array.scan();
    struct Case {
        const char* name;
        size_t emitters;
    };
    // Paris must not pick up Paris2.MAP or the other way round, so the emitter counts 1 and 2 tell
    // the files apart. Without its extension the name matches no file, yet a city is still made,
    // with no emitters.
    for (const Case& k : {Case{"paris.map", 1}, Case{"Paris2.MAP", 2}, Case{"Paris", 0}}) {
        const i32 id = city_array.add_city_by_name(k.name, CityArray::Missing::fatal);
        ASSERT_NE(id, 0) << k.name;
        EXPECT_EQ(city(id)->city_record, 2) << k.name;  // the CITY record by prefix
        EXPECT_EQ(emitters(*city(id)).size(), k.emitters) << k.name;
    }
    // Emitter 1 came from the first city made, whose file holds the letter t.
    EXPECT_EQ(walker_emitter_array.get(1)->emitter_type, WalkerEmitter::TOURIST);
}

TEST_F(CityFileReadTest, TheWriterListsTheCitysBuildingsAndEmptyPlots) {
    City& c = *city(add_test_city(4, 3));
    // A building of the first BUILDING record (2 x 3 cells) turned a quarter,
    // and a plot of 2 x 1 cells.
    occupier_array.add_building(c.id, 512, 512, 0, 1.5707964f, 1, 3, 70);
    occupier_array.add_empty_space(c.id, 768, 128, 0, 0, 2, 1, 40);
    CityFile out{};
    std::snprintf(out.path, sizeof out.path, "CITY\\Lots.MAP");
    out.write(c);
    const std::string bytes = datagen::read_file(dir.file("CITY/Lots.MAP"));
    const auto* b = reinterpret_cast<const u8*>(bytes.data());
    // Puts a 16-bit value together from two bytes, low byte first, at any offset, with no demand
    // on alignment.
    auto i16_at = [&](size_t at) { return i16(b[at] | b[at + 1] << 8); };
    // Header, 20 heights, the palette of 2 and 20 x 3 texture bytes, no
    // roads, decors, water, street lights or boxes.
    const size_t buildings = 8 + 20 * 4 + 1 + 2 * 41 + 20 * 3 + 2 + 4 * 4;
    ASSERT_EQ(b[buildings], 1);
    const size_t r = buildings + 4;
    const Occupier* house = occupier_array.get_occupier(1);
    EXPECT_EQ(i16_at(r), house->cell_x);
    EXPECT_EQ(i16_at(r + 2), house->cell_y);
    // Directions go in steps of an eighth turn, so 90 degrees divided by 45 gives 2.
    EXPECT_EQ(b[r + 4], 2);  // a quarter turn: the third compass direction
    EXPECT_STREQ(reinterpret_cast<const char*>(b + r + 5), "Small house");  // the record's name
    EXPECT_EQ(i16_at(r + 38), 3);                                           // storeys
    EXPECT_EQ(i16_at(r + 44), 1);                                           // not for sale, as every new building
    EXPECT_EQ(i16_at(r + 46), 70);
    // A building record takes 57 bytes, so the firm count is at 310 and the plot count at 314.
    const size_t firms = r + 57, plots = firms + 4;
    EXPECT_EQ(b[firms], 0);
    ASSERT_EQ(b[plots], 1);
    const size_t p = plots + 4;
    // The plot is given by its centre but written by its corner cell. With cells of 256 units, 768
    // - 256 = 512 is column 2, and 128 - 128 = 0 is row 0.
    EXPECT_EQ(i16_at(p), 2);
    EXPECT_EQ(i16_at(p + 2), 0);
    const u8 plot_bytes[] = {1, 2, 1, 0};  // plot flag, its footprint, direction
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[p + 4 + i], plot_bytes[i]) << i;
    EXPECT_EQ(i16_at(p + 8), 40);
    // The reader passes both records by their size.
    forget_reads(c);
    EXPECT_EQ(read(bytes, c), i32(bytes.size()));
}

TEST_F(CityFileReadTest, PlaceBuildingsKeepTheirPlacesArenas) {
    City& c = *city(add_test_city(4, 3));
    // Three place buildings, last written first: with a place that has
    // arenas, with a place without, and without a place.
    std::vector<PlaceBuilding*> buildings;
    for (i32 i = 0; i < 3; ++i) {
        const i32 id = occupier_array.add_place_building(c.id, 256.0f + 512.0f * float(i), 256, 0, 0, 1);
        buildings.push_back(occupier_array.get_occupier(id)->as_place_building());
        ASSERT_NE(buildings.back(), nullptr);
    }
    // Both places get the same script below, so the arena name alone makes has_arenas differ
    // between them. The first building keeps no place at all.
    Place* plain = buildings[1]->create_place(Place::kMapPlaceSize, Place::kMapPlaceSize);
    Place* arena = buildings[2]->create_place(Place::kMapPlaceSize, Place::kMapPlaceSize);
    arena->set_script_name("PLACE.SCR");
    plain->set_script_name("PLACE.SCR");
    std::snprintf(arena->arena_name, sizeof arena->arena_name, "ARENA");
    EXPECT_TRUE(arena->has_arenas());
    EXPECT_FALSE(plain->has_arenas());

    CityFile out{};
    std::snprintf(out.path, sizeof out.path, "CITY\\Places.MAP");
    out.write(c);
    const std::string bytes = datagen::read_file(dir.file("CITY/Places.MAP"));
    // The text fills a fixed field of 261 bytes padded with zeros. Searching for the padding too
    // finds the whole field and checks its width.
    const std::string arena_text = std::string("ARENA") + std::string(261 - 5, '\0');
    const size_t at = bytes.find(arena_text);
    ASSERT_NE(at, std::string::npos) << "the arena text is written";
    EXPECT_EQ(bytes[at - 1], 1) << "behind its has-arenas byte";
    // The reader passes each record to its end, optional texts included.
    forget_reads(c);
    // The three records differ in length, so a wrongly passed optional text would shift everything
    // behind it and change the size returned.
    EXPECT_EQ(read(bytes, c), i32(bytes.size()));
    // The test made these places, so it removes them itself while place_res is still loaded;
    // TearDown unloads it.
    for (PlaceBuilding* b : buildings) b->remove_place();
}

}  // namespace
