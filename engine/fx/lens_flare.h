#pragma once
// A lens flare: a row of bitmaps on the line from the screen centre through
// the screen point of a bright light, each at its own fraction of that line,
// fading as the light's point leaves the screen. The light system keeps one;
// nothing in the game sets it up or draws it, so the game shows no flare.
// All lens flares share the texture "LFlare" by a use count.
#include "engine/base/string.h"
#include "engine/base/types.h"

class TextureBase;
class BmpRes;

struct LFlareElement {
    u32 colour;  // ARGB, alpha in the top byte
    i16 size;    // drawn size x size pixels
    // 0 at the screen centre, 1 at the light's point, negative beyond the centre.
    float position;
    String bitmap;
};

// Where one element lands on the screen, and its colour.
struct LFlarePlacement {
    i16 left, top, right, bottom;
    u32 colour;
    bool on_screen;
};

class LFlare {
public:
    LFlare() = default;
    ~LFlare() = default;
    LFlare(const LFlare&) = delete;
    LFlare& operator=(const LFlare&) = delete;

    void init(i16 fade_distance_, float min_fade_, float max_fade_, i16 centre_x_, i16 centre_y_);
    void deinit();
    void add_element(u32 colour, i16 size, float position, const char* bitmap);
    // Draws the elements for a light at (x, y) in display-mode pixels;
    // returns how much of the flare shows (1 - the fade).
    float draw(i16 x, i16 y, float alpha_factor);

    // The fade for a light at (x, y): the minimum on the screen, growing
    // with the distance outside it up to the maximum.
    float fade_at(i16 x, i16 y, i32 screen_width, i32 screen_height) const;
    LFlarePlacement place(i32 n, i16 x, i16 y, float fade, float alpha_factor, i32 screen_width,
                          i32 screen_height) const;
    i32 count() const { return element_count; }

    // The shared texture's use count and the texture.
    static u16 texture_uses;
    static TextureBase* texture;

    LFlareElement* elements = nullptr;
    i16 element_count = 0;
    i16 fade_distance = 0;
    float min_fade = 0.0f;
    float max_fade = 0.0f;
    i16 centre_x = 0;
    i16 centre_y = 0;

private:
    static void acquire_texture();
    static void release_texture();
};

// The elements' bitmaps. No flare is set up in the game, so the set is never
// loaded and a flare drawn without it draws nothing.
extern BmpRes lens_flare_res;
