// Buffers and constant tables of the utility library's shader side. A table
// is read from our shader container; its Set calls go to the device's
// constant registers of the table's shader kind.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3dx9.h"
#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"

namespace plat {
namespace {

// A zero-filled block of fixed size. It starts with one reference, which belongs to whoever
// created it. The vector is not resized later, so the pointer handed out holds until the last
// Release.
class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(DWORD size) : bytes(size) {}
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        // Kept in a local, because `references` is gone once the object has deleted itself.
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    void* GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes.size()); }

private:
    std::vector<unsigned char> bytes;
    ULONG references = 1;
};

class ConstantTable final : public ID3DXConstantTable {
public:
    // Copies the program's tokens, so the caller may free `function` afterwards, and turns each
    // constant into a description. Both lists keep the same order, which the name loop at the end
    // relies on.
    ConstantTable(const DWORD* function, ShaderProgram read) : program(std::move(read)) {
        code.assign(function, function + program.tokens);
        entries.reserve(program.constants.size());
        for (const ShaderConstant& c : program.constants) {
            D3DXCONSTANT_DESC d{};
            d.RegisterSet = static_cast<D3DXREGISTER_SET>(c.register_set);
            d.RegisterIndex = c.register_index;
            d.RegisterCount = c.register_count;
            // Only the register set is used to describe the shape, so a matrix appears as several
            // vectors: four float registers give 1 row, 4 columns, 4 elements and 64 bytes.
            d.Class = c.register_set == SHADER_SET_SAMPLER ? D3DXPC_OBJECT : D3DXPC_VECTOR;
            d.Type = c.register_set == SHADER_SET_BOOL     ? D3DXPT_BOOL
                     : c.register_set == SHADER_SET_INT4   ? D3DXPT_INT
                     : c.register_set == SHADER_SET_FLOAT4 ? D3DXPT_FLOAT
                                                           : D3DXPT_SAMPLER;
            d.Rows = 1;
            d.Columns = c.register_set == SHADER_SET_BOOL || c.register_set == SHADER_SET_SAMPLER ? 1 : 4;
            d.Elements = c.register_count;
            // Four bytes per component: two bool registers take 1 * 4 * 2 = 8 bytes.
            d.Bytes = d.Columns * 4 * c.register_count;
            entries.push_back(d);
        }
        // Names point into `program`, which no longer moves.
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i].Name = program.constants[i].name.c_str();
    }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    void* GetBufferPointer() override { return code.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(code.size() * sizeof(DWORD)); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        desc->Creator = "vantrello";
        desc->Version = program.version;
        desc->Constants = static_cast<UINT>(entries.size());
        return D3D_OK;
    }

    // `count` carries the room in `desc` on entry and 1 on return, since a handle stands for one
    // constant. A null `desc` or a count of 0 asks for the number alone.
    HRESULT GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count) override {
        const D3DXCONSTANT_DESC* e = entry(handle);
        if (!e || !count) return D3DERR_INVALIDCALL;
        if (desc && *count >= 1) *desc = *e;
        *count = 1;
        return D3D_OK;
    }

    // Gives -1 for an unknown handle and also for a constant that is not a sampler.
    UINT GetSamplerIndex(D3DXHANDLE handle) override {
        const D3DXCONSTANT_DESC* e = entry(handle);
        return e && e->RegisterSet == D3DXRS_SAMPLER ? e->RegisterIndex : static_cast<UINT>(-1);
    }

    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override {
        // Constants have no members here, so any parent yields null.
        if (parent || index >= entries.size()) return nullptr;
        return handle_of(entries[index]);
    }

    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override {
        if (parent || !name) return nullptr;
        for (const D3DXCONSTANT_DESC& e : entries)
            if (std::strcmp(e.Name, name) == 0) return handle_of(e);
        return nullptr;
    }

    // The common path for float, vector and matrix values; data is passed on as it stands, without
    // conversion.
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE handle, const void* data, UINT bytes) override {
        const D3DXCONSTANT_DESC* e = entry(handle);
        if (!device || !e || (!data && bytes)) return D3DERR_INVALIDCALL;
        const UINT register_bytes = e->RegisterSet == D3DXRS_BOOL ? 4 : 16;
        // Rounded down to whole registers and capped at the constant's size: 40 bytes fill 2 float
        // registers, and 64 bytes sent to a 3-register constant write 3. Less than one register
        // writes nothing and still returns D3D_OK.
        const UINT registers = std::min(e->RegisterCount, bytes / register_bytes);
        return registers ? write(device, *e, data, registers) : D3D_OK;
    }
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE handle, BOOL value) override {
        const int v[4] = {value, 0, 0, 0};
        return set_one(device, handle, v);
    }
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE handle, INT value) override {
        const int v[4] = {value, 0, 0, 0};
        return set_one(device, handle, v);
    }
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE handle, float value) override {
        // Padded to a whole register, because SetValue would drop 4 bytes sent to a float
        // constant.
        const float v[4] = {value, 0, 0, 0};
        return SetValue(device, handle, v, sizeof v);
    }
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE handle, const float* values, UINT count) override {
        if (!values && count) return D3DERR_INVALIDCALL;
        std::vector<float> padded(values, values + count);
        // Rounds up to whole registers, so the tail is not lost in SetValue: 6 values become 8,
        // the last two being zero.
        padded.resize((count + 3) / 4 * 4, 0.0f);
        return SetValue(device, handle, padded.data(), static_cast<UINT>(padded.size() * sizeof(float)));
    }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXVECTOR4* vector) override {
        if (!vector) return D3DERR_INVALIDCALL;
        return SetValue(device, handle, vector, sizeof *vector);
    }
    HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXVECTOR4* vectors,
                           UINT count) override {
        if (!vectors && count) return D3DERR_INVALIDCALL;
        return SetValue(device, handle, vectors, count * static_cast<UINT>(sizeof(D3DXVECTOR4)));
    }
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix) override {
        if (!matrix) return D3DERR_INVALIDCALL;
        // Rows go out as stored, the first row in the first register. A constant with fewer than
        // four registers takes just the leading rows.
        return SetValue(device, handle, &matrix->m[0][0], sizeof(float) * 16);
    }
    HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE handle, const D3DXMATRIX* matrix) override {
        if (!matrix) return D3DERR_INVALIDCALL;
        float columns[16];
        // Element [r][c] lands at c * 4 + r, so register c holds column c: [0][3] goes to index
        // 12. A three-register constant therefore gets columns 0 to 2.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) columns[c * 4 + r] = matrix->m[r][c];
        return SetValue(device, handle, columns, sizeof columns);
    }

