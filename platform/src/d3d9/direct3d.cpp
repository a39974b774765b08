// The Direct3D object: adapter 0 with one of the fixed, versioned
// capability sets, its modes and the format questions, and device creation.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../ffp/ffp.h"
#include "front.h"
#include "platform/win32.h"

namespace plat {
namespace {

// Shader model 2.0 as the second set reports it: the register counts are
// those of the model's minimum (256 vertex constants, 32 pixel constants,
// 12 temporaries), which the GL programs honour with room to spare.
constexpr DWORD kVertexShaderConstants = 256;
constexpr INT kShaderTemporaries = 12;
constexpr INT kPixelInstructionSlots = 96;
// The largest finite value of a 16-bit float.
constexpr float kPixelShaderMaxValue = 65504.0f;

// Overwrites the shader fields of a set that is already filled in; the rest of the set stays the
// same for both versions.
void add_shader_model_2(D3DCAPS9& c) {
    c.VertexShaderVersion = D3DVS_VERSION(2, 0);
    c.MaxVertexShaderConst = kVertexShaderConstants;
    c.PixelShaderVersion = D3DPS_VERSION(2, 0);
    c.PixelShader1xMaxValue = kPixelShaderMaxValue;
    c.VS20Caps.NumTemps = kShaderTemporaries;
    c.PS20Caps.NumTemps = kShaderTemporaries;
    c.PS20Caps.NumInstructionSlots = kPixelInstructionSlots;
}

// Builds a complete set from the version alone, without looking at the machine, so the same
// version gives the same answers everywhere.
D3DCAPS9 make_capability_set(DWORD version) {
    D3DCAPS9 c;
    // Fields not assigned below stay 0, which reports the feature as absent.
    std::memset(&c, 0, sizeof c);
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = 0;
    c.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANCALIBRATEGAMMA | D3DCAPS2_DYNAMICTEXTURES;
    c.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    // validate_present_parameters accepts an interval only if its bits are listed here, so adding
    // one is a promise that presenting can keep it.
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.CursorCaps = D3DCURSORCAPS_COLOR;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                          D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                   D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS |
                   D3DPRASTERCAPS_DEPTHBIAS;
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;         // all eight comparisons
    c.SrcBlendCaps = c.DestBlendCaps = 0x3FFF;  // ZERO .. BLENDFACTOR
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                  D3DPSHADECAPS_FOGGOURAUD;
    // POW2 together with NONPOW2CONDITIONAL tells programs that sizes other than powers of two
    // work under restrictions. check_texture itself does not refuse such sizes.
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                    D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE | D3DPTEXTURECAPS_NONPOW2CONDITIONAL |
                    D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP |
                    D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
    // More than a report: textures outside the scratch pool, depth surfaces and back buffers are
    // all refused above this size.
    c.MaxTextureWidth = c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = c.GuardBandTop = -8192.0f;
    c.GuardBandRight = c.GuardBandBottom = 8192.0f;
    c.StencilCaps = 0x1FF;  // KEEP .. DECR and TWOSIDED
    // The low bits hold the number of texture coordinate sets, 8, and the flag adds a point size
    // in the vertex.
    c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
    c.TextureOpCaps = 0x03FFFFFF;  // every operation, DISABLE .. LERP
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 8;
    c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    c.MaxActiveLights = 8;
    c.MaxUserClipPlanes = 6;
    c.MaxVertexBlendMatrices = 4;
    // An index rather than a count, hence one less than the number of world matrices.
    c.MaxVertexBlendMatrixIndex = ffp::MAX_INDEXED_WORLDS - 1;
    c.MaxPointSize = 64.0f;
    // prepare_draw refuses a draw with more primitives than this, 1,048,575.
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 16;
    c.MaxStreamStride = 255;
    // The first set offers no shaders, so their versions and limits are 0 here.
    c.VertexShaderVersion = D3DVS_VERSION(0, 0);
    c.MaxVertexShaderConst = 0;
    c.PixelShaderVersion = D3DPS_VERSION(0, 0);
    c.PixelShader1xMaxValue = 0.0f;
    c.MasterAdapterOrdinal = 0;
    c.AdapterOrdinalInGroup = 0;
    c.NumberOfAdaptersInGroup = 1;
    c.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
                  D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
    // SetRenderTarget and GetRenderTarget check their index against this, which leaves index 0
    // alone.
    c.NumSimultaneousRTs = 1;
    c.StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // Has to come after the shader fields are zeroed above, or they would be wiped again.
    if (version >= D3D_CAPS_VERSION_SHADERS) add_shader_model_2(c);
    return c;
}

// The set chosen at start: VANTRELLO_CAPS=1 or 2, else the first.
DWORD selected_caps_version() {
    const char* value = std::getenv("VANTRELLO_CAPS");
    if (value && std::strcmp(value, "2") == 0) return D3D_CAPS_VERSION_SHADERS;
    return D3D_CAPS_VERSION;
}

// Kept sorted by width and then height, because adapter_modes searches the list with lower_bound
// to place the desktop's mode. A new entry must go in its sorted place.
const UINT interface_resolutions[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1200, 900}, {1280, 960},
                                         {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}};

// Serves both the first creation of the adapter and reset_adapter_hooks, so it has to assign every
// setting the hooks can change. A setting left out would survive a reset.
void set_defaults(Adapter& a) {
    a.caps_version = selected_caps_version();
    a.caps = make_capability_set(a.caps_version);
    // The whole array is cleared because GetAdapterIdentifier copies all of it, not just the text.
    std::memset(a.description, 0, sizeof a.description);
    std::strcpy(a.description, "Vantrello Virtual Adapter");
    // Without this a reset would append the resolutions to the ones already there.
    a.modes.clear();
    for (const auto& r : interface_resolutions) a.modes.push_back({r[0], r[1], 60, D3DFMT_X8R8G8B8});
    // While the two flags are false, adapter_modes may add the desktop's mode and desktop_mode may
    // ask the system for the screen size. Setting either through its hook turns that off.
    a.modes_set = false;
    a.desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    a.desktop_set = false;
    a.texture_memory = 256u * 1024u * 1024u;
    a.max_back_buffers = D3DPRESENT_BACK_BUFFERS_MAX;
}

// The two failures differ on purpose: a wrong adapter is an invalid call, while a device type
// other than HAL is merely not available.
HRESULT check_adapter(UINT adapter_index, D3DDEVTYPE type) {
    if (adapter_index != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Says which back buffers a full-screen display format can show: its own format or, where one is
// listed, the variant with alpha in place of the unused bits. R5G6B5 has no such variant. Unknown
// display formats match nothing.
bool display_family(D3DFORMAT display, D3DFORMAT back_buffer) {
    switch (display) {
    case D3DFMT_X8R8G8B8: return back_buffer == D3DFMT_X8R8G8B8 || back_buffer == D3DFMT_A8R8G8B8;
    case D3DFMT_R5G6B5: return back_buffer == D3DFMT_R5G6B5;
    case D3DFMT_X1R5G5B5: return back_buffer == D3DFMT_X1R5G5B5 || back_buffer == D3DFMT_A1R5G5B5;
    default: return false;
    }
}

// Size and format must match exactly; a refresh rate of 0 accepts any rate.
bool has_mode(UINT width, UINT height, UINT refresh, D3DFORMAT format) {
    for (const D3DDISPLAYMODE& m : adapter_modes())
        if (m.Width == width && m.Height == height && m.Format == format && (refresh == 0 || m.RefreshRate == refresh))
            return true;
    return false;
}

}  // namespace

Adapter& adapter() {
    // Created on first use and never deleted, so references to it stay valid until the process
    // ends. The initialization of a function's static runs once, even if threads meet here. The
    // environment variable is read at that moment.
    static Adapter* a = [] {
        auto* made = new Adapter;
        set_defaults(*made);
        return made;
    }();
    return *a;
}

// Returns a reference to the live set, so a change made through the hooks shows at the next read.
const D3DCAPS9& capability_set() { return adapter().caps; }

D3DDISPLAYMODE desktop_mode() {
    const Adapter& a = adapter();
    if (a.desktop_set) return a.desktop;
    // Starts from the stored desktop to keep its format and refresh rate, and replaces only the
    // size. If the system reports no size, 1920x1080 remains.
    D3DDISPLAYMODE mode = a.desktop;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width > 0 && height > 0) {
        mode.Width = static_cast<UINT>(width);
        mode.Height = static_cast<UINT>(height);
    }
    return mode;
}

// Returns a copy, so the caller may loop over it while the stored list stays unchanged. A list set
// through the hook is given exactly as set, without the desktop added.
std::vector<D3DDISPLAYMODE> adapter_modes() {
    std::vector<D3DDISPLAYMODE> modes = adapter().modes;
    if (adapter().modes_set) return modes;
    const D3DDISPLAYMODE desktop = desktop_mode();
    auto before = [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
    };
    // Finds the first mode not smaller than the desktop's and inserts there unless the size is the
    // same. A 1440x900 desktop lands between 1366x768 and 1600x900; a 1920x1080 one is already
    // listed and adds nothing.
    auto at = std::lower_bound(modes.begin(), modes.end(), desktop, before);
    if (at == modes.end() || at->Width != desktop.Width || at->Height != desktop.Height) modes.insert(at, desktop);
    return modes;
}

UINT full_mip_count(UINT width, UINT height) {
    UINT levels = 1;
    // Halves the larger side, rounding down, until it reaches 1. 256x64 gives 9 levels, 640x480
    // gives 10 and 1x1 gives 1.
    for (UINT size = width > height ? width : height; size > 1; size >>= 1) ++levels;
    return levels;
}

// Turns the resource type and the usage into a set of required format abilities, then asks whether
// the format has them all. The texture checks of the device rely on it as well as the public
// query, so a change here alters what can be created.
HRESULT check_device_format(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT format) {
    HRESULT hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    // A bad display format is an invalid call, whereas a format that cannot serve the purpose is
    // not available.
    if (!format_has(adapter_format, FMT_DISPLAY)) return D3DERR_INVALIDCALL;
    const FormatInfo* info = format_info(format);
    if (!info) return D3DERR_NOTAVAILABLE;
    DWORD need = 0;
    switch (resource_type) {
    case D3DRTYPE_SURFACE:
        if (usage & D3DUSAGE_RENDERTARGET) need |= FMT_RENDER_TARGET;
        if (usage & D3DUSAGE_DEPTHSTENCIL) need |= FMT_DEPTH;
        // A plain surface has no single ability to require, so any one of the three is enough.
        if (!need && !(info->caps & (FMT_TEXTURE | FMT_RENDER_TARGET | FMT_DEPTH))) return D3DERR_NOTAVAILABLE;
        break;
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            if (resource_type == D3DRTYPE_CUBETEXTURE) return D3DERR_NOTAVAILABLE;
            // Depth textures are judged by an ability of their own, not by FMT_DEPTH, so a format
            // may be fit for depth surfaces and still be refused as a texture.
            need |= FMT_DEPTH_TEXTURE;
        } else {
            need |= FMT_TEXTURE;
        }
        // This adds to FMT_TEXTURE, so a texture used as a target needs both abilities.
        if (usage & D3DUSAGE_RENDERTARGET) need |= FMT_RENDER_TARGET;
        if (resource_type == D3DRTYPE_CUBETEXTURE) need |= FMT_CUBE;
        break;
    // Buffers are settled by the format alone and return before the usage is examined.
    case D3DRTYPE_VERTEXBUFFER: return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_INDEXBUFFER:
        return (format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32) ? D3D_OK : D3DERR_NOTAVAILABLE;
    default: return D3DERR_NOTAVAILABLE;  // no volume textures
    }
    if (usage & D3DUSAGE_QUERY_FILTER) need |= FMT_FILTER;
    if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) need |= FMT_BLEND;
    const DWORD refused = D3DUSAGE_QUERY_VERTEXTEXTURE | D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE |
                          D3DUSAGE_DMAP | D3DUSAGE_QUERY_LEGACYBUMPMAP;
    // These queries fail whatever the format is.
    if (usage & refused) return D3DERR_NOTAVAILABLE;
    // Every required bit must be present; a plain test for non-zero would accept a format with
    // just one of them.
    if ((info->caps & need) != need) return D3DERR_NOTAVAILABLE;
    // A success code, so SUCCEEDED holds: the format is usable but its mip levels are not
    // generated automatically. It is given only once the format has passed the other tests.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

