// Saved games on hostile bytes: the input is a whole save file, read as a
// load reads it (unpacked in memory when it does not begin with the magic,
// the header and final marker checked), then its header and 43 sections
// read into a cleared world without resources. Seeds: a save of a small
// world made by the game's own writer (with companies, ingredient and
// inventory entries, a food lift, an upgrade, units of three classes, staff
// candidates and a group of two visitors, the visitor step's times, four
// items of a small item table, among them a stage and a dining chair with
// their lists, and a place with an area rectangle), its
// packed copy and cuts, and the same save with the failures the items and
// places must refuse: an item whose `ItemInfo` number is 0, an item whose
// id is not its slot, a place whose floor part names a grid of width -1, a
// follower whose group copy differs from its leader's, a visitor whose id is
// not its slot, and more live traffic lights than the cities made.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/base/lzw.h"
#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/business/company_recipe.h"
#include "game/business/firm_array.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/recipe_research.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/city/decor.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier_array.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/state/messages.h"
#include "game/state/mysterious_item.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/item_stage.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/award_res.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/roads/car_array.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "game/save/game_file.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "engine/base/byte_order.h"
#include "platform/files.h"

namespace {

constexpr const char* kName = "SAVE\\FUZZ.SAV";

void use_fuzz_folder() {
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s/", fuzz::folder().c_str());
    plat::create_folder((fuzz::folder() + "/SAVE").c_str());
}

void clear_loaded_world() {
    unit_array.clear();
    staff_res.reset();
    walker_array.deinit();
    visitor_array.deinit();
    occupier_array.deinit();
    firm_array.clear();
    decor_array.clear();
    city_box_array.deinit();
    city_array.deinit();
    award_array.clear();
    campaign_var_list.clear();
    message_array.clear();
    event_registry.deinit();
    pop_rank.free();
    random_customer_system.clear();
    mysterious_item_array.clear();
    game.free_end_conds();
    perform_group_array.clear();
    food_order_array.deinit();
    food_menu_array.deinit();
    recipe_array.deinit();
    food_lift_array.deinit();
    franchise_array.clear();
    group_array.clear();
    firm_upgrade_array.deinit();
    inventory_array.deinit();
    ingredient_array.deinit();
    recipe_research.clear();
    item_set_array.clear();
    item_array.clear();
    room_array.deinit();
    floor_array.deinit();
    car_array.clear();
    street_light_array.clear();
    traffic_light_array.clear();
}

// An item table of two plain items, a stage and a dining chair, which the
// items section checks each `ItemInfo` number against and makes each item's
// class from; it stays for every input.
constexpr i16 kStageInfo = 3, kDiningChairInfo = 4;
void use_item_table() {
    constexpr i32 kInfos = 4;
    if (item_res.infos) return;
    item_res.infos = static_cast<ItemInfo*>(MEM_ALLOC_ZERO(kInfos * i32(sizeof(ItemInfo))));
    item_res.info_count = item_res.info_capacity = kInfos;
    for (i32 i = 0; i < kInfos; ++i) item_res.infos[i].width = item_res.infos[i].depth = 1;
    item_res.infos[kStageInfo - 1].item_class = ITEM_CLASS_STAGE;
    item_res.infos[kDiningChairInfo - 1].item_class = ITEM_CLASS_CHAIR;
}

// The sample tuning table, which the companies read their starting cash from.
void load_sample_tuning() {
    std::ifstream in(VANTRELLO_SOURCE_DIR "/data/src/gameplay/GAMEPLAY.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    game_play_res.parse_text(text.data(), i32(text.size()));
}

std::string sample_save() {
    use_fuzz_folder();
    load_sample_tuning();
    message_array.add(3, "The chef quit.", 0);
    campaign_var_list.set("MET_CRITIC", CAMPAIGN_VAR_INT, "1");
    award_array.add(2);
    pop_rank.add_recipe(4);
    event_registry.add(1, EVENT_TYPE_MESSAGE);
    // The business records that need no tables, with an empty slot behind.
    const u8 colour[4] = {200, 0, 0, 255};
    group_array.add(GROUP_CLASS_PLAYER, "Player", "P", colour);
    group_array.add(GROUP_CLASS_AI, "Rival", "R", colour);
    ingredient_array.add(1, 60, 1.0f, 1, 0);
    inventory_array.add(1, 2, 1.0f, 50, 2.0f, 0);
    inventory_array.del(inventory_array.add(1, 3, 1.0f, 50, 2.0f, 0));
    food_lift_array.add(0);
    firm_upgrade_array.add(1, 1);
    // Units of three classes off any floor (a chef with a title, a server
    // with a work list) and two generated staff candidates.
    unit_array.add_unit(UNIT_CAPTAIN);
    unit_array.get(unit_array.add_unit(UNIT_CHEF))->as_chef()->add_title("Golden ladle");
    UnitServer* server = unit_array.get(unit_array.add_unit(UNIT_SERVER))->as_server();
    server->set_capacity(2);
    server->add_delivery(1, 3.0f);
    for (i32 i = 0; i < 2; ++i) staff_res.get(staff_res.append())->job = UNIT_SERVER;
    // Two visitors of one group, each saved with its copy of the group.
    Visitor* leader = visitor_array.get(visitor_array.add(1));
    Visitor* friend_ = visitor_array.get(visitor_array.add(1));
    leader->group = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
    leader->group->member_count = 2;
    leader->group->members[0] = {ROLE_LEADER, i32(leader->id)};
    leader->group->members[1] = {ROLE_FRIEND, i32(friend_->id)};
    leader->in_group = friend_->in_group = 1;
    friend_->is_follower = 1;
    friend_->group = leader->group;
    // The visitor step's times, which ride in the game record's script slots.
    visitor_array.last_firm_run = 615.5f;
    visitor_array.last_departure = 600.0f;
    // Two plain items, the second with room for two users, a stage with a
    // prop and a dining chair with a table item (each class's own part and
    // list after the base), and a place.
    use_item_table();
    Item item;
    for (i16 info = 1; info <= kDiningChairInfo; ++info) {
        item.info = info;
        item.x1 = item.x2 = info;
        const i32 id = item_array.add(item);
        Item* added = item_array.get(id);
        if (info == 2) {
            added->user_slots = static_cast<i16*>(MEM_ALLOC_ZERO(2 * i32(sizeof(i16))));
            added->user_slot_count = 2;
            added->user_slots[0] = 1;
        } else if (ItemStage* stage = added->as_stage()) {
            stage->group = 1;
            id_list_append(stage->props, 1);
        } else if (ItemDiningChair* chair = added->as_dining_chair()) {
            chair->table_slots[0] = 2;
            id_list_append(chair->extra_items, 1);
        }
    }
    Place::read_max_area();
    Place* place = mem_new<Place>();
    floor_array.add(place);
    place->init(0, 12, 10);
    place->set_script_name("SCRIPT\\SEED.TXT");
    place->get_area(1)->add(Rect{1, 2, 3, 4});
    GameFile entry{};
    std::snprintf(entry.name, sizeof entry.name, "%s", "SAVE\\SEED.SAV");
    entry.save_game("Seed");
    clear_loaded_world();
    fuzz::enter_folder();
    std::string bytes = fuzz::read("SAVE\\SEED.SAV");
    fuzz::leave_folder();
    return bytes;
}

// Where each section of the body starts: after the marker block that
// stands before it.
std::vector<size_t> section_starts(const std::string& save) {
    const std::string marker("\x04\x00\xEE\xEB\xAC\x2F", 6);
    std::vector<size_t> starts;
    for (size_t at = save.find(marker); at != std::string::npos; at = save.find(marker, at + marker.size()))
        starts.push_back(at + marker.size());
    return starts;
}

// The save with one 16-bit value replaced; the save itself when `at` is past it.
std::string with_word(const std::string& save, size_t at, u16 value) {
    std::string damaged = save;
    if (at + 2 > damaged.size()) return damaged;
    put16(reinterpret_cast<u8*>(damaged.data()) + at, value);
    return damaged;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string save = sample_save();
    std::vector<std::string> seeds{save};
    Lzw coder;
    std::string packed(save.size() * 2 + 64, '\0');
    const i32 n = coder.compress_to(save.data(), i32(save.size()), packed.data(), i32(packed.size()));
    if (n > 0) seeds.push_back(packed.substr(0, size_t(n)));
    for (size_t cut : {size_t(193), save.size() / 3, save.size() / 2, save.size() - 6})
        seeds.push_back(save.substr(0, cut));
    // Part A's tenth section holds the visitors, its thirteenth the items,
    // its seventeenth the floors; part B's eighth the traffic lights.
    constexpr size_t kVisitorsSection = 9, kItemsSection = 12, kFloorsSection = 16, kTrafficLightsSection = 18 + 7;
    const std::vector<size_t> starts = section_starts(save);
    if (starts.size() > kTrafficLightsSection) {
        // The count's block, the first slot's flag, the leader's record and
        // its group copy, the second slot's flag, the follower's record, then
        // the follower's group copy, whose flags (byte 25) no longer match.
        const size_t copy = starts[kVisitorsSection] + 6 + 3 + (2 + 355) + (2 + 27) + 3 + (2 + 355) + 2;
        seeds.push_back(with_word(save, copy + 25, 0x0101));
        // The first visitor's id, not its slot.
        seeds.push_back(with_word(save, starts[kVisitorsSection] + 6 + 3 + 2, 7));
        // The slot count's block, then the number of live lights: one light
        // more than the cities made.
        seeds.push_back(with_word(save, starts[kTrafficLightsSection] + 6 + 2, 1));
    }
    if (starts.size() > kFloorsSection) {
        // The count's block, the first slot's flag, then its ItemInfo number's block.
        const size_t info = starts[kItemsSection] + 6 + 3 + 2;
        seeds.push_back(with_word(save, info, 0));
        // The item's id: behind the number, the Object block and the 77-byte block's length.
        seeds.push_back(with_word(save, info + 2 + 2 + 32 + 2 + 4, 9));
        // The count's block, the slot's flag, the kind's block, then the floor record (width at 11).
        seeds.push_back(with_word(save, starts[kFloorsSection] + 4 + 3 + 3 + 2 + 11, 0xFFFF));
    }
    // The damage campaign's kinds of damage, section by section.
    for (std::string& damaged : fuzz::damaged_copies(save, starts)) seeds.push_back(std::move(damaged));
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        use_fuzz_folder();
        fuzz::put(kName, data, size);
        GameFile entry{};
        std::snprintf(entry.name, sizeof entry.name, "%s", kName);
        game_file_array.last_error[0] = 0;
        if (entry.prepare_load()) {
            File file;
            file.open_image(kName, entry.prepared, u32(entry.prepared_size), true);
            if (entry.read_header(file)) entry.read_body(file);
            file.close();
            entry.drop_prepared();
        }
        clear_loaded_world();
    });
    return 0;
}
