#pragma once
// Shadow shapes (SHADOW): rectangles of the shadow texture "FakeShadow" with
// the footprint proportions they suit. Units, items and decor get a flat
// shadow quad under them, found by name or by footprint.
#include "game/res/table_reader.h"

enum ShadowKind : u8 { SHADOW_RECT = 1, SHADOW_CIRCLE = 2, SHADOW_OTHER = 3 };

struct ShadowInfo {
    i16 number;
    char name[9];
    char text[33];
    i16 x1, y1, x2, y2;
    i16 digit;
    i16 width, depth;  // the footprint it suits
    u8 kind;           // from the name's last letter: "r" rectangle, "c" circle

    // Texture coordinates of the rectangle (uL, vT, uR, vB); a texture size
    // of 0 keeps the whole range on that axis.
    void uv_rect(i32 texture_width, i32 texture_height, float* uv) const;
};

class ShadowRes : public TableRes<ShadowInfo> {
public:
    void init();
    // Ignoring case; 0 when none.
    i16 find(const char* name) const;
    // Of that kind, the record whose footprint proportions come nearest to
    // width / depth (the higher number of two equally near); 0 when none.
    i16 find_by_shape(float width, float depth, u8 kind) const;
};

extern ShadowRes shadow_res;
