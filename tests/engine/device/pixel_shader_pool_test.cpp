// The pixel-shader pool on the headless device with the shader capability
// set: entries made once per choice, the HDR passes' own tables, the
// constants the groups set, release, and the missing-file ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/pixel_shader_pool.h"
#include "tests/engine/device/shader_device_fixture.h"
#include "tools/datagen/pso_writer.h"

using texture_test::ShaderDeviceTest;

namespace {

// A program whose constants are the given uniform declarations.
void write_pso(const std::string& name, const std::string& uniforms) {
    // Shader names carry backslashes as the engine spells them, but the file is made through
    // std::filesystem, so each backslash becomes a slash first. "SHADER\\glowbnd.pso" is written
    // as SHADER/glowbnd.pso, relative to the current directory.
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The program text and its constant table come from the same string, so the registers follow
    // the order of the uniforms. With "uniform vec4 pad;" first and "uniform vec4 dyeColor;"
    // second, dyeColor lands in float register 1, which is where the tests below look for it.
    const std::string glsl = uniforms + "vec4 shade() { return oD0; }\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test asks the pool for it.
    std::ofstream(path, std::ios::binary) << datagen::pso_image(glsl, datagen::pso_constants(glsl));
}

class PixelShaderPoolTest : public ShaderDeviceTest {
protected:
    // This dereferences the pointer without a check, so it needs the fixture to have made the
    // pool; the first test asserts that.
    PixelShaderPool& pool() { return *sys3d.pixel_shader_pool; }
};

// Reads a float constant back from the device rather than from the pool, so it shows what a draw
// would use. Only the first of the register's four components is returned, and the array starts at
// zero so that a failed read gives 0.
float ps_register(UINT index) {
    float v[4] = {};
    sys3d.device->GetPixelShaderConstantF(index, v, 1);
    return v[0];
}

}  // namespace

TEST_F(PixelShaderPoolTest, EntriesAreMadeOncePerChoiceAndAgainAfterRelease) {
    ASSERT_NE(sys3d.pixel_shader_pool, nullptr);
    write_pso("SHADER\\glowbnd.pso", "");
    write_pso("SHADER\\dot3-v1.pso", "uniform bool bHemiLighting;\nuniform vec4 dot3LightDiffuse;\n");

    // The third argument is the stage mode and the fourth the effect flags. Mode 31 chooses
    // glowbnd.pso, and as the first entry of an empty pool it takes index 0.
    PixelShaderEntry* glow = pool().get_shader(0, 0, 31, 0);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->index, 0);
    EXPECT_EQ(pool().get_shader(0, 0, 31, 0), glow);

    // Stage mode 9 is dot3 stage 47 when shader effects are on.
    PixelShaderEntry* dot3 = pool().get_shader(5, 0, 9, 0);
    ASSERT_NE(dot3, nullptr);
    // The entry keeps the stage mode left after substitution, not the one asked for. That is why
    // asking for 47 directly, on the next line, finds the entry that was made for 9.
    EXPECT_EQ(dot3->stage_mode, 47);
    EXPECT_EQ(pool().get_shader(5, 0, 47, 0), dot3);
    // Four successful requests so far, 31 twice, 9 and 47, have made only two entries.
    EXPECT_EQ(pool().count, 2);
    EXPECT_EQ(pool().capacity, 2);

    // A receiving stage mode without a file draws without a shader and
    // leaves the pool as it was.
    EXPECT_EQ(pool().get_shader(0, 0, 40, 0x4000), nullptr);
    EXPECT_EQ(pool().count, 2);
    // The no-shader flag wins over everything.
    EXPECT_EQ(pool().get_shader(0, 0, 31, 0x10000), nullptr);

    // The test plays the part of a draw that left the second entry, index 1, bound. The index has
    // to be read here, because glow and dot3 belong to the pool's old contents and are not used
    // after release_all.
    sys3d.bound_pixel_shader = dot3->index;
    pool().release_all();
    EXPECT_EQ(sys3d.bound_pixel_shader, -1) << "a new entry may take the old index";
    EXPECT_EQ(pool().count, 0);
    EXPECT_EQ(pool().entries, nullptr);
    PixelShaderEntry* again = pool().get_shader(5, 0, 47, 0);
    ASSERT_NE(again, nullptr);
    // The same shader had index 1 before the release and gets 0 now: indexes are handed out in
    // order of creation, starting over with an empty pool. An index remembered across a release
    // would therefore name another shader.
    EXPECT_EQ(again->index, 0);
}

