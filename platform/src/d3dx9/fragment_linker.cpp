// The fragment linker: GLSL fragment sources are gathered (includes
// resolved, macros kept), added to a linker, and joined into one vertex
// program in our shader container, with the constant table of the uniforms
// it uses. The syntax is described in d3dx9shader.h.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../ffp/ffp.h"
#include "../gl/gl_program_interface.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"

namespace plat {
namespace {

constexpr DWORD kGatheredMagic = 0x47415246u;  // "FRAG"
constexpr int kIncludeDepth = 16;
constexpr UINT kFloatRegisters = 256;
constexpr UINT kIntRegisters = 16;
constexpr UINT kBoolRegisters = 16;

// One piece of gathered source.
enum EntryKind : char { ENTRY_MACRO = 'M', ENTRY_INCLUDED = 'I', ENTRY_GLOBAL = 'G', ENTRY_FRAGMENT = 'F' };

struct Entry {
    char kind;
    std::string name;
    std::string text;
};

ID3DXBuffer* text_buffer(const std::string& text) {
    ID3DXBuffer* buffer = nullptr;
    D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer);
    std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
    return buffer;
}

// ---------------------------------------------------------------------------
// Gathering

class Gatherer {
public:
    Gatherer(ID3DXInclude* handler) : include(handler) {}

