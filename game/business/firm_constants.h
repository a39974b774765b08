#pragma once
// The restaurant rules' tuning: the game-play table's keys that the firm
// code, the customers and some panels read, converted once when the game
// loads its game-play table. Every key must be there: a missing section or
// key ends the program naming both. Times given in hours are kept in
// minutes of the day. A few keys (OPHOUR KickCusT, LIGHT AMBBRIGO and
// AMBBRIGC, BEERWINE ALCLICEN) are read again at each use through
// `firm_tuning_float`, so that a changed table takes effect at once.
#include "engine/base/types.h"

constexpr i32 FIRM_ORDER_KEY_COUNT = 16;
constexpr i32 FIRM_DEBUG_KEY_COUNT = 9;
constexpr float FIRM_DAY_MINUTES = 1440.0f;
constexpr float FIRM_MINUTES_PER_HOUR = 60.0f;
// Service weights of the staff kinds before the table is read.
constexpr i16 FIRM_DEFAULT_STAFF_WEIGHT = 100;

struct FirmRatingConstants {
    // FIRMRATI: weights of the overall rating and exclusivity points.
    float food_weight, environment_weight, service_weight, franchise_weight;
    float satisfaction_unused, exclusivity_unused;
    float recipe_exclusivity, group_exclusivity, recipe_exclusivity_order, group_exclusivity_order;
    // COMFRATI
    float comfort_items, comfort_spaces, comfort_best_free_cells;
    i32 share_penalty;
    // VIEWRATI
    float view_site, view_upgrades;
    // ENVIRATI
    float env_comfort, env_decoration, env_music, env_view, env_perform, perform_increment;
    // RESTATT, rating part
    float price_rating_scale, complaint_points;
    // DEMAND and BUILCOST MLANCOST
    i16 min_demand, max_demand;
    i32 land_cost_base;
    i16 price_con, food_con, environment_con, service_con, distance_con, exclusivity_con, attraction_con;
    float land_value_effect, rank_effect;
    i16 basic_rating;
    float pull_competitors, pull_pools, pulled_back;
    // ORDER
    i16 order[FIRM_ORDER_KEY_COUNT];
    float food_random, set_menu_choice, min_set_menu_rating;
    // RESTATT, hours (minutes of the day)
    float earliest_open, latest_close, default_open, default_close;
    i16 captain_weight = FIRM_DEFAULT_STAFF_WEIGHT, server_weight = FIRM_DEFAULT_STAFF_WEIGHT,
        receptionist_weight = FIRM_DEFAULT_STAFF_WEIGHT;
    float decoration[5];  // DECRATCA .. DECRATCE
    float decoration_unused;
    float chef_second, chef_third, chef_divisor;
    float awareness_gain, awareness_loss;
    float attraction_drift, attraction_interval;
    float awareness_weight, chef_weight, satisfaction_weight, satisfaction_cutoff, set_menu_bonus;
    // FIRMMISC, FIRMPROC, ITEM$$$$
    float max_training, training_skill, max_advert;
    float intake_interval;
    float write_off, write_off_copy;
    float max_report_spend;
    i16 debug[FIRM_DEBUG_KEY_COUNT];
    // GAMEPLAY
    i32 max_samples;
    // Derived.
    float default_last_admission;
    float default_opening_hours, longest_opening_hours;
};

extern FirmRatingConstants firm_constants;

// Reads every key above from game_play_res; answers MCOUNTER.
i32 load_firm_rating_constants();

// A key of game_play_res read as a float at each use; fatal when missing.
float firm_tuning_float(const char* section, const char* key);
// The same for keys a table may leave out, which then give `fallback`.
float firm_tuning_or(const char* section, const char* key, float fallback);

constexpr i32 FIRM_SATISFACTION_LEVELS = 9;

// The keys a table may leave out that the ratings read on every tick or
// sample, converted once per game-play table (a new table, or a changed
// generation, is read again at the next use) rather than looked up by name
// each time. A missing key gives the fallback noted.
struct FirmOptionalKeys {
    float weight_modifier;     // FIRMRATI TWMODI, 0
    i32 fixed_stars;           // FIRMRATI 5STAR, -1 (none)
    float food_sample_weight;  // FOODRATI FIRMFRMU, 1
    float seriousness_points;  // RESTATT SERIRAT, 1
    i32 perfect_visit_stage;   // UCUSTOM OFFESCID, 0
    float recipe_rank_points;  // POPRANK 10TRECIP, 0
    float chef_rank_points;    // POPRANK 10TCHEF, 0
    // CSINFO CS_TC<n>, CS_CA<n>, CS_CDD<n> of levels 1..9 (index 0 unused), 0.
    float level_target[FIRM_SATISFACTION_LEVELS + 1];
    float level_attraction[FIRM_SATISFACTION_LEVELS + 1];
    float level_customers[FIRM_SATISFACTION_LEVELS + 1];
};
const FirmOptionalKeys& firm_optional_keys();

// A time of day in the firm's day, which starts at the earliest opening:
// times below it count as the next day.
inline float firm_day_time(float minute) {
    return minute < firm_constants.earliest_open ? minute + FIRM_DAY_MINUTES : minute;
}
