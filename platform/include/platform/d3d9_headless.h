#pragma once
// Test hooks of the Direct3D 9 layer and its headless backend: the call log
// (every call of every object is counted, and SetRenderState /
// SetTextureStageState / SetSamplerState per state and per value), one
// record per draw, fault injection (device loss, failing calls), and the
// adapter the layer reports (caps, modes, description) for tests that need
// another one. Everything here is process-wide.
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_vertex.h"

namespace plat {

enum class D3DCall : int {
    // every object
    AddRef,
    Release,
    GetDevice,
    SetPriority,
    GetPriority,
    PreLoad,
    GetType,
    QueryInterface,
    // IDirect3D9
    Direct3DCreate9,
    D3D_GetAdapterCount,
    D3D_GetAdapterIdentifier,
    D3D_GetAdapterModeCount,
    D3D_EnumAdapterModes,
    D3D_GetAdapterDisplayMode,
    D3D_CheckDeviceType,
    D3D_CheckDeviceFormat,
    D3D_CheckDeviceMultiSampleType,
    D3D_CheckDepthStencilMatch,
    D3D_GetDeviceCaps,
    D3D_CreateDevice,
    // IDirect3DDevice9
    TestCooperativeLevel,
    GetAvailableTextureMem,
    GetDirect3D,
    GetDeviceCaps,
    GetDisplayMode,
    GetCreationParameters,
    SetCursorProperties,
    SetCursorPosition,
    ShowCursor,
    Reset,
    Present,
    GetBackBuffer,
    SetGammaRamp,
    GetGammaRamp,
    CreateTexture,
    CreateCubeTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateDepthStencilSurface,
    CreateOffscreenPlainSurface,
    StretchRect,
    SetRenderTarget,
    GetRenderTarget,
    SetDepthStencilSurface,
    GetDepthStencilSurface,
    BeginScene,
    EndScene,
    Clear,
    SetTransform,
    GetTransform,
    SetViewport,
    GetViewport,
    SetMaterial,
    GetMaterial,
    SetLight,
    GetLight,
    LightEnable,
    GetLightEnable,
    SetClipPlane,
    GetClipPlane,
    SetRenderState,
    GetRenderState,
    GetTexture,
    SetTexture,
    GetTextureStageState,
    SetTextureStageState,
    GetSamplerState,
    SetSamplerState,
    DrawPrimitive,
    DrawIndexedPrimitive,
    CreateVertexDeclaration,
    SetVertexDeclaration,
    GetVertexDeclaration,
    SetFVF,
    GetFVF,
    CreateVertexShader,
    SetVertexShader,
    GetVertexShader,
    SetVertexShaderConstantF,
    GetVertexShaderConstantF,
    SetVertexShaderConstantI,
    GetVertexShaderConstantI,
    SetVertexShaderConstantB,
    GetVertexShaderConstantB,
    SetStreamSource,
    GetStreamSource,
    SetIndices,
    GetIndices,
    CreatePixelShader,
    SetPixelShader,
    GetPixelShader,
    SetPixelShaderConstantF,
    GetPixelShaderConstantF,
    SetPixelShaderConstantI,
    GetPixelShaderConstantI,
    SetPixelShaderConstantB,
    GetPixelShaderConstantB,
    // textures
    Texture_SetLOD,
    Texture_GetLOD,
    Texture_GetLevelCount,
    Texture_SetAutoGenFilterType,
    Texture_GetAutoGenFilterType,
    Texture_GenerateMipSubLevels,
    Texture_GetLevelDesc,
    Texture_GetSurfaceLevel,
    Texture_LockRect,
    Texture_UnlockRect,
    Texture_AddDirtyRect,
    CubeTexture_GetLevelDesc,
    CubeTexture_GetCubeMapSurface,
    CubeTexture_LockRect,
    CubeTexture_UnlockRect,
    CubeTexture_AddDirtyRect,
    // surfaces
    Surface_GetContainer,
    Surface_GetDesc,
    Surface_LockRect,
    Surface_UnlockRect,
    // buffers
    VertexBuffer_Lock,
    VertexBuffer_Unlock,
    VertexBuffer_GetDesc,
    IndexBuffer_Lock,
    IndexBuffer_Unlock,
    IndexBuffer_GetDesc,
    // declarations and shaders
    VertexDeclaration_GetDeclaration,
    Shader_GetFunction,
    Count
};

const char* d3d_call_name(D3DCall call);

// ---------------------------------------------------------------------------
// Call log (since the last d3d_reset_log)

unsigned d3d_call_count(D3DCall call);
unsigned d3d_render_state_count(D3DRENDERSTATETYPE state);
// The counts by value are kept only while draws are recorded
// (d3d_set_draw_history above 0).
unsigned d3d_render_state_count(D3DRENDERSTATETYPE state, DWORD value);
unsigned d3d_stage_state_count(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
unsigned d3d_stage_state_count(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
unsigned d3d_sampler_state_count(DWORD sampler, D3DSAMPLERSTATETYPE type);
unsigned d3d_sampler_state_count(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
// Clears every count and the draw records.
void d3d_reset_log();

// ---------------------------------------------------------------------------
// Draw records

struct DrawTexture {
    IDirect3DBaseTexture9* texture;  // identity only: may be gone by now
    unsigned serial;                 // creation number of the texture, 0 none
    char label[64];                  // d3d_set_label text, "" when none
};

struct DrawLight {
    DWORD index;
    D3DLIGHT9 light;
};

struct DrawRecord {
    unsigned number;  // 0-based, counted since the last d3d_reset_log
    bool indexed;
    D3DPRIMITIVETYPE type;
    UINT primitive_count;
    UINT start_vertex;  // DrawPrimitive
    INT base_vertex;    // DrawIndexedPrimitive
    UINT min_index;
    UINT vertex_count;
    UINT start_index;

    IDirect3DSurface9* render_target;
    unsigned render_target_serial;
    UINT target_width;
    UINT target_height;
    D3DFORMAT target_format;
    IDirect3DSurface9* depth_stencil;
    D3DVIEWPORT9 viewport;

    DWORD render_states[RENDER_STATE_SLOTS];
    DWORD stage_states[8][STAGE_STATE_SLOTS];
    DWORD sampler_states[16][SAMPLER_STATE_SLOTS];
    DrawTexture textures[16];

    D3DMATRIX world[64];  // WORLDMATRIX(0..63): every one indexed blending can reach
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX texture_transforms[8];
    D3DMATERIAL9 material;
    std::vector<DrawLight> lights;  // the enabled ones, by index
    float clip_planes[6][4];

    DWORD fvf;                                 // 0 when a declaration is set
    IDirect3DVertexDeclaration9* declaration;  // null when an FVF is set
    IDirect3DVertexShader9* vertex_shader;
    IDirect3DPixelShader9* pixel_shader;
    VertexLayout layout;
    UINT stride;

    // The vertices in drawing order: for DrawPrimitive the stream's vertices
    // from start_vertex on; for DrawIndexedPrimitive one per index, the
    // vertex base_vertex + index.
    std::vector<DecodedVertex> vertices;
    std::vector<UINT> indices;  // DrawIndexedPrimitive: the raw index values
};

// Draws since the last d3d_reset_log (also those no longer kept).
unsigned d3d_draw_count();
// The record of draw `number`, or null when it is not kept (only the last
// d3d_set_draw_history draws are; 256 by default).
const DrawRecord* d3d_draw(unsigned number);
const DrawRecord* d3d_last_draw();
void d3d_set_draw_history(unsigned records);

// ---------------------------------------------------------------------------
// Fault injection

// After `skip` more calls of that kind that succeed, the next `count` calls
// fail with `result` (methods that return a result code; creation calls then
// create nothing, locks lock nothing). Replaces an earlier injection for the
// same call; count 0 removes it.
void d3d_inject_failure(D3DCall call, HRESULT result, unsigned skip = 0, unsigned count = 1);
// Every live device becomes lost: TestCooperativeLevel and Present answer
// D3DERR_DEVICELOST, Reset fails with it, drawing does nothing.
void d3d_lose_device();
// Lost devices may be reset: TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET until a Reset succeeds.
void d3d_allow_reset();

// ---------------------------------------------------------------------------
// The adapter the layer reports (defaults: see d3d9.h)

// The set chosen at start (VANTRELLO_CAPS, see d3d9.h).
const D3DCAPS9& d3d_default_caps();
// Either versioned set, and switching adapter 0 to one (devices created
// afterwards see it).
D3DCAPS9 d3d_caps_of_version(DWORD version);
void d3d_select_caps_version(DWORD version);
DWORD d3d_caps_version();
void d3d_set_caps(const D3DCAPS9& caps);
void d3d_set_adapter_description(const char* description);
// Replaces the mode list (each mode carries its format); at most 64 kept.
void d3d_set_adapter_modes(const D3DDISPLAYMODE* modes, UINT count);
void d3d_set_desktop_mode(const D3DDISPLAYMODE& mode);
void d3d_set_texture_memory(UINT bytes);
// The most back buffers CreateDevice and Reset accept; a larger count is
// lowered to it in the caller's parameters and the call fails.
void d3d_set_max_back_buffers(UINT count);
// Everything above back to the defaults, injections removed.
void d3d_reset_hooks();

// ---------------------------------------------------------------------------
// Observation

// Objects of the layer alive now (Direct3D objects, devices, resources and
// their surfaces, declarations, shaders).
unsigned d3d_live_objects();
// Serial number of an object (creation order, from 1), 0 for null.
unsigned d3d_serial(IDirect3DResource9* resource);

struct CursorState {
    bool visible = false;
    int x = 0;
    int y = 0;
    UINT hot_x = 0;
    UINT hot_y = 0;
    UINT width = 0;  // 0 before SetCursorProperties
    UINT height = 0;
    std::vector<DWORD> pixels;  // A8R8G8B8, row by row
    // Which image: a new number, unique in the process, for each image
    // SetCursorProperties takes; 0 before the first.
    unsigned shape = 0;
};
// The cursor and gamma ramp of the most recently created live device;
// false when there is none.
bool d3d_cursor_state(CursorState* out);
bool d3d_gamma_ramp(D3DGAMMARAMP* out);

}  // namespace plat
