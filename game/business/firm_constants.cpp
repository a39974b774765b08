// Converts the restaurant rules' tuning keys of the game-play table into
// `firm_constants`, in the order the keys are listed in firm_constants.h.
#include "game/business/firm_constants.h"

#include <cstdio>
#include <cstdlib>

#include "game/res/game_play.h"

namespace {

// Turns the text values of the game-play table into numbers along two paths. Keys that must exist
// go through `game_play_text_or_fatal` and end up in the global `firm_constants`, which
// `load_firm_rating_constants` fills section by section before it works out the derived hours.
// Keys that may be absent go through `firm_tuning_or`, and `firm_optional_keys` keeps its results
// until the table's generation number changes. The derived fields depend on the hours read earlier
// in the same call, so they have to stay last.
float read_float(const char* section, const char* key) {
    return float(std::atof(game_play_text_or_fatal(section, key)));
}

// `atoi` stops at the first character that is not part of a whole number, so "2.5" gives 2 and
// text without a leading number gives 0.
i32 read_int(const char* section, const char* key) { return std::atoi(game_play_text_or_fatal(section, key)); }

// The cast keeps only 16 bits: a table value of 40000 would arrive as -25536, so these keys have
// to stay within -32768 to 32767.
i16 read_i16(const char* section, const char* key) { return i16(read_int(section, key)); }

// An entry of 10.5 hours becomes 630 minutes.
float read_hours(const char* section, const char* key) { return read_float(section, key) * FIRM_MINUTES_PER_HOUR; }

// An opening length in hours; a span that is not positive crosses midnight.
float span_hours(float from, float to) {
    // From 660 (11:00) to 120 (02:00) the difference is -540; adding a day gives 900 minutes,
    // which is 15 hours. Equal times count as a full 24 hours.
    float d = to - from;
    if (d <= 0.0f) d += FIRM_DAY_MINUTES;
    return d / FIRM_MINUTES_PER_HOUR;
}

// The position of a name here is its index in `order`, so moving an entry changes which value
// every reader of that index gets. A list that is too short still compiles and leaves null names
// at the end, which the load would then look up.
constexpr const char* kOrderKeys[FIRM_ORDER_KEY_COUNT] = {"BBREAK", "BHOT",  "LSouNApp", "LAPP", "LMAIN", "LDESS",
                                                          "LBEV",   "AAPP",  "ADESS",    "AHOT", "DAPP",  "DSOUP",
                                                          "DMAIN",  "DDESS", "DBEV",     "DHOT"};
// Same rule as above: entry i fills `decoration[i]`.
constexpr const char* kDecorationKeys[5] = {"DECRATCA", "DECRATCB", "DECRATCC", "DECRATCD", "DECRATCE"};
constexpr const char* kDebugKeys[FIRM_DEBUG_KEY_COUNT] = {"DEBFIRMR", "DEBFOODR", "DEBSERVR", "DEBCOMR", "DEBDECR",
                                                          "DEBMUENR", "DEBVIEWR", "DEBENVR",  "DEBPRICR"};

}  // namespace

// Nothing is cached here; each call searches the table by name and converts the text again.
float firm_tuning_float(const char* section, const char* key) { return read_float(section, key); }

// The fallback covers a missing section as well as a missing key. A key that is present but holds
// no number gives 0, not the fallback.
float firm_tuning_or(const char* section, const char* key, float fallback) {
    GamePlaySection* s = game_play_res.find_section(section);
    const GamePlayKey* k = s ? game_play_res.find_key(s, key) : nullptr;
    return k ? float(std::atof(k->value)) : fallback;
}

