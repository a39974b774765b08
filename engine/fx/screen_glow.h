#pragma once
// The city view's screen glow: after the city has been drawn, the frame is
// copied, its bright parts kept, blurred twice at 256 x 192 through the
// glow-effect shader and laid over the whole display, tinted, at half
// opacity.
#include "engine/base/types.h"

class Canvas2D;
class TextureRenderTarget;

class ScreenGlow {
public:
    static constexpr i32 kWorkSide = 256;
    static constexpr i32 kWorkWidth = 256;
    static constexpr i32 kWorkHeight = 192;
    static constexpr i32 kCopySide = 512;

    ~ScreenGlow() { release(); }

    void create();
    // Creates first when needed; draws the glow over the frame through the
    // global canvas (its batch is rendered with the panels' first layer).
    // Nothing happens on a device without the glow shaders' capability.
    void render();
    void release();
    // The tint of the overlay, from the vertex-shader set's sun colour.
    static u32 tint();

    u8 created = 0;
    Canvas2D* canvas = nullptr;
    // T0..T3: the frame's copy, its bright parts and the two blurs (with
    // the glow's strength in alpha); T4 the copy of the back buffer.
    TextureRenderTarget* work[4] = {};
    TextureRenderTarget* copy = nullptr;
};
