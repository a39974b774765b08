// The sandbox set-up and the free game it builds, on the whole sample data
// set, driven by clicks through the game's own input pass: the title menu's
// Sandbox opens page 1, Next page 2, Play builds the game in the chosen
// city with the capital as cash. The page rules (cuisine to theme and city,
// blank names, the last city kept ticked), the colours, the start city and
// the mended faults (bounded name copies, Play without a city or without a
// map file) are checked as tables where they are tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/recipe_research.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/units/unit_staff.h"
#include "interface/hud/control_bar.h"
#include "game/business/firm_constants.h"
#include "game/city/firm_upgrade_array.h"
#include "game/business/firm_file.h"
#include "game/res/id_list.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_use.h"
#include "game/interior/item_stage.h"
#include "game/interior/room.h"
#include "game/res/room_res.h"
#include "game/res/texture_res.h"
#include "game/business/firm_array.h"
#include "game/business/firm_sites.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_file.h"
#include "game/res/city_res.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/interior/item_preview.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/flow/game.h"
#include "game/state/random_customer.h"
#include "game/state/game_clock.h"
#include "interface/frontend/option_menu.h"
#include "engine/scene/view.h"
#include "platform/clock.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/ui2d/actor_list.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/res/map_item_res.h"
#include "game/res/model_res.h"
#include "engine/app/sys.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/text_box.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/panel_set.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

class SandBoxTest : public TitleGameTest {
protected:
    static Firm* city_firm_of(const RestaurantEntry& e) {
        const City* c = city_array.get_city(e.city);
        return c ? c->get_firm(e.position) : nullptr;
    }
    void open_panel() { click_title(MainMenu::SANDBOX); }
    // Page 2 for a cuisine button (1..6).
    void page_2_for(i32 cuisine) {
        open_panel();
        ASSERT_TRUE(sand_box_panel.visible);
        click(sand_box_panel.cuisine_buttons[cuisine - 1]);
        ASSERT_EQ(sand_box_panel.cuisine, cuisine);
        click(sand_box_panel.next_page_button);
        ASSERT_EQ(sand_box_panel.page, 2);
    }
    static i32 preview_actor_count() {
        i32 n = 0;
        for (i32 k = 1; k <= sand_box_panel.preview_actors->count(); ++k)
            n += sand_box_panel.preview_actors->get(k) != nullptr;
        return n;
    }
    static std::string ticked_cities() {
        std::string names;
        const SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i)
            if (p.city_ticked(i))
                names += std::string(names.empty() ? "" : ",") + city_res.get(p.row(p.city_buttons, i)->value)->name;
        return names;
    }
    // From the title (shown again after a game), a cuisine, the cities, Play.
    void play_again(i32 cuisine, std::initializer_list<const char*> cities) {
        if (!main_menu.visible) {
            main_menu.load_pictures();
            main_menu.show();
        }
        open_panel();
        click(sand_box_panel.cuisine_buttons[cuisine - 1]);
        click(sand_box_panel.next_page_button);
        ASSERT_EQ(sand_box_panel.page, 2);
        tick_only(cities);
        click(sand_box_panel.play_button);
        ASSERT_FALSE(sand_box_panel.visible);
    }
    // The map records of the free games' sites (owned by the player).
    static std::vector<MapItemInfoFirm*> player_sites() {
        std::vector<MapItemInfoFirm*> sites;
        for (i32 i = 1; i <= map_item_res.count; ++i)
            if (MapItemInfoFirm* f = map_item_res.item(i)->as_firm(); f && f->owner == 1 && f->game_modes != 0)
                sites.push_back(f);
        return sites;
    }
    // The player's character: the master chef among the firm's people.
    static UnitChef* master_chef(const Firm& firm) {
        for (i32 i = 1; i <= firm.unit_count(); ++i) {
            Unit* u = unit_array.get(firm.get_unit_id(i));
            if (UnitChef* chef = u ? u->as_chef() : nullptr; chef && chef->master) return chef;
        }
        return nullptr;
    }
    static void tick_only(std::initializer_list<const char*> names) {
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i) {
            const char* name = city_res.get(p.row(p.city_buttons, i)->value)->name;
            bool on = false;
            for (const char* n : names) on = on || std::strcmp(n, name) == 0;
            p.row(p.city_buttons, i)->button->down = u8(on);
        }
    }
};

TEST_F(SandBoxTest, TitleSandboxNextPlayStartsAFreeGameInParis) {
    open_panel();
    ASSERT_TRUE(sand_box_panel.visible);
    EXPECT_FALSE(main_menu.visible);
    EXPECT_EQ(sand_box_panel.page, 1);
    EXPECT_EQ(sand_box_panel.cuisine, 2);
    EXPECT_STREQ(sand_box_panel.player_name, "Rosa");
    EXPECT_EQ(sand_box_panel.characters.count, 2);  // the sample's two chefs
    EXPECT_EQ(top_menu_bar.shown, 0);
    click(sand_box_panel.next_page_button);
    ASSERT_EQ(sand_box_panel.page, 2);
    EXPECT_STREQ(misc.format_number(sand_box_panel.capital, 1), "500,000");
    EXPECT_EQ(ticked_cities(), "Paris");
    ASSERT_GT(sand_box_panel.name_buttons.count, 0);
    EXPECT_STREQ(sand_box_panel.company_name,
                 firm_name_res.get(sand_box_panel.row(sand_box_panel.name_buttons, 1)->value)->name);

    // A 64-character company name: the company keeps its first 30.
    const std::string long_name(SandBoxPanel::kCompanyNameLen, 'N');
    std::strcpy(sand_box_panel.company_name, long_name.c_str());
    click(sand_box_panel.play_button);
    EXPECT_FALSE(sand_box_panel.visible);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_STREQ(city_name(), "Paris");
    EXPECT_EQ(city_array.count(), 1);
    EXPECT_EQ(top_menu_bar.shown, 1);
    EXPECT_EQ(option_menu.save_enabled, 1);
    EXPECT_STREQ(TopMenuBar::cash_text(), "500,000");
    EXPECT_EQ(game_clock.day, date_info.julian_date(2009, 1, 1));
    EXPECT_EQ(game.deadline_day, date_info.add_months(game_clock.day, 12000));
    EXPECT_EQ(game.game_type, 0);
    EXPECT_EQ(game.scenario_number, 0);
    ASSERT_EQ(group_array.count(), 2);
    GroupBase* player = group_array.get(1);
    ASSERT_NE(player->as_group(), nullptr);
    EXPECT_EQ(std::string(player->name), long_name.substr(0, GROUP_NAME_LEN));
    EXPECT_NE(group_array.get(2)->as_group_ai(), nullptr);
    EXPECT_EQ(player->colour[2], 255);  // blue, chosen when the panel opened
    EXPECT_EQ(group_array.get(2)->colour[0], 255);
    EXPECT_EQ(group_array.get(2)->colour[1], 0);  // so the computer is red
    // The free game's random customers: the first stage's encounters, this
    // month's drawn from them.
    EXPECT_GT(random_customer_system.encounter_count(), 0);
    EXPECT_GT(random_customer_system.current_list.count, 0);
    // Paris's places open for entering as their buildings' city-map settings say.
    const City* paris = city_array.get_city(1);
    i32 places = 0;
    for (i32 n = 1; n <= paris->list_count(City::PLACE_BUILDINGS); ++n) {
        const PlaceBuilding* building = paris->get_place_building(n);
        const Place* place = building ? building->get_place() : nullptr;
        if (!place) continue;
        ++places;
        EXPECT_EQ(place->access, building->mode ? 1 : 0) << building->id;
    }
    EXPECT_GT(places, 0);
}

