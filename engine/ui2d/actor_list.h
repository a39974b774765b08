#pragma once
// ActorList: the actors a view or a panel creates, owned, at positions that
// stay stable while actors come and go (a freed position is reused by the
// next actor), so that an owner can remember an actor by its position.
// ModelHolder: exactly one actor with its definition and animation
// definition, restyled to be drawn blended over the screen.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/scene/plane_room.h"

class Actor;
class ActorDef;

class ActorList {
public:
    static constexpr i32 kGrowStep = 100;

    ActorList();
    ~ActorList();
    ActorList(const ActorList&) = delete;
    ActorList& operator=(const ActorList&) = delete;

    // Actors kept for reuse at most; one more is freed. A city's street
    // brings people of some dozens of looks (a body and a head each) in and
    // out of view, and a restaurant its guests, their dishes and the cars
    // outside: the sandbox's Rome keeps about 240 at its busiest, and with
    // room for 256 it freed some two hundred a day and built them again.
    static constexpr i32 kMaxSpares = 512;

    // Where add() took its last actor from.
    enum Origin : u8 { BUILT = 0, KEPT = 1, REBUILT = 2 };

    // A new actor of the loaded definition; its 1-based position. A kept
    // actor of the definition is taken first; else, for a definition with a
    // model, the kept actor of another one whose storage fits it best is
    // rebuilt as this one (as new as a built one, but in storage already
    // made; an array too small grows to the room of every look of the same
    // model kind kept or rebuilt here, so each kept actor grows once, not
    // once per larger look); else one is built.
    i32 add(ActorDef* def);
    // A new actor of the definition built, the kept ones passed over: a
    // reserve that wants so many kept actors of a kind makes them so.
    i32 add_built(ActorDef* def);
    // KEPT: the actor is the kept one of its definition as its last owner
    // left it (its mesh copy's own arrays made, sorted and uploaded).
    Origin last_origin() const { return origin; }
    // Positions outside the list and empty slots are left alone. With
    // `keep` (or on a list that keeps all it removes), an actor that can be
    // reused is kept for the next one of its definition (or, when none of
    // its own is kept, of another) rather than freed (people who come and
    // go).
    void remove(i32 k, bool keep = false);
    // Counts every actor taken out of any list (removed, cleared or the list
    // destroyed): a pass that found its actors in place may trust them
    // while the count stands.
    static u32 removals() { return removed_count; }
    // A panel's figure list: every actor removed is kept for the next figure
    // of its look, so that showing someone again builds nothing.
    void keep_removed(bool on) { keeps_removed = on; }
    // Frees the kept actors: before their definitions go.
    void drop_spares();
    void clear();
    i32 spare_count() const { return spares; }
    // The kept actors that would take an actor of `def` (with a model)
    // without growing.
    i32 spares_holding(const ActorDef* def) const;
    // The kept actors last of a model of this kind (Actor::KIND_*), in any
    // of its rooms.
    i32 spares_of_kind(u8 kind) const;
    // The kept actors last of a look kept in the same room as `def`'s (with
    // a model): its model kind's, or the kind's room apart.
    i32 spares_in_room_of(const ActorDef* def) const;
    // Makes the room of `def`'s look (with a model) part of what every kept
    // actor of its room is made up to, before any actor of it was kept or
    // rebuilt here.
    void take_in_look(const ActorDef* def);
    // Makes every kept actor up to the room of its kind now (storage and
    // device buffers of each vertex kind), so that none grows when it is
    // taken for a look of that kind.
    void stock_spares();
    // Makes the actor at position k, held now and kept when its owner is
    // done with it, up to that room as well: one built before the room was
    // known (a city's first frame builds the people, guests and dishes it
    // shows before the street's reserve) would otherwise grow when first
    // taken back, in the middle of a day. Nothing on a panel's figure list
    // or before the list has a room.
    void stock_held(i32 k);
    // Positions for `n` actors more than the list spans now, and free-list
    // room for as many removed at once: a reserve made in rounds smaller
    // than what it may hold at once would otherwise grow them later.
    void reserve_positions(i32 n);
    i32 count() const { return slots.count; }
    // The actor at 1-based position k, or null.
    Actor* get(i32 k) const;

private:
    DynArrayB slots;
    Actor* spare[kMaxSpares] = {};
    i32 spares = 0;
    bool keeps_removed = false;
    Origin origin = BUILT;
    static inline u32 removed_count = 0;
    // The room of every look this list has kept or rebuilt an actor of, by
    // model kind: a person's head is kept in a head's storage, not in that of
    // a skinned body of eight times its vertices and its bones; and a look
    // kept apart (ActorDef::kept_apart) in its kind's room apart, not in
    // that of a car five times its size.
    static constexpr i32 kKinds = 3;
    PlaneRoom kept_looks[2 * kKinds];
    static i32 room_index(const ActorDef* def);
    PlaneRoom& room_of_kind(u8 kind) { return kept_looks[kind < kKinds ? kind : 0]; }
    // The look's room, for a definition with a model.
    PlaneRoom& room_of(const ActorDef* def) { return kept_looks[room_index(def)]; }
    // The room of the look an actor is (its kind's without a model).
    PlaneRoom& room_of_actor(const Actor* actor);
    Actor* build(ActorDef* def);
};

class ModelHolder {
public:
    ModelHolder() = default;
    ~ModelHolder() { free(); }
    ModelHolder(const ModelHolder&) = delete;
    ModelHolder& operator=(const ModelHolder&) = delete;

    void adopt(Actor* built);
    // Builds a new actor from "MODEL\<model>" and, with an animation name,
    // "ANIM\<animation>" (then the model is skinned).
    void load(const char* model, const char* animation);
    void free();

    Actor* actor = nullptr;
};
