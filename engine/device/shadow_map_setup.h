#pragma once
// Two small objects beside the device layer: a shadow-map setup that picks,
// by the device's abilities, how shadow maps would be rendered and makes the
// textures for it, and a holder of one effect loaded from an effect file.
// Both live from start to exit, but nothing in the game runs their setup or
// load: the views' shadow-map pass draws into the device layer's own
// targets. They stay empty unless called, as the pixel-shader pool expects.
#include "engine/base/types.h"
#include "platform/d3d9.h"

class ID3DXEffect;
class TextureBase;

enum ShadowMapMode : i32 {
    SHADOW_MAP_NONE = 0,
    SHADOW_MAP_DEPTH_TEXTURE = 1,
    SHADOW_MAP_HIGH_PRECISION = 2,  // a 16- or 32-bit colour target
    SHADOW_MAP_COLOUR_RAMP = 3,     // an 8-bit colour target with a falloff ramp
};

class ShadowMapSetup {
public:
    ~ShadowMapSetup() { release(); }

    // Chooses the mode and the map size and creates the textures.
    void setup();
    // Gives every texture back and clears the fields.
    void release();
    // The surfaces a map would be drawn into, each with a reference the
    // caller releases: level 0 of the own colour target (else of the device
    // layer's render texture), and level 0 of the own depth texture (else the
    // device layer's extra depth-stencil surface). Null when there is none.
    IDirect3DSurface9* colour_surface() const;
    IDirect3DSurface9* depth_surface() const;
    // The texture receivers would sample, as the device has it.
    IDirect3DBaseTexture9* shadow_texture_device() const;

    i32 mode = SHADOW_MAP_NONE;
    i32 size = 0;
    TextureBase* shadow_texture = nullptr;
    TextureBase* ramp_texture = nullptr;
    TextureBase* falloff_texture = nullptr;
    TextureBase* colour_target = nullptr;
    TextureBase* depth_texture = nullptr;

private:
    bool choose_depth_buffer(D3DFORMAT display, D3DFORMAT colour, D3DFORMAT* own_depth);
    void create_ramp();
};

class EffectHolder {
public:
    ~EffectHolder() { release(); }

    void set_device(IDirect3DDevice9* d) { device = d; }
    // Creates the effect from the one effect file the holder knows, whatever
    // the name says: 1 on success, the negative result on failure, 0 without
    // a device or a name.
    i32 load(const char* name);
    // Forgets the device and releases the effect.
    void release();

    ID3DXEffect* effect = nullptr;
    IDirect3DDevice9* device = nullptr;
};

extern ShadowMapSetup shadow_map_setup;
extern EffectHolder effect_holder;
