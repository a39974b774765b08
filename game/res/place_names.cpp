/*
 * Loads the PLACNAME table by handing read_row to the shared table base and looks places up by
 * name; init() may be called again, since it drops the old rows first.
 */
#include "game/res/place_names.h"

#include <cstddef>

namespace {

constexpr i32 kNameWidth = 32, kTextAt = 32, kTextWidth = 64;
constexpr i32 kValue1At = 224, kValue2At = 227, kValue3At = 230, kValueWidth = 3;
constexpr i32 kSourceSize = 231;

// The columns have a gap: the text ends at 95 and the values start at 224.
void read_row(void* record, const char* src, i32 n) {
    PlaceNameInfo& p = *static_cast<PlaceNameInfo*>(record);
    p.number = i16(n);
    TableReader::shown_text_field(p.name, src, 0, kNameWidth);
    TableReader::shown_text_field(p.text, src, kTextAt, kTextWidth);
    p.value_1 = i16(TableReader::int_field(src, kValue1At, kValueWidth));
    p.value_2 = i16(TableReader::int_field(src, kValue2At, kValueWidth));
    p.value_3 = i8(TableReader::int_field(src, kValue3At, 1));
}

}  // namespace

void PlaceNameRes::init() {
    deinit();
    load_records("PLACNAME", kSourceSize, read_row);
    loaded = 1;
}

i32 PlaceNameRes::find_name(const char* name) const { return find_text(name, offsetof(PlaceNameInfo, name), false); }
