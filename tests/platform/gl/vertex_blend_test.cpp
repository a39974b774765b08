// Indexed vertex blending against blending on the processor: a lit limb of
// three bones bent at two joints, every vertex shared by two bones, drawn
// once with its vertices blended here (world identity) and once with its
// rest-pose vertices, weights and byte indices for the device to blend by
// the WORLDMATRIX(index) matrices. The two pictures must agree within the
// rasteriser's rounding. When VANTRELLO_IMAGE_DIR is set both pictures are
// written there as gl_blend_processor.bmp and gl_blend_device.bmp.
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
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "tests/platform/d3d9_fixture.h"

namespace {

constexpr UINT BLEND_SIZE = 96;
// With an ambient of 0x30 the unlit side of the limb still comes out near 0x27180C (0xD0 * 0x30 /
// 255 = 0x27), which differs from the background 0x102030, so shaded pixels count as covered too.
constexpr D3DCOLOR LIMB = 0xFFD08040;
constexpr int BONES = 3;
constexpr int RINGS = 13;  // rings of vertices along the limb, rest pose y = 0 .. 3
constexpr int SIDES = 8;
// The bones sit at scattered matrix slots, so a wrong index shows.
constexpr BYTE SLOT[BONES] = {5, 40, 63};

// The members must follow the order of PROCESSOR_FVF, since the vertices are copied into the
// buffer as raw bytes.
struct ProcessorVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
    D3DCOLOR diffuse;
};
constexpr DWORD PROCESSOR_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// One weight is stored; the second bone gets 1 - weight. index[0] goes with the stored weight and
// index[1] with the remainder, while index[2] and index[3] are not used for two-bone blending.
struct DeviceVertex {
    D3DVECTOR position;
    float weight;
    BYTE index[4];
    D3DVECTOR normal;
    D3DCOLOR diffuse;
};
// XYZB2 announces two blending values after the position, and LASTBETA_UBYTE4 turns the last of
// them into the four index bytes. That leaves one float weight: 12 + 4 + 4 + 12 + 4 = 36 bytes.
constexpr DWORD DEVICE_FVF = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
static_assert(sizeof(DeviceVertex) == 36);

class GlVertexBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::d3d_reset_hooks();
        const char* why = "";
        // Skipping returns from SetUp with both pointers still null. TearDown runs all the same,
        // so it has to test them.
        if (!plat::d3d_use_egl_backend(&why)) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core: " << why;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = d3d9_test::windowed_params(BLEND_SIZE, BLEND_SIZE);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        D3DXMATRIX view, projection;
        // The limb runs from y = 0 to 3 at rest; this shift brings its middle near the view axis,
        // 4.2 units in front of the eye and well between the clip planes at 1 and 20.
        D3DXMatrixTranslation(&view, 0.3f, -1.3f, 4.2f);
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3, 1.0f, 1.0f, 20.0f);
        ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
        ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        // The limb is an open tube without caps, so its inner side can show, and both sides are
        // drawn.
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFF303030), D3D_OK);
        // Lighting takes its material colours from the vertex, so LIMB reaches the picture without
        // a material being set.
        ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1), D3D_OK);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0.6f, -0.3f, 0.75f};
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
        pose();
    }

    void TearDown() override {
        // The device goes before the IDirect3D9 object, because a device keeps a reference to its
        // creator. A count other than 0 means that a test left a buffer, surface or other
        // reference behind.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        plat::d3d_use_headless_backend();
        plat::d3d_reset_hooks();
    }

    // Bone b starts at y = b in the rest pose; posed, each joint bends
    // about z and the whole limb turns about y.
    void pose() {
        // Matrices apply to row vectors, so the leftmost factor acts first. Each local matrix
        // moves joint b to the origin, bends, and moves it back; it is then put in front of the
        // parent's chain. The point (0, b, 0) stays fixed under local, so bones b - 1 and b agree
        // there and the limb does not tear.
        D3DXMATRIX chain, turn;
        D3DXMatrixRotationY(&turn, 0.5f);
        chain = turn;
        const float bend[BONES] = {0.15f, 0.6f, 0.7f};
        for (int b = 0; b < BONES; ++b) {
            D3DXMATRIX to_joint, from_joint, rotate, local;
            D3DXMatrixTranslation(&to_joint, 0, -float(b), 0);
            D3DXMatrixRotationZ(&rotate, bend[b]);
            D3DXMatrixTranslation(&from_joint, 0, float(b), 0);
            D3DXMatrixMultiply(&local, &to_joint, &rotate);
            D3DXMatrixMultiply(&local, &local, &from_joint);
            // chain is operand and destination at once, as local is above, so the multiplication
            // has to finish reading its inputs before it writes the result.
            D3DXMatrixMultiply(&chain, &local, &chain);
            bone[b] = chain;
        }
    }

    // Ring r at rest: its bone pair and the first one's weight.
    static void influences(int r, int* first, int* second, float* weight) {
        // Rings lie 0.25 apart, and the weight runs from 1 to 0 within half a unit of a joint.
        // Ring 3 has y = 0.75, joint 1 and t = -0.5, giving bones 0 and 1 with weight 0.75; ring 4
        // gives 0.5 and ring 5 gives 0.25. Near the two ends of the limb, clamping makes both
        // bones the same, and the weight is then 1.
        const float y = 3.0f * float(r) / float(RINGS - 1);
        const float joint = std::floor(y + 0.5f);  // nearest joint
        const float t = std::fmin(std::fmax((y - joint) / 0.5f, -1.0f), 1.0f);
        *first = std::min(BONES - 1, std::max(0, int(joint) - 1));
        *second = std::min(BONES - 1, int(joint));
        *weight = *first == *second ? 1.0f : 0.5f - 0.5f * t;
    }

    // Pass w = 1 for a point and w = 0 for a normal, which must not pick up the translation. The
    // bones only rotate and move, so normals need no inverse transpose.
    static D3DVECTOR transform(const D3DXMATRIX& m, const D3DVECTOR& v, float w) {
        return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41,
                v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
                v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
    }

    // Builds one triangle strip of 12 bands with 18 vertices each, 216 in all. make gets the ring
    // number, the rest position and the normal, so both vertex formats share the same geometry and
    // order. A band ends on the upper ring at the full turn and the next starts on that ring at
    // angle 0, the same place but for rounding, so the joining triangles have practically no area.
    template <typename Vertex, typename Make>
    std::vector<Vertex> limb(Make make) {
        std::vector<Vertex> strip;
        for (int r = 0; r + 1 < RINGS; ++r)
            for (int s = 0; s <= SIDES; ++s)
                for (int k = 0; k < 2; ++k) {
                    const float a = 2 * 3.14159265f * float(s) / SIDES;
                    const D3DVECTOR normal = {std::cos(a), 0, std::sin(a)};
                    const D3DVECTOR at = {0.45f * normal.x, 3.0f * float(r + k) / float(RINGS - 1), 0.45f * normal.z};
                    strip.push_back(make(r + k, at, normal));
                }
        return strip;
    }

    // The assertions leave only this function when they fail; the calling test goes on. count must
    // be at least 3, since a strip of count vertices has count - 2 triangles.
    void draw(const void* vertices, UINT count, UINT stride) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
        const UINT bytes = count * stride;
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, bytes, &data, 0), D3D_OK);
        std::memcpy(data, vertices, bytes);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, count - 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // The stream is unbound before the buffer is released, so the device does not go on
        // holding it.
        ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
        buffer->Release();
    }

    // Reads the back buffer itself, so it must follow the draw without a Present between them.
    // EXPECT is used because ASSERT cannot return from a function with a result; without a back
    // buffer the image stays zero and the test is already marked as failed.
    std::vector<DWORD> read(const char* name) {
        std::vector<DWORD> image(BLEND_SIZE * BLEND_SIZE, 0);
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        if (!back) return image;
        if (const char* dir = std::getenv("VANTRELLO_IMAGE_DIR")) {
            EXPECT_EQ(
                D3DXSaveSurfaceToFileA((std::string(dir) + "/" + name).c_str(), D3DXIFF_BMP, back, nullptr, nullptr),
                D3D_OK);
        }
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (locked.pBits) {
            // Rows are copied one at a time, as the surface's pitch may be larger than the 384
            // bytes of a picture row.
            for (UINT y = 0; y < BLEND_SIZE; ++y)
                std::memcpy(&image[y * BLEND_SIZE], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                            BLEND_SIZE * 4);
            back->UnlockRect();
        }
        back->Release();
        return image;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DXMATRIX bone[BONES];
};

