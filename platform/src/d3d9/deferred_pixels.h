#pragma once
// Pixels a texture gets on first use instead of when it is made. A picture
// file is decoded only when something locks one of the texture's levels,
// draws with it or reads it back: a headless run, which draws nothing to
// look at, never decodes the pictures it does not lock, and a texture whose
// top level alone is read (a font measuring its glyphs) never builds its
// smaller levels.
#include <cstdint>
#include <memory>

#include "platform/d3d9.h"

namespace plat {

// One level's bytes, written in place: no lock, no call to the backend.
struct LevelBytes {
    BYTE* bits;
    UINT pitch;
};

class DeferredPixels {
public:
    virtual ~DeferredPixels() = default;
    // Writes at least level `wanted` of `levels` (the texture's levels, the
    // largest first) and answers the mask of the levels it wrote; the
    // levels it leaves are asked for again when they are needed.
    virtual std::uint32_t write(UINT wanted, const LevelBytes* levels, UINT count) = 0;
    // Which pixels of the top level have alpha, without writing the level:
    // mask[y * pitch + x] 1 or 0. False when only the level itself can tell.
    virtual bool top_level_alpha(BYTE* mask, UINT pitch) = 0;
};

// Hands `pixels` to `texture`, one of the layer's textures that nothing has
// written yet; false (and `pixels` dropped) for anything else.
bool defer_texture_pixels(IDirect3DTexture9* texture, std::unique_ptr<DeferredPixels> pixels);

// The top level's alpha mask from the pixels `texture` still owes it (see
// top_level_alpha); false when its top level holds its pixels already.
bool deferred_top_level_alpha(IDirect3DTexture9* texture, BYTE* mask, UINT pitch);

}  // namespace plat
