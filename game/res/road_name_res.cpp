/*
 * Fills the street name table by handing the shared loader a callback that cuts each fixed-width
 * source record into code and display name, then searches it by exact code.
 */
#include "game/res/road_name_res.h"

#include <cstddef>

namespace {

void read_road_name(void* record, const char* src, i32 n) {
    RoadName& r = *static_cast<RoadName*>(record);
    r.index = i16(n);
    TableReader::text_field(r.code, src, 0, RNameRes::kCodeWidth);
    TableReader::shown_text_field(r.name, src, RNameRes::kNameAt, RNameRes::kNameWidth);
}

}  // namespace

void RNameRes::init() {
    deinit();
    load_records("ROADNAME", kSourceSize, read_road_name);
    loaded = 1;
}

i32 RNameRes::find(const char* code) const { return find_text(code, offsetof(RoadName, code), false); }
