#pragma once
// Direct3D 9-shaped interfaces: the subset the renderer calls.
//
// Objects are plain abstract classes with an intrusive reference count
// (AddRef/Release; the object is destroyed when its count reaches zero).
// There is no COM: QueryInterface takes a typed out-pointer instead of an
// interface id and, like COM, adds a reference on success.
//
// One front end keeps the state and the resources (every texture level,
// cube face, surface and buffer holds real bytes in memory) and passes every
// call to a backend; the headless backend records the calls (see
// d3d9_headless.h).
//
// Two capability sets, reported by GetDeviceCaps and IDirect3D9::GetDeviceCaps
// for adapter 0, HAL; the environment variable VANTRELLO_CAPS chooses one at
// start (1, the default, or 2), and the adapter identifier's DriverVersion
// carries the version in its low word.
//
// Version 2 (D3D_CAPS_VERSION_SHADERS) is version 1 with shader model 2.0:
// VertexShaderVersion D3DVS_VERSION(2,0) with 256 float constants,
// PixelShaderVersion D3DPS_VERSION(2,0); shaders are our own container
// (shader_program.h) and run as GLSL on the GL backend.
//
// Capability set, version 1 (D3D_CAPS_VERSION):
// - no vertex and no pixel shaders (VertexShaderVersion D3DVS_VERSION(0,0),
//   PixelShaderVersion D3DPS_VERSION(0,0)); CreateVertexShader and
//   CreatePixelShader answer D3DERR_INVALIDCALL;
// - hardware transform and lighting, 8 active lights, 6 user clip planes,
//   4 vertex blend matrices, 8 texture stages and 8 simultaneous textures,
//   every texture operation (DOTPRODUCT3 and both BUMPENVMAP ops included),
//   TEMP as an argument, separate alpha blending, blend ops, colour-write
//   masks, depth bias, scissor test, vertex and table fog;
// - textures up to 4096 x 4096, aspect ratio 4096, anisotropy up to 16;
//   point, linear and anisotropic filters (no pyramidal or gaussian);
//   POW2 with NONPOW2CONDITIONAL, cube maps (power-of-two edges), mip maps;
//   no volume textures;
// - a colour cursor, full-screen gamma with calibration, dynamic textures;
// - adapter 0 only, described as "Vantrello Virtual Adapter", with the nine
//   interface resolutions (640x480 .. 1920x1080) at 60 Hz in X8R8G8B8 and a
//   1920x1080 X8R8G8B8 desktop; 256 MB of texture memory.
// Formats: see the table in src/d3d9/formats.cpp; in short the 32-,
// 16-bit and float colour formats, A8, L8, A8L8, V8U8, G16R16, DXT1-5 as
// textures (DXT not as targets), depth D16, D16_LOCKABLE, D24S8, D24X8 and
// D32 (also as depth textures). Multisampling: NONMASKABLE with 8 quality
// levels, 2 and 4 samples with 1.
#include "platform/d3d9types.h"

namespace plat {
constexpr DWORD D3D_CAPS_VERSION = 1;
constexpr DWORD D3D_CAPS_VERSION_SHADERS = 2;
class ResourceCore;
}  // namespace plat

class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DResource9;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
class IDirect3DCubeTexture9;
class IDirect3DSurface9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class IDirect3DResource9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual DWORD SetPriority(DWORD priority) = 0;
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    virtual D3DRESOURCETYPE GetType() = 0;

    // The typed forms of QueryInterface: S_OK with a reference added, or
    // E_NOINTERFACE and a null pointer.
    HRESULT QueryInterface(IDirect3DResource9** out);
    HRESULT QueryInterface(IDirect3DBaseTexture9** out);
    HRESULT QueryInterface(IDirect3DTexture9** out);
    HRESULT QueryInterface(IDirect3DCubeTexture9** out);
    HRESULT QueryInterface(IDirect3DSurface9** out);
    HRESULT QueryInterface(IDirect3DVertexBuffer9** out);
    HRESULT QueryInterface(IDirect3DIndexBuffer9** out);

protected:
    virtual ~IDirect3DResource9() = default;

