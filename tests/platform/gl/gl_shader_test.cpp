// The programmable path on GL: a linked vertex program and a pixel program
// of our container draw what their constants say, switching back to the
// fixed-function pipeline draws as before, and a vertex program's clip
// planes are in clip space.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"
#include "tests/platform/gl/gl_fixture.h"
#include "tests/support/sample_source.h"

namespace {

// Source of the two fragments that linked_vertex_program() joins into one vertex program: one
// writes the position, the other the colour. Each output coordinate is the dot product of the
// position with one vec4 of worldviewproj, so each vec4 must hold a column of a D3DX row-vector
// matrix. That is why the matrix is set with SetMatrixTranspose.
const char* const kFragments =
    "uniform vec4 worldviewproj[4];\n"
    "uniform vec4 tint;\n"
    "fragment place {\n"
    "    o_position = vec4(dot(in_position, worldviewproj[0]), dot(in_position, worldviewproj[1]),\n"
    "                      dot(in_position, worldviewproj[2]), dot(in_position, worldviewproj[3]));\n"
    "}\n"
    "fragment colour {\n"
    "    oD0 = tint;\n"
    "}\n";

class GlShaderTest : public gl_test::GlTest {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before going on to select the shader caps.
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }

    // Besides returning the program, which the caller releases, this leaves worldviewproj and tint
    // set on the device, so a test needs only to bind the shader. The checks are EXPECT because
    // gtest's ASSERT macros need a function returning void.
    IDirect3DVertexShader9* linked_vertex_program() {
        ID3DXBuffer* fragments = nullptr;
        EXPECT_EQ(D3DXGatherFragments(kFragments, static_cast<UINT>(std::strlen(kFragments)), nullptr, nullptr, 0,
                                      &fragments, nullptr),
                  D3D_OK);
        ID3DXFragmentLinker* linker = nullptr;
        EXPECT_EQ(D3DXCreateFragmentLinker(device, 0, &linker), D3D_OK);
        EXPECT_EQ(linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer())), D3D_OK);
        fragments->Release();
        // The handles come from this linker, so they are looked up and used before it is released.
        const D3DXHANDLE handles[2] = {linker->GetFragmentHandleByName("place"),
                                       linker->GetFragmentHandleByName("colour")};
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(linker->LinkVertexShader("vs_2_0", 0, handles, 2, &code, nullptr), D3D_OK);
        linker->Release();
        IDirect3DVertexShader9* shader = nullptr;
        // The code buffer is read twice, here and for the constant table, so it is released only
        // at the end.
        EXPECT_EQ(device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(),
                                             &shader),
                  D3D_OK);
        // The registers as the program's table assigned them.
        ID3DXConstantTable* table = nullptr;
        EXPECT_EQ(D3DXGetShaderConstantTable(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(),
                                             &table),
                  D3D_OK);
        // With the identity, positions pass through unchanged and the quad's corners are already
        // clip-space coordinates.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        EXPECT_EQ(table->SetMatrixTranspose(device, "worldviewproj", &identity), D3D_OK);
        const D3DXVECTOR4 tint = {0.25f, 0.5f, 0.75f, 1.0f};
        EXPECT_EQ(table->SetVector(device, "tint", &tint), D3D_OK);
        table->Release();
        code->Release();
        return shader;
    }

    // A quad over the whole target in clip space, through a declaration.
    void clip_space_quad() {
        // Red in every corner serves as a control: it shows only when the vertex colour is used,
        // never when a program writes the tint.
        const gl_test::ClipVertex v[4] = {
            {-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}, {1, -1, 0.5f, 0xFFFF0000}};
        draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    }
};

TEST_F(GlShaderTest, VertexAndPixelProgramsDrawTheirConstants) {
    IDirect3DVertexShader9* vs = linked_vertex_program();
    ASSERT_NE(vs, nullptr);
    // Three floats of position, then the colour at byte 12. The missing w is filled in as 1, which
    // the identity's last row carries into o_position.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    clip_space_quad();
    // The tint, not the vertices' red: (64, 128, 191).
    EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, 0x4080BFu);

    // A pixel program multiplies by its dye colour.
    plat::ShaderProgram ps;
    ps.version = D3DPS_VERSION(2, 0);
    ps.glsl = "uniform vec4 dyeColor;\nvec4 shade() { return oD0 * dyeColor; }\n";
    // The register given here, 3, has to match the one passed to SetPixelShaderConstantF below,
    // and the name has to match the uniform in the GLSL.
    ps.constants = {{"dyeColor", plat::SHADER_SET_FLOAT4, 3, 1}};
    const std::vector<DWORD> code = plat::write_shader_program(ps);
    IDirect3DPixelShader9* pixel_shader = nullptr;
    // The size is in bytes, four for each DWORD of the code.
    ASSERT_EQ(device->CreatePixelShader(code.data(), UINT(code.size() * 4), &pixel_shader), D3D_OK);
    const float dye[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(device->SetPixelShaderConstantF(3, dye, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(pixel_shader), D3D_OK);
    clip_space_quad();
    // Tint times dye is (0.25 * 1, 0.5 * 0.5, 0.75 * 0) = (0.25, 0.25, 0), and 0.25 * 255 rounds
    // to 64, or 0x40.
    EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, 0x404000u);

    // Clip planes of a vertex program are in clip space: x >= 0 stays.
    const float keep_right[4] = {1, 0, 0, 0};
    ASSERT_EQ(device->SetClipPlane(0, keep_right), D3D_OK);
    // The value is a bit mask with one bit per plane, so 1 enables plane 0 alone.
    ASSERT_EQ(device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    // Without this clear the clipped half would still hold the dyed pixels of the previous draw,
    // and the check for black would fail.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    clip_space_quad();
    EXPECT_EQ(pixel(1, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(6, 3) & 0xFFFFFF, 0x4080BFu);
    ASSERT_EQ(device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0), D3D_OK);

    // Back to the fixed-function pipeline: the vertices' own red.
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    // Setting an FVF also replaces the vertex declaration bound earlier.
    ASSERT_EQ(device->SetFVF(gl_test::CLIP_FVF), D3D_OK);
    clip_space_quad();
    EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, 0xFF0000u);

    pixel_shader->Release();
    declaration->Release();
    vs->Release();
}

}  // namespace

