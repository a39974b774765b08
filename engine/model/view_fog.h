#pragma once
// The fog of a view: it turns the view's fog settings into device state
// while the view's meshes are drawn. Linear fog of the device's fog unit
// (kind 2) is the one that draws; the ramp (kind 4) and height (kind 8)
// texture fogs keep their parameters but never obtain their textures, so
// applying them changes nothing. Every device state goes through the
// device layer's cached setters, so applying the same fog again sends
// nothing.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

struct IDirect3DTexture9;

class ViewFog {
public:
    enum : i32 { KIND_DEVICE = 2, KIND_RAMP = 4, KIND_HEIGHT = 8 };
    static constexpr i32 kNoStage = -1;

    void reset();
    void init();
    void free();
    void set_linear(u32 color_, float start_, float end_);
    void set_height(u32 color, float density_, float low, float high, const D3DVECTOR& a, const D3DVECTOR& b);
    static i32 supported_kinds();
    void apply(i32 kind, i32 stage, float eye_height);
    void disable();
    void refresh();

    IDirect3DTexture9* height_texture;
    i32 height_rows, height_columns;
    u8 height_valid;
    u32 height_color;
    float fog_low;
    float density;
    float fog_high;
    float range_low, range_high;
    float range_distance;
    float built_eye_height;
    IDirect3DTexture9* ramp_texture;
    i32 ramp_rows, ramp_columns;
    u8 ramp_valid;
    u32 color;
    u8 fog_on;
    float start, end;

private:
    // The texture fogs' textures are never made on this device.
    bool create_ramp() { return false; }
    bool create_height_texture() { return false; }
};