TEST_F(PixelShaderPoolTest, HdrPassesKeepTheirOwnEntriesAndSetConstantsThroughTheirTables) {
    // The sampler is declared along with the constants but takes no place in the entry's table,
    // which is expected to hold three records below.
    write_pso("SHADER\\hdr-tonemapping.pso",
              "uniform float fExposure;\nuniform float fGaussianScalar;\nuniform bool bEnableBloom;\n"
              "layout(binding = 0) uniform sampler2D scene;\n");
    write_pso("SHADER\\hdr-luminance-3.pso", "uniform float g_fElapsedTime;\nuniform float notInTheTable;\n");

    hdr_pipeline.current_pass = HDR_PASS_TONE_MAP;
    // Flag 0x8000 asks for an HDR shader, and which one depends on hdr_pipeline.current_pass as
    // well as on the arguments. The pass has to be set before each get_shader call.
    PixelShaderEntry* tone = pool().get_shader(0, 40, 45, 0x8000);
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(tone->own_table, nullptr);
    // The pipeline records the entry's index under the pass, so a pass can reach its shader
    // without choosing again.
    EXPECT_EQ(hdr_pipeline.shader_index[HDR_PASS_TONE_MAP], tone->index);
    ASSERT_EQ(tone->own_table->n, 3);
    for (const char* name : {"fExposure", "fGaussianScalar", "bEnableBloom"}) {
        const PixelShaderConstantTable::Record* r = tone->own_table->find(name);
        ASSERT_NE(r, nullptr) << name;
        // The record exists because the pass defines the name; the handle is filled only when the
        // loaded program has a constant of that name. Checking both tells a wrong table from a
        // wrong shader file.
        EXPECT_NE(r->handle, nullptr) << name << " got no handle";
    }

    // The same stage mode in another pass is another entry.
    hdr_pipeline.current_pass = HDR_PASS_LUM_ADAPT;
    PixelShaderEntry* adapt = pool().get_shader(0, 39, 45, 0x8000);
    ASSERT_NE(adapt, nullptr);
    EXPECT_NE(adapt, tone);
    // The program declares two uniforms, yet the table has one record. The pass decides what the
    // table holds, and a uniform it does not know, here notInTheTable, is not added.
    EXPECT_EQ(adapt->own_table->n, 1);

    hdr_pipeline.current_pass = HDR_PASS_TONE_MAP;
    // Going back to the first pass finds its entry again, so switching passes every frame does not
    // load the shader anew.
    EXPECT_EQ(pool().get_shader(0, 40, 45, 0x8000), tone);
    hdr_pipeline.exposure = 0.75f;
    hdr_pipeline.gaussian_scalar = 0.25f;
    pool().set_constants(tone, false);
    // Registers follow the declaration order in the file written above: fExposure is register 0
    // and fGaussianScalar register 1.
    EXPECT_FLOAT_EQ(ps_register(0), 0.75f);
    EXPECT_FLOAT_EQ(ps_register(1), 0.25f);

    // Adaptation takes the tick's elapsed seconds; 0.2 when none passed.
    hdr_pipeline.current_pass = HDR_PASS_LUM_ADAPT;
    pool().set_constants(adapt, false);
    // Register 0 still held the exposure of 0.75 from the tone-mapping entry, so reading 0.2
    // proves that this entry's own table wrote it.
    EXPECT_FLOAT_EQ(ps_register(0), 0.2f);
}