TEST_F(SandBoxTest, TheCuisineChoosesTheThemesAndTheTickedCity) {
    struct Case {
        i32 cuisine;
        i32 first_theme;
        const char* cities;
    };
    const Case cases[] = {
        {1, 0, "Los Angeles"},  // by exact name
        {2, 1, "Paris"},
        {3, 4, "Rome"},  // Italian first, although lower types serve it too
        {5, 4, "Rome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cuisine);
        page_2_for(c.cuisine);
        EXPECT_EQ(ticked_cities(), c.cities);
        if (c.first_theme >= 0 && sand_box_panel.theme_buttons.count > 0) {
            EXPECT_EQ(sand_box_panel.row(sand_box_panel.theme_buttons, 1)->value, c.first_theme);
            EXPECT_EQ(sand_box_panel.theme, c.first_theme);
        }
        click(sand_box_panel.back_button);
        EXPECT_EQ(sand_box_panel.page, 1);
        click(sand_box_panel.main_menu_button);
        EXPECT_FALSE(sand_box_panel.visible);
        EXPECT_TRUE(main_menu.visible);
    }
}

TEST_F(SandBoxTest, BlankNamesAndNoCityKeepNextAndPlayInert) {
    open_panel();
    sand_box_panel.player_name_box.set_text("   ");
    std::strcpy(sand_box_panel.player_name, "   ");
    click(sand_box_panel.next_page_button);
    EXPECT_EQ(sand_box_panel.page, 1);
    std::strcpy(sand_box_panel.player_name, "Ann");
    click(sand_box_panel.next_page_button);
    ASSERT_EQ(sand_box_panel.page, 2);

    const i32 title_city = city_view.city_index;
    std::strcpy(sand_box_panel.company_name, " ");
    click(sand_box_panel.play_button);
    EXPECT_TRUE(sand_box_panel.visible);
    std::strcpy(sand_box_panel.company_name, "Ann's");
    tick_only({});
    click(sand_box_panel.play_button);
    EXPECT_TRUE(sand_box_panel.visible);
    EXPECT_EQ(city_view.city_index, title_city);  // the title world is untouched

    // A click ticks a city and a second click unticks it.
    tick_only({"Rome"});
    auto city_button = [](const char* name) -> Button2D& {
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i)
            if (std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, name) == 0)
                return *p.row(p.city_buttons, i)->button;
        ADD_FAILURE() << name;
        return *p.row(p.city_buttons, 1)->button;
    };
    click(city_button("Paris"));
    EXPECT_EQ(ticked_cities(), "Paris,Rome");
    click(city_button("Rome"));
    EXPECT_EQ(ticked_cities(), "Paris");

    // Unticking the last ticked city leaves it ticked.
    tick_only({"Rome"});
    for (i32 i = 1; i <= sand_box_panel.city_buttons.count; ++i)
        if (sand_box_panel.city_ticked(i)) click(*sand_box_panel.row(sand_box_panel.city_buttons, i)->button);
    EXPECT_EQ(ticked_cities(), "Rome");
}

