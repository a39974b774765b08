// Lamps, screens, icon arrows and window lights (see item_lights.h).
#include "game/interior/item_lights.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/business/firm.h"
#include "game/flow/game_clock.h"
#include "game/flow/game_play.h"
#include "game/interior/floor.h"

namespace {

constexpr float kWideShare = 2.0f, kNarrowShare = 4.0f;
// Each id shifts a screen's changes by 0.11 x 29 game minutes.
constexpr float kIdShift = 0.11f * 29.0f;
constexpr i32 kPictureTextureKind = 1;
constexpr i32 kMaxPictures = 99;

// A tuning value, 0 when the table lacks it (a lamp then lights nothing).
float tuning_or_zero(const char* section, const char* key) {
    GamePlaySection* s = game_play_res.find_section(section);
    GamePlayKey* k = s ? game_play_res.find_key(s, key) : nullptr;
    return k ? float(std::atof(k->value)) : 0.0f;
}

// A line from (a, 0) to (b, 1); 0 before a, 1 after b.
float ramp(float minute, float a, float b) {
    if (b <= a) return minute >= b ? 1.0f : 0.0f;
    const float t = (minute - a) / (b - a);
    return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
}

}  // namespace

// ---- lamps

void ItemLight::on_add() {
    const float max_radius = tuning_or_zero("LIGHT", "MAXRADIU");
    radius = max_radius / (type == kWideTypeA || type == kWideTypeB ? kWideShare : kNarrowShare);
    intensity = 1.0f;
}

// ---- screens

i32 ItemTV::picture_count = 0;
float ItemTV::period = 0;

void ItemTV::on_add() {
    // The screen's movie object is made and the device listener registered here once screen movies exist.
    state = 0;
}

void ItemTV::on_delete() { state = 0; }

i32 ItemTV::picture_at(float minute, i32 item_id, float period_, i32 count, bool open) {
    if (!open || count < 1 || period_ <= 0) return 0;
    const i64 step = i64(std::trunc((minute + float(item_id) * kIdShift) / period_));
    return i32(step % count) + 1;
}

void ItemTV::picture_name(i32 n, char* out, i32 size) {
    if (n <= 0)
        std::snprintf(out, size_t(size), "%s", kPictureBase);
    else
        std::snprintf(out, size_t(size), "%s%02d", kPictureBase, n);
}

void ItemTV::update_screen(Plane* mesh) {
    const Floor* on = floor_array.get(floor);
    const Firm* firm = on ? on->get_firm() : nullptr;
    const bool open = firm && (firm->open_state == FIRM_OPEN || firm->open_state == FIRM_LAST_CUSTOMERS);
    const i32 want = picture_at(game_clock.minute, id, period, picture_count, open);
    if (want == picture) return;
    picture = u8(want);
    char name[32];
    picture_name(want, name, i32(sizeof name));
    TextureBase* texture = texture_manager.load(name, kPictureTextureKind, false, false);
    if (!texture) return;
    if (mesh && mesh->material_count > 0) {
        Material& m = mesh->materials[0];
        const TextureBase* shown = m.textures[0];
        if (shown && strncasecmp(shown->name, kPictureBase, std::strlen(kPictureBase)) == 0) m.set_texture(0, texture);
    }
    texture_manager.release(texture);
}

void ItemTV::count_pictures() {
    if (picture_count == 0) {
        char name[32];
        for (i32 n = 1; n <= kMaxPictures; ++n) {
            picture_name(n, name, i32(sizeof name));
            TextureBase* texture = texture_manager.load(name, kPictureTextureKind, false, false);
            if (!texture) break;
            texture_manager.release(texture);
            picture_count = n;
        }
    }
    if (period == 0) period = tuning_or_zero("ITEMTV", "period");
}

// ---- icon arrows

void ItemIconArrow::set_colour(const u8 rgba[4]) {
    if (std::memcmp(colour, rgba, sizeof colour) == 0) return;
    std::memcpy(colour, rgba, sizeof colour);
    if (Actor* a = get_actor()) a->set_user_flag(0);
}

// ---- window lights

float ItemWindowLight::strength(float minute) const {
    if (minute < marks[0] || minute > marks[3]) return 0.0f;
    if (minute < marks[1]) return ramp(minute, marks[0], marks[1]);
    if (minute <= marks[2]) return 1.0f;
    return 1.0f - ramp(minute, marks[2], marks[3]);
}

float ItemWindowLight::glow(float minute) const {
    auto peak = [minute](float a, float b) {
        const float mid = (a + b) / 2;
        if (minute < a || minute > b) return 0.0f;
        return minute <= mid ? ramp(minute, a, mid) : 1.0f - ramp(minute, mid, b);
    };
    return peak(marks[0], marks[1]) + peak(marks[2], marks[3]);
}
