// The global item array and the factory. An item's id is its slot in a
// free-list array of pointers, so ids of deleted items come back for new
// ones; the factory chooses the class of a new item from the class and type
// of its definition, and a combination no class answers gets a plain Item.
#include <cstring>
#include <new>
#include <typeinfo>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_stage.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"

namespace {

// The place-setting types that are seat items; the class's other types
// are plain items.
bool is_seat_item_type(i32 type) {
    return type == SEAT_TYPE_PLATE || type == SEAT_TYPE_FORK || type == SEAT_TYPE_KNIFE || type == SEAT_TYPE_GLASS ||
           type == SEAT_TYPE_CUP;
}

// Items come and go with the props people hold and the dishes set on
// tables: the objects of deleted items, up to a few of each class, wait for
// the next item of their class, so that a unit taking up a prop or setting
// down a dish allocates nothing once the restaurant runs.
constexpr i32 kSparesPerClass = 64;
// What the allocator fills a new block with.
constexpr int kFreshByte = 0xEE;

template <class T>
struct Spares {
    static inline void* blocks[kSparesPerClass] = {};
    static inline i32 count = 0;

    // Destroys the item and keeps its block when it is of this class and
    // there is room; whether it was kept.
    static bool keep(Item* item) {
        if (typeid(*item) != typeid(T) || count == kSparesPerClass) return false;
        item->~Item();
        blocks[count++] = item;
        return true;
    }
    static void release() {
        while (count) mem.del(blocks[--count], __FILE__, __LINE__);
    }
};

template <class T>
Item* make() {
    if (Spares<T>::count) {
        // As a new block comes: nothing of the item before shows through.
        void* block = Spares<T>::blocks[--Spares<T>::count];
        std::memset(block, kFreshByte, sizeof(T));
        return new (block) T();
    }
    return mem_new<T>();
}

template <class... T>
struct SpareSets {
    static bool keep(Item* item) { return (Spares<T>::keep(item) || ...); }
    static void release() { (Spares<T>::release(), ...); }
};

// Every class the factory makes.
using AllSpares = SpareSets<Item, ItemBeverage, ItemChair, ItemDiningChair, ItemFood, ItemDiningTable, ItemSeatItem,
                            ItemRestroomDoor, ItemFoodLift, ItemLobbyDoor, ItemRecept, ItemStair, ItemTV, ItemLight,
                            ItemPerform, ItemIconArrow, ItemStage, ItemWindowLight>;

}  // namespace

ItemArray::~ItemArray() { clear(); }

void ItemArray::init() {
    if (!array.elem_size) array.init(i32(sizeof(Item*)), kGrowStep, 0, 0);
}

Item* ItemArray::create_item(i32 info_index) {
    const ItemInfo* def = item_res.get_info(info_index);
    const i32 cls = def ? def->item_class : 0;
    const i32 type = def ? def->type : 0;
    switch (cls) {
    case ITEM_CLASS_BEVERAGE: return make<ItemBeverage>();
    case ITEM_CLASS_CHAIR: return type == ITEM_TYPE_PLAIN_CHAIR ? make<ItemChair>() : make<ItemDiningChair>();
    case ITEM_CLASS_FOOD: return make<ItemFood>();
    case ITEM_CLASS_TABLE:
        if (type == ITEM_TYPE_DINING_TABLE) return make<ItemDiningTable>();
        break;
    case ITEM_CLASS_SEAT_ITEM:
        if (is_seat_item_type(type)) return make<ItemSeatItem>();
        break;
    case ITEM_CLASS_DOOR:
        if (type == ITEM_TYPE_RESTROOM_DOOR_1 || type == ITEM_TYPE_RESTROOM_DOOR_2) return make<ItemRestroomDoor>();
        break;
    case ITEM_CLASS_FOOD_LIFT: return make<ItemFoodLift>();
    case ITEM_CLASS_LOBBY_DOOR: return make<ItemLobbyDoor>();
    case ITEM_CLASS_RECEPT: return make<ItemRecept>();
    case ITEM_CLASS_STAIR: return make<ItemStair>();
    case ITEM_CLASS_SCREEN:
        if (type == ITEM_TYPE_TV) return make<ItemTV>();
        break;
    case ITEM_CLASS_LIGHT: return make<ItemLight>();
    case ITEM_CLASS_PERFORM: return make<ItemPerform>();
    case ITEM_CLASS_ICON_ARROW:
        if (type == ITEM_TYPE_ICON_ARROW) return make<ItemIconArrow>();
        break;
    case ITEM_CLASS_STAGE: return make<ItemStage>();
    case ITEM_CLASS_WINDOW_LIGHT: return make<ItemWindowLight>();
    default: break;
    }
    return make<Item>();
}

i32 ItemArray::add(const Item& tmpl) {
    init();
    Item* item = create_item(tmpl.info);
    static_cast<Object&>(*item) = static_cast<const Object&>(tmpl);
    static_cast<Object&>(item->particle_holder) = static_cast<const Object&>(tmpl.particle_holder);
    item->particle_holder.item_id = tmpl.particle_holder.item_id;
    item->set_id = tmpl.set_id;
    item->floor = tmpl.floor;
    item->room = tmpl.room;
    item->item_class = tmpl.item_class;
    item->type = tmpl.type;
    item->info = tmpl.info;
    item->direction = tmpl.direction;
    item->x1 = tmpl.x1;
    item->y1 = tmpl.y1;
    item->x2 = tmpl.x2;
    item->y2 = tmpl.y2;
    item->reserved_word = tmpl.reserved_word;
    item->ground_height = tmpl.ground_height;
    item->mark = tmpl.mark;
    item->reserved_value = tmpl.reserved_value;
    item->alpha = tmpl.alpha;
    item->carrier_id = tmpl.carrier_id;
    item->flags = tmpl.flags;
    std::memcpy(item->anim_name, tmpl.anim_name, Item::kAnimNameSize);
    item->id = array.add(&item);
    item->actor = 0;
    item->particle_holder.particle = 0;
    item->user_slots = nullptr;
    item->user_slot_count = 0;
    item->setup(tmpl.info, tmpl.direction, tmpl.x1, tmpl.y1);
    item->on_add();
    if (is_dining_seat(*item)) note_new_seats();
    return item->id;
}

Item* ItemArray::get(i32 id) const {
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<Item**>(slot) : nullptr;
}

void ItemArray::del(i32 id) {
    Item* item = get(id);
    if (!item) return;
    item->on_delete();
    if (!AllSpares::keep(item)) mem_delete(item);
    array.remove(id);
}

void ItemArray::reserve_food_items(i32 n) {
    using Food = Spares<ItemFood>;
    while (Food::count < n && Food::count < kSparesPerClass)
        Food::blocks[Food::count++] = mem.alloc(i32(sizeof(ItemFood)), __FILE__, __LINE__);
}

void ItemArray::clear() {
    for (i32 id = array.count; id >= 1; --id) del(id);
    if (array.elem_size) array.clear(true);
    AllSpares::release();
    note_new_seats();
}

void get_item_placement(i32 item_id, ItemPlacement* out) {
    if (Item* item = item_array.get(item_id))
        item->get_placement(out);
    else
        out->clear();
}
