/*
 * Fills the item definition tables from the binary cache or, failing that, from four fixed-width
 * source tables, and answers searches over them. Source loading goes classes, types, item rows,
 * recipe food items, themes, because rows name entries of the tables before them. Records refer to
 * each other by 1-based numbers with 0 for none, so array access subtracts one. Models are made on
 * first request; a recipe food item borrows its model from the recipe, and a lazily rebuilt index
 * from item to recipe entry tells the two cases apart. That index and the recipe entries must
 * therefore still be usable while items are being freed.
 */
#include "game/res/item_res.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/plane.h"
#include "game/res/animation_res.h"
#include "game/res/firm_res.h"
#include "game/res/item_model.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/shadow_res.h"
#include "game/res/table_reader.h"

namespace {

// ITEMCLAS: name 0-7, description 8-39.
constexpr i32 kClassNameWidth = 8, kClassDescriptionAt = 8, kClassDescriptionWidth = 32, kClassSourceSize = 40;
// ITEMTYPE: class 0-7, name 8-39, description 40-87, placement code 184,
// seven flags 185-191, six room codes of 8 from 192, against-wall flag 240.
constexpr i32 kTypeNameAt = 8, kTypeNameWidth = 32, kTypeDescriptionAt = 40, kTypeDescriptionWidth = 48,
              kPlacementAt = 184, kFlagsAt = 185, kFlagCount = 7, kRoomsAt = 192, kRoomWidth = 8, kAgainstWallAt = 240,
              kTypeSourceSize = 241;
// ITEM: class 0-7, type 8-39, name 40-59, description 60-123, animation
// 252-271, four values of 3 from 272, price 284-293, sizes and heights from
// 294, use points from 306, use directions from 330, side flags 338 and
// 339, particle script 340-359 with its offset from 367, upkeep 388-389,
// shadow 390-405, its kind letter 406 and two values 407 and 409.
constexpr i32 kItemTypeAt = 8, kItemNameAt = 40, kItemNameWidth = 20, kItemDescriptionAt = 60,
              kItemDescriptionWidth = 64, kAnimationAt = 252, kAnimationWidth = 20, kValuesAt = 272, kValueWidth = 3,
              kPriceAt = 284, kPriceWidth = 10, kWidthAt = 294, kDepthAt = 296, kSizeWidth = 2, kTopAt = 298,
              kMountAt = 301, kHeightWidth = 3, kCapacityAt = 304, kUseAt = 306, kUseStride = 6, kUseWidth = 3,
              kUseDirAt = 330, kUseDirWidth = 2, kSide2At = 338, kSide3At = 339, kParticleAt = 340, kParticleWidth = 20,
              kOffsetAt = 367, kOffsetWidth = 7, kUpkeepAt = 388, kShadowAt = 390, kShadowWidth = 16,
              kShadowKindAt = 406, kShadowValue1At = 407, kShadowValue2At = 409, kItemSourceSize = 411;
// ITEMTHM: item name 0-19, firm code 20-27.
constexpr i32 kThemeFirmAt = 20, kThemeSourceSize = 28;

constexpr const char* kModelFolder = "MODEL\\INTERIOR\\ITEM\\";
constexpr const char* kLayoutPath = "RESOURCE\\ITEMLAYOUT.RES";
// The position in this array is the direction code that item_use_direction returns and read_item
// stores, so the order is part of the data format.
constexpr const char* kUseDirections[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr i32 kNameMax = 100;

// Returns the 1-based number of the first match, or 0 for a null name or no match. With duplicate
// names the lowest row wins, unlike find_info_variant, which searches from the end.
template <class T>
i16 find_named(const T* records, i32 count, const char* name) {
    if (!name) return 0;
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(records[i].name, name)) return i16(i + 1);
    return 0;
}

// The three words become negative codes, which keeps them apart from room numbers; an empty field
// becomes 0. The words are compared with their case, so only the exact capitals count before
// room_res is asked.
i16 room_of(const char* code) {
    if (std::strcmp(code, "ANY") == 0) return ITEM_ROOM_ANY;
    if (std::strcmp(code, "FLOOR") == 0) return ITEM_ROOM_FLOOR;
    if (std::strcmp(code, "GROUND") == 0) return ITEM_ROOM_GROUND;
    return code[0] ? i16(room_res.find(code)) : 0;
}

// The model file of a table row must be somewhere: on disk, in a pack under
// its path, or in a pack under its bare file name.
bool item_model_present(const ItemInfo& info) {
    char path[80];
    // The folder takes 20 characters, a name at most 20 and the extension 4, so 44 plus the
    // terminator fit the buffer. An item with an animation set needs a skinned .AM1 file, any
    // other a static .SMO.
    std::snprintf(path, sizeof path, "%s%s%s", kModelFolder, info.name, info.animation[0] ? ".AM1" : ".SMO");
    return model_file_exists(path) || model_file_exists(path + std::strlen(kModelFolder));
}

// Reads only the fields that need no other table; load_infos resolves class, type, particle script
// and shadow afterwards. It has to run before the shadow search there, which uses the width, depth
// and shadow kind set here.
void read_item(ItemInfo& info, const char* src) {
    TableReader::trimmed_field(info.name, src, kItemNameAt, kItemNameWidth);
    TableReader::shown_text_field(info.description, src, kItemDescriptionAt, kItemDescriptionWidth);
    TableReader::trimmed_field(info.animation, src, kAnimationAt, kAnimationWidth);
    i16* values[] = {&info.comfort, &info.decoration, &info.music, &info.fourth_value};
    // The four values lie side by side, three characters each: they start at 272, 275, 278 and 281
    // and end where the price begins at 284.
    for (i32 i = 0; i < 4; ++i) *values[i] = i16(TableReader::int_field(src, kValuesAt + kValueWidth * i, kValueWidth));
    info.price = TableReader::float_field(src, kPriceAt, kPriceWidth);
    info.width = i16(TableReader::int_field(src, kWidthAt, kSizeWidth));
    info.depth = i16(TableReader::int_field(src, kDepthAt, kSizeWidth));
    info.top_height = i16(TableReader::int_field(src, kTopAt, kHeightWidth));
    info.mount_height = i16(TableReader::int_field(src, kMountAt, kHeightWidth));
    info.user_capacity = i16(TableReader::int_field(src, kCapacityAt, kSizeWidth));
    info.use_side_count = ITEM_USE_POINTS;
    char text[kShadowWidth + 1];
    for (i32 i = 0; i < ITEM_USE_POINTS; ++i) {
        // Each use point takes six characters, x then y. For the third point, i = 2, x is read at
        // 306 + 12 = 318 and y at 321.
        info.use_x[i] = i16(TableReader::int_field(src, kUseAt + kUseStride * i, kUseWidth));
        info.use_y[i] = i16(TableReader::int_field(src, kUseAt + kUseStride * i + kUseWidth, kUseWidth));
        TableReader::trimmed_field(text, src, kUseDirAt + kUseDirWidth * i, kUseDirWidth);
        const i32 dir = item_use_direction(text);
        // Text that is no direction is stored as 0, the same code as "N". use_dir alone cannot
        // show that a point has no direction; only the lowered use_side_count records it.
        info.use_dir[i] = u8(dir < 0 ? 0 : dir);
        if (dir < 0) --info.use_side_count;
    }
    info.side2_use = src[kSide2At] == 'T' || src[kSide2At] == 'Y' ? 1 : 0;
    info.side3_use = src[kSide3At] == 'T' || src[kSide3At] == 'Y' ? 1 : 0;
    for (i32 i = 0; i < 3; ++i)
        info.particle_offset[i] = TableReader::float_field(src, kOffsetAt + kOffsetWidth * i, kOffsetWidth);
    info.upkeep_percent = u8(TableReader::int_field(src, kUpkeepAt, kSizeWidth));
    const char kind = src[kShadowKindAt];
    // Only R and N in either case are told apart; a blank or any other letter counts as
    // ITEM_SHADOW_OTHER.
    info.shadow_kind = kind == 'R' || kind == 'r'   ? ITEM_SHADOW_RECT
                       : kind == 'N' || kind == 'n' ? ITEM_SHADOW_NONE
                                                    : ITEM_SHADOW_OTHER;
    info.shadow_value1 = u8(TableReader::int_field(src, kShadowValue1At, kSizeWidth));
    info.shadow_value2 = u8(TableReader::int_field(src, kShadowValue2At, kSizeWidth));
}

}  // namespace

