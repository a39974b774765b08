#pragma once
// One placed piece of furniture or equipment: a chair, a door, a stair, a
// light, a dish in front of a customer. Every item lives in the one global
// `item_array` and is named everywhere by its 1-based id there; floors,
// rooms, sets and units hold ids, never pointers. An item points at its
// definition in the item tables by its info index, and the definition's
// class and type choose which subclass the factory builds. The record after
// the Object part is saved as one 77-byte block followed by the user slots.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "game/res/item_res.h"

class Actor;
class AnimDef;
class Unit;
class File;
class ItemBeverage;
class ItemChair;
class ItemDiningChair;
class ItemDiningTable;
class ItemFood;
class ItemFoodLift;
class ItemIconArrow;
class ItemLight;
class ItemLobbyDoor;
class ItemPerform;
class ItemRecept;
class ItemRestroomDoor;
class ItemSeatItem;
class ItemStage;
class ItemStair;
class ItemTV;
class ItemWindowLight;
class Item;
struct ItemInfo;

// A placed item as floors, rooms and units describe it.
struct ItemPlacement {
    Item* item;
    i16 item_class;
    i16 type;
    i16 info;
    u8 direction;
    i16 x1, y1, x2, y2;

    void clear();
    // The cell (corner of a w x h unit block) and facing from which a unit
    // uses the item through use point `point`, approached by kind 1..4
    // (as defined, mirrored left-right, front-back, both). 1, or 0 when the
    // item is not usable or the kind is not allowed.
    i32 get_use_position(i32 kind, i32 w, i32 h, i32* x, i32* y, i32* direction, i32 order, i32 point) const;
    // The use point and kind chosen by item class and order, for a 2 x 2 unit.
    i32 find_use_position(i32 kind, i32* x, i32* y, i32* direction, i32 order, i32 unit, i32 point) const;
    i32 chair_use_position(i32 kind, i32 w, i32 h, i32* x, i32* y, i32* direction, i32 order) const;
    static i32 take_food_use_point(i32 order);
};

class Item : public Object {
public:
    // Saved byte for byte after the Object part, then the user slots.
    static constexpr i32 kSaveBlockSize = 77;
    static constexpr i32 kAnimNameSize = 20;
    static constexpr u8 kAlphaShown = 255;
    // A fade ends here; the next step turns it into kAlphaShown.
    static constexpr u8 kAlphaFadeEnd = 254;
    // An item marked for removal starts fading out from here.
    static constexpr u8 kAlphaRemoving = 253;

    enum Flag : u8 { FLAG_REMOVING = 2, FLAG_HELD = 4 };

    // The holder the view makes the owner of the item's particle effect.
    class ItemParticle : public Object {
    public:
        i32 item_id = 0;
        i32 particle = 0;  // handle in particle_manager, 0 none
    };

    Item();
    ~Item() override;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // ---- Object operations -------------------------------------------------
    void deinit() override;
    i32 save(File& file) override;
    i32 load(File& file) override;
    bool draw_in_pass(const void* view, i32 pass) override;

    // ---- the item's own virtual operations, in table order -----------------
    virtual void on_add() {}
    virtual void on_delete() {}
    virtual ItemLobbyDoor* as_lobby_door() { return nullptr; }
    virtual ItemRestroomDoor* as_restroom_door() { return nullptr; }
    virtual ItemChair* as_chair() { return nullptr; }
    virtual ItemDiningChair* as_dining_chair() { return nullptr; }
    virtual ItemDiningTable* as_dining_table() { return nullptr; }
    virtual ItemStair* as_stair() { return nullptr; }
    virtual ItemWindowLight* as_window_light() { return nullptr; }
    virtual ItemSeatItem* as_seat_item() { return nullptr; }
    virtual ItemFood* as_food() { return nullptr; }
    virtual ItemBeverage* as_beverage() { return nullptr; }
    virtual ItemRecept* as_recept() { return nullptr; }
    virtual ItemFoodLift* as_food_lift() { return nullptr; }
    virtual ItemLight* as_light() { return nullptr; }
    virtual ItemIconArrow* as_icon_arrow() { return nullptr; }
    virtual ItemTV* as_tv() { return nullptr; }
    virtual ItemStage* as_stage() { return nullptr; }
    virtual ItemPerform* as_perform() { return nullptr; }
    // Frees every user slot whose unit is gone or marked removed.
    virtual void clear_stale_users();

