// The sample data set opens through every table reader, and its tables
// agree with each other: every name one table gives another resolves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/audio/sound_res.h"
#include "engine/base/data_base.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_format.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "game/flow/game.h"
#include "engine/fx/particle_emitter_res.h"
#include "game/res/anim_sequence.h"
#include "game/res/animation_res.h"
#include "game/res/award_res.h"
#include "game/res/beverage_res.h"
#include "game/res/firm_res.h"
#include "game/res/head_body_res.h"
#include "game/res/ingred_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/map_item_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/scenario_res.h"
#include "game/res/shadow_res.h"
#include "game/res/supplier_res.h"
#include "game/res/tableware_res.h"
#include "game/res/texture_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_constants.h"
#include "game/res/road_lane_res.h"
#include "game/res/road_name_res.h"
#include "game/res/street_light_res.h"
#include "game/res/script_res.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/bytes.h"
#include "game/city/building.h"
#include "game/res/city_res.h"

namespace {

const std::filesystem::path kSource =
    std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "../../../data/src");

std::string upper(std::string text) {
    for (char& c : text) c = misc.upper_char(c);
    return text;
}

// The texts of one column of a game-set table that no reader here keeps.
std::set<std::string> column(const char* table, i32 offset, i32 width) {
    std::set<std::string> values;
    DataBase* db = game_set.open_db(table);
    for (i32 n = 1; n <= db->record_count(); ++n) {
        char text[130];
        misc.copy_field(text, db->read(n) + offset, width);
        values.insert(text);
    }
    db->close();
    return values;
}

