/*
 * Loads seven small tables, each by an init() that hands load_records() a source size and a reader
 * for one row. The readers cut fields at fixed offsets and turn some codes into numbers of other
 * tables straight away. Person names look up countries, contest competitors look up unique models,
 * and adventure persons look up person names, so the table searched must hold its rows before the
 * dependent one is loaded.
 */
#include "game/res/name_tables.h"

#include <cstddef>
#include <cstring>

#include "game/res/model_res.h"

namespace {

// Source sizes: the end of the last field each reader takes.
constexpr i32 kCountrySize = 28, kNameSize = 41, kRestNameSize = 96, kCompSize = 128, kContestSize = 309,
              kAdvtSize = 94, kSDateSize = 41;

void read_country(void* record, const char* src, i32 n) {
    CountryRecord& r = *static_cast<CountryRecord*>(record);
    r.number = i16(n);
    TableReader::text_field(r.code, src, 0, 8);
    TableReader::shown_text_field(r.name, src, 8, 20);
}

void read_unit_name(void* record, const char* src, i32 n) {
    UnitNameRecord& r = *static_cast<UnitNameRecord*>(record);
    r.number = i16(n);
    char country[8];
    // The buffer holds the 7 characters of the field and the terminator. Country codes match
    // ignoring case.
    TableReader::trimmed_field(country, src, 31, 7);
    r.country = i16(country_res.find(country));
    TableReader::text_field(r.code, src, 0, 15);
    TableReader::shown_text_field(r.display_name, src, 15, 15);
    // The letter itself is stored, not 1, so test this field for non-zero.
    r.given_name = TableReader::yes_field(src, 30) ? u8(src[30]) : 0;
    // Only capital letters count here, while the reserved flag below takes either case.
    r.sex = src[38] == 'M' ? 1 : src[38] == 'F' ? 2 : 0;
    r.kind = u8(src[39]);
    const char reserved = src[40];
    r.reserved = reserved == 'Y' || reserved == 'y' || reserved == 'R' || reserved == 'r' ? 1 : 0;
}

void read_rest_name(void* record, const char* src, i32 n) {
    RestNameRecord& r = *static_cast<RestNameRecord*>(record);
    r.number = i16(n);
    TableReader::shown_text_field(r.name, src, 0, 32);
    TableReader::shown_text_field(r.second, src, 32, 64);
}

void read_competitor(void* record, const char* src, i32 n) {
    CookContCompNameRecord& r = *static_cast<CookContCompNameRecord*>(record);
    r.number = i16(n);
    char model[21];
    TableReader::trimmed_field(model, src, 108, 20);
    // Class 0 lets a unique model of any class match; an unknown name gives 0.
    r.model = i16(model_res.find_unique(model, 0));
    TableReader::text_field(r.code, src, 0, 8);
    TableReader::shown_text_field(r.name, src, 8, 100);
}

void read_contest(void* record, const char* src, i32 n) {
    CookContNameRecord& r = *static_cast<CookContNameRecord*>(record);
    r.number = i16(n);
    TableReader::text_field(r.code, src, 0, 8);
    TableReader::shown_text_field(r.name, src, 8, 100);
    // The kind is the last byte of the 309-byte row. Bytes 108 to 307, between the name and the
    // kind, are not read.
    switch (src[308]) {
    case 'M':
    case 'm': r.kind = COOK_CONT_M; break;
    case 'P':
    case 'p': r.kind = COOK_CONT_P; break;
    case 'T':
    case 't': r.kind = COOK_CONT_T; break;
    default: r.kind = COOK_CONT_OTHER; break;
    }
}

// The row number goes unused because this record has no field for it. Both codes are searched in
// the same name table, without checking whether the row found is a given or a family name.
void read_advent_unit(void* record, const char* src, i32) {
    AdvtURecord& r = *static_cast<AdvtURecord*>(record);
    TableReader::text_field(r.script_name, src, 0, 32);
    TableReader::text_field(r.second_script_name, src, 32, 32);
    char code[16];
    TableReader::trimmed_field(code, src, 64, 15);
    r.given_name = i16(unit_name_res.find_name(code));
    TableReader::trimmed_field(code, src, 79, 15);
    r.family_name = i16(unit_name_res.find_name(code));
}

void read_s_date(void* record, const char* src, i32 n) {
    SDateRecord& r = *static_cast<SDateRecord*>(record);
    TableReader::text_field(r.name, src, 0, 32);
    r.year = TableReader::int_field(src, 32, 4);
    r.month = TableReader::int_field(src, 36, 2);
    r.day = TableReader::int_field(src, 38, 2);
    r.weekday = TableReader::int_field(src, 40, 1);
    r.number = i16(n);
}

}  // namespace

// Dropping the old rows first lets a repeated call reload the table; the other init() functions do
// the same, except that of SDateRes.
void CountryRes::init() {
    deinit();
    load_records("COUNTRY", kCountrySize, read_country);
    loaded = 1;
}

// offsetof tells find_text() which field to compare, and the last argument makes this the one
// search here that ignores case.
i32 CountryRes::find(const char* code) const { return find_text(code, offsetof(CountryRecord, code), true); }

void UnitNameRes::init() {
    deinit();
    load_records("NAME", kNameSize, read_unit_name);
    loaded = 1;
}

i32 UnitNameRes::find_name(const char* code) const { return find_text(code, offsetof(UnitNameRecord, code), false); }

void RestNameRes::init() {
    deinit();
    load_records("RESTNAME", kRestNameSize, read_rest_name);
    loaded = 1;
}

i32 RestNameRes::find(const char* name) const { return find_text(name, offsetof(RestNameRecord, name), false); }

void CookContCompNameRes::init() {
    deinit();
    load_records("CCCOMNAM", kCompSize, read_competitor);
    loaded = 1;
}

i32 CookContCompNameRes::find(const char* code) const {
    return find_text(code, offsetof(CookContCompNameRecord, code), false);
}

void CookContNameRes::init() {
    deinit();
    load_records("CCNAME", kContestSize, read_contest);
    loaded = 1;
}

i32 CookContNameRes::find(const char* code) const { return find_text(code, offsetof(CookContNameRecord, code), false); }

// Compares with the name as shown_text_field() stored it, so pass text in that form, not the raw
// table field.
i32 CookContNameRes::find_by_name(const char* name) const {
    return find_text(name, offsetof(CookContNameRecord, name), false);
}

void AdvtURes::init() {
    deinit();
    load_records("ADVTUNIT", kAdvtSize, read_advent_unit);
    loaded = 1;
}

// Both script names must match exactly, including case, and the first such row wins. A null
// argument gives 0.
i32 AdvtURes::find(const char* script_name, const char* second_script_name) const {
    if (!script_name || !second_script_name) return 0;
    for (i32 n = 1; n <= count; ++n) {
        const AdvtURecord* r = get(n);
        if (std::strcmp(r->script_name, script_name) == 0 &&
            std::strcmp(r->second_script_name, second_script_name) == 0)
            return n;
    }
    return 0;
}

void SDateRes::init() {
    // Later calls keep the rows already loaded, so changed data is not picked up by calling this
    // again.
    if (loaded) return;
    load_records("SDATE", kSDateSize, read_s_date);
    loaded = 1;
}
