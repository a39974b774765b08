// Story places: floor map files against hand-made bytes and their writer,
// damaged maps refused with the place left as it was, growing and shrinking
// the grid, clearing a place for its script, the script name's limit, the
// areas' rectangle lists, sub-places and the saved form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "tests/support/temp_dir.h"
#include "game/script/dialog_system.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"
#include "tools/datagen/floor_map_writer.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

// Places live in the global floor_array, and the number of area lists comes from the static
// Place::max_area. The fixture raises that limit to 3 before a test makes a place, and in TearDown
// empties the array before putting the old limit back, so the places go while the limit they were
// made under still holds.
class PlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_max_area = Place::max_area;
        Place::max_area = 3;
    }
    void TearDown() override {
        floor_array.deinit();
        Place::max_area = saved_max_area;
    }

    // The place joins floor_array before init(), and the array keeps it from then on: tests do not
    // free it, TearDown does. Its owner is 7, which the sub-place and save tests look for later.
    Place* new_place(i32 width, i32 height) {
        Place* place = mem_new<Place>();
        floor_array.add(place);
        EXPECT_TRUE(place->init(7, width, height));
        return place;
    }

    // The bytes as a file of the temporary folder, opened for reading.
    bool open_bytes(File& file, const std::string& bytes, const char* name = "MAP.flm") {
        return file.open(dir.write(name, bytes).c_str(), false, false);
    }

    // False means either that the file did not open or that the map was refused, so a test of
    // refusals has to look at the message as well.
    bool read_map(Place* place, const std::string& bytes) {
        File file;
        if (!open_bytes(file, bytes)) return false;
        return place->read_floor_map(file);
    }

    std::string written_map(const Place* place) {
        const std::string path = dir.file("OUT.flm");
        File file;
        EXPECT_TRUE(file.create(path.c_str(), false, false));
        EXPECT_TRUE(place->write_floor_map(file));
        // The file is closed before it is read back, so that buffered bytes are on disk by then.
        file.close();
        return TempDir::read(path);
    }

    // The grid in code letters, rows top to bottom.
    static std::vector<std::string> drawn(const Place* place) {
        // Rows come first in the result, so the cell at x, y is rows[y][x]. This is the same
        // layout datagen::floor_map_image takes, which lets a drawing be compared with its source
        // directly.
        std::vector<std::string> rows(size_t(place->height), std::string(size_t(place->width), '?'));
        for (i32 y = 0; y < place->height; ++y)
            for (i32 x = 0; x < place->width; ++x)
                rows[size_t(y)][size_t(x)] = floor_map::cell_code(place->cell_type(x, y));
        return rows;
    }

    TempDir dir;
    i8 saved_max_area = 0;
};

// The fixed start of a map file: four letters, then width and height as two bytes each, low byte
// first. A width of 257 becomes 01 01, and 0xFFFF becomes FF FF, which reads back as -1 in a
// signed 16-bit number. After it come pairs of a code letter and a count, running down the columns
// from left to right.
std::string header(int width, int height) {
    std::string h = "FlrM";
    h += char(width & 0xFF), h += char(width >> 8), h += char(height & 0xFF), h += char(height >> 8);
    return h;
}

TEST_F(PlaceTest, FloorMapBytesMatchHandMadeFixturesAndTheWriter) {
    Place* place = new_place(3, 2);
    place->set_cells(0, 0, 2, 1, Floor::OPEN);
    // All 3 x 2 cells are open floor, so the whole grid is one run of 6.
    EXPECT_EQ(written_map(place), header(3, 2) + "O\x06");

    // A column of 300 walls: runs of 255 and 45.
    Place* tall = new_place(1, 200);
    // The grid becomes 2 columns of 150, and the run goes on from the foot of the first into the
    // top of the second. A count is one byte, so 300 cells need a second run of 300 - 255 = 45, or
    // 0x2D.
    tall->resize_grid(2, 150);
    tall->set_cells(0, 0, 1, 149, Floor::WALL_CAN_SHARE);
    EXPECT_EQ(written_map(tall), header(2, 150) + "S\xFF" + "S\x2D");

    // Two columns that end and begin alike share a run; the datagen writer
    // and the game's writer give the same bytes for the same grid.
    const std::vector<std::string> rows = {"SSSS", "SOdS", "SGgS", "AUIT", "wWLD", "uSsS"};
    ASSERT_TRUE(read_map(place, datagen::floor_map_image(rows)));
    EXPECT_EQ(drawn(place), rows);
    EXPECT_EQ(written_map(place), datagen::floor_map_image(rows));
    EXPECT_EQ(datagen::floor_map_image({"SO", "SO"}), header(2, 2) + "S\x02O\x02");
}

