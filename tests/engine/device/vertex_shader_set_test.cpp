// The vertex-shader set on the headless device with the sample set's shader
// containers: the bone limit of each shader model, constants cut to their
// register counts, variants found, rebuilt for more lights and skipped,
// and the light counts loaded.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/vertex_shader_set.h"
#include "platform/shader_program.h"
#include "tests/engine/device/sys3d_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

namespace {

constexpr i32 kKindLit = 1;
constexpr i32 kKindSkinned = 7;
constexpr u32 kDeviceFog = 0x2;
constexpr u32 kAsksForShader = 0x100;

class VertexShaderSetTest : public sys3d_test::Sys3dTest {
protected:
    // Starts the device layer on a capability set with the given vertex
    // shader version and constant count, the shader files in the folder.
    void start_with(DWORD vs_version, DWORD constants) {
        // The shader files and the capabilities have to be in place before start(), because the
        // set is made while the device layer starts.
        datagen::sample_shaders(shader_source_dir(), dir.path());
        D3DCAPS9 caps = plat::d3d_caps_of_version(plat::D3D_CAPS_VERSION_SHADERS);
        caps.VertexShaderVersion = vs_version;
        caps.MaxVertexShaderConst = constants;
        plat::d3d_set_caps(caps);
        start();
        set = s->vertex_shader_set;
        ASSERT_NE(set, nullptr);
    }

    // Takes a free slot, sets and enables a device light there, then marks the slot as used. The
    // first light of a test gets slot 0 and the second slot 1, which is why remove_light(1) takes
    // out the second.
    void add_light(D3DLIGHTTYPE type) {
        const i32 slot = s->alloc_light_index();
        ASSERT_GE(slot, 0);
        D3DLIGHT9 light{};
        light.Type = type;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        light.Range = 100;
        light.Attenuation0 = 1;
        ASSERT_EQ(s->device->SetLight(DWORD(slot), &light), D3D_OK);
        ASSERT_EQ(s->device->LightEnable(DWORD(slot), TRUE), D3D_OK);
        s->light_slots[slot] = &slot_owner;
    }

    // Clears the slot entry alone; the light stays enabled on the device, so the set has to count
    // lights by `light_slots`.
    void remove_light(i32 slot) { s->light_slots[slot] = nullptr; }

    VertexShaderVariant* variant(i32 kind, u32 flags = kAsksForShader) {
        return set->get_variant(kind, 1, 0, flags, s->stage_states);
    }

    std::string glsl_of(const VertexShaderVariant* v) {
        UINT size = 0;
        // The first call, without a buffer, gives the size; the second fills the string.
        v->shader->GetFunction(nullptr, &size);
        std::string bytes(size, '\0');
        v->shader->GetFunction(bytes.data(), &size);
        plat::ShaderProgram program;
        EXPECT_TRUE(plat::read_shader_program(bytes.data(), bytes.size(), plat::SHADER_VERTEX_KIND, &program));
        return program.glsl;
    }

    // Taken from the current `s`, so it has to be fetched again once `s` is replaced, as
    // start_with() does.
    VertexShaderSet* set = nullptr;
    // Its address marks a slot as used; the value is not read.
    int slot_owner = 0;
};

TEST_F(VertexShaderSetTest, BoneLimitOfEachShaderModel) {
    struct Case {
        DWORD version, constants;
        u32 bones;
        i32 light_registers;
    };
    for (const Case& c : {Case{D3DVS_VERSION(1, 1), 96, 26, 1}, Case{D3DVS_VERSION(2, 0), 256, 40, 8}}) {
        SCOPED_TRACE(c.bones);
        start_with(c.version, c.constants);
        EXPECT_EQ(set->bone_limit(), c.bones);
        EXPECT_EQ(s->max_shader_bones, c.bones);
        // A bone takes three registers: 26 x 3 = 78 of 96 constants, and 40 x 3 = 120 of 256.
        EXPECT_EQ(set->register_count(VSC_HARDWARE_BONE_MATRIX), i32(c.bones * 3));
        EXPECT_EQ(set->register_count(VSC_POINT_LIGHT_POSITION), c.light_registers);
        EXPECT_EQ(set->register_count(VSC_SPOT_LIGHT_LAST), c.light_registers > 1 ? 2 : 1);
        const VertexShaderVariant* skinned = variant(kKindSkinned);
        ASSERT_NE(skinned, nullptr);
        EXPECT_NE(glsl_of(skinned).find("#define MAX_BONE_COUNT " + std::to_string(c.bones)), std::string::npos);
        s->shutdown();
        // The next case needs a layer started on other capabilities, so this one is shut down and
        // replaced first.
        s = std::make_unique<Sys3d>();
    }
}

TEST_F(VertexShaderSetTest, BoneConstantIsCutToItsRegisters) {
    start_with(D3DVS_VERSION(2, 0), 256);
    VertexShaderVariant* skinned = variant(kKindSkinned);
    ASSERT_NE(skinned, nullptr);
    const i32 first = skinned->registers[VSC_HARDWARE_BONE_MATRIX];
    ASSERT_GE(first, 0);
    float bones[6][4];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) bones[r][c] = float(r + 1);
    const float sentinel[4] = {-7, -7, -7, -7};
    // Marks the first register behind the bone array of 40 x 3 = 120, to show whether a load runs
    // past its end.
    ASSERT_EQ(s->device->SetVertexShaderConstantF(UINT(first + 120), sentinel, 1), D3D_OK);