// Matches the whole text with its case, so "SE" gives 3 while "se" and an empty field give -1.
i32 item_use_direction(const char* text) {
    for (i32 d = 0; d < 8; ++d)
        if (std::strcmp(text, kUseDirections[d]) == 0) return d;
    return -1;
}

bool ItemType::allows_room(i32 room) const {
    if (room == ITEM_ROOM_ANY) return true;
    for (i16 r : rooms)
        if (r == ITEM_ROOM_ANY || r == room) return true;
    return false;
}

// ---- ItemInfo --------------------------------------------------------------------------------------

ActorDef* ItemInfo::get_model() {
    // The use time is stamped before anything else, so even a call that finds the model already
    // loaded restarts the idle period measured by release_model_if_idle.
    model_used_at = misc.get_time_ms();
    const RecipeItemEntry* food = item_res.find_recipe_item_entry(index);
    // A food item asks its recipe on each call, even when model is already set, because the recipe
    // owns that model. The pointer kept here is only a copy, and it becomes null when the recipe
    // is not found.
    if (food) {
        RecipeInfo* recipe = recipe_res.get_recipe(food->recipe);
        model = recipe ? recipe->get_model(food->stage) : nullptr;
        return model;
    }
    if (model) return model;
    if (animation[0]) {
        i16 record = 0, anim_index = 0;
        AnimDef* anim = animation_res.find(animation, &record, &anim_index, 1);
        model = mem_new<ActorDef>();
        model->reset();
        // An item with an animation set is its skinned model (the one the
        // table check looks for), on the bones its set moves; without the
        // set's skeleton the static model was loaded and no use showed.
        model->load(kModelFolder, name, 0, anim ? anim->name : nullptr, anim, 0);
    } else {
        model = new_item_model(kModelFolder, name);
    }
    model_loaded_at = misc.get_time_ms();
    return model;
}

