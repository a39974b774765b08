#pragma once
// The animation table ANIMATE: each record names a main animation file and
// up to 25 further files under ANIM\, which together form one animation set
// (an AnimDef) loaded on first use and then kept. Units, items and views
// reach a set by record number or by a file's name. Beside it, the fixed
// tables that turn an action code and the kind of the object an actor shows
// into the name of the animation to play.
#include "engine/base/types.h"

class AnimDef;
class Actor;

constexpr i32 ANIM_FILE_COUNT = 25;
constexpr i32 ANIM_NAME_LEN = 20;
constexpr i32 ANIM_FILE_NAME_LEN = 19;  // further file names keep their first 19 characters

enum AnimSetKind : i16 { ANIM_SET_OTHER = 0, ANIM_SET_GENERAL = 1, ANIM_SET_ITEM = 2, ANIM_SET_UNIT = 3 };

struct AnimationInfo {
    i16 kind;
    i16 number;      // 1-based place among the records kept
    i16 name_count;  // non-blank file-name columns, filled from the first
    u8 keep_loaded;  // spares the main set from release_set
    char name[ANIM_NAME_LEN + 1];
    char* file_names[ANIM_FILE_COUNT + 1];  // 1..25, each a block of its own; null when blank
    AnimDef* set;                           // owned; null until first use
    u32* use_stamps;                        // name_count + 1 entries, null until first use

    // Loads the main file with every further file (k = 0) or further file k.
    void load_set(i16 k);
    // The set itself (k = 0) or its part k.
    AnimDef* get_set(i16 k);
    void stamp_use(i16 k);
    void unload(i16) {}  // sets stay loaded until the table goes
    void release_set(i16 k);
};

class AnimationRes {
public:
    // ANIMATE field layout (offset, width).
    static constexpr i32 kKindAt = 0, kKindWidth = 8;
    static constexpr i32 kNameAt = 8;
    static constexpr i32 kCustomAt = 28, kKeepAt = 29;
    static constexpr i32 kFilesAt = 50;
    static constexpr i32 kSourceSize = kFilesAt + ANIM_FILE_COUNT * ANIM_NAME_LEN;

    AnimationRes() = default;
    ~AnimationRes() { deinit(); }
    AnimationRes(const AnimationRes&) = delete;
    AnimationRes& operator=(const AnimationRes&) = delete;

    void init();
    void deinit();
    void load();
    void process() {}

    // The set of record n with every file loaded; n outside 1..count is fatal.
    AnimDef* operator()(i32 n);
    // First record whose set name or one of whose file names equals the name
    // ignoring case; 0 when none. Loads nothing.
    i32 find_record(const char* name) const;
    // The set holding the animation file of that name (outputs untouched when
    // none); with load 1 a named file not loaded yet is loaded.
    AnimDef* find(const char* name, i16* record, i16* index, u8 load);

    AnimationInfo* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }

    i32 count = 0;
    AnimationInfo* records = nullptr;
    u8 loaded = 0;
};

extern AnimationRes animation_res;

// Row counts of the action-name tables.
constexpr i32 PERSON_ACTION_COUNT = 509;
constexpr i32 ITEM_ACTION_COUNT = 42;
constexpr i32 MENU_ACTION_COUNT = 2;
constexpr i32 LOOSE_ACTION_COUNT = 7;
constexpr i32 PEDESTRIAN_ACTION_COUNT = 128;
// Item action 41 plays the item's own animation name; 502 and 503 the unit's
// current sequence entry.
constexpr i32 ITEM_OWN_ANIMATION_ACTION = 41;
constexpr i32 UNIT_SEQUENCE_ACTION = 502, UNIT_STOP_ACTION = 503;

// Kinds of the world object an actor shows, as far as action names go.
enum ActionObjectKind : i32 {
    ACTION_KIND_NONE = 0,
    ACTION_KIND_LOOSE = -1,
    ACTION_KIND_ITEM = 1,
    ACTION_KIND_UNIT = 10,
    ACTION_KIND_MENU_A = 12,
    ACTION_KIND_MENU_B = 13,
    ACTION_KIND_ITEM_PREVIEW = 21,
    ACTION_KIND_PERSON_A = 22,
    ACTION_KIND_PERSON_B = 23,
    ACTION_KIND_PEDESTRIAN = 38,
};

extern const char* const person_action_names[PERSON_ACTION_COUNT];

// The name of the animation for an action code of an actor whose world
// object has the given kind; the text lies in a constant table (or in the
// world object) and is never freed.
const char* get_action_anim_name(i32 code, i32 kind, Actor* actor, AnimDef* set);

// Actions (= unit animation numbers) the engine itself names.
enum ActionId : i32 {
    ACTION_IDLE = 0,
    ACTION_WALK = 11,
    ACTION_STOP = 18,
    ACTION_TURN = 20,
    ACTION_SIT_WAIT = 30,
    ACTION_SIT_IDLE = 32,
    ACTION_FREE_CELL = 34,
    // The first action of each way over the stairs.
    ACTION_STAIR_UP = 42,
    ACTION_STAIR_DOWN = 49,
    ACTION_STAIR_UP_SPECIAL = 56,
    ACTION_STAIR_DOWN_SPECIAL = 63,
    ACTION_CLIP = 502,
    ACTION_CLIP_STOP = 503,
    ACTION_TEMP = 506,
    ACTION_TEMP_2 = 507,
    ACTION_TEMP_3 = 508,
};
// Actions whose rules the engine knows; ids past the last are refused orders.
constexpr i32 kLastRuledAction = 508;
