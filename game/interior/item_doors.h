#pragma once
// The items that connect the parts of a restaurant and control who passes:
// the lobby door that pedestrians enter by, the restroom doors that count
// the people behind them, the stairs, the food lifts that link one lift
// item per floor, and the reception desk.
#include "engine/base/dyn_array.h"
#include "game/interior/item.h"

class AnimDef;
class Plane;
class Walker;

class ItemLobbyDoor : public Item {
public:
    enum State : u8 { CLOSED = 0, OPENING = 1, OPEN = 2, CLOSING = 3 };
    static constexpr i32 kWalkerGrowStep = 10;
    // How deep the strip in front of the door reaches, in cells.
    static constexpr i32 kOutsideDepth = 8;

    ItemLobbyDoor();
    ~ItemLobbyDoor() override { walkers.release(); }

    i32 save(File& file) override;
    i32 load(File& file) override;
    void on_add() override;
    void on_delete() override { walkers.clear(false); }
    ItemLobbyDoor* as_lobby_door() override { return this; }
    void clear_stale_users() override { Item::clear_stale_users(); }

    // One step of the door's state machine, run by the firm's tick.
    void process();
    i32 open();
    i32 close();
    Walker* get_walker(i32 n);
    AnimDef* get_anim_def();
    // The length of the animation of the state's action; 0 without an actor.
    u32 anim_length(i32 for_state);
    bool is_state_done();
    void random_outside_cell(i32* x, i32* y);

    u8 state = CLOSED;
    u32 state_time = 0;
    DynArray walkers;  // of i32 walker ids

private:
    void start_state_animation();
};

class ItemRestroomDoor : public Item {
public:
    i32 save(File& file) override;
    i32 load(File& file) override;
    ItemRestroomDoor* as_restroom_door() override { return this; }
    void clear_stale_users() override;

    i32 enter() { return ++occupants; }
    void leave() { --occupants; }

    i16 occupants = 0;
};

class ItemStair : public Item {
public:
    i32 save(File& file) override { return save_item(file) && save_empty_part(file) ? 1 : 0; }
    i32 load(File& file) override { return load_item(file) && load_empty_part(file) ? 1 : 0; }
    ItemStair* as_stair() override { return this; }
    void clear_stale_users() override { Item::clear_stale_users(); }
};

class ItemFoodLift : public Item {
public:
    i32 save(File& file) override;
    i32 load(File& file) override;
    ItemFoodLift* as_food_lift() override { return this; }
    // Dresses the lift's mesh in the wall texture of its room or floor.
    void apply_wall_texture(Plane* mesh);

    i16 food_lift_id = 0;
};

class ItemRecept : public Item {
public:
    i32 save(File& file) override { return save_item(file) && save_empty_part(file) ? 1 : 0; }
    i32 load(File& file) override { return load_item(file) && load_empty_part(file) ? 1 : 0; }
    ItemRecept* as_recept() override { return this; }
    i32 get_user(i32 slot) const { return slot >= 0 && slot < user_slot_count ? user_slots[slot] : 0; }
    // The slot a guest may take: 0 while it is free, else -1; -1 too for a
    // desk being removed.
    i32 pick_free_slot();
};

// Door states name their animations through these actions.
i32 lobby_door_action(i32 state);