TEST_F(GlVertexBlendTest, ABentLimbBlendedByTheDeviceMatchesTheProcessorsBlend) {
    D3DCAPS9 caps = {};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The last slot is the highest one used, so the device must accept matrix indices up to 63.
    ASSERT_GE(caps.MaxVertexBlendMatrixIndex, DWORD(SLOT[BONES - 1]));

    // This pass has to come first: it relies on the world matrix still being the identity and on
    // vertex blending still being off, and both are changed below.
    const auto blended = limb<ProcessorVertex>([&](int r, D3DVECTOR at, D3DVECTOR normal) {
        int a, b;
        float w;
        influences(r, &a, &b, &w);
        D3DVECTOR p0 = transform(bone[a], at, 1), p1 = transform(bone[b], at, 1);
        D3DVECTOR n0 = transform(bone[a], normal, 0), n1 = transform(bone[b], normal, 0);
        auto mix = [w](D3DVECTOR x, D3DVECTOR y) {
            return D3DVECTOR{w * x.x + (1 - w) * y.x, w * x.y + (1 - w) * y.y, w * x.z + (1 - w) * y.z};
        };
        // The mixed normal is not brought back to length 1, and the fixture does not ask the
        // device to normalise either, so both paths light with the shortened normal.
        return ProcessorVertex{mix(p0, p1), mix(n0, n1), LIMB};
    });
    ASSERT_EQ(device->SetFVF(PROCESSOR_FVF), D3D_OK);
    draw(blended.data(), UINT(blended.size()), sizeof(ProcessorVertex));
    const std::vector<DWORD> processor = read("gl_blend_processor.bmp");

    const auto rest = limb<DeviceVertex>([&](int r, D3DVECTOR at, D3DVECTOR normal) {
        int a, b;
        float w;
        influences(r, &a, &b, &w);
        return DeviceVertex{at, w, {SLOT[a], SLOT[b], 0, 0}, normal, LIMB};
    });
    // At this distance the limb has a view depth near 54, beyond the far plane at 20, so a vertex
    // that picks a wrong slot leaves the picture.
    D3DXMATRIX far_away;
    D3DXMatrixTranslation(&far_away, 50, 50, 50);
    for (DWORD slot = 0; slot < 64; ++slot) ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(slot), &far_away), D3D_OK);
    // Set after the loop above, which would otherwise overwrite the three bones.
    for (int b = 0; b < BONES; ++b) ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(SLOT[b]), &bone[b]), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetFVF(DEVICE_FVF), D3D_OK);
    draw(rest.data(), UINT(rest.size()), sizeof(DeviceVertex));
    const std::vector<DWORD> on_device = read("gl_blend_device.bmp");

    // The limb stands lit in the picture, and both blends put the same
    // colours on the same pixels (edges may round one pixel either way).
    int covered = 0, differing = 0, worst = 0;
    for (UINT i = 0; i < BLEND_SIZE * BLEND_SIZE; ++i) {
        if ((processor[i] & 0xFFFFFF) != 0x102030) ++covered;
        int most = 0;
        // Only the three colour bytes are compared; alpha is left out. The largest channel
        // difference decides for the pixel.
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int(processor[i] >> shift & 0xFF) - int(on_device[i] >> shift & 0xFF)));
        if (most > 3) ++differing;
        worst = std::max(worst, most);
    }
    // At least 461 of the 9216 pixels must be covered, so two empty pictures cannot pass as equal.
    EXPECT_GT(covered, int(BLEND_SIZE * BLEND_SIZE / 20)) << "the limb is in view";
    EXPECT_LE(differing, int(BLEND_SIZE)) << "pixels differing by more than 3 levels (worst " << worst << ")";

    // Turning indexed blending off draws with world 0 and 1 again, which
    // are far away: the picture is empty.
    ASSERT_EQ(device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE), D3D_OK);
    draw(rest.data(), UINT(rest.size()), sizeof(DeviceVertex));
    const std::vector<DWORD> plain = read("gl_blend_unindexed.bmp");
    int still = 0;
    for (DWORD p : plain) still += (p & 0xFFFFFF) != 0x102030;
    EXPECT_EQ(still, 0);
}

}  // namespace
