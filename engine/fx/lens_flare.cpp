// Placing and fading the elements of a lens flare, and the one texture that
// every flare shares.
#include "engine/fx/lens_flare.h"

#include <algorithm>
#include <new>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr const char* kTextureName = "LFlare";
// The canvas's draw modes of a flare element.
constexpr DrawModes kElementModes{3, 3, 1};

// A coordinate inside 0 to limit gives 0, and so does one equal to the limit. Otherwise the result
// is the distance past the nearer edge: with a limit of 800, -30 gives 30 and 850 gives 50.
i16 outside(i16 v, i32 limit) { return v < 0 ? i16(-v) : v > limit ? i16(v - limit) : i16(0); }

}  // namespace

u16 LFlare::texture_uses;
TextureBase* LFlare::texture;

void LFlare::acquire_texture() {
    if (texture_uses == 0) texture = texture_manager.load(kTextureName, TextureManager::LOAD_IMAGE, false, false);
    ++texture_uses;
}

void LFlare::release_texture() {
    // A release at zero does nothing, so the LightSys destructor can call deinit on a flare that
    // was never set up.
    if (texture_uses == 0) return;
    if (--texture_uses == 0 && texture) {
        texture_manager.release(texture);
        texture = nullptr;
    }
}

void LFlare::init(i16 fade_distance_, float min_fade_, float max_fade_, i16 centre_x_, i16 centre_y_) {
    acquire_texture();
    fade_distance = fade_distance_;
    min_fade = min_fade_;
    max_fade = max_fade_;
    centre_x = centre_x_;
    centre_y = centre_y_;
}

void LFlare::deinit() {
    release_texture();
    // The elements were built by placement new in a raw block, so their destructors must run by
    // hand before the block goes.
    for (i32 i = 0; i < element_count; ++i) elements[i].~LFlareElement();
    if (elements) MEM_DEL(elements);
    elements = nullptr;
    element_count = 0;
}

void LFlare::add_element(u32 colour, i16 size, float position, const char* bitmap) {
    // The block grows by one element per call and may move, so a pointer to an element does not
    // outlive the next call.
    elements = static_cast<LFlareElement*>(MEM_RESIZE(elements, i32(sizeof(LFlareElement)) * (element_count + 1)));
    LFlareElement* e = new (&elements[element_count]) LFlareElement();
    e->colour = colour;
    e->size = size;
    e->position = position;
    e->bitmap.assign(bitmap ? bitmap : "");
    ++element_count;
}

float LFlare::fade_at(i16 x, i16 y, i32 screen_width, i32 screen_height) const {
    const i16 d = std::max(outside(x, screen_width), outside(y, screen_height));
    // A zero fade distance has no ramp: on the screen the minimum, off it the maximum.
    if (fade_distance == 0) return d > 0 ? max_fade : min_fade;
    // The larger of the two axis distances drives the ramp, not the diagonal. With a fade distance
    // of 100, a minimum of 0 and a maximum of 1, a light 50 pixels outside gives 0.5.
    const float f = min_fade + (max_fade - min_fade) / float(fade_distance) * float(d);
    return std::min(f, max_fade);
}

LFlarePlacement LFlare::place(i32 n, i16 x, i16 y, float fade, float alpha_factor, i32 screen_width,
                              i32 screen_height) const {
    const LFlareElement& e = elements[n];
    LFlarePlacement p;
    // The product must stay within 0 to 255 to fit the top byte. An element alpha of 128 with a
    // fade of 0.25 and a factor of 1 gives 96.
    const u32 alpha = u32(float(e.colour >> 24) * (1.0f - fade) * alpha_factor);
    p.colour = (e.colour & 0x00FFFFFFu) | (alpha << 24);
    const i16 half = i16(e.size / 2);
    // With the centre at 400, x at 600, position 0.5 and size 64, left is 100 + 400 - 32 = 468 and
    // right is 531, the last pixel covered.
    p.left = i16(i16(float(x - centre_x) * e.position) + centre_x - half);
    p.top = i16(i16(float(y - centre_y) * e.position) + centre_y - half);
    p.right = i16(p.left + e.size - 1);
    p.bottom = i16(p.top + e.size - 1);
    p.on_screen = p.left < screen_width && p.top < screen_height && p.right >= 0 && p.bottom >= 0;
    return p;
}

float LFlare::draw(i16 x, i16 y, float alpha_factor) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    const float fade = fade_at(x, y, w, h);
    for (i32 i = 0; i < element_count; ++i) {
        const LFlarePlacement p = place(i, x, y, fade, alpha_factor, w, h);
        if (!p.on_screen) continue;
        canvas.put_bitmap(p.left, p.top, elements[i].bitmap.c_str(), &lens_flare_res,
                          {.colour = p.colour, .modes = kElementModes, .right = p.right, .bottom = p.bottom});
    }
    return 1.0f - fade;
}
