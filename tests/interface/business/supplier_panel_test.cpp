// The supplier panel on the player's company with four suppliers of its own
// (three selling beef, one of them at quality 100) and the special supplier
// of the best products: what OK, Reset, Cancel and Escape do to the
// ingredient entry and the company's supply records, the purchases gauge,
// the product names, the order of the rows and their scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "game/res/ingredient_array.h"
#include "game/res/supplier_res.h"
#include "interface/menus/supplier_panel.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// Ingredient numbers shared by the suppliers' offers and the company's supply records. The rows,
// records and entry under test all turn on kBeef; the others only give a supplier more to sell, or
// nothing that matches.
constexpr i16 kBeef = 7, kEgg = 8, kOnion = 9, kCream = 10, kBasil = 11;

// One product of a test supplier. add_supplier() turns each of these into a SupplyEntry and
// numbers and prices it by its place in the list.
struct OfferSpec {
    i16 ingredient;
    i16 quality;
    const char* product;
};

// Puts a supplier table of its own in place of the global one for each test and restores the old
// one afterwards. A supplier has two keys here: its number in that table, and its position in the
// company's list. The ingredient entry stores the number, while supply records are looked up by
// position, so the helpers take numbers and convert through position_of().
class SupplierPanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        plat::use_virtual_clock(true);
        // The clock starts away from zero because the last test reads a hide_time of 0 as "no
        // hiding pending".
        plat::set_virtual_time(100000);
        ASSERT_TRUE(load_sample_pictures(supplier_panel_res, "SUPPLIST"));
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        // Only the pointer and the count are kept, so the old table must stay allocated while the
        // test's table stands in for it.
        saved_suppliers = supplier_res.suppliers;
        saved_count = supplier_res.count;
        // This has to come before the first add_supplier(), which copies and deletes whatever
        // table it finds here.
        supplier_res.suppliers = nullptr;
        supplier_res.count = 0;
        // In code order, as the table numbers them.
        add_supplier("BUTCHER", "Rossi Butchers", {{kBeef, 90, "Beef fillet"}});
        add_supplier("FARM", "Green Valley Farm",
                     {{kBeef, 75, "Pasture beef"}, {kEgg, 70, "Eggs"}, {kOnion, 60, "Onions"}, {kCream, 85, "Cream"}});
        add_supplier("MARKET", "Central Market", {{kOnion, 60, "Market onions"}});
        add_supplier("RIVA", "Riva Fine Foods", {{kBeef, 100, "Wagyu"}, {kBasil, 99, "Basil"}});
        // Supplier number 5 is left out of the company's list below, so it gets no row although it
        // sells beef. Its product names can still appear, through product_name().
        add_supplier("ZZSUPER", "Prize Pantry", {{kBeef, 100, "Prime aged beef"}, {kBasil, 100, "Prize basil"}});
        // The company deals with the first four, in its own order.
        for (i16 id : {2, 1, 3, 4}) company()->add_supplier(id);
        entry = i16(ingredient_array.add(kBeef, 60, 1.0f, 1, 0));
        panel().init();
    }
    void TearDown() override {
        panel().hide();
        panel().deinit();
        supplier_panel_res.free();
        ingredient_array.deinit();
        company()->free_supply_entries();
        // The test's table must still be in place for this call. With the saved pointer put back
        // first, deinit() would work on the saved table instead.
        supplier_res.deinit();
        supplier_res.suppliers = saved_suppliers;
        supplier_res.count = saved_count;
        plat::use_virtual_clock(false);
        FirmFixture::TearDown();
    }
    static SupplierPanel& panel() { return supplier_panel; }
    static GroupBase* company() { return group_array.get(kPlayer); }

    // Appends one supplier by building a table one record longer. The third call, for instance,
    // allocates three records, copies two and fills grown[2] as number 3. The old block is
    // deleted, so a SupplierInfo pointer or reference taken before a call must not be used after
    // it.
    void add_supplier(const char* code, const char* name, const std::vector<OfferSpec>& offers) {
        const i32 n = supplier_res.count + 1;
        auto* grown = static_cast<SupplierInfo*>(MEM_ALLOC_ZERO(sizeof(SupplierInfo) * size_t(n)));
        if (supplier_res.suppliers) {
            // The byte copy carries over each record's offers pointer, so the offer arrays now
            // belong to the new block and only the old outer block is deleted.
            std::memcpy(grown, supplier_res.suppliers, sizeof(SupplierInfo) * size_t(n - 1));
            MEM_DEL(supplier_res.suppliers);
        }
        supplier_res.suppliers = grown;
        supplier_res.count = i16(n);
        SupplierInfo& s = grown[n - 1];
        s.number = i16(n);
        std::snprintf(s.code, sizeof s.code, "%s", code);
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.offers = static_cast<SupplyEntry*>(MEM_ALLOC_ZERO(sizeof(SupplyEntry) * offers.size()));
        s.offer_count = i16(offers.size());
        for (size_t i = 0; i < offers.size(); ++i) {
            SupplyEntry& e = s.offers[i];
            e.number = i16(i + 1);
            e.supplier = i16(n);
            e.ingredient = offers[i].ingredient;
            e.quality = offers[i].quality;
            // Prices rise with the place in the list: the farm's four products cost 10, 11, 12 and
            // 13.
            e.price = 10.0f + float(i);
            std::snprintf(e.description, sizeof e.description, "%s", offers[i].product);
        }
    }
    // The company's supplier list position of a supplier number.
    static i16 position_of(i16 number) {
        // Positions count from 1. The company's list is 2, 1, 3, 4, so number 2 gives position 1
        // and number 1 gives position 2; a number not in the list gives 0.
        for (i32 p = 1; p <= company()->suppliers.count; ++p)
            if (company()->get_supplier_id(p) == number) return i16(p);
        return 0;
    }
    // Sets up both halves of a choice, as if it had been made earlier: the supply record, filed
    // under the position, and the entry's supplier, which is the number. Setting only one would
    // leave the two disagreeing before the panel opens.
    void choose(i16 number) {
        const i16 p = position_of(number);
        company()->add_supply_entry(p, kBeef, 1);
        ingredient_array.get(entry)->supplier = number;
    }
    void frame() {
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
    }
    // A press and release through the panel's input pass.
    void click(i32 x, i32 y) {
        frame();
        // Press and release each get their own detect() pass, so the button sees both the down and
        // the up state.
        input.press(0, x, y);
        panel().detect(0);
        input.release(0, x, y);
        panel().detect(0);
        input.idle();
    }
    // Clicks the middle of the button. The rectangle is read before click() draws its frame, so it
    // must already hold the button's place on screen.
    void click_button(const Button2D& b) {
        click((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }
    // The row of a supplier number, 1-based; 0 when it is not listed.
    i32 row_of(i16 number) const {
        for (i32 n = 1; n <= panel().row_count; ++n)
            if (company()->get_supplier_id(panel().row(n)->position) == number) return n;
        return 0;
    }
    void click_row(i32 n) {
        // Rows need a draw before their rectangle is read; the frame inside click() would come too
        // late for the coordinates worked out here.
        frame();
        const Button2D& b = panel().row(n)->button;
        click((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }
    i16 supplier_of_entry() const { return ingredient_array.get(entry)->supplier; }
    bool has_record(i16 number) const { return company()->find_supply_entry(position_of(number), kBeef) != 0; }

    WidgetInput input;
    SupplierInfo* saved_suppliers = nullptr;
    i16 saved_count = 0;
    i16 entry = 0;
};

TEST_F(SupplierPanelTest, OpensCentredOnTheBeefSellersInNameOrderWithTheChosenOneSelected) {
    choose(2);
    panel().show(1, 5, entry);
    // Integer division drops the half: 425 / 2 gives 212 here and 433 / 2 gives 216 below.
    EXPECT_EQ(panel().left, (1024 - 599) / 2);
    EXPECT_EQ(panel().top, (768 - 335) / 2);
    ASSERT_EQ(panel().row_count, 3);  // the market sells no beef
    EXPECT_EQ(row_of(2), 1);          // Green Valley Farm
    EXPECT_EQ(row_of(4), 2);          // Riva Fine Foods
    EXPECT_EQ(row_of(1), 3);          // Rossi Butchers
    // Two different counts that happen to agree: the farm is row 1 because of its name and
    // position 1 because it was added to the company first.
    EXPECT_EQ(panel().selected_row(), 1);
    EXPECT_EQ(panel().current_position, position_of(2));
    EXPECT_EQ(panel().recipe_id, 5);
}

TEST_F(SupplierPanelTest, OkCancelAndEscapeActOnTheEntryAndTheSupplyRecords) {
    struct Case {
        const char* what;
        i16 chosen;       // supplier number chosen before opening, 0 none
        i16 clicked_row;  // supplier number whose row is clicked, 0 none
        enum { OK, CANCEL, ESCAPE } leave;
        i16 supplier_after;
        std::vector<i16> records_after;  // supplier numbers with a beef record
    } cases[] = {
        {"another supplier and OK", 2, 4, Case::OK, 4, {4}},
        {"the selected row clicked off and OK", 2, 2, Case::OK, 0, {}},
        {"OK untouched", 2, 0, Case::OK, 2, {2}},
        {"a first supplier and OK", 0, 1, Case::OK, 1, {1}},
        {"another supplier and Cancel", 2, 4, Case::CANCEL, 2, {2}},
        {"another supplier and Escape", 2, 4, Case::ESCAPE, 2, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one entry and one company, so the records and the entry's supplier are
        // both cleared before each case sets up its own choice.
        company()->free_supply_entries();
        ingredient_array.get(entry)->supplier = 0;
        if (c.chosen) choose(c.chosen);
        panel().show(1, 5, entry);
        // A click on the row that is already selected deselects it, which is how the second case
        // ends with no supplier and no record.
        if (c.clicked_row) click_row(row_of(c.clicked_row));
        switch (c.leave) {
        case Case::OK: click_button(panel().ok_button); break;
        case Case::CANCEL: click_button(panel().cancel_button); break;
        case Case::ESCAPE:
            frame();
            input.key(27);
            // The key press is taken by the panel here, but closing waits for the release below.
            EXPECT_TRUE(panel().detect(0));
            input.key_up();
            input.idle();
            panel().detect(0);  // the close button acts when the key is let go
            break;
        }
        EXPECT_FALSE(panel().visible);
        EXPECT_EQ(supplier_of_entry(), c.supplier_after);
        // Supplier 3 is skipped because it sells no beef.
        for (i16 s : {1, 2, 4}) {
            const bool wanted = std::find(c.records_after.begin(), c.records_after.end(), s) != c.records_after.end();
            EXPECT_EQ(has_record(s), wanted) << "supplier " << s;
        }
        // Only a newly chosen supplier gets a new record, and that record starts with the value 1.
        // In the first case this is supplier 4, replacing the record of supplier 2.
        if (c.supplier_after && c.supplier_after != c.chosen) {
            const GroupSupplyEntry* e =
                company()->get_supply_entry(company()->find_supply_entry(position_of(c.supplier_after), kBeef));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->value, 1);
        }
    }
}

TEST_F(SupplierPanelTest, ResetDropsTheChoiceAtOnceAndCancelDoesNotUndoIt) {
    choose(2);
    panel().show(1, 5, entry);
    // Reset writes to the entry and the records while the panel is still open, so Cancel
    // afterwards has no earlier choice to bring back.
    click_button(panel().reset_button);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(supplier_of_entry(), 0);
    EXPECT_FALSE(has_record(2));
    EXPECT_EQ(panel().selected_row(), 0);
    click_button(panel().cancel_button);
    EXPECT_EQ(supplier_of_entry(), 0);
    EXPECT_FALSE(has_record(2));
}

TEST_F(SupplierPanelTest, AnIngredientNoneOfTheSuppliersSellsListsNothingAndOnlyResetActs) {
    IngredientEntry* e = ingredient_array.get(entry);
    // No offer in the table has ingredient 99, yet the entry names supplier 3, so a change made by
    // OK or Reset would show.
    e->ingredient = 99;
    e->supplier = 3;
    panel().show(1, 5, entry);
    EXPECT_EQ(panel().row_count, 0);
    EXPECT_EQ(panel().current_position, 0);
    click_button(panel().ok_button);
    // With no rows, OK leaves the supplier alone. This differs from a listed supplier whose row is
    // clicked off, where OK writes 0.
    EXPECT_EQ(e->supplier, 3);
    panel().show(1, 5, entry);
    click_button(panel().reset_button);
    EXPECT_EQ(e->supplier, 0);
    // An entry number that names nothing lists nothing and changes nothing.
    panel().show(1, 5, 9999);
    EXPECT_EQ(panel().row_count, 0);
    click_button(panel().reset_button);
    click_button(panel().ok_button);
    EXPECT_FALSE(panel().visible);
}

TEST_F(SupplierPanelTest, TheGaugeIsTheIngredientsShareOfTheSuppliersPurchases) {
    const i16 farm = position_of(2);
    for (i16 g : {kBeef, kEgg, kOnion, kCream}) company()->add_supply_entry(farm, g, 1);
    panel().show(1, 5, entry);
    // The farm has four records of value 1, one of them for beef: 79 / 4 is 19.75, cut to 19.
    EXPECT_EQ(panel().gauge_width(*panel().row(row_of(2))), 19);  // a quarter of 79
    EXPECT_EQ(panel().gauge_width(*panel().row(row_of(1))), 0);   // no record for beef
}

TEST_F(SupplierPanelTest, OnlyAQualityHundredProductTakesTheSpecialSuppliersName) {
    const SupplierInfo& riva = *supplier_res.get(4);
    EXPECT_STREQ(SupplierPanel::product_name(riva.offers[0]), "Prime aged beef");
    // The special supplier sells basil at 100 too, but the name is taken over only when the
    // offer's own quality is 100.
    EXPECT_STREQ(SupplierPanel::product_name(riva.offers[1]), "Basil");  // quality 99
    EXPECT_STREQ(SupplierPanel::product_name(supplier_res.get(1)->offers[0]), "Beef fillet");
}

TEST_F(SupplierPanelTest, NamesDifferingInCaseSortUpperCaseFirstAndSixteenRowsScrollByOne) {
    // A comparison that ignored case would put "green grocer" before "Green Valley Farm". By
    // character code "G" sorts before "g", so this name goes behind "Riva Fine Foods" as well and
    // ends in row 3.
    std::snprintf(supplier_res.get(1)->name, sizeof supplier_res.get(1)->name, "green grocer");
    panel().show(1, 5, entry);
    EXPECT_EQ(row_of(2), 1);  // "Green Valley Farm" before "green grocer"
    EXPECT_EQ(row_of(1), 3);
    panel().hide();
    // Suppliers 6 to 17 sell beef as well: 15 rows, then 16.
    for (i32 i = 0; i < 12; ++i) {
        char code[9];
        std::snprintf(code, sizeof code, "ZZZ%02d", i);
        add_supplier(code, code, {{kBeef, 50, "Beef"}});
        company()->add_supplier(supplier_res.count);
    }
    EXPECT_EQ(supplier_res.count, 17);
    panel().show(1, 5, entry);
    ASSERT_EQ(panel().row_count, 15);
    // Fifteen rows fit without scrolling, so the first row can only be 1. A sixteenth raises the
    // last value to 2.
    EXPECT_EQ(panel().scroll_bar.last_value(), 1);
    panel().hide();
    add_supplier("ZZZ99", "ZZZ99", {{kBeef, 50, "Beef"}});
    company()->add_supplier(supplier_res.count);
    panel().show(1, 5, entry);
    ASSERT_EQ(panel().row_count, 16);
    EXPECT_EQ(panel().scroll_bar.last_value(), 2);
    // A value past the end is held at the last one, 2, which puts rows 2 to 16 in view.
    panel().scroll_bar.set_value(5);
    EXPECT_EQ(panel().first_row(), 2);
}

TEST_F(SupplierPanelTest, ThePictureIsGivenBackTenSecondsAfterHiding) {
    panel().show(1, 5, entry);
    frame();
    panel().hide();
    const u32 hidden = panel().hide_time;
    EXPECT_NE(hidden, 0u);
    plat::advance_virtual_clock(10000);
    panel().process();
    // Exactly 10000 ms is not yet enough; the picture goes at 10001, and hide_time returns to 0
    // with it.
    EXPECT_EQ(panel().hide_time, hidden);
    plat::advance_virtual_clock(1);
    panel().process();
    EXPECT_EQ(panel().hide_time, 0u);
    EXPECT_EQ(panel().panel_texture, nullptr);
}

}  // namespace
