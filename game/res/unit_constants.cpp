/*
 * Fills the global unit_constants from the game-play settings, where a value is found by section
 * and key and arrives as text. Two tables pair keys with struct fields, and load_unit_constants
 * runs through them, then reads the few values of other types one by one. After that come the
 * customer tables and the CMGP grid, whose keys are put together from row and column. The grid's
 * dimensions are themselves settings, so the table of short values must be read before it.
 */
#include "game/res/unit_constants.h"

#include <cstdio>
#include <cstdlib>

#include "game/res/game_play.h"

namespace {

const char* value(const char* section, const char* key) { return game_play_text_or_fatal(section, key); }
// Text that does not start with a number yields 0, here and in integer.
float real(const char* section, const char* key) { return float(std::atof(value(section, key))); }
// Reading stops at the first character that does not belong to a whole number: "12.5" gives 12.
i32 integer(const char* section, const char* key) { return std::atoi(value(section, key)); }
// Narrowed to 16 bits without a range check: 40000 would be stored as -25536.
i16 small(const char* section, const char* key) { return i16(integer(section, key)); }
// The first character alone decides, so "Yes" and "y" both give 1, and an empty text gives 0.
u8 flag(const char* section, const char* key) {
    const char c = value(section, key)[0];
    return c == 'Y' || c == 'y' ? 1 : 0;
}

// The member pointer lets one loop fill fields of different names. A new float setting needs a
// field in UnitConstants and a row in kFloats; no loading code changes.
struct FloatKey {
    const char* section;
    const char* key;
    float UnitConstants::*field;
};

// Kept apart from FloatKey because a member pointer carries its field's type, and the type selects
// the conversion.
struct ShortKey {
    const char* section;
    const char* key;
    i16 UnitConstants::*field;
};

using U = UnitConstants;

// Keys must be spelled exactly as in the settings, "!" included. Row order is free, since the rows
// write separate fields.
const FloatKey kFloats[] = {
    {"UNIT", "MINQ/P", &U::min_quality_per_price},
    {"UNIT", "MINQ/PB", &U::min_quality_per_price_b},
    {"UNIT", "!wftltl", &U::wait_food_limit},
    {"UNIT", "!wotltl1", &U::wait_order_limit_1},
    {"UNIT", "!wotltl2", &U::wait_order_limit_2},
    {"UNIT", "!wptltl1", &U::wait_pay_limit_1},
    {"UNIT", "!wptltl2", &U::wait_pay_limit_2},
    {"UNIT", "WALKMULT", &U::walk_mult_city},
    {"UNIT", "WALKRMUL", &U::walk_mult_other},
    {"UCUSTOM", "FARECIQM", &U::fareciqm},
    {"UCUSTOM", "FARECIOR", &U::farecior},
    {"UCUSTOM", "FARECIEA", &U::fareciea},
    {"UCUSTOM", "FAREPRIC", &U::fareprice},
    {"UCUSTOM", "POPRANBC", &U::popranbc},
    {"UCUSTOM", "POPRANCO", &U::popranco},
    {"UCUSTOM", "POPRANCB", &U::poprancb},
    {"UCUSTOM", "POPRANCH", &U::popranch},
    {"UCUSTOM", "DISMFQMU", &U::dismfqmu},
    {"UCUSTOM", "FORADIMU", &U::foradimu},
    {"NOISE", "CUSTOMER", &U::noise_customer},
    {"NOISE", "EFFCUSDI", &U::noise_effcusdi},
    {"NOISE", "PARTITIO", &U::noise_partitio},
    {"NOISE", "BASENOIS", &U::noise_base},
    {"LIGHT", "AREALIT", &U::area_light},
    {"LIGHT", "MAXRADIU", &U::light_max_radius},
    {"LIGHT", "MAXINTEN", &U::light_max_intensity},
    {"COOKMETH", "PREPARET", &U::prepare_time},
    {"UNIT", "UCEMTR", &U::ucemtr},
    {"UNIT", "UCEMDR", &U::ucemdr},
    {"UNIT", "UCBTER", &U::ucbter},
    {"NOISE", "UNITSQUA", &U::noise_unitsqua},
};

// CMSTYC and CMBLC have to stay in this table: they bound the CMGP loops at the end of the load.
const ShortKey kShorts[] = {
    {"UNIT", "QERAND1", &U::expected_quality_random},
    {"UNIT", "QERAND2", &U::expected_quality_offset},
    {"UNIT", "!ateMuch", &U::ate_much},
    {"UNIT", "!ldlFc", &U::idle_face},
    {"UCUSTOM", "OFFESCID", &U::offescid},
    {"SSTEAK", "NSTEAK", &U::nsteak},
    {"SFRENCH", "FDRATING", &U::fdrating},
    {"SFRENCH", "NQUALIFY", &U::nqualify},
    {"SMUSIC", "NAMERICA", &U::namerica},
    {"SMUSIC", "NFRENCH", &U::nfrench},
    {"SMUSIC", "NITALIAN", &U::nitalian},
    {"SSEAFOOD", "NSEAFOOD", &U::nseafood},
    {"SITALIAN", "NPASTA", &U::npasta},
    {"UNITMDL", "CHHB", &U::chef_head_bone},
    {"UNITMDL", "CHRHB", &U::chef_right_hand_bone},
    {"UNITMDL", "CHLHB", &U::chef_left_hand_bone},
    {"UNITMDL", "CUHB", &U::customer_head_bone},
    {"UNITMDL", "CURHB", &U::customer_right_hand_bone},
    {"UNITMDL", "CULHB", &U::customer_left_hand_bone},
    {"UNITMDL", "CMSTYC", &U::cmgp_rows},
    {"UNITMDL", "CMBLC", &U::cmgp_columns},
};

// A name's position is the table row it fills, so reordering the names moves the values. The array
// takes its length from the constant; with fewer names than that, the remaining entries would be
// null and unusable in a key.
constexpr const char* kTableLRows[CUSTOMER_TABLE_L_ROWS] = {"PRE", "UPRE", "UPP", "UMID", "MID", "LMID", "LOW"};
constexpr const char* kTableTRows[CUSTOMER_TABLE_T_ROWS] = {"PRE", "UPP", "MID", "LOW"};

void read_table(char letter, const char* const* rows, i32 row_count, i16 (*table)[CUSTOMER_TABLE_COLUMNS]) {
    for (i32 r = 0; r < row_count; ++r)
        for (i32 c = 0; c < CUSTOMER_TABLE_COLUMNS; ++c) {
            char key[16];
            // Columns count from 1 in the key and from 0 in the table: letter 'L', row 1 and
            // column 0 make "LUPRE1", stored in table[1][0].
            std::snprintf(key, sizeof key, "%c%s%d", letter, rows[r], c + 1);
            table[r][c] = small("UCUSTOM", key);
        }
}

}  // namespace