TEST_F(PixelShaderPoolTest, ColourConstantsTakeTheTintOrWhite) {
    write_pso("SHADER\\cubemap.pso", "uniform vec4 tFactorColor;\n");
    // The pad uniform takes register 0 and pushes dyeColor to register 1, so the dye check reads a
    // register that the cube-map shader above did not write.
    write_pso("SHADER\\cubemap+dye.pso", "uniform vec4 pad;\nuniform vec4 dyeColor;\n");
    sys3d.current.tint_color = 0x80FF4000;  // a, r, g, b

    PixelShaderEntry* cube = pool().get_shader(0, 0, 14, 0);
    ASSERT_NE(cube, nullptr);
    pool().set_constants(cube, false);
    EXPECT_FLOAT_EQ(ps_register(0), 1.0f);
    // With the flag set, the tint's bytes go from a, r, g, b order to the register's r, g, b, a as
    // fractions of 255. For 0x80FF4000 that is 0xFF to 1, 0x40 to 64/255, 0x00 to 0 and 0x80 to
    // 128/255.
    pool().set_constants(cube, true);
    float v[4];
    sys3d.device->GetPixelShaderConstantF(0, v, 1);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_FLOAT_EQ(v[3], 128.0f / 255.0f);

    // The dye colour is the tint whatever the flag says.
    PixelShaderEntry* dye = pool().get_shader(0, 0, 15, 0);
    ASSERT_NE(dye, nullptr);
    pool().set_constants(dye, false);
    sys3d.device->GetPixelShaderConstantF(1, v, 1);
    // Green is the component to look at: the tint gives 64/255, where white would give 1.
    EXPECT_FLOAT_EQ(v[1], 64.0f / 255.0f);
}

TEST_F(PixelShaderPoolTest, AMissingShaderFileEndsTheGameNamingIt) {
    // No file is written for mode 32, so the pool ends the process. EXPECT_EXIT runs the call in a
    // child process, which keeps the test program alive. In the pattern the first dot stands for
    // the backslash in the name, and the bracketed group lets the two parts of the message be
    // lines apart.
    EXPECT_EXIT(pool().get_shader(0, 0, 32, 0), ::testing::ExitedWithCode(254),
                "Invalid shader SHADER.glowclip.pso(.|\n)*not capable of running");
}

// A cut or damaged shader file is never read past its end: the device
// refuses it, the pool says so naming the file once, and draws without it.
TEST_F(PixelShaderPoolTest, ACutOrDamagedShaderFileIsLeftOutWithAMessageNamingIt) {
    write_pso("SHADER\\glowclip.pso", "uniform vec4 tFactorColor;\n");
    const std::string path = "SHADER/glowclip.pso";
    // Reading inside a lambda closes the input stream before the loop rewrites the same file, and
    // lets the good copy be const.
    const std::string whole = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // The damage below needs this much: bytes 6 and 7 must exist to be overwritten, and half the
    // file must stay longer than the 7-byte cut so that the cases differ.
    ASSERT_GT(whole.size(), 16u);
    std::string long_block = whole;
    long_block[6] = long_block[7] = char(0x7F);  // the first block claims 32,767 tokens more
    // Three kinds of damage: a file cut in the middle, one that ends inside its second four-byte
    // token, and one of full length whose first block reaches past the end.
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), whole.substr(0, 7), long_block}) {
        // The pool remembers a refused file so as to report it once. Releasing clears that memory,
        // and without it the second and third damaged files would give no message.
        pool().release_all();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(pool().get_shader(0, 0, 32, 0), nullptr) << damaged.size();
        // The second request must again draw without the shader, and quietly: the captured text is
        // compared whole, so a repeated message would fail the test.
        EXPECT_EQ(pool().get_shader(0, 0, 32, 0), nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "Pixel shader \"SHADER\\glowclip.pso\" is damaged or cut short; drawing without it\n")
            << damaged.size();
        // A refused file leaves no entry behind, so code that walks the pool does not meet an
        // entry without a shader.
        EXPECT_EQ(pool().count, 0);
    }
    // After another release the restored file loads normally, so a refusal lasts only until the
    // pool is emptied.
    pool().release_all();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    EXPECT_NE(pool().get_shader(0, 0, 32, 0), nullptr);
}

