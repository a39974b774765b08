// Texture requirements and plain texture creation.
#include "requirements.h"

#include <iterator>

#include "image_codec.h"
#include "platform/d3dx9.h"

namespace plat::d3dx {
namespace {

// What the device was created on, for its format questions.
struct DeviceFacts {
    D3DCAPS9 caps{};
    // An owned reference, released by the destructor on each way out of check_requirements. Pass
    // the struct by reference: a copy would release it a second time.
    IDirect3D9* d3d = nullptr;
    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DFORMAT adapter_format = D3DFMT_X8R8G8B8;

    ~DeviceFacts() {
        if (d3d) d3d->Release();
    }
};

// Only the caps and the IDirect3D9 object are essential. When the creation parameters or display
// mode cannot be read, the defaults in DeviceFacts stand.
HRESULT read_facts(IDirect3DDevice9* device, DeviceFacts& facts) {
    HRESULT hr = device->GetDeviceCaps(&facts.caps);
    if (FAILED(hr)) return hr;
    hr = device->GetDirect3D(&facts.d3d);
    if (FAILED(hr)) return hr;
    D3DDEVICE_CREATION_PARAMETERS params{};
    if (SUCCEEDED(device->GetCreationParameters(&params))) {
        facts.adapter = params.AdapterOrdinal;
        facts.type = params.DeviceType;
    }
    D3DDISPLAYMODE mode{};
    // The fallback uses `d3d` and `adapter`, so both must be filled in before this point.
    if (SUCCEEDED(device->GetDisplayMode(0, &mode)) ||
        SUCCEEDED(facts.d3d->GetAdapterDisplayMode(facts.adapter, &mode)))
        facts.adapter_format = mode.Format;
    return D3D_OK;
}

bool takes(const DeviceFacts& f, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    // Compared with D3D_OK rather than SUCCEEDED, so a qualified success such as D3DOK_NOAUTOGEN
    // counts as a refusal.
    return f.d3d->CheckDeviceFormat(f.adapter, f.type, f.adapter_format, usage, type, format) == D3D_OK;
}

bool is_bump(D3DFORMAT f) {
    return f == D3DFMT_V8U8 || f == D3DFMT_L6V5U5 || f == D3DFMT_X8L8V8U8 || f == D3DFMT_Q8W8V8U8 ||
           f == D3DFMT_V16U16 || f == D3DFMT_A2W10V10U10 || f == D3DFMT_Q16W16V16U16 || f == D3DFMT_CxV8U8;
}

bool is_float(D3DFORMAT f) {
    return f == D3DFMT_R16F || f == D3DFMT_G16R16F || f == D3DFMT_A16B16G16R16F || f == D3DFMT_R32F ||
           f == D3DFMT_G32R32F || f == D3DFMT_A32B32G32R32F;
}

bool is_depth(D3DFORMAT f) {
    return f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D32 || f == D3DFMT_D15S1 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 ||
           f == D3DFMT_D24X4S4 || f == D3DFMT_D16 || f == D3DFMT_D32F_LOCKABLE || f == D3DFMT_D24FS8;
}

// The format itself when the device takes it, else the first stand-in of its
// family that it takes; D3DFMT_UNKNOWN when none.
D3DFORMAT nearest_format(const DeviceFacts& f, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT wanted) {
    if (wanted == D3DFMT_UNKNOWN) wanted = D3DFMT_A8R8G8B8;
    if (takes(f, usage, type, wanted)) return wanted;
    if (is_depth(wanted)) return D3DFMT_UNKNOWN;

    // In each list the order is the preference, whatever was wanted: a refused R32F becomes R16F
    // if the device takes that, and a refused L8 becomes X8R8G8B8 before R5G6B5 is tried.
    static const D3DFORMAT bump[] = {D3DFMT_V8U8, D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16};
    static const D3DFORMAT floats[] = {D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
                                       D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
    static const D3DFORMAT alpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8B8G8R8};
    static const D3DFORMAT opaque[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8};
    auto first = [&](const D3DFORMAT* list, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (takes(f, usage, type, list[i])) return list[i];
        return D3DFMT_UNKNOWN;
    };
    // Bump and float formats are sorted out before the alpha test, because A16B16G16R16F also
    // counts as having alpha and would otherwise drop to an 8-bit or smaller format.
    if (is_bump(wanted)) return first(bump, std::size(bump));
    if (is_float(wanted)) return first(floats, std::size(floats));
    // A palette may hold alpha; DXT1 may have a transparent index.
    if (format_has_alpha(wanted) || wanted == D3DFMT_P8) return first(alpha, std::size(alpha));
    return first(opaque, std::size(opaque));
}

// Zero and D3DX_DEFAULT both mean "not given".
UINT given_or(UINT value, UINT other) {
    if (value != 0 && value != D3DX_DEFAULT) return value;
    return (other != 0 && other != D3DX_DEFAULT) ? other : 256;
}

}  // namespace

// 300 gives 512, and 0 gives 1. The second condition stops at 0x80000000: one more shift would
// make p zero and the loop would not end.
UINT pow2_at_least(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// The longer side sets the count: 256 x 64 halves 256 eight times to reach 1, which makes 9
// levels.
UINT full_chain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = width > height ? width : height; side > 1; side /= 2) levels++;
    return levels;
}