    // Splits `text` (named `source` in messages) into global text and
    // fragments; includes become entries of their own, each name once.
    bool gather(const std::string& source, const std::string& text, int depth, std::vector<Entry>* out) {
        std::string global;
        std::size_t line_number = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            ++line_number;
            at = end + 1;
            std::smatch m;
            static const std::regex include_line(R"(^\s*#\s*include\s+"([^"]+)\"\s*$)");
            static const std::regex fragment_line(R"(^\s*fragment\s+(\w+)\s*\{\s*$)");
            if (std::regex_match(line, m, include_line)) {
                if (!include_record(source, line_number, m[1].str(), depth, out)) return false;
                global += '\n';  // keeps line numbers of the GLSL compiler's messages near
            } else if (std::regex_match(line, m, fragment_line)) {
                std::string body;
                int open = 1;
                const std::size_t first_line = line_number;
                while (open > 0) {
                    if (at >= text.size())
                        return error(source, first_line, "fragment " + m[1].str() + " is not closed");
                    std::size_t stop = text.find('\n', at);
                    if (stop == std::string::npos) stop = text.size();
                    std::string body_line = text.substr(at, stop - at);
                    ++line_number;
                    at = stop + 1;
                    const std::string code = body_line.substr(0, body_line.find("//"));
                    for (char c : code) open += c == '{' ? 1 : c == '}' ? -1 : 0;
                    if (open <= 0) {
                        const std::size_t close = body_line.rfind('}');
                        body += body_line.substr(0, close);
                        body += '\n';
                    } else {
                        body += body_line;
                        body += '\n';
                    }
                }
                for (const Entry& e : *out)
                    if (e.kind == ENTRY_FRAGMENT && e.name == m[1].str())
                        return error(source, first_line, "fragment " + m[1].str() + " defined twice");
                out->push_back({ENTRY_FRAGMENT, m[1].str(), body});
            } else {
                global += line;
                global += '\n';
            }
        }
        out->push_back({depth == 0 ? ENTRY_GLOBAL : ENTRY_INCLUDED, depth == 0 ? std::string() : source, global});
        return true;
    }

    std::string messages;

private:
    bool include_record(const std::string& source, std::size_t line, const std::string& name, int depth,
                        std::vector<Entry>* out) {
        if (included.count(name)) return true;
        if (depth >= kIncludeDepth) return error(source, line, "includes nested too deeply at " + name);
        const void* data = nullptr;
        UINT bytes = 0;
        if (!include || include->Open(D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes) != D3D_OK || !data)
            return error(source, line, "cannot open include " + name);
        included.insert(name);
        const std::string text(static_cast<const char*>(data), bytes);
        include->Close(data);
        // The included record's fragments and globals come before the
        // text that includes it.
        std::vector<Entry> inner;
        if (!gather(name, text, depth + 1, &inner)) return false;
        out->insert(out->end(), inner.begin(), inner.end());
        return true;
    }

    bool error(const std::string& source, std::size_t line, const std::string& what) {
        messages += source + "(" + std::to_string(line) + "): error: " + what + "\n";
        return false;
    }

    ID3DXInclude* include;
    std::set<std::string> included;
};

// The gathered buffer: magic, total bytes, then per entry its kind byte and
// its name and text, each zero-terminated; zero padding to whole tokens.
std::string serialise(const std::vector<Entry>& entries) {
    std::string out(8, '\0');
    for (const Entry& e : entries) {
        out += e.kind;
        out += e.name;
        out += '\0';
        out += e.text;
        out += '\0';
    }
    while (out.size() % 4) out += '\0';
    const DWORD header[2] = {kGatheredMagic, static_cast<DWORD>(out.size())};
    std::memcpy(out.data(), header, sizeof header);
    return out;
}

bool deserialise(const DWORD* data, std::vector<Entry>* out) {
    if (!data || data[0] != kGatheredMagic || data[1] < 8) return false;
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::size_t size = data[1];
    std::size_t at = 8;
    while (at < size && bytes[at] != '\0') {
        Entry e;
        e.kind = bytes[at++];
        const void* name_end = std::memchr(bytes + at, 0, size - at);
        if (!name_end) return false;
        e.name.assign(bytes + at);
        at = static_cast<const char*>(name_end) - bytes + 1;
        const void* text_end = at < size ? std::memchr(bytes + at, 0, size - at) : nullptr;
        if (!text_end) return false;
        e.text.assign(bytes + at);
        at = static_cast<const char*>(text_end) - bytes + 1;
        out->push_back(std::move(e));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Constant sizes: integer expressions of literals, macros, + - * / and ().

class SizeExpression {
public:
    SizeExpression(const std::string& text, const std::map<std::string, std::string>& defines)
        : source(text), macros(defines) {}
    bool evaluate(long* value) {
        if (!sum(value)) return false;
        skip();
        return at == source.size();
    }

private:
    void skip() {
        while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
    }
    bool sum(long* v) {
        if (!product(v)) return false;
        for (skip(); at < source.size() && (source[at] == '+' || source[at] == '-'); skip()) {
            const char op = source[at++];
            long r = 0;
            if (!product(&r)) return false;
            *v = op == '+' ? *v + r : *v - r;
        }
        return true;
    }
    bool product(long* v) {
        if (!factor(v)) return false;
        for (skip(); at < source.size() && (source[at] == '*' || source[at] == '/'); skip()) {
            const char op = source[at++];
            long r = 0;
            if (!factor(&r) || (op == '/' && r == 0)) return false;
            *v = op == '*' ? *v * r : *v / r;
        }
        return true;
    }
    bool factor(long* v) {
        skip();
        if (at >= source.size() || ++depth > 32) return false;
        if (source[at] == '(') {
            ++at;
            if (!sum(v)) return false;
            skip();
            if (at >= source.size() || source[at] != ')') return false;
            ++at;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(source[at]))) {
            *v = 0;
            while (at < source.size() && std::isdigit(static_cast<unsigned char>(source[at])) && *v < 1000000)
                *v = *v * 10 + (source[at++] - '0');
            return true;
        }
        std::size_t end = at;
        while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_'))
            ++end;
        const auto macro = macros.find(source.substr(at, end - at));
        if (end == at || macro == macros.end()) return false;
        at = end;
        SizeExpression inner(macro->second, macros);
        inner.depth = depth;
        return inner.evaluate(v);
    }

    std::string source;
    const std::map<std::string, std::string>& macros;
    std::size_t at = 0;
    int depth = 0;
};

struct UniformInfo {
    WORD set;
    WORD registers;
};

bool uniform_type(const std::string& type, UniformInfo* info) {
    if (type == "float" || type == "vec2" || type == "vec3" || type == "vec4")
        *info = {SHADER_SET_FLOAT4, 1};
    else if (type == "mat4")
        *info = {SHADER_SET_FLOAT4, 4};
    else if (type == "mat3")
        *info = {SHADER_SET_FLOAT4, 3};
    else if (type == "int" || type == "ivec2" || type == "ivec3" || type == "ivec4")
        *info = {SHADER_SET_INT4, 1};
    else if (type == "bool")
        *info = {SHADER_SET_BOOL, 1};
    else
        return false;
    return true;
}

// The identifiers of a text.
void add_words(const std::string& text, std::set<std::string>* words) {
    static const std::regex word(R"(\b[A-Za-z_]\w*\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) words->insert(it->str());
}

// The functions defined in global text, by name, with their whole text.
std::map<std::string, std::string> global_functions(const std::string& text) {
    static const std::regex head(R"(\b(?:void|float|int|bool|[bi]?vec[234]|mat[234])\s+(\w+)\s*\([^;{)]*\)\s*\{)");
    std::map<std::string, std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
        std::size_t at = static_cast<std::size_t>(it->position() + it->length());
        for (int open = 1; at < text.size() && open > 0; ++at) open += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
        out[(*it)[1].str()] =
            text.substr(static_cast<std::size_t>(it->position()), at - static_cast<std::size_t>(it->position()));
    }
    return out;
}

// What the chosen fragment bodies name, with everything the functions
// they call name in turn.
std::set<std::string> names_used(const std::string& global_text, const std::string& bodies) {
    const std::map<std::string, std::string> functions = global_functions(global_text);
    std::set<std::string> used;
    add_words(bodies, &used);
    std::set<std::string> visited;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, text] : functions) {
            if (visited.count(name) || !used.count(name)) continue;
            visited.insert(name);
            add_words(text, &used);
            grew = true;
        }
    }
    return used;
}

