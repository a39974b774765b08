// The staff tuning loader and the first-use groups of staff_tuning.h.
#include "game/res/staff_tuning.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/error.h"
#include "game/res/game_play.h"

namespace {

// atof stops at the first character that is not part of a number, so a text without digits gives
// 0. Only keys wrapped in nonzero turn such a 0 into a fatal error.
float real(const char* section, const char* key) { return float(std::atof(game_play_text_or_fatal(section, key))); }
i32 integer(const char* section, const char* key) { return std::atoi(game_play_text_or_fatal(section, key)); }
// Keeps the low eight bits: a table value of 300 becomes 44 and 256 becomes 0, so keys read this
// way must lie in 0..255.
u8 byte_key(const char* section, const char* key) { return u8(integer(section, key)); }
i16 short_key(const char* section, const char* key) { return i16(integer(section, key)); }

// A key the rules divide by.
template <class T>
T nonzero(T value, const char* section, const char* key) {
    // Tests the value as it will be stored, after narrowing. TMSTAFS2 given as 256 has already
    // become 0 as a byte and is caught here too.
    if (value == T(0)) error.fatal("Game-play section %s key %s is 0; the staff rules divide by it", section, key);
    return value;
}

// A key's position is its index in porter_wash, so WD_DC_MP fills entry 6. Reordering this list
// silently moves the wash times.
constexpr const char* kPorterWashKeys[12] = {"WD_LC_MP", "WD_LC_MF", "WD_LC_MT", "WD_LC_HP", "WD_LC_HF", "WD_LC_HT",
                                             "WD_DC_MP", "WD_DC_MF", "WD_DC_MT", "WD_DC_HP", "WD_DC_HF", "WD_DC_HT"};
constexpr const char* kDdcKeys[3] = {"DDCP", "DDCF", "DDCT"};
// Shares its order with targets: DESERV, third here, lands in targets[2].
constexpr const char* kTargetKeys[5] = {"DECHEF", "DECAPT", "DESERV", "DEKITP", "DERECE"};

}  // namespace

// A linear search of kStaffJobs: type 7 gives 2, type 3 gives -1. Callers must test for -1 before
// using the result as an array index.
i32 staff_job_index(i32 unit_type) {
    for (i32 i = 0; i < 5; ++i)
        if (kStaffJobs[i] == unit_type) return i;
    return -1;
}

void load_staff_tuning() {
    StaffTuning& t = staff_tuning;
    const char* s = "STAFFATT";
    t.resign_chance = real(s, "TRESIGNC");
    t.resign_morale = real(s, "RESMORAL");
    // Parsed as a float and then cut to a whole byte, so "7.9" is kept as 7. The value must fit
    // 0..255, since converting a float outside that range is undefined.
    t.morale_base = u8(real(s, "TMORALE"));
    t.morale_spread = u8(real(s, "TMORALEO"));
    t.morale_factor_low = real(s, "TMORLOLI");
    t.morale_factor_high = real(s, "TMORUPLI");
    t.chef_skill_base = byte_key(s, "TMSTAFS1");
    // The divisor is checked while loading, so the code that divides by it needs no test of its
    // own.
    t.chef_skill_divisor = nonzero(byte_key(s, "TMSTAFS2"), s, "TMSTAFS2");
    t.work_hours_limit = byte_key(s, "TMLWORKT");
    // Goes through a signed byte to keep a negative change: "-5" stays -5, where byte_key would
    // give 251. The range is -128..127.
    t.work_hours_change = i8(integer(s, "TMLWORKC"));
    t.raise_change = real(s, "TMSALAIC");
    t.cut_change = real(s, "TMSALADC");
    t.tmwcookc = byte_key(s, "TMWCOOKC");
    t.tmprombc = byte_key(s, "TMPROMBC");
    t.tmpromoc = byte_key(s, "TMPROMOC");
    t.tmsatlv = byte_key(s, "TMSATLV");
    t.tmsatlv2 = byte_key(s, "TMSATLV2");
    t.tmsatic = real(s, "TMSATIC");
    t.tmiexpc = real(s, "TMIEXPC");
    t.tmcompcc = short_key(s, "TMCOMPCC");
    t.tmcompc2 = short_key(s, "TMCOMPC2");
    t.tmcompdc = real(s, "TMCOMPDC");
    t.tmoccprt = byte_key(s, "TMOCCPRT");
    t.tmoccpr2 = byte_key(s, "TMOCCPR2");
    t.tmoccprd = real(s, "TMOCCPRD");
    t.skill_morale = short_key(s, "SKIMORCO");
    t.skill_divisor = nonzero(real(s, "SKIMODIV"), s, "SKIMODIV");
    t.upkeep_minutes = real(s, "USPRMOIN");
    t.morale_fall = real(s, "MORALESP");
    t.morale_rise = real(s, "MORALEIN");
    t.peakhefm = real(s, "PEAKHEFM");
    for (i32 i = 0; i < 12; ++i) t.porter_wash[i] = real("UPORTER", kPorterWashKeys[i]);
    for (i32 i = 0; i < 3; ++i) t.porter_ddc[i] = real("UPORTER", kDdcKeys[i]);
    for (i32 i = 0; i < 3; ++i) t.server_ddc[i] = real("USERVER", kDdcKeys[i]);
    for (i32 i = 0; i < 5; ++i) t.targets[i] = short_key("STAFFRES", kTargetKeys[i]);
    t.renew_minutes = real("STAFFRES", "STAFRAIN");
    t.refresh_minutes = real("STAFFRES", "STAFPOIN");
    t.count_weight = real("CHEFSKIL", "CATSFCC");
    t.skill_weight = real("CHEFSKIL", "CATSASC");
    // Only the flags are cleared. The first-use values keep their old contents until the matching
    // reader runs again, so they must not be used before that call.
    t.month_loaded = t.learn_loaded = t.stage_loaded = t.chef_loaded = t.cook_loaded = 0;
}