// Marks the model as in use without loading it. For a food item the mark goes to the recipe's
// serving stage, since the recipe holds the model.
void ItemInfo::touch_model() {
    const RecipeItemEntry* food = item_res.find_recipe_item_entry(index);
    if (!food) {
        model_used_at = misc.get_time_ms();
        return;
    }
    if (RecipeInfo* recipe = recipe_res.get_recipe(food->recipe)) recipe->touch_model(food->stage);
}

// Ownership is decided by looking the item up among the recipe entries, so those entries must
// still exist when this runs. Deleting a food item's model here would take it away from its
// recipe.
void ItemInfo::release_model() {
    if (item_res.is_recipe_item(index))
        model = nullptr;  // the recipe's
    else
        delete_item_model(model);
}

bool ItemInfo::release_model_if_idle() {
    if (!model) return false;
    // The load time stands in when no use time is set. With the limit of 5000 ms, a model last
    // used at 10000 is kept at 14999 and released at 15000.
    const u32 since = model_used_at ? model_used_at : model_loaded_at;
    if (misc.get_time_ms() - since < ItemRes::kIdleMs) return false;
    release_model();
    model_used_at = model_loaded_at = 0;
    return true;
}

// Measures the mesh once and keeps the result, loading the model if need be. Without a mesh the
// range is 0 to 0, and that answer is kept as well.
void ItemInfo::get_height_range(float& low, float& high) {
    if (!height_range_known) {
        lowest = highest = 0;
        const ActorDef* def = get_model();
        Plane* mesh = def && def->model ? def->model->mesh : nullptr;
        D3DVECTOR p;
        bool first = true;
        for (i32 i = 0; mesh && i < mesh->vertex_count; ++i) {
            if (!mesh->vertex_position(i, &p)) break;
            // The first vertex sets both bounds, so the starting zeros do not widen the range:
            // heights 3 and 5 give 3 to 5, not 0 to 5.
            if (first || p.z < lowest) lowest = p.z;
            if (first || p.z > highest) highest = p.z;
            first = false;
        }
        height_range_known = 1;
    }
    low = lowest;
    high = highest;
}