TEST_F(PlaceTest, ReadingAMapResizesTheGridAndClearsRoomMarks) {
    Place* place = new_place(10, 10);
    // Every cell gets a room mark first, so one that survived the reading would show in the loop
    // below.
    place->set_cell_values(0, 0, 9, 9, 5);
    // An unknown code reads as open floor.
    ASSERT_TRUE(read_map(place, header(2, 3) + "S\x03x\x03"));
    ASSERT_EQ(place->width, 2);
    ASSERT_EQ(place->height, 3);
    EXPECT_EQ(drawn(place), (std::vector<std::string>{"SO", "SO", "SO"}));
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 2; ++x) EXPECT_EQ(place->cell(x, y)->room_value, 0);
}

TEST_F(PlaceTest, DamagedMapsAreRefusedNamingTheFileAndLeaveThePlaceAlone) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // A sound 3 x 3 map, from which the wrong magic case differs in its first four bytes alone.
    const std::string ok = datagen::floor_map_image({"SSS", "SOS", "SSS"});
    // Runs must fill the grid exactly. In the 2 x 2 case 3 + 2 = 5 cells overrun the 4 there are,
    // and in the 3 x 3 case a run of 4 leaves 5 cells without a value. The size cases are refused
    // for their header, whatever bytes follow it.
    const Case cases[] = {
        {"wrong magic", "FLRM" + ok.substr(4), "is not a valid Floor Map file"},
        {"empty grid", header(0, 4), "outside 1 x 1"},
        {"negative height", header(4, 0xFFFF), "outside 1 x 1"},
        {"too wide for the path finder", header(257, 1) + std::string(4, 'O'), "outside 1 x 1"},
        {"run past the grid", header(2, 2) + "O\x03" + "S\x02", "past the end"},
        {"run of length 0", header(2, 2) + "O\x00" + "O\x04", "past the end"},
        {"cut short", header(3, 3) + "S\x04", "ends before"},
        {"cut in the header", "FlrM\x03", "is not a valid Floor Map file"},
    };
    for (const Case& c : cases) {
        Place* place = new_place(5, 4);
        // One stage cell off the border makes the old grid differ from a freshly made one, so a
        // place that was cleared or partly filled before the refusal would be noticed.
        place->set_cells(2, 2, 2, 2, Floor::STAGE);
        const std::vector<std::string> before = drawn(place);
        // Capturing starts after the place is made and stops right after the read, so the text
        // checked belongs to this case alone.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_map(place, c.bytes)) << c.what;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("MAP.flm"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(drawn(place), before) << c.what;
    }
}

TEST_F(PlaceTest, ResizingKeepsOldCellsAndWallsOnlyTheNewBorder) {
    Place* place = new_place(10, 10);
    place->set_cells(4, 4, 5, 5, Floor::STAGE);
    place->resize_grid(12, 12);
    const std::vector<std::string> grown = drawn(place);
    EXPECT_EQ(grown[0], "SSSSSSSSSSSS");
    // Column 9 was the east wall of the 10 x 10 grid and stays a wall. Column 10 is new open floor
    // and column 11 the new border.
    EXPECT_EQ(grown[4], "SOOOGGOOOSOS");  // the old east wall stays inside
    EXPECT_EQ(grown[9], "SSSSSSSSSSOS");  // the old south wall too
    EXPECT_EQ(grown[10], "SOOOOOOOOOOS");
    EXPECT_EQ(grown[11], "SSSSSSSSSSSS");
    place->resize_grid(5, 5);
    // Shrinking cuts cells off and builds no walls: the new east and south edges stay open, and
    // the stage cell at 4, 4 survives in the corner.
    EXPECT_EQ(drawn(place), (std::vector<std::string>{"SSSSS", "SOOOO", "SOOOO", "SOOOO", "SOOOG"}));
}

