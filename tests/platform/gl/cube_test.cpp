// A lit, textured, fogged cube drawn through the device API alone, read
// back and checked where the fixed-function formulas decide the pixel: at
// the centre of every checker square of every visible face the colour is
// texel x (ambient + N.L x light) blended with the fog colour by the linear
// fog factor of the point's camera-space depth. The hidden faces are drawn
// after the visible ones with culling off, so the depth test alone keeps
// them out. When VANTRELLO_IMAGE_DIR is set the picture is written there
// as gl_cube.bmp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/platform/d3d9_fixture.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bits_of;

// Renders one scene and recomputes it on the CPU, then compares the two at chosen pixels. SetUp
// fixes the world matrix, projection and light direction, which both the drawing and the
// prediction read, so a change there moves both sides together. The order is fixed: draw_cube
// fills the back buffer, read_image copies it into `image`, and check_picture compares `image`
// with what samples_of predicts. The constants here feed both sides as well. The test repeats this
// sequence on one device, once per fog mode.
constexpr UINT SIZE = 128;
constexpr UINT SQUARES = 4;  // checker squares along a face edge
constexpr D3DCOLOR FOG = 0xFF6080B0;
// Indexed by (column + row) % 2 both when the texture is filled and when samples are predicted;
// the two places must agree.
constexpr D3DCOLOR CHECKER[2] = {0xFFF0F0F0, 0xFFC03020};
// The same value as the 0x40 channels of D3DRS_AMBIENT in draw_cube, so the two have to change
// together.
constexpr float AMBIENT = 64.0f / 255.0f;
constexpr float LIGHT = 0.75f;
// The factor is 1 at depth 3 and 0 at depth 8; at depth 5.5 it is (8 - 5.5) / 5 = 0.5.
constexpr float FOG_START = 3.0f, FOG_END = 8.0f;

// The member order is the one FVF declares (position, normal, one texture set), and sizeof(Vertex)
// is passed as the stream stride, so no member can be added or moved without changing FVF.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct Rgb {
    float r, g, b;  // 0..255
};

// Takes the channels out of 0xAARRGGBB and drops alpha, which the comparisons here do not use.
Rgb rgb_of(D3DCOLOR c) {
    return {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF), static_cast<float>(c & 0xFF)};
}

float distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// A face of the cube of edge 2 around the origin: its outward normal and
// the directions in which u and v grow.
struct Face {
    D3DVECTOR n, u, v;
};
// On the four side faces v grows downwards, so texture row 0 lies along the upper edge.
const Face FACES[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
};

// Maps s and t from 0..1 to -1..1 along u and v, starting from the face centre, which equals the
// normal because the half edge is 1. For the first face, s = t = 0 gives (-1, 1, -1), its upper
// left corner.
D3DVECTOR on_face(const Face& f, float s, float t) {
    return {f.n.x + (2 * s - 1) * f.u.x + (2 * t - 1) * f.v.x, f.n.y + (2 * s - 1) * f.u.y + (2 * t - 1) * f.v.y,
            f.n.z + (2 * s - 1) * f.u.z + (2 * t - 1) * f.v.z};
}

