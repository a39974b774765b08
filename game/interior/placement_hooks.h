#pragma once
// What the placement checks of a floor ask of the city view above them: the
// view's furniture and room modes hold the state the checks read (the set
// being placed, the room type shown, whether placing is charged) and keep
// the verdict the checks report for the placement status line. The city
// view fills these in (game/cityview/game_view_hooks.cpp), constant-
// initialised, as the world's view hooks (game/city/game_view_hooks.h).
#include "engine/base/types.h"

// Ratings of a verdict: the picture beside the status line's text.
constexpr i8 kPlaceBad = -1, kPlaceSoSo = 0, kPlaceGood = 1;

// One member of the set being placed: entry 0 the reference, entries
// 1..count its members.
struct PendingSetEntry {
    i16 info;
    i16 x, y;
    u8 direction;
};
constexpr i32 kPendingSetEntries = 9;

// The set being placed, as the city view holds it.
struct PendingSet {
    bool active = false;
    i16 count = 0;
    const PendingSetEntry* entries = nullptr;
};

struct PlacementHooks {
    // Records the verdict of a check (while the mode handler of the tick
    // runs and recording is on); the last one wins.
    void (*set_place_error)(const char* text, i8 code);
    // The recorded verdict's text (empty: none).
    const char* (*place_error_text)();
    // Whether verdicts are recorded, and switching that.
    u8 (*place_error_recording)();
    void (*set_place_error_recording)(u8 recording);
    // The room type the room modes show and place.
    i16 (*room_type_shown)();
    // Whether what is placed now is paid for: only the building and
    // furnishing modes charge, and a lesson of the tutorial places for free.
    bool (*placement_charged)();
    PendingSet (*pending_set)();
};

extern const PlacementHooks placement_hooks;
