#pragma once
// Everyone who can work in a restaurant, hired or not: first the people of
// the game set's STAFF table (the named staff, among them special chefs with
// whole-body models of their own), then the job candidates generated for the
// player's cities (staff_candidates.cpp). One 160-byte `StaffInfo` per
// person; a staff unit is made from a record's id, the staff panels list the
// free records as the job market, and saved games keep generated records
// whole. The records move when the table grows, so callers keep ids, never
// record addresses, across a refresh.
#include "engine/base/types.h"

class Firm;

#pragma pack(push, 1)
struct StaffRecipe {
    i16 recipe;  // recipe definition, 0 for an empty slot
    float skill;
};

struct StaffInfo {
    static constexpr i32 kRecipeSlots = 15;
    static constexpr i32 kNameLen = 32;

    i16 id;
    i16 job;         // unit type
    i16 employer;    // unit id, 0 free
    i16 head_model;  // 0: the body is a whole-body (unique) model
    i16 body_model;
    i16 first_name, last_name;  // NAME records
    char full_name[kNameLen];
    u8 listed;  // 'Y'/'y' from the table, 1 generated, 0 not for hire
    u8 age;
    char gender;  // 'M' male
    i32 salary;   // -1 for a chef made with a fixed cuisine class
    i16 skill;
    i16 special;  // 1..9 special people of the table
    i16 reputation;
    i16 instinct;
    StaffRecipe recipes[kRecipeSlots];
    float generated_at;
    u8 active;  // on the job market
    i16 city;
    i16 cuisine_class;

    void clear();
    bool is_available() const { return employer == 0 && active; }
    i16 get_employer() const { return employer; }
    bool is_generated() const;
    // The record's skill for a cuisine class and type from its recipe slots.
    float get_cuisine_skill(i32 cuisine_class, i32 cuisine_type) const;

    // Candidate generation (staff_candidates.cpp).
    void generate(i16 new_job, i16 new_city, i16 new_class, i16 new_id);
    // False when no look or name could be drawn: the record stays cleared.
    bool generate_chef(i16 main_class);
    bool generate_staff(i16 new_job);
};
static_assert(sizeof(StaffInfo) == 160, "a staff record is 160 bytes, as saved games keep it");

struct StaffNamePair {
    i16 first_name, last_name;
};
#pragma pack(pop)

class StaffRes {
public:
    static constexpr const char* kTable = "STAFF";
    // Character positions of the STAFF record's fields.
    static constexpr i32 kJobAt = 0, kJobWidth = 8, kHeadAt = 8, kBodyAt = 28, kModelWidth = 20, kFirstAt = 48,
                         kLastAt = 63, kNameWidth = 15, kListedAt = 78, kAgeAt = 79, kAgeWidth = 3, kGenderAt = 82,
                         kSalaryAt = 83, kSalaryWidth = 6, kSkillAt = 89, kSkillWidth = 3, kSpecialAt = 92,
                         kReputationAt = 93, kInstinctAt = 96, kFigureWidth = 3, kRecipeAt = 99, kRecipeStride = 11,
                         kRecipeWidth = 8, kRecipeSkillAt = 107, kRecipeSkillWidth = 3;
    static constexpr i32 kSourceSize = kRecipeAt + StaffInfo::kRecipeSlots * kRecipeStride;

    StaffRes() = default;
    ~StaffRes() { free(); }
    StaffRes(const StaffRes&) = delete;
    StaffRes& operator=(const StaffRes&) = delete;

    void load();
    void free();
    // Back to the table's own people, nobody employed.
    void reset();
    StaffInfo* get(i32 id) const { return id >= 1 && id <= count ? &records[id - 1] : nullptr; }
    i32 find_by_name(i16 first_name, i16 last_name) const;
    bool is_name_free(i16 first_name, i16 last_name) const;
    StaffInfo* get_staff_info_from_unit_id(i32 unit_type) const;
    i32 add_chef(i16 unique_model, i16 cuisine_class, const char* name);
    void apply_uniforms(const Firm& firm);
    static bool may_show(const StaffInfo*) { return true; }
    // A cleared record at the end of the table; its id.
    i32 append();

    // The job market (staff_candidates.cpp).
    void refresh_candidates(bool force);
    void balance_candidates();
    void adjust_candidates(i16 job, i16 city, i16 cuisine_class, i32 n, bool add);
    void renew_candidates();
    // Counts the candidates of a job, city and class on the market now.
    i32 count_available(i16 job, i16 city, i16 cuisine_class) const;

    i32 table_count = 0;  // records read from STAFF
    i32 count = 0;        // all records
    StaffInfo* records = nullptr;
    float last_refresh = 0;
    StaffNamePair* unique_names = nullptr;
    i16 unique_name_count = 0;
    u8 loaded = 0;
    // Open management panels stop an unforced refresh; the panels set it.
    u8 panels_open = 0;
    // Set when a saved game brought the candidates back: the city view that
    // the load enters keeps them instead of drawing new ones, so a loaded
    // game runs on as the one saved. The load clears it once its mode is set.
    u8 candidates_restored = 0;
};

// The model class of the record's body (or whole-body model); 0 when none.
i32 staff_model_class(const StaffInfo& s);

extern StaffRes staff_res;
