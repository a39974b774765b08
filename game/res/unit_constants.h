#pragma once
// Tuning constants of the units, the firms' speciality, noise and light
// rules and the visitors, read once from the game-play table right after it
// loads, so that every-frame code never looks a key up. Every key must be
// present: a missing section or key is fatal, naming both.
#include "engine/base/types.h"

constexpr i32 CUSTOMER_TABLE_L_ROWS = 7, CUSTOMER_TABLE_T_ROWS = 4, CUSTOMER_TABLE_COLUMNS = 6;
constexpr i32 CMGP_ROWS = 10, CMGP_COLUMNS = 5;

struct UnitConstants {
    // "UNIT"
    float min_quality_per_price, min_quality_per_price_b;  // MINQ/P, MINQ/PB
    i16 expected_quality_random, expected_quality_offset;  // QERAND1, QERAND2
    i16 ate_much, idle_face;                               // !ateMuch, !ldlFc
    i8 atm_count;                                          // !atmRc
    float wait_food_limit, wait_order_limit_1, wait_order_limit_2, wait_pay_limit_1, wait_pay_limit_2;
    u8 party, toast, celebrate;             // !st-part, !st-toas, !st-cele
    float walk_mult_city, walk_mult_other;  // WALKMULT, WALKRMUL
    float ucemtr, ucemdr, ucbter;           // read, no further use
    // "UCUSTOM"
    i16 offescid;
    float fareciqm, farecior, fareciea, fareprice, popranbc, popranco, poprancb, popranch, dismfqmu, foradimu;
    i16 table_l[CUSTOMER_TABLE_L_ROWS][CUSTOMER_TABLE_COLUMNS];
    i16 table_t[CUSTOMER_TABLE_T_ROWS][CUSTOMER_TABLE_COLUMNS];
    // Firm speciality rules
    i16 nsteak, fdrating, nqualify, namerica, nfrench, nitalian, nseafood, npasta;
    // "NOISE"
    float noise_customer, noise_effcusdi, noise_partitio, noise_base;
    i32 noise_effpatdi;
    float noise_unitsqua;  // read, no further use
    // "LIGHT"
    float area_light, light_max_radius, light_max_intensity;
    // "UNITMDL": attachment bones of chefs and customers
    i16 chef_head_bone, chef_right_hand_bone, chef_left_hand_bone;
    i16 customer_head_bone, customer_right_hand_bone, customer_left_hand_bone;
    i16 cmgp_rows, cmgp_columns;  // CMSTYC, CMBLC
    i16 cmgp[CMGP_ROWS][CMGP_COLUMNS];
    // "COOKMETH"
    float prepare_time;
    i32 max_anim;  // MAXANIM: the whole cooking time of a contest dish
};

extern UnitConstants unit_constants;

// Reads every key into unit_constants. Runs from Game::load_game_play_res.
void load_unit_constants();