bool ItemInfo::has_theme(i32 firm_type) const {
    if (theme_count == 0 || firm_type == -1) return true;
    for (i32 i = 0; i < theme_count; ++i)
        if (themes[i] == u16(firm_type)) return true;
    return false;
}

// An item whose type number is outside the type table fits nowhere, whatever its themes are.
bool ItemInfo::fits_room_and_theme(i32 room, i32 firm_type) const {
    const ItemType* t = item_res.get_type(type);
    return t && t->allows_room(room) && has_theme(firm_type);
}

// Themes and suppliers are narrowed to u16 when stored, and the searches narrow their argument the
// same way, so both sides compare alike.
void ItemInfo::add_theme(i32 firm_type) { append_to_list(themes, theme_count, u16(firm_type)); }
void ItemInfo::add_supplier(i32 supplier) { append_to_list(suppliers, supplier_count, u16(supplier)); }

bool ItemInfo::has_supplier(i32 supplier) const {
    for (i32 i = 0; i < supplier_count; ++i)
        if (suppliers[i] == u16(supplier)) return true;
    return false;
}

void ItemInfo::free() {
    // This comes first and may rebuild the recipe index, so the item and recipe entry arrays must
    // still be in place when an item is freed.
    release_model();
    if (themes) MEM_DEL(themes);
    if (suppliers) MEM_DEL(suppliers);
    if (layout) MEM_DEL(layout);
    themes = suppliers = nullptr;
    layout = nullptr;
    theme_count = supplier_count = 0;
}

// ---- ItemRes ---------------------------------------------------------------------------------------

void ItemRes::load() {
    // Dropping the old tables first lets load be called again without leaking them or counting the
    // theme decorations twice.
    deinit();
    if (!is_bin_cache_valid() || !read_bin_file(kBinPath)) {
        load_classes();
        load_types();
        load_infos();
        build_recipe_items();
        load_themes();
        // The cache is written only after a load from the source tables, and only when the marker
        // file is present.
        if (misc.file_exists(kGenMarker)) write_bin(kBinPath);
    }
    // The layout resource is opened on both paths, whether the tables came from the cache or from
    // the source.
    layouts = mem_new<ResLX>();
    layouts->open(kLayoutPath, false, false);
    loaded = 1;
}

// The recipe index goes last: freeing a recipe food item asks the index,
// which rebuilds itself over the items while they are still there.
void ItemRes::deinit() {
    // The table pointers are tested besides loaded, because loaded is set only at the end of load
    // and a load that stopped early still leaves arrays to free.
    if (loaded || infos || types || classes) free_tables();
    if (recipe_entry_of_info) MEM_DEL(recipe_entry_of_info);
    recipe_entry_of_info = nullptr;
    // The size must go to 0 with the array, since index_recipe_items allocates only when it needs
    // more than this size.
    recipe_index_size = 0;
    forget_recipe_index();
}

