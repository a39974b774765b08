#pragma once
// The two kinds of company and the game's company array. The player's
// company (`Group`, class 1) adds which ingredients and staff the player may
// take and a training factor; a computer company (`GroupAI`, class 3) adds
// nothing, its restaurants being run by their scripts. Company ids are
// 1-based positions in `group_array`.
#include "engine/base/dyn_array.h"
#include "game/business/group_base.h"

class Group : public GroupBase {
public:
    Group() = default;
    ~Group() override { deinit_class_data(); }

    void init_class_data() override;
    void deinit_class_data() override;
    Group* as_group() override { return this; }

    bool is_ingredient_available(i32 id) const;
    void make_ingredient_available(i32 id);
    bool is_staff_available(i32 n) const;
    void make_staff_available(i32 n);

    u8* ingredient_flags = nullptr;
    i32 ingredient_flag_count = 0;  // entries, entry 0 unused
    u8* staff_flags = nullptr;
    i32 staff_flag_count = 0;
    float training_factor = 1.0f;
    // Set by the campaign's scripts: the exterior upgrade list then offers
    // every item, whatever the restaurant's stars.
    u8 all_upgrade_items_enabled = 0;
};

class GroupAI : public GroupBase {
public:
    GroupAI* as_group_ai() override { return this; }
};

class GroupArray {
public:
    GroupArray();
    ~GroupArray() { clear(); }
    GroupArray(const GroupArray&) = delete;
    GroupArray& operator=(const GroupArray&) = delete;

    // Class 1 makes a player's company, 3 a computer company, others none.
    static GroupBase* create(i32 class_code);
    // 0, adding nothing, for a class other than 1 or 3.
    i16 add(i32 class_code, const char* name, const char* short_text, const u8 colour[4]);
    void del(i32 id);
    void clear();

    // Null outside 1..count and for a freed slot.
    GroupBase* get(i32 id) const;
    Group* player() const;
    i32 count() const { return groups.count; }

    void next_day(i32 n);
    void next_month();
    void next_year();

    DynArrayB groups;
};

extern GroupArray group_array;