    const unsigned before = plat::d3d_call_count(plat::D3DCall::SetVertexShaderConstantF);
    // Six registers from 117 on would reach 122, but the array ends at 119, so three are loaded,
    // in one call.
    set->set_constant(skinned, VSC_HARDWARE_BONE_MATRIX, 117, 6, bones);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetVertexShaderConstantF), before + 1);
    float back[4][4];
    ASSERT_EQ(s->device->GetVertexShaderConstantF(UINT(first + 117), &back[0][0], 4), D3D_OK);
    EXPECT_EQ(back[2][0], 3.0f);                                          // the third of the six loaded
    EXPECT_EQ(back[3][0], -7.0f);                                         // nothing past the 120 registers
    set->set_constant(nullptr, VSC_HARDWARE_BONE_MATRIX, 120, 1, bones);  // null: the current variant
    // Starting at 120 leaves nothing to load, so the device is not called at all.
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetVertexShaderConstantF), before + 1);
}

TEST_F(VertexShaderSetTest, WhichDrawsGetAVariant) {
    start_with(D3DVS_VERSION(2, 0), 256);
    // A lit draw gets a shader when its flags ask for one, and a skinned draw gets one without
    // asking. Flag 0x10000 gives null even when a shader is asked for.
    EXPECT_EQ(variant(kKindLit, kDeviceFog), nullptr);
    EXPECT_NE(variant(kKindSkinned, kDeviceFog), nullptr);
    EXPECT_EQ(variant(kKindSkinned, 0x10000 | kAsksForShader), nullptr);
    // The same key again is the same variant.
    VertexShaderVariant* lit = variant(kKindLit);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(variant(kKindLit), lit);
    EXPECT_EQ(set->current_variant(), lit);
    // One skinned and one lit variant: the requests that gave null or repeated a key added none.
    EXPECT_EQ(set->variant_count(), 2);
}

TEST_F(VertexShaderSetTest, OneMorePointLightRebuildsInPlace) {
    start_with(D3DVS_VERSION(2, 0), 256);
    s->set_lighting(TRUE);
    add_light(D3DLIGHT_DIRECTIONAL);
    VertexShaderVariant* first = variant(kKindLit);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->point_lights);
    add_light(D3DLIGHT_POINT);
    VertexShaderVariant* rebuilt = variant(kKindLit);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->point_lights);
    // Index 0 and a count of 1 show that the rebuilt variant took the place of the first and was
    // not added next to it.
    EXPECT_EQ(rebuilt->index, 0);
    EXPECT_EQ(set->variant_count(), 1);
    // Fewer lights again: the variant with the point light serves.
    remove_light(1);
    EXPECT_EQ(variant(kKindLit), rebuilt);
    EXPECT_EQ(set->variant_count(), 1);
}

TEST_F(VertexShaderSetTest, NoPointLightLoadsAnEmptyCount) {
    start_with(D3DVS_VERSION(2, 0), 256);
    s->set_lighting(TRUE);
    add_light(D3DLIGHT_DIRECTIONAL);
    add_light(D3DLIGHT_POINT);
    VertexShaderVariant* v = variant(kKindLit);
    ASSERT_NE(v, nullptr);
    remove_light(1);  // the point light goes; the variant keeps its point fragments
    ASSERT_EQ(variant(kKindLit), v);
    const i32 count_at = v->registers[VSC_ACCOUNT_POINT_LIGHT];
    const i32 attenuation_at = v->registers[VSC_POINT_LIGHT_ATTENUATION];
    ASSERT_GE(count_at, 0);
    ASSERT_GE(attenuation_at, 0);
    // With nines in the register, the zeros read later must have been written by
    // update_constants() and cannot be left from the start.
    const float stale[4] = {9, 9, 9, 9};
    ASSERT_EQ(s->device->SetVertexShaderConstantF(UINT(attenuation_at), stale, 1), D3D_OK);
    // Constants are loaded by groups that have their bit set, so the bits are set here to have the
    // lights loaded again.
    set->changed_bits = VSCHANGE_ALL;
    set->update_constants(v);
    int count[4] = {};
    ASSERT_EQ(s->device->GetVertexShaderConstantI(UINT(count_at), count, 1), D3D_OK);
    // An integer loop register in Direct3D 9 holds the count, the start and the step: no passes,
    // from 0, in steps of 1.
    EXPECT_EQ(count[0], 0);
    EXPECT_EQ(count[1], 0);
    EXPECT_EQ(count[2], 1);
    EXPECT_EQ(count[3], 0);
    float attenuation[4];
    ASSERT_EQ(s->device->GetVertexShaderConstantF(UINT(attenuation_at), attenuation, 1), D3D_OK);
    EXPECT_EQ(attenuation[0], 0.0f);
    EXPECT_EQ(attenuation[3], 0.0f);
    // The groups of this load are clear now.
    EXPECT_EQ(set->changed_bits & (VSCHANGE_WORLD | VSCHANGE_VIEW | VSCHANGE_AMBIENT | VSCHANGE_DIRECTIONAL), 0u);
}

TEST_F(VertexShaderSetTest, MissingContainerLeavesFixedFunction) {
    D3DCAPS9 caps = plat::d3d_caps_of_version(plat::D3D_CAPS_VERSION_SHADERS);
    plat::d3d_set_caps(caps);
    start();
    ASSERT_NE(s->vertex_shader_set, nullptr);
    // No shader files were put in the folder. The set is still created but hands out no variant,
    // even for a skinned draw, which otherwise gets one without asking.
    EXPECT_EQ(s->vertex_shader_set->get_variant(kKindSkinned, 1, 0, kAsksForShader, s->stage_states), nullptr);
}

TEST_F(VertexShaderSetTest, FirstCapabilitySetHasNoSet) {
    // No capabilities are chosen here, and on the ones the headless device then has, the pointer
    // stays null, so code that uses it must check it first.
    start();
    EXPECT_EQ(s->vertex_shader_set, nullptr);
}

}  // namespace