    // ---- placement and use -------------------------------------------------
    void setup(i32 info_index, i32 dir, i32 x, i32 y);
    void get_height_range(float* lowest, float* highest);
    // Slot -1 asks for any slot.
    bool is_in_use(i32 slot);
    // A negative slot takes a random free one; the slot used or -1.
    i32 assign_user(i32 unit, i32 slot);
    void release_user(i32 unit);
    i32 find_user_slot(i32 unit) const;
    void get_placement(ItemPlacement* out);
    bool is_removing() const { return (flags & FLAG_REMOVING) != 0; }
    ItemInfo* get_info() const;
    // The type's placement code: 'W' wall, 'G' floor, 'O' on another item,
    // 'C'; 0 without a type.
    u8 placement_code() const;
    // The type's flags (ItemTypeFlag); 0 without a type.
    u8 type_flags() const;
    bool rect_within(i32 ax1, i32 ay1, i32 ax2, i32 ay2) const {
        return x1 >= ax1 && y1 >= ay1 && x2 <= ax2 && y2 <= ay2;
    }

    // ---- what the views call -----------------------------------------------
    void update_fade();
    void update_scene_effect();
    // True when update_fade and update_scene_effect would leave the item and
    // `actor` (its own) as they are: shown whole, not being removed, not of a
    // hidden type, an icon arrow already tinted, the actor's opacity whole
    // and not fading. The views ask it of every shown item every frame and
    // run the two only when it is false.
    bool effect_settled(const Actor& actor);
    // A marker's tint reaches its actor (part of the scene effect).
    void apply_tint();
    void update_particle();
    void apply_electricity_textures();
    void set_anim_name(const char* text);
    // The unit holding the item, or null (defined with the units).
    Unit* get_carrier();
    void play_action(i32 action, u32 start_time, i32 unused, i32 mode, Actor* on);
    // The item's actor in the views' actor list, or null.
    Actor* get_actor() const;

    ItemParticle particle_holder;
    i32 set_id = 0;
    i32 id = 0;
    i16 floor = 0;
    i16 room = 0;
    i16 item_class = 0;
    i16 type = 0;
    i16 info = 0;
    u8 direction = 0;
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i16 reserved_word = 0;
    float ground_height = 0;
    i32 actor = 0;
    i32 mark = 0;
    u32 reserved_value = 0;
    u8 alpha = kAlphaShown;
    i32 carrier_id = 0;
    u8 flags = 0;
    i16* user_slots = nullptr;
    i16 user_slot_count = 0;
    char anim_name[kAnimNameSize] = {};

protected:
    // The base part of save and load; subclasses append their own fields.
    i32 save_item(File& file);
    i32 load_item(File& file);
    // The part of a class that keeps no fields of its own: an empty block,
    // which the saved layout still has.
    static i32 save_empty_part(File& file);
    static i32 load_empty_part(File& file);

private:
    void free_user_slots();
};

// Every placed item of the game, by id.
class ItemArray {
public:
    static constexpr i32 kGrowStep = 500;

    ItemArray() = default;
    ~ItemArray();
    ItemArray(const ItemArray&) = delete;
    ItemArray& operator=(const ItemArray&) = delete;

    void init();
    void init_game() {}
    // A new, unplaced and unstored object of the class the info's class and
    // type call for; a plain Item for every other combination.
    static Item* create_item(i32 info_index);
    // A new item copied from the template and set up; its id.
    i32 add(const Item& tmpl);
    // The id must name an existing item.
    void del(i32 id);
    void clear();
    // Null for ids outside 1..size() and for freed ids.
    Item* get(i32 id) const;
    bool is_deleted(i32 id) const { return get(id) == nullptr; }
    i32 size() const { return array.count; }
    // Makes blocks for food items (dishes carried, set on tables and held)
    // ahead, until `n` wait or as many as are kept for a class.
    static void reserve_food_items(i32 n);

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

    // Moves on whenever a dining table or dining chair may have come to an
    // id (one made, the items loaded, the array cleared): an id a floor
    // lists may name a seat now, so the floors' seat indices built before
    // are built again.
    u32 seat_stamp() const { return seat_stamp_; }
    void note_new_seats() { ++seat_stamp_; }

private:
    DynArrayB array;
    u32 seat_stamp_ = 0;
};

extern ItemArray item_array;

// The animation set the item definition names; null for a static model.
AnimDef* item_anim_def(i32 info);

// The placement of the item of that id; a cleared record when there is none.
void get_item_placement(i32 item_id, ItemPlacement* out);
