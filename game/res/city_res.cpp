/*
 * Loads the CITY table into fixed records and finds them by exact name or by a name that starts
 * the given text. init drops earlier records, then load_records fills the new ones through
 * read_record, which cuts a row at fixed columns. Countries are looked up on the way, so
 * country_res has to be loaded first.
 */
#include "game/res/city_res.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "game/res/name_tables.h"

namespace {

// Reads n adjacent three-character numbers; the 13 at offset 104 end at 143, where the population
// begins.
void read_values(i8* out, i32 n, const char* source, i32 at) {
    for (i32 i = 0; i < n; ++i)
        out[i] = i8(TableReader::int_field(source, at + CityRes::kValueWidth * i, CityRes::kValueWidth));
}

}  // namespace

void CityRes::init() {
    deinit();
    load_records("CITY", kSourceSize, read_record);
    loaded = 1;
}

i32 CityRes::find(const char* name) const { return find_text(name, offsetof(CityRecord, name), false); }

// Table order decides when several names fit: with NEW ahead of NEW YORK, the text "New York.map"
// gives NEW.
i32 CityRes::find_by_prefix(const char* name) const {
    const size_t length = std::strlen(name);
    for (i32 n = 1; n <= count; ++n) {
        const char* key = get(n)->name;
        const size_t key_length = std::strlen(key);
        // A longer key cannot be a prefix, and skipping it keeps name[i] inside the text.
        if (key_length > length) continue;
        bool same = true;
        // The casts keep bytes above 127 non-negative, as tolower requires.
        for (size_t i = 0; i < key_length && same; ++i)
            same =
                std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return n;
    }
    return 0;
}

void CityRes::read_record(void* record, const char* source, i32 n) {
    CityRecord& r = *static_cast<CityRecord*>(record);
    r.number = i16(n);
    text_field(r.name, source, kNameAt, CityRecord::kNameLen);
    shown_text_field(r.title, source, kTitleAt, CityRecord::kNameLen);
    char country[kCountryWidth + 1];
    trimmed_field(country, source, kCountryAt, kCountryWidth);
    r.country = i16(country_res.find(country));
    read_values(r.values, 13, source, kValuesAt);
    r.population = int_field(source, kPopulationAt, kPopulationWidth);
    r.second_count = int_field(source, kSecondAt, kSecondWidth);
    r.third_value = i16(int_field(source, kThirdAt, kThirdWidth));
    r.land_price_factor = float_field(source, kLandPriceAt, kLandPriceWidth);
    r.base_customer_share = i8(int_field(source, kBaseShareAt, kValueWidth));
    r.customer_share = i8(int_field(source, kShareAt, kValueWidth));
    read_values(r.values_a, 12, source, kValuesAAt);
    read_values(r.values_b, 7, source, kValuesBAt);
    read_values(r.values_c, 7, source, kValuesCAt);
    read_values(r.values_d, 7, source, kValuesDAt);
    read_values(r.values_e, 4, source, kValuesEAt);
    read_values(r.values_f, 4, source, kValuesFAt);
    read_values(r.values_g, 4, source, kValuesGAt);
    text_field(r.map_name, source, kMapNameAt, CityRecord::kMapNameLen);
}
