// The people of a saved game: the units section, the staff records section,
// the visitors and the walkers sections. A unit
// is written as its type, the unit's own part (its object block, the
// 1,027-byte block and the lists it points at, its inventory) and then its
// class's part; the load makes the class from the type through the unit
// factory and reads the same. Each class's part is one entry of `kClassParts`
// over one field table of unit_tables.h, so a new class adds one row there.
// A visitor in a group is saved with its own copy of the group; the load
// gives the group back to the leader and lets the followers share it. A
// walker's path, sector, road and route are kept as numbers and found again
// in its city; a number that names nothing fails the load.
//
// What a damaged file could make dangerous is checked before it is used: a
// list whose stored count is negative, a work list with more entries than
// room, a walking path whose position lies outside its buffer, a unit on a
// floor that does not exist, a chef with more than ten titles, a player
// company's candidate flags that do not cover the staff table. Each fails
// the load, which then discards the game it was reading.
#include <cstring>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/mem.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/roads/road2.h"
#include "engine/nav/path_nodes.h"
#include "game/interior/floor.h"
#include "game/res/model_res.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/save/save_slots.h"
#include "game/save/unit_tables.h"
#include "game/units/unit_array.h"

using namespace unit_tables;

namespace {

// A text of a saved record is at most one block long.
constexpr i32 kMaxTextBytes = 0xFFFF;
constexpr i32 kTableRecord = 1, kCandidate = 0;
// Staff records are named by 16-bit ids.
constexpr i32 kMaxStaffRecords = 32767;
// The model kinds a staff record's sex letter gives.
constexpr i16 kMaleStaffKind = 5, kFemaleStaffKind = 10;

// `n` entries of a list as one block, each the image of its entry: the
// first `used` from `list`, zeros behind them.
template <class T, size_t N>
bool put_list(File& file, const SaveField (&table)[N], i32 bytes, const T* list, i32 used, i32 n) {
    u8* block = static_cast<u8*>(MEM_ALLOC_ZERO(size_t(n) * size_t(bytes) + 1));
    for (i32 i = 0; i < used && i < n; ++i) to_image(table, &list[i], block + i * bytes);
    const bool ok = save_io::put(file, block, n * bytes);
    MEM_DEL(block);
    return ok;
}

// `n` entries of a list from one block into `list`, which has room for them.
template <class T, size_t N>
bool get_list(File& file, const SaveField (&table)[N], i32 bytes, T* list, i32 n) {
    u8* block = static_cast<u8*>(MEM_ALLOC_ZERO(size_t(n) * size_t(bytes) + 1));
    const bool ok = save_io::get(file, block, n * bytes);
    for (i32 i = 0; ok && i < n; ++i) from_image(table, block + i * bytes, &list[i]);
    MEM_DEL(block);
    return ok;
}

// The first model of the class among `count` models, 1 when none is; the
// number itself while it names a model.
template <class Part>
i16 repaired_model(i16 number, i32 count, Part* (ModelRes::*get)(i32) const, i32 model_class, i32 job) {
    if (number <= count) return number;
    for (i32 n = 1; n <= count; ++n) {
        const Part* part = (model_res.*get)(n);
        if (part->model_class == model_class && (job < 0 || part->job == job)) return i16(n);
    }
    return 1;
}

// ---- the unit's part --------------------------------------------------------

bool save_unit_base(File& file, Unit& unit) {
    if (!unit.Object::save(file) || !save_block<kUnitBytes>(file, kUnit, &unit)) return false;
    // Only the route's own waypoints are written: the buffer's room behind
    // them holds what earlier routes or the allocator left.
    if (unit.path_capacity != 0 &&
        !put_list(file, kWaypoint, kWaypointBytes, unit.path, unit.path_length, unit.path_capacity))
        return false;
    if (unit.clip_counter_count != 0 && !put_list(file, kClipCounter, kClipCounterBytes, unit.clip_counters,
                                                  unit.clip_counter_count, unit.clip_counter_count))
        return false;
    return unit.inventory.write_file(file);
}

// The key-frame table of the animation script that a file may carry: its
// size block must be its count of 714-byte entries, and the entries are
// taken and dropped, since our units play no saved key frames.
bool skip_morph_table(File& file, const u8* image) {
    if (get32(image + kMorphTableAt) == 0) return true;
    const i32 entries = i16(get16(image + kMorphCountAt));
    i32 size = 0;
    if (entries < 0 || !save_io::get_i32(file, &size) || size != entries * kMorphEntryBytes) return false;
    if (size == 0) return true;
    u8* table = static_cast<u8*>(MEM_ALLOC(size_t(size)));
    const bool ok = save_io::get(file, table, size);
    MEM_DEL(table);
    return ok;
}

bool load_unit_base(File& file, Unit& unit) {
    u8 image[kUnitBytes];
    if (!unit.Object::load(file) || !load_block<kUnitBytes>(file, kUnit, &unit, nullptr, image)) return false;
    // The block's lists are ours to allocate; until they are, none is held.
    unit.path = nullptr;
    unit.clip_counters = nullptr;
    const i32 capacity = unit.path_capacity, clips = unit.clip_counter_count;
    unit.path_capacity = 0;
    unit.clip_counter_count = 0;
    if (capacity < 0 || clips < 0) return false;
    if (unit.path_step < 0 || unit.path_step > unit.path_length || unit.path_length > capacity) return false;
    if (unit.destination_count < 0 || unit.destination_count > Unit::kMaxDestinations) return false;
    if (unit.saved_task_count < 0 || unit.saved_task_count > Unit::kMaxSavedTasks) return false;
    if (capacity > 0) {
        unit.path = static_cast<Waypoint*>(MEM_ALLOC_ZERO(size_t(capacity) * sizeof(Waypoint)));
        unit.path_capacity = i16(capacity);
        if (!get_list(file, kWaypoint, kWaypointBytes, unit.path, capacity)) return false;
    }
    if (!skip_morph_table(file, image)) return false;
    if (clips > 0) {
        unit.clip_counters = static_cast<ClipCounter*>(MEM_ALLOC_ZERO(size_t(clips) * sizeof(ClipCounter)));
        unit.clip_counter_count = i16(clips);
        if (!get_list(file, kClipCounter, kClipCounterBytes, unit.clip_counters, clips)) return false;
    }
    if (!unit.inventory.read_file(file)) return false;
    if (unit.floor_id != 0 && !floor_array.get(unit.floor_id)) return false;
    // Changed model tables give the unit the first model of its kind.
    UnitAppearance& look = unit.look;
    look.body_model = repaired_model(look.body_model, model_res.body_count, &ModelRes::body, look.model_class, -1);
    look.head_model = repaired_model(look.head_model, model_res.head_count, &ModelRes::head, look.model_class, -1);
    unit.anim_set = nullptr;
    unit.choose_animation_set();
    unit.actor_id = 0;
    unit.actor_extra = 0;
    return true;
}

bool save_staff_base(File& file, Unit& unit) {
    return save_unit_base(file, unit) && save_block<kStaffBytes>(file, kStaff, unit.as_staff());
}

bool load_staff_base(File& file, Unit& unit) {
    return load_unit_base(file, unit) && load_block<kStaffBytes>(file, kStaff, unit.as_staff());
}

// ---- the classes' parts -----------------------------------------------------

bool save_customer(File& file, Unit& unit) {
    UnitCustomer& c = *unit.as_customer();
    return save_unit_base(file, unit) && save_block<kCustomerBytes>(file, kCustomer, &c) && c.opinions.write_file(file);
}

bool load_customer(File& file, Unit& unit) {
    UnitCustomer& c = *unit.as_customer();
    u8 image[kCustomerBytes];
    if (!load_unit_base(file, unit) || !load_block<kCustomerBytes>(file, kCustomer, &c, nullptr, image)) return false;
    if (!c.opinions.read_file(file)) return false;
    c.script = nullptr;
    c.script_texts = nullptr;
    c.script_began_before_load = true;
    return c.dish_count >= 0 && c.dish_count <= UnitCustomer::kMaxDishes && c.trial_count >= 0 &&
           c.trial_count <= UnitCustomer::kMaxDishes && c.party_count >= 0 && c.party_count <= UnitCustomer::kMaxParty;
}

bool save_chef(File& file, Unit& unit) {
    UnitChef& chef = *unit.as_chef();
    if (!save_staff_base(file, unit) || !save_block<kChefBytes>(file, kChef, &chef)) return false;
    if (!save_io::put_i16(file, i16(chef.recipe_count()))) return false;
    for (i32 i = 1; i <= chef.recipe_count(); ++i)
        if (!save_block<kChefRecipeBytes>(file, kChefRecipe, chef.get_recipe(i))) return false;
    for (i32 i = 0; i < chef.title_count; ++i) {
        const char* text = chef.titles[i] ? chef.titles[i] : "";
        const i32 bytes = i32(std::strlen(text)) + 1;
        if (!file.write_long(bytes) || !save_io::put(file, text, bytes)) return false;
    }
    return true;
}

bool load_chef(File& file, Unit& unit) {
    UnitChef& chef = *unit.as_chef();
    u8 image[kChefBytes];
    if (!load_staff_base(file, unit) || !load_block<kChefBytes>(file, kChef, &chef, nullptr, image)) return false;
    const i16 titles = chef.title_count;
    chef.title_count = 0;
    if (titles < 0 || titles > UnitChef::kMaxTitles) return false;
    if (chef.apprentice_count < 0 || chef.apprentice_count > UnitChef::kMaxApprentices) return false;
    i16 recipes = 0;
    if (!save_io::get_i16(file, &recipes) || recipes < 0) return false;
    for (i32 i = 0; i < recipes; ++i) {
        ChefRecipe entry{};
        u8 bytes[kChefRecipeBytes];
        if (!load_block<kChefRecipeBytes>(file, kChefRecipe, &entry, nullptr, bytes)) return false;
        ChefRecipe* kept = static_cast<ChefRecipe*>(unit_array.chef_recipes.take());
        *kept = entry;
        chef.recipes.append(&kept);
    }
    for (i32 i = 0; i < titles; ++i) {
        i32 bytes = 0;
        if (!save_io::get_raw_i32(file, &bytes) || bytes < 1 || bytes > kMaxTextBytes) return false;
        char* text = static_cast<char*>(MEM_ALLOC_ZERO(size_t(bytes)));
        chef.titles[i] = text;
        chef.title_count = i16(i + 1);
        if (!save_io::get(file, text, bytes)) return false;
        text[bytes - 1] = 0;
    }
    // Its room for the recipes it may learn, as at its hiring.
    chef.reserve_learning();
    return true;
}

// A carrier's work list: n entries behind its block when the block names
// the list.
bool save_work_list(File& file, const UnitCarrier& carrier) {
    return !carrier.deliveries || put_list(file, kDelivery, kWorkEntryBytes, carrier.deliveries, carrier.delivery_count,
                                           carrier.delivery_count);
}

// The block's head has been read into the carrier's count and capacity:
// none without the list, else n entries of room for the capacity. The list
// is the carrier's only once it is allocated, so a failed load leaves a
// carrier that holds none.
bool load_work_list(File& file, UnitCarrier& carrier, u32 present) {
    carrier.deliveries = nullptr;
    const i16 capacity = carrier.capacity, entries = carrier.delivery_count;
    carrier.capacity = carrier.delivery_count = 0;
    if (!present) return true;
    if (entries < 0 || entries > capacity || capacity < 1) return false;
    carrier.set_capacity(capacity);
    carrier.delivery_count = entries;
    return get_list(file, kDelivery, kWorkEntryBytes, carrier.deliveries, entries);
}

bool save_server(File& file, Unit& unit) {
    UnitServer& server = *unit.as_server();
    return save_staff_base(file, unit) && save_block<kServerBytes>(file, kServer, &server) &&
           save_work_list(file, server);
}

bool load_server(File& file, Unit& unit) {
    UnitServer& server = *unit.as_server();
    u8 image[kServerBytes];
    u32 present = 0;
    if (!load_staff_base(file, unit) || !load_block<kServerBytes>(file, kServer, &server, &present, image))
        return false;
    return load_work_list(file, server, present);
}

bool save_porter(File& file, Unit& unit) {
    UnitPorter& porter = *unit.as_porter();
    return save_staff_base(file, unit) && save_block<kPorterBytes>(file, kPorter, &porter) &&
           save_work_list(file, porter);
}

bool load_porter(File& file, Unit& unit) {
    UnitPorter& porter = *unit.as_porter();
    u8 image[kPorterBytes];
    u32 present = 0;
    if (!load_staff_base(file, unit) || !load_block<kPorterBytes>(file, kPorter, &porter, &present, image))
        return false;
    return load_work_list(file, porter, present);
}

// The captain's block stands behind a presence word the save always sets.
bool save_captain(File& file, Unit& unit) {
    return save_staff_base(file, unit) && file.write_word(1) &&
           save_block<kCaptainBytes>(file, kCaptain, unit.as_captain());
}

bool load_captain(File& file, Unit& unit) {
    u16 present = 0;
    if (!load_staff_base(file, unit) || !save_io::get_raw_u16(file, &present)) return false;
    return present == 0 || load_block<kCaptainBytes>(file, kCaptain, unit.as_captain());
}

// The empty block is written from a real buffer: a buffered file copies it.
bool save_recept(File& file, Unit& unit) {
    const u8 none[1] = {};
    return save_staff_base(file, unit) && save_io::put(file, none, 0);
}

bool load_recept(File& file, Unit& unit) {
    u8 none[1];
    return load_staff_base(file, unit) && save_io::get(file, none, 0);
}

bool save_player(File& file, Unit& unit) {
    u8 block[UnitPlayer::kSavedBlockBytes];
    unit.as_player()->save_block(block);
    return save_unit_base(file, unit) && save_io::put(file, block, UnitPlayer::kSavedBlockBytes);
}

bool load_player(File& file, Unit& unit) {
    u8 block[UnitPlayer::kSavedBlockBytes];
    if (!load_unit_base(file, unit) || !save_io::get(file, block, UnitPlayer::kSavedBlockBytes)) return false;
    unit.as_player()->load_block(block);
    return true;
}

bool save_perform(File& file, Unit& unit) {
    return save_unit_base(file, unit) && save_block<kPerformBytes>(file, kPerform, unit.as_perform());
}

bool load_perform(File& file, Unit& unit) {
    return load_unit_base(file, unit) && load_block<kPerformBytes>(file, kPerform, unit.as_perform());
}

struct ClassPart {
    i16 type;
    bool (*save)(File&, Unit&);
    bool (*load)(File&, Unit&);
};

constexpr ClassPart kClassParts[] = {
    {UNIT_CUSTOMER, save_customer, load_customer}, {UNIT_CHEF, save_chef, load_chef},
    {UNIT_CAPTAIN, save_captain, load_captain},    {UNIT_SERVER, save_server, load_server},
    {UNIT_PORTER, save_porter, load_porter},       {UNIT_RECEPT, save_recept, load_recept},
    {UNIT_PLAYER, save_player, load_player},       {UNIT_PLAYER_UNIQUE, save_player, load_player},
    {UNIT_PERFORM, save_perform, load_perform},
};

const ClassPart* class_part(i16 type) {
    for (const ClassPart& part : kClassParts)
        if (part.type == type) return &part;
    return nullptr;
}

// ---- the staff records ------------------------------------------------------

void repair_staff_models(StaffInfo& s) {
    const i16 kind = s.gender == 'M' ? kMaleStaffKind : kFemaleStaffKind;
    if (s.body_model > model_res.body_count)
        s.body_model =
            repaired_model(i16(model_res.body_count + 1), model_res.body_count, &ModelRes::body, kind, s.job);
    if (s.head_model > model_res.head_count)
        s.head_model =
            repaired_model(i16(model_res.head_count + 1), model_res.head_count, &ModelRes::head, kind, s.job);
}

// The player companies' candidate flags, read before the staff records,
// cover the table's own records: one flag each.
bool candidate_flags_fit(i32 table_records) {
    for (i32 id = 1; id <= group_array.count(); ++id) {
        const GroupBase* g = group_array.get(id);
        if (!g || g->class_code != GROUP_CLASS_PLAYER) continue;
        const Group& player = *static_cast<const Group*>(g);
        if (player.staff_flags && player.staff_flag_count != table_records) return false;
    }
    return true;
}

// ---- the visitors -----------------------------------------------------------

bool save_visitor(File& file, const Visitor& v) {
    return save_block<kVisitorBytes>(file, kVisitor, &v) &&
           (!v.group || save_block<kVisitorGroupBytes>(file, kVisitorGroup, v.group));
}

// A new visitor from its record and, when it has one, its own copy of its
// group; the caller adds it even when the read failed, so that it is freed
// with the array.
Visitor* load_visitor(File& file, bool* ok) {
    Visitor* v = static_cast<Visitor*>(MEM_ALLOC(i32(sizeof(Visitor))));
    v->clear();
    u8 image[kVisitorBytes];
    u32 present = 0;
    *ok = load_block<kVisitorBytes>(file, kVisitor, v, &present, image);
    if (*ok && present) {
        v->group = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
        u8 group[kVisitorGroupBytes];
        *ok = load_block<kVisitorGroupBytes>(file, kVisitorGroup, v->group, nullptr, group);
    }
    v->group_slot = 0;
    // Changed model tables give the visitor the first model of its class;
    // a number of 0 stays.
    UnitAppearance& look = v->appearance;
    look.head_model = repaired_model(look.head_model, model_res.head_count, &ModelRes::head, look.model_class, -1);
    look.body_model = repaired_model(look.body_model, model_res.body_count, &ModelRes::body, look.model_class, -1);
    return v;
}

// ---- the walkers -------------------------------------------------------------

i32 sector_number(const City* city, const CityMapSector* sector) {
    if (!city || !city->city_map || !sector) return 0;
    for (i32 i = 1; i <= city->city_map->sector_count; ++i)
        if (city->city_map->sector(i) == sector) return i;
    return 0;
}

bool save_walker(File& file, Walker& w) {
    if (!w.Object::save(file) || !w.head.Object::save(file)) return false;
    w.saved_sector = i16(sector_number(city_array.get_city(w.city_id), w.sector));
    for (i32 i = 0; i < 4; ++i) w.saved_window_nodes[i] = w.path_nodes[i] ? w.path_nodes[i]->id : 0;
    for (i32 i = 0; i < 3; ++i) w.saved_window_links[i] = w.path_links[i] ? w.path_links[i]->id : 0;
    w.saved_walked_link = w.walked_link ? w.walked_link->id : 0;
    // A route is kept through its nodes' numbers; one without a start has
    // no such form, and the walker chooses its way without it.
    w.saved_route = w.route && w.route->start ? w.route : nullptr;
    u8 image[kWalkerBytes];
    to_image(kWalker, &w, image);
    if (!save_io::put(file, image, kWalkerBytes) || !w.followers.write_file(file)) return false;
    if (!w.saved_route) return true;
    const i32 n = w.route->list.count;
    if (!file.write_long(n)) return false;
    for (i32 i = 1; i <= n; ++i)
        if (!file.write_long((*static_cast<PathNode**>(w.route->list.get(i)))->id)) return false;
    return file.write_long(w.route->start->id);
}

// The graph's node or link of the stored number; 0 is none, any other
// number must name one.
template <class T>
bool find_in_graph(i32 number, T* (PathNodes::*get)(i32) const, const PathNodes* graph, T** out) {
    *out = number != 0 && graph ? (graph->*get)(number) : nullptr;
    return number == 0 || *out;
}

bool load_walker(File& file, Walker& w) {
    u8 image[kWalkerBytes];
    u32 present = 0;
    w.followers.init(i32(sizeof(i32)), Walker::kFollowerGrow, 0);
    if (!w.Object::load(file) || !w.head.Object::load(file) ||
        !load_block<kWalkerBytes>(file, kWalker, &w, &present, image) || !w.followers.read_file(file))
        return false;
    w.head.walker_id = w.walker_id;
    UnitAppearance& look = w.appearance;
    look.body_model = repaired_model(look.body_model, model_res.body_count, &ModelRes::body, look.model_class, -1);
    look.head_model = repaired_model(look.head_model, model_res.head_count, &ModelRes::head, look.model_class, -1);
    // The road piece the walker stands on lists it once it is linked in
    // below; until then it holds none.
    const i32 road = w.road_id;
    const u8 on_link = w.on_link;
    w.road_id = 0;
    w.on_link = 0;
    City* city = city_array.get_city(w.city_id);
    if (!city) return false;
    w.scene = city->get_scene();
    w.sector = city->city_map ? city->city_map->sector(w.saved_sector) : nullptr;
    if (w.saved_sector != 0 && !w.sector) return false;
    const PathNodes* graph = w.sector ? w.sector->path_graph : nullptr;
    for (i32 i = 0; i < 4; ++i)
        if (!find_in_graph(w.saved_window_nodes[i], &PathNodes::get_node, graph, &w.path_nodes[i])) return false;
    for (i32 i = 0; i < 3; ++i)
        if (!find_in_graph(w.saved_window_links[i], &PathNodes::get_link, graph, &w.path_links[i])) return false;
    if (!find_in_graph(w.saved_walked_link, &PathNodes::get_link, graph, &w.walked_link)) return false;
    if (road != 0) {
        Road2* piece = city->get_road(road);
        if (!piece) return false;
        w.road_id = road;
        piece->add_walker(w.walker_id);
    }
    // The link's count came back with the city's path graph, which the
    // cities section stores with its occupants: the walker is in it already.
    if (on_link && w.path_links[0]) w.on_link = 1;
    if (!(present & kWalkerHasRoute)) return true;
    i32 n = 0;
    if (!save_io::get_raw_i32(file, &n) || n < 0 || !graph) return false;
    w.route = new PathRoute();
    for (i32 i = 0; i <= n; ++i) {
        i32 number = 0;
        PathNode* node = nullptr;
        if (!save_io::get_raw_i32(file, &number) || number == 0 ||
            !find_in_graph(number, &PathNodes::get_node, graph, &node))
            return false;
        if (i < n)
            w.route->append(node);
        else
            w.route->start = node;
    }
    return true;
}

}  // namespace

