#pragma once
// Stages and the performance groups a restaurant hires to play on them. A
// group hired from the PERFG table keeps its daily show hours within the
// restaurant's longest opening hours; during them its stage carries the
// group's show props, the group is paid by the hour and lifts the
// restaurant's performance rating, and its performers come out to play;
// outside them the stage carries the other props, the performers leave and
// the lights go down. A stage takes a group only when its item suits the
// group's stage type, and only a group of its own restaurant.
#include "engine/base/dyn_array.h"
#include "game/interior/item.h"
#include "platform/d3d9types.h"

class Firm;
class Floor;
class PerformGroup;
class Unit;
struct UnitAppearance;

class ItemStage : public Item {
public:
    static constexpr i32 kPropGrowStep = 5;

    ItemStage() { props.init(i32(sizeof(i16)), kPropGrowStep, 0); }

    ItemStage* as_stage() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    // Releases a group already there first; takes the new one only when
    // the stage suits its type.
    void assign_perform_group(i32 group_id);
    void release_perform_group();
    PerformGroup* get_perform_group() const;
    // The props of the group's rows whose flag fits the clock (show or not).
    void place_group_items(bool no_fade);
    void remove_group_items(bool immediate);
    // The cell in the middle of the stage's footprint.
    void get_centre(i32* x, i32* y) const;
    // Where a row (a PERFGUNI performer, a PERFGITM prop) stands, turned
    // with the stage: cell, height above the floor and direction.
    void get_performer_spot(i32 row, i32* x, i32* y, i32* z, i32* dir) const;
    void get_item_spot(i32 row, i32* x, i32* y, i32* z, i32* dir) const;

    i32 group = 0;
    DynArray props;               // i16 ids of the items placed for the group
    bool props_for_show = false;  // the props placed are those of the show
};

class ItemPerform : public Item {
public:
    ItemPerform* as_perform() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;
    ItemStage* get_stage() const;

    i32 stage_id = 0;
    i32 row = 0;  // PERFGITM row it was placed from
};

class PerformGroup {
public:
    static constexpr u8 FLAG_SHOW_TIME = 1, FLAG_PERFORMERS = 2;
    static constexpr i32 kPerformerGrowStep = 5;

    PerformGroup() { performers.init(i32(sizeof(i16)), kPerformerGrowStep, 0); }
    PerformGroup(const PerformGroup&) = delete;
    PerformGroup& operator=(const PerformGroup&) = delete;

    void init(i32 row, i16 firm_id);
    // Minutes of the day; -1 keeps the current value. Clamped into the
    // restaurants' longest hours, at least an hour long.
    void set_schedule(float start, float end);
    bool is_show_time() const;
    Firm* get_firm() const;
    ItemStage* get_stage() const;
    void set_stage(i32 stage_item);
    void release_stage();
    // The show step, run each tick while the restaurant is open.
    void process();
    // The performers are units: making, finding and removing them is
    // defined with the units (stage_performers.cpp).
    // One performer per PERFGUNI row of the group type, on its spot.
    void spawn_performers();
    // A performer of the PERFGUNI row on the floor's cell, listed with the
    // group; its unit id, 0 when none was made.
    i16 add_performer(Floor* on, i32 x, i32 y, const UnitAppearance& look, i32 member_row);
    Unit* get_performer(i32 n) const;
    void remove_performer(i32 n);
    void remove_all_performers();
    void release_performers();
    void update_flags();
    // The hourly fee while the show runs: at most one charge an hour.
    void charge();
    void update_lights();
    void lights_on();
    void lights_off();
    // The stage actor's place in the world; false without a stage or actor.
    bool get_stage_position(D3DVECTOR* out) const;
    // The show sound: a group type with a sound, in its hours, on a drawn stage.
    bool needs_sound() const;
    void start_sound();
    // Clears a voice that stopped or went to another sound.
    bool is_sound_playing();
    void stop_sound();

    i16 id = 0;
    i16 group_type = 0;  // PERFG row
    i16 firm = 0;
    i16 stage = 0;
    float fee = 0;
    float rating = 0;
    u8 flags = 0;
    float show_start = 0, show_end = 0;
    i32 last_charge_day = 0;
    float last_charge_minute = 0;
    float accrued_fee = 0;
    i32 sound_voice = 0;
    DynArray performers;  // i16 unit ids
};

class PerformGroupArray {
public:
    static constexpr i32 kGrowStep = 20;

    PerformGroupArray() { array.init(i32(sizeof(PerformGroup*)), kGrowStep, 0, 0); }
    ~PerformGroupArray() { clear(); }
    PerformGroupArray(const PerformGroupArray&) = delete;
    PerformGroupArray& operator=(const PerformGroupArray&) = delete;

    void init_game() {}
    // A group of the PERFG row hired by the firm occupier; 0 when the
    // occupier is no firm.
    i32 add(i32 row, i16 occupier_id);
    void del(i32 id);
    void clear();
    PerformGroup* get(i32 id) const;
    i32 size() const { return array.count; }

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
};

extern PerformGroupArray perform_group_array;