TEST_F(SandBoxTest, RedMakesTheComputerYellow) {
    struct Case {
        i32 button;
        u8 player[4], computer[4];
    };
    const Case cases[] = {
        {SandBoxPanel::BLUE, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {SandBoxPanel::BROWN, {128, 64, 0, 255}, {255, 0, 0, 255}},
        {SandBoxPanel::RED, {255, 0, 0, 255}, {255, 255, 0, 255}},
        {SandBoxPanel::GREEN, {0, 255, 0, 255}, {255, 0, 0, 255}},
        {SandBoxPanel::YELLOW, {255, 255, 0, 255}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        u8 player[4], computer[4];
        SandBoxPanel::colours_for(c.button, player, computer);
        EXPECT_EQ(std::memcmp(player, c.player, 4), 0) << c.button;
        EXPECT_EQ(std::memcmp(computer, c.computer, 4), 0) << c.button;
    }
    page_2_for(2);
    click(sand_box_panel.colour_buttons[SandBoxPanel::RED - 1]);
    click(sand_box_panel.play_button);
    ASSERT_EQ(group_array.count(), 2);
    EXPECT_EQ(group_array.get(2)->colour[1], 255);
}

TEST_F(SandBoxTest, TheThemesHomeCityIsTheStartCityWhenTicked) {
    // Cuisine 3 opens on the Italian restaurant, whose home is Rome.
    page_2_for(3);
    ASSERT_EQ(firm_res.get_info(sand_box_panel.theme)->city, city_res.find("Rome"));
    tick_only({"Paris", "Rome", "Munich"});
    click(sand_box_panel.play_button);
    EXPECT_EQ(city_array.count(), 3);
    EXPECT_STREQ(city_name(), "Rome");
    EXPECT_FLOAT_EQ(group_array.get(1)->get_cash(), 500000.0f);

    // Rome keeps the computer's trattoria and its three sites become the
    // player's Italian restaurants under the company's name, the first shown
    // at the start; Paris's bistro, a campaign's restaurant, is gone.
    ASSERT_EQ(firm_array.count(), 4);
    Firm* trattoria = find_firm_by_name("Trattoria Sole");
    ASSERT_NE(trattoria, nullptr);
    EXPECT_TRUE(trattoria->is_ai_owned());
    Firm* own = first_player_firm(city_view.current_city()->id);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->get_name(), sand_box_panel.company_name);
    EXPECT_EQ(own->get_franchise(), nullptr);
    EXPECT_NE(master_chef(*own), nullptr);
    EXPECT_EQ(own->get_group(), group_array.get(1));
    EXPECT_EQ(i32(own->firm_type), i32(sand_box_panel.theme));
    EXPECT_EQ(i32(own->cuisine_class), 3);
    EXPECT_STREQ(building_res.get(own->building_record)->name, "ITALIAN33");
    EXPECT_GT(own->floor_count(), 0);
    EXPECT_STREQ(own->get_city()->record()->name, "Rome");
    EXPECT_EQ(city_view.current_firm(), own);
    EXPECT_EQ(find_firm_by_name("Le Petit Four"), nullptr);

    // The map's two sites of one chain stay a franchise of two through
    // their rebuilding: its name is the chain's, its members are the
    // player's restaurants of the theme, each furnished and pointing back.
    ASSERT_EQ(franchise_array.count(), 1);
    const Franchise* chain = franchise_array.get(1);
    ASSERT_NE(chain, nullptr);
    EXPECT_STREQ(chain->name, "Pasta Corner");
    EXPECT_EQ(chain->owner_group_id, 1);
    ASSERT_EQ(chain->member_count(), 2);
    for (i32 i = 1; i <= chain->member_count(); ++i) {
        const Firm* member = chain->get_firm(i);
        ASSERT_NE(member, nullptr);
        EXPECT_NE(member, own);
        EXPECT_EQ(member->get_franchise(), chain);
        EXPECT_EQ(member->get_group(), group_array.get(1));
        EXPECT_STREQ(member->get_name(), sand_box_panel.company_name);
        EXPECT_EQ(i32(member->firm_type), i32(sand_box_panel.theme));
        EXPECT_GT(member->floor_count(), 0);
        EXPECT_EQ(master_chef(*member), nullptr);
    }
    EXPECT_NE(chain->get_firm(1), chain->get_firm(2));
    EXPECT_EQ(group_array.get(1)->franchise_count_history[FINANCE_CURRENT], 1);

    // A campaign drops the sites of free games from its cities: here the
    // sites, whatever was built on them, go with the chain they made, and
    // the trattoria stays.
    remove_map_firms_of_mode(*own->get_city(), MODE_SANDBOX);
    EXPECT_EQ(firm_array.count(), 1);
    EXPECT_EQ(franchise_array.get(1), nullptr);
    EXPECT_EQ(group_array.get(1)->franchise_count_history[FINANCE_CURRENT], 0);
    EXPECT_NE(find_firm_by_name("Trattoria Sole"), nullptr);
    EXPECT_EQ(find_firm_by_name(sand_box_panel.company_name), nullptr);
}

// Rome's computer-run trattoria is what its script in FSCRIPT.RES
// (data/src/scripts/FSCRIPT/TRATTORIA.txt) says it is: its ratings, seats
// and guests, eleven to eleven, the month's takings, and its awning and
// flower boxes over the fronts every restaurant is built with.
TEST_F(SandBoxTest, RomesTrattoriaTakesItsFiguresFromItsScript) {
    page_2_for(3);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    Firm* trattoria = find_firm_by_name("Trattoria Sole");
    ASSERT_NE(trattoria, nullptr);
    EXPECT_STREQ(trattoria->get_script_name(), "TRATTORIA");
    EXPECT_EQ(i32(trattoria->overall_rating), 72);
    EXPECT_FLOAT_EQ(float(trattoria->food_rating), 78.0f);
    EXPECT_EQ(i32(trattoria->price_rating), 110);
    EXPECT_EQ(i32(trattoria->history.dining_seats[FINANCE_CURRENT]), 40);
    EXPECT_FLOAT_EQ(float(trattoria->history.customers_per_seat[FINANCE_CURRENT]), 1650.0f / 40.0f);
    EXPECT_FLOAT_EQ(float(trattoria->open_time), 11 * 60.0f);
    EXPECT_FLOAT_EQ(float(trattoria->close_time), 23 * 60.0f) << "an evening closing before the latest, past midnight";
    EXPECT_FLOAT_EQ(float(trattoria->last_admission_time), 22 * 60.0f);
    EXPECT_FLOAT_EQ(trattoria->get_month_figure(FINANCE_SALES), 38500.0f);
    std::vector<std::string> upgrades;
    for (i32 n = 1; n <= trattoria->upgrades.count; ++n)
        upgrades.push_back(
            firm_upgrade_item_res.get(firm_upgrade_array.get(trattoria->get_upgrade_item(n))->upgrade)->code);
    EXPECT_EQ(upgrades, (std::vector<std::string>{"ITALIA_GF33", "ROOF33", "ITALIA_AW33", "ITALIA_PL33"}));
}

// Rome's site opens furnished from FIRM\SandBoxRome.FRM: a dining room in
// oak and brick and a tiled kitchen with plaster walls, four table sets, a
// lamp lit to a quarter of the tuned radius, a screen and a stage.
TEST_F(SandBoxTest, RomesRestaurantOpensFurnishedFromItsLayoutFile) {
    ASSERT_NE(firm_file_array.find_file("SandBoxRome"), 0);
    page_2_for(3);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    // The restaurant the player starts in: the first of the three sites.
    Firm* own = first_player_firm(city_view.current_city()->id);
    ASSERT_NE(own, nullptr);
    const Floor* floor = own->get_floor(own->get_main_floor_index());
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->floor_texture, floor_texture_res.find("F_OAK"));
    ASSERT_EQ(floor->rooms.count, 2);
    const Room* dining = room_array.get(floor->get_room_at(10, 12));
    ASSERT_NE(dining, nullptr);
    EXPECT_EQ(dining->room_type, room_res.find("DINING"));
    EXPECT_EQ(dining->floor_texture, floor_texture_res.find("F_OAK"));
    EXPECT_EQ(dining->wall_texture, wall_texture_res.find("W_BRICK"));
    const Room* kitchen = room_array.get(floor->get_room_at(10, 38));
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(kitchen->floor_texture, floor_texture_res.find("F_TILE"));
    EXPECT_EQ(kitchen->wall_texture, wall_texture_res.find("W_PLASTER"));
    EXPECT_EQ(floor->all_item_sets.count, 4);
    i32 lamps = 0, screens = 0, stages = 0;
    for (i32 i = 1; i <= floor->all_items.count; ++i) {
        Item* item = item_array.get(id_list_at(floor->all_items, i));
        if (!item) continue;
        if (ItemLight* lamp = item->as_light()) {
            ++lamps;
            EXPECT_FLOAT_EQ(lamp->radius, 600.0f / 4);
        }
        screens += item->as_tv() != nullptr;
        stages += item->as_stage() != nullptr;
    }
    EXPECT_EQ(lamps, 1);
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(stages, 1);
    // The layout's dining chairs, placed while the restaurant was built,
    // are its seats in the statistics and its company's.
    i32 chairs = 0;
    for (i32 i = 1; i <= floor->all_items.count; ++i)
        if (Item* item = item_array.get(id_list_at(floor->all_items, i))) chairs += item->as_dining_chair() != nullptr;
    EXPECT_GT(chairs, 0);
    EXPECT_EQ(i32(own->history.dining_seats[FINANCE_CURRENT]), chairs);
    const GroupBase* company = own->get_group();
    ASSERT_NE(company, nullptr);
    i32 company_chairs = 0;
    for (i32 i = 1; i <= company->firm_count(); ++i)
        if (const Firm* f = occupier_array.get_firm(company->get_firm_id(i)))
            company_chairs += f->history.dining_seats[FINANCE_CURRENT];
    EXPECT_EQ(i32(company->history.dining_seats[FINANCE_CURRENT]), company_chairs);
    EXPECT_GE(company_chairs, chairs);

    // The kitchen line stands as a player could place it: every item that
    // must stand against a wall has wall cells behind it, and every place a
    // cook takes in front of it is open floor of the kitchen.
    i32 wall_items = 0;
    for (i32 i = 1; i <= floor->all_items.count; ++i) {
        Item* item = item_array.get(id_list_at(floor->all_items, i));
        const ItemType* type = item ? item_res.get_type(item->type) : nullptr;
        if (!type || !type->against_wall || item->item_class == ITEM_CLASS_STAIR) continue;
        ++wall_items;
        SCOPED_TRACE(item->get_info()->name);
        i32 bx = item->x2, by = item->y2 + 1;
        if (item->direction == 2) bx = item->x1 - 1, by = item->y1;
        if (item->direction == 4) bx = item->x1, by = item->y1 - 1;
        if (item->direction == 6) bx = item->x2 + 1, by = item->y2;
        const u8 behind = floor->cell_type(bx, by);
        EXPECT_TRUE(behind == Floor::WALL_CAN_SHARE || behind == Floor::WALL_NOT_SHARE) << "behind " << bx << "," << by;
        ItemPlacement placed;
        item->get_placement(&placed);
        for (i32 point = 0; point < ITEM_USE_POINTS; ++point) {
            i32 x = 0, y = 0, facing = 0;
            if (!placed.get_use_position(1, 2, 2, &x, &y, &facing, 0, point)) continue;
            const ItemInfo* def = item->get_info();
            if (!def->use_x[point] && !def->use_y[point]) continue;
            EXPECT_TRUE(floor->is_area_open(x, y, x + 1, y + 1, true)) << "use point " << point;
            EXPECT_EQ(floor->get_room_at(x, y), kitchen->id) << "use point " << point;
            EXPECT_EQ(floor->get_room_at(x + 1, y + 1), kitchen->id) << "use point " << point;
        }
    }
    EXPECT_EQ(wall_items, 9) << "three stoves, an oven, a grill, a counter, a work table, a sink and a dishwasher";
}