class SampleDataTest : public testing::Test {
protected:
    void SetUp() override {
        write_sample_set(dir.path());
        bone_name_res.init_fixed();
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        // In the order of the game's resource loading.
        animation_res.init();
        country_res.init();
        firm_res.init_code();
        building_res.init();
        s_date_res.init();
        ingred_res.load();
        recipe_res.load();
        beverage_res.init();
        room_res.init();
        shadow_res.init();
        firm_name_res.init();
        particle_emitter_res.load();
        item_res.load();
        restaurant_name_res.init();
        script_res.open();
        cust_anim_res.init();
        item_set_res.init();
        road_name_res.init();
        road_res_2.init();
        street_light_res.init();
        map_item_res.init();
        model_head_body_res.init();
        model_res.init();
        uniform_res.init();
        unit_name_res.init();
        advent_unit_res.init();
        campaign_res.init();
        floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\");
        wall_texture_res.init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\");
        supplier_res.init();
        city_res.init();
        firm_res.init_info();
        award_res.init();
        cook_cont_name_res.init();
        cook_cont_comp_name_res.init();
        tableware_res.init();
    }
    void TearDown() override {
        tableware_res.deinit();
        cook_cont_comp_name_res.deinit();
        cook_cont_name_res.deinit();
        award_res.free();
        firm_res.free();
        city_res.deinit();
        supplier_res.deinit();
        wall_texture_res.deinit();
        floor_texture_res.deinit();
        campaign_res.deinit();
        advent_unit_res.deinit();
        unit_name_res.deinit();
        uniform_res.deinit();
        model_res.deinit();
        model_head_body_res.deinit();
        map_item_res.deinit();
        street_light_res.deinit();
        road_res_2.deinit();
        road_name_res.deinit();
        item_set_res.deinit();
        cust_anim_res.deinit();
        script_res.close();
        restaurant_name_res.deinit();
        shadow_res.deinit();
        item_res.deinit();
        particle_emitter_res.free();
        firm_name_res.free();
        room_res.deinit();
        beverage_res.free();
        recipe_res.free();
        ingred_res.free();
        building_res.free();
        s_date_res.deinit();
        country_res.deinit();
        animation_res.deinit();
        game.release_game_play_res();
        game_set.deinit();
        bone_name_res.deinit();
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(SampleDataTest, EveryTableOpensWithItsContent) {
    // The person's set and the sandbox set-up's two, each of eight; then the
    // gas stove's and the mixer's, whose uses are in their main files; then
    // the menu book's leaf under its two names.
    EXPECT_EQ(animation_res.count, 8);
    for (i32 n = 1; n <= 3; ++n) EXPECT_EQ(animation_res.get(n)->name_count, 8) << n;
    for (i32 n = 4; n <= 5; ++n) EXPECT_EQ(animation_res.get(n)->kind, ANIM_SET_ITEM) << n;
    EXPECT_EQ(animation_res.find_record("PAGELR"), 6);
    EXPECT_EQ(animation_res.find_record("PAGERL"), 7);
    // The waiters' pair, and a man and a woman of the guest classes for every
    // one of the 14 jobs (customers too); pedestrians take any of them.
    EXPECT_EQ(model_res.body_count, 2 + 2 * 14);
    EXPECT_EQ(model_res.unique_count, 2);  // the sandbox's two chefs
    EXPECT_EQ(model_res.head_count, 2 + 2 * 14);
    // Waiter, chef, captain, porter and receptionist, and a second for each
    // uniformed kind but the chef, one of them for men only.
    EXPECT_EQ(uniform_res.count, 9);
    EXPECT_EQ(beverage_res.count, 6);
    // The market, the farm, the delicatessen and the special supplier of the best products.
    EXPECT_EQ(supplier_res.count, 4);
    // Four awards, the Spring Cooking Cup's first three places and the cooking
    // school contest's first two.
    EXPECT_EQ(award_res.count, 4 + 3 + 2);
    EXPECT_GE(map_item_res.count, 10);
    EXPECT_GE(cust_anim_res.group_count(), 3);
    EXPECT_EQ(campaign_res.get(1)->scenario_count, 3);  // and the tutorial in Lyon
    EXPECT_GE(campaign_res.get(2)->scenario_count, 1);
    EXPECT_GT(floor_texture_res.count, 0);
    EXPECT_GT(wall_texture_res.count, 0);
    EXPECT_GT(unit_constants.walk_mult_city, 0.0f);
    EXPECT_GE(road_res_2.count, 2);

    // The second campaign starts straight in a city.
    const ScenarioInfo* start = campaign_res.get(2)->get(1);
    EXPECT_STREQ(start->event_script, "");
    for (i32 s = ScenarioInfo::PLACES; s <= ScenarioInfo::RECIPES; ++s) EXPECT_EQ(start->lists[s].count, 0) << s;
    EXPECT_EQ(start->lists[ScenarioInfo::CITIES].count, 1);
}

TEST_F(SampleDataTest, EveryCrossReferenceResolves) {
    // Model classes name animation sets; bodies and heads name classes and
    // model textures; uniforms name bodies.
    for (i32 c = 1; c <= model_res.class_count; ++c) EXPECT_GT(model_res.model_class(c)->anim_record, 0) << c;
    for (i32 b = 1; b <= model_res.body_count; ++b) {
        const ModelBody* body = model_res.body(b);
        EXPECT_GT(body->model_class, 0) << body->name;
        for (const char* tex : body->texture_names)
            if (tex[0]) {
                EXPECT_GT(model_res.find_texture(tex), 0) << tex;
            }
    }
    for (i32 h = 1; h <= model_res.head_count; ++h) {
        EXPECT_GT(model_res.head(h)->model_class, 0);
        EXPECT_GT(model_res.find_texture(model_res.head(h)->texture_names[0]), 0);
    }
    for (i32 u = 1; u <= uniform_res.count; ++u) {
        const Uniform* uniform = uniform_res.get(u);
        ASSERT_GT(uniform->models.count, 0) << uniform->name;
        for (i32 m = 1; m <= uniform->models.count; ++m) EXPECT_GT(uniform->model(m), 0) << uniform->name;
        EXPECT_GT(uniform->model_for_gender(1), 0) << uniform->name;
        // The evening jacket is made for men only.
        if (std::string(uniform->name) != "Evening Jacket") {
            EXPECT_GT(uniform->model_for_gender(2), 0) << uniform->name;
        }
    }

    // Every body and head opens through the model loaders, the bodies with
    // the class's animation set, whose every file loads.
    for (i32 b = 1; b <= model_res.body_count; ++b) {
        ActorDef* def = model_res.body(b)->get_actor_def();
        ASSERT_NE(def->model, nullptr) << model_res.body(b)->name;
        EXPECT_EQ(def->model->kind, Model3d::KIND_SKINNED) << model_res.body(b)->name;
        ASSERT_NE(def->model->bone_tree, nullptr) << model_res.body(b)->name;
        EXPECT_EQ(def->model->bone_tree->count, animation_res(1)->bones->count) << "the set's skeleton";
        EXPECT_EQ(model_res.body(b)->get_actor_def(), def) << "created once";
    }
    for (i32 h = 1; h <= model_res.head_count; ++h) {
        ActorDef* def = model_res.head(h)->get_actor_def();
        ASSERT_NE(def->model, nullptr) << model_res.head(h)->name;
        EXPECT_EQ(def->model->kind, Model3d::KIND_STATIC) << model_res.head(h)->name;
    }
    AnimDef* people = animation_res(1);
    EXPECT_EQ(people->part_count, animation_res.get(1)->name_count);
    for (i32 k = 1; k <= people->part_count; ++k)
        EXPECT_NE(people->get_part(k)->find_animation_number(people->get_part(k)->name, 0, nullptr), 0)
            << people->get_part(k)->name;

    // Sequence scripts play the sample animations.
    std::set<std::string> animations;
    const AnimationInfo* person = animation_res.get(1);
    for (i32 k = 1; k <= person->name_count; ++k) animations.insert(person->file_names[k]);
    for (i32 e = 1; e <= cust_anim_res.entry_count(); ++e) {
        const SequenceEntry* entry = cust_anim_res.get_entry(e);
        const char* played = entry->sequence_animation() ? entry->sequence_animation() : entry->stop_animation();
        if (played) {
            EXPECT_TRUE(animations.count(played)) << played;
        }
    }

    // Item-set members, themes and textures' themes name what exists.
    std::set<std::string> objects;
    for (i32 n = 1; n <= map_item_res.count; ++n) objects.insert(upper(map_item_res.item(n)->model_name));
    for (i32 s = 1; s <= item_set_res.set_count; ++s) {
        const SetInfo* set = item_set_res.get_set(s);
        EXPECT_GT(set->type, 0) << set->code;
        EXPECT_GT(set->set_class, 0) << set->code;
        ASSERT_GT(set->item_count, 0) << set->code;
        for (i32 k = 0; k < set->item_count; ++k)
            EXPECT_TRUE(objects.count(upper(set->items[k].code))) << set->code << " " << set->items[k].code;
    }
    for (i32 t = 1; t <= item_set_res.type_count; ++t)
        EXPECT_NE(item_set_res.get_type(t)->rooms[0], 0) << item_set_res.get_type(t)->code;
    for (TextureRes* list : {&floor_texture_res, &wall_texture_res})
        for (i32 t = 1; t <= list->count; ++t) EXPECT_NE(list->get(t)->rooms[0], 0) << list->get(t)->code;

    // Map items: roads have lane data, lamps a type, the firm its names.
    for (i32 n = 1; n <= map_item_res.count; ++n) {
        MapItemInfo* info = map_item_res.item(n);
        if (info->as_road()) {
            EXPECT_GT(info->as_road()->road_lane, 0) << info->item_path;
        }
        if (info->as_street_light()) {
            EXPECT_GT(info->as_street_light()->light_kind, 0) << info->item_path;
        }
        if (MapItemInfoFirm* firm = info->as_firm()) {
            // Every firm but the free game's site carries a restaurant name.
            if (firm->game_modes != MODE_SANDBOX) {
                EXPECT_GT(firm->restaurant_name, 0) << info->item_path;
            }
            EXPECT_GT(firm->road_name, 0) << info->item_path;
            // Its building's firm type and a cuisine class that the type serves.
            ASSERT_GT(firm->building, 0) << info->item_path;
            const i16 type = building_res.get(firm->building)->firm_type;
            EXPECT_EQ(firm->firm_type, type) << info->item_path;
            ASSERT_NE(firm_res.get_info(type), nullptr) << info->item_path;
            EXPECT_NE(firm_res.get_info(type)->find_cuisine_class(firm->cuisine_class), 0) << info->item_path;
        }
        if (MapItemInfoBuilding* house = info->as_building()) {
            EXPECT_EQ(house->building, building_res.find_by_name("FRENCH33")) << info->item_path;
            EXPECT_EQ(house->sale_state, SALE_FOR_SALES) << info->item_path;
            EXPECT_GT(house->road_name, 0) << info->item_path;
        }
    }
    for (i32 r = 1; r <= road_res_2.count; ++r) {
        RoadLaneRecord* road = road_res_2.get(r);
        EXPECT_GT(road->map_item, 0) << road->item_name;
        // A missing model file would end the program here.
        const ActorDef* model = road->acquire_model();
        ASSERT_NE(model, nullptr) << road->item_name;
        EXPECT_GT(model->model->mesh->vertex_count, 0) << road->item_name;
        road->release_model();
    }
    for (i32 n = 1; n <= street_light_res.count; ++n)
        EXPECT_GT(street_light_res.get(n)->model->model->mesh->vertex_count, 0) << street_light_res.get(n)->name;

    // Offers, persons and names.
    for (i32 s = 1; s <= supplier_res.count; ++s) EXPECT_GT(supplier_res.get(s)->offer_count, 0);
    for (i32 n = 1; n <= unit_name_res.count; ++n)
        EXPECT_GT(unit_name_res.get(n)->country, 0) << unit_name_res.get(n)->code;
    for (i32 a = 1; a <= advent_unit_res.count; ++a) {
        EXPECT_GT(advent_unit_res.get(a)->given_name, 0);
        EXPECT_GT(advent_unit_res.get(a)->family_name, 0);
    }

    // Scenarios name cities, places, restaurants and goals of the set.
    const std::set<std::string> cities = column("CITY", 0, 24);
    const std::set<std::string> goals = column("ECOND", 30, 50);  // goals are named by display name
    const std::set<std::string> places = column("PLACNAME", 0, 32);
    EXPECT_EQ(
        std::count_if(cities.begin(), cities.end(), [](const std::string& c) { return c.rfind("MainMenu", 0) == 0; }),
        1);
    for (i32 c = 1; c <= 2; ++c)
        for (i32 s = 1; s <= campaign_res.get(c)->scenario_count; ++s) {
            const ScenarioInfo* scenario = campaign_res.get(c)->get(s);
            const ScenarioList& city_list = scenario->lists[ScenarioInfo::CITIES];
            // A scenario names each city by its map file, "<CITY name>.MAP".
            for (i32 i = 1; i <= city_list.count; ++i) {
                const std::string key = city_list.get(i)->key;
                const size_t dot = key.rfind(".MAP");
                ASSERT_EQ(dot, key.size() - 4) << key;
                EXPECT_TRUE(cities.count(key.substr(0, dot))) << key;
            }
            const ScenarioList& place_list = scenario->lists[ScenarioInfo::PLACES];
            for (i32 i = 1; i <= place_list.count; ++i) EXPECT_TRUE(places.count(place_list.get(i)->key));
            const ScenarioList& firms = scenario->lists[ScenarioInfo::RESTAURANTS];
            for (i32 i = 1; i <= firms.count; ++i) EXPECT_GT(restaurant_name_res.find(firms.get(i)->key), 0);
            for (const ScenarioConditions* list : {&scenario->win, &scenario->lose})
                for (i32 i = 1; i <= list->count; ++i)
                    EXPECT_TRUE(goals.count(list->get(i)->kind_name)) << list->get(i)->kind_name;
        }
}

// Each sound that follows an actor's clip names a clip the sample models
// play: a person's (units' and pedestrians' groups) or one of an item's
// animation set; every record an entry may play is in the wave archive;
// and the sounds the game's people, furniture and places make are there.
TEST_F(SampleDataTest, EveryClipSoundMeetsItsClipAndItsWaves) {
    sound_res.init();
    ResLX waves;
    waves.open("RESOURCE\\WAVE.RES", false, false);
    AnimDef* people = animation_res(1);
    ASSERT_NE(people, nullptr);
    for (i32 n = 1; n <= sound_res.count; ++n) {
        const SoundEntry* e = sound_res.entry(n);
        for (i32 v = 1; v <= e->variant_count; ++v)
            for (i32 form = 0; form <= e->has_male_form; ++form)
                EXPECT_NE(waves.find(format_text_args(e->pattern, v, form)), 0) << e->name << " " << v << " " << form;
        if (e->group != 'U' && e->group != 'W' && e->group != 'I') continue;  // an effect of its own
        bool met = false;
        if (e->group == 'U' || e->group == 'W') {
            met = people->find_animation_number(e->anim_name, 0, nullptr) != 0;
        } else {
            for (i32 r = 1; r <= animation_res.count && !met; ++r)
                if (animation_res.get(r)->kind == ANIM_SET_ITEM)
                    if (AnimDef* set = animation_res(r))
                        met = set->find_animation_number(e->anim_name, 0, nullptr) != 0;
        }
        EXPECT_TRUE(met) << e->name << " follows " << e->anim_name << ", which no sample clip is";
    }
    // Steps, cheers, cooking, a door, the hall's crowd and the street.
    for (const char* key :
         {"U_STEP", "U_STEPF", "W_STEP", "U_CHEER", "I_COOK", "I_DOORIN", "I_DOOROUT", "AMB_CC", "AMB_CAR"})
        EXPECT_NE(sound_res_find(key), nullptr) << key;
    sound_res.deinit();
}

TEST_F(SampleDataTest, RestaurantTablesResolve) {
    // Each restaurant table's source starts with the columns its reader takes.
    const std::pair<const char*, const char*> sources[] = {
        {"FIRM", datagen::kFirmColumns},
        {"FIRMUACT", datagen::kFirmActivityColumns},
        {"FIRMNAME", datagen::kFirmNameColumns},
        {"INGREUNI", datagen::kIngredUnitColumns},
        {"INGRED", datagen::kIngredColumns},
        {"RECIPE", datagen::kRecipeColumns},
        {"RECIPCLS", datagen::kCuisineClassColumns},
        {"RECIPTYP", datagen::kCuisineTypeColumns},
        {"RECTOCLS", datagen::kRecipeClassColumns},
        {"RECTOTYP", datagen::kRecipeTypeColumns},
        {"INGRECIP", datagen::kRecipeIngredColumns},
        {"RECIPGRD", datagen::kRecipeGradeColumns},
        {"ITEMCLAS", datagen::kItemClassColumns},
        {"ITEMTYPE", datagen::kItemTypeColumns},
        {"ITEM", datagen::kItemColumns},
        {"ITEMTHM", datagen::kItemThemeColumns},
    };
    for (const auto& [table, columns] : sources) {
        const std::string csv = datagen::read_file((kSource / "sets/STD" / (std::string(table) + ".csv")).string());
        EXPECT_EQ(csv.substr(0, csv.find('\n')), columns) << table;
    }

    // Five firm types, each serving open classes, with its items, textures,
    // city and side actions; three buildings of 3 x 3, 3 x 4 and 4 x 4 each.
    ASSERT_EQ(firm_res.count, 5);
    for (i32 t = 0; t < firm_res.count; ++t) {
        const FirmInfo* f = firm_res.get_info(t);
        EXPECT_GT(f->class_count, 0) << f->code;
        for (i16 item : f->items) EXPECT_GT(item, 0) << f->code;
        for (i16 texture : f->textures) EXPECT_GT(texture, 0) << f->code;
        EXPECT_GT(f->city, 0) << f->code;
        EXPECT_NE(f->activity, nullptr) << f->code;
        EXPECT_FLOAT_EQ(f->cost_factor, 1.0f) << f->code;
        for (const auto& [w, h] : {std::pair{3, 3}, std::pair{3, 4}, std::pair{4, 4}})
            EXPECT_GT(building_res.find(t, w, h), 0) << f->code << " " << w << " x " << h;
    }
    for (i32 n = 1; n <= firm_name_res.count; ++n) EXPECT_GE(firm_name_res.get(n)->firm_type, 0) << n;

    // Classes and types where the cuisine rules number them; every recipe
    // with a class, a type, ingredients and a grade; beverages of the two
    // drink kinds with known methods.
    const char* classes[] = {"AM", "FR", "IT", "GE", "CF", "DS"};
    for (i32 c = 0; c < 6; ++c) EXPECT_EQ(recipe_res.find_cuisine_class(classes[c]), c + 1) << classes[c];
    ASSERT_EQ(recipe_res.type_count, 17);
    ASSERT_GT(recipe_res.count, 0);
    for (i32 r = 1; r <= recipe_res.count; ++r) {
        const RecipeInfo* recipe = recipe_res.get_recipe(r);
        EXPECT_GT(recipe->first_cuisine_class(), 0) << recipe->code;
        EXPECT_GT(recipe->default_cuisine_type(), 0) << recipe->code;
        EXPECT_GT(recipe->ingredient_count, 0) << recipe->code;
        EXPECT_GE(recipe->grade, 1) << recipe->code;
    }
    for (i32 b = 1; b <= beverage_res.count; ++b) {
        const BeverageInfo* drink = beverage_res.get(b);
        EXPECT_TRUE(drink->cuisine_type == 16 || drink->cuisine_type == 17) << drink->code;
        EXPECT_NE(drink->eating_method, BeverRes::kDefaultEating) << drink->code;
    }
    for (i32 s = 1; s <= supplier_res.count; ++s)
        for (i32 o = 0; o < supplier_res.get(s)->offer_count; ++o)
            EXPECT_GT(supplier_res.get(s)->offers[o].ingredient, 0) << supplier_res.get(s)->code;
    for (i32 u = 1; u <= uniform_res.count; ++u)
        for (i32 c = 1; c <= uniform_res.get(u)->cuisine_classes.count; ++c)
            EXPECT_GT(uniform_res.get(u)->cuisine_class(c), 0) << uniform_res.get(u)->name;

    // Rooms and item types sit at the numbers the rules use; every item's
    // model loads; sets and tableware name items and types that exist.
    // The game gives room types 1 to 4 their meanings by number: the kitchen,
    // the men's and the ladies' restrooms, and the counter room without walls.
    const std::pair<i32, const char*> rooms[] = {{1, "KITCHEN"}, {2, "MENSWC"}, {3, "LADIESWC"}, {4, "COUNTER"}};
    for (const auto& [number, code] : rooms) EXPECT_STREQ(room_res.get(number)->code, code) << number;
    // The restroom doors: 59 the ladies' room's and 60 the men's, as the
    // restroom lesson pairs them with room types 3 and 2.
    const std::pair<i32, const char*> types[] = {{58, "Door"},         {59, "LadiesDoor"},     {60, "MensDoor"},
                                                 {65, "Dish"},         {66, "FoodLiftBottom"}, {67, "FoodLiftTop"},
                                                 {72, "LobbyDoor"},    {121, "Stairs"},        {122, "StairsTop"},
                                                 {123, "DiningTable"}, {141, "Window"}};
    for (const auto& [number, name] : types) EXPECT_STREQ(item_res.get_type(number)->name, name) << number;
    for (i32 t = 1; t <= item_res.type_count; ++t) EXPECT_GT(item_res.get_type(t)->item_class, 0) << t;
    EXPECT_EQ(item_res.recipe_item_count, recipe_res.count * ITEM_SERVING_STAGES);
    for (i32 i = 1; i <= item_res.info_count - item_res.recipe_item_count; ++i) {
        ItemInfo* item = item_res.get_info(i);
        ActorDef* model = item->get_model();
        ASSERT_NE(model, nullptr) << item->name;
        EXPECT_NE(model->model, nullptr) << item->name;
        item->load_layout();
    }
    EXPECT_NE(item_res.get_info(item_res.find_info_by_name("DiningTable"))->layout, nullptr);
    const ItemInfo* stove = item_res.get_info(item_res.find_info_by_name("GasStove"));
    EXPECT_STREQ(stove->particle_file, "STEAM.TXT") << "its steam, registered upper-cased";
    EXPECT_NE(stove->particle_script, 0) << "the sample scripts are found by that name";
    for (i32 s = 1; s <= item_set_res.set_count; ++s) {
        const SetInfo* set = item_set_res.get_set(s);
        for (i32 k = 0; k < set->item_count; ++k)
            EXPECT_GT(set->items[k].item, 0) << set->code << " " << set->items[k].code;
        EXPECT_GT(set->total_cost(), 0.0f) << set->code;
    }
    ASSERT_GT(tableware_res.item_count(), 0);
    for (i32 n = 1; n <= tableware_res.item_count(); ++n) {
        const TablewareItem* t = tableware_res.get_item(n);
        EXPECT_GT(t->item_type, 0) << t->item_type_name;
        EXPECT_GT(t->cuisine_class, 0) << t->item_type_name;
    }
    // The dish and ingredient fallbacks load for a recipe and an ingredient
    // without models of their own.
    EXPECT_NE(recipe_res.get_recipe(1)->get_model(0), nullptr);
    EXPECT_NE(recipe_res.get_recipe(1)->get_model(2), nullptr);
    EXPECT_NE(ingred_res.get(1)->get_model(), nullptr);
}

// Every model of an item that stands on the floor, the ceiling or a wall,
// lifted by the height the item table mounts the item at, stays within its
// storey (160 units); items that stand on others or are carried count from
// elsewhere. A wall item's origin is the
// middle of its wall cell, the room towards -y: it hangs wholly in front of
// the cell's face (y -8), where the wall does not hide it, unless it fills
// an opening of the wall (doors and windows).
TEST_F(SampleDataTest, ItemModelsStayInTheirStoreyAndWallItemsHangBeforeTheirWall) {
    constexpr float kStorey = 160.0f, kWallFace = -8.0f, kSlack = 0.01f;
    i32 hung = 0;
    for (i32 i = 1; i <= item_res.info_count - item_res.recipe_item_count; ++i) {
        ItemInfo* item = item_res.get_info(i);
        ActorDef* def = item->get_model();
        Plane* mesh = def && def->model ? def->model->mesh : nullptr;
        if (!mesh) continue;
        const ItemType* type = item_res.get_type(item->type);
        ASSERT_NE(type, nullptr) << item->name;
        const bool opening = item->item_class == ITEM_CLASS_DOOR || item->item_class == ITEM_CLASS_LOBBY_DOOR ||
                             item->item_class == ITEM_CLASS_WINDOW_LIGHT;
        const bool before_wall = type->placement == 'W' && !opening;
        hung += before_wall;
        D3DVECTOR p;
        float low = 0, high = 0, back = -1e9f;
        for (i32 v = 0; v < mesh->vertex_count && mesh->vertex_position(v, &p); ++v) {
            low = v ? std::min(low, p.z) : p.z;
            high = v ? std::max(high, p.z) : p.z;
            back = std::max(back, p.y);
        }
        const float mount = float(item->mount_height);
        if (type->placement == 'G' || type->placement == 'C' || type->placement == 'W') {
            EXPECT_GE(mount + low, -kSlack) << item->name;
            EXPECT_LE(mount + high, kStorey + kSlack) << item->name << " mounted at " << mount;
        }
        if (before_wall) {
            EXPECT_LE(back, kWallFace + kSlack) << item->name << " reaches into its wall";
        }
    }
    EXPECT_GE(hung, 4) << "the painting, television, wall lamp and washbasin";
}

}  // namespace