private:
    // Private, so the table can only live on the heap and end through Release.
    ~ConstantTable() override = default;

    // A handle is the address of an element of `entries`, so that vector must not grow or be
    // reordered after construction.
    static D3DXHANDLE handle_of(const D3DXCONSTANT_DESC& e) { return reinterpret_cast<D3DXHANDLE>(&e); }

    // A handle is one of ours, or a constant's name (as the library allows).
    const D3DXCONSTANT_DESC* entry(D3DXHANDLE handle) const {
        if (!handle) return nullptr;
        // Addresses are compared first: one of our handles points at a description, not at text,
        // and must not reach strcmp.
        for (const D3DXCONSTANT_DESC& e : entries)
            if (handle_of(e) == handle) return &e;
        for (const D3DXCONSTANT_DESC& e : entries)
            if (std::strcmp(e.Name, handle) == 0) return &e;
        return nullptr;
    }

    // Writes a single register from integers, for SetBool and SetInt.
    HRESULT set_one(IDirect3DDevice9* device, D3DXHANDLE handle, const int v[4]) {
        const D3DXCONSTANT_DESC* e = entry(handle);
        if (!device || !e) return D3DERR_INVALIDCALL;
        // A float register needs the number converted: 3 must arrive as 3.0f, not as the bit
        // pattern of the integer 3.
        if (e->RegisterSet == D3DXRS_FLOAT4) {
            const float f[4] = {static_cast<float>(v[0]), 0, 0, 0};
            return write(device, *e, f, 1);
        }
        return write(device, *e, v, 1);
    }

    // Does not check `registers` against the constant's size; SetValue caps it, and set_one passes
    // 1.
    HRESULT write(IDirect3DDevice9* device, const D3DXCONSTANT_DESC& e, const void* data, UINT registers) {
        // The high half of the version token tells the shader kind, and with it which of the
        // device's two register files is written.
        const bool vertex = (program.version >> 16) == SHADER_VERTEX_KIND;
        const UINT at = e.RegisterIndex;
        switch (e.RegisterSet) {
        case D3DXRS_FLOAT4: {
            const auto* f = static_cast<const float*>(data);
            return vertex ? device->SetVertexShaderConstantF(at, f, registers)
                          : device->SetPixelShaderConstantF(at, f, registers);
        }
        case D3DXRS_INT4: {
            const auto* i = static_cast<const int*>(data);
            return vertex ? device->SetVertexShaderConstantI(at, i, registers)
                          : device->SetPixelShaderConstantI(at, i, registers);
        }
        case D3DXRS_BOOL: {
            // Bool registers are packed, one 4-byte BOOL each, unlike the four components of the
            // other sets.
            const auto* b = static_cast<const BOOL*>(data);
            return vertex ? device->SetVertexShaderConstantB(at, b, registers)
                          : device->SetPixelShaderConstantB(at, b, registers);
        }
        default: return D3DERR_INVALIDCALL;  // samplers take textures, not values
        }
    }

    // Owns the strings that the descriptions' Name pointers refer to, so its constants must stay
    // unchanged for the table's lifetime.
    ShaderProgram program;
    std::vector<DWORD> code;
    std::vector<D3DXCONSTANT_DESC> entries;
    ULONG references = 1;
};

// The program's length in tokens, or 0 when the data is null, too short for one token or of
// neither shader kind. The three entry points below use that 0 as their validity test.
std::size_t program_tokens(const DWORD* function, UINT bytes) {
    if (!function || bytes < sizeof(DWORD)) return 0;
    const DWORD kind = function[0] >> 16;
    return kind == SHADER_PIXEL_KIND || kind == SHADER_VERTEX_KIND
               ? shader_program_tokens(function, kind, bytes / sizeof(DWORD))
               : 0;
}

}  // namespace
}  // namespace plat

// The new buffer carries one reference, which the caller must release.
HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new plat::Buffer(bytes);
    return D3D_OK;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, UINT bytes, ID3DXConstantTable** table) {
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    const std::size_t tokens = plat::program_tokens(function, bytes);
    plat::ShaderProgram program;
    // The measured length is passed on rather than `bytes`, so whatever follows the program in the
    // buffer is left out.
    if (!tokens || !plat::read_shader_program(function, tokens * sizeof(DWORD), 0, &program))
        return D3DXERR_INVALIDDATA;
    *table = new plat::ConstantTable(function, std::move(program));
    return D3D_OK;
}

// Counts the program itself, not the buffer it came in; 0 when it is not recognised.
UINT D3DXGetShaderSize(const DWORD* function, UINT bytes) {
    return static_cast<UINT>(plat::program_tokens(function, bytes) * sizeof(DWORD));
}

DWORD D3DXGetShaderVersion(const DWORD* function, UINT bytes) {
    // The version is the first token, read here only after program_tokens has ruled out null and
    // short data.
    return plat::program_tokens(function, bytes) ? function[0] : 0;
}