// The reference points to one static object that is rewritten in place after a generation change,
// so a caller that needs the old values across a table change must copy them.
const FirmOptionalKeys& firm_optional_keys() {
    static FirmOptionalKeys keys;
    // The start value differs from any ordinary generation number, which makes the first call read
    // the table.
    static u32 read_generation = ~0u;
    if (read_generation == game_play_res.generation) return keys;
    keys.weight_modifier = firm_tuning_or("FIRMRATI", "TWMODI", 0.0f);
    // The conversion to a whole number drops the fraction, so 4.9 gives 4.
    keys.fixed_stars = i32(firm_tuning_or("FIRMRATI", "5STAR", -1.0f));
    keys.food_sample_weight = firm_tuning_or("FOODRATI", "FIRMFRMU", 1.0f);
    keys.seriousness_points = firm_tuning_or("RESTATT", "SERIRAT", 1.0f);
    keys.perfect_visit_stage = i32(firm_tuning_or("UCUSTOM", "OFFESCID", 0.0f));
    keys.recipe_rank_points = firm_tuning_or("POPRANK", "10TRECIP", 0.0f);
    keys.chef_rank_points = firm_tuning_or("POPRANK", "10TCHEF", 0.0f);
    // For level 3 the keys are CS_TC3, CS_CA3 and CS_CDD3. Entry 0 of the three arrays is never
    // written and keeps the zero of static storage.
    for (i32 level = 1; level <= FIRM_SATISFACTION_LEVELS; ++level) {
        char key[16];
        std::snprintf(key, sizeof key, "CS_TC%d", level);
        keys.level_target[level] = firm_tuning_or("CSINFO", key, 0.0f);
        std::snprintf(key, sizeof key, "CS_CA%d", level);
        keys.level_attraction[level] = firm_tuning_or("CSINFO", key, 0.0f);
        std::snprintf(key, sizeof key, "CS_CDD%d", level);
        keys.level_customers[level] = firm_tuning_or("CSINFO", key, 0.0f);
    }
    read_generation = game_play_res.generation;
    return keys;
}

