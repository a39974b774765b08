// The ingredient purchase panel over the sample tables: a seller's seven
// records show five rows and scroll, the amount rules, a total of prices
// rounded to cents, the cash and free-record limits of a purchase (with the
// buyer's record merged at the same quality), no purchase without a chef,
// and amounts of a gram ingredient shown in kilograms from 999.99 on; the
// zoom's model of the selected ingredient, centred, fitted and turning, gone
// with its pop-up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_basic.h"
#include "interface/staff/purchase_panel.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tools/datagen/sample.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

class PurchasePanelTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(buy_ingredients_panel_res, "BINGREIN"));
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        panel().init();
        seller = add_chef(4, 16);
        buyer = add_chef(6, 16);
        ASSERT_NE(seller, nullptr);
        ASSERT_NE(buyer, nullptr);
    }
    void TearDown() override {
        panel().close();
        panel().deinit();
        panel().set_buyer(0);
        unit_array.clear();
        buy_ingredients_panel_res.free();
        RestaurantFixture::TearDown();
    }
    static BuyIngredPanel& panel() { return buy_ingredients_panel; }
    UnitChef* add_chef(i16 x, i16 y) {
        const i16 id = unit_array.add_unit(UNIT_CHEF);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(UNIT_CHEF, i16(floor()->id), x, y, look, 0, 0, 0);
        floor()->attach_unit(id, false);
        firm->add_unit_id(id, true);
        return unit->as_chef();
    }
    // The seller's record of ingredient `ingredient`.
    void offer(i16 ingredient, float quantity, i16 quality, float value) {
        ASSERT_NE(seller->add_inventory(InventoryEntry::KIND_INGREDIENT, ingredient, quantity, quality, value), 0);
    }
    void open() {
        panel().show(i16(seller->id));
        draw();
    }
    static void draw() {
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
    }
    static i32 shown_rows() {
        i32 n = 0;
        for (i32 i = 0; i < panel().entry_count; ++i) n += panel().entries[i].up_button.enabled;
        return n;
    }
    UnitChef* seller = nullptr;
    UnitChef* buyer = nullptr;
};

TEST_F(PurchasePanelTest, SevenRecordsShowFiveRowsAndScrollByOne) {
    for (i16 g = 1; g <= 7; ++g) offer(g, 10, 50, 1.0f);
    open();
    ASSERT_EQ(panel().entry_count, 7);
    EXPECT_EQ(shown_rows(), 5);
    EXPECT_EQ(panel().entries[0].up_button.enabled, 1);
    panel().scroll_bar.set_value(2);
    draw();
    EXPECT_EQ(panel().first_visible(), 1) << "entries 2 to 6";
    EXPECT_EQ(panel().entries[0].up_button.enabled, 0);
    EXPECT_EQ(panel().entries[5].up_button.enabled, 1);
    EXPECT_EQ(panel().entries[6].up_button.enabled, 0);
}

TEST_F(PurchasePanelTest, AmountRulesAndATotalOfPricesRoundedToCents) {
    offer(1, 2.5f, 50, 0.125f);
    open();
    BuyIngredEntry& e = panel().entries[0];
    e.amount = 2;
    panel().more(e);
    EXPECT_EQ(e.amount, 3) << "2.5 is more than 2";
    panel().more(e);
    EXPECT_EQ(e.amount, 2) << "not more than 2.5: the quantity's whole part";
    panel().check(e, true);
    EXPECT_EQ(e.amount, 2);
    panel().less(e);
    panel().less(e);
    panel().less(e);
    EXPECT_EQ(e.amount, 0);
    draw();
    EXPECT_FALSE(panel().buy_button.enabled) << "nothing chosen";
    e.amount = 4;
    panel().set_buyer(i16(buyer->id));
    draw();
    EXPECT_NEAR(panel().total_cost, 0.52f, 1e-5f) << "0.13 x 4";
    EXPECT_TRUE(panel().buy_button.enabled);
    EXPECT_EQ(e.check_button.down, 1) << "ticked while something is chosen";
}

TEST_F(PurchasePanelTest, CashDecidesThePurchaseToTheCent) {
    const struct {
        float cash;
        bool bought;
    } cases[] = {{10.00f, true}, {9.99f, false}};
    GroupBase* company = group_array.get(kPlayer);
    offer(1, 20, 60, 2.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        while (buyer->inventory.count) buyer->remove_inventory(*static_cast<const i16*>(buyer->inventory.get(1)));
        company->add_cash(c.cash - company->get_cash());
        panel().set_buyer(i16(buyer->id));
        open();
        panel().entries[0].amount = 4;
        draw();
        ASSERT_FLOAT_EQ(panel().total_cost, 10.0f);
        EXPECT_EQ(panel().buy(), c.bought);
        EXPECT_EQ(panel().error_popup.is_shown(), !c.bought);
        if (!c.bought) {
            EXPECT_STREQ(panel().error_popup.text, t_basic_extup_9());
        }
        EXPECT_NEAR(company->get_cash(), c.bought ? 0.0f : 9.99f, 1e-4f);
        EXPECT_EQ(buyer->inventory.count, c.bought ? 1 : 0);
        EXPECT_EQ(panel().done_popup.is_shown(), c.bought);
        panel().done_popup.hide();
        panel().error_popup.hide();
        panel().close();
    }
    // The seller's records are as they were.
    EXPECT_FLOAT_EQ(inventory_array.get(*static_cast<const i16*>(seller->inventory.get(1)))->quantity, 20.0f);
}

