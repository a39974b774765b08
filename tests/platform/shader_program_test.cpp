// The shader program container: written and read back, a hand-made token
// stream, damaged streams refused, and the device and constant-table calls
// that take it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d9_fixture.h"
#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"

namespace {

using plat::ShaderConstant;
using plat::ShaderProgram;

// A small pixel program shared by the tests below. Its float constants fill register 0 and
// registers 1 to 8, which leaves register 9 free for the overrun check in the constant-table test.
ShaderProgram sample_pixel_program() {
    ShaderProgram p;
    p.version = D3DPS_VERSION(2, 0);
    p.glsl = "#version 450 core\nvoid main() {}\n";  // 33 bytes: padded to 36
    p.constants = {{"tFactorColor", plat::SHADER_SET_FLOAT4, 0, 1},
                   {"bloomWeights", plat::SHADER_SET_FLOAT4, 1, 8},
                   {"baseMap", plat::SHADER_SET_SAMPLER, 2, 1}};
    return p;
}

TEST(ShaderProgram, HandMadeStreamReads) {
    // version, GLSL block of "abcde" (2 + 2 tokens), table of one constant
    // (2 + 18 tokens), end.
    std::vector<DWORD> t = {D3DVS_VERSION(1, 1), 0x0004FFFE, 0x4C534C47, 5, 0x64636261,
                            0x00000065,          0x0014FFFE, 0x42415443, 1};
    // One table entry takes 72 bytes, or 18 tokens: a name field of 64 bytes padded with zeros,
    // then the numbers. Writing their low bytes alone is enough on a little-endian machine, as the
    // other bytes are zero.
    unsigned char entry[72] = {'e', 'y', 'e'};
    entry[64] = 2;  // float4
    entry[66] = 7;  // register 7
    entry[68] = 1;  // one register
    DWORD words[18];
    std::memcpy(words, entry, sizeof entry);
    t.insert(t.end(), words, words + 18);
    t.push_back(0x0000FFFF);

    ShaderProgram p;
    const char* why = nullptr;
    ASSERT_TRUE(plat::read_shader_program(t.data(), t.size() * 4, plat::SHADER_VERTEX_KIND, &p, &why)) << why;
    EXPECT_EQ(p.glsl, "abcde");
    ASSERT_EQ(p.constants.size(), 1u);
    EXPECT_EQ(p.constants[0].name, "eye");
    EXPECT_EQ(p.constants[0].register_index, 7);
    // The count takes in the version and end tokens: 9 listed above, 18 of the entry and 1 at the
    // end make 28.
    EXPECT_EQ(p.tokens, t.size());
    EXPECT_EQ(plat::shader_program_tokens(t.data(), plat::SHADER_VERTEX_KIND, t.size()), t.size());
    // Writing the parsed program must give back the same tokens, which ties the writer to the
    // hand-made layout, zero padding included, and not just to its own reader.
    EXPECT_EQ(plat::write_shader_program(p), t);
}

TEST(ShaderProgram, DamagedStreamsAreRefused) {
    const std::vector<DWORD> good = plat::write_shader_program(sample_pixel_program());
    struct Case {
        const char* what;
        std::size_t token;  // index changed, or the length cut to
        DWORD value;
        bool cut;
    };
    const Case cases[] = {
        {"truncated before the end token", good.size() - 1, 0, true},
        {"truncated inside the table", good.size() - 5, 0, true},
        {"not a version token", 0, 0x12345678, false},
        {"GLSL block longer than the stream", 1, 0x7FFFFFFE, false},
        {"GLSL text longer than its block", 3, 1000, false},
        {"an instruction token", 1, 0x00000001, false},
    };
    // Each case damages a fresh copy, so one fault cannot hide another. The value 0x7FFFFFFE keeps
    // the comment mark in its low half but claims 32767 tokens in a stream of 71, and a text of
    // 1000 bytes is claimed where the block holds 36.
    for (const Case& c : cases) {
        std::vector<DWORD> bad = good;
        if (c.cut)
            bad.resize(c.token);
        else
            bad[c.token] = c.value;
        ShaderProgram p;
        EXPECT_FALSE(plat::read_shader_program(bad.data(), bad.size() * 4, 0, &p)) << c.what;
    }
    // A table entry whose name fills all 64 bytes has no terminator.
    std::vector<DWORD> bad = good;
    // The upper half of a comment token is its length. Here that is 11 (mark, byte count and 9
    // tokens of text), so after the version and the comment token itself the table starts at 2 +
    // 11 = 13.
    const std::size_t table = 2 + good[1] / 0x10000;  // its comment token
    ASSERT_EQ(good[table + 1], plat::SHADER_FOURCC_CTAB);
    // Overwrites the first entry's whole name field and nothing after it, so the missing
    // terminator is the one fault. A reader that trusted the name to end would run on into the
    // numbers.
    std::memset(&bad[table + 3], 'x', 64);  // after "CTAB" and the count
    ShaderProgram p;
    EXPECT_FALSE(plat::read_shader_program(bad.data(), bad.size() * 4, 0, &p));
    // The right kind is asked for.
    EXPECT_FALSE(plat::read_shader_program(good.data(), good.size() * 4, plat::SHADER_VERTEX_KIND, &p));
    // The same stream passes when its own kind is asked for, which shows that the refusal above
    // came from the kind alone.
    EXPECT_TRUE(plat::read_shader_program(good.data(), good.size() * 4, plat::SHADER_PIXEL_KIND, &p));
}

class ShaderDeviceTest : public d3d9_test::D3D9Test {};

TEST_F(ShaderDeviceTest, ShadersNeedTheSecondCapabilitySet) {
    const std::vector<DWORD> code = plat::write_shader_program(sample_pixel_program());
    IDirect3DPixelShader9* shader = nullptr;
    // The program is valid, so this refusal comes from the capability set in force, and the same
    // call succeeds once the other set is selected.
    EXPECT_EQ(device->CreatePixelShader(code.data(), UINT(code.size() * 4), &shader), D3DERR_INVALIDCALL);

    // The selection applies to the device the fixture has already created, which need not be made
    // again.
    plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    D3DCAPS9 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
    EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    // The low 16 bits of the driver version carry the selected capability set, so a caller can
    // tell from the adapter which one is in force.
    EXPECT_EQ(id.DriverVersion & 0xFFFF, plat::D3D_CAPS_VERSION_SHADERS);
    // The render-target formats the shader paths draw into.
    for (D3DFORMAT f : {D3DFMT_G16R16, D3DFMT_A16B16G16R16F, D3DFMT_R32F})
        EXPECT_EQ(
            d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, f),
            D3D_OK)
            << f;

