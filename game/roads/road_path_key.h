#pragma once
// The key of a kind of road piece: its size and, for each of its four sides,
// which kind of road leaves it there. Sides are numbered 0 (edge y = 0),
// 1 (x = S), 2 (y = S) and 3 (x = 0); each side field holds one bit per side.
//
//   bits 0-3   road_sides         a two-way road of the piece's own size
//   bits 4-7   piece_size         1, 2 or 4 cells a side
//   bit 8      side_road          a smaller road joins a straight piece
//   bits 12-15 two_tile_sides     a 2x2 road joins a 4x4 piece
//   bits 16-19 one_way_in_sides   a one-lane 1x1 road enters
//   bits 20-23 one_way_out_sides  a one-lane 1x1 road leaves
#include "engine/base/types.h"

constexpr i32 ROAD_KEY_SIZE_1 = 0x10;
constexpr i32 ROAD_KEY_SIZE_2 = 0x20;
constexpr i32 ROAD_KEY_SIZE_4 = 0x40;
constexpr i32 ROAD_KEY_SIDE_ROAD = 0x100;
constexpr i32 ROAD_KEY_TWO_TILE_SHIFT = 12;
constexpr i32 ROAD_KEY_IN_SHIFT = 16;
constexpr i32 ROAD_KEY_OUT_SHIFT = 20;
constexpr i32 ROAD_CELL = 256;  // world units of one city cell

constexpr i32 road_key_road_sides(i32 key) { return key & 0xF; }
constexpr i32 road_key_two_tile_sides(i32 key) { return (key >> ROAD_KEY_TWO_TILE_SHIFT) & 0xF; }
constexpr i32 road_key_in_sides(i32 key) { return (key >> ROAD_KEY_IN_SHIFT) & 0xF; }
constexpr i32 road_key_out_sides(i32 key) { return (key >> ROAD_KEY_OUT_SHIFT) & 0xF; }

// Sides through which any road leaves the piece.
constexpr i32 road_key_sides_in_use(i32 key) {
    return road_key_road_sides(key) | road_key_two_tile_sides(key) | road_key_in_sides(key) | road_key_out_sides(key);
}

// Cells a side: 1 when bit 4 is set, else 2 when bit 5 is, else 4.
constexpr i32 road_key_cells(i32 key) { return key & ROAD_KEY_SIZE_1 ? 1 : key & ROAD_KEY_SIZE_2 ? 2 : 4; }

constexpr i32 road_side_bit(i32 side) { return 1 << (side & 3); }
constexpr i32 road_side_count(i32 sides) {
    return (sides & 1) + (sides >> 1 & 1) + (sides >> 2 & 1) + (sides >> 3 & 1);
}

// The key of the piece turned a quarter turn about its centre: side s
// becomes side s + 1 in every side field.
constexpr i32 road_key_turn(i32 key) {
    auto turn_field = [](i32 k, i32 shift) {
        const i32 sides = (k >> shift) & 0xF;
        const i32 turned = ((sides << 1) | (sides >> 3)) & 0xF;
        return (k & ~(0xF << shift)) | (turned << shift);
    };
    key = turn_field(key, 0);
    key = turn_field(key, ROAD_KEY_TWO_TILE_SHIFT);
    key = turn_field(key, ROAD_KEY_IN_SHIFT);
    return turn_field(key, ROAD_KEY_OUT_SHIFT);
}

constexpr i32 road_key_turned(i32 key, i32 quarter_turns) {
    for (i32 t = 0; t < (quarter_turns & 3); ++t) key = road_key_turn(key);
    return key;
}

// The quarter turns (0 to 3) that take `from` to `to`, or -1 when none does.
constexpr i32 road_key_turns_between(i32 from, i32 to) {
    for (i32 t = 0; t < 4; ++t, from = road_key_turn(from))
        if (from == to) return t;
    return -1;
}