bool save_walkers(File& file) {
    return save_io::write_slots<Walker>(file, walker_array.walkers, 4,
                                        [&](Walker* w) { return save_walker(file, *w); });
}

bool load_walkers(File& file) {
    walker_array.deinit();
    return save_io::read_slots(file, walker_array.walkers, 4, [&](i32 slot) {
        Walker* w = new (MEM_ALLOC(i32(sizeof(Walker)))) Walker();
        const bool ok = load_walker(file, *w);
        walker_array.walkers.add(&w);
        return ok && w->walker_id == slot;
    });
}

bool save_visitors(File& file) {
    return save_io::write_slots<Visitor>(file, visitor_array.visitors, 4,
                                         [&](Visitor* v) { return save_visitor(file, *v); });
}

// A follower's group copy must be its leader's, byte for byte; then the
// follower shares the leader's record. Until then every visitor owns its
// copy, so a failed load frees each once.
bool load_visitors(File& file) {
    visitor_array.deinit();
    std::vector<u8> follows;
    const bool read = save_io::read_slots(file, visitor_array.visitors, 4, [&](i32 slot) {
        bool ok = false;
        Visitor* v = load_visitor(file, &ok);
        const u8 follower = v->is_follower;
        v->is_follower = 0;
        visitor_array.visitors.add(&v);
        follows.resize(size_t(slot) + 1, 0);
        follows[size_t(slot)] = follower;
        return ok && v->id == u32(slot);
    });
    if (!read) return false;
    for (i32 id = visitor_array.count(); id >= 1; --id) {
        Visitor* v = visitor_array.get(id);
        if (v && size_t(id) < follows.size()) v->is_follower = follows[size_t(id)];
    }
    bool fits = true;
    for (i32 id = visitor_array.count(); id >= 1 && fits; --id) {
        const Visitor* v = visitor_array.get(id);
        if (!v || !v->is_follower || !v->group) continue;
        const Visitor* leader = v->group_leader();
        fits =
            leader && leader != v && leader->group && std::memcmp(leader->group, v->group, sizeof(VisitorGroup)) == 0;
    }
    for (i32 id = visitor_array.count(); id >= 1; --id) {
        Visitor* v = visitor_array.get(id);
        if (!v || !v->is_follower || !v->group) continue;
        if (!fits) {
            v->is_follower = 0;  // its copy is its own to free
            continue;
        }
        Visitor* leader = v->group_leader();
        MEM_DEL(v->group);
        v->group = leader->group;
    }
    // The guests sent after the load take kept records, as after a new game.
    if (fits) visitor_array.stock_spare_visitors();
    return fits;
}