TEST_F(PlaceTest, ClearingLeavesAnOpenGridWalledOnItsBorder) {
    Place* place = new_place(50, 50);
    place->set_cells(10, 10, 20, 20, Floor::STAGE);
    // This row and the door column below run through the border, so clearing must rebuild the
    // walls there as well as open the inside.
    place->set_cells(0, 5, 49, 5, Floor::WALL_NOT_SHARE);
    place->set_cells(49, 0, 49, 49, Floor::DOOR_FRAME);
    place->get_area(2)->add(Rect{1, 1, 4, 4});
    place->player_unit = 12;
    // The flag is lowered so that the check at the end shows clear() raising it.
    place->reset = 0;
    place->clear();
    for (i32 y = 0; y < 50; ++y)
        for (i32 x = 0; x < 50; ++x) {
            const bool border = x == 0 || y == 0 || x == 49 || y == 49;
            ASSERT_EQ(place->cell_type(x, y), border ? Floor::WALL_CAN_SHARE : Floor::OPEN) << x << "," << y;
        }
    EXPECT_EQ(place->get_area(2)->size(), 0);
    EXPECT_EQ(place->player_unit, 0);
    EXPECT_EQ(place->reset, 1);
}

TEST_F(PlaceTest, ScriptNamesUpTo260CharactersAreTaken) {
    Place* place = new_place(50, 50);
    // Reset is lowered before each attempt: a name that is taken raises it to 1, while a refused
    // one leaves both the flag and the old name alone.
    place->reset = 0;
    const std::string longest(Place::kScriptNameMax, 'a');
    EXPECT_TRUE(place->set_script_name(longest.c_str()));
    EXPECT_EQ(place->script_name, longest);
    EXPECT_EQ(place->reset, 1);
    place->reset = 0;
    EXPECT_FALSE(place->set_script_name((longest + "b").c_str()));
    EXPECT_FALSE(place->set_script_name(nullptr));
    EXPECT_EQ(place->script_name, longest);
    EXPECT_EQ(place->reset, 0);
}

TEST_F(PlaceTest, AreaListsHoldEachCellOnceAndTellWhatTheyCover) {
    Place* place = new_place(50, 50);
    // Area numbers run from 1 to max_area, so 0 and 4 have no list.
    EXPECT_EQ(place->get_area(0), nullptr);
    EXPECT_EQ(place->get_area(Place::max_area + 1), nullptr);
    RectList& area = *place->get_area(1);
    area.add(Rect{10, 10, 10, 10});
    EXPECT_FALSE(area.covers(Rect{10, 10, 11, 11}));
    EXPECT_TRUE(area.covers(Rect{10, 10, 10, 10}));
    // Corners are inclusive, so 10 to 11 both ways is 2 x 2 = 4 cells. The cell at 10, 10 is
    // already in the list and must not count again.
    area.add(Rect{10, 10, 11, 11});
    EXPECT_TRUE(area.covers(Rect{10, 10, 11, 11}));
    EXPECT_EQ(area.total_area(), 4);

    // Overlapping additions count their shared cells once; a cut through
    // the middle leaves the ring around it.
    area.add(Rect{0, 0, 19, 19});
    area.add(Rect{15, 15, 24, 24});
    // The 20 x 20 square swallows the 4 earlier cells and gives 400. The 10 x 10 one shares cells
    // 15 to 19 both ways with it, 5 x 5 = 25.
    EXPECT_EQ(area.total_area(), 400 + 100 - 25);
    area.subtract(Rect{5, 5, 9, 9});
    EXPECT_EQ(area.total_area(), 475 - 25);
    // Of these four cells just 5, 5 was cut out, and one missing cell is enough for covers() to
    // say no.
    EXPECT_FALSE(area.covers(Rect{4, 4, 5, 5}));
    EXPECT_TRUE(area.covers(Rect{0, 0, 4, 19}));
    EXPECT_TRUE(area.covers(Rect{20, 20, 24, 24}));
    area.subtract(Rect{0, 0, 30, 30});
    EXPECT_EQ(area.size(), 0);
}

TEST_F(PlaceTest, SubPlacesKnowTheirParentAndOwner) {
    Place* top = new_place(150, 150);
    Place* sub = top->add_subplace(Place::kSubPlaceSize, Place::kSubPlaceSize);
    EXPECT_EQ(sub->owner, 7);
    EXPECT_EQ(sub->width, 50);
    EXPECT_EQ(top->get_subplace(1), sub);
    EXPECT_EQ(top->get_subplace(2), nullptr);
    EXPECT_EQ(sub->get_parent_place(), top);
    EXPECT_EQ(top->get_parent_place(), nullptr);
    EXPECT_EQ(sub->kind, Floor::KIND_PLACE);
    EXPECT_NE(sub->scene, nullptr);
    // The id is read while the sub-place still exists; after the removal its pointer must not be
    // used.
    const u16 sub_id = sub->id;
    top->remove_subplace(1);
    EXPECT_EQ(floor_array.get(sub_id), nullptr);
    EXPECT_EQ(top->subplaces.count, 0);
}

