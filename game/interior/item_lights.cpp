// Lamps, screens, icon arrows and window lights (see item_lights.h).
#include "game/interior/item_lights.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/fx/video.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/business/firm.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/interior/floor.h"

namespace {

// Works out what lamps, screens, arrows and window lights show from tuning values and the game
// clock. A screen's picture number is computed from the minute, its id and the period, and only a
// changed number loads a texture and touches the mesh. The picture count and the period are shared
// by all screens; while either is 0, each screen keeps the base picture, so count_pictures has to
// run first. Colours reach the actors through tint marks: clearing one asks for a new colouring,
// setting one records that it is done.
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
    // Equal or reversed ends leave no slope to divide by, so the line becomes a step at b.
    if (b <= a) return minute >= b ? 1.0f : 0.0f;
    const float t = (minute - a) / (b - a);
    return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
}

}  // namespace

// ---- lamps

void ItemLight::on_add() {
    const float max_radius = tuning_or_zero("LIGHT", "MAXRADIU");
    // A tuned maximum of 12 gives a wide lamp 6 and any other lamp 3.
    radius = max_radius / (type == kWideTypeA || type == kWideTypeB ? kWideShare : kNarrowShare);
    intensity = 1.0f;
}

// ---- screens

i32 ItemTV::picture_count = 0;
float ItemTV::period = 0;

namespace {

// A device reset leaves nothing of a screen to release or restore: its
// pictures are managed textures and its player is never opened.
void tv_device_event(void*, i32, u32) {}

}  // namespace

void ItemTV::on_add() {
    // A player made by an earlier run is kept, as a second one would leak the first.
    if (!movie) movie = mem_new<Video>();
    state = 0;
    // Loading runs the hook again on a screen that already listens.
    if (!device_listener.owner) {
        device_listener.init(tv_device_event, this, 0);
        sys3d.add_device_listener(&device_listener);
    }
}

void ItemTV::on_delete() {
    release_screen();
    state = 0;
}

void ItemTV::release_screen() {
    if (movie) {
        movie->close();
        mem_delete(movie);
        movie = nullptr;
    }
    // The listener is a member of the TV, so it must leave the device's list before the TV's
    // memory goes.
    if (device_listener.owner) device_listener.owner->remove_device_listener(&device_listener);
}

i32 ItemTV::picture_at(float minute, i32 item_id, float period_, i32 count, bool open) {
    // These cases must leave early, because the step below divides by the period and takes a
    // remainder by the count.
    if (!open || count < 1 || period_ <= 0) return 0;
    // Minute 600, id 2, period 30 and 4 pictures: 606.38 / 30 truncates to step 20, 20 % 4 is 0,
    // so picture 1 shows. At minute 624 the step is 21 and picture 2 follows.
    const i64 step = i64(std::trunc((minute + float(item_id) * kIdShift) / period_));
    return i32(step % count) + 1;
}

// Picture 7 becomes "BIG_SCREEN_A07". A name longer than the buffer is cut, not written past its
// end.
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
    // Stored before the load, so a picture that fails to load is not tried again at every step.
    // Numbers counted by count_pictures end at 99 and fit the byte.
    picture = u8(want);
    char name[32];
    picture_name(want, name, i32(sizeof name));
    TextureBase* texture = texture_manager.load(name, kPictureTextureKind, false, false);
    if (!texture) return;
    if (mesh && mesh->material_count > 0) {
        Material& m = mesh->materials[0];
        const TextureBase* shown = m.textures[0];
        // Only a texture whose name begins with the base name, in any case, is replaced; a first
        // material showing something else keeps it.
        if (shown && strncasecmp(shown->name, kPictureBase, std::strlen(kPictureBase)) == 0) m.set_texture(0, texture);
    }
    // Gives back the reference taken by load, whether or not the material took the texture.
    texture_manager.release(texture);
}

void ItemTV::count_pictures() {
    if (picture_count == 0) {
        char name[32];
        for (i32 n = 1; n <= kMaxPictures; ++n) {
            picture_name(n, name, i32(sizeof name));
            TextureBase* texture = texture_manager.load(name, kPictureTextureKind, false, false);
            // The first gap ends the count: with 01, 02 and 04 present it stays 2, so that every
            // number picture_at can answer has a texture.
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
    // Without an actor the bytes are only stored.
    if (Actor* a = get_actor()) a->tint_mark = 0;
}

// ---- window lights

float ItemWindowLight::strength(float minute) const {
    if (minute < marks[0] || minute > marks[3]) return 0.0f;
    // With the default marks 360, 660, 900 and 1200, minute 510 gives 0.5 here, and minute 1050
    // gives 0.5 on the way down.
    if (minute < marks[1]) return ramp(minute, marks[0], marks[1]);
    if (minute <= marks[2]) return 1.0f;
    return 1.0f - ramp(minute, marks[2], marks[3]);
}

// Where strength holds full between the middle marks, this is dark there. Marks 360 and 660 peak
// at 510, so minute 435 gives 0.5. The sum stays within 1 as long as the two spans do not overlap.
float ItemWindowLight::glow(float minute) const {
    auto peak = [minute](float a, float b) {
        const float mid = (a + b) / 2;
        if (minute < a || minute > b) return 0.0f;
        return minute <= mid ? ramp(minute, a, mid) : 1.0f - ramp(minute, mid, b);
    };
    return peak(marks[0], marks[1]) + peak(marks[2], marks[3]);
}

void ItemWindowLight::stamp_update() {
    if (last_update < 0 || game_clock.minutes_since(last_update) > kUpdateMinutes) last_update = game_clock.minute;
}

void ItemWindowLight::apply_colour() {
    Actor* effect = effect_actor ? game_views.world_actor(effect_actor) : nullptr;
    Plane* mesh = effect ? effect->mesh : nullptr;
    if (!mesh || effect->light_tint_mark) return;
    // The colour is kept red first; vertices and materials keep blue first.
    const u32 vertex_colour = u32(colour[2]) | u32(colour[1]) << 8 | u32(colour[0]) << 16;
    // Red 255, green 128 and blue 0 pack into 0x00FF8000. The top byte stays 0; only the materials
    // get the stored alpha.
    mesh->set_vertex_colors(vertex_colour);
    const ColorBGRA material_colour{colour[2], colour[1], colour[0], colour[3]};
    for (i32 i = 0; i < mesh->material_count; ++i) mesh->materials[i].diffuse = material_colour;
    mesh->invalidate(Plane::CHANGE_MATERIALS | Plane::CHANGE_VERTICES);
    // Marked only once a mesh was coloured, so a light whose actor or mesh is not there yet is
    // tried again at the next call.
    effect->light_tint_mark = 1;
}
