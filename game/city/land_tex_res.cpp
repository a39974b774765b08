/*
 * Cuts fixed-width text rows into LandTexInfo records and finds them by name, or by name and four
 * nearby values. init() fills the table through read_land_texture and must run before either
 * search. Records count from 1, which leaves 0 free to mean that nothing was found.
 */
#include "game/city/land_tex_res.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr i32 kNameWidth = 32;
// Six fields of 4 characters from 32 end at 56, and two of 2 characters end at 60, which is
// kSourceSize.
constexpr i32 kWideValuesAt = 32, kWideValueWidth = 4, kWideValueCount = 6;
constexpr i32 kNarrowValuesAt = 56, kNarrowValueWidth = 2;
// The count is stored in a byte.
constexpr i32 kCountMask = 0xFF;

void read_land_texture(void* record, const char* source, i32 n) {
    auto* r = static_cast<LandTexInfo*>(record);
    r->number = u8(n);
    TableReader::text_field(r->name, source, 0, kNameWidth);
    for (i32 i = 0; i < kWideValueCount; ++i)
        r->values[i] = i16(TableReader::int_field(source, kWideValuesAt + i * kWideValueWidth, kWideValueWidth));
    r->values[6] = i16(TableReader::int_field(source, kNarrowValuesAt, kNarrowValueWidth));
    r->values[7] = i16(TableReader::int_field(source, kNarrowValuesAt + kNarrowValueWidth, kNarrowValueWidth));
}

}  // namespace

void LandTexRes::init() {
    deinit();
    load_records("LAND_T", kSourceSize, read_land_texture);
    // A table of 300 rows keeps a count of 44, so the searches stop there.
    count &= kCountMask;
    loaded = 1;
}

i32 LandTexRes::find(const char* name) const { return find_text(name, offsetof(LandTexInfo, name), true); }

i32 LandTexRes::find_best(const char* name, i32 a, i32 b, i32 c, i32 d, bool exact_only) const {
    const i32 wanted[4] = {a, b, c, d};
    i32 best = 0, best_distance = 0;
    for (i32 n = 1; n <= count; ++n) {
        const LandTexInfo* r = get(n);
        if (!equal_ignoring_case(r->name, name)) continue;
        i32 distance = 0;
        for (i32 i = 0; i < 4; ++i) distance += std::abs(r->values[2 + i] - wanted[i]);
        if (distance == 0) return n;
        // The !best test lets the first match in, since best_distance starts at 0; the strict
        // comparison then keeps the earlier of equals.
        if (!best || distance < best_distance) {
            best = n;
            best_distance = distance;
        }
    }
    return exact_only ? 0 : best;
}
