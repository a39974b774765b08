// The restaurant tables of RESOURCE\STD.SET, read in the game's loading
// order: firm types and names, ingredients and their units, cuisine classes
// and types with the recipe families, rooms and shadow shapes, the item
// classes, types and definitions with their themes, the exterior upgrades,
// the furniture catalogue and suppliers, the food-menu backgrounds and the
// performance groups. Every record is fetched and looked up again.
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/game_play.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/furni_res.h"
#include "game/res/ingred_res.h"
#include "game/res/item_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/shadow_res.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/item_layout_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// The input replaces the set at this path on each run, while the model and the footprints the item
// table also needs are written once at start-up and stay the same.
constexpr const char* kPath = "RESOURCE\\STD.SET";
// Declared as an array, not a pointer, because the parse call takes its length from sizeof, less
// one for the closing NUL.
constexpr char kTuning[] = "{IMPORTAN}\n[CAMETHOD]1\n[ESSMAXI]0.8\n[OPTMAXI]0.2\n~";

datagen::SetTable table(const char* name, const char* columns, std::vector<datagen::DbfRow> rows) {
    return {name, datagen::parse_dbf_columns(columns), std::move(rows)};
}

// Fills a row out to the table's column count with empty fields, so that a seed row need only
// spell out its leading ones: {"FRENCH", "Bistro"} padded to 18 gains 16 empty fields. A row
// longer than the given count would be cut, so the count has to follow the schema.
datagen::DbfRow padded(datagen::DbfRow row, size_t columns) {
    row.resize(columns);
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using datagen::DbfRow;
    // The rows form one small connected game: the recipe STEAK names the ingredient BEEF, the
    // class AM and the type MAIN, and the firm type, theme and performer rows name the item Chair.
    // Renaming a code in one table means renaming it in the others, or the seed stops reaching the
    // code that follows these links. Some references differ in case on purpose of coverage, such
    // as "steak" for STEAK and "home" for HOME.
    std::vector<datagen::SetTable> tables = {
        table(
            "FIRM", datagen::kFirmColumns,
            {padded({"STEAK", "Steak House", "", "AM", "FR", "", "", "Chair"}, 18), padded({"FRENCH", "Bistro"}, 18)}),
        table("FIRMUACT", datagen::kFirmActivityColumns,
              {{"steak", "1", "2", "3", "4", "5", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}),
        table("FIRMNAME", datagen::kFirmNameColumns, {{"STEAK", "RANCH", "The Ranch"}}),
        table("INGREUNI", datagen::kIngredUnitColumns,
              {{"GRAM", "Gram", "", "G", "g"}, {"KILO", "Kilo", "", "KG", ""}}),
        table("INGRED", datagen::kIngredColumns,
              {{"BEEF", "10", "KG", "10", "KG", "0.01", "g", "Beef", "", "T", "Y", "meat", "Y", "Y"}}),
        table("RECIPCLS", datagen::kCuisineClassColumns, {{"AM", "American"}, {"FR", "French"}}),
        table("RECIPTYP", datagen::kCuisineTypeColumns, {{"MAIN", "Main", "", "1", "2", "3"}}),
        table("RECIPE", datagen::kRecipeColumns,
              {{"STEAK", "Steak", "Steak", "", "70", "9.5", "Y", "", "grill",    "12",
                "chop",  "3",     "",      "", "",   "",    "",  "", "kniffork", "3"}}),
        table("RECTOCLS", datagen::kRecipeClassColumns, {{"STEAK", "AM", "1"}, {"STEAK", "AM", "2"}}),
        table("RECTOTYP", datagen::kRecipeTypeColumns, {{"STEAK", "MAIN"}}),
        table("INGRECIP", datagen::kRecipeIngredColumns, {{"STEAK", "BEEF", "-200", "50", "0"}}),
        table("RECIPGRD", datagen::kRecipeGradeColumns, {{"STEAK", "4"}}),
        table("ROOM", datagen::kRoomColumns, {{"KITCHEN", "Kitchen", "", "1", "1", "1", "1"}}),
        table("SHADOW", datagen::kShadowColumns, {{"BOX_R", "", "0", "0", "8", "8", "", "1", "1"}}),
        table("ITEMCLAS", datagen::kItemClassColumns, {{"CHAIR", "Chair"}}),
        table("ITEMTYPE", datagen::kItemTypeColumns,
              {{"CHAIR", "Chair", "A chair", "", "G", "Y", "", "", "Y", "", "", "Y", "KITCHEN", "ANY", "", "", "", "",
                "1"}}),
        table("ITEM", datagen::kItemColumns,
              {padded({"CHAIR", "Chair", "Chair", "A chair", "",  "",  "1", "2", "0", "0", "9.5", "2", "1",  "40",
                       "0",     "1",     "0",     "1",       "0", "0", "0", "0", "0", "0", "N",   "",  "SW", "X"},
                      40)}),
        table("ITEMTHM", datagen::kItemThemeColumns, {{"Chair", "STEAK"}}),
        table("FUPGRADE", datagen::kFirmUpgradeColumns,
              {{"SIGN", "Sign", "A sign", "", "STEAK", "gf", "Y", "0", "100", "3", "3", "50", "Sign", "", "", "", "",
                ""}}),
        table("FURNITYP", datagen::kFurniKindColumns, {{"SETS", "Sets"}, {"SETS2", "More"}, {"WALL", "Wall"}}),
        table("FSUPPL", datagen::kFurniSupplierColumns, {{"HOME", "Home"}}),
        table("FSUPPITM", datagen::kFurniOfferColumns, {{"HOME", "WALL", "Chair"}, {"home", "NONE", "x"}}),
        table("FDMNBG", datagen::kMenuBackgroundColumns, {{"CLASSIC", "1", "2", "3"}}),
        table("FDMNBTHM", datagen::kMenuBackgroundThemeColumns, {{"classic", "STEAK"}}),
        table("PERFGTYP", datagen::kPerformTypeColumns, {{"BAND", "Band"}}),
        table("PERFG", datagen::kPerformGroupColumns, {{"BAND", "TRIO", "Trio", "40", "70", "Chair", "", ""}}),
        table("PERFGUNI", datagen::kPerformUnitColumns, {{"TRIO", "", "", "", "1", "2", "3", "e", ""}}),
        table("PERFGITM", datagen::kPerformItemColumns, {{"TRIO", "Chair", "1", "2", "3", "W", "Y", "y"}}),
    };
    // The recipe tables also come in variants ending in DS, CF and GE. The seed holds them with
    // the right columns but no rows, so a mutated input can grow records in them.
    for (const char* name : {"RECIPEDS", "RECIPECF", "RECIPEGE"})
        tables.push_back(table(name, datagen::kRecipeColumns, {}));
    for (const char* name : {"RECTOCDS", "RECTOCCF", "RECTOCGE"})
        tables.push_back(table(name, datagen::kRecipeClassColumns, {}));
    for (const char* name : {"RECTOTDS", "RECTOTCF", "RECTOTGE"})
        tables.push_back(table(name, datagen::kRecipeTypeColumns, {}));
    for (const char* name : {"INGRECDS", "INGRECCF", "INGRECGE"})
        tables.push_back(table(name, datagen::kRecipeIngredColumns, {}));
    // Only the set image is a seed, since the input has no selector byte: all of its bytes are the
    // file, and an empty input is simply an empty file.
    fuzz::setup(argc, argv, {datagen::set_image("STD", "Standard game", tables)});
    // What the item table needs beside the set: its model and its footprints.
    fuzz::put("MODEL\\INTERIOR\\ITEM\\Chair.SMO", std::string("model"));
    fuzz::put("RESOURCE\\ITEMLAYOUT.RES", datagen::item_layouts_image({{"Chair", {"X+"}}}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        // The tables are globals that outlive a run, so they have to be emptied before the next
        // input or its result would depend on the one before. Doing it in a destructor covers the
        // early return and an exception as well as the normal end. The early return comes before
        // any table is loaded, so each of these calls must also cope with a table that was never
        // filled. Tables loaded later are mostly released first, and the set they were read from
        // goes last.
        struct Close {
            ~Close() {
                perform_group_res.deinit();
                food_menu_bg_res.free();
                furni_supplier_res.free();
                furni_res.deinit();
                firm_upgrade_item_res.deinit();
                item_res.deinit();
                shadow_res.deinit();
                room_res.deinit();
                firm_name_res.free();
                recipe_res.free();
                ingred_res.free();
                firm_res.free();
                game_play_res.free();
                game_set.deinit();
            }
        } close;
        // The tuning text is fixed and not part of the input, so a failure here cannot come from
        // the fuzzer's bytes.
        game_play_res.parse_text(kTuning, i32(sizeof kTuning - 1));
        game_set.init();
        const i32 n = game_set.find_set("STD");
        // Set numbers start at 1 and 0 means that no set called STD was found; nothing is left to
        // read, and the destructor above still cleans up.
        if (!n) return;
        game_set.open_set(n);
        // Firm types are read in two steps: the codes here, ahead of the other tables, and the
        // remaining details by init_info once items and furniture are in. Keep both the split and
        // the order, which follow the game's own loading.
        firm_res.init_code();
        ingred_res.load();
        recipe_res.load();
        room_res.init();
        shadow_res.init();
        firm_name_res.init();
        item_res.load();
        furni_res.init();
        furni_supplier_res.init();
        firm_res.init_info();
        firm_upgrade_item_res.init();
        perform_group_res.load();
        food_menu_bg_res.init();

        // Firm types count from 0, unlike the other tables walked below, which count from 1. The
        // check asks only that each code can be found again, not that it leads back to the same t,
        // so two records sharing a code still pass.
        for (i32 t = 0; t < firm_res.count; ++t)
            if (firm_res.find_by_name(firm_res.get_info(t)->code) < 0) __builtin_trap();
        if (firm_res.available_type_count() > firm_res.count) __builtin_trap();
        for (i32 r = 1; r <= recipe_res.count; ++r) {
            RecipeInfo* recipe = recipe_res.get_recipe(r);
            // A recipe must carry its own 1-based position as its id; a mismatch stops the
            // program, because it means the table was built wrongly and not merely that an input
            // was refused.
            if (recipe->id != r) __builtin_trap();
            recipe->default_cuisine_type();
            for (i32 k = 1; k <= recipe->ingredient_count; ++k) recipe->get_ingredient(k)->importance();
        }
        for (i32 i = 1; i <= item_res.info_count; ++i) {
            ItemInfo* info = item_res.get_info(i);
            if (info->index != i) __builtin_trap();
            // Takes d as 0, 2, 4 and 6 and asks for the width and depth afresh each time. Both
            // come from loaded data, so each is capped at 8 to bound the work: a 12 by 3 item is
            // probed at x 0 to 7 and y 0 to 2, which makes 24 cells for that d.
            for (i32 d = 0; d < 8; d += 2)
                for (i32 y = 0; y < info->get_depth(d) && y < 8; ++y)
                    for (i32 x = 0; x < info->get_width(d) && x < 8; ++x) info->get_cell_access(d, x, y, 0);
        }
        // Goes from 0 to one past the last kind, so count_of_kind is also asked about a kind
        // beyond the range. At most 16 entries of each are looked at, however many the file lists.
        for (i32 kind = 0; kind <= FURNI_LAST_KIND + 1; ++kind)
            for (i32 e = 1; e <= furni_res.count_of_kind(kind) && e <= 16; ++e) {
                furni_res.matches_kind(kind, e);
                furni_res.is_available(kind, e, 1, 0, 1, 2, false);
            }
        // Whatever number the file holds, the loaded score has to lie within 0 to 100, both ends
        // included.
        for (i32 u = 1; u <= firm_upgrade_item_res.count; ++u)
            if (firm_upgrade_item_res.get(u)->score < 0 || firm_upgrade_item_res.get(u)->score > 100) __builtin_trap();
        for (i32 g = 1; g <= perform_group_res.group_count; ++g) {
            PerfGroup* group = perform_group_res.get_group(g);
            // A performer that is counted must also be retrievable, so a null for any k from 1 to
            // the count is treated as a broken table.
            for (i32 k = 1; k <= group->performers.count; ++k)
                if (!PerfGRes::get_group_unit(*group, k)) __builtin_trap();
        }
        // The answer is dropped, as the call itself is the test. Firm type 0 is passed even when
        // no firm types were loaded, so the lookup must not rely on there being one.
        for (i32 b = 1; b <= food_menu_bg_res.count; ++b) food_menu_bg_res.get_record(b)->admits_firm_type(0);
    });
    return 0;
}
