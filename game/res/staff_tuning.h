#pragma once
// Tuning of the staff: the morale, wage and skill rules of every member
// ("STAFFATT"), the porter's and server's work times, the job market
// ("STAFFRES") and the chefs' cuisine skills ("CHEFSKIL") are read once,
// right after the game-play table loads, so that the per-tick upkeep never
// looks a key up. The chef candidates' keys (section "CHEF"), SCENAEFF and
// the chefs' learning keys are read on first use and kept for the run.
//
// A key that divides (SKIMODIV, TMSTAFS2, MAXAGE, SCENAEFF, RECLASMU,
// COURDIVI) must not be zero: that is a damaged table and is fatal, naming
// the section and the key, rather than a division by zero in play.
#include "engine/base/types.h"

struct StaffTuning {
    // "STAFFATT"
    float resign_chance, resign_morale;           // TRESIGNC, RESMORAL
    u8 morale_base, morale_spread;                // TMORALE, TMORALEO
    float morale_factor_low, morale_factor_high;  // TMORLOLI, TMORUPLI
    u8 chef_skill_base, chef_skill_divisor;       // TMSTAFS1, TMSTAFS2
    u8 work_hours_limit;                          // TMLWORKT
    i8 work_hours_change;                         // TMLWORKC, signed: long hours lower morale
    float raise_change, cut_change;               // TMSALAIC, TMSALADC
    u8 tmwcookc, tmprombc, tmpromoc, tmsatlv, tmsatlv2;
    float tmsatic, tmiexpc;
    i16 tmcompcc, tmcompc2;
    float tmcompdc;
    u8 tmoccprt, tmoccpr2;
    float tmoccprd;
    i16 skill_morale;                     // SKIMORCO
    float skill_divisor, upkeep_minutes;  // SKIMODIV, USPRMOIN
    float morale_fall, morale_rise;       // MORALESP, MORALEIN
    float peakhefm;
    // "UPORTER" and "USERVER"
    float porter_wash[12];               // WD_LC_MP .. WD_DC_HT
    float porter_ddc[3], server_ddc[3];  // DDCP, DDCF, DDCT
    // "STAFFRES"
    i16 targets[5];                        // DECHEF, DECAPT, DESERV, DEKITP, DERECE
    float renew_minutes, refresh_minutes;  // STAFRAIN, STAFPOIN
    // "CHEFSKIL"
    float count_weight, skill_weight;  // CATSFCC, CATSASC

    // Read on first use: "STAFFATT" MMORAPRO, MORAPROR.
    u8 month_loaded;
    float month_bound, month_rate;
    // Read on first use: "CHEFSKIL" FOODCONS, COURDIVI.
    u8 learn_loaded;
    float dish_gain, teach_divisor;
    // Read on first use: "STAFFRES" SCENAEFF.
    u8 stage_loaded;
    float stage_effect;
    // Read on first use: the chef candidates' keys of section "CHEF".
    u8 chef_loaded;
    i32 min_age, max_age;                             // MINAGE, MAXAGE
    float age_skill;                                  // AGESKILM
    i32 skill_random;                                 // SKILRAND
    float age_instinct;                               // AGEINSTM
    i32 instinct_random;                              // INSTRAND
    i32 most_recipes;                                 // MCOURNUM
    i32 one_weight, two_weight, many_weight;          // 1COURPRO, 2COURPRO, MCOURPRO
    i32 min_recipes;                                  // MINCOURS
    i32 main_class_factor;                            // RECLASMU
    float display_skill, age_salary, age_reputation;  // DISPSKIL, AGESALAM, AGEREPUM

    // Read on first use: the cooking-time factors of "COOKMETH".
    u8 cook_loaded;
    float chop, fry, boil, grill, micro, mix, bake;  // CMCHOP .. CMBAKE

    // The factor of a cooking order's time; -1 for an order without one.
    float cook_method_factor(i32 cooking_order);
    void read_month_keys();
    void read_learn_keys();
    void read_stage_key();
    void read_chef_keys();
};

// The job's position in the lists of the five jobs (2, 5, 7, 9, 11): 0..4,
// or -1 for any other unit type.
i32 staff_job_index(i32 unit_type);
constexpr i32 kStaffJobs[5] = {2, 5, 7, 9, 11};

// The keys of a non-chef job's own section (named by its UNIT code), read
// anew for every candidate.
struct JobTuning {
    i32 min_age, max_age;
    float age_skill;
    i32 skill_random;
    float age_salary;
    i32 salary_random;
};
JobTuning read_job_tuning(const char* section);

extern StaffTuning staff_tuning;

// Reads the keys that are not read on first use; the first-use groups are
// marked unread, so that a reloaded table is read again.
void load_staff_tuning();