// ---------------------------------------------------------------------------
// The linker

class FragmentLinker final : public ID3DXFragmentLinker {
public:
    explicit FragmentLinker(IDirect3DDevice9* owner) : device(owner) {
        if (device) device->AddRef();
    }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = device;
        if (device) device->AddRef();
        return D3D_OK;
    }
    UINT GetNumberOfFragments() override { return static_cast<UINT>(fragments.size()); }
    D3DXHANDLE GetFragmentHandleByIndex(UINT index) override {
        return index < fragments.size() ? fragments[index].name.c_str() : nullptr;
    }
    D3DXHANDLE GetFragmentHandleByName(const char* name) override {
        if (!name) return nullptr;
        for (const Entry& f : fragments)
            if (f.name == name) return f.name.c_str();
        return nullptr;
    }

    HRESULT AddFragments(const DWORD* data) override {
        std::vector<Entry> entries;
        if (!deserialise(data, &entries)) return D3DERR_INVALIDCALL;
        for (const Entry& e : entries)
            if (e.kind == ENTRY_FRAGMENT && GetFragmentHandleByName(e.name.c_str()))
                return D3DXERR_DUPLICATENAMEDFRAGMENT;
        for (Entry& e : entries) {
            switch (e.kind) {
            case ENTRY_MACRO: macros[e.name] = e.text; break;
            case ENTRY_INCLUDED:
                if (std::find(included.begin(), included.end(), e.name) != included.end()) break;
                included.push_back(e.name);
                globals.push_back(std::move(e.text));
                break;
            case ENTRY_GLOBAL: globals.push_back(std::move(e.text)); break;
            case ENTRY_FRAGMENT: fragments.push_back(std::move(e)); break;
            default: return D3DERR_INVALIDCALL;
            }
        }
        return D3D_OK;
    }

    HRESULT LinkVertexShader(const char* profile, DWORD, const D3DXHANDLE* handles, UINT count, ID3DXBuffer** shader,
                             ID3DXBuffer** errors) override {
        if (shader) *shader = nullptr;
        if (errors) *errors = nullptr;
        if (!shader || (count && !handles)) return D3DERR_INVALIDCALL;
        DWORD version = 0;
        if (profile && std::strcmp(profile, "vs_1_1") == 0) version = D3DVS_VERSION(1, 1);
        if (profile && std::strcmp(profile, "vs_2_0") == 0) version = D3DVS_VERSION(2, 0);
        if (!version) return fail(errors, std::string("unknown profile ") + (profile ? profile : "(none)"));

        std::vector<const Entry*> chosen;
        for (UINT i = 0; i < count; ++i) {
            const Entry* f = find(handles[i]);
            if (!f) return fail(errors, "a fragment handle that this linker did not give");
            chosen.push_back(f);
        }

        ShaderProgram program;
        program.version = version;
        std::string body_text;
        std::string calls;
        std::set<const Entry*> emitted;
        for (const Entry* f : chosen) {
            calls += "    fragment_" + f->name + "();\n";
            if (!emitted.insert(f).second) continue;
            body_text += "void fragment_" + f->name + "() {\n" + f->text + "}\n";
        }
        std::string global_text;
        for (const std::string& g : globals) global_text += g;
        std::string why;
        if (!constant_table(global_text, body_text, &program.constants, &why)) return fail(errors, why);
        program.glsl = prologue() + global_text + body_text + epilogue(calls);
        const std::vector<DWORD> tokens = write_shader_program(program);
        D3DXCreateBuffer(static_cast<DWORD>(tokens.size() * sizeof(DWORD)), shader);
        std::memcpy((*shader)->GetBufferPointer(), tokens.data(), tokens.size() * sizeof(DWORD));
        return D3D_OK;
    }

    HRESULT ClearCache() override { return D3D_OK; }