float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class GlCubeTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here with d3d and device still null, which is why TearDown tests
    // both before releasing them.
    void SetUp() override {
        plat::d3d_reset_hooks();
        const char* why = "";
        if (!plat::d3d_use_egl_backend(&why)) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core: " << why;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = d3d9_test::windowed_params(SIZE, SIZE);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);

        D3DXMATRIX tilt, turn, place, turned;
        D3DXMatrixRotationX(&tilt, -0.75f);
        D3DXMatrixRotationY(&turn, 0.65f);
        D3DXMatrixTranslation(&place, 0, -0.3f, 5.5f);
        // Direct3D multiplies row vectors from the left, so the left factor acts first: tilt about
        // x, turn about y, then the move away from the camera.
        D3DXMatrixMultiply(&turned, &tilt, &turn);
        D3DXMatrixMultiply(&world, &turned, &place);
        // The aspect ratio of 1 matches the square target. The cube's corners lie within 1.74 of
        // its centre at z 5.5, so its depths stay between about 3.7 and 7.3, inside both the clip
        // range 1..20 and the fog range 3..8.
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3, 1.0f, 1.0f, 20.0f);
        light_direction = {0.8f, -0.3f, 0.5f};
        // Unit length makes the dot product in n_dot_l the cosine that the lighting formula needs.
        D3DXVec3Normalize(&light_direction, &light_direction);
    }

    // The device goes before the interface that created it. A count of zero shows that draw_cube
    // and read_image gave back what they took, and the backend is switched only once both objects
    // are released.
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        plat::d3d_use_headless_backend();
        plat::d3d_reset_hooks();
    }

    // Transforms a point, so the translation applies.
    D3DVECTOR to_world(const D3DVECTOR& p) const {
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &p, &world);
        return out;
    }
    // Transforms a direction, so the translation is left out. The world matrix only rotates and
    // moves, hence a unit normal stays a unit normal.
    D3DVECTOR normal_to_world(const D3DVECTOR& n) const {
        D3DVECTOR out;
        D3DXVec3TransformNormal(&out, &n, &world);
        return out;
    }
    // The camera sits at the origin looking along +z (identity view).
    bool visible(const Face& f) const { return dot(normal_to_world(f.n), to_world(f.n)) < 0; }
    // light_direction points away from the light, hence the minus: a face turned towards the light
    // gives a positive value. The value is not clamped, because check_picture needs its sign to
    // find an unlit face.
    float n_dot_l(const Face& f) const {
        const D3DVECTOR n = normal_to_world(f.n);
        return -dot(n, light_direction);
    }

    // `fog_mode` names the render state that is set to linear, either the vertex or the table
    // mode. The ASSERT macros leave only this method on failure; the test body carries on.
    void draw_cube(D3DRENDERSTATETYPE fog_mode) {
        IDirect3DTexture9* checker = nullptr;
        ASSERT_EQ(device->CreateTexture(SQUARES, SQUARES, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &checker, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(checker->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Rows are placed by the pitch the lock reported, which may exceed the 16 bytes of four
        // texels.
        for (UINT y = 0; y < SQUARES; ++y)
            for (UINT x = 0; x < SQUARES; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &CHECKER[(x + y) % 2], 4);
        ASSERT_EQ(checker->UnlockRect(0), D3D_OK);

        // Visible faces first: the hidden ones would paint over them but
        // for the depth test.
        std::vector<Vertex> vertices;
        std::vector<WORD> indices;
        // Pass 0 takes the faces that visible accepts and pass 1 the others. Both go into one
        // index list, so the draw call keeps this order.
        for (int pass = 0; pass < 2; ++pass)
            for (const Face& f : FACES) {
                if (visible(f) != (pass == 0)) continue;
                // Faces do not share vertices, since each corner needs the normal of its own face.
                // That makes 24 vertices, and `first` is where the current face's four begin.
                const WORD first = static_cast<WORD>(vertices.size());
                for (float t : {0.0f, 1.0f})
                    for (float s : {0.0f, 1.0f}) {
                        const D3DVECTOR p = on_face(f, s, t);
                        vertices.push_back({p.x, p.y, p.z, f.n.x, f.n.y, f.n.z, s, t});
                    }
                // The loops above emit the corners as (0,0), (1,0), (0,1), (1,1), so these two
                // triangles share the diagonal 1-2. For the second face `first` is 4 and the
                // indices become 4, 5, 6, 6, 5, 7.
                for (WORD i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<WORD>(first + i));
            }
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        const UINT vb_bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
        const UINT ib_bytes = static_cast<UINT>(indices.size() * sizeof(WORD));
        ASSERT_EQ(device->CreateVertexBuffer(vb_bytes, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        ASSERT_EQ(
            device->CreateIndexBuffer(ib_bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(0, vb_bytes, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), vb_bytes);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(ib->Lock(0, ib_bytes, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), ib_bytes);
        ASSERT_EQ(ib->Unlock(), D3D_OK);

        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
        // With an identity view, world space is camera space, which lets samples_of take a point's
        // world z as its fog depth.
        ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &identity), D3D_OK);
        ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);

        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        // The light's own ambient and specular stay zero, so the ambient term comes from the
        // render state alone.
        light.Diffuse = {LIGHT, LIGHT, LIGHT, 1};
        light.Direction = light_direction;
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
        D3DMATERIAL9 material = {};
        // A white material, together with vertices that carry no colour, leaves ambient + N.L x
        // light as the vertex colour.
        material.Diffuse = {1, 1, 1, 1};
        material.Ambient = {1, 1, 1, 1};
        ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFF404040), D3D_OK);

        ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGCOLOR, FOG), D3D_OK);
        // Both modes are switched off before one is turned on, because the device keeps its state
        // from the previous call and would otherwise hold two active modes in the second pass.
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(fog_mode, D3DFOG_LINEAR), D3D_OK);
        // Render states are DWORDs, so a float is passed as its bit pattern and not as a converted
        // integer.
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGSTART, bits_of(FOG_START)), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGEND, bits_of(FOG_END)), D3D_OK);

        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);

        ASSERT_EQ(device->SetTexture(0, checker), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
        // Point sampling returns one texel unmixed at a square's centre; linear filtering would
        // blend in its neighbours.
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);

        // Clearing to the fog colour gives the corner pixels the value check_picture expects, and
        // depth 1 lets the first faces pass the depth test.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FOG, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->SetFVF(FVF), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, vb, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device->SetIndices(ib), D3D_OK);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices.size()), 0,
                                               static_cast<UINT>(indices.size() / 3)),
                  D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // The device holds references to what is bound. Unbinding first lets the releases below
        // free the objects and the device reach a count of zero later.
        ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
        ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        vb->Release();
        ib->Release();
        checker->Release();
    }

    void read_image(bool save) {
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        const char* dir = std::getenv("VANTRELLO_IMAGE_DIR");
        if (save && dir) {
            EXPECT_EQ(D3DXSaveSurfaceToFileA((std::string(dir) + "/gl_cube.bmp").c_str(), D3DXIFF_BMP, back, nullptr,
                                             nullptr),
                      D3D_OK);
        }
        // Sized and zeroed before the lock, so a failed lock leaves a black picture that the
        // checks reject, not an empty vector.
        image.assign(SIZE * SIZE, 0);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (locked.pBits) {
            // Copied row by row because the locked pitch may be wider than a row of pixels.
            for (UINT y = 0; y < SIZE; ++y)
                std::memcpy(&image[y * SIZE], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, SIZE * 4);
            back->UnlockRect();
        }
        back->Release();
    }

    // The pixel whose area holds the projection of `p` (world space; the
    // view is the identity).
    DWORD pixel_at(const D3DVECTOR& p) const {
        // Normalised x from -1 to 1 maps to 0..128, and y is flipped since rows count downwards.
        // For example x = 0.25 gives 1.25 * 0.5 * 128 = column 80. A point outside the target
        // yields 0.
        D3DVECTOR ndc;
        D3DXVec3TransformCoord(&ndc, &p, &projection);
        const int x = static_cast<int>(std::floor((ndc.x + 1) * 0.5f * SIZE));
        const int y = static_cast<int>(std::floor((1 - ndc.y) * 0.5f * SIZE));
        if (x < 0 || y < 0 || x >= static_cast<int>(SIZE) || y >= static_cast<int>(SIZE)) return 0;
        return image[static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x)];
    }

    // One sample per checker square: where it is, its texel, what lighting
    // and fog make of it.
    struct Sample {
        D3DVECTOR world;
        int square;  // 0 or 1
        Rgb unfogged;
        // Share of the lit colour that remains: 1 means no fog, 0 means pure fog colour.
        float fog;
        Rgb expected;
        Rgb actual;
    };

    std::vector<Sample> samples_of(const Face& f) const {
        // Lighting is clamped before it meets the texel. A face looking straight at the light
        // would reach 0.251 + 0.75, just over 1, while one turned away keeps the ambient 0.251.
        const float lit = std::min(1.0f, AMBIENT + std::max(0.0f, n_dot_l(f)) * LIGHT);
        std::vector<Sample> out;
        for (UINT j = 0; j < SQUARES; ++j)
            for (UINT i = 0; i < SQUARES; ++i) {
                Sample s;
                // Centres lie at 0.125, 0.375, 0.625 and 0.875 along an edge, as far as possible
                // from the borders between squares.
                s.world = to_world(on_face(f, (i + 0.5f) / SQUARES, (j + 0.5f) / SQUARES));
                s.square = static_cast<int>((i + j) % 2);
                const Rgb texel = rgb_of(CHECKER[s.square]);
                s.unfogged = {texel.r * lit, texel.g * lit, texel.b * lit};
                s.fog = std::clamp((FOG_END - s.world.z) / (FOG_END - FOG_START), 0.0f, 1.0f);
                const Rgb fog = rgb_of(FOG);
                s.expected = {s.fog * s.unfogged.r + (1 - s.fog) * fog.r, s.fog * s.unfogged.g + (1 - s.fog) * fog.g,
                              s.fog * s.unfogged.b + (1 - s.fog) * fog.b};
                s.actual = rgb_of(pixel_at(s.world));
                out.push_back(s);
            }
        return out;
    }

    // Mean of the summed channels, so the scale runs from 0 to 765.
    static float brightness(const std::vector<Sample>& samples) {
        float sum = 0;
        for (const Sample& s : samples) sum += s.actual.r + s.actual.g + s.actual.b;
        return sum / static_cast<float>(samples.size());
    }

    // What the formulas make certain in the picture just read.
    void check_picture() {
        // Nothing but the cleared fog colour far from the cube.
        for (UINT at : {0u, SIZE - 1, SIZE * (SIZE - 1), SIZE * SIZE - 1})
            EXPECT_EQ(image[at] & 0xFFFFFF, FOG & 0xFFFFFF) << "corner pixel " << at;

        // With the angles from SetUp three faces are visible: -z with N.L about 0.45, +x with
        // -0.34 and +y with 0.83. So `lit` becomes the +y face, `unlit` the +x face, and the -z
        // face is neither.
        const Face* lit = nullptr;
        const Face* unlit = nullptr;
        std::vector<Sample> all;
        for (const Face& f : FACES) {
            if (!visible(f)) continue;
            if (n_dot_l(f) > 0.5f) lit = &f;
            if (n_dot_l(f) < 0) unlit = &f;
            for (const Sample& s : samples_of(f)) {
                // Every square centre is what the formulas say; a hidden face
                // drawn over it (no depth test) would be lit the other way.
                EXPECT_NEAR(s.actual.r, s.expected.r, 4) << "face " << &f - FACES;
                EXPECT_NEAR(s.actual.g, s.expected.g, 4) << "face " << &f - FACES;
                EXPECT_NEAR(s.actual.b, s.expected.b, 4) << "face " << &f - FACES;
                all.push_back(s);
            }
        }
        ASSERT_TRUE(lit && unlit) << "the scene should show a lit and an unlit face";

        const std::vector<Sample> lit_samples = samples_of(*lit), unlit_samples = samples_of(*unlit);
        EXPECT_GT(brightness(lit_samples), brightness(unlit_samples) + 100);

        // Neighbouring squares of the lit face show the checker's two colours.
        EXPECT_NE(lit_samples[0].square, lit_samples[1].square);
        EXPECT_GT(distance(lit_samples[0].actual, lit_samples[1].actual), 60);

        // The farthest sample is pulled toward the fog colour, the nearest
        // hardly at all.
        auto by_depth = [](const Sample& a, const Sample& b) { return a.world.z < b.world.z; };
        const Sample& nearest = *std::min_element(all.begin(), all.end(), by_depth);
        const Sample& farthest = *std::max_element(all.begin(), all.end(), by_depth);
        // These two bounds make sure the scene spans enough depth for the distance checks that
        // follow to mean something.
        ASSERT_LT(farthest.fog, 0.6f);
        ASSERT_GT(nearest.fog, 0.7f);
        const Rgb fog = rgb_of(FOG);
        // Blending scales the distance to the fog colour by the factor f, so f below 0.6 must give
        // less than 0.7 of it. The nearest sample moves by 1 - f, below 0.3, checked against 0.35.
        // The gaps leave room for rounding.
        EXPECT_LT(distance(farthest.actual, fog), 0.7f * distance(farthest.unfogged, fog));
        EXPECT_LT(distance(nearest.actual, nearest.unfogged), 0.35f * distance(nearest.unfogged, fog));
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DXMATRIX world, projection;
    D3DVECTOR light_direction;
    // The last picture read, row after row from the top, SIZE pixels per row.
    std::vector<DWORD> image;
};

// Vertex fog and table fog alike: with a perspective projection the table
// reads the camera-space depth per pixel, which over a flat face is what
// the interpolated vertex factor gives.
TEST_F(GlCubeTest, LitTexturedFoggedCube) {
    for (D3DRENDERSTATETYPE fog_mode : {D3DRS_FOGVERTEXMODE, D3DRS_FOGTABLEMODE}) {
        SCOPED_TRACE(fog_mode == D3DRS_FOGVERTEXMODE ? "vertex fog" : "table fog");
        draw_cube(fog_mode);
        read_image(fog_mode == D3DRS_FOGVERTEXMODE);
        // A failed GetBackBuffer leaves read_image before the vector is sized; stopping here keeps
        // check_picture from indexing an empty vector in the first pass.
        ASSERT_EQ(image.size(), SIZE * SIZE);
        check_picture();
    }
}

}  // namespace
