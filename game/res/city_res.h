#pragma once
// CITY: every city the game knows, by 1-based record number: its key name
// (file names and searches), the title shown to the player, country,
// population, customer shares, land-price factor and the folder of its 3D
// map. The city, firm, visitor and economy code read the records; the
// columns this reader only keeps are read by position by those who need them.
#include "game/res/table_reader.h"

struct CityRecord {
    static constexpr i32 kNameLen = 24;
    static constexpr i32 kMapNameLen = 8;

    i16 number;
    i16 country;  // in country_res, 0 when none
    char name[kNameLen + 1];
    char title[kNameLen + 1];  // code page 1252
    i8 values[13];             // [9], [10], [11]: pool shares; [12]: base customers (% of population)
    i32 population;
    i32 second_count;
    i16 third_value;
    float land_price_factor;
    i8 base_customer_share;  // percent
    i8 customer_share;       // percent
    i8 values_a[12];
    i8 values_b[7];
    i8 values_c[7];
    i8 values_d[7];
    i8 values_e[4];
    i8 values_f[4];
    i8 values_g[4];
    char map_name[kMapNameLen + 1];  // the folder MAP\<map name>\ of its scene
};

class CityRes : public TableRes<CityRecord> {
public:
    // Field layout of a CITY record (offset, width).
    static constexpr i32 kNameAt = 0, kTitleAt = 24, kCountryAt = 96, kCountryWidth = 8;
    static constexpr i32 kValuesAt = 104, kValueWidth = 3;
    static constexpr i32 kPopulationAt = 143, kPopulationWidth = 8;
    static constexpr i32 kSecondAt = 151, kSecondWidth = 5;
    static constexpr i32 kThirdAt = 156, kThirdWidth = 3;
    static constexpr i32 kLandPriceAt = 159, kLandPriceWidth = 6;
    static constexpr i32 kBaseShareAt = 165, kShareAt = 168;
    static constexpr i32 kValuesAAt = 171, kValuesBAt = 207, kValuesCAt = 228, kValuesDAt = 249;
    static constexpr i32 kValuesEAt = 270, kValuesFAt = 282, kValuesGAt = 294;
    static constexpr i32 kMapNameAt = 306;
    static constexpr i32 kSourceSize = 314;

    void init();
    void free() { deinit(); }
    // The first record named exactly `name` (case counts); 0 when none.
    i32 find(const char* name) const;
    // The first record whose name begins `name`, letter case ignored ("Paris"
    // for "PARIS.MAP"); an empty record name is a prefix of every name.
    i32 find_by_prefix(const char* name) const;

private:
    static void read_record(void* record, const char* source, i32 n);
};

extern CityRes city_res;