void ItemRes::free_tables() {
    // Recipe food items first forget their recipe's models.
    for (i32 i = 0; i < info_count; ++i) infos[i].free();
    if (infos) MEM_DEL(infos);
    if (types) MEM_DEL(types);
    if (classes) MEM_DEL(classes);
    // The recipe entries may go only after the loop over the items, because release_model looks
    // there to tell a borrowed model from an owned one.
    if (recipe_items) MEM_DEL(recipe_items);
    if (layouts) {
        layouts->close();
        mem_delete(layouts);
    }
    infos = nullptr;
    types = nullptr;
    classes = nullptr;
    recipe_items = nullptr;
    layouts = nullptr;
    info_count = type_count = class_count = info_capacity = 0;
    recipe_item_count = recipe_item_capacity = 0;
    untheme_decoration_count = 0;
    // load_themes adds to these counters without clearing them, so they have to be zero before the
    // next load.
    std::memset(decoration_per_theme, 0, sizeof decoration_per_theme);
    loaded = 0;
    model_cursor = 0;
}

void ItemRes::load_classes() {
    DataBase* db = TableReader::open_table("ITEMCLAS", kClassSourceSize);
    const i32 n = db->record_count();
    classes = static_cast<ItemClass*>(TableReader::alloc_records("ITEMCLAS", n, sizeof(ItemClass)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        ItemClass& c = classes[i - 1];
        c.index = i16(i);
        TableReader::trimmed_field(c.name, src, 0, kClassNameWidth);
        TableReader::shown_text_field(c.description, src, kClassDescriptionAt, kClassDescriptionWidth);
    }
    db->close();
    // The name search covers class_count rows, so classes can be found by name only from here on.
    // load_types depends on that.
    class_count = n;
}

void ItemRes::load_types() {
    DataBase* db = TableReader::open_table("ITEMTYPE", kTypeSourceSize);
    const i32 n = db->record_count();
    types = static_cast<ItemType*>(TableReader::alloc_records("ITEMTYPE", n, sizeof(ItemType)));
    char text[kTypeNameWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        ItemType& t = types[i - 1];
        t.index = i16(i);
        TableReader::trimmed_field(text, src, 0, kClassNameWidth);
        // An unknown class gives 0 without an error here. An item row using such a type meets the
        // class mismatch check in load_infos, since its own class must be nonzero.
        t.item_class = find_class_by_name(text);
        TableReader::trimmed_field(t.name, src, kTypeNameAt, kTypeNameWidth);
        TableReader::shown_text_field(t.description, src, kTypeDescriptionAt, kTypeDescriptionWidth);
        t.placement = u8(src[kPlacementAt]);
        // Column f sets bit f: a 'Y' at 187 is f = 2 and sets 0x04, ITEM_FLAG_SURFACE. Bits are
        // only added, so the record has to start zeroed.
        for (i32 f = 0; f < kFlagCount; ++f)
            if (src[kFlagsAt + f] == 'Y') t.flags |= u8(1 << f);
        for (i32 r = 0; r < ITEM_TYPE_ROOMS; ++r) {
            TableReader::trimmed_field(text, src, kRoomsAt + kRoomWidth * r, kRoomWidth);
            t.rooms[r] = room_of(text);
        }
        t.against_wall = src[kAgainstWallAt] == '1' ? 1 : 0;
    }
    db->close();
    type_count = n;
}

void ItemRes::load_infos() {
    DataBase* db = TableReader::open_table("ITEM", kItemSourceSize);
    const i32 n = db->record_count();
    infos = static_cast<ItemInfo*>(TableReader::alloc_records("ITEM", n, sizeof(ItemInfo)));
    info_capacity = n;
    char text[kTypeNameWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        ItemInfo& info = infos[i - 1];
        info.index = i16(i);
        read_item(info, src);
        info_count = i;  // what is read so far is freed with the table
        if (!item_model_present(info)) error.fatal("Cannot find Item : %s", info.name);
        TableReader::trimmed_field(text, src, 0, kClassNameWidth);
        info.item_class = find_class_by_name(text);
        TableReader::trimmed_field(text, src, kItemTypeAt, kTypeNameWidth);
        info.type = find_type_by_name(text);
        if (!info.item_class || !info.type) error.fatal("Cannot find class and type for item!!");
        // Both numbers must be nonzero by now, as type 0 would index the slot before the array.
        // The class is given in the item row and in its type row, and the two have to agree.
        if (types[info.type - 1].item_class != info.item_class) error.fatal("Unmatched class and type for item!!");
        TableReader::trimmed_field(text, src, kParticleAt, kParticleWidth);
        if (text[0]) {
            // The script name is cut to 16 characters so that it, the four of ".TXT" and the
            // terminator exactly fill the 21 bytes of particle_file.
            std::snprintf(info.particle_file, sizeof info.particle_file, "%.16s.TXT", text);
            info.particle_script = particle_emitter_res.create(info.particle_file, true);
        }
        TableReader::trimmed_field(text, src, kShadowAt, kShadowWidth);
        info.shadow = shadow_res.find(text);
        // An item whose named shadow is not found gets one chosen by its footprint and shadow
        // kind, unless the kind says it has none.
        if (!info.shadow && info.shadow_kind != ITEM_SHADOW_NONE)
            info.shadow = shadow_res.find_by_shape(float(info.width), float(info.depth), info.shadow_kind);
    }
    db->close();
}

// Adds one definition per recipe and serving stage after all ITEM rows. Both orders matter:
// get_recipe_item computes positions from recipe, then stage, and pick_random_info expects the
// food items at the end. The three stages of a recipe share its code as their name and differ only
// by their entries.
void ItemRes::build_recipe_items() {
    for (i32 r = 1; r <= recipe_res.count; ++r)
        for (i32 stage = 1; stage <= ITEM_SERVING_STAGES; ++stage) {
            const i16 n = add_info(ITEM_FOOD_CLASS, ITEM_FOOD_TYPE, recipe_res.get_recipe(r)->code, 1, 1, nullptr);
            add_recipe_item(r, stage, n);
        }
}

void ItemRes::load_themes() {
    DataBase* db = TableReader::open_table("ITEMTHM", kThemeSourceSize);
    char name[kItemNameWidth + 1], firm[9];
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(name, src, 0, kItemNameWidth);
        TableReader::trimmed_field(firm, src, kThemeFirmAt, 8);
        // A row naming no item is left out.
        if (ItemInfo* info = get_info(find_info_by_name(name))) info->add_theme(firm_res.find_by_name(firm));
    }
    db->close();
    for (i32 i = 0; i < info_count; ++i) {
        const ItemInfo& info = infos[i];
        if (!info.decoration) continue;
        if (!info.theme_count) ++untheme_decoration_count;
        // A decoration item counts once under each of its themes, so one with themes 2 and 5
        // raises both counters. Firm types of 16 and above have no counter and are passed over.
        for (i32 t = 0; t < info.theme_count; ++t)
            if (info.themes[t] < ITEM_THEME_COUNT) ++decoration_per_theme[info.themes[t]];
    }
}