private:
    // The layer's object behind this interface, set when the layer makes
    // it: binding a texture on every draw finds it without a cross-cast.
    friend class plat::ResourceCore;
    plat::ResourceCore* layer_core = nullptr;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD SetLOD(DWORD lod) = 0;
    virtual DWORD GetLOD() = 0;
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) = 0;
    virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
    virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    // The texture the surface is a level of (a reference added), or
    // E_NOINTERFACE for a stand-alone surface or a back buffer.
    virtual HRESULT GetContainer(IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // With elements null, *count receives the element count (D3DDECL_END
    // included); otherwise the elements are copied.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;

protected:
    virtual ~IDirect3DVertexDeclaration9() = default;
};

class IDirect3DVertexShader9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // With data null, *size receives the size in bytes of the function.
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;

protected:
    virtual ~IDirect3DVertexShader9() = default;
};

class IDirect3DPixelShader9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;

protected:
    virtual ~IDirect3DPixelShader9() = default;
};

class IDirect3DDevice9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual HRESULT TestCooperativeLevel() = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** d3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) = 0;
    virtual HRESULT SetCursorProperties(UINT hot_x, UINT hot_y, IDirect3DSurface9* image) = 0;
    virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
    // Returns the previous visibility.
    virtual BOOL ShowCursor(BOOL show) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const void* dirty_region) = 0;
    virtual HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    virtual void SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(UINT swap_chain, D3DGAMMARAMP* ramp) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void** shared_handle = nullptr) = 0;
    virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, void** shared_handle = nullptr) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void** shared_handle = nullptr) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void** shared_handle = nullptr) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** surface, void** shared_handle = nullptr) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, void** shared_handle = nullptr) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) = 0;

    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // Not a Direct3D 9 call: for each bit n of `slots`, lowest first,
    // WORLDMATRIX(n) set to palette[n], as that many SetTransform calls would
    // set it (each counted as one, each failing alone under an injected
    // failure; the first failure is the answer). A blended mesh hands the
    // device its bones in one call. A null palette sets nothing. The device
    // may read palette[n] where it needs the matrix, up to the next call that
    // sets WORLDMATRIX(n): the caller keeps it as it is until then.
    virtual HRESULT SetWorldMatrices(std::uint64_t slots, const D3DMATRIX* palette) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    // Binding takes no reference.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                                         UINT start_index, UINT primitive_count) = 0;

    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;

    // `bytes`: the size of the buffer holding the function; a function that
    // does not end inside it is refused (D3DERR_INVALIDCALL).
    virtual HRESULT CreateVertexShader(const DWORD* function, UINT bytes, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT vector4_count) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT vector4_count) = 0;
    virtual HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT vector4_count) = 0;
    virtual HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT vector4_count) = 0;
    virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT bool_count) = 0;
    virtual HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT bool_count) = 0;

    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) = 0;

    virtual HRESULT CreatePixelShader(const DWORD* function, UINT bytes, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT vector4_count) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT vector4_count) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT vector4_count) = 0;
    virtual HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT vector4_count) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT bool_count) = 0;
    virtual HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT bool_count) = 0;

protected:
    virtual ~IDirect3DDevice9() = default;
};

class IDirect3D9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                    D3DFORMAT back_buffer_format, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                      D3DRESOURCETYPE resource_type, D3DFORMAT format) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL windowed,
                                               D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                           D3DFORMAT render_target_format, D3DFORMAT depth_format) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;

protected:
    virtual ~IDirect3D9() = default;
};

// Null unless sdk_version is D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT sdk_version);

namespace plat {

// The name of a Direct3D or D3DX result code ("D3DERR_INVALIDCALL"), or the
// code in lower-case hexadecimal without prefix when it has none. At most 80
// characters, in one static buffer that the next call overwrites.
const char* d3d_error_name(HRESULT result);

// Gives a resource a label that the headless draw records show per stage
// (the texture manager's names). Copied; at most 63 characters kept.
void d3d_set_label(IDirect3DResource9* resource, const char* label);
const char* d3d_label(IDirect3DResource9* resource);

}  // namespace plat