bool save_units(File& file) {
    return save_io::write_slots<Unit>(file, unit_array.units, 2, [&](Unit* unit) {
        const ClassPart* part = class_part(unit->unit_type);
        return part && save_io::put_i16(file, unit->unit_type) && part->save(file, *unit);
    });
}

namespace {

// A restaurant counts the customers among its units as they come in; its
// list came back with it, so the count is made again from the units.
void count_firm_customers() {
    for (i32 id = 1; id <= occupier_array.count(); ++id) {
        Firm* firm = occupier_array.get_firm(id);
        if (!firm) continue;
        firm->customer_count = 0;
        for (i32 i = 1; i <= firm->units.count; ++i) {
            const Unit* unit = unit_array.get(firm->get_unit_id(i));
            if (unit && unit->unit_type == UNIT_CUSTOMER) ++firm->customer_count;
        }
    }
}

bool read_units(File& file) {
    return save_io::read_slots(file, unit_array.units, 2, [&](i32 slot) {
        i16 type = 0;
        if (!save_io::get_i16(file, &type) || type < 1 || type > kLastUnitType) return false;
        const ClassPart* part = class_part(type);
        Unit* unit = UnitArray::create_unit(type);
        if (!part || !unit) return false;
        const bool ok = part->load(file, *unit);
        unit_array.add_loaded(unit);
        return ok && unit->id == slot && unit->unit_type == type;
    });
}

}  // namespace

