// The supplier panel and the exterior upgrade panel for real on the GL
// backend at 1024 x 768, over a free game in Paris with the player's new
// restaurant: the supplier panel (drawn as the recipe panel draws it) with
// the farm's beef selected in gold, its purchases gauge and the special
// supplier's five stars; the upgrade panel on the restaurant with the
// awning chosen, its row ticked, the total, the building in its view and
// the awning alone in the item view. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/business/group.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/supplier_res.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/menus/supplier_panel.h"
#include "interface/panel_set.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/supplier.txt, upgrade_exterior.txt).
constexpr u32 kSelectedRow = 0xF0C860, kStar = 0xFFD000, kHeader = 0xE8D9A8;
constexpr u32 kPanelFill = 0xE9DDBF, kChosenTick = 0x2E7B3A;

// The panels as the game draws them, and the supplier panel over them as
// the recipe panel draws it; nothing else is asked of the panels while the
// picture is taken.
class WithSupplierPanel final : public PanelHooks {
public:
    void draw(Layer layer, i32 pass) override {
        interface_panels.draw(layer, pass);
        if (layer == CITY_PANELS) Frame2D::disp(&supplier_panel, pass);
    }
    void draw_fade() override { interface_panels.draw_fade(); }
    void load_pictures() override { interface_panels.load_pictures(); }
    void release_pictures() override { interface_panels.release_pictures(); }
    void load() override { interface_panels.load(); }
    void recreate() override { interface_panels.recreate(); }
    void release() override { interface_panels.release(); }
    void init_loading_screen() override { interface_panels.init_loading_screen(); }
    void release_loading_screen() override { interface_panels.release_loading_screen(); }
    void begin_loading_screen(i32 screen) override { interface_panels.begin_loading_screen(screen); }
    void loading_step(const char* text) override { interface_panels.loading_step(text); }
    void clear_loading_count() override { interface_panels.clear_loading_count(); }
    void end_loading_screen() override { interface_panels.end_loading_screen(); }
    void echo_loading_steps(bool on) override { interface_panels.echo_loading_steps(on); }
    void process() override { interface_panels.process(); }
    bool front_end_input() override { return interface_panels.front_end_input(); }
    Input city_input(bool view_blocked) override { return interface_panels.city_input(view_blocked); }
    bool place_input() override { return interface_panels.place_input(); }
    bool city_key(i32 key) override { return interface_panels.city_key(key); }
    void place_escape(bool contest) override { interface_panels.place_escape(contest); }
    bool title_shown() override { return interface_panels.title_shown(); }
    bool front_end_shown(bool with_title) override { return interface_panels.front_end_shown(with_title); }
    bool covers_scene(i32 x, i32 y) override { return interface_panels.covers_scene(x, y); }
    bool over_bars(i32 x, i32 y) override { return interface_panels.over_bars(x, y); }
    bool hides_status_line() override { return interface_panels.hides_status_line(); }
};

class SupplierUpgradeGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        city_view.selected_occupier = firm->id;
    }
    void TearDown() override {
        if (supplier_panel.visible) supplier_panel.hide();
        upgrade_exterior_panel.close();
        panel_hooks = &interface_panels;
        PanelPictureTest::TearDown();
    }
    // The pixels of a rectangle that pass a test, on the virtual 640 x 480 screen.
    template <class Test>
    i32 count_virtual(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) const {
        return count(px, x1 * W / 640, y1 * H / 480, x2 * W / 640, y2 * H / 480, test);
    }
    Firm* firm = nullptr;
};

TEST_F(SupplierUpgradeGlTest, TheSupplierPanelWithTheChosenSupplierAndItsGauge) {
    if (!on_gl) GTEST_SKIP();
    GroupBase* company = group_array.get(1);
    const i16 beef = ingredient_id("BEEF"), egg = ingredient_id("EGG");
    const i32 farm = supplier_res.find("FARM"), super = supplier_res.find(SupplierRes::kSuperCode);
    ASSERT_TRUE(beef && egg && farm >= 1 && super >= 1);
    company->add_supplier(i16(farm));
    company->add_supplier(i16(super));
    const i16 farm_position = 1;
    company->add_supply_entry(farm_position, beef, 1);
    company->add_supply_entry(farm_position, egg, 1);
    const i16 entry = i16(ingredient_array.add(beef, 60, 1.0f, 1, i16(farm)));
    WithSupplierPanel hooks;
    panel_hooks = &hooks;
    supplier_panel.show(1, 0, entry);
    ASSERT_EQ(supplier_panel.row_count, 2);
    std::vector<u32> px = picture("supplier_panel");
    const i32 x0 = supplier_panel.left, y0 = supplier_panel.top;
    EXPECT_EQ(x0, (W - 599) / 2);
    EXPECT_EQ(y0, (H - 335) / 2);
    EXPECT_TRUE(near(at(px, x0 + 5, y0 + 30), kNavy)) << std::hex << at(px, x0 + 5, y0 + 30) << ": the frame";
    EXPECT_GT(count(px, x0 + 20, y0 + 52, x0 + 560, y0 + 65, [](u32 c) { return near(c, kHeader); }), 2000)
        << "the heading strip";
    EXPECT_GT(count(px, x0 + 26, y0 + 52, x0 + 183, y0 + 65, dark), 20) << "its headings in black";
    // Row 1 is the farm's, chosen: gold with black text and half a gauge.
    const i32 r1 = y0 + 67, r2 = r1 + 16;
    EXPECT_GT(count(px, x0 + 16, r1, x0 + 568, r1 + 15, [](u32 c) { return near(c, kSelectedRow); }), 3000)
        << "the chosen row in gold";
    EXPECT_GT(count(px, x0 + 26, r1 + 2, x0 + 180, r1 + 13, dark), 20) << "its supplier's name in black";
    const i32 gauge = count(px, x0 + 16 + 464, r1 + 4, x0 + 16 + 560, r1 + 11,
                            [](u32 c) { return PanelPictureTest::green(c) > 120 && PanelPictureTest::red(c) < 150; });
    EXPECT_GT(gauge, 39 * 8 - 40) << "half of the gauge: beef is one of the farm's two products";
    EXPECT_LT(gauge, 39 * 8 + 40);
    // Row 2 is the special supplier's: five stars and its name in white.
    EXPECT_GT(count(px, x0 + 16 + 299, r2, x0 + 16 + 375, r2 + 15, [](u32 c) { return near(c, kStar, 30); }), 5 * 40)
        << "five stars";
    EXPECT_GT(count(px, x0 + 26, r2 + 2, x0 + 180, r2 + 13, bright), 20) << "its supplier's name in white";
}