TEST(PixelShaderConstantTable, NamesAreCutAt32AndLookedUpExactly) {
    PixelShaderConstantTable* table = make_hdr_constant_table(HDR_PASS_BRIGHT);
    ASSERT_NE(table, nullptr);
    // A new table is filled by define_constants and needs no device or shader for it, which is why
    // this is a plain TEST without the fixture.
    table->define_constants();
    ASSERT_EQ(table->n, 2);
    EXPECT_STREQ(table->get(0)->name, "fBrightPassThreshold");
    EXPECT_STREQ(table->get(1)->name, "tcDownSampleOffsets");
    // With two records the valid indexes are 0 and 1; one past the end and one before the start
    // both answer null.
    EXPECT_EQ(table->get(2), nullptr);
    EXPECT_EQ(table->get(-1), nullptr);
    // Lookup is case-sensitive: only the capitals differ from the name of record 0.
    EXPECT_EQ(table->find("fbrightpassthreshold"), nullptr);

    table->set_name(1, "a_name_that_is_longer_than_thirty_two_characters");
    // The expected string takes the first 32 characters, "a_name_that_is_longer_than_thirt".
    // Building the other from a plain char pointer also checks that a terminator follows the 32nd
    // character.
    EXPECT_EQ(std::string(table->get(1)->name), std::string("a_name_that_is_longer_than_thirty_two_characters", 32));
    // The caller owns the table that make_hdr_constant_table returns and frees it with mem_delete.
    mem_delete(table);

    EXPECT_EQ(make_hdr_constant_table(HDR_PASS_SCENE), nullptr);
    // Pass 6 is left out of the list; the selection test expects no shader file for it either.
    for (i32 pass : {2, 3, 4, 5, 7, 8, 9, 10}) {
        PixelShaderConstantTable* t = make_hdr_constant_table(pass);
        ASSERT_NE(t, nullptr) << pass;
        mem_delete(t);
    }
}

TEST_F(PixelShaderPoolTest, ApplyingTheConfigurationLetsNewSwitchesChoose) {
    // Both versions are written because the choice changes halfway through, and a missing file
    // would end the process instead of failing a check.
    write_pso("SHADER\\dot3-v1.pso", "");
    write_pso("SHADER\\dot3-v2.pso", "");
    game_config.shader_detail = 1;  // effects and detail maps, no specular
    game_config.apply();
    PixelShaderEntry* before = pool().get_shader(5, 0, 48, 0);
    ASSERT_NE(before, nullptr);
    // Mode 48 needs specular, so at detail 1 it falls back to 47 and loads dot3-v1.pso.
    EXPECT_EQ(before->stage_mode, 47);

    game_config.shader_detail = 2;  // specular too
    game_config.apply();
    EXPECT_EQ(pool().count, 0) << "the pool is emptied so that the switches take effect";
    // The request is the same as before, but now it keeps mode 48. The earlier entry went with the
    // emptied pool, so its pointer is not used again.
    PixelShaderEntry* after = pool().get_shader(5, 0, 48, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->stage_mode, 48);
}

namespace {

// A view drawing with shadows whose last casting light has the given maps.
class MapsSource final : public ShaderViewSource {
public:
    bool has_scene() override { return scene; }
    bool casting_light(ShaderLight*) override { return false; }
    i32 receiving_lights(ShaderLight*, i32) override { return 0; }
    bool sun_light(D3DLIGHT9*) override { return false; }
    // Both outputs are written whatever the result, and the result depends on the main map alone:
    // a null second map is a valid answer. No reference is added, so the test has to keep the
    // textures alive while the source is in use.
    bool receiver_maps(IDirect3DBaseTexture9** out_map, IDirect3DBaseTexture9** out_second) override {
        *out_map = map;
        *out_second = second;
        return map != nullptr;
    }
    bool scene = true;
    IDirect3DBaseTexture9* map = nullptr;
    IDirect3DBaseTexture9* second = nullptr;
};

// The texture comes back with one reference that the caller must release. Direct3D 9 accepts
// render targets only in the default pool. If creation fails, the check is recorded and null is
// returned.
IDirect3DTexture9* target_texture() {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(
        sys3d.device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
        D3D_OK);
    return t;
}

IDirect3DBaseTexture9* stage_texture(DWORD stage) {
    IDirect3DBaseTexture9* t = nullptr;
    sys3d.device->GetTexture(stage, &t);
    // GetTexture adds a reference. It is given back at once, so the returned pointer is good for
    // comparing with textures the test still holds, not for keeping.
    if (t) t->Release();
    return t;
}

DWORD sampler(DWORD stage, D3DSAMPLERSTATETYPE type) {
    DWORD v = 0;
    sys3d.device->GetSamplerState(stage, type, &v);
    return v;
}

}  // namespace