// Each of the size, level and format pointers may be null, which reads as "not given" and writes
// nothing back. The steps build on each other: the format decides the block rounding, and the
// final size decides the level count.
HRESULT check_requirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                           D3DFORMAT* format, D3DPOOL pool, bool cube) {
    if (!device) return D3DERR_INVALIDCALL;
    DeviceFacts facts;
    HRESULT hr = read_facts(device, facts);
    if (FAILED(hr)) return hr;
    const D3DCAPS9& caps = facts.caps;
    const D3DRESOURCETYPE type = cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;

    const D3DFORMAT wanted = format ? *format : D3DFMT_UNKNOWN;
    const D3DFORMAT chosen = nearest_format(facts, usage, type, wanted);
    if (chosen == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;

    UINT w = width ? *width : 0, h = (height && !cube) ? *height : 0;
    const UINT given_w = w;
    // A missing side copies the other one: 128 x 0 becomes 128 x 128, and 0 x 0 becomes 256 x 256.
    w = given_or(w, h);
    h = cube ? w : given_or(h, given_w);
    UINT lv = levels ? *levels : 0;

    if (is_block_format(chosen)) {
        // Up to whole 4 x 4 blocks: 10 becomes 12.
        w = (w + 3) & ~3u;
        h = (h + 3) & ~3u;
    }
    // Scratch resources are not the device's to limit.
    if (pool != D3DPOOL_SCRATCH) {
        // With the conditional cap, a size that is not a power of two is kept only for exactly one
        // level. `lv` is still the raw request here, so 0, meaning a full chain, is rounded up.
        const bool pow2 = cube ? (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0
                               : (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 &&
                                     (!(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || lv != 1);
        if (pow2) {
            w = pow2_at_least(w);
            h = pow2_at_least(h);
        }
        // A limit of zero is taken as no limit. Clamping follows the rounding: with a limit of
        // 2048, 3000 first becomes 4096 and then 2048.
        if (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w = caps.MaxTextureWidth;
        if (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h = caps.MaxTextureHeight;
        // The shorter side grows to the longer one, so 512 x 256 becomes 512 x 512.
        if (cube || (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)) w = h = (w > h ? w : h);
    }

    // Counted from the adjusted size, so a request for more levels than that size has is cut down.
    const UINT most = full_chain(w, h);
    if (lv == 0 || lv == D3DX_DEFAULT || lv > most) lv = most;
    const DWORD mip_cap = cube ? D3DPTEXTURECAPS_MIPCUBEMAP : D3DPTEXTURECAPS_MIPMAP;
    if (pool != D3DPOOL_SCRATCH && !(caps.TextureCaps & mip_cap)) lv = 1;

    // Results are written only here, so a failed check leaves the caller's values as they were.
    if (width) *width = w;
    if (height && !cube) *height = h;
    if (levels) *levels = lv;
    if (format) *format = chosen;
    return D3D_OK;
}

}  // namespace plat::d3dx

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                                     D3DFORMAT* format, D3DPOOL pool) {
    return plat::d3dx::check_requirements(device, width, height, levels, usage, format, pool, false);
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Adjusts the local copies of the arguments, which then go to CreateTexture. It also rejects a
    // null device before the call below uses it.
    HRESULT hr = plat::d3dx::check_requirements(device, &width, &height, &levels, usage, &format, pool, false);
    if (FAILED(hr)) return hr;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The edge travels as the width; there is no height to adjust.
    HRESULT hr = plat::d3dx::check_requirements(device, &edge, nullptr, &levels, usage, &format, pool, true);
    if (FAILED(hr)) return hr;
    return device->CreateCubeTexture(edge, levels, usage, format, pool, texture, nullptr);
}