TEST_F(SupplierUpgradeGlTest, TheUpgradePanelWithTheAwningChosenInBothViews) {
    if (!on_gl) GTEST_SKIP();
    firm->overall_rating = firm->history.overall_rating[FINANCE_CURRENT] = 60;  // three stars
    UpgradeExteriorPanel& p = upgrade_exterior_panel;
    p.chosen_id = firm->id;
    p.page = UpgradeExteriorPanel::UPGRADE_PAGE;
    p.open();
    ASSERT_TRUE(p.visible);
    i32 awning = 0;
    for (i32 n = 1; n <= p.row_count; ++n)
        if (std::strstr(firm_upgrade_item_res.get(p.row(n)->item)->description, "Awning")) awning = n;
    ASSERT_NE(awning, 0) << "the French awning is offered";
    p.row(awning)->state = UpgradeExteriorPanel::CHOSEN;
    p.selected = i16(awning);
    p.build_item_preview();
    p.build_building_preview();
    p.update_total_price();
    EXPECT_EQ(p.total_price, i32(firm_upgrade_item_res.get(p.row(awning)->item)->value));
    EXPECT_GE(p.upgrade_actor_count, 2) << "the installed storey and the awning";
    ASSERT_NE(p.item_actor, nullptr);
    p.process();
    // The chosen awning takes the pulse's colour; the installed storeys keep their own.
    ASSERT_NE(p.last_pulse, 0u);
    const i16 awning_item = p.row(awning)->item;
    i32 pulsing = 0;
    for (i32 i = 0; i < p.upgrade_actor_count; ++i) {
        const Plane* mesh = p.building_preview.shown[i]->mesh;
        ASSERT_TRUE(mesh && mesh->material_count > 0);
        u32 diffuse = 0;
        std::memcpy(&diffuse, &mesh->materials[0].diffuse, sizeof diffuse);
        EXPECT_EQ(diffuse == p.last_pulse, p.actor_items[i] == awning_item) << "actor " << i;
        pulsing += diffuse == p.last_pulse;
    }
    EXPECT_EQ(pulsing, 1);
    std::vector<u32> px = picture("upgrade_exterior_panel");
    EXPECT_GT(count_virtual(px, 30, 60, 250, 80, [](u32 c) { return near(c, kPanelFill); }), 500)
        << "the panel's parchment";
    EXPECT_GT(count_virtual(px, 176, 56, 400, 70, dark), 20) << "the restaurant's name in black";
    const i32 row_y = 280 + 20 * (awning - 1);
    EXPECT_GT(count_virtual(px, 24, row_y, 44, row_y + 19, [](u32 c) { return near(c, kChosenTick); }), 10)
        << "the awning's row ticked";
    EXPECT_GT(count_virtual(px, 48, row_y + 2, 300, row_y + 17, dark), 20) << "its name in black";
    // Every text standing straight on the parchment reads dark on it.
    const struct {
        const char* text;
        i32 x1, y1, x2, y2;
    } kOnParchment[] = {{"the item's name", 54, 85, 250, 99},      {"its price", 54, 211, 130, 223},
                        {"its upkeep", 184, 235, 240, 247},        {"the heading Upgrade", 68, 262, 170, 276},
                        {"the heading Price", 379, 262, 450, 276}, {"the heading Status", 503, 262, 580, 276},
                        {"the total price", 498, 405, 570, 417}};
    for (const auto& t : kOnParchment) {
        EXPECT_GT(count_virtual(px, t.x1, t.y1, t.x2, t.y2, dark), 12) << t.text;
        EXPECT_EQ(count_virtual(px, t.x1, t.y1, t.x2, t.y2, bright), 0) << t.text << ": no white on the parchment";
    }
    // Both views hold models: many pixels differ from the panel behind them.
    const auto not_panel = [](u32 c) { return !near(c, kPanelFill, 16); };
    const i32 building = count_virtual(px, 264, 83, 431, 250, not_panel);
    const i32 item = count_virtual(px, 451, 86, 612, 247, not_panel);
    EXPECT_GT(building, 1500) << "the building in its view";
    EXPECT_GT(item, 1500) << "the awning in the item view";
}

}  // namespace