// The top bar lists the player's restaurants and its arrows step through
// them, passing over the computer's.
TEST_F(SandBoxTest, TheTopBarListsAndStepsThroughThePlayersRestaurants) {
    page_2_for(3);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    Firm* own = city_view.current_firm();
    ASSERT_NE(own, nullptr);
    top_menu_bar.draw(1);
    // The start restaurant and the chain's two, in the city's order.
    ASSERT_EQ(top_menu_bar.restaurant_entry_count, 3);
    ASSERT_NE(top_menu_bar.restaurant_entries, nullptr);
    EXPECT_EQ(city_firm_of(top_menu_bar.restaurant_entries[0]), own);
    const Franchise* chain = franchise_array.get(1);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(city_firm_of(top_menu_bar.restaurant_entries[1]), chain->get_firm(1));
    EXPECT_EQ(city_firm_of(top_menu_bar.restaurant_entries[2]), chain->get_firm(2));
    EXPECT_TRUE(top_menu_bar.leave_button.enabled);
    EXPECT_TRUE(top_menu_bar.next_rest_button.enabled) << "the city has restaurants";

    // From the computer's trattoria the arrows reach the player's first;
    // from there, a frame between clicks as a player sees it, they go round
    // the three, passing over the trattoria, and back.
    city_view.selected_occupier = find_firm_by_name("Trattoria Sole")->id;
    top_menu_bar.draw(1);
    EXPECT_TRUE(top_menu_bar.next_restaurant());
    EXPECT_EQ(city_view.current_firm(), own);
    const Firm* forward[] = {chain->get_firm(1), chain->get_firm(2), own};
    for (const Firm* next : forward) {
        top_menu_bar.draw(1);
        EXPECT_TRUE(top_menu_bar.next_restaurant());
        EXPECT_EQ(city_view.current_firm(), next);
    }
    top_menu_bar.draw(1);
    EXPECT_TRUE(top_menu_bar.previous_restaurant()) << "round the far end";
    EXPECT_EQ(city_view.current_firm(), chain->get_firm(2));
    // The arrows open no drop-down.
    EXPECT_EQ(top_menu_bar.restaurant_list_open, 0);
}

