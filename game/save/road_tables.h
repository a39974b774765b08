#pragma once
// The field tables of what stands or drives in the streets as a saved game
// keeps it: the walker emitter's 18 bytes of fields, the traffic light's
// state byte, the street light's
// 42-byte block, and the car's record, which is written as fifteen blocks
// after its object block (the fourth the 100-byte curve it drives along).
// The car's blocks are laid one after the other in one image, described by
// one table; `kCarBlocks` cuts the image into the blocks the file holds.
// The emitters' section, StreetLight, TrafficLight2, Car2 and the car array's count block
// save and load through these tables and nothing else.
#include "game/city/walker_emitter.h"
#include "game/roads/car2.h"
#include "game/roads/car_curve.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "game/save/save_fields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace road_tables {

// The emitter's 18 bytes of fields; its list of waiting visitors follows.
constexpr i32 kEmitterBytes = 18;
inline constexpr SaveField kEmitter[] = {
    SAVE_FIELD(0, WalkerEmitter, emitter_id),
    SAVE_FIELD(2, WalkerEmitter, city_id),
    SAVE_FIELD(4, WalkerEmitter, x),
    SAVE_FIELD(8, WalkerEmitter, y),
    SAVE_FIELD(12, WalkerEmitter, emitter_type),
    SAVE_FIELD(13, WalkerEmitter, capacity_weight),
    SAVE_FIELD(17, WalkerEmitter, reserved),
};
static_assert(fields_fit(kEmitter, kEmitterBytes));

// The traffic light's state byte after its object block.
constexpr i32 kTrafficLightBytes = 1;
inline constexpr SaveField kTrafficLight[] = {SAVE_FIELD(0, TrafficLight2, state)};
static_assert(fields_fit(kTrafficLight, kTrafficLightBytes));

constexpr i32 kStreetLightBytes = StreetLight::kOwnBlockBytes;
inline constexpr SaveField kStreetLight[] = {
    SAVE_FIELD(0, StreetLight, id),
    SAVE_FIELD(4, StreetLight, city_id),
    SAVE_FIELD(6, StreetLight, x),
    SAVE_FIELD(10, StreetLight, y),
    SAVE_FIELD(14, StreetLight, z),
    SAVE_FIELD(18, StreetLight, light_type),
    // The lamp's and the glow's actors belong to the view that shows them.
    SAVE_ZERO(20, 4),
    SAVE_FIELD(24, StreetLight, changed),
    SAVE_FIELD(25, StreetLight, lit),
    SAVE_ZERO(26, 4),
    SAVE_FIELD(30, StreetLight, glow_colour),
    SAVE_FIELD(34, StreetLight, glow_value),
    SAVE_FIELD(38, StreetLight, heading),
};
static_assert(fields_fit(kStreetLight, kStreetLightBytes));

// Twelve vectors of three floats, then the four flags.
constexpr i32 kCarCurveBytes = CarCurve::kRecordSize;
inline constexpr SaveField kCarCurve[] = {
    SAVE_RECORDS(0, CarCurve, points, kVector, kVectorBytes),
    SAVE_RECORDS(48, CarCurve, tangents, kVector, kVectorBytes),
    SAVE_FIELD(96, CarCurve, set),
};
static_assert(fields_fit(kCarCurve, kCarCurveBytes));

// The lengths of the car's blocks after its object block, in order; the
// last holds the speed and the run-time state after it.
inline constexpr i32 kCarBlocks[] = {4, 16, 12, kCarCurveBytes, 4, 4, 4, 4, 1, 4, 4, 1, 4, 4, 4 + Car2::kRunStateSize};
constexpr i32 kCarBytes = Car2::kRecordSize - Object::SAVE_BLOCK_SIZE;
constexpr i32 kCarCurveAt = 32;
inline constexpr SaveField kCar[] = {
    SAVE_FIELD(0, Car2, initialised),
    SAVE_FIELD(4, Car2, nodes),
    SAVE_FIELD(20, Car2, links),
    // The curve is held apart; its own table fills these bytes.
    SAVE_ZERO(kCarCurveAt, kCarCurveBytes),
    SAVE_FIELD(132, Car2, hidden_since),
    SAVE_FIELD(136, Car2, model),
    SAVE_FIELD(140, Car2, car_id),
    SAVE_FIELD(144, Car2, city_id),
    SAVE_FIELD(148, Car2, leaving),
    SAVE_FIELD(149, Car2, last_process),
    SAVE_FIELD(153, Car2, saved_road_id),
    SAVE_FIELD(157, Car2, on_link),
    SAVE_FIELD(158, Car2, distance),
    SAVE_FIELD(162, Car2, link_length),
    SAVE_FIELD(166, Car2, speed),
    SAVE_FIELD(170, Car2, saved_run_flags),
    SAVE_FIELD(171, Car2, gave_up),
    SAVE_FIELD(172, Car2, saved_drawn_age),
    SAVE_FIELD(176, Car2, wait_start),
};
static_assert(fields_fit(kCar, kCarBytes));

// The car array's count block: the slot count, then the pacing of additions
// and removals (a flags byte, `pending`, and the ages of the last removal and
// the last addition), which an older record lacks and reads as zero.
struct CarArrayHead {
    i32 count;
    u8 flags;
    i32 pending;
    u32 removal_age;
    u32 addition_age;
};
constexpr i32 kCarArrayHeadBytes = 17;
inline constexpr SaveField kCarArrayHead[] = {
    SAVE_FIELD(0, CarArrayHead, count),         SAVE_FIELD(4, CarArrayHead, flags),
    SAVE_FIELD(5, CarArrayHead, pending),       SAVE_FIELD(9, CarArrayHead, removal_age),
    SAVE_FIELD(13, CarArrayHead, addition_age),
};
static_assert(fields_fit(kCarArrayHead, kCarArrayHeadBytes));

constexpr i32 blocks_bytes() {
    i32 sum = 0;
    for (i32 n : kCarBlocks) sum += n;
    return sum;
}
static_assert(blocks_bytes() == kCarBytes, "the car's blocks cover its image");

}  // namespace road_tables

#pragma GCC diagnostic pop
