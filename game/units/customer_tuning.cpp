// Conversion of the customers' game-play keys; see customer_tuning.h. A key
// a data set leaves out reads as 0 (a chance never taken, a weight that
// counts nothing), except the counter cap, which is at least 1.
#include "game/units/customer_tuning.h"

#include "game/business/firm_constants.h"
#include "game/res/game_play.h"

namespace {

// The single converted set, shared by callers through a const reference. Its generation starts at
// 0, which never counts as converted, so the first call of customer_tuning fills it.
CustomerTuning tuning;

float key(const char* section, const char* name) { return firm_tuning_or(section, name, 0.0f); }
// The cast drops a fraction: a key of 12.9 becomes 12.
i16 chance(const char* name) { return i16(key("ORDER", name)); }
float hour(const char* name) { return key("EATTIME", name) * FIRM_MINUTES_PER_HOUR; }

}  // namespace

// Each range includes its begin and excludes its end, so with breakfast ending where lunch begins,
// that minute is lunch. Where ranges overlap, the earlier test wins: breakfast, then lunch, then
// tea. A range whose two keys read 0 matches no minute.
i32 CustomerTuning::period(float minute) const {
    if (bf_begin <= minute && minute < bf_end) return PERIOD_BREAKFAST;
    if (in_lunch(minute)) return PERIOD_LUNCH;
    if (in_tea(minute)) return PERIOD_TEA;
    return PERIOD_OTHER;
}

// The returned reference points at the shared set, so a reference kept across a table change shows
// the old values until the next call converts them again.
const CustomerTuning& customer_tuning() {
    // While the table's own generation is 0, each call converts anew.
    if (tuning.generation == game_play_res.generation && tuning.generation != 0) return tuning;
    CustomerTuning& t = tuning;
    t.generation = game_play_res.generation;
    t.food = key("FIRMRATI", "FOOD");
    t.envir = key("FIRMRATI", "ENVIR");
    t.service = key("FIRMRATI", "SERVICE");
    t.francons = key("FIRMRATI", "FRANCONS");
    t.reexclur = key("FIRMRATI", "REEXCLUR");
    t.grexclur = key("FIRMRATI", "GREXCLUR");
    t.comprat = key("RESTATT", "COMPRAT");
    t.prospeed = key("PROGAME", "PROSPEED");
    t.recipop = key("POPRANK", "RECIPOP");
    t.mcounter = i32(key("GAMEPLAY", "MCOUNTER"));
    if (t.mcounter < 1) t.mcounter = 1;
    t.bbreak = chance("BBREAK"), t.bhot = chance("BHOT");
    t.lsounapp = chance("LSouNApp"), t.lapp = chance("LAPP"), t.lmain = chance("LMAIN"), t.ldess = chance("LDESS");
    t.lbev = chance("LBEV");
    t.aapp = chance("AAPP"), t.adess = chance("ADESS"), t.ahot = chance("AHOT");
    t.dapp = chance("DAPP"), t.dsoup = chance("DSOUP"), t.dmain = chance("DMAIN"), t.ddess = chance("DDESS");
    t.dbev = chance("DBEV"), t.dhot = chance("DHOT");
    t.foodrand = key("ORDER", "FOODRAND");
    t.selsetp = key("ORDER", "SELSETP");
    t.minsetcr = key("ORDER", "MINSETCR");
    t.bf_begin = hour("BFBEGIN"), t.bf_end = hour("BFEND");
    t.lu_begin = hour("LUBEGIN"), t.lu_end = hour("LUEND");
    t.at_begin = hour("ATBEGIN"), t.at_end = hour("ATEND");
    t.di_begin = hour("DIBEGIN"), t.di_end = hour("DIEND");
    return t;
}