// The start's three restaurants, all named alike, are told apart by their
// number beside the name (in the company's order) in the bar and its list,
// and Space says in a box under the bar which one it moved to.
TEST_F(SandBoxTest, TheStartsNamesakesAreNumberedAndSpaceSaysWhereItWent) {
    page_2_for(3);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    const Group* company = group_array.player();
    ASSERT_NE(company, nullptr);
    ASSERT_EQ(company->firm_count(), 3);
    Firm* own[3] = {};
    for (i32 i = 0; i < 3; ++i) {
        own[i] = occupier_array.get_firm(company->get_firm_id(i + 1));
        ASSERT_NE(own[i], nullptr);
        ASSERT_STREQ(own[i]->get_name(), own[0]->get_name()) << "the start's names are kept";
    }
    const std::string name = own[0]->get_name();
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(shown_firm_name(*own[i]), name + " " + std::to_string(i + 1));
    // A name of its own is shown alone, and the others count without it;
    // another company's restaurant of the same name is no namesake.
    own[1]->set_name("Da Marco");
    EXPECT_EQ(std::string(shown_firm_name(*own[1])), "Da Marco");
    EXPECT_EQ(shown_firm_name(*own[2]), name + " 2");
    own[0]->set_name("Trattoria Sole");
    EXPECT_EQ(std::string(shown_firm_name(*own[0])), "Trattoria Sole");
    EXPECT_EQ(std::string(shown_firm_name(*own[2])), name) << "no namesake left in the company";
    own[0]->set_name(name.c_str());
    own[1]->set_name(name.c_str());

    // Space: the next of the player's restaurants, and the bar says which
    // for a moment.
    const bool was_virtual = plat::virtual_clock_active();
    plat::use_virtual_clock(true);
    top_menu_bar.draw(1);
    const Firm* before = city_view.current_firm();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(top_menu_bar.notice_text(), nullptr);
    EXPECT_TRUE(interface_panels.city_key(' '));
    const Firm* after = city_view.current_firm();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    ASSERT_NE(top_menu_bar.notice_text(), nullptr);
    const std::string notice = top_menu_bar.notice_text();
    EXPECT_EQ(notice, shown_firm_name(*after));
    EXPECT_NE(notice, shown_firm_name(*before));
    plat::advance_virtual_clock(TopMenuBar::kNoticeMs + 1);
    EXPECT_EQ(top_menu_bar.notice_text(), nullptr) << "the box goes after its moment";
    plat::use_virtual_clock(was_virtual);
}

// Only the start city keeps firms, and only the sites of free games: the
// computer's as they are, the player's rebuilt (both kinds of site);
// scenario restaurants and every firm of the other cities go. Paris keeps
// its own computer-run brasserie when it starts.
TEST_F(SandBoxTest, OnlyTheStartCitysSitesOfFreeGamesKeepFirms) {
    // Rome's site and its chain's two sites, of two map items.
    std::vector<MapItemInfoFirm*> sites = player_sites();
    ASSERT_EQ(sites.size(), 2u);
    std::vector<u8> site_modes;
    for (const MapItemInfoFirm* site : sites) site_modes.push_back(site->game_modes);
    constexpr i32 kPlayerSites = 3;
    struct Case {
        const char* what;
        i32 cuisine;
        std::initializer_list<const char*> cities;
        u8 site_mode;
        const char* start;
        bool trattoria, own, brasserie;
    };
    const Case cases[] = {
        {"the computer's trattoria goes with Rome, not the start",
         2,
         {"Paris", "Rome"},
         MODE_SANDBOX,
         "Paris",
         false,
         false,
         true},
        {"a site of scenarios and free games is the player's",
         3,
         {"Rome"},
         MODE_SCENARIO_SANDBOX,
         "Rome",
         true,
         true,
         false},
        {"a site of free games is the player's", 3, {"Paris", "Rome"}, MODE_SANDBOX, "Rome", true, true, false},
        {"a scenario's site goes", 3, {"Rome"}, MODE_SCENARIO, "Rome", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (MapItemInfoFirm* site : sites) site->game_modes = c.site_mode;
        play_again(c.cuisine, c.cities);
        for (size_t i = 0; i < sites.size(); ++i) sites[i]->game_modes = site_modes[i];
        EXPECT_STREQ(city_name(), c.start);
        EXPECT_EQ(find_firm_by_name("Le Petit Four"), nullptr);
        Firm* trattoria = find_firm_by_name("Trattoria Sole");
        EXPECT_EQ(trattoria != nullptr, c.trattoria);
        EXPECT_TRUE(!trattoria || trattoria->is_ai_owned());
        EXPECT_EQ(find_firm_by_name("Brasserie du Pont") != nullptr, c.brasserie);
        Firm* own = city_view.current_city() ? first_player_firm(city_view.current_city()->id) : nullptr;
        ASSERT_EQ(own != nullptr, c.own);
        EXPECT_EQ(firm_array.count(), i32(c.trattoria) + i32(c.brasserie) + (c.own ? kPlayerSites : 0));
        EXPECT_EQ(franchise_array.get(1) != nullptr, c.own);
        if (!own) {
            EXPECT_EQ(city_view.current_firm(), nullptr);
            continue;
        }
        EXPECT_EQ(i32(own->group_id), 1);
        EXPECT_EQ(i32(own->firm_type), i32(sand_box_panel.theme));
        EXPECT_NE(master_chef(*own), nullptr);
        EXPECT_EQ(city_view.current_firm(), own);
    }
}

// The player's character joins the rebuilt restaurant as its master chef in
// the best of spirits and, the restaurant being closed, waits on its
// off-stage floor as a closed restaurant's staff do. The restaurant, never
// opened, offers Open and only Open; once opened, at its opening time the
// chef takes its post in the kitchen of the street storey.
TEST_F(SandBoxTest, TheMasterChefWaitsUntilOpenThenStandsInTheKitchen) {
    page_2_for(3);
    const i16 model = sand_box_panel.character_model(sand_box_panel.character_index);
    ASSERT_NE(model, 0);
    const std::string player(sand_box_panel.player_name);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    // The restaurant the player starts in: the first of the three sites.
    Firm* own = first_player_firm(city_view.current_city()->id);
    ASSERT_NE(own, nullptr);
    UnitChef* chef = master_chef(*own);
    ASSERT_NE(chef, nullptr);
    ASSERT_NE(own->find_layout_floor(), nullptr);
    EXPECT_EQ(i32(chef->floor_id), own->find_layout_floor()->id);
    EXPECT_EQ(i32(chef->look.unique_model), model);
    EXPECT_FLOAT_EQ(chef->morale, 100.0f);
    EXPECT_FLOAT_EQ(chef->target_morale, 100.0f);
    const StaffInfo* staff = staff_res.get(chef->staff_id);
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(std::string(staff->full_name), player);
    EXPECT_EQ(i32(staff->job), i32(UNIT_CHEF));

    ASSERT_EQ(city_view.current_firm(), own);
    struct Case {
        i8 open_switch;
        ControlBar::ButtonId offered;
    };
    const Case cases[] = {{FIRM_NEVER_OPENED, ControlBar::OPEN},
                          {FIRM_CLOSED_BY_PLAYER, ControlBar::REOPEN},
                          {FIRM_OPEN_FOR_BUSINESS, ControlBar::CLOSE}};
    for (const Case& c : cases) {
        own->set_open_switch(c.open_switch);
        frame();
        for (ControlBar::ButtonId id : {ControlBar::OPEN, ControlBar::CLOSE, ControlBar::REOPEN})
            EXPECT_EQ(bot_menu_bar.buttons[id].enabled, u8(id == c.offered)) << i32(c.open_switch) << " " << id;
    }
    own->set_open_switch(FIRM_NEVER_OPENED);
    click(bot_menu_bar.buttons[ControlBar::OPEN]);
    EXPECT_EQ(i32(own->open_switch), i32(FIRM_OPEN_FOR_BUSINESS));
    frame();
    EXPECT_TRUE(bot_menu_bar.buttons[ControlBar::CLOSE].enabled);
    EXPECT_FALSE(bot_menu_bar.buttons[ControlBar::OPEN].enabled);

    game_clock.minute = own->open_time + 1;
    own->process_opening_hours();
    EXPECT_EQ(i32(own->open_state), i32(FIRM_OPEN));
    const Floor* street = own->get_floor(1);
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(i32(chef->floor_id), street->id);
    const Room* room = room_array.get(street->get_room_at(chef->cell_x(), chef->cell_y()));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->room_type, room_res.find("KITCHEN"));
}

