// The business sections of a saved game: every field table (these and the
// floor's, room's, item's and item classes', item set's, place's, place
// building's and player's, the people's and the streets') covers its
// record's saved size and moves each byte of its image through our record
// and back, a company's bytes are the hand-computed ones, and a furnished
// restaurant's recipes, menu, orders, lift, companies, franchise, research,
// inventory, upgrades and performance group are saved, loaded and saved again
// to the same bytes, with the edge cases the loads must mend and the damage
// they must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "game/save/business_tables.h"
#include "game/save/flow_tables.h"
#include "game/save/interior_tables.h"
#include "game/save/road_tables.h"
#include "game/save/unit_tables.h"
#include "game/save/world_tables.h"
#include "game/save/save_sections.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "platform/clock.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace business_tables;

struct TableCase {
    const char* name;
    const SaveField* table;
    i32 fields;
    i32 size;
    i32 record_bytes;
};

#define TABLE_CASE(table, size, T) \
    TableCase { #table, table, i32(sizeof table / sizeof table[0]), size, i32(sizeof(T)) }

// The image bytes that come back from a record read from `image`: a value's
// or a clock's the same, a zero run's 0, a pointer slot's 1 (the record
// holds a pointer there), a record's as its own table makes them.
void expected_image(const SaveField* table, i32 fields, const u8* image, u8* out) {
    for (i32 f = 0; f < fields; ++f) {
        const SaveField& field = table[f];
        for (i32 e = 0; e < field.count; ++e) {
            const i32 at = field.at + e * field.width;
            switch (field.kind) {
            case SaveField::VALUE:
            case SaveField::CLOCK:
            case SaveField::GAME_CLOCK:
            case SaveField::TICKS: std::copy(image + at, image + at + field.width, out + at); break;
            case SaveField::ZERO: std::fill(out + at, out + at + field.width, 0); break;
            case SaveField::POINTER: put32(out + at, 1); break;
            case SaveField::RECORD: expected_image(field.sub, field.sub_count, image + at, out + at); break;
            }
        }
    }
}

// Sets every pointer our record holds for a pointer slot to `to`.
void point_record_at(const SaveField* table, i32 fields, u8* record, void* to) {
    for (i32 f = 0; f < fields; ++f) {
        const SaveField& field = table[f];
        for (i32 e = 0; e < field.count; ++e) {
            u8* member = record + field.member + size_t(e) * size_t(field.stride);
            if (field.kind == SaveField::POINTER) std::memcpy(member, &to, sizeof to);
            if (field.kind == SaveField::RECORD) point_record_at(field.sub, field.sub_count, member, to);
        }
    }
}

// The top-level pointer slots of the image, in order; every second one (the
// first among them) is cleared, and the bits a read must answer are those
// of the others.
u32 alternate_pointer_slots(const SaveField* table, i32 fields, u8* image) {
    u32 bits = 0;
    i32 slot = 0;
    for (i32 f = 0; f < fields; ++f) {
        const SaveField& field = table[f];
        if (field.kind != SaveField::POINTER) continue;
        for (i32 e = 0; e < field.count; ++e, ++slot) {
            if (slot % 2 == 0)
                put32(image + field.at + e * field.width, 0);
            else if (slot < 32)
                bits |= 1u << slot;
        }
    }
    return bits;
}

// Every table of a saved record moves each byte of its image through our
// record and back: values and clock times (on a clock that stands still
// between the two) come back as they were, run-time bytes as 0, records
// inside records by their own tables, and pointer slots by their own rule:
// a read answers which slots were set, a write sets those whose pointer our
// record holds.
TEST(SaveBusinessTables, EveryImageByteSurvivesOurRecord) {
    const TableCase cases[] = {
        TABLE_CASE(kRecipe, kRecipeBytes, Recipe),
        TABLE_CASE(kMenuHead, kMenuHeadBytes, FoodMenu),
        TABLE_CASE(kDish, kDishBytes, FoodMenuDish),
        TABLE_CASE(kBeverage, kBeverageBytes, FoodMenuBeverage),
        TABLE_CASE(kMenuSection, kMenuSectionBytes, FoodMenuSection),
        TABLE_CASE(kSectionItem, kSectionItemBytes, FoodMenuSectionItem),
        TABLE_CASE(kOrder, kOrderBytes, FoodOrder),
        TABLE_CASE(kFoodLiftHead, kFoodLiftHeadBytes, FoodLift),
        TABLE_CASE(kIngredient, kIngredientBytes, IngredientEntry),
        TABLE_CASE(kInventory, kInventoryBytes, InventoryEntry),
        TABLE_CASE(kResearchEntry, kResearchEntryBytes, ResearchEntry),
        TABLE_CASE(kResearchTarget, kResearchTargetBytes, ResearchTarget),
        TABLE_CASE(kUpgrade, kUpgradeBytes, FirmUpgradeEntry),
        TABLE_CASE(kPerformGroup, kPerformGroupBytes, PerformGroup),
        TABLE_CASE(kSupplyEntry, kSupplyEntryBytes, GroupSupplyEntry),
        TABLE_CASE(kCompany, kCompanyBytes, GroupBaseRecord),
        TABLE_CASE(kPlayerCompany, kPlayerCompanyBytes, Group),
        TABLE_CASE(kFranchise, kFranchiseBytes, FranchiseRecord),
        TABLE_CASE(kFirm, kFirmBytes, FirmRecord),
        TABLE_CASE(interior_tables::kFloor, interior_tables::kFloorBytes, Floor),
        TABLE_CASE(interior_tables::kRoom, interior_tables::kRoomBytes, Room),
        TABLE_CASE(interior_tables::kItem, interior_tables::kItemBytes, Item),
        TABLE_CASE(interior_tables::kItemSet, interior_tables::kItemSetBytes, ItemSet),
        TABLE_CASE(interior_tables::kPlace, interior_tables::kPlaceBytes, Place),
        TABLE_CASE(unit_tables::kUnit, unit_tables::kUnitBytes, Unit),
        TABLE_CASE(unit_tables::kStaff, unit_tables::kStaffBytes, UnitStaff),
        TABLE_CASE(unit_tables::kCustomer, unit_tables::kCustomerBytes, UnitCustomer),
        TABLE_CASE(unit_tables::kChef, unit_tables::kChefBytes, UnitChef),
        TABLE_CASE(unit_tables::kChefRecipe, unit_tables::kChefRecipeBytes, ChefRecipe),
        TABLE_CASE(unit_tables::kServer, unit_tables::kServerBytes, UnitServer),
        TABLE_CASE(unit_tables::kDelivery, unit_tables::kWorkEntryBytes, DeliveryEntry),
        TABLE_CASE(unit_tables::kPorter, unit_tables::kPorterBytes, UnitPorter),
        TABLE_CASE(unit_tables::kCaptain, unit_tables::kCaptainBytes, UnitCaptain),
        TABLE_CASE(unit_tables::kPerform, unit_tables::kPerformBytes, UnitPerform),
        TABLE_CASE(unit_tables::kPlayer, unit_tables::kPlayerBytes, UnitPlayer),
        TABLE_CASE(interior_tables::kChair, interior_tables::kChairBytes, ItemChair),
        TABLE_CASE(interior_tables::kDiningChair, interior_tables::kDiningChairBytes, ItemDiningChair),
        TABLE_CASE(interior_tables::kDiningTable, interior_tables::kDiningTableBytes, ItemDiningTable),
        TABLE_CASE(interior_tables::kSeatItem, interior_tables::kSeatItemBytes, ItemSeatItem),
        TABLE_CASE(interior_tables::kLobbyDoor, interior_tables::kLobbyDoorBytes, ItemLobbyDoor),
        TABLE_CASE(interior_tables::kRestroomDoor, interior_tables::kRestroomDoorBytes, ItemRestroomDoor),
        TABLE_CASE(interior_tables::kFoodLift, interior_tables::kFoodLiftBytes, ItemFoodLift),
        TABLE_CASE(interior_tables::kLight, interior_tables::kLightBytes, ItemLight),
        TABLE_CASE(interior_tables::kIconArrow, interior_tables::kIconArrowBytes, ItemIconArrow),
        TABLE_CASE(interior_tables::kTV, interior_tables::kTVBytes, ItemTV),
        TABLE_CASE(interior_tables::kWindowLight, interior_tables::kWindowLightBytes, ItemWindowLight),
        TABLE_CASE(interior_tables::kStage, interior_tables::kStageBytes, ItemStage),
        TABLE_CASE(interior_tables::kPerform, interior_tables::kPerformBytes, ItemPerform),
        TABLE_CASE(interior_tables::kPlaceBuilding, interior_tables::kPlaceBuildingBytes, PlaceBuilding),
        TABLE_CASE(unit_tables::kWaypoint, unit_tables::kWaypointBytes, Waypoint),
        TABLE_CASE(unit_tables::kClipCounter, unit_tables::kClipCounterBytes, ClipCounter),
        TABLE_CASE(unit_tables::kStaffInfo, unit_tables::kStaffInfoBytes, StaffInfo),
        TABLE_CASE(unit_tables::kVisitor, unit_tables::kVisitorBytes, Visitor),
        TABLE_CASE(unit_tables::kVisitorGroup, unit_tables::kVisitorGroupBytes, VisitorGroup),
        TABLE_CASE(unit_tables::kWalker, unit_tables::kWalkerBytes, Walker),
        TABLE_CASE(road_tables::kEmitter, road_tables::kEmitterBytes, WalkerEmitter),
        TABLE_CASE(road_tables::kStreetLight, road_tables::kStreetLightBytes, StreetLight),
        TABLE_CASE(road_tables::kCarCurve, road_tables::kCarCurveBytes, CarCurve),
        TABLE_CASE(road_tables::kCar, road_tables::kCarBytes, Car2),
        TABLE_CASE(flow_tables::kClock, flow_tables::kClockBytes, GameClockRecord),
        TABLE_CASE(flow_tables::kGame, flow_tables::kGameBytes, Game),
        TABLE_CASE(flow_tables::kGoal, flow_tables::kGoalBytes, EndCond),
        TABLE_CASE(flow_tables::kVisitorTimes, flow_tables::kScriptSlotsBytes, flow_tables::VisitorTimes),
        TABLE_CASE(flow_tables::kEconomy, flow_tables::kEconomyBytes, EconomyIndex),
        TABLE_CASE(flow_tables::kMessageTick, flow_tables::kMessageTickBytes, MessageTick),
        TABLE_CASE(flow_tables::kEvent, flow_tables::kEventBytes, EventRecord),
        TABLE_CASE(flow_tables::kMessage, flow_tables::kMessageBytes, MessageRecord),
        TABLE_CASE(flow_tables::kOpinion, flow_tables::kOpinionBytes, Opinion),
        TABLE_CASE(flow_tables::kPopRank, flow_tables::kPopRankBytes, PopRank),
        TABLE_CASE(flow_tables::kMysteriousItem, flow_tables::kMysteriousItemBytes, MysteriousItemEntry),
        TABLE_CASE(flow_tables::kScriptTotals, flow_tables::kScriptTotalsBytes, RandomCustomerSystem),
        TABLE_CASE(flow_tables::kEncounter, flow_tables::kEncounterBytes, Encounter),
        TABLE_CASE(flow_tables::kEncounterLine, flow_tables::kEncounterLineBytes, EncounterIngredient),
        TABLE_CASE(world_tables::kCityHead, world_tables::kCityHeadBytes, City),
        TABLE_CASE(world_tables::kTerrainPoint, TerrainPoint::kSavedSize, TerrainPoint),
        TABLE_CASE(world_tables::kRecipeStats, world_tables::kRecipeStatsBytes, RecipeStats),
        TABLE_CASE(world_tables::kDecor, world_tables::kDecorBytes, Decor),
        TABLE_CASE(world_tables::kOverride, world_tables::kOverrideBytes, DecorTextureOverride),
        TABLE_CASE(world_tables::kCamera, world_tables::kCameraBytes, CameraParams),
        TABLE_CASE(world_tables::kCityBox, world_tables::kCityBoxBytes, CityBox),
        TABLE_CASE(world_tables::kAward, world_tables::kAwardBytes, AwardEntry),
        TABLE_CASE(world_tables::kCampaignVar, world_tables::kCampaignVarBytes, CampaignVar),
        TABLE_CASE(world_tables::kOccupier, world_tables::kOccupierBytes, Occupier),
        TABLE_CASE(world_tables::kDirOccupier, world_tables::kMatrixBytes, DirOccupier),
        TABLE_CASE(world_tables::kRoad, world_tables::kRoadBytes, Road2Occupier),
        TABLE_CASE(world_tables::kEmptySpace, world_tables::kEmptySpaceBytes, OccupierEmptySpace),
        TABLE_CASE(world_tables::kBuilding, world_tables::kBuildingBytes, Building),
    };
    const bool was_virtual = plat::virtual_clock_active();
    plat::use_virtual_clock(true);
    u8 pointed_at = 0;
    for (const TableCase& c : cases) {
        std::vector<u8> image(size_t(c.size)), expected(size_t(c.size), 0), again(size_t(c.size), 0xEE);
        for (i32 i = 0; i < c.size; ++i) image[size_t(i)] = u8(i * 7 + 3);
        const u32 set_slots = alternate_pointer_slots(c.table, c.fields, image.data());
        expected_image(c.table, c.fields, image.data(), expected.data());
        i32 end = 0;
        for (i32 f = 0; f < c.fields; ++f) end = c.table[f].at + c.table[f].width * c.table[f].count;
        EXPECT_EQ(end, c.size) << c.name;
        std::vector<u8> record(size_t(c.record_bytes), 0);
        EXPECT_EQ(fields_from_image(c.table, c.fields, image.data(), record.data()), set_slots) << c.name;
        point_record_at(c.table, c.fields, record.data(), &pointed_at);
        fields_to_image(c.table, c.fields, record.data(), again.data());
        EXPECT_TRUE(again == expected) << c.name << " differs first at byte "
                                       << std::mismatch(again.begin(), again.end(), expected.begin()).first -
                                              again.begin();
    }
    plat::use_virtual_clock(was_virtual);
}

// A run-time time of the program clock travels as its age. While the game
// stands the world does not age: a save takes the ages at the moment it
// stopped, a load reads them all against the one moment it began at (its
// own frames go by between the sections), and a loaded game that stands
// writes the same ages again however long its menus stay open; once it runs
// again the ages grow with the clock.
TEST(SaveClock, AStandingWorldSavesTheAgesItLoaded) {
    struct Timed {
        u32 at;
    };
    static constexpr SaveField kTimed[] = {SAVE_CLOCK(0, Timed, at)};
    const bool was_virtual = plat::virtual_clock_active();
    plat::use_virtual_clock(true);
    struct Kept {
        u8 running;
        i16 speed, paused_speed;
        u32 draw_base, paused_draw_base, paused_at_ms;
    };
    const Kept was{sys.running, sys.speed, sys.paused_speed, sys.draw_base, sys.paused_draw_base, sys.paused_at_ms};
    plat::advance_virtual_clock(10000);
    const Timed task{plat::time_ms() - 250};
    sys.running = 1;
    sys.speed = 1;
    sys.pause();
    plat::advance_virtual_clock(5000);
    u8 saved[4] = {}, again[4] = {}, later[4] = {};
    to_image(kTimed, &task, saved);
    EXPECT_EQ(get32(saved), 251u) << "the age when the game stopped, plus one";

    // The loaded game stands, as it was saved.
    Timed loaded{};
    begin_clock_load();
    plat::advance_virtual_clock(190);
    from_image(kTimed, saved, &loaded);
    plat::advance_virtual_clock(300);
    end_clock_load();
    plat::advance_virtual_clock(4000);
    to_image(kTimed, &loaded, again);
    EXPECT_EQ(get32(again), get32(saved)) << "saved right after the load";

    sys.resume();
    plat::advance_virtual_clock(100);
    to_image(kTimed, &loaded, later);
    EXPECT_EQ(get32(later), 251u + 190 + 300 + 4000 + 100) << "a running world ages";

    sys.running = was.running;
    sys.speed = was.speed;
    sys.paused_speed = was.paused_speed;
    sys.draw_base = was.draw_base;
    sys.paused_draw_base = was.paused_draw_base;
    sys.paused_at_ms = was.paused_at_ms;
    plat::use_virtual_clock(was_virtual);
}

class SaveBusinessTest : public RestaurantFixture {
protected:
    using Step = bool (*)(File&);
    struct SectionPair {
        Step save;
        Step load;
    };
    // In the order the body keeps them.
    static constexpr SectionPair kSections[] = {
        {save_ingredients, load_ingredients},
        {save_recipes, load_recipes},
        {save_research, load_research},
        {save_inventory, load_inventory},
        {save_food_menus, load_food_menus},
        {save_food_orders, load_food_orders},
        {save_franchises, load_franchises},
        {save_companies, load_companies},
        {save_food_lifts, load_food_lifts},
        {save_upgrades, load_upgrades},
        {save_perform_groups, load_perform_groups},
    };

    void SetUp() override {
        RestaurantFixture::SetUp();
        if (HasFatalFailure()) return;
        // The guest came in while the firm was open (a closed firm's people
        // wait on its layout floor).
        const i32 state = firm->open_state;
        firm->open_state = FIRM_OPEN;
        guest = floor()->add_unit(UNIT_CUSTOMER, 8, 16, nullptr, 0, 0, 0);
        firm->open_state = state;
        ASSERT_NE(guest, 0);
        unit_array.get(guest)->as_customer()->phase = PHASE_WAITING;
    }
    void TearDown() override {
        perform_group_array.clear();
        recipe_research.clear();
        firm_upgrade_array.deinit();
        unit_array.clear();
        RestaurantFixture::TearDown();
    }

    // Both companies without firms, suppliers or supply entries, so that
    // their bytes sit where a hand count puts them.
    static void empty_company_lists() {
        for (i32 id : {kPlayer, kComputer}) {
            GroupBase* g = group_array.get(id);
            for (DynArray* list : {&g->firms, &g->suppliers, &g->perform_group_types, &g->furni_suppliers})
                list->clear(true);
            g->free_supply_entries();
        }
    }

    std::string path(const char* name) const { return dir.path() + "/" + name; }

    // The sections `pairs` writes, as bytes.
    std::string save_all(const char* name) {
        File file;
        EXPECT_TRUE(file.create(path(name).c_str(), true, true));
        for (const SectionPair& s : kSections) EXPECT_TRUE(s.save(file));
        file.close();
        return TempDir::read(path(name));
    }

    bool load_bytes(const std::string& bytes) {
        dir.write("LOAD.BIN", bytes);
        File file;
        if (!file.open(path("LOAD.BIN").c_str(), false, true)) return false;
        bool ok = true;
        for (const SectionPair& s : kSections) ok = ok && s.load(file);
        file.close();
        return ok;
    }

    FoodOrder order_of(FoodMenuDish* dish) const {
        FoodOrderSpec spec;
        spec.customer = guest;
        spec.table = table(0)->id;
        spec.firm = firm->id;
        spec.dish = dish;
        spec.price = dish->price;
        FoodOrder order;
        order.clear();
        order.init(spec);
        return order;
    }

    // Something in every array, with empty slots behind and between.
    void fill_business() {
        Recipe* soup = recipe_array.get(dish_recipes[0]);
        soup->add_note("Best soup in town");
        soup->add_note("A critic's favourite");
        FoodMenu* m = menu();
        const i16 wine = i16(beverage_res.find("REDWINE"));
        m->set_beverage(wine, 9.0f);
        ASSERT_EQ(m->add_item(1, dish_recipes[0], true), 1);
        ASSERT_EQ(m->add_item(2, wine, false), 1);
        m->discount = 15;
        valid_order = food_order_array.add(order_of(m->get_dish(m->find_dish(dish_recipes[0]))));
        // The starter leaves the menu after it was ordered.
        FoodMenuDish* starter = m->get_dish(m->find_dish(dish_recipes[2]));
        gone_order = food_order_array.add(order_of(starter));
        food_order_array.get(gone_order)->dish = nullptr;
        m->remove_dish(m->find_dish(dish_recipes[2]), true);
        food_lift_array.add(firm->id);
        franchise_array.add(firm->id, kComputer);
        recipe_research.init();
        recipe_research.add_target(recipe_res.find_recipe("OMELETTE"))->progress = 12.5f;
        recipe_research.entries.remove(4);
        inventory_array.add(1, 3, 2.5f, 60, 4.0f, 0);
        inventory_array.del(inventory_array.add(1, 4, 1.0f, 50, 2.0f, 0));
        auto* upgrade = static_cast<FirmUpgradeEntry*>(MEM_ALLOC(i32(sizeof(FirmUpgradeEntry))));
        *upgrade = {0, 2, firm->id};
        upgrade->id = i16(firm_upgrade_array.entries.add(&upgrade));
        PerformGroup* band = mem_new<PerformGroup>();
        band->group_type = 1;
        band->firm = firm->id;
        band->fee = 150.0f;
        // A performer's id only: releasing a group removes its performers'
        // units, which must not take the guest with it.
        const i16 performer = kBandMember;
        band->performers.append(&performer);
        band->id = i16(perform_group_array.slots().add(&band));
        Group* player = group_array.player();
        player->training_factor = 0.5f;
        player->add_supply_entry(2, 7, 30);
        group_array.get(kComputer)->cash = 1234.5f;
    }

    static constexpr i16 kBandMember = 900;
    i16 guest = 0;
    i32 valid_order = 0, gone_order = 0;
};

// A load sets every array's cursor to its first element, so the save made
// after a load is the steady form that later saves repeat.
TEST_F(SaveBusinessTest, RestaurantBusinessComesBackAndSavesTheSame) {
    fill_business();
    const std::string first = save_all("FIRST.BIN");
    ASSERT_TRUE(load_bytes(first));
    const std::string second = save_all("SECOND.BIN");
    ASSERT_TRUE(load_bytes(second));
    const std::string third = save_all("THIRD.BIN");
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(third == second) << "differs first at byte "
                                 << std::mismatch(second.begin(), second.end(), third.begin()).first - second.begin();

    const Recipe* soup = recipe_array.get(dish_recipes[0]);
    ASSERT_NE(soup, nullptr);
    EXPECT_EQ(soup->note_count, 2);
    EXPECT_STREQ(soup->get_note(1), "A critic's favourite");
    EXPECT_STREQ(soup->get_note(2), "Best soup in town");
    ASSERT_GT(soup->ingredient_count(), 0);
    EXPECT_NE(soup->get_ingredient(1), nullptr) << "the recipe's entries name loaded ingredient entries";

    FoodMenu* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dish_count(), kDishes - 1);
    EXPECT_EQ(m->beverage_count(), 1);
    EXPECT_EQ(m->discount, 15);
    ASSERT_EQ(m->set1.item_count(), 1);
    EXPECT_EQ(m->set1.get_item(1)->dish, m->get_dish(m->find_dish(dish_recipes[0])));
    ASSERT_EQ(m->set2.item_count(), 1);
    EXPECT_EQ(m->set2.get_item(1)->beverage, m->get_beverage(1));
    EXPECT_EQ(m->set2.get_item(1)->dish, nullptr);

    // The valid order finds its dish in the loaded menu; the one whose dish
    // left the menu has none.
    ASSERT_NE(food_order_array.get(valid_order), nullptr);
    EXPECT_EQ(food_order_array.get(valid_order)->dish, m->get_dish(m->find_dish(dish_recipes[0])));
    ASSERT_NE(food_order_array.get(gone_order), nullptr);
    EXPECT_EQ(food_order_array.get(gone_order)->dish, nullptr);
    EXPECT_EQ(food_order_array.get(gone_order)->recipe_id, dish_recipes[2]);

    // A factor below 1 comes back as 1; the computer company keeps its cash.
    EXPECT_FLOAT_EQ(group_array.player()->training_factor, 1.0f);
    EXPECT_EQ(group_array.player()->ingredient_flag_count, ingred_res.count + 1);
    EXPECT_TRUE(group_array.player()->find_supply_entry(2, 7));
    ASSERT_NE(group_array.get(kComputer), nullptr);
    EXPECT_EQ(group_array.get(kComputer)->as_group_ai(), group_array.get(kComputer));
    EXPECT_FLOAT_EQ(group_array.get(kComputer)->cash, 1234.5f);

    // The trailing empty inventory slot and the research's freed entry stay
    // free, and are handed out again first.
    EXPECT_EQ(inventory_array.entries.count, 2);
    EXPECT_EQ(inventory_array.get(2), nullptr);
    EXPECT_EQ(inventory_array.add(1, 5, 1.0f, 40, 1.0f, 0), 2);
    ASSERT_EQ(recipe_research.entries.free_count(), 1);
    EXPECT_EQ(recipe_research.entries.free_entry(0).slot, 4);
    EXPECT_EQ(recipe_research.add_entry(1, 1), recipe_research.get_entry(4));
    ASSERT_EQ(recipe_research.target_count(), 1);
    EXPECT_FLOAT_EQ(recipe_research.get_target(1)->progress, 12.5f);

    ASSERT_EQ(perform_group_array.size(), 1);
    EXPECT_EQ(perform_group_array.get(1)->performers.count, 1);
    EXPECT_FLOAT_EQ(perform_group_array.get(1)->fee, 150.0f);
    ASSERT_NE(franchise_array.get(1), nullptr);
    EXPECT_EQ(franchise_array.get(1)->get_member_id(1), firm->id);
    ASSERT_NE(food_lift_array.get(1), nullptr);
    EXPECT_EQ(food_lift_array.get(1)->firm_id, firm->id);
    ASSERT_NE(firm_upgrade_array.get(1), nullptr);
    EXPECT_EQ(firm_upgrade_array.get(1)->building, firm->id);
}