TEST_F(PlaceTest, ASavedPlaceLoadsBackToBeRebuiltByItsScript) {
    Place* place = new_place(20, 10);
    place->set_cells(3, 3, 4, 4, Floor::STAGE);
    place->set_script_name("SCRIPT\\Kitchen.TXT");
    place->place_name = 2;
    place->access = 1;
    place->player_unit = 4;
    place->get_area(3)->add(Rect{1, 2, 3, 4});
    const i16 curve = 9;
    place->curves.append(&curve);
    // Saved as 0 and expected as 1 after loading, which shows that loading itself asks for the
    // script to run again.
    place->reset = 0;

    const std::string path = dir.file("PLACES.SAV");
    {
        File file;
        ASSERT_TRUE(file.create(path.c_str(), false, true));
        ASSERT_TRUE(floor_array.save(file));
    }
    // The array is emptied before loading, so whatever is found at id 1 came from the file. From
    // here on the old place pointer is dead.
    floor_array.deinit();
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false, true));
    ASSERT_TRUE(floor_array.load(file));
    Place* back = floor_array.get(1) ? floor_array.get(1)->as_place() : nullptr;
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->script_name, "SCRIPT\\Kitchen.TXT");
    EXPECT_EQ(back->place_name, 2);
    EXPECT_EQ(back->owner, 7);
    EXPECT_EQ(back->access, 1);
    EXPECT_EQ(back->player_unit, 4);
    EXPECT_EQ(back->reset, 1);
    EXPECT_NE(back->scene, nullptr);
    EXPECT_EQ(back->cell_type(3, 3), Floor::STAGE);
    ASSERT_EQ(back->curves.count, 1);
    EXPECT_EQ(*static_cast<i16*>(back->curves.get(1)), 9);
    ASSERT_EQ(back->get_area(3)->size(), 1);
    // Both corners belong to the rectangle, so 1 to 3 by 2 to 4 is 3 x 3 = 9 cells.
    EXPECT_EQ(back->get_area(3)->total_area(), 9);
}

// A script that fails to compile shows the compiler's message once, keeps
// its compiled object marked failed and runs nothing; the same statement in
// a sound script runs.
TEST_F(PlaceTest, AScriptThatDoesNotCompileDoesNotRun) {
    ScopedCwd cwd{dir.path()};
    // The archives are written empty first and SSCRIPT.RES after them, so an empty image cannot
    // replace the one with the two scripts.
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    // In Broken.txt the DIALOG statement is sound and stands before the unfinished IF. A dialog
    // count of 0 therefore shows that nothing ran, not even the part ahead of the error.
    dir.write("RESOURCE/SSCRIPT.RES",
              datagen::script_archive_image({{"Broken.txt", "\"b\" { DIALOG(\"add_dialog\", 0, \"Hi.\") IF ( }"},
                                             {"Sound.txt", "\"s\" { DIALOG(\"add_dialog\", 0, \"Hi.\") }"}}));
    script_res.open();
    Place* place = new_place(20, 20);
    place->set_script_name("Broken.txt");
    testing::internal::CaptureStderr();
    // The first call compiles, fails and lowers reset. The second finds the failure recorded and
    // must neither compile again nor repeat the message.
    place->run_script();
    place->run_script();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Line number"), std::string::npos) << said;
    // The first and the last occurrence are at the same position when the text appears once.
    EXPECT_EQ(said.find("Line number"), said.rfind("Line number")) << "the message showed twice: " << said;
    EXPECT_NE(place->compiled_script, nullptr);
    EXPECT_EQ(place->script_failed, 1);
    EXPECT_EQ(place->reset, 0);
    EXPECT_EQ(dialog_system.count(), 0);

    // A new name raises reset, so the next run compiles afresh and clears the failure mark.
    place->set_script_name("Sound.txt");
    place->run_script();
    EXPECT_EQ(place->script_failed, 0);
    EXPECT_EQ(dialog_system.count(), 1);
    // The dialogs are global and would be carried into later tests. The compiled script is let go
    // before the archives are closed.
    dialog_system.clear();
    place->release_script();
    script_res.close();
}

}  // namespace
