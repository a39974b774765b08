#pragma once
// The effect object of the extension library, as far as the engine keeps
// one: created from an effect file on a device and released. This layer
// compiles no effect language; an effect holds the file's text for the
// device it was made on, and nothing in the game runs its techniques.
#include "platform/d3d9.h"
#include "platform/d3dx9shader.h"

class ID3DXEffectPool;

class ID3DXEffect {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // The effect file's text as it was read (not part of the library's
    // interface: what this layer keeps instead of compiled techniques).
    virtual const char* source_text() = 0;

protected:
    virtual ~ID3DXEffect() = default;
};

// D3DERR_INVALIDCALL without a device, file name or output;
// D3DXERR_INVALIDDATA when the file cannot be read or is empty. Macros,
// include handler, flags and pool are taken and not used.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors);
