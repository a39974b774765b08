// The fragment linker: gathering with includes and macros, linking the
// fragments asked for in order, the constant table of what the program
// uses, and the errors of gathering and linking.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"

namespace {

// Takes shader text through the whole fragment pipeline: D3DXGatherFragments expands includes and
// macros, the linker collects the fragments, and a link by name yields a blob that is parsed back
// into a ShaderProgram for checking. The helpers add and link carry that path and turn error
// buffers into strings; an empty string from add means success. RecordInclude answers includes
// from a map held in memory. Sources have to be added before their fragments can be looked up by
// name, and each linker lives for one test. The last test stands apart and checks vertex
// declarations built from FVF codes.
class RecordInclude final : public ID3DXInclude {
public:
    std::map<std::string, std::string> records;
    int opened = 0;
    // Hands out a pointer into the stored string, so the record must stay unchanged while the
    // gatherer reads it, and Close has nothing to free.
    HRESULT Open(D3DXINCLUDE_TYPE, const char* name, const void*, const void** data, UINT* bytes) override {
        auto found = records.find(name);
        if (found == records.end()) return E_FAIL;
        ++opened;
        *data = found->second.data();
        *bytes = static_cast<UINT>(found->second.size());
        return D3D_OK;
    }
    HRESULT Close(const void*) override { return D3D_OK; }
};

// Reads up to the terminating zero and ignores the buffer's size. A null buffer gives an empty
// string, so callers need no check of their own.
std::string text_of(ID3DXBuffer* buffer) {
    return buffer ? std::string(static_cast<const char*>(buffer->GetBufferPointer())) : std::string();
}

// Gathers `source` into the linker; the error text when it fails.
std::string add(ID3DXFragmentLinker* linker, const std::string& source, RecordInclude* include,
                const char* bones = "40") {
    // The pair of null pointers ends the macro list.
    const D3DXMACRO macros[] = {{"MAX_BONE_COUNT", bones}, {nullptr, nullptr}};
    ID3DXBuffer* fragments = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr =
        D3DXGatherFragments(source.data(), static_cast<UINT>(source.size()), macros, include, 0, &fragments, &errors);
    std::string error = text_of(errors);
    if (errors) errors->Release();
    // A failure that brings no text still returns a non-empty string, because callers take an
    // empty one as success.
    if (FAILED(hr)) return error.empty() ? "failed without a message" : error;
    // The gathered blob is released right after this call, before any linking, and later links
    // still have to work.
    const HRESULT added = linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer()));
    fragments->Release();
    return added == D3D_OK ? std::string() : "AddFragments failed";
}

// transformed reads worldviewproj, so a fragment that calls it needs that uniform without naming
// it. eye is declared here too, but of the fragments below only look reads it.
const char* const kCommon =
    "uniform vec4 worldviewproj[4];\n"
    "uniform vec4 eye;\n"
    "vec4 transformed(vec4 p) { return vec4(dot(p, worldviewproj[0]), dot(p, worldviewproj[1]),\n"
    "                                       dot(p, worldviewproj[2]), dot(p, worldviewproj[3])); }\n";
// The bone array's size is an expression over the macro, so the register count shows whether the
// macro took effect: 26 gives 78 vectors.
const char* const kSkin =
    "#include \"COMMON\"\n"
    "uniform vec4 hardware_bone_matrix[MAX_BONE_COUNT * 3];\n"
    "uniform ivec4 account_point_light;\n"
    "uniform bool unused_switch;\n"
    "fragment skin {\n"
    "    o_position = transformed(in_position) + hardware_bone_matrix[0];\n"
    "    if (account_point_light.x > 0) { oD0 = vec4(0.5); }\n"
    "}\n"
    "fragment look {\n"
    "    oT0 = eye;\n"
    "}\n";