TEST_F(PurchasePanelTest, AChefWithNinetyNineRecordsTakesOneNewIngredientNotTwo) {
    GroupBase* company = group_array.get(kPlayer);
    company->add_cash(1000.0f);
    // 99 records of other qualities; one of ingredient 1 at quality 70 to merge with.
    for (i32 k = 0; k < 98; ++k) buyer->add_inventory(InventoryEntry::KIND_INGREDIENT, 5, 1, i16(k), 1.0f);
    buyer->add_inventory(InventoryEntry::KIND_INGREDIENT, 1, 2, 70, 1.0f);
    ASSERT_EQ(buyer->inventory.count, 99);
    offer(1, 10, 70, 3.0f);  // merges
    offer(2, 10, 70, 1.0f);  // new
    offer(3, 10, 70, 1.0f);  // new
    panel().set_buyer(i16(buyer->id));
    open();
    for (i32 i = 0; i < 3; ++i) panel().entries[i].amount = 2;
    draw();
    EXPECT_FALSE(panel().buy()) << "two new records, one free";
    EXPECT_STREQ(panel().error_popup.text, t_basic_buyingre_5(buyer->get_name()));
    EXPECT_EQ(buyer->inventory.count, 99);
    panel().error_popup.hide();
    panel().entries[2].amount = 0;
    draw();
    EXPECT_TRUE(panel().buy());
    EXPECT_EQ(buyer->inventory.count, 100);
    const InventoryEntry* merged = inventory_array.get(buyer->find_inventory(InventoryEntry::KIND_INGREDIENT, 1));
    ASSERT_NE(merged, nullptr);
    EXPECT_FLOAT_EQ(merged->quantity, 4.0f);
    EXPECT_FLOAT_EQ(merged->mean_value, 2.0f) << "1.00 for 2 and 3.00 for 2";
}

TEST_F(PurchasePanelTest, NoChefNoPurchase) {
    offer(1, 10, 50, 1.0f);
    open();
    panel().entries[0].amount = 3;
    draw();
    EXPECT_FLOAT_EQ(panel().total_cost, 3.0f);
    EXPECT_FALSE(panel().buy_button.enabled) << "Buy stays off without a chef to buy for";
    EXPECT_FALSE(panel().buy());
    panel().set_buyer(i16(seller->id + 100));  // a unit that is gone
    draw();
    EXPECT_FALSE(panel().buy_button.enabled);
}

TEST_F(PurchasePanelTest, GramsFrom999Point99AreShownInKilograms) {
    IngredInfo* beef = ingred_res.get(1);
    const i16 saved = beef->unit[0];
    beef->unit[0] = ingred_res.find_unit("G");
    const struct {
        i32 amount;
        const char* text;
    } cases[] = {{1500, "1 KG"}, {999, "999 G"}, {1000, "1 KG"}};
    for (const auto& c : cases) {
        char text[32];
        BuyIngredPanel::amount_text(text, sizeof text, 1, c.amount);
        EXPECT_STREQ(text, c.text) << c.amount;
    }
    beef->unit[0] = saved;
}

}  // namespace

namespace {

// The zoom shows the selected ingredient's model alone, its sphere's centre
// on the origin, and backs the camera off from 100 only as far as the
// sphere still fills 70% of the 280 pixels (or stops at 24); the actor turns
// every tick, and closing the pop-up or the panel takes the model away.
TEST_F(PurchasePanelTest, TheZoomShowsTheSelectedIngredientFitted) {
    // The ingredients' shared model, the sample's almond.
    datagen::sample_box_models(sample_source_dir() + "/models/dishes.txt", dir.path());
    offer(1, 10, 50, 1.0f);
    offer(2, 10, 50, 1.0f);
    open();
    panel().selected_entry = 1;
    panel().open_preview();
    ASSERT_TRUE(panel().preview_shown());
    ASSERT_EQ(panel().preview.count, 1);
    Actor* actor = panel().ingredient_actor;
    ASSERT_NE(actor, nullptr);
    const Model3d* model = ingred_res.get(2)->get_model()->model;
    const D3DVECTOR at = actor->get_position();
    EXPECT_FLOAT_EQ(at.x, -model->center.x);
    EXPECT_FLOAT_EQ(at.z, -model->center.z);
    CameraParams camera;
    panel().preview.view->get_camera(&camera);
    EXPECT_FLOAT_EQ(camera.target.z, BuyIngredPanel::kPreviewTargetZ);
    ASSERT_GE(camera.distance, BuyIngredPanel::kPreviewClosest);
    ASSERT_LT(camera.distance, BuyIngredPanel::kPreviewFarthest) << "a small model brings the camera closer";
    // One step farther the sphere was too small, at the fit it is not (unless the camera is closest).
    camera.target.z = 0.0f;
    const auto fills = [&](float distance) {
        camera.distance = distance;
        panel().preview.view->set_camera(&camera);
        const D3DVECTOR low{0, 0, -model->radius}, high{0, 0, model->radius};
        i32 ax, ay, bx, by;
        float depth;
        panel().preview.view->project_point(&low, &ax, &ay, &depth);
        panel().preview.view->project_point(&high, &bx, &by, &depth);
        return std::hypot(float(bx - ax), float(by - ay)) / BuyIngredPanel::kPreviewBase >=
               BuyIngredPanel::kPreviewRatio;
    };
    const float fitted = camera.distance;
    EXPECT_FALSE(fills(fitted + 1.0f));
    if (fitted > BuyIngredPanel::kPreviewClosest) {
        EXPECT_TRUE(fills(fitted));
    }
    const float heading = actor->get_yaw();
    panel().process();
    EXPECT_NEAR(actor->get_yaw(), heading + BuyIngredPanel::kSpinPerTick, 1e-5f);
    panel().close();
    EXPECT_FALSE(panel().preview_popup.is_shown());
    EXPECT_EQ(panel().preview.count, 0);
    EXPECT_EQ(panel().ingredient_actor, nullptr);
}

}  // namespace