TEST_F(PixelShaderPoolTest, ReceiversSampleTheShadowViewsMapOnStageFiveAndItsFilteredCopyOnFour) {
    write_pso("SHADER\\shadowmf\\shmf2.pso", "uniform vec4 tintColor;\n");
    write_pso("SHADER\\shadowmf\\lightmap+shadow.pso", "uniform vec4 tintColor;\n");
    IDirect3DTexture9* map = target_texture();
    IDirect3DTexture9* filtered = target_texture();
    MapsSource source;
    source.map = map;
    source.second = filtered;
    // The view is set before the first get_shader because it takes part in the choice: the
    // shadowmf folder, where this test puts its files, is used only with a shadow view.
    pool().shadow_view = &source;

    PixelShaderEntry* plain = pool().get_shader(1, 0, 1, 0x4000);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->group, PS_GROUP_SHADOW_RECEIVE);
    pool().set_constants(plain, false);
    EXPECT_EQ(stage_texture(5), map);
    EXPECT_EQ(stage_texture(4), filtered);
    // The map is read texel by texel, its filtered copy smoothly.
    EXPECT_EQ(sampler(5, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(sampler(5, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
    EXPECT_EQ(sampler(4, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(4, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_FLOAT_EQ(ps_register(0), 1.0f) << "an untinted receiver's colour constant is white";

    // Without a filtered copy stage 4 takes the map too; the light-map
    // receivers keep stage 4 for their own texture.
    sys3d.bind_stage_texture(4, nullptr);
    source.second = nullptr;
    pool().set_constants(plain, false);
    EXPECT_EQ(stage_texture(4), map);
    // Both stages are emptied so that whatever is found on them afterwards was bound by the
    // light-mapped entry and is not left over from the plain one.
    sys3d.bind_stage_texture(4, nullptr);
    sys3d.bind_stage_texture(5, nullptr);
    PixelShaderEntry* light_mapped = pool().get_shader(1, 0, 12, 0x4000);
    ASSERT_NE(light_mapped, nullptr);
    pool().set_constants(light_mapped, false);
    EXPECT_EQ(stage_texture(5), map);
    EXPECT_EQ(stage_texture(4), nullptr);

    // A view without a scene binds nothing.
    sys3d.bind_stage_texture(5, nullptr);
    source.scene = false;
    pool().set_constants(plain, false);
    EXPECT_EQ(stage_texture(5), nullptr);

    // The source is a local object, so the pool must forget it before the test returns. Stage 4 is
    // emptied before the textures are released.
    pool().shadow_view = nullptr;
    sys3d.bind_stage_texture(4, nullptr);
    map->Release();
    filtered->Release();
}

TEST_F(PixelShaderPoolTest, Dot3ShadersAreLitByTheVertexShaderSetsSun) {
    write_pso("SHADER\\dot3-v1.pso", "uniform bool bHemiLighting;\nuniform vec4 dot3LightDiffuse;\n");
    ASSERT_NE(sys3d.vertex_shader_set, nullptr);
    PixelShaderEntry* dot3 = pool().get_shader(5, 0, 47, 0);
    ASSERT_NE(dot3, nullptr);
    // The light's colour is read from float register 0 although it is declared second: a bool
    // constant lives in a register set of its own and takes no float register.
    auto diffuse = [] {
        float v[4] = {};
        sys3d.device->GetPixelShaderConstantF(0, v, 1);
        return std::vector<float>(v, v + 4);
    };
    // Without a sun: red, which stands out.
    sys3d.vertex_shader_set->sun_light_index = -1;
    pool().set_constants(dot3, false);
    EXPECT_EQ(diffuse(), (std::vector<float>{1, 0, 0, 1}));

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // The alpha of 0.1 is there to be ignored. The shader is expected to get the light's red,
    // green and blue with an alpha of 1.
    light.Diffuse = {0.25f, 0.5f, 0.75f, 0.1f};
    light.Direction = {0, 0, -1};
    ASSERT_EQ(sys3d.device->SetLight(2, &light), D3D_OK);
    int owner = 0;
    // Light 2 is made the last one in range, with its slot filled and the count at 3. The slot
    // points to a local variable, so it has to be cleared again before the test ends.
    sys3d.light_slots[2] = &owner;
    sys3d.light_count = 3;
    sys3d.vertex_shader_set->sun_light_index = 2;
    pool().set_constants(dot3, false);
    EXPECT_EQ(diffuse(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    sys3d.light_slots[2] = nullptr;
    sys3d.light_count = 0;
    sys3d.vertex_shader_set->sun_light_index = -1;
}

TEST_F(PixelShaderPoolTest, TheMaterialApplyBindsThePoolsShaderOnceAndSetsItsStates) {
    write_pso("SHADER\\shadowmf\\shmfr.pso", "");
    write_pso("SHADER\\shadowmi\\shmfr.pso", "");
    write_pso("SHADER\\shadowmi\\shmf2.pso", "uniform vec4 tintColor;\n");
    write_pso("SHADER\\blend4.pso", "");
    // Goes through the same steps as a real draw: the setters describe the material and
    // apply_material_state turns it into device calls. Vertex kind and blend mode stay the same,
    // so only stage mode and flags differ between draws.
    auto draw_with = [](u32 stage_mode, u32 flags) {
        sys3d.set_vertex_kind(1);
        sys3d.set_blend_mode(0);
        sys3d.set_stage_mode(stage_mode);
        sys3d.set_effect_flags(flags);
        sys3d.apply_material_state();
    };
    // The count is taken first because starting the device may already have set shaders; only the
    // difference is checked.
    const unsigned sets_before = plat::d3d_call_count(plat::D3DCall::SetPixelShader);
    draw_with(34, 0);
    ASSERT_NE(sys3d.current.pixel_shader_id, -1);
    const i32 blend4 = sys3d.current.pixel_shader_id;
    // The id in the material state is the entry's index in the pool.
    EXPECT_EQ(pool().entries[blend4]->group, PS_GROUP_BLEND4);
    const u32 switches = sys3d.pixel_shader_switches;
    // The same material again binds nothing new.
    draw_with(34, 0);
    EXPECT_EQ(sys3d.current.pixel_shader_id, blend4);
    EXPECT_EQ(sys3d.pixel_shader_switches, switches);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetPixelShader), sets_before + 1);

    // The no-pixel-shader flag draws with the fixed stages.
    draw_with(34, 0x10000);
    // Three places have to agree that no shader is in use: the material state, the index of the
    // bound entry and the device itself.
    EXPECT_EQ(sys3d.current.pixel_shader_id, -1);
    EXPECT_EQ(sys3d.bound_pixel_shader, -1);
    IDirect3DPixelShader9* bound = nullptr;
    sys3d.device->GetPixelShader(&bound);
    EXPECT_EQ(bound, nullptr);

    // A shadow caster writes depth only; a receiver writes every colour.
    sys3d.set_alphablendenable(1);
    sys3d.set_zwriteenable(0);
    draw_with(1, 0x2000);
    EXPECT_EQ(pool().entries[sys3d.current.pixel_shader_id]->group, PS_GROUP_SHADOW_RENDER);
    EXPECT_EQ(sys3d.render_states[RS_alphablendenable], 0u);
    EXPECT_EQ(sys3d.render_states[RS_zwriteenable], 1u);
    // The colour mask starts at zero, so the receiver has to raise it to 0xF, one bit for each of
    // red, green, blue and alpha.
    sys3d.set_colorwriteenable(0);
    draw_with(1, 0x4000);
    EXPECT_EQ(pool().entries[sys3d.current.pixel_shader_id]->group, PS_GROUP_SHADOW_RECEIVE);
    EXPECT_EQ(sys3d.render_states[RS_colorwriteenable], 0xFu);
}