// Links the named fragments in list order. When linking fails the returned program is a default
// one, and the caller learns the reason through `error`, which is overwritten on each call.
plat::ShaderProgram link(ID3DXFragmentLinker* linker, std::initializer_list<const char*> names, const char* profile,
                         std::string* error = nullptr) {
    std::vector<D3DXHANDLE> handles;
    for (const char* n : names) handles.push_back(linker->GetFragmentHandleByName(n));
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    plat::ShaderProgram program;
    const HRESULT hr =
        linker->LinkVertexShader(profile, 0, handles.data(), static_cast<UINT>(handles.size()), &shader, &errors);
    if (error) *error = text_of(errors);
    if (errors) errors->Release();
    if (hr == D3D_OK) {
        EXPECT_TRUE(plat::read_shader_program(shader->GetBufferPointer(), shader->GetBufferSize(),
                                              plat::SHADER_VERTEX_KIND, &program));
        shader->Release();
    }
    return program;
}

// The result points into `p`, so `p` must outlive it. Null means the program has no constant of
// that name.
const plat::ShaderConstant* constant(const plat::ShaderProgram& p, const char* name) {
    for (const plat::ShaderConstant& c : p.constants)
        if (c.name == name) return &c;
    return nullptr;
}

TEST(FragmentLinker, LinksTheFragmentsAskedForWithTheirConstants) {
    RecordInclude include;
    include.records["COMMON"] = kCommon;
    ID3DXFragmentLinker* linker = nullptr;
    ASSERT_EQ(D3DXCreateFragmentLinker(nullptr, 20480, &linker), D3D_OK);
    ASSERT_EQ(add(linker, kSkin, &include, "26"), "");
    // A second source including COMMON again adds its text only once.
    ASSERT_EQ(add(linker, "#include \"COMMON\"\nfragment plain {\n    o_position = transformed(in_position);\n}\n",
                  &include, "26"),
              "");
    // skin and look come from the first source, plain from the second.
    EXPECT_EQ(linker->GetNumberOfFragments(), 3u);
    EXPECT_EQ(linker->GetFragmentHandleByName("missing"), nullptr);

    // Both fragments are needed for the register numbers below: skin brings the matrix, the bones
    // and the light integers, look brings eye.
    const plat::ShaderProgram skinned = link(linker, {"skin", "look"}, "vs_1_1");
    EXPECT_EQ(skinned.version, D3DVS_VERSION(1, 1));
    // Registers in declaration order: worldviewproj (reached through the
    // helper), eye, then the 26 bones; integers count apart; the unused
    // switch is left out.
    const plat::ShaderConstant* wvp = constant(skinned, "worldviewproj");
    const plat::ShaderConstant* eye = constant(skinned, "eye");
    const plat::ShaderConstant* bones = constant(skinned, "hardware_bone_matrix");
    const plat::ShaderConstant* lights = constant(skinned, "account_point_light");
    ASSERT_TRUE(wvp && eye && bones && lights);
    // The float registers follow on from one another: the matrix takes 0 to 3, eye takes 4, and
    // the bones take 5 to 82.
    EXPECT_EQ(wvp->register_index, 0);
    EXPECT_EQ(wvp->register_count, 4);
    EXPECT_EQ(eye->register_index, 4);
    EXPECT_EQ(bones->register_index, 5);
    EXPECT_EQ(bones->register_count, 78);
    EXPECT_EQ(lights->register_set, plat::SHADER_SET_INT4);
    EXPECT_EQ(lights->register_index, 0);
    EXPECT_EQ(constant(skinned, "unused_switch"), nullptr);
    // The fragments run in the order asked for, the macro is defined and
    // COMMON's text appears once.
    const std::string& g = skinned.glsl;
    EXPECT_NE(g.find("#define MAX_BONE_COUNT 26"), std::string::npos);
    EXPECT_LT(g.find("    fragment_skin();"), g.find("    fragment_look();"));
    EXPECT_EQ(g.find("uniform vec4 eye;"), g.rfind("uniform vec4 eye;"));

    // A program without the skin takes no bone registers.
    const plat::ShaderProgram plain = link(linker, {"plain"}, "vs_2_0");
    EXPECT_EQ(plain.version, D3DVS_VERSION(2, 0));
    EXPECT_EQ(constant(plain, "hardware_bone_matrix"), nullptr);
    EXPECT_EQ(constant(plain, "eye"), nullptr);
    ASSERT_NE(constant(plain, "worldviewproj"), nullptr);
    linker->Release();
}