private:
    ~FragmentLinker() override {
        if (device) device->Release();
    }

    const Entry* find(D3DXHANDLE handle) const {
        for (const Entry& f : fragments)
            if (handle == f.name.c_str()) return &f;
        return nullptr;
    }

    static HRESULT fail(ID3DXBuffer** errors, const std::string& text) {
        if (errors) *errors = text_buffer("link error: " + text + "\n");
        return E_FAIL;
    }

    std::string prologue() const {
        std::string t = "#version 450 core\n";
        for (const auto& [name, value] : macros) t += "#define " + name + " " + value + "\n";
        for (int a = 0; a < gl::ATTR_COUNT; ++a) {
            const char* type = a == gl::ATTR_NORMAL ? "vec3" : a == gl::ATTR_POINT_SIZE ? "float" : "vec4";
            t += "layout(location = " + std::to_string(a) + ") in " + type + " " + gl::attribute_names[a] + ";\n";
        }
        t += ffp::varying_declarations(true);
        t += "out float gl_ClipDistance[6];\n";
        t += gl::convention_glsl;
        t += gl::screen_glsl;
        t += "uniform vec4 u_clip_plane[6];  // clip space, as a vertex shader's planes are\n";
        t += "vec4 o_position = vec4(0.0, 0.0, 0.0, 1.0);\nfloat o_point_size = 1.0;\n";
        return t;
    }

    static std::string epilogue(const std::string& calls) {
        return "void main() {\n"
               "    oD0 = vec4(1.0);\n    oD1 = vec4(0.0);\n"
               "    oT0 = oT1 = oT2 = oT3 = oT4 = oT5 = oT6 = oT7 = vec4(0.0, 0.0, 0.0, 1.0);\n"
               "    oFog = 1.0;\n" +
               calls +
               "    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(o_position, u_clip_plane[i]);\n"
               "    gl_PointSize = o_point_size;\n"
               "    gl_Position = vantrello_d3d_to_gl(o_position);\n"
               "}\n";
    }

    // Every uniform of the global text that the program uses: named in a
    // chosen fragment or in a function such a fragment calls (directly or
    // not). Registers are counted per set in declaration order.
    bool constant_table(const std::string& global_text, const std::string& bodies, std::vector<ShaderConstant>* out,
                        std::string* why) const {
        static const std::regex declaration(R"(uniform\s+(\w+)\s+(\w+)\s*(?:\[([^\]]+)\])?\s*;)");
        const std::set<std::string> used = names_used(global_text, bodies);
        UINT next[3] = {0, 0, 0};
        const UINT limit[3] = {kBoolRegisters, kIntRegisters, kFloatRegisters};
        for (std::sregex_iterator it(global_text.begin(), global_text.end(), declaration), end; it != end; ++it) {
            const std::smatch& m = *it;
            const std::string name = m[2].str();
            UniformInfo info{};
            if (!uniform_type(m[1].str(), &info)) continue;  // samplers and the like are not registers
            if (!used.count(name)) continue;
            long elements = 1;
            if (m[3].matched && !SizeExpression(m[3].str(), macros).evaluate(&elements)) {
                *why = "cannot size " + name;
                return false;
            }
            const long registers = elements * info.registers;
            if (registers < 1 || next[info.set] + registers > limit[info.set]) {
                *why = "constant registers exhausted at " + name;
                return false;
            }
            if (name.size() >= SHADER_CONSTANT_NAME) {
                *why = "constant name too long: " + name;
                return false;
            }
            out->push_back({name, info.set, static_cast<WORD>(next[info.set]), static_cast<WORD>(registers)});
            next[info.set] += static_cast<UINT>(registers);
        }
        return true;
    }

    IDirect3DDevice9* device;
    ULONG references = 1;
    std::map<std::string, std::string> macros;
    std::vector<std::string> included;
    std::vector<std::string> globals;
    std::vector<Entry> fragments;
};

}  // namespace
}  // namespace plat