// An order whose customer has left keeps its dish in play but comes back
// without it: it is saved so, and the save made after its load is the same.
TEST_F(SaveBusinessTest, AnOrderWhoseCustomerLeftSavesAsItComesBack) {
    fill_business();
    unit_array.get(guest)->as_customer()->phase = PHASE_LEAVING;
    ASSERT_NE(food_order_array.get(valid_order)->dish, nullptr);
    auto orders = [&](const char* name) {
        File file;
        EXPECT_TRUE(file.create(path(name).c_str(), true, true));
        EXPECT_TRUE(save_food_orders(file));
        file.close();
        return TempDir::read(path(name));
    };
    const std::string first = orders("ORDERS1.BIN");
    ASSERT_TRUE(load_bytes(save_all("ALL.BIN")));
    EXPECT_EQ(food_order_array.get(valid_order)->dish, nullptr);
    const std::string second = orders("ORDERS2.BIN");
    EXPECT_TRUE(second == first) << "differs first at byte "
                                 << std::mismatch(first.begin(), first.end(), second.begin()).first - first.begin();
}

// The companies section by hand: a count of 2, the player's slot (flag 0,
// class 1, the 17612-byte block beginning with id and class, cash at 14412)
// and the computer's, which ends in one empty block before the empty free list.
TEST_F(SaveBusinessTest, CompaniesAreTheHandComputedBytes) {
    empty_company_lists();
    group_array.get(kPlayer)->cash = 250.0f;
    group_array.player()->deinit_class_data();
    File file;
    ASSERT_TRUE(file.create(path("GROUPS.BIN").c_str(), true, true));
    ASSERT_TRUE(save_companies(file));
    file.close();
    const std::string b = TempDir::read(path("GROUPS.BIN"));
    const auto byte = [&](size_t at) { return u8(b[at]); };
    const u8 head[] = {2, 0, 2, 0, 1, 0, 0, 1, 0, 1, 0xCC, 0x44, 1, 0, 1, 'P', 'l', 'a', 'y', 'e', 'r', 0};
    for (size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(byte(i), head[i]) << "byte " << i;
    const size_t company = 12;
    EXPECT_EQ(get_f32(reinterpret_cast<const u8*>(b.data()) + company + 14412), 250.0f);
    // Four empty lists (32 + 2 bytes each), a supply count of 0 (2 + 2),
    // then the player's 13 bytes with both slots empty.
    const size_t own = company + kCompanyBytes + 4 * 34 + 4 + 2;
    EXPECT_EQ(byte(own - 2), 13);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(byte(own + i), 0) << "slot byte " << i;
    EXPECT_EQ(get_f32(reinterpret_cast<const u8*>(b.data()) + own + 8), 1.0f);
    const size_t second = own + 13;
    const u8 rival[] = {1, 0, 0, 1, 0, 3, 0xCC, 0x44, 2, 0, 3};
    for (size_t i = 0; i < sizeof rival; ++i) EXPECT_EQ(byte(second + i), rival[i]) << "rival byte " << i;
    EXPECT_EQ(b.size(), second + 8 + kCompanyBytes + 4 * 34 + 4 + 2 + 4);
    EXPECT_EQ(b.substr(b.size() - 6), std::string(6, '\0')) << "an empty block, then an empty free list";
}

// A valid order's dish follows its block and its validity byte as two
// 16-bit blocks: its menu's id and its place in that menu's dishes.
TEST_F(SaveBusinessTest, AnOrdersDishIsItsMenuAndPlaceInTwoBlocks) {
    fill_business();
    const std::string b = save_all("ORDERS.BIN");
    const FoodOrder* order = food_order_array.get(valid_order);
    ASSERT_NE(order, nullptr);
    ASSERT_NE(order->dish, nullptr);
    const FoodMenu* m = menu();
    i32 place = 0;
    for (i32 i = 1; i <= m->dish_count(); ++i)
        if (m->get_dish(i) == order->dish) place = i;
    ASSERT_GT(place, 0);
    const u8 id = u8(order->dish->menu_id);
    // The validity byte's block, then the two blocks.
    const char entry[] = {1, 0, 1, 2, 0, char(id), 0, 2, 0, char(place), 0};
    EXPECT_NE(b.find(std::string(entry, sizeof entry)), std::string::npos);
}

// Damage that each load refuses: the recipe's text count, a company's class
// code, the availability length, an id that is not its slot.
TEST_F(SaveBusinessTest, DamagedBusinessSectionsFail) {
    empty_company_lists();
    struct Damage {
        const char* what;
        Step load;
        std::function<void(std::string&)> apply;
    };
    File file;
    ASSERT_TRUE(file.create(path("PARTS.BIN").c_str(), true, true));
    ASSERT_TRUE(save_recipes(file));
    const u32 recipes_end = file.tell();
    ASSERT_TRUE(save_companies(file));
    file.close();
    const std::string all = TempDir::read(path("PARTS.BIN"));
    const std::string recipes = all.substr(0, recipes_end), companies = all.substr(recipes_end);
    // The first recipe's block: count block (4), flag block (3), then 2 + 128.
    const size_t recipe = 4 + 3 + 2;
    const size_t company = 4 + 3 + 3 + 2;
    const size_t own = company + kCompanyBytes + 4 * 34 + 4 + 2;
    ASSERT_EQ(u8(companies[own - 2]), 13);
    const Damage damages[] = {
        {"a recipe with 11 texts", load_recipes, [&](std::string& s) { s[recipe + 76] = 11; }},
        {"a recipe id that is not its slot", load_recipes, [&](std::string& s) { s[recipe + 61] = 9; }},
        {"a company of class 2", load_companies, [&](std::string& s) { s[4 + 3 + 2] = 2; }},
        {"a company id that is not its slot", load_companies, [&](std::string& s) { s[company] = 7; }},
        {"an availability length unlike the ingredient table", load_companies,
         [&](std::string& s) { s[own + 13] = char(u8(s[own + 13]) + 1); }},
        {"an availability length of 0", load_companies, [&](std::string& s) { s[own + 13] = s[own + 14] = 0; }},
    };
    for (const Damage& d : damages) {
        std::string bytes = d.load == load_recipes ? recipes : companies;
        dir.write("LOAD.BIN", bytes);
        File whole;
        ASSERT_TRUE(whole.open(path("LOAD.BIN").c_str(), false, true));
        ASSERT_TRUE(d.load(whole)) << "undamaged, before " << d.what;
        whole.close();
        d.apply(bytes);
        dir.write("LOAD.BIN", bytes);
        File in;
        ASSERT_TRUE(in.open(path("LOAD.BIN").c_str(), false, true));
        EXPECT_FALSE(d.load(in)) << d.what;
        in.close();
    }
}

}  // namespace

