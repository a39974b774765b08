#pragma once
// The event registry: the things in the world that call for the player's
// attention (a restaurant's message, or a unit an event script marks). It
// stays sorted by city, firm, message and unit so that the control bar's
// notice button visits one city's and one restaurant's entries together.
// It is active between entering and leaving the city view.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "engine/base/types.h"

constexpr i32 EVENT_TYPE_MESSAGE = 1;
constexpr i32 EVENT_TYPE_UNIT = 2;

#pragma pack(push, 1)
struct EventRecord {
    i16 message_id;
    i16 unit_id;

    // The firm of the message or of the unit, and that firm's city.
    i16 firm_id() const;
    i16 city_id() const;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 4, "an event record is 4 bytes");

class EventRegistry {
public:
    static constexpr i32 kGrowStep = 40;

    EventRegistry() = default;
    ~EventRegistry() { deinit(); }
    EventRegistry(const EventRegistry&) = delete;
    EventRegistry& operator=(const EventRegistry&) = delete;

    void init();
    void deinit();
    EventRecord* add(i16 id, i32 type);
    i32 find(i16 id, i32 type) const;
    void remove(i16 id, i32 type);
    void delete_at(i32 index);
    EventRecord* get(i32 index) const;
    i32 count() const { return records.count; }
    void sort();

    u8 active = 0;
    DynArray records;  // of EventRecord*, 1-based
    // Blocks of removed records, for the next ones: a scripted event adds a
    // record and removes it once it has passed.
    KeptBlocks spare{i32(sizeof(EventRecord))};
};

extern EventRegistry event_registry;