i16 ItemRes::find_class_by_name(const char* name) const { return find_named(classes, class_count, name); }
i16 ItemRes::find_type_by_name(const char* name) const { return find_named(types, type_count, name); }

ActorDef* ItemRes::food_plate_model() const {
    const i16 type = find_type_by_name("Food Plate");
    // With nothing to add or remove, find_info_variant is a plain search by type and name.
    ItemInfo* plate = type ? get_info(find_info_variant(type, "plate01", nullptr, nullptr)) : nullptr;
    return plate ? plate->get_model() : nullptr;
}
i16 ItemRes::find_info_by_name(const char* name) const { return find_named(infos, info_count, name); }

i16 ItemRes::add_info(i16 item_class, i16 type, const char* name, i16 width, i16 depth, const char* animation) {
    if (!item_class || !type || !name) return 0;
    // Growing by 16 may move the whole array, so ItemInfo pointers taken before this call must not
    // be used after it.
    if (info_count == info_capacity) {
        const i32 capacity = info_capacity + kGrowStep;
        infos = static_cast<ItemInfo*>(infos ? MEM_RESIZE(infos, size_t(capacity) * sizeof(ItemInfo))
                                             : MEM_ALLOC(size_t(capacity) * sizeof(ItemInfo)));
        info_capacity = capacity;
    }
    ItemInfo& info = infos[info_count];
    // The memory may be fresh from the allocator, so clearing it is what makes the model, lists
    // and layout null and the counts zero, as get_model and free expect.
    std::memset(&info, 0, sizeof info);
    info.item_class = item_class;
    info.type = type;
    info.index = i16(++info_count);
    std::snprintf(info.name, sizeof info.name, "%s", name);
    if (animation) std::snprintf(info.animation, sizeof info.animation, "%s", animation);
    info.width = width;
    info.depth = depth;
    return info.index;
}

