#pragma once
// Walker emitters: the spawn points of a city, where its residents wait and
// from which groups set out onto the pavements. The city map file makes them
// (and the city view's scene editing); each city keeps the ids of its
// emitters in its list of walker emitters. This file holds the record and its
// storage; what the people do at an emitter belongs to the visitors.
#include "engine/base/dyn_array.h"

class PathNode;

class WalkerEmitter {
public:
    enum Type : u8 { COMMERCIAL = 1, FACTORY = 2, SHOPPING = 3, RESIDENTIAL = 4, TOURIST = 5 };
    static constexpr i32 kDefaultWeight = 100;
    static constexpr i32 kWaitingGrowStep = 40;
    // The record's size in the system's layout: two ids, x, y, the type, the
    // weight, a reserved byte and the waiting list's array record.
    static constexpr i32 kRecordBytes = 2 + 2 + 4 + 4 + 1 + 4 + 1 + DynArray::kRecordBytes;
    static_assert(kRecordBytes == 50, "a walker emitter is 50 bytes");
    // Longest information text, with room for any weight.
    static constexpr i32 kInfoTextSize = 96;

    i16 emitter_id = 0;
    i16 city_id = 0;
    float x = 0;
    float y = 0;
    u8 emitter_type = RESIDENTIAL;
    i32 capacity_weight = kDefaultWeight;
    u8 reserved = 0;
    DynArray waiting;  // i32 visitor ids

    // The residents this emitter houses: the city's population in proportion
    // to this emitter's weight among all its city's emitters (0 for weight 0
    // or a weight sum of 0).
    i32 population_share() const;
    // The nearest pavement node within reach of the emitter, in its city's
    // scene; null without a scene or without such a node.
    PathNode* path_node() const;
    // What the city view shows for the emitter ("Walker Emitter ..."), cut
    // to the buffer's size.
    void info_text(char* buffer, i32 size) const;
};

class WalkerEmitterArray {
public:
    static constexpr i32 kGrowStep = 20;

    WalkerEmitterArray() { emitters.init(i32(sizeof(WalkerEmitter*)), kGrowStep, 0, 0); }
    ~WalkerEmitterArray() { deinit(); }
    WalkerEmitterArray(const WalkerEmitterArray&) = delete;
    WalkerEmitterArray& operator=(const WalkerEmitterArray&) = delete;

    void init() {}
    // A residential emitter of weight 100 with nobody waiting, at (x, y) in
    // the city, appended to the city's list; answers its id.
    i32 add(i32 city_id, float x, float y);
    // Takes the emitter out of its city's list and frees it with its list.
    void remove(i32 id);
    // Removes every emitter, the last first, and empties the array.
    void deinit();
    // The emitter of an id; null outside the array or for a removed one.
    WalkerEmitter* get(i32 id) const;
    i32 count() const { return emitters.count; }

    DynArrayB emitters;  // WalkerEmitter pointers
};

extern WalkerEmitterArray walker_emitter_array;
