#pragma once
// The utility library's shader side, shaped like the calls the renderer
// makes: buffers, constant tables of our shader container (see
// shader_program.h) and, for vertex shaders, the fragment linker that joins
// GLSL fragments into one program (d3dx9_fragments.h).
//
// A constant table answers by name from the container's table. Handles are
// pointers into the table and stay valid while it lives. The Set calls
// write registers of the device for the table's shader kind: a vertex
// shader's table sets vertex shader constants, a pixel shader's pixel
// shader constants. Float constants are vec4 registers; SetFloat writes
// (v, 0, 0, 0); SetFloatArray packs four floats per register; SetMatrix
// writes the matrix rows into consecutive registers, SetMatrixTranspose its
// columns, each cut to the constant's register count.
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"

using D3DXHANDLE = const char*;

class ID3DXBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer);

enum D3DXREGISTER_SET : DWORD {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

enum D3DXPARAMETER_CLASS : DWORD {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : DWORD {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_SAMPLER = 10,
};

struct D3DXCONSTANT_DESC {
    const char* Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;  // registers, for a vec4 array its length
    UINT StructMembers;
    UINT Bytes;
    const void* DefaultValue;
};

struct D3DXCONSTANTTABLE_DESC {
    const char* Creator;
    DWORD Version;
    UINT Constants;
};

class ID3DXConstantTable {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* GetBufferPointer() = 0;  // the shader function the table was read from
    virtual DWORD GetBufferSize() = 0;
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    // One description per handle (count in and out; 1 here).
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    virtual UINT GetSamplerIndex(D3DXHANDLE sampler) = 0;  // -1 as UINT when it is none
    // Top-level constants only: `parent` must be null.
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vectors,
                                   UINT count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;

protected:
    virtual ~ID3DXConstantTable() = default;
};

// Each takes the size of the buffer holding the function: a function that
// does not end inside it is not one.
// The table of a shader function in our container; D3DXERR_INVALIDDATA when
// the function is not one.
HRESULT D3DXGetShaderConstantTable(const DWORD* function, UINT bytes, ID3DXConstantTable** table);
// Bytes of a shader function up to and including its end token (0 when it
// is not one of ours), and its version token.
UINT D3DXGetShaderSize(const DWORD* function, UINT bytes);
DWORD D3DXGetShaderVersion(const DWORD* function, UINT bytes);

// ---------------------------------------------------------------------------
// Vertex declarations from FVF codes

// The element list of an FVF code (stream 0, default method, in the order
// position, blend weights, blend indices, normal, point size, diffuse,
// specular, texture coordinates), ended by D3DDECL_END; `elements` holds
// MAXD3DDECLLENGTH + 1 entries. D3DERR_INVALIDCALL for a code that is not
// a vertex layout.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9* elements);

// ---------------------------------------------------------------------------
// Fragments and the fragment linker (vertex shaders)
//
// A fragment source is GLSL text with named fragments:
//     #include "NAME"            another record, through the include handler
//     uniform vec4 eye;          global text: uniforms, shared variables, helpers
//     fragment transform_and_write_position {
//         o_position = ...;      the body: statements run in link order
//     }
// Gathering resolves the includes (each name once) and records the macros;
// the linker joins the fragments a program asks for, in the order given, into
// one complete vertex program: the attributes in_position ... in_texcoord7,
// the outputs oD0, oD1, oT0..oT7 and oFog, and the shared o_position (D3D clip
// space) and o_point_size that the program's end writes out. Its constant
// table names every uniform the program uses, float registers counted from 0
// in declaration order (array sizes may use the macros), integer and boolean
// ones likewise.

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

enum D3DXINCLUDE_TYPE : DWORD {
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1,
};

class ID3DXInclude {
public:
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* name, const void* parent_data, const void** data,
                         UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;

protected:
    ~ID3DXInclude() = default;
};

// Errors, when any, go to `errors` as text ("name(line): error: ...").
HRESULT D3DXGatherFragments(const char* data, UINT length, const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                            ID3DXBuffer** fragments, ID3DXBuffer** errors);

class ID3DXFragmentLinker {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual UINT GetNumberOfFragments() = 0;
    virtual D3DXHANDLE GetFragmentHandleByIndex(UINT index) = 0;
    virtual D3DXHANDLE GetFragmentHandleByName(const char* name) = 0;
    // D3DXERR_DUPLICATENAMEDFRAGMENT when a fragment's name is taken.
    virtual HRESULT AddFragments(const DWORD* fragments) = 0;
    // Profiles "vs_1_1" and "vs_2_0".
    virtual HRESULT LinkVertexShader(const char* profile, DWORD flags, const D3DXHANDLE* fragments, UINT count,
                                     ID3DXBuffer** shader, ID3DXBuffer** errors) = 0;
    virtual HRESULT ClearCache() = 0;

protected:
    virtual ~ID3DXFragmentLinker() = default;
};

HRESULT D3DXCreateFragmentLinker(IDirect3DDevice9* device, UINT cache_size, ID3DXFragmentLinker** linker);