bool load_units(File& file) {
    unit_array.clear();
    const bool ok = read_units(file);
    if (ok) count_firm_customers();
    return ok;
}

bool save_staff_records(File& file) {
    if (!file.write_long(staff_res.table_count) || !file.write_long(staff_res.count)) return false;
    for (i32 id = 1; id <= staff_res.count; ++id) {
        const StaffInfo& s = *staff_res.get(id);
        const bool table = id <= staff_res.table_count;
        if (!save_io::put_i32(file, table ? kTableRecord : kCandidate)) return false;
        if (table ? !save_io::put_i16(file, s.employer) : !save_block<kStaffInfoBytes>(file, kStaffInfo, &s))
            return false;
    }
    return true;
}

// The table's own records must be the ones the game was saved with; each
// takes its employer from the save, and the candidates come back whole.
bool load_staff_records(File& file) {
    i32 table = 0, total = 0;
    if (!save_io::get_raw_i32(file, &table) || !save_io::get_raw_i32(file, &total)) return false;
    if (table != staff_res.table_count || total < table || total > kMaxStaffRecords) return false;
    staff_res.reset();
    for (i32 id = 1; id <= total; ++id) {
        if (id > table) staff_res.append();
        StaffInfo& s = *staff_res.get(id);
        i32 flag = -1;
        if (!save_io::get_i32(file, &flag) || flag != (id <= table ? kTableRecord : kCandidate)) return false;
        if (flag == kTableRecord) {
            i16 employer = 0;
            if (!save_io::get_i16(file, &employer)) return false;
            s.employer = employer;
        } else {
            u8 image[kStaffInfoBytes];
            if (!load_block<kStaffInfoBytes>(file, kStaffInfo, &s, nullptr, image) || s.id != id) return false;
        }
        repair_staff_models(s);
    }
    if (!candidate_flags_fit(table)) return false;
    staff_res.candidates_restored = 1;
    return true;
}

// The player's saved block, through its field table; it stands here with
// the other units' parts, above the people it writes.
void UnitPlayer::save_block(u8* out) const { to_image(unit_tables::kPlayer, this, out); }

void UnitPlayer::load_block(const u8* in) {
    release_script();
    from_image(unit_tables::kPlayer, in, this);
    script_name[kScriptNameMax] = 0;
    display_name[kDisplayNameMax] = 0;
    script_from_save = script_name[0] != 0;
}
