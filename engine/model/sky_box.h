#pragma once
// The sky: a cube centred on the origin that the scene draws around the
// camera. Either one quad per face, each with its own material and flat
// texture coordinates (six textures, "SKY11".."SKY16"), or eight shared
// corners whose texture coordinates are directions into one cube texture.
// Its vertices carry a position, an opaque white colour and a three-part
// texture coordinate.
#include "engine/base/types.h"
#include "engine/scene/scene.h"

class SkyBox : public SkyPlane {
public:
    static constexpr u8 kVertexKind = 3;
    static constexpr i32 kAllFaces = 63;

    SkyBox() : SkyPlane(1, 0) { init(); }
    void init();
    // An empty mesh with one transform node; the eight-corner form takes
    // the cube-direction vertex kind at once.
    void setup(bool shared);
    // Appends the cube of half edge `size_`; the caller has added the
    // materials (one per chosen face from `first_material`, or one for the
    // eight-corner form, which ignores the mask).
    void build(float size_, i32 first_material, i32 face_mask);
    void release();
    void destroy();

    u8 shared_corners;
    float size;
};

// The four corner operations of a quad on an array of four vectors.
void quad_set_corner(D3DVECTOR* quad, i32 n, const D3DVECTOR& v);
void quad_rotate(D3DVECTOR* quad, float heading, float pitch, float roll, float scale);
void quad_move(D3DVECTOR* quad, const D3DVECTOR& offset);
