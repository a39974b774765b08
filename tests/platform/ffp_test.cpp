// The fixed-function key and program text, built from a headless device's
// state (no GL needed). Pixel results are checked by the GL tests.
#include <gtest/gtest.h>

#include <string>

#include "d3d9_fixture.h"
#include "platform/d3d9_vertex.h"
#include "platform/src/d3d9/front.h"
#include "platform/src/ffp/ffp.h"

using d3d9_test::D3D9Test;
using plat::ffp::FfpKey;
using plat::ffp::FfpKeyHash;

namespace {

// Tests set state through the device's own setters, take a key from it, then check the key's
// fields or the text generate() makes from the key alone. Since generate() sees nothing but the
// key, any state that changes the text must show up in the key.
class FfpTest : public D3D9Test {
protected:
    // Reads the device's state at the moment of the call. The result is a plain value, so a key
    // kept in a variable can be compared after later state changes. The decode check is an EXPECT
    // because gtest's ASSERT macros need a function returning void.
    FfpKey key(DWORD fvf, D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST, bool pixel_shader = false) {
        plat::VertexLayout layout;
        EXPECT_TRUE(plat::decode_fvf(fvf, &layout));
        return plat::ffp::build_key(*static_cast<plat::DeviceImpl*>(device), layout, primitive, pixel_shader);
    }
    // A failed ASSERT in a helper leaves the helper, not the test, so the test runs on with the
    // old state and later checks may fail as well.
    void rs(D3DRENDERSTATETYPE state, DWORD value) { ASSERT_EQ(device->SetRenderState(state, value), D3D_OK); }
    void tss(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        ASSERT_EQ(device->SetTextureStageState(stage, type, value), D3D_OK);
    }
    // Fields not set here stay zero, the colours included. That is enough because the tests look
    // at the type and packing order of the lights, not at brightness.
    void light(DWORD index, D3DLIGHTTYPE type) {
        D3DLIGHT9 l = {};
        l.Type = type;
        l.Direction = {0, 0, 1};
        l.Range = 10;
        l.Attenuation0 = 1;
        ASSERT_EQ(device->SetLight(index, &l), D3D_OK);
        ASSERT_EQ(device->LightEnable(index, TRUE), D3D_OK);
    }
};

// An untransformed position with a normal, so lighting, vertex fog and clip planes can apply. It
// has no specular colour or point size; tests that need one add its flag.
constexpr DWORD LIT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// XYZRHW positions are already in screen space. Tests build keys with this format to show that
// lighting, vertex fog and clip planes drop out while the device state stays the same.
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A plain substring search, so the expected shader lines must match the generator's spelling and
// spacing exactly. Reformatting the generated text breaks these tests even where its meaning is
// unchanged.
bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST_F(FfpTest, KeyIsEqualForEqualStateAndIgnoresValuesTheStagesDoNotRead) {
    // With no texture bound, an argument that reads the texture would make the key replace the
    // operation by SELECTARG1 of the current value. Moving both arguments off the texture keeps
    // MODULATE visible below.
    tss(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
    tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    FfpKey first = key(LIT_FVF);
    FfpKey again = key(LIT_FVF);
    EXPECT_TRUE(first == again);
    // Equal keys must hash equally for the hash to work in a hashed container. The unequal hashes
    // checked at the end hold for that pair of keys and are no general rule, since different keys
    // may collide.
    EXPECT_EQ(FfpKeyHash()(first), FfpKeyHash()(again));
    // The default chain: stage 0 modulates, stage 1 ends it.
    EXPECT_EQ(first.stage_count, 1);
    EXPECT_EQ(first.stage[0].color_op, D3DTOP_MODULATE);
    // Zero is not D3DTOP_DISABLE, which is 1. Entries past stage_count stay zero, so leftover
    // state in later stages can't make two equivalent keys differ.
    EXPECT_EQ(first.stage[1].color_op, 0);

    // arg0 is not read by MODULATE; stage 2 lies after the disabled stage 1.
    tss(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    tss(2, D3DTSS_COLOROP, D3DTOP_ADD);
    tss(0, D3DTSS_BUMPENVMAT00, 0x3F800000);
    EXPECT_TRUE(key(LIT_FVF) == first);

    // LERP reads three arguments, so the arg0 set above, ignored until now, enters the key.
    // color_arg is indexed by argument number: [0] is arg0, [1] is arg1 and [2] is arg2.
    tss(0, D3DTSS_COLOROP, D3DTOP_LERP);
    FfpKey lerp = key(LIT_FVF);
    EXPECT_FALSE(lerp == first);
    EXPECT_EQ(lerp.stage[0].color_arg[0], D3DTA_TFACTOR);
    EXPECT_NE(FfpKeyHash()(lerp), FfpKeyHash()(first));
}

TEST_F(FfpTest, StageChainStopsAtTheFirstDisabledColourOpAndKeepsModifiersAndTemp) {
    tss(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_EQ(key(LIT_FVF).stage_count, 0);

    tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    tss(0, D3DTSS_COLORARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE);
    // Stage 0 writes its result to temp instead of current, and stage 1 picks it up as its first
    // argument. Without the redirect flag in the key, the two stages would generate the wrong data
    // flow.
    tss(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    tss(1, D3DTSS_COLOROP, D3DTOP_ADD);
    tss(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    tss(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    FfpKey k = key(LIT_FVF);
    ASSERT_EQ(k.stage_count, 2);
    EXPECT_EQ(k.stage[0].color_arg[1], D3DTA_TFACTOR | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE);
    // The device default for this argument is D3DTA_CURRENT, which is 1, so a zero here shows that
    // the unread argument was cleared and not merely copied.
    EXPECT_EQ(k.stage[0].color_arg[2], 0) << "SELECTARG1 does not read arg2";
    EXPECT_EQ(k.stage[0].result_temp, 1);
    EXPECT_EQ(k.stage[1].result_temp, 0);

    std::string fragment = plat::ffp::generate(k).fragment_source;
    // The complement is taken first and alpha is replicated afterwards. A texture factor with
    // alpha 0.25 gives 0.75 in all four channels.
    EXPECT_TRUE(has(fragment, "vec4 a1 = (vec4(1.0) - u_texture_factor).aaaa;"));
    EXPECT_TRUE(has(fragment, "temp = clamp(result, 0.0, 1.0);"));
    EXPECT_TRUE(has(fragment, "vec4 a1 = temp;"));
}

TEST_F(FfpTest, LightsArePackedInIndexOrderAndNeedLightingAndTransformedVertices) {
    // The lights are switched on out of order and light 4 is switched off again, so packing must
    // follow the device index and the enabled flag, not the order of calls. Light 2 lands in slot
    // 0 and light 7 in slot 1.
    light(7, D3DLIGHT_SPOT);
    light(2, D3DLIGHT_DIRECTIONAL);
    light(4, D3DLIGHT_POINT);
    ASSERT_EQ(device->LightEnable(4, FALSE), D3D_OK);
    rs(D3DRS_LIGHTING, TRUE);

    // Maps a packed slot to the device's light index. The array starts uninitialised, so only
    // entries below the returned count may be read.
    DWORD indices[8];
    ASSERT_EQ(plat::ffp::active_lights(*static_cast<plat::DeviceImpl*>(device), indices), 2);
    EXPECT_EQ(indices[0], 2u);
    EXPECT_EQ(indices[1], 7u);

    FfpKey k = key(LIT_FVF);
    EXPECT_EQ(k.lighting, 1);
    EXPECT_EQ(k.light_count, 2);
    EXPECT_EQ(k.light_type[0], D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(k.light_type[1], D3DLIGHT_SPOT);
    // Direct3D's light types start at 1, so zero marks a slot with no light.
    EXPECT_EQ(k.light_type[2], 0);
    std::string vertex = plat::ffp::generate(k).vertex_source;
    // Shader arrays are indexed by packed slot, not by device index: light 7, the spot, is
    // u_light_spot[1].
    EXPECT_TRUE(has(vertex, "u_light_spot[1]"));
    EXPECT_FALSE(has(vertex, "u_light_spot[0]")) << "slot 0 is directional";
    // The normal is a row vector multiplied by the inverse transpose of world times view. That
    // keeps it perpendicular to the surface under uneven scaling, where the plain matrix would
    // tilt it.
    EXPECT_TRUE(has(vertex, "N = in_normal * transpose(inverse(mat3(u_world[0] * u_view)));"));

    // Lighting and both lights are still on in the device; the vertex format alone removes them
    // from the key.
    FfpKey screen = key(SCREEN_FVF);
    EXPECT_EQ(screen.lighting, 0);
    EXPECT_EQ(screen.light_count, 0);
    std::string screen_vertex = plat::ffp::generate(screen).vertex_source;
    EXPECT_TRUE(has(screen_vertex, "position = vantrello_screen_to_clip(in_position);"));
    EXPECT_FALSE(has(screen_vertex, "u_light_diffuse[0]"));
}

TEST_F(FfpTest, MaterialSourcesFallBackToTheMaterialWhenTheVertexLacksTheColour) {
    rs(D3DRS_LIGHTING, TRUE);
    // COLOR1 names the vertex's diffuse colour and COLOR2 its specular colour. LIT_FVF carries
    // just the first, so the ambient source has to fall back while the diffuse source does not.
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2);
    FfpKey k = key(LIT_FVF);  // diffuse but no specular colour
    EXPECT_EQ(k.diffuse_source, plat::ffp::SRC_DIFFUSE);
    EXPECT_EQ(k.ambient_source, plat::ffp::SRC_MATERIAL);
    EXPECT_TRUE(has(plat::ffp::generate(k).vertex_source, "vec4 m_diffuse = in_diffuse;"));

    FfpKey both = key(LIT_FVF | D3DFVF_SPECULAR);
    EXPECT_EQ(both.ambient_source, plat::ffp::SRC_SPECULAR);

    // Turning off vertex colours overrides the per-source states: DIFFUSEMATERIALSOURCE still says
    // COLOR1 and the vertex still has the colour, yet the key names the material.
    rs(D3DRS_COLORVERTEX, FALSE);
    EXPECT_EQ(key(LIT_FVF).diffuse_source, plat::ffp::SRC_MATERIAL);
}

TEST_F(FfpTest, FogModeTablePrecedesVertexAndNoneTakesSpecularAlpha) {
    EXPECT_EQ(key(LIT_FVF).fog_vertex, 0);
    // Both fog modes are still at their default of none, so enabling fog alone makes the specular
    // alpha the fog factor. That case shares the fog_vertex field with the D3DFOG modes.
    rs(D3DRS_FOGENABLE, TRUE);
    EXPECT_EQ(key(LIT_FVF).fog_vertex, plat::ffp::FOG_FROM_SPECULAR);

    rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // Range fog measures the straight distance from the eye, length(P), instead of depth along the
    // view axis.
    rs(D3DRS_RANGEFOGENABLE, TRUE);
    FfpKey vertex = key(LIT_FVF);
    EXPECT_EQ(vertex.fog_vertex, D3DFOG_LINEAR);
    EXPECT_EQ(vertex.range_fog, 1);
    plat::ffp::FfpSource source = plat::ffp::generate(vertex);
    EXPECT_TRUE(has(source.vertex_source, "float fog_distance = length(P);"));
    // The factor is 1 at u_fog.x and 0 at u_fog.y. With 10 and 50, a distance of 20 gives (50 -
    // 20) / (50 - 10) = 0.75, and the mix in the fragment text then keeps 75% of the pixel's own
    // colour.
    EXPECT_TRUE(has(source.vertex_source, "(u_fog.y - fog_distance) / (u_fog.y - u_fog.x)"));
    EXPECT_TRUE(has(source.fragment_source, "mix(u_fog_color.rgb, current.rgb"));
    EXPECT_EQ(key(SCREEN_FVF).fog_vertex, plat::ffp::FOG_FROM_SPECULAR) << "no vertex fog for screen vertices";

    // The vertex mode is still LINEAR in the device, but a table mode clears it from the key, so
    // fog is computed in one place. With u_fog.z at 0.5 and oFog at 2 the factor is exp(-1), about
    // 0.37.
    rs(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
    FfpKey table = key(LIT_FVF);
    EXPECT_EQ(table.fog_table, D3DFOG_EXP2);
    EXPECT_EQ(table.fog_vertex, 0);
    EXPECT_TRUE(has(plat::ffp::generate(table).fragment_source, "fog = exp(-(u_fog.z * oFog) * (u_fog.z * oFog));"));
}

TEST_F(FfpTest, StageReadingAMissingTexturePassesTheCurrentValueOn) {
    // The default stage 0 modulates the texture and selects its alpha.
    FfpKey k = key(LIT_FVF);
    EXPECT_EQ(k.stage[0].texture, plat::ffp::TEX_NONE);
    EXPECT_EQ(k.stage[0].color_op, D3DTOP_SELECTARG1);
    EXPECT_EQ(k.stage[0].color_arg[1], D3DTA_CURRENT);
    EXPECT_EQ(k.stage[0].alpha_op, D3DTOP_SELECTARG1);
    EXPECT_EQ(k.stage[0].alpha_arg[1], D3DTA_CURRENT);
    // A stage that does not read the texture keeps its operation.
    tss(0, D3DTSS_COLOROP, D3DTOP_ADD);
    tss(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    EXPECT_EQ(key(LIT_FVF).stage[0].color_op, D3DTOP_ADD);
}

TEST_F(FfpTest, StageTexturesCoordinatesTexgenAndTransforms) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);

    // Bound but unread: no texture in the key.
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    EXPECT_EQ(key(LIT_FVF).stage[0].texture, plat::ffp::TEX_NONE);

    // The alpha argument still reads diffuse; one colour argument that reads the texture is enough
    // to put it in the key.
    tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    FfpKey plain = key(LIT_FVF);
    EXPECT_EQ(plain.stage[0].texture, plat::ffp::TEX_2D);
    EXPECT_EQ(plain.stage[0].coord_dims, 2);
    EXPECT_TRUE(has(plat::ffp::generate(plain).fragment_source, "uniform sampler2D u_sampler0;"));

    // A transformed 2D set gets a 1 after its last component.
    tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    std::string vertex = plat::ffp::generate(key(LIT_FVF)).vertex_source;
    EXPECT_TRUE(has(vertex, "c = vec4(c.xy, 1.0, 0.0);"));
    EXPECT_TRUE(has(vertex, "c = c * u_texture_matrix[0];"));

    // Stage 1: camera-space reflection vector into a cube map, projected.
    ASSERT_EQ(device->SetTexture(1, cube), D3D_OK);
    tss(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // The generation mode sits in the high 16 bits and the set number in the low ones, and the key
    // splits them into texgen 3 and coord_index 1. LIT_FVF has no set 1, which does no harm
    // because the coordinates come from the position and normal.
    tss(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
    // Projection divides by the last counted component, so COUNT3 divides by c[2]: (2, 4, 2)
    // becomes (1, 2, 1). A zero divisor leaves the coordinates as they are. The division is in the
    // fragment text, after interpolation.
    tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    rs(D3DRS_LOCALVIEWER, TRUE);
    FfpKey reflect = key(LIT_FVF);
    ASSERT_EQ(reflect.stage_count, 2);
    EXPECT_EQ(reflect.stage[1].texture, plat::ffp::TEX_CUBE);
    EXPECT_EQ(reflect.stage[1].coord_index, 1);
    EXPECT_EQ(reflect.stage[1].texgen, 3);
    EXPECT_EQ(reflect.stage[1].transform_count, 3);
    EXPECT_EQ(reflect.stage[1].projected, 1);
    EXPECT_EQ(reflect.has_normal, 1) << "the reflection vector reads normals";
    EXPECT_EQ(reflect.local_viewer, 1);
    plat::ffp::FfpSource source = plat::ffp::generate(reflect);
    EXPECT_TRUE(has(source.vertex_source, "c = vec4(reflect(normalize(P), N), 1.0);"));
    EXPECT_TRUE(has(source.fragment_source, "uniform samplerCube u_sampler1;"));
    EXPECT_TRUE(has(source.fragment_source, "c = c[2] != 0.0 ? c / c[2] : c;"));
    EXPECT_TRUE(has(source.fragment_source, "tex1 = texture(u_sampler1, c.xyz);"));

    // Normals unread by anything (lighting is on by default): dropped from the key.
    tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_EQ(key(LIT_FVF).has_normal, 1);
    rs(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(key(LIT_FVF).has_normal, 0);

    // Unbinding comes first so that the test holds the last reference. A count of zero from
    // Release then shows that building keys left no reference behind.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(cube->Release(), 0u);
}

// A pixel shader samples stage n's texture at the coordinates the vertex
// stage makes for stage n, whatever the colour operations say: a blur that
// reads four stages while only stage 0 has an operation gets all four sets,
// each through its own texture matrix. Without a shader the chain still
// ends at the first disabled stage.
TEST_F(FfpTest, APixelShaderGetsTheCoordinatesOfEveryStageWithATexture) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Stage 2 is skipped on purpose to leave a gap. The three stages share coordinate set 0 but
    // each has its own matrix, so stage number and set number can't be confused unnoticed.
    for (DWORD stage : {0u, 1u, 3u}) {
        ASSERT_EQ(device->SetTexture(stage, texture), D3D_OK);
        tss(stage, D3DTSS_TEXCOORDINDEX, 0);
        tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);

    // Stage 1 has a texture, but its default colour operation is DISABLE, so the fixed chain ends
    // after stage 0.
    const FfpKey fixed = key(LIT_FVF);
    EXPECT_EQ(fixed.stage_count, 1);
    EXPECT_FALSE(has(plat::ffp::generate(fixed).vertex_source, "oT1 = c;"));

    const FfpKey shaded = key(LIT_FVF, D3DPT_TRIANGLELIST, true);
    // The count runs to the last stage with a texture, 3 + 1 = 4. Stage 2 lies inside that range,
    // so it must be marked TEX_NONE and produce no oT2.
    ASSERT_EQ(shaded.stage_count, 4);
    EXPECT_EQ(shaded.stage[2].texture, plat::ffp::TEX_NONE) << "nothing bound to stage 2";
    for (int stage : {1, 3}) {
        EXPECT_EQ(shaded.stage[stage].texture, plat::ffp::TEX_2D) << stage;
        EXPECT_EQ(shaded.stage[stage].coord_index, 0) << stage;
        EXPECT_EQ(shaded.stage[stage].transform_count, 2) << stage;
    }
    const std::string vertex = plat::ffp::generate(shaded).vertex_source;
    EXPECT_TRUE(has(vertex, "c = c * u_texture_matrix[1];"));
    EXPECT_TRUE(has(vertex, "c = c * u_texture_matrix[3];"));
    EXPECT_TRUE(has(vertex, "oT3 = c;"));
    EXPECT_FALSE(has(vertex, "oT2 = c;"));

    for (DWORD stage : {0u, 1u, 3u}) ASSERT_EQ(device->SetTexture(stage, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(FfpTest, BumpEnvironmentOffsetsTheNextStageAndScalesByLuminance) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
    // Bump operations read their stage's texture whatever the arguments say. Stage 0 therefore
    // keeps TEX_2D while its unread first argument is zero in the key, although the device default
    // there is the texture.
    tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAPLUMINANCE);
    tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    FfpKey k = key(LIT_FVF);
    EXPECT_EQ(k.stage[0].texture, plat::ffp::TEX_2D) << "the bump map is sampled";
    EXPECT_EQ(k.stage[0].color_arg[1], 0);
    std::string fragment = plat::ffp::generate(k).fragment_source;
    // The matrix is packed so that du = x * r + z * g and dv = y * r + w * g. With (0.5, 0, 0,
    // 0.25) and a bump texel of r = g = 0.4, stage 1's lookup moves by (0.2, 0.1). Stage 0 has to
    // be sampled before stage 1 for this.
    EXPECT_TRUE(has(fragment, "c.xy += vec2(dot(u_bump_matrix[0].xz, tex0.rg), dot(u_bump_matrix[0].yw, tex0.rg));"));
    // The bump texel's blue channel scales stage 1's colour: blue 0.5, scale 1 and offset 0.25
    // give 0.75.
    EXPECT_TRUE(has(fragment, "tex1.rgb *= clamp(tex0.b * u_bump_luminance[0].x + u_bump_luminance[0].y"));
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(FfpTest, AlphaTestClipPlanesAndPoints) {
    FfpKey off = key(LIT_FVF);
    EXPECT_EQ(off.alpha_func, 0);
    EXPECT_FALSE(has(plat::ffp::generate(off).fragment_source, "discard"));

    rs(D3DRS_ALPHATESTENABLE, TRUE);
    // ALWAYS becomes 0 in the key, the same as a disabled test, so both cases share one program
    // with no discard in it.
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    EXPECT_EQ(key(LIT_FVF).alpha_func, 0) << "ALWAYS tests nothing";
    rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Alpha is rounded to a whole number from 0 to 255 before the comparison, so the reference is
    // on that scale too. An alpha of 0.5 becomes floor(127.5 + 0.5) = 128 and passes a reference
    // of 128.
    EXPECT_TRUE(has(plat::ffp::generate(key(LIT_FVF)).fragment_source,
                    "if (!(floor(current.a * 255.0 + 0.5) >= u_alpha_ref)) discard;"));

    // One bit per plane: 0x24 is binary 100100, planes 2 and 5. The generated code keeps those
    // plane numbers instead of packing them as it does lights.
    rs(D3DRS_CLIPPLANEENABLE, 0x24);
    FfpKey clipped = key(LIT_FVF);
    EXPECT_EQ(clipped.clip_planes, 0x24);
    std::string vertex = plat::ffp::generate(clipped).vertex_source;
    EXPECT_TRUE(has(vertex, "gl_ClipDistance[2] = dot(world_position, u_clip_plane[2]);"));
    EXPECT_TRUE(has(vertex, "gl_ClipDistance[5] = dot(world_position, u_clip_plane[5]);"));
    EXPECT_FALSE(has(vertex, "gl_ClipDistance[0] ="));
    EXPECT_EQ(key(SCREEN_FVF).clip_planes, 0);

    EXPECT_EQ(clipped.points, 0);
    rs(D3DRS_POINTSCALEENABLE, TRUE);
    // Point state enters the key for point lists alone. The last check uses the same vertex format
    // with triangles and gets no point size, which avoids separate programs for a value that would
    // not matter.
    FfpKey points = key(LIT_FVF | D3DFVF_PSIZE, D3DPT_POINTLIST);
    EXPECT_EQ(points.points, 1);
    EXPECT_EQ(points.has_point_size, 1);
    EXPECT_EQ(points.point_scale, 1);
    EXPECT_TRUE(has(plat::ffp::generate(points).vertex_source, "float size = in_point_size;"));
    EXPECT_EQ(key(LIT_FVF | D3DFVF_PSIZE).has_point_size, 0) << "point size matters to points only";
}

TEST_F(FfpTest, VertexBlendingWithOneWeightBlendsTwoWorldMatrices) {
    constexpr DWORD BLEND_FVF = D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_TEX1;
    EXPECT_EQ(key(BLEND_FVF).blend_weights, 0);
    // One stored weight blends two matrices, since the last weight is whatever remains: a stored
    // 0.3 leaves 0.7 for u_world[1].
    rs(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    FfpKey k = key(BLEND_FVF);
    EXPECT_EQ(k.blend_weights, 1);
    std::string vertex = plat::ffp::generate(k).vertex_source;
    EXPECT_TRUE(has(vertex, "weight[1] = 1.0 - weight_sum;"));
    EXPECT_TRUE(has(vertex, "* u_world[1]) * weight[1];"));
    rs(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    EXPECT_EQ(key(BLEND_FVF).blend_weights, 1) << "limited by the weights the vertex has";
}

TEST_F(FfpTest, IndexedBlendingPicksEachMatrixByTheVertexsIndex) {
    // Of the three blend values the last holds the packed matrix indices, which leaves two real
    // weights. That is why asking for three weights below still yields two.
    constexpr DWORD INDEXED_FVF = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL;
    struct Case {
        DWORD blend;
        BOOL indexed;
        DWORD fvf;
        BYTE weights, mode;
    };
    // A weight count of 0 does not by itself mean no blending. With 0WEIGHTS and indexing on, the
    // vertex's index still picks one matrix, so indexed_blend has to be read together with
    // blend_weights.
    const Case cases[] = {
        {D3DVBF_2WEIGHTS, FALSE, INDEXED_FVF, 2, plat::ffp::INDEXED_OFF},
        {D3DVBF_2WEIGHTS, TRUE, INDEXED_FVF, 2, plat::ffp::INDEXED_UBYTE4},
        {D3DVBF_3WEIGHTS, TRUE, INDEXED_FVF, 2, plat::ffp::INDEXED_UBYTE4},  // the vertex has two weights
        {D3DVBF_0WEIGHTS, TRUE, INDEXED_FVF, 0, plat::ffp::INDEXED_UBYTE4},
        {D3DVBF_DISABLE, TRUE, INDEXED_FVF, 0, plat::ffp::INDEXED_OFF},
        {D3DVBF_1WEIGHTS, TRUE, D3DFVF_XYZB2 | D3DFVF_LASTBETA_D3DCOLOR, 1, plat::ffp::INDEXED_COLOR},
        {D3DVBF_1WEIGHTS, TRUE, D3DFVF_XYZB1, 1, plat::ffp::INDEXED_OFF},  // no indices in the vertex
    };
    for (const Case& c : cases) {
        rs(D3DRS_VERTEXBLEND, c.blend);
        rs(D3DRS_INDEXEDVERTEXBLENDENABLE, c.indexed);
        FfpKey k = key(c.fvf);
        EXPECT_EQ(k.blend_weights, c.weights) << "blend " << c.blend << " fvf " << c.fvf;
        EXPECT_EQ(k.indexed_blend, c.mode) << "blend " << c.blend << " fvf " << c.fvf;
    }
    // The loop's last row left indexed blending on, and the keys up to the switch to FALSE below
    // depend on that.
    rs(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    std::string vertex = plat::ffp::generate(key(INDEXED_FVF)).vertex_source;
    EXPECT_TRUE(has(vertex, "uniform mat4 u_world[64];"));
    // The index arrives as a float, so adding 0.5 before truncating rounds it: 2.9999 becomes 3.
    // The clamp keeps a bad index inside the 64-entry array.
    EXPECT_TRUE(has(vertex, "world_index[1] = clamp(int(index_value[1] + 0.5), 0, 63);"));
    EXPECT_TRUE(has(vertex, "* u_world[world_index[1]]) * weight[1];"));
    // Normal matrices come in as uniforms here, one per world matrix, instead of being inverted in
    // the shader as in the unindexed lighting case.
    EXPECT_TRUE(has(vertex, "uniform mat3 u_world_normal[64];"));
    EXPECT_TRUE(has(vertex, "N += (in_normal * u_world_normal[world_index[0]]) * weight[0];"));
    // A D3DCOLOR attribute arrives scaled to 0..1, so index 3 is read as 3/255 and must be
    // multiplied by 255 to get it back.
    EXPECT_TRUE(has(plat::ffp::generate(key(D3DFVF_XYZB2 | D3DFVF_LASTBETA_D3DCOLOR)).vertex_source,
                    "vec4 index_value = in_blend_indices * 255.0;"));
    // Without indexing, at most three stored weights plus the implied last one are used, so four
    // matrices are enough.
    rs(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    EXPECT_TRUE(has(plat::ffp::generate(key(INDEXED_FVF)).vertex_source, "uniform mat4 u_world[4];"));

    D3DCAPS9 caps = {};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The capability reports the highest index, not the number of matrices, hence the minus one.
    // It has to move together with the size of the shader array.
    EXPECT_EQ(caps.MaxVertexBlendMatrixIndex, DWORD(plat::ffp::MAX_INDEXED_WORLDS - 1));
}

TEST_F(FfpTest, A8TargetWritesAlphaToEveryChannel) {
    IDirect3DTexture9* target = nullptr;
    if (device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT, &target, nullptr) != D3D_OK)
        GTEST_SKIP() << "the capability set has no A8 render targets";
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    // GetRenderTarget adds a reference. The back buffer is kept so it can be put back before the
    // A8 surface is released; otherwise the device would still hold the texture at the final
    // count.
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    FfpKey k = key(SCREEN_FVF);
    EXPECT_EQ(k.target_a8, 1);
    // Alpha goes to all four channels, so the value is right whichever channel the A8 target's
    // storage keeps.
    EXPECT_TRUE(has(plat::ffp::generate(k).fragment_source, "frag_color = vec4(current.a);"));
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    EXPECT_EQ(key(SCREEN_FVF).target_a8, 0);
    back->Release();
    surface->Release();
    EXPECT_EQ(target->Release(), 0u);
}

}  // namespace