HRESULT D3DXGatherFragments(const char* data, UINT length, const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                            ID3DXBuffer** fragments, ID3DXBuffer** errors) {
    using namespace plat;
    if (fragments) *fragments = nullptr;
    if (errors) *errors = nullptr;
    if (!fragments || (!data && length)) return D3DERR_INVALIDCALL;
    std::vector<Entry> entries;
    for (const D3DXMACRO* d = defines; d && d->Name; ++d)
        entries.push_back({ENTRY_MACRO, d->Name, d->Definition ? d->Definition : "1"});
    Gatherer gatherer(include);
    if (!gatherer.gather("fragments", std::string(data ? data : "", length), 0, &entries)) {
        if (errors) *errors = text_buffer(gatherer.messages);
        return E_FAIL;
    }
    const std::string image = serialise(entries);
    D3DXCreateBuffer(static_cast<DWORD>(image.size()), fragments);
    std::memcpy((*fragments)->GetBufferPointer(), image.data(), image.size());
    return D3D_OK;
}

HRESULT D3DXCreateFragmentLinker(IDirect3DDevice9* device, UINT, ID3DXFragmentLinker** linker) {
    if (!linker) return D3DERR_INVALIDCALL;
    *linker = new plat::FragmentLinker(device);
    return D3D_OK;
}

HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9* elements) {
    if (!elements) return D3DERR_INVALIDCALL;
    UINT n = 0;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD bytes) {
        elements[n++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
        offset = static_cast<WORD>(offset + bytes);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    int weights = 0;
    switch (position) {
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16); break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        weights = static_cast<int>((position - D3DFVF_XYZRHW) / 2);
        break;
    case 0: break;
    default: return D3DERR_INVALIDCALL;
    }
    if (weights) {
        const bool last_is_index = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        const int plain = last_is_index ? weights - 1 : weights;
        if (plain > 0)
            add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + plain - 1), D3DDECLUSAGE_BLENDWEIGHT, 0,
                static_cast<WORD>(4 * plain));
        if (last_is_index)
            add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
                0, 4);
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < sets; ++i) {
        const DWORD format = (fvf >> (16 + 2 * i)) & 3;
        const int components = format == D3DFVF_TEXTUREFORMAT1   ? 1
                               : format == D3DFVF_TEXTUREFORMAT3 ? 3
                               : format == D3DFVF_TEXTUREFORMAT4 ? 4
                                                                 : 2;
        add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + components - 1), D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i),
            static_cast<WORD>(4 * components));
    }
    elements[n] = D3DDECL_END();
    return D3D_OK;
}
