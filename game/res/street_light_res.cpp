/*
 * Builds one record per street-light row, including a lamp model that the record owns. init hands
 * read_type to the base loader, which calls it for each row; deinit must release the models before
 * the base frees the records that point to them.
 */
#include "game/res/street_light_res.h"

#include <cstddef>

#include "game/res/item_model.h"

namespace {

void read_type(void* record, const char* src, i32 n) {
    StreetLightType& r = *static_cast<StreetLightType*>(record);
    using R = StreetLightRes;
    r.number = i16(n);
    TableReader::text_field(r.name, src, 0, R::kNameWidth);
    TableReader::text_field(r.glow_texture, src, R::kGlowAt, R::kNameWidth);
    r.flicker = TableReader::yes_field(src, R::kFlickerAt);
    float* floats[] = {&r.glow_along, &r.glow_across, &r.glow_height_above, &r.glow_width, &r.glow_height};
    // The five numbers lie side by side, at offsets 65, 73, 81, 89 and 97, ending at 105 where the
    // axis text begins.
    for (i32 i = 0; i < 5; ++i)
        *floats[i] = TableReader::float_field(src, R::kFloatsAt + i * R::kFloatWidth, R::kFloatWidth);
    char axis[R::kAxisWidth + 1];
    TableReader::trimmed_field(axis, src, R::kAxisAt, R::kAxisWidth);
    // Any other text, blank included, falls through to GLOW_FREE.
    r.glow_axis = equal_ignoring_case(axis, "xyOnZ")   ? GLOW_XY_ON_Z
                  : equal_ignoring_case(axis, "yzOnZ") ? GLOW_YZ_ON_Z
                                                       : GLOW_FREE;
    r.model = new_item_model(StreetLightRes::kModelFolder, r.name);
}

}  // namespace

void StreetLightRes::init() {
    if (loaded) return;
    load_records("SLIGHT", kSourceSize, read_type);
    loaded = 1;
}

void StreetLightRes::deinit() {
    // Makes a second call harmless, as when the destructor follows an explicit deinit.
    if (!loaded) return;
    for (i32 n = 1; n <= count; ++n) delete_item_model(get(n)->model);
    TableReader::deinit();
}

i32 StreetLightRes::find(const char* name) const { return find_text(name, offsetof(StreetLightType, name), true); }