    ASSERT_EQ(device->CreatePixelShader(code.data(), UINT(code.size() * 4), &shader), D3D_OK);
    UINT size = 0;
    // With a null buffer the call just answers the size in bytes, the usual first step before
    // fetching the code.
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, code.size() * 4);
    IDirect3DVertexShader9* wrong = nullptr;
    EXPECT_EQ(device->CreateVertexShader(code.data(), UINT(code.size() * 4), &wrong),
              D3DERR_INVALIDCALL);  // a pixel program
    shader->Release();
}

TEST_F(ShaderDeviceTest, ConstantTableSetsThePixelRegisters) {
    plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    const std::vector<DWORD> code = plat::write_shader_program(sample_pixel_program());
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(code.data(), UINT(code.size() * 4), &table), D3D_OK);
    D3DXCONSTANTTABLE_DESC desc;
    ASSERT_EQ(table->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Constants, 3u);
    EXPECT_EQ(table->GetConstantByName(nullptr, "missing"), nullptr);
    D3DXHANDLE weights = table->GetConstantByName(nullptr, "bloomWeights");
    ASSERT_NE(weights, nullptr);
    D3DXCONSTANT_DESC c;
    // Goes in as the room for descriptions and comes back as the number found, so it must be set
    // before the call.
    UINT count = 1;
    ASSERT_EQ(table->GetConstantDesc(weights, &c, &count), D3D_OK);
    EXPECT_EQ(c.RegisterSet, D3DXRS_FLOAT4);
    EXPECT_EQ(c.RegisterIndex, 1u);
    EXPECT_EQ(c.RegisterCount, 8u);
    EXPECT_EQ(table->GetSamplerIndex(table->GetConstantByName(nullptr, "baseMap")), 2u);

    // Ten vectors into an eight-register constant: eight are written.
    D3DXVECTOR4 v[10];
    for (int i = 0; i < 10; ++i) v[i] = {float(i), 1, 2, 3};
    float sentinel[4] = {-1, -1, -1, -1};
    // Register 9 lies directly after the eight registers of bloomWeights, so a write that ran over
    // would change it.
    ASSERT_EQ(device->SetPixelShaderConstantF(9, sentinel, 1), D3D_OK);
    ASSERT_EQ(table->SetVectorArray(device, weights, v, 10), D3D_OK);
    float back[9][4];
    // Reads registers 1 to 9. back[7] is register 8, the last of the constant, and holds v[7];
    // back[8] is register 9 and must still hold the sentinel.
    ASSERT_EQ(device->GetPixelShaderConstantF(1, &back[0][0], 9), D3D_OK);
    EXPECT_EQ(back[7][0], 7.0f);
    EXPECT_EQ(back[8][0], -1.0f);
    // The name serves as the handle here. A single float goes into the first component and the
    // rest of the register becomes zero.
    ASSERT_EQ(table->SetFloat(device, "tFactorColor", 0.5f), D3D_OK);
    ASSERT_EQ(device->GetPixelShaderConstantF(0, &back[0][0], 1), D3D_OK);
    EXPECT_EQ(back[0][0], 0.5f);
    EXPECT_EQ(back[0][1], 0.0f);
    table->Release();

    // Every walk stops at the buffer's end: the same program in a buffer one
    // token short of its end token is not a program.
    const UINT short_bytes = UINT(code.size() * 4 - 4);
    EXPECT_EQ(D3DXGetShaderConstantTable(code.data(), short_bytes, &table), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXGetShaderSize(code.data(), short_bytes), 0u);
    EXPECT_EQ(D3DXGetShaderVersion(code.data(), short_bytes), 0u);
    // A length that reaches past the end token changes nothing: the walk stops at that token and
    // the size counts up to and including it.
    EXPECT_EQ(D3DXGetShaderSize(code.data(), UINT(code.size() * 4 + 64)), code.size() * 4);
    EXPECT_EQ(D3DXGetShaderVersion(code.data(), UINT(code.size() * 4)), code[0]);

    // The version token is a proper one, but what follows is not a comment block, so a version
    // check alone would accept this stream.
    const DWORD not_ours[] = {D3DPS_VERSION(2, 0), 0x12345678, 0x0000FFFF};
    EXPECT_EQ(D3DXGetShaderConstantTable(not_ours, sizeof not_ours, &table), D3DXERR_INVALIDDATA);
    // The failing call must clear the pointer, so the caller is not left with the table released
    // above.
    EXPECT_EQ(table, nullptr);
}

}  // namespace
