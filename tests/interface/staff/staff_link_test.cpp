// Linking chefs to the master chef from the staff panel's chef page: the
// master keeps at most three, never himself; releasing one not linked is
// refused; each outcome is said in the link or unlink pop-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_chefin.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"

namespace {

class StaffLinkTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        while (chefs().size() < 5) ASSERT_GT(staffed_bistro::hire(rome, UNIT_CHEF), 0);
        p.open();
        p.show();
        p.page = ChefInfoPanel::CHEF_PAGE;
        frame();
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    std::vector<UnitChef*> chefs() const {
        std::vector<UnitChef*> list;
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) list.push_back(u->as_chef());
        return list;
    }
    // The link or unlink confirmation on a chef; the pop-up's text.
    std::string confirm(UnitChef* chef, bool link) {
        PopUpWin& popup = link ? p.popup_link : p.popup_unlink;
        popup.hide();
        p.chef_unit_id = chef->id;
        p.action = link ? ChefInfoPanel::LINK : ChefInfoPanel::UNLINK;
        p.confirm_link(link);
        return popup.is_shown() && popup.text ? popup.text : "";
    }
    ChefInfoPanel& p = chef_panel;
};

TEST_F(StaffLinkTest, TheMasterTakesThreeChefsAndNeverHimself) {
    std::vector<UnitChef*> c = chefs();
    for (UnitChef* chef : c) chef->master = 0;
    // Without a master chef nothing happens.
    EXPECT_EQ(confirm(c[1], true), "");
    UnitChef* master = c[0];
    master->master = 1;
    ASSERT_EQ(UnitChef::find_master(), master);
    const std::string refused = t_chefin_chefin_89();
    EXPECT_EQ(confirm(master, true), refused) << "the master himself";
    for (i32 i = 1; i <= 3; ++i) {
        const std::string said = confirm(c[size_t(i)], true);
        EXPECT_NE(said, refused) << "chef " << i;
        EXPECT_NE(said.find(c[size_t(i)]->get_name()), std::string::npos) << said;
        EXPECT_EQ(c[size_t(i)]->apprentice, 1);
    }
    EXPECT_EQ(confirm(c[1], true), refused) << "linked already";
    EXPECT_EQ(confirm(c[4], true), refused) << "a fourth";
    EXPECT_EQ(c[4]->apprentice, 0);
    EXPECT_EQ(master->apprentice_count, 3);

    // Releasing: one that is linked, then one that is not.
    EXPECT_EQ(confirm(c[2], false), std::string(t_chefin_chefin_88(c[2]->get_name())));
    EXPECT_EQ(c[2]->apprentice, 0);
    EXPECT_EQ(master->apprentice_count, 2);
    EXPECT_EQ(confirm(c[4], false), std::string(t_chefin_chefin_90()));
    // Now there is room again.
    EXPECT_NE(confirm(c[4], true), refused);
}

}  // namespace