// The rest of the start: each site draws its market class at random (all
// three come up); the research starts with a target for every entry and no
// money spent; the residents wait at their emitters; the month's random
// customers are drawn from RandCust0.txt, two more for each of the three
// restaurants.
TEST_F(SandBoxTest, TheStartDrawsMarketClassesAndSetsResearchResidentsAndRandomCustomersUp) {
    page_2_for(3);
    tick_only({"Rome"});
    click(sand_box_panel.play_button);
    // The restaurant the player starts in: the first of the three sites.
    Firm* own = first_player_firm(city_view.current_city()->id);
    ASSERT_NE(own, nullptr);

    EXPECT_EQ(recipe_research.entry_count(), 30);
    EXPECT_FLOAT_EQ(recipe_research.spent, 0.0f);
    EXPECT_FLOAT_EQ(recipe_research.total_budget(), 0.0f);
    i32 targeted = 0;
    for (i32 i = 1; i <= recipe_research.entry_count(); ++i) {
        const ResearchEntry* e = recipe_research.get_entry(i);
        if (e->grade == RecipeResearch::kFinished) continue;
        const ResearchTarget* t = recipe_research.get_target(e->target);
        ASSERT_NE(t, nullptr) << "entry " << i;
        EXPECT_FLOAT_EQ(t->progress, 0.0f);
        ++targeted;
    }
    EXPECT_GT(targeted, 0);
    EXPECT_GT(visitor_array.count(), 0);
    EXPECT_GT(random_customer_system.encounter_count(), 0);
    EXPECT_EQ(random_customer_system.current_list.count, 2 * 3 + 3);

    // The draw is the first random number a site takes: the same seed gives
    // the same class, and a dozen rebuilds give every class.
    constexpr i32 kDrawSeed = 74;
    City* rome = own->get_city();
    ASSERT_NE(rome, nullptr);
    const SandboxStart start{sand_box_panel.theme, 3, sand_box_panel.company_name, 0, ""};
    bool drawn[3] = {};
    misc.set_random_seed(kDrawSeed);
    for (i32 draw = 1; draw <= 12; ++draw) {
        const i32 seed = misc.get_random_seed();
        const i32 expected = misc.random_range(0, 2);
        misc.set_random_seed(seed);
        ASSERT_EQ(set_up_sandbox_firms(*rome, true, start), own->id);
        EXPECT_EQ(i32(own->second_class), expected) << "draw " << draw;
        drawn[own->second_class % 3] = true;
    }
    EXPECT_TRUE(drawn[0] && drawn[1] && drawn[2]);
}

// Stepping to the other cities with the top bar's city arrows while looking
// at a city's far corner opens each from its default camera: the eye over
// the city's ground and the spot looked at well inside its edges.
TEST_F(SandBoxTest, TheCityArrowsOpenEachCityOverItsGround) {
    page_2_for(3);
    tick_only({"Paris", "Rome", "Munich"});
    click(sand_box_panel.play_button);
    ASSERT_STREQ(city_name(), "Rome");
    CameraParams corner;
    city_view.view->get_camera(&corner);
    corner.target.x = corner.target.y = 7000.0f;
    for (i32 step = 0; step < 3; ++step) {
        city_view.view->set_camera(&corner);
        const i16 before = city_view.city_index;
        frame();
        click(top_menu_bar.next_city_button);
        const City* city = city_view.current_city();
        ASSERT_NE(city, nullptr);
        EXPECT_NE(city_view.city_index, before);
        SCOPED_TRACE(city_name());
        const float side = float(city->width * 256);
        CameraParams camera;
        city_view.view->get_camera(&camera);
        CameraEyeTarget eye;
        eye.from_params(camera);
        // The eye over the ground, and the spot looked at four cells or
        // more inside every edge, so the view does not end at the world's.
        struct Bound {
            D3DVECTOR p;
            float inset;
        };
        for (const Bound& b : {Bound{eye.eye, 0.0f}, Bound{camera.target, 4 * 256.0f}}) {
            EXPECT_GE(b.p.x, b.inset);
            EXPECT_GE(b.p.y, b.inset);
            EXPECT_LE(b.p.x, side - b.inset);
            EXPECT_LE(b.p.y, side - b.inset);
        }
    }
}

TEST_F(SandBoxTest, WithoutItsHomeCityTheLastTickedCityStarts) {
    page_2_for(3);
    tick_only({"Paris", "Munich"});
    click(sand_box_panel.capital_up_button);
    EXPECT_EQ(sand_box_panel.capital, 510000);
    click(sand_box_panel.play_button);
    EXPECT_STREQ(city_name(), "Munich");
    EXPECT_STREQ(TopMenuBar::cash_text(), "510,000");
}