void ItemRes::add_recipe_item(i32 recipe, i32 stage, i32 info) {
    // A recipe stage that already has an entry keeps it, and the new item number is dropped.
    if (get_recipe_item(recipe, stage)) return;
    if (recipe_item_count == recipe_item_capacity) {
        const i32 capacity = recipe_item_capacity + kGrowStep;
        const size_t bytes = size_t(capacity) * sizeof(RecipeItemEntry);
        recipe_items = static_cast<RecipeItemEntry*>(recipe_items ? MEM_RESIZE(recipe_items, bytes) : MEM_ALLOC(bytes));
        recipe_item_capacity = capacity;
    }
    recipe_items[recipe_item_count++] = {recipe, stage, info};
    // The entries may have moved or grown, so the index is rebuilt at the next question. Pointers
    // from find_recipe_item_entry are good only until the entries change.
    forget_recipe_index();
}

i32 ItemRes::get_recipe_item(i32 recipe, i32 stage) const {
    if (stage == -1) stage = 1;
    // The position is computed, not searched, for entries standing recipe by recipe with three
    // stages each. Recipe 1 stage 1 is 3 + 1 - 4 = 0, and recipe 2 stage 3 is 6 + 3 - 4 = 5.
    // Recipe 0 stage 1 gives -3 and is turned away below.
    const i32 at = recipe * ITEM_SERVING_STAGES + stage - 4;
    if (!recipe_item_count || at < 0 || at >= recipe_item_count) return 0;
    return recipe_items[at].info;
}

void ItemRes::index_recipe_items() const {
    i32 size = 0;
    // The array is indexed by item number itself, so it needs one slot more than the highest
    // number; slot 0 stays in place.
    for (i32 i = 0; i < recipe_item_count; ++i) size = std::max(size, recipe_items[i].info + 1);
    if (size > recipe_index_size) {
        const size_t bytes = size_t(size) * sizeof(i32);
        recipe_entry_of_info =
            static_cast<i32*>(recipe_entry_of_info ? MEM_RESIZE(recipe_entry_of_info, bytes) : MEM_ALLOC(bytes));
        recipe_index_size = size;
    }
    // The array never shrinks, so all of it is cleared, not just the part in use now. Otherwise
    // items whose entries were removed would still point at old positions.
    if (recipe_index_size) std::memset(recipe_entry_of_info, 0, size_t(recipe_index_size) * sizeof(i32));
    // The first entry naming a definition answers for it, as a search from
    // the front found it.
    for (i32 i = 0; i < recipe_item_count; ++i) {
        const i32 info = recipe_items[i].info;
        // Positions are stored plus one because 0 means no entry. A negative item number has no
        // slot and is left to the search in find_recipe_item_entry.
        if (info >= 0 && !recipe_entry_of_info[info]) recipe_entry_of_info[info] = i + 1;
    }
    recipe_index_stale = false;
}

const RecipeItemEntry* ItemRes::find_recipe_item_entry(i32 info) const {
    if (info < 0) {
        for (i32 i = 0; i < recipe_item_count; ++i)
            if (recipe_items[i].info == info) return &recipe_items[i];
        return nullptr;
    }
    if (recipe_index_stale) index_recipe_items();
    // An item numbered above the highest food item lies outside the index and so cannot be one.
    if (info >= recipe_index_size) return nullptr;
    const i32 entry = recipe_entry_of_info[info];
    return entry ? &recipe_items[entry - 1] : nullptr;
}