namespace {

// Every record of a vertex fragment folder, with the records of `overrides`
// in place of those of the same name.
std::map<std::string, std::string> fragment_records(const std::string& folder, const std::string& overrides) {
    std::map<std::string, std::string> records;
    // The order matters: a file in the second folder overwrites the record of the same name from
    // the first.
    for (const std::string& dir : {folder, overrides}) {
        // Iterating an empty path would throw, so an empty name means no overrides.
        if (dir.empty()) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".glsl") {
                std::ifstream in(entry.path());
                // The key is the file name without its extension, so LIGHT.glsl is stored as
                // LIGHT.
                records[entry.path().stem().string()] =
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
    }
    return records;
}

// Answers the fragments' includes from the map instead of from disk. Open hands out pointers into
// the map's own strings, so the map must outlive this object and stay unchanged while sources are
// gathered, and Close has nothing to free.
class Records final : public ID3DXInclude {
public:
    explicit Records(const std::map<std::string, std::string>& r) : records(r) {}
    HRESULT Open(D3DXINCLUDE_TYPE, const char* name, const void*, const void** data, UINT* bytes) override {
        // The match is exact, so an include has to use the bare record name; an unknown one fails
        // the open.
        auto found = records.find(name);
        if (found == records.end()) return E_FAIL;
        *data = found->second.data();
        *bytes = static_cast<UINT>(found->second.size());
        return D3D_OK;
    }
    HRESULT Close(const void*) override { return D3D_OK; }
    const std::map<std::string, std::string>& records;
};

// Every fragment of our vertex fragment sources in one program, ending in
// one that places the quad and paints it: the program only draws when all
// of them compile. One bone keeps the whole lot within the register file.
TEST_F(GlShaderTest, EveryFragmentOfTheVertexSourcesCompiles) {
    struct Set {
        const char* overrides;
        const char* profile;
        const char* bones;
    };
    // The second set reads the same vs20 folder but takes same-named records from vs11, and links
    // for the lower profile.
    for (const Set& set : {Set{"", "vs_2_0", "1"}, Set{"vs11", "vs_1_1", "1"}}) {
        const std::string root = shader_source_dir();
        const auto records = fragment_records(root + "/vs20", *set.overrides ? root + "/" + set.overrides : "");
        Records include(records);
        ID3DXFragmentLinker* linker = nullptr;
        ASSERT_EQ(D3DXCreateFragmentLinker(device, 20480, &linker), D3D_OK);
        const D3DXMACRO macros[] = {{"MAX_BONE_COUNT", set.bones}, {nullptr, nullptr}};
        // These are the records gathered directly; other records take part only where one of these
        // includes them.
        for (const char* name : {"DEFAULT", "FOG", "H_SKIN", "H_BLEND", "LIGHT", "SCATTER", "XFORM", "CLIP_P",
                                 "CELSHADE", "MORPH", "SM"}) {
            // Checked first because at() throws on a missing name.
            ASSERT_TRUE(records.count(name)) << name;
            const std::string& text = records.at(name);
            ID3DXBuffer* fragments = nullptr;
            ID3DXBuffer* errors = nullptr;
            ASSERT_EQ(D3DXGatherFragments(text.data(), static_cast<UINT>(text.size()), macros, &include, 0, &fragments,
                                          &errors),
                      D3D_OK)
                << name << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            ASSERT_EQ(linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer())), D3D_OK) << name;
            fragments->Release();
        }
        // Added last, so its handle follows the others and its position and colour replace
        // whatever the earlier fragments wrote.
        const std::string finish =
            "fragment test_paint {\n    o_position = vec4(in_position.xyz, 1.0);\n"
            "    oD0 = vec4(1.0, 0.0, 1.0, 1.0);\n}\n";
        ID3DXBuffer* fragments = nullptr;
        ASSERT_EQ(D3DXGatherFragments(finish.data(), static_cast<UINT>(finish.size()), nullptr, nullptr, 0, &fragments,
                                      nullptr),
                  D3D_OK);
        ASSERT_EQ(linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer())), D3D_OK);
        fragments->Release();
        std::vector<D3DXHANDLE> all;
        for (UINT i = 0; i < linker->GetNumberOfFragments(); ++i) all.push_back(linker->GetFragmentHandleByIndex(i));
        // Guards against a gather that succeeds but yields few fragments, which would let the draw
        // pass while testing little.
        EXPECT_GT(all.size(), 200u);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ASSERT_EQ(linker->LinkVertexShader(set.profile, 0, all.data(), static_cast<UINT>(all.size()), &code, &errors),
                  D3D_OK)
            << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        linker->Release();
        IDirect3DVertexShader9* vs = nullptr;
        ASSERT_EQ(
            device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(), &vs),
            D3D_OK);
        code->Release();
        ASSERT_EQ(device->SetFVF(gl_test::CLIP_FVF), D3D_OK);
        ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
        // Both sets paint the same magenta, so without this clear the second could pass on pixels
        // left by the first.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        clip_space_quad();
        EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, 0xFF00FFu) << set.profile;
        ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
        vs->Release();
    }
}

}  // namespace