void load_unit_constants() {
    UnitConstants& u = unit_constants;
    for (const FloatKey& k : kFloats) u.*k.field = real(k.section, k.key);
    for (const ShortKey& k : kShorts) u.*k.field = small(k.section, k.key);
    // Read on its own because the field is neither float nor i16, and narrowed to 8 bits.
    u.atm_count = i8(integer("UNIT", "!atmRc"));
    u.party = flag("UNIT", "!st-part");
    u.toast = flag("UNIT", "!st-toas");
    u.celebrate = flag("UNIT", "!st-cele");
    u.noise_effpatdi = integer("NOISE", "EFFPATDI");
    u.max_anim = integer("COOKMETH", "MAXANIM");

    for (auto& row : u.table_l)
        for (i16& v : row) v = 0;
    for (auto& row : u.table_t)
        for (i16& v : row) v = 0;
    read_table('L', kTableLRows, CUSTOMER_TABLE_L_ROWS, u.table_l);
    read_table('T', kTableTRows, CUSTOMER_TABLE_T_ROWS, u.table_t);

    // CMGP keeps the cells outside CMSTYC rows and CMBLC columns; the counts
    // are bounded by the table's size.
    const i32 rows = u.cmgp_rows < 0 ? 0 : u.cmgp_rows > CMGP_ROWS ? CMGP_ROWS : u.cmgp_rows;
    // A negative setting becomes 0 and skips the grid; one above the array's size is cut to it, so
    // the writes below stay inside cmgp.
    const i32 columns = u.cmgp_columns < 0 ? 0 : u.cmgp_columns > CMGP_COLUMNS ? CMGP_COLUMNS : u.cmgp_columns;
    for (i32 r = 1; r <= rows; ++r)
        for (i32 c = 1; c <= columns; ++c) {
            char key[32];
            // Row 2, column 3 reads key "CMGP23" and fills cmgp[1][2].
            std::snprintf(key, sizeof key, "CMGP%d%d", r, c);
            u.cmgp[r - 1][c - 1] = small("UNITMDL", key);
        }
}
