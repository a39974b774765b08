// The adventure panel for real on the GL backend at 1024 x 768, over a free
// game in Paris whose places are opened to visits: the panel with its
// headings, the places in white on their rows and the chosen one in black
// on its pressed row. The picture goes to VANTRELLO_IMAGE_DIR. Skipped
// where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "interface/hud/adventure_panel.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/adventure.txt).
constexpr u32 kPlaceRow = 0x3B4F6B, kChosenRow = 0xF6E7B0;

class AdventurePanelGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
    }
};

TEST_F(AdventurePanelGlTest, ThePlacesOpenToVisits) {
    if (!on_gl) GTEST_SKIP();
    City* paris = city_view.current_city();
    i32 opened = 0;
    for (i32 n = 1; n <= paris->list_count(City::PLACE_BUILDINGS) && opened < 2; ++n) {
        PlaceBuilding* b = paris->get_place_building(n);
        Place* place = b ? b->get_place() : nullptr;
        if (b && !place) place = b->create_place(Place::kMapPlaceSize, Place::kMapPlaceSize);
        if (place) {
            place->access = 1;
            ++opened;
        }
    }
    ASSERT_EQ(opened, 2) << "Paris has two places";
    adventure_panel.open();
    adventure_panel.show();
    ASSERT_EQ(adventure_panel.place_count, 2);
    AdventPlaceEntry* chosen = adventure_panel.place_entry(2);
    chosen->button.down = 1;
    adventure_panel.selected_city = chosen->city;
    adventure_panel.selected_building = chosen->building_index;
    std::vector<u32> px = picture("adventure_panel");
    EXPECT_TRUE(near(at(px, 40, 120), kNavy)) << std::hex << at(px, 40, 120);
    EXPECT_GT(count(px, 21, 36, 120, 48, bright), 20) << "the title";
    EXPECT_GT(count(px, 96, 70, 300, 82, dark), 15) << "the headings in black on the header";
    EXPECT_TRUE(near(at(px, 90, 86), kPlaceRow)) << std::hex << at(px, 90, 86);
    EXPECT_GT(count(px, 330, 84, 405, 99, bright), 15) << "the first place's city in white";
    EXPECT_TRUE(near(at(px, 90, 102), kChosenRow)) << std::hex << at(px, 90, 102) << ": the chosen row";
    EXPECT_GT(count(px, 330, 100, 405, 115, dark), 15) << "the chosen place's city in black";
}

}  // namespace