HRESULT check_device_type(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                          BOOL windowed) {
    HRESULT hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    if (!format_has(display_format, FMT_DISPLAY)) return D3DERR_NOTAVAILABLE;
    if (windowed) {
        // A window shares the desktop, so the display format must be the desktop's. The back
        // buffer is freer than in full screen: any back buffer format will do, and UNKNOWN stands
        // for the desktop's own.
        if (display_format != desktop_mode().Format) return D3DERR_NOTAVAILABLE;
        if (back_buffer_format == D3DFMT_UNKNOWN) return D3D_OK;
        return format_has(back_buffer_format, FMT_BACK_BUFFER) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Full screen needs at least one mode in the display format, and then a back buffer of the
    // same family.
    bool modes = false;
    for (const D3DDISPLAYMODE& m : adapter_modes()) modes = modes || m.Format == display_format;
    if (!modes) return D3DERR_NOTAVAILABLE;
    return display_family(display_format, back_buffer_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT check_multisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* quality_levels) {
    // Cleared before any test, so a failure leaves 0 levels. The pointer may be null when the
    // caller only wants the verdict.
    if (quality_levels) *quality_levels = 0;
    if (type > D3DMULTISAMPLE_16_SAMPLES) return D3DERR_INVALIDCALL;
    const FormatInfo* info = format_info(format);
    if (!info) return D3DERR_NOTAVAILABLE;
    DWORD levels = 0;
    // No multisampling counts as one level for every known format, even one without
    // FMT_MULTISAMPLE.
    if (type == D3DMULTISAMPLE_NONE) {
        levels = 1;
    } else if (info->caps & FMT_MULTISAMPLE) {
        // Types not named here, such as 3 samples, keep 0 levels and are reported as not
        // available.
        if (type == D3DMULTISAMPLE_NONMASKABLE) levels = 8;
        if (type == D3DMULTISAMPLE_2_SAMPLES || type == D3DMULTISAMPLE_4_SAMPLES) levels = 1;
    }
    if (!levels) return D3DERR_NOTAVAILABLE;
    if (quality_levels) *quality_levels = levels;
    return D3D_OK;
}

// Each format is judged alone: any render target format goes with any depth format, and their bit
// depths are not compared.
HRESULT check_depth_stencil_match(D3DFORMAT render_target_format, D3DFORMAT depth_format) {
    if (!format_has(render_target_format, FMT_RENDER_TARGET)) return D3DERR_NOTAVAILABLE;
    if (!format_has(depth_format, FMT_DEPTH)) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Shared by CreateDevice and Reset. It fills in defaults and corrects counts in the caller's
// structure, and both callers build from that structure afterwards, so they see the final values.
HRESULT validate_present_parameters(D3DPRESENT_PARAMETERS* p) {
    if (!p) return D3DERR_INVALIDCALL;
    Adapter& a = adapter();
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    // The runtime corrects the count it cannot give and still fails, so
    // that the caller may try again with the corrected parameters.
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    // Runs after a count of 0 has become 1, so only an explicit larger count fails for the copy
    // effect.
    if (p->SwapEffect == D3DSWAPEFFECT_COPY && p->BackBufferCount > 1) {
        p->BackBufferCount = 1;
        return D3DERR_INVALIDCALL;
    }
    // With a limit of 3, a request for 5 comes back as 3 together with the error, and a second
    // call with the same structure gets past this test.
    if (p->BackBufferCount > a.max_back_buffers) {
        p->BackBufferCount = a.max_back_buffers;
        return D3DERR_INVALIDCALL;
    }
    if (p->Windowed) {
        // A window cannot choose the refresh rate, so anything but 0 is refused.
        if (p->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
        // The gaps are filled before the format check and the size check below, which then judge
        // the real values. Width and height are defaulted independently of each other.
        if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = desktop_mode().Format;
        if (p->BackBufferWidth == 0) p->BackBufferWidth = 640;
        if (p->BackBufferHeight == 0) p->BackBufferHeight = 480;
        if (FAILED(check_device_type(0, D3DDEVTYPE_HAL, desktop_mode().Format, p->BackBufferFormat, TRUE)))
            return D3DERR_INVALIDCALL;
    } else {
        // Full screen gets no defaults: the size must be that of a listed mode whose display
        // format suits the back buffer. An UNKNOWN back buffer format therefore fails, as it
        // belongs to no family.
        bool found = false;
        for (const D3DDISPLAYMODE& m : adapter_modes())
            if (display_family(m.Format, p->BackBufferFormat) &&
                has_mode(p->BackBufferWidth, p->BackBufferHeight, p->FullScreen_RefreshRateInHz, m.Format))
                found = true;
        if (!found) return D3DERR_INVALIDCALL;
    }
    if (p->BackBufferWidth > a.caps.MaxTextureWidth || p->BackBufferHeight > a.caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (p->MultiSampleType != D3DMULTISAMPLE_NONE) {
        // Multisampled back buffers are allowed only with the discard effect.
        if (p->SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
        DWORD levels = 0;
        if (FAILED(check_multisample(p->BackBufferFormat, p->MultiSampleType, &levels)) ||
            p->MultiSampleQuality >= levels)
            return D3DERR_INVALIDCALL;
    } else if (p->MultiSampleQuality != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (p->EnableAutoDepthStencil) {
        if (!format_has(p->AutoDepthStencilFormat, FMT_DEPTH)) return D3DERR_INVALIDCALL;
        // The depth surface has to support the same sample type as the back buffer. Its quality
        // levels are not asked for, hence the null pointer.
        if (p->MultiSampleType != D3DMULTISAMPLE_NONE &&
            FAILED(check_multisample(p->AutoDepthStencilFormat, p->MultiSampleType, nullptr)))
            return D3DERR_INVALIDCALL;
    }
    // The default interval is accepted without consulting the capability set. Any other must
    // consist wholly of bits listed there, so an interval of two is refused with the built-in
    // sets.
    const UINT interval = p->PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && (interval & a.caps.PresentationIntervals) != interval)
        return D3DERR_INVALIDCALL;
    if (p->Flags & ~(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

ULONG Direct3DImpl::AddRef() {
    enter_call(D3DCall::AddRef);
    return external_add();
}

ULONG Direct3DImpl::Release() {
    // Comes before the release, which may be the last one; the object is not touched again after
    // it.
    enter_call(D3DCall::Release);
    return external_release();
}

UINT Direct3DImpl::GetAdapterCount() {
    enter_call(D3DCall::D3D_GetAdapterCount);
    return 1;
}

HRESULT Direct3DImpl::GetAdapterIdentifier(UINT adapter_index, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
    HRESULT hr = enter_call(D3DCall::D3D_GetAdapterIdentifier);
    if (FAILED(hr)) return hr;
    if (adapter_index != 0 || !identifier || (flags & ~D3DENUM_WHQL_LEVEL)) return D3DERR_INVALIDCALL;
    // Clearing first leaves every field not set below at 0.
    std::memset(identifier, 0, sizeof *identifier);
    std::strcpy(identifier->Driver, "vantrello");
    // Copies the full array, terminator included; the description hook keeps its last byte 0.
    std::memcpy(identifier->Description, adapter().description, sizeof identifier->Description);
    std::strcpy(identifier->DeviceName, "\\\\.\\DISPLAY1");
    // The 9 lands in the topmost 16 bits, the product part of the version number, and the
    // capability version is added at the bottom. Programs can therefore tell the two sets apart by
    // driver version.
    identifier->DriverVersion =
        (static_cast<std::int64_t>(9) << 48) | static_cast<std::int64_t>(adapter().caps_version);
    identifier->WHQLLevel = (flags & D3DENUM_WHQL_LEVEL) ? 1 : 0;
    return D3D_OK;
}

UINT Direct3DImpl::GetAdapterModeCount(UINT adapter_index, D3DFORMAT format) {
    enter_call(D3DCall::D3D_GetAdapterModeCount);
    if (adapter_index != 0) return 0;
    UINT count = 0;
    // Adds 1 for each mode whose format matches. The number is the upper bound for the mode
    // argument of EnumAdapterModes, which filters the same list in the same way.
    for (const D3DDISPLAYMODE& m : adapter_modes()) count += m.Format == format;
    return count;
}

HRESULT Direct3DImpl::EnumAdapterModes(UINT adapter_index, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
    HRESULT hr = enter_call(D3DCall::D3D_EnumAdapterModes);
    if (FAILED(hr)) return hr;
    if (adapter_index != 0 || !out) return D3DERR_INVALIDCALL;
    // Counts only modes of the requested format, so mode 2 means the third match and not the third
    // entry of the list. Running past the last match is an invalid call and leaves the output as
    // it was.
    UINT index = 0;
    for (const D3DDISPLAYMODE& m : adapter_modes()) {
        if (m.Format != format) continue;
        if (index++ == mode) {
            *out = m;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT Direct3DImpl::GetAdapterDisplayMode(UINT adapter_index, D3DDISPLAYMODE* mode) {
    HRESULT hr = enter_call(D3DCall::D3D_GetAdapterDisplayMode);
    if (FAILED(hr)) return hr;
    if (adapter_index != 0 || !mode) return D3DERR_INVALIDCALL;
    *mode = desktop_mode();
    return D3D_OK;
}

HRESULT Direct3DImpl::CheckDeviceType(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                      D3DFORMAT back_buffer_format, BOOL windowed) {
    HRESULT hr = enter_call(D3DCall::D3D_CheckDeviceType);
    if (FAILED(hr)) return hr;
    return check_device_type(adapter_index, type, adapter_format, back_buffer_format, windowed);
}

HRESULT Direct3DImpl::CheckDeviceFormat(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                        D3DRESOURCETYPE resource_type, D3DFORMAT format) {
    HRESULT hr = enter_call(D3DCall::D3D_CheckDeviceFormat);
    if (FAILED(hr)) return hr;
    return check_device_format(adapter_index, type, adapter_format, usage, resource_type, format);
}

HRESULT Direct3DImpl::CheckDeviceMultiSampleType(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL,
                                                 D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) {
    // The adapter and type are checked first; if they fail, quality_levels is not written at all.
    HRESULT hr = enter_call(D3DCall::D3D_CheckDeviceMultiSampleType);
    if (FAILED(hr)) return hr;
    hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    return check_multisample(surface_format, multisample, quality_levels);
}

HRESULT Direct3DImpl::CheckDepthStencilMatch(UINT adapter_index, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                             D3DFORMAT render_target_format, D3DFORMAT depth_format) {
    HRESULT hr = enter_call(D3DCall::D3D_CheckDepthStencilMatch);
    if (FAILED(hr)) return hr;
    hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    // The adapter's format only has to be a display format; it plays no part in the match itself.
    if (!format_has(adapter_format, FMT_DISPLAY)) return D3DERR_INVALIDCALL;
    return check_depth_stencil_match(render_target_format, depth_format);
}

HRESULT Direct3DImpl::GetDeviceCaps(UINT adapter_index, D3DDEVTYPE type, D3DCAPS9* caps) {
    HRESULT hr = enter_call(D3DCall::D3D_GetDeviceCaps);
    if (FAILED(hr)) return hr;
    hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = capability_set();
    return D3D_OK;
}

HRESULT Direct3DImpl::CreateDevice(UINT adapter_index, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    HRESULT hr = enter_call(D3DCall::D3D_CreateDevice);
    // Cleared before the first check, so every failure leaves a null device.
    if (device) *device = nullptr;
    if (FAILED(hr)) return hr;
    hr = check_adapter(adapter_index, type);
    if (FAILED(hr)) return hr;
    if (!device || !params) return D3DERR_INVALIDCALL;
    // Exactly one of the three vertex processing flags must be set. Masking them out and comparing
    // with each alone refuses both none and a combination, which a simple bit test would miss.
    const DWORD processing = behavior_flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // The built-in sets have this ability, but a set given through d3d_set_caps may lack it. Mixed
    // processing is not held to it.
    if ((behavior_flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
        !(capability_set().DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_NOTAVAILABLE;
    // Full screen needs a window from one of the two places; a windowed device may be created
    // without either.
    if (!focus_window && !params->hDeviceWindow && !params->Windowed) return D3DERR_INVALIDCALL;
    // Must come before the device is built, because it completes the parameters that the
    // constructor is given.
    hr = validate_present_parameters(params);
    if (FAILED(hr)) return hr;
    *device = new DeviceImpl(this, focus_window, behavior_flags, *params);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Hooks on the adapter

const D3DCAPS9& d3d_default_caps() {
    // Fixed at the first call and separate from the adapter, so later use of the hooks does not
    // change it.
    static const D3DCAPS9 caps = make_capability_set(selected_caps_version());
    return caps;
}

D3DCAPS9 d3d_caps_of_version(DWORD version) { return make_capability_set(version); }

// Rounds to one of the two known versions, so the stored version always names a real set. The set
// is rebuilt, which discards one given earlier through d3d_set_caps.
void d3d_select_caps_version(DWORD version) {
    adapter().caps_version = version >= D3D_CAPS_VERSION_SHADERS ? D3D_CAPS_VERSION_SHADERS : D3D_CAPS_VERSION;
    adapter().caps = make_capability_set(adapter().caps_version);
}

DWORD d3d_caps_version() { return adapter().caps_version; }

// Replaces the set but not the version, so d3d_caps_version and the driver version go on naming
// the one selected before.
void d3d_set_caps(const D3DCAPS9& caps) { adapter().caps = caps; }

void d3d_set_adapter_description(const char* description) {
    char* out = adapter().description;
    // Clearing the whole array and copying at most one byte less than its size keeps the text
    // terminated even when it is cut, as strncpy adds no terminator then. A null description
    // leaves it empty.
    std::memset(out, 0, MAX_DEVICE_IDENTIFIER_STRING);
    if (description) std::strncpy(out, description, MAX_DEVICE_IDENTIFIER_STRING - 1);
}

void d3d_set_adapter_modes(const D3DDISPLAYMODE* modes, UINT count) {
    std::vector<D3DDISPLAYMODE>& list = adapter().modes;
    list.clear();
    // At most 64 modes are kept and the rest are dropped. A null list gives none at all.
    for (UINT i = 0; modes && i < count && i < 64; ++i) list.push_back(modes[i]);
    // Set even for an empty list, which then means an adapter without modes: full-screen
    // parameters fail, since the desktop's mode is no longer added.
    adapter().modes_set = true;
}

void d3d_set_desktop_mode(const D3DDISPLAYMODE& mode) {
    adapter().desktop = mode;
    adapter().desktop_set = true;
}
void d3d_set_texture_memory(UINT bytes) { adapter().texture_memory = bytes; }
// The limit is at least 1, because validate_present_parameters raises a count of 0 to 1 and a
// limit of 0 would then refuse every request.
void d3d_set_max_back_buffers(UINT count) { adapter().max_back_buffers = count ? count : 1; }

// Also reads the environment variable again, so the capability set returns to the one chosen
// there.
void reset_adapter_hooks() { set_defaults(adapter()); }

}  // namespace plat

IDirect3D9* Direct3DCreate9(UINT sdk_version) {
    plat::enter_call(plat::D3DCall::Direct3DCreate9);
    // A program built against another SDK version gets null, the only sign of failure this
    // function can give.
    if (sdk_version != D3D_SDK_VERSION) return nullptr;
    return new plat::Direct3DImpl;
}