TEST_F(SandBoxTest, ACityWithoutAMapFileIsLeftOutAndNoneStopsTheStart) {
    std::remove((tmp.path() + "/CITY/Paris.MAP").c_str());
    city_file_array.scan();
    page_2_for(2);
    ASSERT_EQ(ticked_cities(), "Paris");
    const i32 title_city = city_view.city_index;
    click(sand_box_panel.play_button);
    EXPECT_TRUE(sand_box_panel.visible);  // still on page 2
    EXPECT_EQ(sand_box_panel.page, 2);
    EXPECT_EQ(city_view.city_index, title_city);
    tick_only({"Paris", "Rome"});
    click(sand_box_panel.play_button);
    EXPECT_FALSE(sand_box_panel.visible);
    EXPECT_EQ(city_array.count(), 1);
    EXPECT_STREQ(city_name(), "Rome");
}

TEST_F(SandBoxTest, TheDefaultPlayerNameIsCutToItsBox) {
    // A text table whose default name is longer than the 25 characters the
    // box and the name hold.
    TxtResEntry* entry = nullptr;
    for (i32 i = 0; i < text_sandb.count; ++i)
        if (std::strcmp(text_sandb.entries[i].key, "SANDBOXP") == 0 && text_sandb.entries[i].number == 13)
            entry = &text_sandb.entries[i];
    ASSERT_NE(entry, nullptr);
    char long_name[] = "Maximiliane Wilhelmina Theodora";
    char* saved = entry->text;
    entry->text = long_name;
    open_panel();
    entry->text = saved;
    EXPECT_LE(std::strlen(sand_box_panel.player_name), size_t(SandBoxPanel::kPlayerNameLen));
    EXPECT_EQ(std::strncmp(sand_box_panel.player_name, long_name, std::strlen(sand_box_panel.player_name)), 0);
    EXPECT_GT(std::strlen(sand_box_panel.player_name), 0u);
}

TEST_F(SandBoxTest, ARightDragTurnsThePreviewUntilLetGo) {
    open_panel();
    ASSERT_NE(sand_box_panel.preview_view, nullptr);
    EXPECT_NE(sand_box_panel.preview_actor, nullptr);  // the first chef
    struct Case {
        const char* what;
        i32 from_x, from_y, to_x, to_y;
        u16 modifiers;
        u8 left;
        float heading_by, pitch_after;  // pitch_after < 0: unchanged
    };
    const Case cases[] = {
        {"held right of the press", 500, 300, 700, 300, 0, 0, 0.1f, -1},
        {"shift stops it", 500, 300, 700, 300, 1, 0, 0.0f, -1},
        {"with the left button", 500, 300, 700, 300, 0, 1, 0.0f, -1},
        {"up past the top", 500, 300 + 8000, 500, 300, 0, 0, 0.0f, 1.5707963f},
        {"down past level", 500, 300 - 8000, 500, 300, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        sand_box_panel.set_page_camera();
        const CameraParams before = sand_box_panel.preview_view->camera;
        input_device.x = c.to_x;
        input_device.y = c.to_y;
        input_device.right_button.press_x = c.from_x;
        input_device.right_button.press_y = c.from_y;
        input_device.right_held = 1;
        input_device.left_held = c.left;
        input_device.modifiers = c.modifiers;
        sand_box_panel.rotate_preview();
        sand_box_panel.rotate_preview();  // held still away from the press: it keeps turning
        const CameraParams& after = sand_box_panel.preview_view->camera;
        EXPECT_NEAR(after.heading - before.heading, 2 * c.heading_by, 1e-4f) << c.what;
        EXPECT_NEAR(after.pitch, c.pitch_after < 0 ? before.pitch : c.pitch_after, 1e-4f) << c.what;
    }
    input_device.right_held = input_device.left_held = 0;
    input_device.modifiers = 0;
    // Page 2 takes the chef away; page 1 brings it back with its camera.
    ActorDef* chef = sand_box_panel.preview_actor->get_def();
    click(sand_box_panel.next_page_button);
    ASSERT_NE(sand_box_panel.preview_actor, nullptr);
    EXPECT_NE(sand_box_panel.preview_actor->get_def(), chef);
    click(sand_box_panel.back_button);
    ASSERT_NE(sand_box_panel.preview_actor, nullptr);
    EXPECT_EQ(sand_box_panel.preview_actor->get_def(), chef);
    EXPECT_EQ(preview_actor_count(), 1);
    EXPECT_FLOAT_EQ(sand_box_panel.preview_view->camera.distance, 127.4f);
}

TEST_F(SandBoxTest, ThePreviewShowsTheChefAnimatedAndTheThemesBuildingWithItsUpgrades) {
    open_panel();
    // Page 1: the chef plays its idle action in a loop, from somewhere inside it.
    Actor* chef = sand_box_panel.preview_actor;
    ASSERT_NE(chef, nullptr);
    ASSERT_NE(chef->anim, nullptr);
    const ModelUnique* model = model_res.unique(sand_box_panel.character_model(sand_box_panel.character_index));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(chef->anim, animation_res(model_res.model_class(model->model_class)->anim_record)) << "its class's set";
    const char* idle = get_action_anim_name(model->idle_action, ACTION_KIND_PERSON_B, chef, chef->anim);
    const AnimDef::Found expected_anim = chef->anim->find_animation(idle, ACTION_KIND_PERSON_B, chef);
    ASSERT_NE(expected_anim.number, 0) << idle;
    EXPECT_EQ(chef->anim_index, expected_anim.number);
    EXPECT_EQ(chef->anim_part, expected_anim.part);
    EXPECT_EQ(chef->loop_mode, 1);
    const AnimRecord* record = chef->anim->get_animation(chef->anim_index, chef->anim_part);
    ASSERT_NE(record, nullptr);
    EXPECT_LT(float(chef->anim_time), record->end - record->start);

    // Page 2, for each theme its cuisines offer: the 4 x 4 upgrades of the
    // theme in table order (one that replaces another in its place), storey on
    // storey, then the building item in front.
    for (i32 cuisine : {1, 3}) {
        click(sand_box_panel.cuisine_buttons[cuisine - 1]);
        click(sand_box_panel.next_page_button);
        ASSERT_EQ(sand_box_panel.page, 2);
        const i32 theme = sand_box_panel.theme;
        std::vector<std::pair<ActorDef*, float>> expected;
        for (i32 n = 1; FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n); ++n) {
            if (u->firm_type != theme || u->building_code1 != 4 || u->building_code2 != 4) continue;
            // An upgrade that replaces another takes its place.
            if (FirmUpgradeItemInfo* replaced = firm_upgrade_item_res.get(u->replaced))
                std::erase_if(expected, [replaced](const auto& e) { return e.first == replaced->get_model(); });
            expected.push_back({u->get_model(), float(u->storey_kind - 1) * 160.0f});
        }
        ASSERT_GE(expected.size(), 3u) << "theme " << theme;  // ground, upper storey and roof at least
        EXPECT_EQ(expected.back().second, 0.0f) << "the awning comes last, on the ground storey";
        std::vector<std::pair<ActorDef*, float>> shown;
        for (i32 k = 1; k <= sand_box_panel.preview_actors->count(); ++k) {
            Actor* a = sand_box_panel.preview_actors->get(k);
            if (a && a != sand_box_panel.preview_actor) shown.push_back({a->get_def(), a->get_position().z});
        }
        EXPECT_EQ(shown, expected) << "theme " << theme;
        const ItemInfo* building = item_res.get_info(firm_res.get_info(theme)->items[0]);
        ASSERT_NE(building, nullptr);
        ASSERT_NE(sand_box_panel.preview_actor, nullptr);
        EXPECT_EQ(sand_box_panel.preview_actor->get_def(), building->model);
        const D3DVECTOR at = sand_box_panel.preview_actor->get_position();
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.y, -376.0f);
        EXPECT_EQ(at.z, 0.0f);
        // The building item's actor is owned by an item preview of it, which
        // going back gives up.
        Actor* item_actor = sand_box_panel.preview_actor;
        const auto* preview = static_cast<const ItemPreview*>(item_actor->owner);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->kind, OWNER_ITEM_PREVIEW);
        EXPECT_EQ(preview->info, building);
        EXPECT_EQ(preview->key, item_actor);
        const i32 bound = item_preview_list.bound_count;
        click(sand_box_panel.back_button);
        EXPECT_EQ(item_preview_list.bound_count, bound - 1);
        EXPECT_EQ(preview->key, nullptr);
    }
}

