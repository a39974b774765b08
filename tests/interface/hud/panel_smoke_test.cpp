// Every panel, one row each, over the one-restaurant game at every display
// preset: opened, three ticks, a frame that draws pictures of the panel's
// own set with nothing missing and nothing wholly off the screen, Escape or
// its close hides it, and 10,001 ms later the textures it took are given
// back. Each later panel adds its row.
#include <gtest/gtest.h>

#include <strings.h>

#include <map>
#include <string>

#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "platform/clock.h"
#include "game/cityview/city_view.h"
#include "game/flow/panel_hooks.h"
#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

// Where the panel is opened: inside the Rome restaurant or in its street.
enum Fixture : u8 { INSIDE, STREET };

struct PanelRow {
    const char* name;
    void (*open)();
    // Escape, or the panel's own close.
    void (*close)(PanelDriver& driver);
    bool (*shown)();
    const BmpRes* set;
    Fixture fixture;
    std::initializer_list<i32> presets;
};

constexpr i32 kEscape = 27;

// A place holding the sample contest, its registration opened.
void open_contest_registration() {
    Place* hall = mem_new<Place>();
    floor_array.add(hall);
    hall->init(0, 30, 30);
    hall->contest->set_definition("SPRING.TXT");
    panels().open_contest_registration(hall->id, 0);
}
constexpr std::initializer_list<i32> kAllPresets = {0, 1, 2, 3, 4, 5};

const PanelRow kRows[] = {
    {"control_bar", [] { bot_menu_bar.init(); }, [](PanelDriver&) { bot_menu_bar.deinit(); },
     [] { return bot_menu_bar.shown != 0; }, &bottom_bar_res, INSIDE, kAllPresets},
    {"top_bar", [] { top_menu_bar.init(); }, [](PanelDriver&) { top_menu_bar.deinit(); },
     [] { return top_menu_bar.shown != 0; }, &top_bar_res, INSIDE, kAllPresets},
    {"option_menu",
     [] {
         option_menu.open();
         option_menu.show();
     },
     [](PanelDriver& driver) { driver.key(kEscape); }, [] { return option_menu.visible != 0; }, &option_menu_res,
     STREET, kAllPresets},
    {"system_menu",
     [] {
         game_option_menu.select_page(SystemMenuPanel::SAVE_PAGE);
         game_option_menu.show();
     },
     [](PanelDriver&) { game_option_menu.close(); }, [] { return game_option_menu.open != 0; }, &game_option_res,
     STREET, kAllPresets},
    // The full map has no Escape: its close button shuts it.
    {"full_map", toggle_full_map,
     [](PanelDriver& driver) {
         if (mini_map.open) driver.click_help("CloseMap");
     },
     [] { return mini_map.open != 0; }, &mini_map_res, INSIDE, kAllPresets},
    // Opened inside on the restaurant's detail view, in the street on the list.
    {"restaurant_detail", open_restaurant_list,
     [](PanelDriver& driver) {
         if (restaurant_panel.visible) driver.key(kEscape);
     },
     [] { return restaurant_panel.visible != 0; }, &restaurant_panel_res, INSIDE, kAllPresets},
    {"restaurant_list", open_restaurant_list,
     [](PanelDriver& driver) {
         if (restaurant_panel.visible) driver.key(kEscape);
     },
     [] { return restaurant_panel.visible != 0; }, &restaurant_panel_res, STREET, kAllPresets},
    // The registration for the sample contest, in a contest place of its own.
    {"contest_registration", open_contest_registration, [](PanelDriver& driver) { driver.key(kEscape); },
     [] { return cook_cont_reg_panel.is_open(); }, &cook_cont_step1_res, STREET, kAllPresets},
};

// The references each named texture holds for its users (a released
// texture waiting in the cache holds only the cache's own), the fonts'
// textures left out: a font makes its texture on its first text, for
// every panel after it.
using TextureRefs = std::map<std::string, i32>;
TextureRefs texture_references() {
    TextureRefs refs;
    for (i32 i = 0; i < texture_manager.named.count; ++i) {
        const TextureBase* t = texture_manager.named.items[i];
        bool font = false;
        for (const FontSpec& spec : font_specs) font = font || strcasecmp(spec.layout.texture, t->name) == 0;
        if (font) continue;
        i32 n = t->ref_count;
        for (i32 k = 0; k < texture_manager.cache.count; ++k)
            if (texture_manager.cache.items[k] == t) --n;
        refs[t->name] = n;
    }
    return refs;
}

// The textures holding more references than before: what a panel kept.
std::string kept_textures(const TextureRefs& before, const TextureRefs& after) {
    std::string kept;
    for (const auto& [name, refs] : after) {
        auto was = before.find(name);
        if (refs > (was == before.end() ? 0 : was->second)) kept += name + " ";
    }
    return kept;
}

class PanelSmokeTest : public OneRestaurantTest, public ::testing::WithParamInterface<PanelRow> {
protected:
    // The panels time their textures' release on the millisecond clock:
    // the test moves it.
    void SetUp() override {
        OneRestaurantTest::SetUp();
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        select_display_mode(panel_test::kPreset1024);
        panels().recreate();
        OneRestaurantTest::TearDown();
    }
};

TEST_P(PanelSmokeTest, OpensDrawsClosesAndGivesItsTexturesBackAtEveryPreset) {
    const PanelRow& row = GetParam();
    if (row.fixture == STREET) city_view.change_city(rome->city);
    PanelDriver driver(
        *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    panel_test::DrivenClock clock([] { game_hooks.panels_and_tickers(GAME_MODE_CITY); });
    for (i32 preset : row.presets) {
        select_display_mode(preset);
        panels().recreate();
        const i32 w = current_display_mode.width, h = current_display_mode.height;
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(w) + " x " + std::to_string(h));

        row.close(driver);
        const TextureRefs references = texture_references();
        row.open();
        ASSERT_TRUE(row.shown());
        clock.run(3 * 33);
        driver.frame();
        EXPECT_GT(driver.log.count(PanelDrawLog::PICTURE, row.set), 0) << "a picture of its own set";
        EXPECT_EQ(driver.log.misses(row.set), 0) << driver.log.describe(row.set);
        EXPECT_EQ(driver.log.misses(), 0) << "no picture or text missing\n" << driver.log.describe();
        EXPECT_EQ(driver.log.off_screen(w, h, row.set), 0) << driver.log.describe(row.set);

        row.close(driver);
        EXPECT_FALSE(row.shown());
        driver.frame();
        EXPECT_EQ(driver.log.count(PanelDrawLog::PICTURE, row.set), 0) << "nothing of it drawn once hidden";
        clock.run(10001);
        EXPECT_EQ(kept_textures(references, texture_references()), "") << "the textures it took are given back";
        row.open();
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelSmokeTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.name); });

}  // namespace