// A repeated call overwrites every field, so the function can serve a newly loaded table too.
i32 load_firm_rating_constants() {
    FirmRatingConstants& c = firm_constants;
    c.food_weight = read_float("FIRMRATI", "FOOD");
    c.environment_weight = read_float("FIRMRATI", "ENVIR");
    c.service_weight = read_float("FIRMRATI", "SERVICE");
    c.franchise_weight = read_float("FIRMRATI", "FRANCONS");
    c.satisfaction_unused = read_float("FIRMRATI", "SATIS");
    c.exclusivity_unused = read_float("FIRMRATI", "EXCLUS");
    c.recipe_exclusivity = read_float("FIRMRATI", "REEXCLUS");
    c.group_exclusivity = read_float("FIRMRATI", "GREXCLUS");
    c.recipe_exclusivity_order = read_float("FIRMRATI", "REEXCLUR");
    c.group_exclusivity_order = read_float("FIRMRATI", "GREXCLUR");

    c.comfort_items = read_float("COMFRATI", "ITEMS");
    c.comfort_spaces = read_float("COMFRATI", "SPACES");
    c.comfort_best_free_cells = read_float("COMFRATI", "BESTFS");
    c.share_penalty = read_int("COMFRATI", "SHAREPEN");

    c.view_site = read_float("VIEWRATI", "VIEWATTR");
    c.view_upgrades = read_float("VIEWRATI", "UPGRADEI");

    c.env_comfort = read_float("ENVIRATI", "COMFORT");
    c.env_decoration = read_float("ENVIRATI", "DECORATE");
    c.env_music = read_float("ENVIRATI", "MUSICENT");
    c.env_view = read_float("ENVIRATI", "VIEW");
    c.env_perform = read_float("ENVIRATI", "PERFORM");
    c.perform_increment = read_float("ENVIRATI", "PERFINC");

    c.price_rating_scale = read_float("RESTATT", "PRICERAT");
    c.complaint_points = read_float("RESTATT", "COMPRAT");

    c.min_demand = read_i16("DEMAND", "MINDADE");
    c.max_demand = read_i16("DEMAND", "MAXDADE");
    c.land_cost_base = read_int("BUILCOST", "MLANCOST");
    c.price_con = read_i16("DEMAND", "PRICECON");
    c.food_con = read_i16("DEMAND", "FOODCON");
    c.environment_con = read_i16("DEMAND", "EVNCON");
    c.service_con = read_i16("DEMAND", "SERVCON");
    c.distance_con = read_i16("DEMAND", "DISTCON");
    c.exclusivity_con = read_i16("DEMAND", "EXCLUCON");
    c.attraction_con = read_i16("DEMAND", "CACON");
    c.land_value_effect = read_float("DEMAND", "LANDVEFF");
    c.rank_effect = read_float("DEMAND", "RANKEFF");
    // Read as a float and then cut to a whole number: 12.7 gives 12.
    c.basic_rating = i16(read_float("DEMAND", "BASICRAT"));
    c.pull_competitors = read_float("DEMAND", "BPCOM");
    c.pull_pools = read_float("DEMAND", "BPPOOL");
    c.pulled_back = read_float("DEMAND", "BPULLED");

    for (i32 i = 0; i < FIRM_ORDER_KEY_COUNT; ++i) c.order[i] = read_i16("ORDER", kOrderKeys[i]);
    c.food_random = read_float("ORDER", "FOODRAND");
    c.set_menu_choice = read_float("ORDER", "SELSETP");
    c.min_set_menu_rating = read_float("ORDER", "MINSETCR");

    c.earliest_open = read_hours("RESTATT", "EOPEN");
    c.latest_close = read_hours("RESTATT", "LCLOSE");
    c.default_open = read_hours("RESTATT", "DOPEN");
    c.default_close = read_hours("RESTATT", "DCLOSE");
    c.captain_weight = read_i16("RESTATT", "TCWEIGHT");
    c.server_weight = read_i16("RESTATT", "TSWEIGHT");
    c.receptionist_weight = read_i16("RESTATT", "TRWEIGHT");
    for (i32 i = 0; i < 5; ++i) c.decoration[i] = read_float("RESTATT", kDecorationKeys[i]);
    c.decoration_unused = read_float("RESTATT", "DECRATMx");
    c.chef_second = read_float("RESTATT", "TCAC2R");
    c.chef_third = read_float("RESTATT", "TCAC3R");
    c.chef_divisor = read_float("RESTATT", "TCACONC");
    c.awareness_gain = read_float("RESTATT", "CAAVCON");
    c.awareness_loss = read_float("RESTATT", "CAADDEC");
    c.attraction_drift = read_float("RESTATT", "CACHRUIN");
    c.attraction_interval = read_float("RESTATT", "CAUPINT");
    c.awareness_weight = read_float("RESTATT", "CAAVW");
    c.chef_weight = read_float("RESTATT", "CACHREW");
    c.satisfaction_weight = read_float("RESTATT", "CASATW");
    c.satisfaction_cutoff = read_float("RESTATT", "CASATCV");
    c.set_menu_bonus = read_float("RESTATT", "CASETBON");

    c.max_training = read_float("FIRMMISC", "MaxTrSpn");
    c.training_skill = read_float("FIRMMISC", "SkilIncC");
    c.max_advert = read_float("FIRMMISC", "MaxAdSpn");
    c.intake_interval = read_float("FIRMPROC", "PRODEMIN");
    c.write_off = read_float("ITEM$$$$", "writeOff");
    // The copy is taken once; a later change to one of the two fields does not reach the other.
    c.write_off_copy = c.write_off;
    c.max_report_spend = read_float("FIRMMISC", "MaxRRSpn");
    for (i32 i = 0; i < FIRM_DEBUG_KEY_COUNT; ++i) c.debug[i] = read_i16("FIRMRATI", kDebugKeys[i]);
    c.max_samples = read_int("GAMEPLAY", "MCOUNTER");

    // With a closing time of 22 hours, 1320 minutes, the last admission falls at 1260, or 21:00.
    c.default_last_admission = c.default_close - FIRM_MINUTES_PER_HOUR;
    // These two are in hours, although the times they come from are in minutes: 660 to 1380 gives
    // 12.
    c.default_opening_hours = span_hours(c.default_open, c.default_close);
    c.longest_opening_hours = span_hours(c.earliest_open, c.latest_close);
    return c.max_samples;
}