float StaffTuning::cook_method_factor(i32 cooking_order) {
    // The first call reads all seven factors, whichever order it asks for; later calls go straight
    // to the switch.
    if (!cook_loaded) {
        const char* s = "COOKMETH";
        chop = real(s, "CMCHOP");
        fry = real(s, "CMFRY");
        boil = real(s, "CMBOIL");
        grill = real(s, "CMGRILL");
        micro = real(s, "CMMICRO");
        mix = real(s, "CMMIX");
        bake = real(s, "CMBAKE");
        cook_loaded = 1;
    }
    // Three order numbers share the bake factor: 38, 111 and 113 all return it.
    switch (cooking_order) {
    case 25: return chop;
    case 26: return fry;
    case 27: return boil;
    case 31: return grill;
    case 34: return micro;
    case 36: return mix;
    case 38:
    case 111:
    case 113: return bake;
    // The result is negative so that it can be told from a real factor; it has to be tested before
    // a time is multiplied by it.
    default: return -1;
    }
}

// Must be called before month_bound or month_rate is used. Repeated calls cost one flag test,
// because the flag is set once both values are in.
void StaffTuning::read_month_keys() {
    if (month_loaded) return;
    month_bound = real("STAFFATT", "MMORAPRO");
    month_rate = real("STAFFATT", "MORAPROR");
    month_loaded = 1;
}

void StaffTuning::read_learn_keys() {
    if (learn_loaded) return;
    dish_gain = real("CHEFSKIL", "FOODCONS");
    // Checked as a float, so a fraction such as 0.5 passes and only an exact zero is fatal.
    teach_divisor = nonzero(real("CHEFSKIL", "COURDIVI"), "CHEFSKIL", "COURDIVI");
    learn_loaded = 1;
}

void StaffTuning::read_stage_key() {
    if (stage_loaded) return;
    stage_effect = nonzero(real("STAFFRES", "SCENAEFF"), "STAFFRES", "SCENAEFF");
    stage_loaded = 1;
}

// Fills the whole group at once, so one call before building candidates is enough. Whole-number
// keys drop any fraction: "20.9" gives 20.
void StaffTuning::read_chef_keys() {
    if (chef_loaded) return;
    const char* s = "CHEF";
    min_age = integer(s, "MINAGE");
    max_age = nonzero(integer(s, "MAXAGE"), s, "MAXAGE");
    age_skill = real(s, "AGESKILM");
    skill_random = integer(s, "SKILRAND");
    age_instinct = real(s, "AGEINSTM");
    instinct_random = integer(s, "INSTRAND");
    most_recipes = integer(s, "MCOURNUM");
    one_weight = integer(s, "1COURPRO");
    two_weight = integer(s, "2COURPRO");
    many_weight = integer(s, "MCOURPRO");
    min_recipes = integer(s, "MINCOURS");
    main_class_factor = nonzero(integer(s, "RECLASMU"), s, "RECLASMU");
    display_skill = real(s, "DISPSKIL");
    age_salary = real(s, "AGESALAM");
    age_reputation = real(s, "AGEREPUM");
    chef_loaded = 1;
}

// Keeps no loaded flag and returns the values by value, so each call looks up all six keys again
// and different sections can be read in turn without disturbing each other.
JobTuning read_job_tuning(const char* section) {
    JobTuning j;
    j.min_age = integer(section, "MINAGE");
    j.max_age = nonzero(integer(section, "MAXAGE"), section, "MAXAGE");
    j.age_skill = real(section, "AGESKILM");
    j.skill_random = integer(section, "SKILRAND");
    j.age_salary = real(section, "AGESALAM");
    j.salary_random = integer(section, "SALARAND");
    return j;
}
