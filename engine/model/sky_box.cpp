// Building the sky cube in its two forms, and the small corner operations
// on quads that stand beside it.
#include "engine/model/sky_box.h"

#include "engine/math/vector.h"
#include "platform/vmath.h"

namespace {

// The layout written straight into the mesh's vertex memory: 12 bytes of position, 4 of colour and
// 12 of texture coordinate. It has to match the vertices of `kVertexKind`.
struct SkyVertex {
    D3DVECTOR position;
    u32 colour;
    float u, v, w;
};
static_assert(sizeof(SkyVertex) == 28);

constexpr u32 kOpaqueWhite = 0xFFFFFFFF;
constexpr i32 kFaces = 6;
constexpr i32 kCorners = 8;

// Per face, p0..p3 as signs of (x, y, z) times the half edge; texture
// coordinates (0,0), (0,1), (1,0), (1,1); triangles (p0, p1, p2), (p2, p1, p3).
constexpr i8 kFaceCorners[kFaces][4][3] = {
    {{1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {-1, -1, -1}}, {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
};
constexpr float kFaceUV[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// The first four corners have z = +1 and the last four z = -1. `kSharedTriangles` indexes this
// order, so the two tables must change together.
constexpr i8 kSharedCorners[kCorners][3] = {{-1, 1, 1}, {1, 1, 1},   {-1, -1, 1}, {1, -1, 1},
                                            {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// Each consecutive pair of triangles is one face, in the order x+, y+, x-, y-, z+, z-. This
// differs from `kFaceCorners`, which starts with y-.
constexpr u16 kSharedTriangles[12][3] = {{1, 4, 3}, {3, 4, 6}, {0, 5, 1}, {1, 5, 4}, {2, 7, 0}, {0, 7, 5},
                                         {3, 6, 2}, {2, 6, 7}, {0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}};

// `s` is half the edge, so 10 gives a cube reaching from -10 to 10. The texture coordinates stay
// zero for the caller to fill.
SkyVertex corner(const i8* sign, float s) {
    SkyVertex v{};
    v.position = D3DVECTOR{sign[0] * s, sign[1] * s, sign[2] * s};
    v.colour = kOpaqueWhite;
    return v;
}

}  // namespace

void SkyBox::init() {
    Plane::init(1, 0);
    shared_corners = 0;
    size = 0;
}

void SkyBox::setup(bool shared) {
    alloc(0, 0, 0, 1);
    shared_corners = shared ? 1 : 0;
    if (shared_corners) convert_vertex_format(kVertexKind, nullptr);
}

void SkyBox::build(float size_, i32 first_material, i32 face_mask) {
    size = size_;
    // The vertices are written as SkyVertex below, so the mesh must have the matching kind first.
    // In the flat form `setup` leaves this conversion to be done here.
    if (kind != kVertexKind) convert_vertex_format(kVertexKind, nullptr);
    if (shared_corners) {
        const i32 first = reserve_vertices(kCorners, 0);
        // Fetched after the reservation, so that the pointer covers the new vertices.
        SkyVertex* out = static_cast<SkyVertex*>(get_vertices(nullptr)) + first;
        // The directions are not normalised, as a cube lookup depends only on their proportions.
        // With size 10, corner 1 at (10, 10, 10) gets (-10, 10, 10).
        for (i32 c = 0; c < kCorners; c++) {
            out[c] = corner(kSharedCorners[c], size);
            // The direction into the cube texture of a corner at (x, y, z).
            out[c].u = -out[c].position.y;
            out[c].v = out[c].position.z;
            out[c].w = out[c].position.x;
        }
        const i32 t = reserve_triangles(12, 0);
        for (i32 i = 0; i < 12; i++)
            set_triangle(t + i, first_material, u16(first + kSharedTriangles[i][0]),
                         u16(first + kSharedTriangles[i][1]), u16(first + kSharedTriangles[i][2]));
        return;
    }
    // Counts the faces really built, so materials are used without gaps: mask 37 picks faces 0, 2
    // and 5, which take `first_material` + 0, + 1 and + 2.
    i32 built = 0;
    for (i32 f = 0; f < kFaces; f++) {
        if (!(face_mask & (1 << f))) continue;
        const i32 first = reserve_vertices(4, 0);
        SkyVertex* out = static_cast<SkyVertex*>(get_vertices(nullptr)) + first;
        for (i32 p = 0; p < 4; p++) {
            out[p] = corner(kFaceCorners[f][p], size);
            out[p].u = kFaceUV[p][0];
            out[p].v = kFaceUV[p][1];
            out[p].w = 1;
        }
        const i32 t = reserve_triangles(2, 0);
        const i32 material = first_material + built;
        // The two triangles share the edge from p1 to p2 and run the same way round.
        set_triangle(t, material, u16(first), u16(first + 1), u16(first + 2));
        set_triangle(t + 1, material, u16(first + 2), u16(first + 1), u16(first + 3));
        built++;
    }
}

void SkyBox::release() { release_data(); }

void SkyBox::destroy() {
    release_data();
    free();
}

void quad_set_corner(D3DVECTOR* quad, i32 n, const D3DVECTOR& v) { quad[n] = v; }

// Turns and scales about the origin, not the quad's centre, so a quad away from the origin also
// changes place. Corners are row vectors multiplied by the upper 3x3 part of the matrix.
void quad_rotate(D3DVECTOR* quad, float heading, float pitch, float roll, float scale) {
    D3DMATRIX m;
    matrix_from_angles(&m, heading, pitch, roll);
    if (scale != 1.0f)
        for (i32 r = 0; r < 3; r++)
            for (i32 c = 0; c < 3; c++) m.m[r][c] *= scale;
    for (i32 i = 0; i < 4; i++) {
        const D3DVECTOR p = quad[i];
        quad[i] = D3DVECTOR{p.x * m._11 + p.y * m._21 + p.z * m._31, p.x * m._12 + p.y * m._22 + p.z * m._32,
                            p.x * m._13 + p.y * m._23 + p.z * m._33};
    }
}

void quad_move(D3DVECTOR* quad, const D3DVECTOR& offset) {
    for (i32 i = 0; i < 4; i++) quad[i] = D3DVECTOR{quad[i].x + offset.x, quad[i].y + offset.y, quad[i].z + offset.z};
}