TEST_F(SandBoxTest, AnUpgradeThatReplacesAnotherTakesItsPlaceInThePreview) {
    page_2_for(2);
    std::vector<i32> rows;  // the theme's 4 x 4 upgrades
    for (i32 n = 1; FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n); ++n)
        if (u->firm_type == sand_box_panel.theme && u->building_code1 == 4 && u->building_code2 == 4) rows.push_back(n);
    ASSERT_GE(rows.size(), 2u);
    FirmUpgradeItemInfo* first = firm_upgrade_item_res.get(rows.front());
    FirmUpgradeItemInfo* last = firm_upgrade_item_res.get(rows.back());
    auto shows = [](const ActorDef* def) {
        for (i32 k = 1; k <= sand_box_panel.preview_actors->count(); ++k)
            if (Actor* a = sand_box_panel.preview_actors->get(k); a && a->get_def() == def) return true;
        return false;
    };
    const i32 before = preview_actor_count();
    const i16 kept = last->replaced;
    last->replaced = i16(rows.front());
    sand_box_panel.build_preview();
    last->replaced = kept;
    EXPECT_FALSE(shows(first->get_model()));
    EXPECT_TRUE(shows(last->get_model()));
    EXPECT_EQ(preview_actor_count(), before - 1);
}

TEST_F(SandBoxTest, HoldingCapitalUpStepsAfterHalfASecondAndStopsAtTheMaximum) {
    page_2_for(2);
    const bool was_virtual = plat::virtual_clock_active();
    plat::use_virtual_clock(true);
    sand_box_panel.capital = 1950000;  // MAXMONEY is 2,000,000
    const Button2D& up = sand_box_panel.capital_up_button;
    frame();
    input->press(0, up.draw_rect[0] + 2, up.draw_rect[1] + 2);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    struct Step {
        u32 held_ms;
        i32 capital;
    };
    // Nothing before 500 ms, then 10,000 every 100 ms, up to the maximum.
    const Step steps[] = {{450, 1950000}, {550, 1960000}, {650, 1970000}, {950, 2000000}, {1550, 2000000}};
    u32 held = 0;
    for (const Step& s : steps) {
        while (held < s.held_ms) {
            plat::advance_virtual_clock(50);
            held += 50;
            frame();
            game_hooks.view_input(GAME_MODE_CITY);
        }
        EXPECT_EQ(sand_box_panel.capital, s.capital) << s.held_ms << " ms";
    }
    input->release(0, up.draw_rect[0] + 2, up.draw_rect[1] + 2);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    EXPECT_EQ(sand_box_panel.capital, 2000000);
    plat::use_virtual_clock(was_virtual);
}

// A name typed on either page keeps the keyboard only while its box is on
// the screen: Next and Play hand the keys back to the game, so that 4 sets
// the fastest speed at once.
TEST_F(SandBoxTest, AfterTypingANameTheGameTakesTheKeysAgain) {
    open_panel();
    ASSERT_TRUE(sand_box_panel.visible);
    // The boxes take clicks on their line, one font height tall; the test's
    // font has no glyphs loaded, so it is given a height for the test.
    struct LineHeight {
        Font2D& font;
        i32 saved;
        ~LineHeight() { font.font_height = saved; }
    } line{*sand_box_panel.player_name_box.font, sand_box_panel.player_name_box.font->font_height};
    line.font.font_height = 14;
    const TextBox2D& player_box = sand_box_panel.player_name_box;
    click(player_box.left + 2, player_box.top + 2);
    ASSERT_EQ(text_box_focus, &player_box) << "a click in the box gives it the keys";
    key('o');
    key(127);
    EXPECT_STREQ(sand_box_panel.player_name, "Rosao") << "DEL types nothing";
    click(sand_box_panel.next_page_button);
    ASSERT_EQ(sand_box_panel.page, 2);
    EXPECT_EQ(text_box_focus, nullptr) << "the name box left the screen with page 1";

    const TextBox2D& company_box = sand_box_panel.company_name_box;
    click(company_box.left + 2, company_box.top + 2);
    ASSERT_EQ(text_box_focus, &company_box);
    key('x');
    // The box stops at what the company keeps of its name.
    for (int i = 0; i < 40; ++i) key('y');
    EXPECT_EQ(std::strlen(sand_box_panel.company_name), size_t(GROUP_NAME_LEN));
    click(sand_box_panel.play_button);
    ASSERT_FALSE(sand_box_panel.visible);
    EXPECT_EQ(text_box_focus, nullptr) << "the company box left the screen with the panel";

    key('4');
    i16 fastest = 0;
    bool remember = false;
    ASSERT_TRUE(ControlBar::speed_of_level(4, &fastest, &remember));
    EXPECT_EQ(sys.speed, fastest);
    EXPECT_TRUE(sys.running);
}

}  // namespace
