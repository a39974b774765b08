#pragma once
// Performance groups a restaurant can hire: their types (PERFGTYP), the
// groups (PERFG) with their fee, rating, stage and show sound, and per group
// its performers (PERFGUNI) and the props it puts on the stage (PERFGITM).
// Rows are numbered in table order; a performer or prop row belongs to every
// group of its group code.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct PerfGroupType {
    i16 index;
    char code[9];
    char name[33];
};

struct PerfGroup {
    i16 type;
    i16 index;
    char code[9];
    char name[33];
    float fee;  // per show hour, times 30
    float rating;
    i16 stage_type;  // the item type of the stage it needs
    i16 city;
    i16 sound;
    DynArray performers;  // PerfGroupUnit*, table order
    DynArray props;       // PerfGroupItem*, table order
};

struct PerfGroupUnit {
    i16 index;
    i16 unique_model, head_model, body_model;
    i16 x, y, z;  // from the stage centre
    u8 direction;
    i16 sequence;
};

struct PerfGroupItem {
    i16 index;
    i16 item;
    i16 x, y, z;
    u8 direction;
    u8 outside_show;  // stands on the stage outside the show hours
    u8 in_show;       // stands there during the show
};

class PerfGRes {
public:
    PerfGRes() = default;
    ~PerfGRes() { deinit(); }
    PerfGRes(const PerfGRes&) = delete;
    PerfGRes& operator=(const PerfGRes&) = delete;

    void load();
    void deinit();
    PerfGroupType* get_type(i32 n) const { return n >= 1 && n <= type_count ? &types[n - 1] : nullptr; }
    PerfGroup* get_group(i32 n) const { return n >= 1 && n <= group_count ? &groups[n - 1] : nullptr; }
    PerfGroupUnit* get_unit(i32 n) const { return n >= 1 && n <= unit_count ? &units[n - 1] : nullptr; }
    PerfGroupItem* get_item(i32 n) const { return n >= 1 && n <= item_count ? &items[n - 1] : nullptr; }
    // Exact codes; 0 when none.
    i32 find_type(const char* code) const;
    i32 find_group(const char* code) const;
    // The n-th performer or prop of a group; null outside 1..count.
    static PerfGroupUnit* get_group_unit(const PerfGroup& group, i32 n);
    static PerfGroupItem* get_group_item(const PerfGroup& group, i32 n);

    i32 type_count = 0, group_count = 0, unit_count = 0, item_count = 0;
    PerfGroupType* types = nullptr;
    PerfGroup* groups = nullptr;
    PerfGroupUnit* units = nullptr;
    PerfGroupItem* items = nullptr;
    u8 loaded = 0;

private:
    void load_types();
    void load_groups();
    void load_units();
    void load_items();
    // A performer or prop row joins the list of every group of its code.
    void attach(const char* code, DynArray PerfGroup::*list, void* row);
};

// 'N' 0, 'E' 2, 'S' 4, 'W' 6; any other letter (lower case too) 0.
u8 perform_direction(char letter);

extern PerfGRes perform_group_res;
