// One lit, textured, two-bone skinned model drawn through the vertex-shader
// set (the sample set's fragments, linked, with their constants loaded from
// the device state) and the same model skinned on the processor and drawn
// through the fixed-function pipeline: the two pictures agree pixel for
// pixel within kTolerance per channel, which leaves room for the rounding
// of the two float paths and nothing else. Pictures: device_gl_skinned_*.bmp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/device/vertex_shader_set.h"
#include "platform/d3dx9.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

namespace {

// Builds a bent sheet as two triangle lists with matching corners, one holding per-bone offsets
// and weights, the other already blended positions and normals, and compares what each draws. The
// fixture holds the bones, both lists and the texture; build_model fills the bones first because
// skin_on_processor reads them for the second list. set_common_state runs before each draw, so
// both start from the same lights, texture stage and cleared target, and it needs make_texture to
// have run. Each picture is read back before the next clear, then the two are compared over pixels
// well inside both silhouettes.
constexpr int kTolerance = 3;
constexpr int kGrid = 6;  // quads along each side of the skinned sheet
constexpr D3DCOLOR kAmbient = 0xFF303030;
// The three colour channels differ, so a swapped channel in either path changes the picture.
constexpr D3DCOLOR kVertexColour = 0xFFE0C0A0;

// The kind-7 vertex: each influence's offset and normal in its bone's
// space, the bones' first registers, the weights, colour, coordinates.
struct SkinnedVertex {
    float offset0[3], offset1[3];
    float normal0[3], normal1[3];
    short bone_register[2];
    float weight[2];
    D3DCOLOR colour;
    float u, v;
};
// The struct is copied raw into the vertex buffer and its size is the stream stride, so padding
// would shift the fields: 24 + 24 + 4 + 8 + 4 + 8 = 72 bytes.
static_assert(sizeof(SkinnedVertex) == 72);

// The kind-1 vertex.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
// The flags must name the fields of LitVertex, whose order is the one Direct3D fixes for these
// flags: position, normal, diffuse, then one coordinate pair.
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Multiplies a row vector by the matrix, so the translation sits in the fourth row and is scaled
// by w: pass 1 for a point, 0 for a normal, which must turn without moving.
D3DXVECTOR3 transform(const D3DMATRIX& m, const float p[3], float w) {
    return {p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + w * m._41,
            p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + w * m._42,
            p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + w * m._43};
}

class SkinnedShaderGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }

    // A sheet bent between two bones: the left column follows bone 0, the
    // right one bone 1, the middle blends them.
    void build_model() {
        // Writes the whole matrix, so the translation has to be set after it.
        D3DXMatrixRotationY(&bones[0], 0.5f);
        bones[0]._41 = -0.3f;
        D3DXMatrixRotationY(&bones[1], -0.6f);
        bones[1]._41 = 0.3f;
        bones[1]._42 = 0.1f;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                const float s = float(i) / kGrid, t = float(j) / kGrid;
                SkinnedVertex v{};
                // The same point in both bones' spaces before bending.
                const float x = -1.0f + 2.0f * s, y = 1.0f - 2.0f * t;
                // Subtracting the bone's translation here means that, with no rotation, both bones
                // would put the vertex back at x, y: x + 0.3 - 0.3 for bone 0, and x - 0.3 + 0.3,
                // y - 0.1 + 0.1 for bone 1.
                v.offset0[0] = x + 0.3f;
                v.offset0[1] = y;
                v.offset1[0] = x - 0.3f;
                v.offset1[1] = y - 0.1f;
                v.normal0[2] = v.normal1[2] = -1.0f;
                v.bone_register[0] = 0;
                // Each bone takes three registers, so bone 1 starts at 3; this must match the
                // layout of rows in the test.
                v.bone_register[1] = 3;
                // The weights sum to 1, which keeps the blended position a true average: column 3
                // of 6 gives s = 0.5 and equal halves.
                v.weight[1] = s;
                v.weight[0] = 1.0f - s;
                v.colour = kVertexColour;
                v.u = s * 2.0f;
                v.v = t * 2.0f;
                skinned_grid.push_back(v);
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                // Rows hold kGrid + 1 vertices, so the first quad has corners 0, 1, 7 and 8 and
                // gives triangles 0, 1, 7 and 1, 8, 7. The 36 quads expand to 216 vertices in each
                // list.
                const int a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
                for (int corner : {a, b, c, b, d, c}) {
                    skinned.push_back(skinned_grid[size_t(corner)]);
                    lit.push_back(skin_on_processor(skinned_grid[size_t(corner)]));
                }
            }
    }

    LitVertex skin_on_processor(const SkinnedVertex& v) const {
        const D3DXVECTOR3 p0 = transform(bones[0], v.offset0, 1), p1 = transform(bones[1], v.offset1, 1);
        const D3DXVECTOR3 n0 = transform(bones[0], v.normal0, 0), n1 = transform(bones[1], v.normal1, 0);
        const float w0 = v.weight[0], w1 = v.weight[1];
        float n[3] = {n0.x * w0 + n1.x * w1, n0.y * w0 + n1.y * w1, n0.z * w0 + n1.z * w1};
        // A blend of two unit normals is shorter than 1 where the bones differ. At equal weights
        // the rotations are 1.1 radians apart and the length is about 0.85, which would darken the
        // lighting if left in.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        return {p0.x * w0 + p1.x * w1,
                p0.y * w0 + p1.y * w1,
                p0.z * w0 + p1.z * w1,
                n[0] / length,
                n[1] / length,
                n[2] / length,
                v.colour,
                v.u,
                v.v};
    }

    void set_common_state() {
        IDirect3DDevice9* d = sys3d.device;
        // The camera in front of the sheet, looking at it.
        look_at_origin();
        D3DMATERIAL9 material{};
        material.Diffuse = {1, 1, 1, 1};
        material.Ambient = {1, 1, 1, 1};
        d->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.9f, 0.85f, 0.8f, 1};
        light.Direction = {0.4f, -0.3f, 1.0f};
        d->SetLight(0, &light);
        d->LightEnable(0, TRUE);
        sys3d.light_count = 1;
        // The slot gets the address of a fixture member, which stays valid for the whole test; its
        // value is not read here.
        sys3d.light_slots[0] = &light_owner;
        sys3d.set_lighting(TRUE);
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        d->SetRenderState(D3DRS_AMBIENT, kAmbient);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetTexture(0, texture);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Linear filtering: a coordinate a rounding apart reads a colour a
        // rounding apart.
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        // The black clear matters to the comparison, which takes any pixel with a nonzero colour
        // channel as covered by the model.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }

    void make_texture() {
        ASSERT_EQ(D3DXCreateTexture(sys3d.device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const u32 texels[2][2] = {{0xFFFFFFFF, 0xFF40A0FF}, {0xFFFF8040, 0xFFFFFFFF}};
        // Copies row by row, 8 bytes for two texels, because Pitch may be larger than the row
        // itself.
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
        texture->UnlockRect(0);
    }

    template <class Vertex>
    void draw(const std::vector<Vertex>& vertices) {
        const UINT bytes = UINT(vertices.size() * sizeof(Vertex));
        IDirect3DVertexBuffer9* buffer = nullptr;
        // The buffer carries no vertex format of its own; the caller must already have set the
        // declaration or FVF that matches Vertex.
        ASSERT_EQ(sys3d.device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, bytes, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        sys3d.device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        sys3d.device->BeginScene();
        EXPECT_EQ(sys3d.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size() / 3)), D3D_OK);
        sys3d.device->EndScene();
        // Unbinds the buffer from the stream before this function gives up its reference.
        sys3d.device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    D3DMATRIX bones[2];
    std::vector<SkinnedVertex> skinned_grid, skinned;
    std::vector<LitVertex> lit;
    IDirect3DTexture9* texture = nullptr;
    int light_owner = 0;
};

TEST_F(SkinnedShaderGlTest, ShaderPathAgreesWithFixedFunction) {
    VertexShaderSet* set = sys3d.vertex_shader_set;
    ASSERT_NE(set, nullptr);
    make_texture();
    build_model();

    // Through the vertex shader.
    set_common_state();
    VertexShaderVariant* variant = set->get_variant(7, 1, 0, 0, sys3d.stage_states);
    ASSERT_NE(variant, nullptr);
    sys3d.device->SetVertexDeclaration(variant->declaration);
    sys3d.device->SetVertexShader(variant->shader);
    // Must come before update_constants, so that no constant is passed over as unchanged.
    set->changed_bits = VSCHANGE_ALL;
    set->update_constants(variant);
    float rows[24];
    for (int b = 0; b < 2; ++b)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) rows[b * 12 + r * 4 + c] = bones[b].m[c][r];
    // Six registers of four floats cover the 24 values, written after the general update so that
    // these are the last bone values set.
    set->set_constant(variant, VSC_HARDWARE_BONE_MATRIX, 0, 6, rows);
    draw(skinned);
    const std::vector<u32> shaded = read_back_buffer(width, height, "skinned_shader");
    // Without this the second draw would still go through the shader; SetFVF then replaces the
    // variant's declaration.
    sys3d.device->SetVertexShader(nullptr);

    // Skinned on the processor, fixed-function.
    set_common_state();
    sys3d.device->SetFVF(kLitFvf);
    draw(lit);
    const std::vector<u32> fixed = read_back_buffer(width, height, "skinned_fixed");

    auto covered_at = [&](const std::vector<u32>& p, int x, int y) {
        return (p[size_t(y * width + x)] & 0xFFFFFF) != 0;
    };
    int covered_shaded = 0, covered_fixed = 0, interior = 0, worst = 0;
    // The border pixels are left out so that the 3 x 3 neighbourhood below stays within the
    // picture.
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            covered_shaded += covered_at(shaded, x, y);
            covered_fixed += covered_at(fixed, x, y);
            // A pixel counts as interior when it and its eight neighbours are covered in both
            // pictures. Along an edge, rounding can decide whether a pixel is drawn at all, and
            // the colour difference there would be far above the tolerance.
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && covered_at(shaded, x + dx, y + dy) && covered_at(fixed, x + dx, y + dy);
            if (!inside) continue;
            ++interior;
            const u32 a = shaded[size_t(y * width + x)], b = fixed[size_t(y * width + x)];
            // Compares blue, green and red and skips alpha. Channels of 0xFF and 0xFC differ by 3
            // and pass; 0xFB would fail.
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    // Guards the next check: with no interior pixels worst would stay 0 and the tolerance would
    // hold for two empty pictures.
    EXPECT_GT(interior, width * height / 8) << "the model should fill a good part of the picture";
    EXPECT_LE(worst, kTolerance);
    // Allows the covered areas to differ by 2 percent: 10000 covered pixels leave room for 200.
    EXPECT_LE(std::abs(covered_shaded - covered_fixed), covered_fixed / 50) << "the silhouettes should agree";
    texture->Release();
}

}  // namespace
