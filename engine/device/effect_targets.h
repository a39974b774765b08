#pragma once
// What the screen-space effects (HDR, object glow, screen glow) do with the
// device's targets: they keep the frame's render target and depth surface
// while they draw into textures of their own, point the device at those
// textures and copy pictures between them.
#include "engine/base/types.h"
#include "platform/d3d9.h"

class TextureRenderTarget;

// Render target 0 and the depth-stencil surface as they were at `save`.
struct SavedTargets {
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;

    void save();
    // Puts both back (the references stay held).
    void restore() const;
    // Drops the references taken by `save`.
    void release();
};

// Render target 0 becomes level 0 of the texture; false without one.
bool set_texture_target(TextureRenderTarget* target);
// Copies the source rectangle (null: all) of `source` into the rectangle
// (null: all) of level 0 of `dest`; false when either is missing.
bool copy_into_texture(IDirect3DSurface9* source, const RECT* source_rect, TextureRenderTarget* dest,
                       const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter);
// Level 0 of the texture with a reference taken, or null.
IDirect3DSurface9* texture_surface(TextureRenderTarget* texture);