TEST(FragmentLinker, ErrorsOfGatheringAndLinking) {
    RecordInclude include;
    ID3DXFragmentLinker* linker = nullptr;
    ASSERT_EQ(D3DXCreateFragmentLinker(nullptr, 0, &linker), D3D_OK);
    struct Case {
        const char* what;
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"an include the handler does not have", "#include \"NOPE\"\n", "cannot open include NOPE"},
        {"a fragment without its end", "fragment open {\n    oD0 = vec4(1.0);\n", "fragment open is not closed"},
        {"one name twice", "fragment a {\n}\nfragment a {\n}\n", "fragment a defined twice"},
    };
    // A source that gathered without error would return an empty string, in which the message is
    // not found, so the case fails.
    for (const Case& c : cases) EXPECT_NE(add(linker, c.source, &include).find(c.message), std::string::npos) << c.what;

    // Succeeds only if the rejected sources above, one of which also defined a, left nothing in
    // the linker.
    ASSERT_EQ(add(linker, "fragment a {\n}\n", &include), "");
    // The gatherer is not given the linker, so the clash with the earlier source can only show in
    // AddFragments.
    EXPECT_NE(add(linker, "fragment a {\n}\n", &include), "");  // taken by the first source

    std::string error;
    link(linker, {"a"}, "vs_3_0", &error);
    EXPECT_NE(error.find("unknown profile vs_3_0"), std::string::npos);
    const D3DXHANDLE foreign = "a";  // a name, not a handle of this linker
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(linker->LinkVertexShader("vs_2_0", 0, &foreign, 1, &shader, &errors), E_FAIL);
    EXPECT_NE(text_of(errors).find("did not give"), std::string::npos);
    if (errors) errors->Release();
    // More registers than the file holds.
    ASSERT_EQ(add(linker, "uniform vec4 huge[300];\nfragment big {\n    oD0 = huge[0];\n}\n", &include), "");
    // huge needs one register per element, 300 in total.
    link(linker, {"big"}, "vs_2_0", &error);
    EXPECT_NE(error.find("registers exhausted at huge"), std::string::npos);
    linker->Release();
}

TEST(FragmentLinker, DeclaratorFromFvf) {
    D3DVERTEXELEMENT9 e[MAXD3DDECLLENGTH + 1];
    // The kind-8 vertex: one blend weight, normal, colour, one set.
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, e), D3D_OK);
    const BYTE usages[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_BLENDWEIGHT, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_COLOR,
                           D3DDECLUSAGE_TEXCOORD};
    // Running sums of the element sizes: position 12 bytes, weight 4, normal 12, colour 4, so the
    // texture coordinates start at 32.
    const WORD offsets[] = {0, 12, 16, 28, 32};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e[i].Usage, usages[i]) << i;
        EXPECT_EQ(e[i].Offset, offsets[i]) << i;
    }
    EXPECT_EQ(e[1].Type, D3DDECLTYPE_FLOAT1);
    // The element after the last real one is the end marker, recognised by stream 0xFF.
    EXPECT_EQ(e[5].Stream, 0xFF);
    // Three-component second set.
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), e), D3D_OK);
    // Element 0 is the position and element 1 the first texture set, so the second set is element
    // 2.
    EXPECT_EQ(e[2].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(e[2].UsageIndex, 1);
    EXPECT_EQ(D3DXDeclaratorFromFVF(0x4004, e), D3DERR_INVALIDCALL);
}

}  // namespace
