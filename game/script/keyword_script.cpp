/*
 * Turns lines of bracketed keys into the fields of a restaurant or a list of unit orders. Loading
 * fetches a text from the script archive, cuts it into lines and passes each key with its value to
 * the virtual set_value of the concrete script. Applying a restaurant script copies the fields
 * into a firm and then sums the firms of its franchise and its computer company again, so the firm
 * has to be written before the sums are taken. The firm's script_flag, set at the end, keeps a
 * later call from handing out the upgrades again.
 */
#include "game/script/keyword_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/firm_members.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/firm_upgrade_array.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/table_reader.h"
#include "game/res/script_res.h"
#include "game/units/unit_order.h"

namespace {

constexpr i32 kTop = 100;
// More than an i8 holds, so the price rating is kept in an i16, while the ratings up to 100 fit an
// i8.
constexpr i32 kTopPrice = 200;
constexpr float kMinutesPerHour = 60.0f;
// The orders a unit task line's tool word chooses.
constexpr u16 kOrderEat = ORDER_SIT_EAT_KNIFEFORK;
constexpr u16 kOrderDrink = 17;
constexpr u16 kOrderCookFry = 26;
constexpr u16 kOrderCookBoil = 27;
// A number of a unit task line is read from at most this many characters.
constexpr i32 kTaskNumberWidth = 6;

// The keys of a restaurant script, in the order of its fields; ids 1..27.
enum AiKey : i32 {
    // Counting from 1 leaves 0 free as find_key's answer for a word that is no key.
    KEY_FIRMRAT = 1,
    KEY_FOODRAT,
    KEY_SERVRAT,
    KEY_PRICERAT,
    KEY_ENVRAT,
    KEY_COMFRAT,
    KEY_DECORRAT,
    KEY_MUSICRAT,
    KEY_VIEWRAT,
    KEY_CA,
    KEY_COMPEN,
    KEY_SATISRAT,
    KEY_SEATCO,
    KEY_SATIS,
    KEY_EMPLOCO,
    KEY_LREVENUE,
    KEY_LEXPENSE,
    KEY_CUSTCO,
    KEY_RECIPCO,
    KEY_DRINKCO,
    KEY_AVGSEATO,
    KEY_PERCOUR,
    KEY_AVGSPEND,
    KEY_AVGPROFI,
    KEY_FUPGRADE,
    KEY_OPENT,
    KEY_CLOSET,
};

struct KeyRecord {
    u16 id;
    char name[9];
};

// set_value reaches a field through the id found here, so a new key needs an enum value, a row, a
// case and a higher kKeyCount.
constexpr KeyRecord kKeys[AiRestaurantScript::kKeyCount] = {
    {KEY_FIRMRAT, "FIRMRAT"},   {KEY_FOODRAT, "FOODRAT"}, {KEY_SERVRAT, "SERVRAT"},   {KEY_PRICERAT, "PRICERAT"},
    {KEY_ENVRAT, "ENVRAT"},     {KEY_COMFRAT, "COMFRAT"}, {KEY_DECORRAT, "DECORRAT"}, {KEY_MUSICRAT, "MUSICRAT"},
    {KEY_VIEWRAT, "VIEWRAT"},   {KEY_CA, "CA"},           {KEY_COMPEN, "COMPEN"},     {KEY_SATISRAT, "SATISRAT"},
    {KEY_SEATCO, "SEATCO"},     {KEY_SATIS, "SATIS"},     {KEY_EMPLOCO, "EMPLOCO"},   {KEY_LREVENUE, "LREVENUE"},
    {KEY_LEXPENSE, "LEXPENSE"}, {KEY_CUSTCO, "CUSTCO"},   {KEY_RECIPCO, "RECIPCO"},   {KEY_DRINKCO, "DRINKCO"},
    {KEY_AVGSEATO, "AVGSEATO"}, {KEY_PERCOUR, "PERCOUR"}, {KEY_AVGSPEND, "AVGSPEND"}, {KEY_AVGPROFI, "AVGPROFI"},
    {KEY_FUPGRADE, "FUPGRADE"}, {KEY_OPENT, "OPENT"},     {KEY_CLOSET, "CLOSET"},
};

i32 find_key(const char* key) {
    for (const KeyRecord& k : kKeys)
        if (equal_ignoring_case(key, k.name)) return k.id;
    return 0;
}

// The standard decimal conversions, with an integer kept within 32 bits.
i32 read_int(const char* value) {
    // Text without a number converts to 0. Where long has 64 bits, the clamp holds 3000000000 at
    // 2147483647 instead of letting the cast change it.
    const long v = std::strtol(value, nullptr, 10);
    return i32(std::clamp<long>(v, -2147483647L - 1, 2147483647L));
}
float read_float(const char* value) { return float(std::strtod(value, nullptr)); }

// The clamp comes before the narrowing, so 300 becomes 100; cast first, it would turn into 44.
i8 percent(const char* value) { return i8(std::clamp(read_int(value), 0, kTop)); }
float percent_float(const char* value) { return std::clamp(read_float(value), 0.0f, float(kTop)); }

// The name's last path part without its extension.
void bare_name(const char* name, char* out, i32 size) {
    // Path parts are separated by a backslash alone, and the last dot ends the name: "a.b.txt"
    // gives "a.b". A name too long for `out` is cut to its size.
    const char* start = std::strrchr(name, '\\');
    start = start ? start + 1 : name;
    std::snprintf(out, size_t(size), "%s", start);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

void keep_name(char* field, const char* name) {
    const size_t n = std::strlen(name);
    // `field` must have kMaxName + 1 bytes, room for 16 characters and the zero that the copy
    // below takes along.
    if (n > size_t(ScriptBase::kMaxName)) {
        field[0] = 0;
        return;
    }
    std::memcpy(field, name, n + 1);
}

// The value without its surrounding blanks, in `out`.
void trimmed(const char* value, char* out, i32 size) {
    while (*value == ' ' || *value == '\t') ++value;
    std::snprintf(out, size_t(size), "%s", value);
    for (i32 n = i32(std::strlen(out)); n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t'); --n) out[n - 1] = 0;
}

// A restaurant's day runs from the earliest opening on, past midnight
// (`firm_day_time`). Where the latest closing lies past midnight (2 o'clock)
// a plain minimum would pull an evening closing of 23 o'clock back to 2 in
// the morning before it; compared in the restaurant's day it stays, and a
// closing past midnight comes back as the minute of its day.
bool day_crosses_midnight() { return firm_constants.latest_close < firm_constants.earliest_open; }

float capped_closing(float minute) {
    const float latest = firm_constants.latest_close;
    if (!day_crosses_midnight()) return std::min(minute, latest);
    // Folds the minute into one day: with a day of 1440 minutes, 25 o'clock is 1500 and becomes
    // 60. A negative value is raised to 0 first, since fmod would keep its sign.
    minute = std::fmod(std::max(minute, 0.0f), FIRM_DAY_MINUTES);
    // The comparison is made in the restaurant's day, but the minute of the clock is returned,
    // which is what closing_minute holds.
    return firm_day_time(minute) <= firm_day_time(latest) ? minute : latest;
}

// The last admission an hour before closing, not before opening.
float last_admission(float opening, float closing) {
    // An opening of 600 with a closing of 630 gives 600, as an hour before closing would be 570.
    if (!day_crosses_midnight()) return std::max(opening, closing - kMinutesPerHour);
    const float in_day = std::max(firm_day_time(opening), firm_day_time(closing) - kMinutesPerHour);
    // Back to the minute of the clock: with a day of 1440 minutes, a closing at 60 counts as 1500,
    // an hour earlier is 1440, and that comes back as 0, midnight.
    return in_day >= FIRM_DAY_MINUTES ? in_day - FIRM_DAY_MINUTES : in_day;
}

// Sums and averages of the firms of a franchise or a company, written into
// its current month; both keep the same statistics under the same names.
struct MemberTotals {
    // Nothing sets the sums back, so each franchise or company needs a fresh object.
    i32 firms = 0;
    i32 seats = 0, employees = 0, customers = 0, recipes = 0, drinks = 0;
    float satisfaction = 0, percour = 0, spending = 0, profit = 0;
    // Occupancy counts by the minutes a firm was open: 80 percent over 100 minutes and 20 percent
    // over 300 give 14000 / 400 = 35, where a plain mean would say 50.
    float occupancy_weighted = 0, occupancy_weight = 0;

    // Satisfaction and open minutes are read from the firm itself, the other figures from the
    // current month of its history; both must be up to date before the firm is added.
    void add(const Firm& m) {
        ++firms;
        seats += m.history.dining_seats[FINANCE_CURRENT];
        employees += m.history.staff_count[FINANCE_CURRENT];
        customers += m.history.customers_served[FINANCE_CURRENT];
        recipes += m.history.dishes_ordered[FINANCE_CURRENT];
        drinks += m.history.beverages_ordered[FINANCE_CURRENT];
        satisfaction += m.satisfaction;
        percour += m.history.fulfilment[FINANCE_CURRENT];
        spending += m.history.average_bill[FINANCE_CURRENT];
        profit += m.history.hourly_profit[FINANCE_CURRENT];
        occupancy_weighted += m.history.seat_occupancy[FINANCE_CURRENT] * float(m.month_open_minutes);
        occupancy_weight += float(m.month_open_minutes);
    }

    template <class Owner>
    void write(Owner& o) const {
        // Without a firm the divisor is 1, so the averages come out as 0 and nothing is divided by
        // zero.
        const float n = firms > 0 ? float(firms) : 1.0f;
        o.history.dining_seats[FINANCE_CURRENT] = i16(seats);
        o.history.satisfaction[FINANCE_CURRENT] = satisfaction / n;
        o.history.staff_count[FINANCE_CURRENT] = i16(employees);
        o.history.customers_served[FINANCE_CURRENT] = i16(customers);
        o.history.dishes_ordered[FINANCE_CURRENT] = i16(recipes);
        o.history.beverages_ordered[FINANCE_CURRENT] = i16(drinks);
        o.history.seat_occupancy[FINANCE_CURRENT] =
            occupancy_weight > 0.0f ? occupancy_weighted / occupancy_weight : 0.0f;
        // A ratio of the sums, not a mean of the firms' ratios: 30 customers on 10 seats and 10 on
        // 30 give 40 / 40 = 1.
        o.history.customers_per_seat[FINANCE_CURRENT] = seats != 0 ? float(customers) / float(seats) : 0.0f;
        o.history.fulfilment[FINANCE_CURRENT] = percour / n;
        o.history.average_bill[FINANCE_CURRENT] = spending / n;
        o.history.hourly_profit[FINANCE_CURRENT] = profit / n;
    }
};

// Upgrades whose type replaces another make way for the script's own.
void remove_replacing_upgrades(Firm& firm) {
    // Counting down keeps the numbers of the items still to visit valid, even if a deletion takes
    // its item out of the firm's list.
    for (i32 n = firm.upgrades.count; n >= 1; --n) {
        const i16 id = firm.get_upgrade_item(n);
        // The firm lists ids of firm_upgrade_array; the entry found there names the upgrade type,
        // and the type's record tells whether it replaces another. An upgrade for which either
        // lookup finds nothing stays.
        const FirmUpgradeEntry* entry = firm_upgrade_array.get(id);
        const FirmUpgradeItemInfo* info = entry ? firm_upgrade_item_res.get(entry->upgrade) : nullptr;
        if (info && info->replaced != 0) firm_upgrade_array.del(id);
    }
}

}  // namespace

bool upgrade_fits(const FirmUpgradeItemInfo& u, const Firm& firm) {
    // Width and height are each compared with their own code, so an upgrade for a 2 by 3 house
    // does not fit one of 3 by 2. A firm without a building record fits none.
    const BuildingRecord* r = building_res.get(firm.building_record);
    return r && u.firm_type == firm.firm_type && u.building_code1 == r->footprint_width &&
           u.building_code2 == r->footprint_height;
}

// ---- reading ------------------------------------------------------------------

void ScriptBase::load(const char* name) {
    // Values are written over the present ones and upgrades are appended, so a second load into
    // the same object keeps whatever the new text does not name; clear_upgrades has to come first
    // if the old upgrades are to go.
    if (!name) return;
    i32 size = 0;
    const char* text = script_res.get_firm_ai_script(name, &size);
    parse(text, size);
    char bare[kMaxLine + 1];
    bare_name(name, bare, i32(sizeof bare));
    set_name(bare);
}

void ScriptBase::parse(const char* text, i32 size) {
    if (!text || size <= 0) return;
    char line[kMaxLine + 1];
    while (size > 0) {
        i32 n = 0;
        while (n < kMaxLine && n < size) {
            const char c = text[n];
            // A zero byte ends a line as a line break does. A "\r\n" ends one line and yields an
            // empty one after it, which is passed over.
            if (c == 0 || c == '\r' || c == '\n') break;
            line[n++] = c;
        }
        line[n] = 0;
        if (line[0] == '[') {
            // A line without a closing bracket, or with a key too long for
            // the key table, holds no key.
            if (const char* close = std::strrchr(line, ']')) {
                // The last bracket of the line closes the key, so a value must not contain one:
                // "[CA]5]" gives the key "CA]5", which matches nothing.
                const i32 key_length = i32(close - line) - 1;
                if (key_length <= kMaxKey) {
                    char key[kMaxKey + 1];
                    std::memcpy(key, line + 1, size_t(key_length));
                    key[key_length] = 0;
                    // For "[CA]50" the bracket is at index 3 and n is 6, so the length passed is 3
                    // for a value of two characters.
                    set_value(key, close + 1, n - i32(close - line));
                }
            }
        } else if (line[0] == '~') {
            // A line that starts with a tilde ends the script; what follows is not read.
            break;
        }
        // The extra one skips the line's end. For a last line without a break, size drops to -1,
        // which ends the loop before `text` is read again.
        text += n + 1;
        size -= n + 1;
    }
}

// ---- restaurant scripts ---------------------------------------------------------

AiRestaurantScript::AiRestaurantScript() { upgrades.init(i32(sizeof(u16)), 4, 0); }

void AiRestaurantScript::set_name(const char* text) { keep_name(name, text); }

void AiRestaurantScript::clear_upgrades() { upgrades.clear(true); }

u16 AiRestaurantScript::upgrade(i32 n) const {
    // Items count from 1, as in apply. A number without an item gives 0, which is no stored type
    // because set_value refuses to append it.
    const void* p = upgrades.get(n);
    u16 id = 0;
    if (p) std::memcpy(&id, p, sizeof id);
    return id;
}

void AiRestaurantScript::set_value(const char* key, const char* value, i32 length) {
    (void)length;
    // A key given twice keeps its last value, except FUPGRADE, which adds an item for each known
    // code.
    switch (find_key(key)) {
    case KEY_FIRMRAT: overall_rating = percent(value); break;
    case KEY_FOODRAT: food_rating = percent(value); break;
    case KEY_SERVRAT: service_rating = percent(value); break;
    case KEY_PRICERAT: price_rating = i16(std::clamp(read_int(value), 0, kTopPrice)); break;
    case KEY_ENVRAT: environment_rating = percent(value); break;
    case KEY_COMFRAT: comfort_rating = percent(value); break;
    case KEY_DECORRAT: decoration_rating = percent(value); break;
    case KEY_MUSICRAT: music_rating = percent(value); break;
    case KEY_VIEWRAT: view_rating = percent(value); break;
    case KEY_CA: attraction = percent(value); break;
    case KEY_COMPEN: compen = percent(value); break;
    case KEY_SATISRAT: satisfaction_rating = percent(value); break;
    case KEY_SEATCO: seat_count = i16(read_int(value)); break;
    // Not to be mixed up with SATISRAT: apply writes this one to the firm's `satisfaction`, the
    // other to `satisfaction_part` and its target.
    case KEY_SATIS: satisfaction = percent_float(value); break;
    case KEY_EMPLOCO: employee_count = i16(read_int(value)); break;
    case KEY_LREVENUE: revenue = read_float(value); break;
    case KEY_LEXPENSE: expense = read_float(value); break;
    case KEY_CUSTCO: customer_count = i16(read_int(value)); break;
    case KEY_RECIPCO: recipe_count = i16(read_int(value)); break;
    case KEY_DRINKCO: drink_count = i16(read_int(value)); break;
    case KEY_AVGSEATO: average_seat_occupancy = percent_float(value); break;
    case KEY_PERCOUR: percour = percent_float(value); break;
    case KEY_AVGSPEND: average_spending = read_float(value); break;
    case KEY_AVGPROFI: average_profit = read_float(value); break;
    case KEY_FUPGRADE: {
        char upgrade_name[ScriptBase::kMaxLine + 1];
        trimmed(value, upgrade_name, i32(sizeof upgrade_name));
        const u16 id = u16(firm_upgrade_item_res.find_by_code(upgrade_name));
        if (id != 0) upgrades.append(&id);
        break;
    }
    // Hours become minutes, so 9.5 is 570, and an opening before the earliest allowed one is moved
    // up to it. The limits are read at this point, so firm_constants has to be filled before a
    // script is loaded.
    case KEY_OPENT: opening_minute = std::max(read_float(value) * kMinutesPerHour, firm_constants.earliest_open); break;
    case KEY_CLOSET: closing_minute = capped_closing(read_float(value) * kMinutesPerHour); break;
    default: break;  // not a key of restaurant scripts
    }
}

void AiRestaurantScript::apply(Firm& firm) const {
    Franchise* franchise = firm.get_franchise();
    GroupBase* owner = firm.get_group();
    GroupAI* computer = owner ? owner->as_group_ai() : nullptr;

    if (upgrades.count > 0 && !firm.script_flag) {
        // The old ones go first; after the adding, this would also take out those of the script's
        // own upgrades that replace another.
        remove_replacing_upgrades(firm);
        for (i32 n = 1; n <= upgrades.count; ++n) {
            const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(upgrade(n));
            // An upgrade for another firm type or footprint is passed over, so one script can list
            // upgrades for several kinds of house.
            if (u && upgrade_fits(*u, firm)) firm_upgrade_array.add(firm.id, upgrade(n));
        }
    }

    firm.overall_rating = u8(overall_rating);
    firm.food_rating = float(food_rating);
    firm.service_rating = float(service_rating);
    firm.price_rating = price_rating;
    firm.environment_rating = u8(environment_rating);
    firm.comfort_rating = u8(comfort_rating);
    firm.decoration_rating = u8(decoration_rating);
    firm.music_rating = u8(music_rating);
    firm.view_rating_score = u8(view_rating);
    firm.attraction = u8(attraction);
    firm.complaint_level = float(compen);
    firm.satisfaction_part = firm.satisfaction_part_target = float(satisfaction_rating);
    firm.satisfaction = satisfaction;
    firm.history.dining_seats[FINANCE_CURRENT] = seat_count;
    firm.history.staff_count[FINANCE_CURRENT] = employee_count;
    firm.history.customers_served[FINANCE_CURRENT] = customer_count;
    firm.history.dishes_ordered[FINANCE_CURRENT] = recipe_count;
    firm.history.beverages_ordered[FINANCE_CURRENT] = drink_count;
    firm.history.seat_occupancy[FINANCE_CURRENT] = average_seat_occupancy;
    firm.history.fulfilment[FINANCE_CURRENT] = percour;
    firm.history.average_bill[FINANCE_CURRENT] = average_spending;
    firm.history.hourly_profit[FINANCE_CURRENT] = average_profit;

    // Booked at each call, unlike the upgrades, which script_flag limits to the first one.
    firm.add_income(FINANCE_SALES, revenue, false);
    firm.add_expense(FINANCE_WRITE_OFFS, expense, false);

    // A script without seats has no customers per seat (not a division by 0).
    firm.history.customers_per_seat[FINANCE_CURRENT] =
        seat_count != 0 ? float(customer_count) / float(seat_count) : 0.0f;

    // Current and next times get the same value, so no older hours are left waiting in the next
    // ones.
    firm.open_time = firm.next_open_time = opening_minute;
    firm.close_time = firm.next_close_time = closing_minute;
    firm.last_admission_time = firm.next_last_admission_time = last_admission(opening_minute, closing_minute);

    if (franchise) {
        // The firm's month is already written above, so the sums take in its new figures; placed
        // before those lines, they would use the old ones.
        MemberTotals totals;
        each_member(*franchise, [&](const Firm& m) { totals.add(m); });
        totals.write(*franchise);
        franchise->add_income(FINANCE_SALES, revenue, false);
        franchise->add_expense(FINANCE_WRITE_OFFS, expense, false);
    }
    if (computer) {
        MemberTotals totals;
        each_company_firm(*computer, [&](const Firm& m) { totals.add(m); });
        totals.write(*computer);
        computer->add_income(FINANCE_SALES, revenue, false);
        computer->add_expense(FINANCE_WRITE_OFFS, expense, false);
    }
    firm.script_flag = 1;
}

// ---- unit task scripts ----------------------------------------------------------

void UnitTaskScript::set_name(const char* text) { keep_name(name, text); }

void UnitTaskScript::set_value(const char* key, const char* value, i32 length) {
    (void)length;
    if (!equal_ignoring_case(key, "ORDERID") || record_count >= kMaxRecords) return;
    // The slot is taken before the line is read, so an unknown tool or a missing number still
    // leaves a record, with 0 in the fields that were not filled.
    UnitTaskRecord& r = records[record_count++];
    r = {};
    // Words are separated by blanks, tabs and line ends.
    const auto skip_blanks = [](const char*& p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    };
    const auto word_end = [](const char* p) {
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        return p;
    };
    const char* p = value;
    skip_blanks(p);
    const char* end = word_end(p);
    char word[ScriptBase::kMaxLine + 1];
    std::snprintf(word, sizeof word, "%.*s", i32(end - p), p);
    struct Tool {
        const char* word;
        u16 order;
    };
    static constexpr Tool kTools[] = {{"pan", kOrderCookFry},   {"pot", kOrderCookBoil},     {"wok", kOrderCookBoil},
                                      {"oven", kOrderCookBoil}, {"blender", kOrderCookBoil}, {"knifenfork", kOrderEat},
                                      {"fork", kOrderEat},      {"hand", kOrderEat},         {"drink01", kOrderDrink},
                                      {"drink02", kOrderDrink}};
    bool known = false;
    for (const Tool& t : kTools)
        if (equal_ignoring_case(word, t.word)) {
            r.order_id = t.order;
            known = true;
        }
    if (!known) error.message("unknown order name: %s", word);
    u16* numbers[2] = {&r.first, &r.second};
    for (u16* number : numbers) {
        // Each number is looked for where the previous word ended: "pan 3 12" gives 3 and 12,
        // while "pan 3" leaves the second at 0.
        p = end;
        skip_blanks(p);
        if (!*p) break;
        end = word_end(p);
        *number = u16(misc.field_to_int(p, std::min(i32(end - p), kTaskNumberWidth)));
    }
}