i32 ItemRes::get_recipe_of_item(i32 info) const {
    const RecipeItemEntry* e = find_recipe_item_entry(info);
    return e ? e->recipe : 0;
}

void ItemRes::remove_recipe_item(i32 recipe, i32 stage) {
    // Moves the kept entries forward over the removed ones in their old order. Only the entry
    // goes; the item definition stays in infos, so item numbers do not shift.
    i32 kept = 0;
    for (i32 i = 0; i < recipe_item_count; ++i)
        if (recipe_items[i].recipe != recipe || recipe_items[i].stage != stage) recipe_items[kept++] = recipe_items[i];
    recipe_item_count = kept;
    forget_recipe_index();
}

i32 ItemRes::pick_random_info(i32 type, const char* must, const char* must_not) const {
    i32 candidates[kRandomCandidates];
    i32 found = 0;
    // Recipe food items are the last definitions, one per recipe entry, so other types start the
    // search before them. With 120 definitions and 30 entries it starts at 90.
    const i32 start = type == ITEM_FOOD_TYPE ? info_count : info_count - recipe_item_count;
    // Going backwards and stopping at ten matches limits the choice to the latest definitions that
    // pass. The name filters heed case, unlike the searches by full name.
    for (i32 i = start; i >= 1 && found < kRandomCandidates; --i) {
        const ItemInfo& info = infos[i - 1];
        if (info.type != type) continue;
        if (must && !std::strstr(info.name, must)) continue;
        if (must_not && std::strstr(info.name, must_not)) continue;
        candidates[found++] = i;
    }
    return found ? candidates[misc.random(found)] : 0;
}

i32 ItemRes::find_info_variant(i32 type, const char* base, const char* add, const char* remove) const {
    char name[kNameMax];
    std::snprintf(name, sizeof name, "%s", base ? base : "");
    if (remove && std::strstr(name, remove)) {
        // As many characters as remove holds are cut from the end, so remove has to be the ending
        // of the name: "lamp-L2" less "-L2" keeps 7 - 3 = 4 characters, "lamp".
        const size_t cut = std::strlen(name) - std::strlen(remove);
        name[cut] = 0;
    }
    if (add) std::strncat(name, add, sizeof name - std::strlen(name) - 1);
    // The search runs from the end, so among equal names of the type the latest definition wins.
    for (i32 i = info_count; i >= 1; --i)
        if (infos[i - 1].type == type && equal_ignoring_case(infos[i - 1].name, name)) return i;
    return 0;
}

i32 ItemRes::find_level_variant(i32 info, i32 level) const {
    const ItemInfo* item = get_info(info);
    if (!item) return 0;
    if (level == -1) level = 1;
    char prefix[sizeof item->name];
    std::snprintf(prefix, sizeof prefix, "%s", item->name);
    // A type 4 name already carries its level, which is cut off at the first "-L"; a type 5 name
    // is the bare prefix. Both lead to a type 4 item: "bar-L1" or "bar" at level 3 looks for
    // "bar-L3". Other types have no level variants.
    if (item->type == 4) {
        if (char* cut = std::strstr(prefix, "-L")) *cut = 0;
    } else if (item->type != 5) {
        return 0;
    }
    // A name of 20 characters, "-L", one digit and the terminator take 24 of these 25 bytes.
    char wanted[sizeof prefix + 4];
    std::snprintf(wanted, sizeof wanted, "%s-L%d", prefix, int(level));
    for (i32 i = info_count; i >= 1; --i)
        if (infos[i - 1].type == 4 && std::strcmp(infos[i - 1].name, wanted) == 0) return i;
    return 0;
}

// The callback passed on is empty, so no model is released here. The cursor it advances is set
// back to 0 by free_tables.
void ItemRes::trim_models() {
    // Item models stay loaded until the table goes: the ticker only moves on.
    step_cursor(model_cursor, info_count, kTrimPerFrame, [](i32) {});
}
