#include "game/res/shadow_res.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr i32 kNameWidth = 8, kTextAt = 8, kTextWidth = 32, kRectAt = 40, kNumberWidth = 4, kDigitAt = 56,
              kWidthAt = 57, kDepthAt = 61, kSourceSize = 65;
constexpr float kNoMatch = 9999.0f;

void read_shadow(void* record, const char* src, i32 n) {
    ShadowInfo& s = *static_cast<ShadowInfo*>(record);
    s.number = i16(n);
    TableReader::trimmed_field(s.name, src, 0, kNameWidth);
    TableReader::trimmed_field(s.text, src, kTextAt, kTextWidth);
    i16* rect[] = {&s.x1, &s.y1, &s.x2, &s.y2};
    for (i32 i = 0; i < 4; ++i) *rect[i] = i16(TableReader::int_field(src, kRectAt + i * kNumberWidth, kNumberWidth));
    s.digit = i16(TableReader::int_field(src, kDigitAt, 1));
    s.width = i16(TableReader::int_field(src, kWidthAt, kNumberWidth));
    s.depth = i16(TableReader::int_field(src, kDepthAt, kNumberWidth));
    const size_t len = std::strlen(s.name);
    const char last = len ? s.name[len - 1] : 0;
    s.kind = last == 'r' || last == 'R' ? SHADOW_RECT : last == 'c' || last == 'C' ? SHADOW_CIRCLE : SHADOW_OTHER;
}

}  // namespace

void ShadowInfo::uv_rect(i32 texture_width, i32 texture_height, float* uv) const {
    uv[0] = texture_width ? float(x1) / float(texture_width) : 0.0f;
    uv[2] = texture_width ? float(x2) / float(texture_width) : 1.0f;
    uv[1] = texture_height ? float(y1) / float(texture_height) : 0.0f;
    uv[3] = texture_height ? float(y2) / float(texture_height) : 1.0f;
}

void ShadowRes::init() {
    deinit();
    load_records("SHADOW", kSourceSize, read_shadow);
    loaded = 1;
}

i16 ShadowRes::find(const char* name) const { return i16(find_text(name, offsetof(ShadowInfo, name), true)); }

i16 ShadowRes::find_by_shape(float width, float depth, u8 kind) const {
    const float target = width / depth;
    float best = kNoMatch;
    i16 found = 0;
    for (i32 n = count; n >= 1; --n) {
        const ShadowInfo* s = get(n);
        if (s->kind != kind) continue;
        const float ratio = float(s->width) / float(s->depth);
        if (ratio == target) return i16(n);
        const float distance = std::fabs(ratio - target);
        if (distance < best) {
            best = distance;
            found = i16(n);
        }
    }
    return found;
}