namespace {

// A restaurant's visit counts and its visitor accumulator come back with it
// (they ride in bytes its record leaves unused) and save to the same bytes;
// its company's repeat orders are summed again from them on loading.
TEST_F(SaveBusinessTest, FirmsVisitCountsComeBackWithIt) {
    firm->count_seated_customers(4);
    firm->count_asked(true);
    firm->count_asked(true);
    firm->count_asked(false);
    firm->count_served_customer();
    firm->count_repeat_order();
    firm->add_customer_takings(42.5f);
    firm->visitor_accumulator = 1.75f;
    const i32 id = firm->id;
    ASSERT_EQ(group_array.player()->repeat_orders, 1);

    auto save_as = [&](bool (*step)(File&), const char* name) {
        File file;
        EXPECT_TRUE(file.create(path(name).c_str(), true, true));
        EXPECT_TRUE(step(file));
        file.close();
        return TempDir::read(path(name));
    };
    auto load_from = [&](bool (*step)(File&), const char* name) {
        File file;
        return file.open(path(name).c_str(), false, true) && step(file);
    };
    const std::string first = save_as(save_occupiers, "FIRMS.BIN");
    group_array.player()->repeat_orders = 0;
    ASSERT_TRUE(load_from(load_occupiers, "FIRMS.BIN"));
    firm = occupier_array.get_firm(id);
    ASSERT_NE(firm, nullptr);
    EXPECT_EQ(firm->visit_counts.customers, 4);
    EXPECT_EQ(firm->visit_counts.dishes_asked, 2);
    EXPECT_EQ(firm->visit_counts.beverages_asked, 1);
    EXPECT_EQ(firm->visit_counts.served, 1);
    EXPECT_EQ(firm->visit_counts.repeat_orders, 1);
    EXPECT_FLOAT_EQ(firm->visit_counts.takings, 42.5f);
    EXPECT_FLOAT_EQ(firm->visit_counts.repeat_ratio, 0.25f);
    EXPECT_FLOAT_EQ(firm->visitor_accumulator, 1.75f);
    EXPECT_EQ(group_array.player()->repeat_orders, 1);
    // Saved and loaded again, the same bytes (the first load sets the
    // lists' cursors as a load does).
    const std::string second = save_as(save_occupiers, "SECOND.BIN");
    ASSERT_TRUE(load_from(load_occupiers, "SECOND.BIN"));
    EXPECT_TRUE(save_as(save_occupiers, "THIRD.BIN") == second);
}

}  // namespace
