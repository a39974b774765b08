#pragma once
// ActorList: the actors a view or a panel creates, owned, at positions that
// stay stable while actors come and go (a freed position is reused by the
// next actor), so that an owner can remember an actor by its position.
// ModelHolder: exactly one actor with its definition and animation
// definition, restyled to be drawn blended over the screen.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class Actor;
class ActorDef;

class ActorList {
public:
    static constexpr i32 kGrowStep = 100;

    ActorList();
    ~ActorList();
    ActorList(const ActorList&) = delete;
    ActorList& operator=(const ActorList&) = delete;

    // A new actor of the loaded definition; its 1-based position.
    i32 add(ActorDef* def);
    // Positions outside the list and empty slots are left alone.
    void remove(i32 k);
    void clear();
    i32 count() const { return slots.count; }
    // The actor at 1-based position k, or null.
    Actor* get(i32 k) const;

private:
    DynArrayB slots;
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
