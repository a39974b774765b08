// The device: construction, the default state and every state call.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "front.h"

namespace plat {
namespace {

// Render states are stored as DWORDs, so a state that holds a float keeps the float's bit pattern.
// The copy moves the bits without converting: 1.0f becomes 0x3F800000, where a cast would give 1.
DWORD float_bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Clearing the whole matrix first gives 0.0f everywhere, since a float of all zero bits is 0.0f;
// then only the diagonal is left to write.
void identity(D3DMATRIX* m) {
    std::memset(m, 0, sizeof *m);
    m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

// A white directional light shining along +z, which LightEnable puts in a slot that was never set.
// Its direction is not zero, so it would pass valid_light too.
D3DLIGHT9 default_light() {
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof light);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

// What SetLight demands before it stores a light. Each type is checked only on the fields listed
// for it, and an unknown type is refused. The range and cone tests are written as conditions that
// must hold, so a NaN there fails them. A spot light needs 0 <= Theta <= Phi <= pi: Theta 0.5 with
// Phi 0.4 is refused.
bool valid_light(const D3DLIGHT9& l) {
    // The root of the largest float, about 1.84e19: the longest range whose square still fits in a
    // float.
    const float max_range = std::sqrt(3.402823466e38f);
    switch (l.Type) {
    case D3DLIGHT_DIRECTIONAL: return l.Direction.x != 0.0f || l.Direction.y != 0.0f || l.Direction.z != 0.0f;
    case D3DLIGHT_POINT: return l.Range >= 0.0f && l.Range <= max_range;
    case D3DLIGHT_SPOT:
        return l.Range >= 0.0f && l.Range <= max_range && l.Theta >= 0.0f && l.Phi >= l.Theta && l.Phi <= 3.14159266f &&
               (l.Direction.x != 0.0f || l.Direction.y != 0.0f || l.Direction.z != 0.0f);
    default: return false;
    }
}

}  // namespace

// The list is allocated on first use and is not destroyed at exit, so a device that is torn down
// during static destruction can still take itself off it.
std::vector<DeviceImpl*>& live_devices() {
    static auto* devices = new std::vector<DeviceImpl*>;
    return *devices;
}

// The order at the end matters: set_default_state binds the first back buffer and the automatic
// depth surface, so create_swap_chain has to have made them by then, and both read `params`.
DeviceImpl::DeviceImpl(Direct3DImpl* direct3d, HWND window, DWORD flags, const D3DPRESENT_PARAMETERS& present)
    : focus_window(window), behavior_flags(flags), params(present) {
    d3d.set(direct3d);
    for (int i = 0; i < 256; ++i) {
        // An identity ramp: multiplying by 257 spreads 0..255 over the full WORD range, so 0 gives
        // 0, 128 gives 32896 and 255 gives 65535.
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = static_cast<WORD>(i * 257);
    }
    live_devices().push_back(this);
    create_swap_chain();
    set_default_state();
}

// Only takes the device off the live list. The surfaces and bindings are let go in
// on_external_zero, not here.
DeviceImpl::~DeviceImpl() {
    auto& list = live_devices();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Lets go of what the device holds. Bindings go before the swap chain, so that no binding is left
// pointing at a deleted surface, and the reference to the Direct3D object goes last. From then on
// `d3d` is null, which GetDirect3D checks for.
void DeviceImpl::on_external_zero() {
    drop_bindings();
    destroy_swap_chain();
    d3d.set(nullptr);
}

// Makes the surfaces but binds none of them; set_default_state does that. The device owns them
// through plain pointers until destroy_swap_chain deletes them. Buffers are appended, so an old
// chain must be destroyed before a new one is made, or back_buffers[0] would still be the old
// surface. The depth surface takes the size and multisampling of the back buffers.
void DeviceImpl::create_swap_chain() {
    const D3DFORMAT format = params.BackBufferFormat;
    for (UINT i = 0; i < params.BackBufferCount; ++i)
        back_buffers.push_back(new SurfaceImpl(
            this, format, params.BackBufferWidth, params.BackBufferHeight, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
            params.MultiSampleType, params.MultiSampleQuality, SurfaceImpl::Owner::SwapChain, nullptr, nullptr));
    if (params.EnableAutoDepthStencil)
        auto_depth =
            new SurfaceImpl(this, params.AutoDepthStencilFormat, params.BackBufferWidth, params.BackBufferHeight,
                            D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, params.MultiSampleType, params.MultiSampleQuality,
                            SurfaceImpl::Owner::SwapChain, nullptr, nullptr);
}

// The two bindings may refer to the surfaces deleted below, so they are cleared first. The list is
// emptied and `auto_depth` nulled afterwards, which makes a second call harmless.
void DeviceImpl::destroy_swap_chain() {
    render_target.set(nullptr);
    depth_stencil.set(nullptr);
    for (SurfaceImpl* s : back_buffers) delete s;
    back_buffers.clear();
    delete auto_depth;
    auto_depth = nullptr;
}

// Unbinds every object a draw could use. The texture cores and their interface pointers are two
// views of one binding and have to be cleared together, or GetTexture would hand out a pointer
// whose core is gone. `fvf` is a plain code, not an object, and is left to set_default_state.
void DeviceImpl::drop_bindings() {
    for (UINT i = 0; i < SAMPLER_COUNT; ++i) {
        textures[i].set(nullptr);
        texture_interfaces[i] = nullptr;
    }
    // An unbound stream keeps offset and stride 0, the same state SetStreamSource leaves when it
    // is given a null buffer.
    for (StreamBinding& s : streams) {
        s.buffer.set(nullptr);
        s.offset = s.stride = 0;
    }
    indices.set(nullptr);
    declaration.set(nullptr);
    vertex_shader.set(nullptr);
    pixel_shader.set(nullptr);
    render_target.set(nullptr);
    depth_stencil.set(nullptr);
}

// True as soon as one resource on the device's list says it blocks a reset; an empty list gives
// false.
bool DeviceImpl::default_pool_alive() const {
    for (const ResourceCore* r : resources)
        if (r->blocks_reset()) return true;
    return false;
}

// Puts all the state set up here back to its starting values: bindings, render, stage and sampler
// states, matrices, lights, shader constants, then target and viewport. It reads `params`,
// `back_buffers` and `auto_depth`, so the swap chain has to exist before it runs.
void DeviceImpl::set_default_state() {
    drop_bindings();
    // Zero is the starting value of every state not named below, alpha blending and fog being off
    // among them, so only the others need a line.
    std::memset(render_states, 0, sizeof render_states);
    DWORD* rs = render_states;
    // Depth testing starts on only when the device was asked to make its own depth surface.
    rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = float_bits(1.0f);
    rs[D3DRS_FOGDENSITY] = float_bits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = float_bits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = float_bits(1.0f);
    rs[D3DRS_POINTSCALE_A] = float_bits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    // The upper limit on point size comes from the reported capabilities, so the default agrees
    // with what GetDeviceCaps answers.
    rs[D3DRS_POINTSIZE_MAX] = float_bits(capability_set().MaxPointSize);
    // One bit per channel, red 1, green 2, blue 4 and alpha 8: 15 writes all four, on each of the
    // four render targets.
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
        rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = float_bits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = float_bits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;

    std::memset(stage_states, 0, sizeof stage_states);
    for (UINT s = 0; s < STAGE_COUNT; ++s) {
        DWORD* t = stage_states[s];
        // Stage 0 multiplies its texture by the current colour, which at the first stage is the
        // diffuse colour. A disabled colour operation ends the chain, so with stage 1 disabled no
        // later stage takes part until the caller sets it up.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        // Each stage starts with the texture coordinate set of its own number: stage 3 reads set
        // 3.
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    std::memset(sampler_states, 0, sizeof sampler_states);
    for (UINT s = 0; s < SAMPLER_COUNT; ++s) {
        DWORD* t = sampler_states[s];
        t[D3DSAMP_ADDRESSU] = t[D3DSAMP_ADDRESSV] = t[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DSAMP_MAGFILTER] = t[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        t[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        t[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Forget the held palettes before resetting the world matrices. If they stayed held, a later
    // copy_palettes would write their matrices over the identities set here.
    held_palette_count = 0;
    held_slots = 0;
    for (D3DMATRIX& m : world) identity(&m);
    identity(&view);
    identity(&projection);
    for (D3DMATRIX& m : texture_transforms) identity(&m);
    std::memset(&material, 0, sizeof material);
    // With the list empty, GetLight and GetLightEnable refuse every index until SetLight or
    // LightEnable makes a slot again.
    lights.clear();
    std::memset(clip_planes, 0, sizeof clip_planes);
    // drop_bindings has already cleared the declaration, so with code 0 the device has no vertex
    // format at all until one is set.
    fvf = 0;
    std::memset(vs_float, 0, sizeof vs_float);
    std::memset(vs_int, 0, sizeof vs_int);
    std::memset(vs_bool, 0, sizeof vs_bool);
    std::memset(ps_float, 0, sizeof ps_float);
    std::memset(ps_int, 0, sizeof ps_int);
    std::memset(ps_bool, 0, sizeof ps_bool);
    in_scene = false;
    // drop_bindings emptied both targets above, so they are bound again here, and the viewport is
    // made to cover the whole back buffer with the full depth range 0 to 1.
    if (!back_buffers.empty()) render_target.set(back_buffers[0]);
    depth_stencil.set(auto_depth);
    viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
}

// Shares the lookup of the other overload. The cast is needed because finding a world matrix may
// first copy held palettes into `world`; that moves where a matrix is stored, not the value a
// caller sees.
const D3DMATRIX* DeviceImpl::transform(D3DTRANSFORMSTATETYPE state) const {
    return const_cast<DeviceImpl*>(this)->transform(state);
}

// Finds the storage behind a transform state, or null for a state that has none. The caller may
// read or write through the pointer.
D3DMATRIX* DeviceImpl::transform(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_VIEW) return &view;
    if (state == D3DTS_PROJECTION) return &projection;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return &texture_transforms[state - D3DTS_TEXTURE0];
    if (state >= D3DTS_WORLD && state < D3DTS_WORLD + 256) {
        // A world matrix may still lie in a palette handed to SetWorldMatrices, with `world`
        // holding an older value. Without this step the caller would read that older value, or
        // have its write overwritten by a later copy.
        settle_palette();
        return &world[state - D3DTS_WORLD];
    }
    return nullptr;
}

// Moves the first `count` held palettes, the oldest ones, into `world` and shifts the rest down in
// order. `count` must not exceed held_palette_count. No two held palettes share a slot, because
// SetWorldMatrices releases overlaps first, so copying some of them early cannot put an old matrix
// over a newer one.
void DeviceImpl::copy_palettes(int count) {
    for (int p = 0; p < count; ++p) {
        const HeldPalette& held = held_palettes[p];
        // Visits the set bits from the lowest up; `left & (left - 1)` clears the lowest one. Slots
        // 0b1010 give n = 1, then n = 3, then stop.
        for (std::uint64_t left = held.slots; left; left &= left - 1) {
            const int n = std::countr_zero(left);
            world[n] = held.palette[n];
        }
    }
    held_palette_count -= count;
    // The mask is built again as the union of the palettes that stay. With two held and a count of
    // 1, entry 1 moves to place 0 and the mask becomes its slots alone.
    held_slots = 0;
    for (int p = 0; p < held_palette_count; ++p) {
        held_palettes[p] = held_palettes[p + count];
        held_slots |= held_palettes[p].slots;
    }
}

// Takes `slots` away from the held palettes without copying their matrices, for use when newer
// matrices replace them. A palette holding 0b0111 that loses 0b0010 keeps 0b0101; one left with no
// slots is dropped, which frees its entry. The order of the others is kept.
void DeviceImpl::release_palette_slots(std::uint64_t slots) {
    int kept = 0;
    for (int p = 0; p < held_palette_count; ++p) {
        HeldPalette held = held_palettes[p];
        held.slots &= ~slots;
        // `kept` never passes `p`, so closing the gaps in place cannot overwrite an entry that has
        // not been read yet.
        if (held.slots) held_palettes[kept++] = held;
    }
    held_palette_count = kept;
    held_slots &= ~slots;
}

// ---------------------------------------------------------------------------

ULONG DeviceImpl::AddRef() {
    // The answer of enter_call is not used: a reference count has no way to report a failure, so
    // the count changes in any case.
    enter_call(D3DCall::AddRef);
    return external_add();
}

ULONG DeviceImpl::Release() {
    enter_call(D3DCall::Release);
    return external_release();
}

// A failure from enter_call is answered before the device's own status, so an injected one hides
// whether the device is lost.
HRESULT DeviceImpl::TestCooperativeLevel() {
    HRESULT hr = enter_call(D3DCall::TestCooperativeLevel);
    if (FAILED(hr)) return hr;
    if (status == DeviceStatus::Lost) return D3DERR_DEVICELOST;
    if (status == DeviceStatus::NotReset) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

UINT DeviceImpl::GetAvailableTextureMem() {
    enter_call(D3DCall::GetAvailableTextureMem);
    return adapter().texture_memory;
}

// The caller gets a reference of its own and has to release it. `d3d` is null once
// on_external_zero has run, and the call is then refused.
HRESULT DeviceImpl::GetDirect3D(IDirect3D9** out) {
    HRESULT hr = enter_call(D3DCall::GetDirect3D);
    if (FAILED(hr)) return hr;
    if (!out || !d3d) return D3DERR_INVALIDCALL;
    d3d->external_add();
    *out = d3d.get();
    return D3D_OK;
}

HRESULT DeviceImpl::GetDeviceCaps(D3DCAPS9* caps) {
    HRESULT hr = enter_call(D3DCall::GetDeviceCaps);
    if (FAILED(hr)) return hr;
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = capability_set();
    return D3D_OK;
}

// Only swap chain 0 exists here. A windowed device answers with the desktop's mode; a full-screen
// one works its mode out from the present parameters.
HRESULT DeviceImpl::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
    HRESULT hr = enter_call(D3DCall::GetDisplayMode);
    if (FAILED(hr)) return hr;
    if (swap_chain != 0 || !mode) return D3DERR_INVALIDCALL;
    if (params.Windowed) {
        *mode = desktop_mode();
        return D3D_OK;
    }
    // A display mode has no alpha, so the back buffer's format is mapped to the matching one
    // without it: A1R5G5B5 becomes X1R5G5B5, R5G6B5 stays, and everything else is reported as
    // X8R8G8B8.
    D3DFORMAT display = D3DFMT_X8R8G8B8;
    if (params.BackBufferFormat == D3DFMT_R5G6B5) display = D3DFMT_R5G6B5;
    if (params.BackBufferFormat == D3DFMT_X1R5G5B5 || params.BackBufferFormat == D3DFMT_A1R5G5B5)
        display = D3DFMT_X1R5G5B5;
    UINT refresh = params.FullScreen_RefreshRateInHz;
    // A refresh rate of 0 asks for the default, so the first adapter mode with the same size and
    // format supplies the number. If none matches, 0 is reported.
    if (refresh == 0)
        for (const D3DDISPLAYMODE& m : adapter_modes())
            if (m.Width == params.BackBufferWidth && m.Height == params.BackBufferHeight && m.Format == display) {
                refresh = m.RefreshRate;
                break;
            }
    *mode = {params.BackBufferWidth, params.BackBufferHeight, refresh, display};
    return D3D_OK;
}

HRESULT DeviceImpl::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out) {
    HRESULT hr = enter_call(D3DCall::GetCreationParameters);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = {0, D3DDEVTYPE_HAL, focus_window, behavior_flags};
    return D3D_OK;
}

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    HRESULT hr = enter_call(D3DCall::SetTransform);
    if (FAILED(hr)) return hr;
    // The world matrices first: a body the device blends sets one per bone.
    const DWORD index = static_cast<DWORD>(state) - static_cast<DWORD>(D3DTS_WORLD);
    if (index < 256 && matrix) {
        // A held palette that still covers this slot would later be copied over the newer matrix,
        // so it gives the slot up first. Only slots 0 to 63 can be held, and the test against 64
        // also keeps the shift within the mask's width.
        if (index < 64 && (held_slots >> index & 1)) release_palette_slots(std::uint64_t(1) << index);
        world[index] = *matrix;
        // `worlds_set` is one past the highest world matrix set so far and only grows here:
        // setting matrix 4 makes it at least 5.
        if (index >= worlds_set) worlds_set = index + 1;
        return D3D_OK;
    }
    // View, projection and texture matrices come this way, and so does a world state with a null
    // matrix, which is then refused.
    D3DMATRIX* slot = transform(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *slot = *matrix;
    if (slot >= world && slot < world + 256) worlds_set = std::max(worlds_set, static_cast<DWORD>(slot - world) + 1);
    return D3D_OK;
}

// Sets world matrix n from palette[n] for each bit n in `slots`. The palette is indexed by slot
// and not packed: slots 0b101 read palette[0] and palette[2]. Outside the injection path only the
// pointer is kept, so the caller must leave the matrices alive and unchanged until they are copied
// or replaced. A null palette is accepted only with no slots.
HRESULT DeviceImpl::SetWorldMatrices(std::uint64_t slots, const D3DMATRIX* palette) {
    if (!palette) return slots == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (call_book.failures_armed) {
        // Each call may be the one an injection fails: one at a time.
        HRESULT first_failure = D3D_OK;
        for (std::uint64_t left = slots; left; left &= left - 1) {
            const int n = std::countr_zero(left);
            const HRESULT hr = SetTransform(D3DTS_WORLDMATRIX(n), &palette[n]);
            // The remaining matrices are still set after a failure; the caller gets the first
            // failure and not the last.
            if (FAILED(hr) && first_failure == D3D_OK) first_failure = hr;
        }
        return first_failure;
    }
    // An empty set would otherwise take up one of the held entries for nothing.
    if (!slots) return D3D_OK;
    // What SetTransform does for each, its count and its matrix, without a
    // call a matrix: the matrices are read from the palette where they are
    // needed (settle_palette).
    call_book.calls[static_cast<std::size_t>(D3DCall::SetTransform)] += unsigned(std::popcount(slots));
    // Older palettes give up the slots this one replaces, which keeps the held sets apart. This
    // comes before the test for a full list because it may free an entry and save the copy.
    if (held_slots & slots) release_palette_slots(slots);
    // When every entry is taken, the oldest palette is copied into `world` to make room.
    if (held_palette_count == kHeldPalettes) copy_palettes(1);
    held_palettes[held_palette_count++] = {palette, slots};
    held_slots |= slots;
    // One past the highest slot in the set: 0b10110 has 59 leading zeros, so `top` is 64 - 59 = 5.
    const DWORD top = DWORD(64 - std::countl_zero(slots));
    if (top > worlds_set) worlds_set = top;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    HRESULT hr = enter_call(D3DCall::GetTransform);
    if (FAILED(hr)) return hr;
    // For a world matrix this lookup settles the held palettes, so the value read is the latest
    // one set.
    D3DMATRIX* slot = transform(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

// The viewport has to lie wholly inside the render target bound now, and must not be empty. A
// refused call leaves the old one in place.
HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT9* vp) {
    HRESULT hr = enter_call(D3DCall::SetViewport);
    if (FAILED(hr)) return hr;
    if (!vp || !render_target) return D3DERR_INVALIDCALL;
    const SurfaceImpl& target = *render_target.get();
    // X and Y are checked before they are subtracted, so the unsigned differences cannot wrap, as
    // the sum X + Width could. On a target 640 wide, X 600 allows a width of 40 and refuses 41.
    if (vp->Width == 0 || vp->Height == 0 || vp->X > target.width || vp->Y > target.height ||
        vp->Width > target.width - vp->X || vp->Height > target.height - vp->Y)
        return D3DERR_INVALIDCALL;
    // Written as a condition that must hold, so a NaN depth is refused. MinZ may be larger than
    // MaxZ.
    if (!(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f && vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f)) return D3DERR_INVALIDCALL;
    viewport = *vp;
    return D3D_OK;
}

HRESULT DeviceImpl::GetViewport(D3DVIEWPORT9* vp) {
    HRESULT hr = enter_call(D3DCall::GetViewport);
    if (FAILED(hr)) return hr;
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = viewport;
    return D3D_OK;
}

HRESULT DeviceImpl::SetMaterial(const D3DMATERIAL9* m) {
    HRESULT hr = enter_call(D3DCall::SetMaterial);
    if (FAILED(hr)) return hr;
    if (!m) return D3DERR_INVALIDCALL;
    material = *m;
    return D3D_OK;
}

HRESULT DeviceImpl::GetMaterial(D3DMATERIAL9* m) {
    HRESULT hr = enter_call(D3DCall::GetMaterial);
    if (FAILED(hr)) return hr;
    if (!m) return D3DERR_INVALIDCALL;
    *m = material;
    return D3D_OK;
}

// Stores the light and leaves the slot's `enabled` flag alone, so a light that is on can be
// changed without being enabled again.
HRESULT DeviceImpl::SetLight(DWORD index, const D3DLIGHT9* light) {
    HRESULT hr = enter_call(D3DCall::SetLight);
    if (FAILED(hr)) return hr;
    if (!light || index >= MAX_LIGHT_INDEX || !valid_light(*light)) return D3DERR_INVALIDCALL;
    // Slots are indexed directly, so setting light 5 in an empty list makes six slots. That is why
    // the readers check `set` as well as the size; MAX_LIGHT_INDEX limits how far one call can
    // grow the list.
    if (lights.size() <= index) lights.resize(index + 1);
    lights[index].set = true;
    lights[index].light = *light;
    return D3D_OK;
}

HRESULT DeviceImpl::GetLight(DWORD index, D3DLIGHT9* light) {
    HRESULT hr = enter_call(D3DCall::GetLight);
    if (FAILED(hr)) return hr;
    if (!light || index >= lights.size() || !lights[index].set) return D3DERR_INVALIDCALL;
    *light = lights[index].light;
    return D3D_OK;
}

// Turning a light off also creates its slot and gives it the default light, so GetLight succeeds
// for that index afterwards.
HRESULT DeviceImpl::LightEnable(DWORD index, BOOL enable) {
    HRESULT hr = enter_call(D3DCall::LightEnable);
    if (FAILED(hr)) return hr;
    if (index >= MAX_LIGHT_INDEX) return D3DERR_INVALIDCALL;
    if (lights.size() <= index) lights.resize(index + 1);
    LightSlot& slot = lights[index];
    if (!slot.set) {
        // Enabling a light never set gives it the default light.
        slot.set = true;
        slot.light = default_light();
    }
    slot.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceImpl::GetLightEnable(DWORD index, BOOL* enable) {
    HRESULT hr = enter_call(D3DCall::GetLightEnable);
    if (FAILED(hr)) return hr;
    if (!enable || index >= lights.size() || !lights[index].set) return D3DERR_INVALIDCALL;
    *enable = lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

// Copies one whole plane, so `plane` must point at as many floats as a clip plane has. Setting it
// does not turn it on; that is a render state.
HRESULT DeviceImpl::SetClipPlane(DWORD index, const float* plane) {
    HRESULT hr = enter_call(D3DCall::SetClipPlane);
    if (FAILED(hr)) return hr;
    if (!plane || index >= 6) return D3DERR_INVALIDCALL;
    std::memcpy(clip_planes[index], plane, sizeof clip_planes[index]);
    return D3D_OK;
}

HRESULT DeviceImpl::GetClipPlane(DWORD index, float* plane) {
    HRESULT hr = enter_call(D3DCall::GetClipPlane);
    if (FAILED(hr)) return hr;
    if (!plane || index >= 6) return D3DERR_INVALIDCALL;
    std::memcpy(plane, clip_planes[index], sizeof clip_planes[index]);
    return D3D_OK;
}

HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The common call in one piece, counted as the recorder counts it;
    // anything to record by value, fail or refuse goes the full way.
    if (!call_book.quiet() || state == 0 || state >= RENDER_STATE_SLOTS) return set_render_state_noted(state, value);
    // These two counters stand in for the bookkeeping of set_render_state_noted. A change to what
    // is counted there has to be made here too, or the totals would depend on the path taken.
    ++call_book.calls[static_cast<std::size_t>(D3DCall::SetRenderState)];
    ++call_book.render_states[state];
    render_states[state] = value;
    return D3D_OK;
}

// The value is noted before the failure and range checks, so a call that fails or is refused is
// still recorded. note_render_state can therefore be given a state outside the table.
HRESULT DeviceImpl::set_render_state_noted(D3DRENDERSTATETYPE state, DWORD value) {
    HRESULT hr = enter_call(D3DCall::SetRenderState);
    note_render_state(state, value);
    if (FAILED(hr)) return hr;
    if (state == 0 || state >= RENDER_STATE_SLOTS) return D3DERR_INVALIDCALL;
    render_states[state] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    HRESULT hr = enter_call(D3DCall::GetRenderState);
    if (FAILED(hr)) return hr;
    if (!value || state == 0 || state >= RENDER_STATE_SLOTS) return D3DERR_INVALIDCALL;
    *value = render_states[state];
    return D3D_OK;
}

// Hands back the interface pointer that SetTexture was given, while the reference is counted
// through the core. An empty stage gives null and still succeeds.
HRESULT DeviceImpl::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    HRESULT hr = enter_call(D3DCall::GetTexture);
    if (FAILED(hr)) return hr;
    if (!out || stage >= SAMPLER_COUNT) return D3DERR_INVALIDCALL;
    *out = texture_interfaces[stage];
    if (*out) textures[stage]->add_reference();
    return D3D_OK;
}

// A null texture empties the stage. Textures of another device, and those in the system memory or
// scratch pool, are refused before anything changes, so the old binding survives a refused call.
HRESULT DeviceImpl::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    HRESULT hr = enter_call(D3DCall::SetTexture);
    if (FAILED(hr)) return hr;
    if (stage >= SAMPLER_COUNT) return D3DERR_INVALIDCALL;
    ResourceCore* core = texture ? ResourceCore::of(texture) : nullptr;
    if (texture && (!core || core->device != this)) return D3DERR_INVALIDCALL;
    if (core && (core->pool == D3DPOOL_SYSTEMMEM || core->pool == D3DPOOL_SCRATCH)) return D3DERR_INVALIDCALL;
    // The core carries the binding and the interface pointer is what GetTexture returns; the two
    // must be written together.
    textures[stage].set(core);
    texture_interfaces[stage] = texture;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    HRESULT hr = enter_call(D3DCall::GetTextureStageState);
    if (FAILED(hr)) return hr;
    if (!value || stage >= STAGE_COUNT || type == 0 || type >= STAGE_STATE_SLOTS) return D3DERR_INVALIDCALL;
    *value = stage_states[stage][type];
    return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // The common call in one piece, counted as the recorder counts it;
    // anything to record by value, fail or refuse goes the full way.
    if (!call_book.quiet() || stage >= STAGE_COUNT || type == 0 || type >= STAGE_STATE_SLOTS)
        return set_stage_state_noted(stage, type, value);
    // Counted by hand as in SetRenderState, here per stage and state.
    ++call_book.calls[static_cast<std::size_t>(D3DCall::SetTextureStageState)];
    ++call_book.stage_states[stage][type];
    stage_states[stage][type] = value;
    return D3D_OK;
}

// Like set_render_state_noted, it notes the value before it looks at the result or the ranges.
HRESULT DeviceImpl::set_stage_state_noted(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    HRESULT hr = enter_call(D3DCall::SetTextureStageState);
    note_stage_state(stage, type, value);
    if (FAILED(hr)) return hr;
    if (stage >= STAGE_COUNT || type == 0 || type >= STAGE_STATE_SLOTS) return D3DERR_INVALIDCALL;
    stage_states[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    HRESULT hr = enter_call(D3DCall::GetSamplerState);
    if (FAILED(hr)) return hr;
    if (!value || sampler >= SAMPLER_COUNT || type == 0 || type >= SAMPLER_STATE_SLOTS) return D3DERR_INVALIDCALL;
    *value = sampler_states[sampler][type];
    return D3D_OK;
}

// Type 0 is refused because the sampler state types start at 1, which leaves the first column of
// the table unused.
HRESULT DeviceImpl::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    // The common call in one piece, counted as the recorder counts it;
    // anything to record by value, fail or refuse goes the full way.
    if (!call_book.quiet() || sampler >= SAMPLER_COUNT || type == 0 || type >= SAMPLER_STATE_SLOTS)
        return set_sampler_state_noted(sampler, type, value);
    ++call_book.calls[static_cast<std::size_t>(D3DCall::SetSamplerState)];
    ++call_book.sampler_states[sampler][type];
    sampler_states[sampler][type] = value;
    return D3D_OK;
}

// The full path for samplers, with the same order as the other two: enter, note, then refuse or
// store.
HRESULT DeviceImpl::set_sampler_state_noted(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    HRESULT hr = enter_call(D3DCall::SetSamplerState);
    note_sampler_state(sampler, type, value);
    if (FAILED(hr)) return hr;
    if (sampler >= SAMPLER_COUNT || type == 0 || type >= SAMPLER_STATE_SLOTS) return D3DERR_INVALIDCALL;
    sampler_states[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    HRESULT hr = enter_call(D3DCall::CreateVertexDeclaration);
    // Cleared before any check, so the caller does not keep an old pointer after a failed call.
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    VertexLayout layout;
    if (!out || !decode_declaration(elements, &layout)) return D3DERR_INVALIDCALL;
    // Counts the elements before the end marker, whose Stream is 0xFF; the declaration has been
    // decoded by now. The marker is passed on as well, hence the count + 1: two elements and the
    // marker make 3.
    UINT count = 0;
    while (elements[count].Stream != 0xFF) ++count;
    *out = new DeclarationImpl(this, elements, count + 1, layout);
    return D3D_OK;
}

// Vertex format codes and declarations exclude each other, so storing one clears the other; SetFVF
// does the same from its side. A null declaration clears both.
HRESULT DeviceImpl::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
    HRESULT hr = enter_call(D3DCall::SetVertexDeclaration);
    if (FAILED(hr)) return hr;
    auto* impl = static_cast<DeclarationImpl*>(decl);
    if (impl && impl->device != this) return D3DERR_INVALIDCALL;
    declaration.set(impl);
    fvf = 0;
    return D3D_OK;
}

// Gives null, with success, while the vertex format comes from SetFVF or none is set.
HRESULT DeviceImpl::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
    HRESULT hr = enter_call(D3DCall::GetVertexDeclaration);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = declaration.get();
    if (*out) declaration->external_add();
    return D3D_OK;
}

HRESULT DeviceImpl::SetFVF(DWORD code) {
    HRESULT hr = enter_call(D3DCall::SetFVF);
    if (FAILED(hr)) return hr;
    // Most draws set a code set shortly before: each is decoded once.
    // Code 0 draws nothing (a draw refuses it), so its layout is never read.
    if (code != fvf && code != 0) {
        // Looks through the layouts decoded earlier. A hit only moves `fvf_layout` to that entry
        // and decodes nothing.
        DecodedFvf* found = nullptr;
        for (DecodedFvf& d : decoded_fvfs)
            if (d.code == code) found = &d;
        if (!found) {
            // Decoded into a local first, so a code that cannot be decoded leaves the cache and
            // the current format as they were.
            VertexLayout layout{};
            if (!decode_fvf(code, &layout)) return D3DERR_INVALIDCALL;
            // Entries are replaced in turn, wrapping to 0 after the last, however recently one was
            // used. `fvf_layout` may point at the entry overwritten here, but it is moved to the
            // new layout before the call ends, so it never describes the wrong code.
            found = &decoded_fvfs[next_decoded_fvf];
            next_decoded_fvf = (next_decoded_fvf + 1) % kDecodedFvfs;
            found->code = code;
            found->layout = layout;
        }
        fvf_layout = &found->layout;
    }
    fvf = code;
    declaration.set(nullptr);
    return D3D_OK;
}

HRESULT DeviceImpl::GetFVF(DWORD* out) {
    HRESULT hr = enter_call(D3DCall::GetFVF);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = fvf;
    return D3D_OK;
}

namespace {
// Reads a shader function of our container form (shader_program.h) from a
// buffer of `bytes`; its length comes from walking its blocks to the end token.
bool read_function(const DWORD* function, UINT bytes, DWORD kind, ShaderProgram* program) {
    // The size is rounded down to whole tokens, so 10 bytes allow 2. A count of 0 means no usable
    // function was found, and the program is then not read at all.
    const std::size_t tokens = shader_program_tokens(function, kind, bytes / sizeof(DWORD));
    return tokens != 0 && read_shader_program(function, tokens * sizeof(DWORD), kind, program);
}
}  // namespace

// Refused outright when the reported capabilities have vertex shader version 0, even if the
// function itself is well formed.
HRESULT DeviceImpl::CreateVertexShader(const DWORD* function, UINT bytes, IDirect3DVertexShader9** out) {
    HRESULT hr = enter_call(D3DCall::CreateVertexShader);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || D3DSHADER_VERSION_MAJOR(capability_set().VertexShaderVersion) == 0) return D3DERR_INVALIDCALL;
    ShaderProgram program;
    if (!read_function(function, bytes, SHADER_VERTEX_KIND, &program)) return D3DERR_INVALIDCALL;
    // Taken before the program is moved into the shader object: the order in which arguments are
    // evaluated is not fixed, so reading it inside the call could see a program already emptied.
    const auto length = static_cast<UINT>(program.tokens);
    *out = new VertexShaderImpl(this, function, length, std::move(program));
    return D3D_OK;
}

// Null unbinds the shader. One made by another device is refused and the current one stays.
HRESULT DeviceImpl::SetVertexShader(IDirect3DVertexShader9* shader) {
    HRESULT hr = enter_call(D3DCall::SetVertexShader);
    if (FAILED(hr)) return hr;
    auto* impl = static_cast<VertexShaderImpl*>(shader);
    if (impl && impl->device != this) return D3DERR_INVALIDCALL;
    vertex_shader.set(impl);
    return D3D_OK;
}

HRESULT DeviceImpl::GetVertexShader(IDirect3DVertexShader9** out) {
    HRESULT hr = enter_call(D3DCall::GetVertexShader);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = vertex_shader.get();
    if (*out) vertex_shader->external_add();
    return D3D_OK;
}

// Follows the same steps as CreateVertexShader, but tests the pixel shader version and asks for
// the pixel kind, so a vertex function is not accepted by mistake.
HRESULT DeviceImpl::CreatePixelShader(const DWORD* function, UINT bytes, IDirect3DPixelShader9** out) {
    HRESULT hr = enter_call(D3DCall::CreatePixelShader);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || D3DSHADER_VERSION_MAJOR(capability_set().PixelShaderVersion) == 0) return D3DERR_INVALIDCALL;
    ShaderProgram program;
    if (!read_function(function, bytes, SHADER_PIXEL_KIND, &program)) return D3DERR_INVALIDCALL;
    const auto length = static_cast<UINT>(program.tokens);
    *out = new PixelShaderImpl(this, function, length, std::move(program));
    return D3D_OK;
}

HRESULT DeviceImpl::SetPixelShader(IDirect3DPixelShader9* shader) {
    HRESULT hr = enter_call(D3DCall::SetPixelShader);
    if (FAILED(hr)) return hr;
    auto* impl = static_cast<PixelShaderImpl*>(shader);
    if (impl && impl->device != this) return D3DERR_INVALIDCALL;
    pixel_shader.set(impl);
    return D3D_OK;
}

HRESULT DeviceImpl::GetPixelShader(IDirect3DPixelShader9** out) {
    HRESULT hr = enter_call(D3DCall::GetPixelShader);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = pixel_shader.get();
    if (*out) pixel_shader->external_add();
    return D3D_OK;
}

namespace {
// Writes `count` whole registers of N values each, with N deduced from the array, so `count` is
// not a number of values. `start` is checked first so that `capacity - start` cannot wrap: with 16
// registers, start 14 allows 2 and refuses 3. Start 16 with count 0 passes and copies nothing.
template <class T, std::size_t N>
HRESULT set_registers(D3DCall call, T (*registers)[N], UINT capacity, UINT start, const T* data, UINT count) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) return hr;
    if (!data || start > capacity || count > capacity - start) return D3DERR_INVALIDCALL;
    // With N = 4 floats and a count of 3 this copies 48 bytes, and `data` must hold that many.
    std::memcpy(registers[start], data, sizeof(T) * N * count);
    return D3D_OK;
}

// The mirror of set_registers with the same limits; `data` must have room for N * count values.
template <class T, std::size_t N>
HRESULT get_registers(D3DCall call, T (*registers)[N], UINT capacity, UINT start, T* data, UINT count) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) return hr;
    if (!data || start > capacity || count > capacity - start) return D3DERR_INVALIDCALL;
    std::memcpy(data, registers[start], sizeof(T) * N * count);
    return D3D_OK;
}

// Boolean registers hold a single BOOL each, so they are a flat array and do not fit the template
// above. The same range check applies, with 16 registers.
HRESULT set_bools(D3DCall call, BOOL* registers, UINT start, const BOOL* data, UINT count) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) return hr;
    if (!data || start > 16 || count > 16 - start) return D3DERR_INVALIDCALL;
    std::memcpy(registers + start, data, sizeof(BOOL) * count);
    return D3D_OK;
}

HRESULT get_bools(D3DCall call, const BOOL* registers, UINT start, BOOL* data, UINT count) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) return hr;
    if (!data || start > 16 || count > 16 - start) return D3DERR_INVALIDCALL;
    std::memcpy(data, registers + start, sizeof(BOOL) * count);
    return D3D_OK;
}
}  // namespace

HRESULT DeviceImpl::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    return set_registers(D3DCall::SetVertexShaderConstantF, vs_float, VS_FLOAT_CONSTANTS, start, data, count);
}
HRESULT DeviceImpl::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    return get_registers(D3DCall::GetVertexShaderConstantF, vs_float, VS_FLOAT_CONSTANTS, start, data, count);
}
HRESULT DeviceImpl::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    return set_registers(D3DCall::SetVertexShaderConstantI, vs_int, 16, start, data, count);
}
HRESULT DeviceImpl::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
    return get_registers(D3DCall::GetVertexShaderConstantI, vs_int, 16, start, data, count);
}
HRESULT DeviceImpl::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
    return set_bools(D3DCall::SetVertexShaderConstantB, vs_bool, start, data, count);
}
HRESULT DeviceImpl::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
    return get_bools(D3DCall::GetVertexShaderConstantB, vs_bool, start, data, count);
}
// Pixel constants live in arrays of their own with their own limit, so writing register 0 here
// leaves the vertex shader's register 0 alone.
HRESULT DeviceImpl::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    return set_registers(D3DCall::SetPixelShaderConstantF, ps_float, PS_FLOAT_CONSTANTS, start, data, count);
}
HRESULT DeviceImpl::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    return get_registers(D3DCall::GetPixelShaderConstantF, ps_float, PS_FLOAT_CONSTANTS, start, data, count);
}
HRESULT DeviceImpl::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    return set_registers(D3DCall::SetPixelShaderConstantI, ps_int, 16, start, data, count);
}
HRESULT DeviceImpl::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
    return get_registers(D3DCall::GetPixelShaderConstantI, ps_int, 16, start, data, count);
}
HRESULT DeviceImpl::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
    return set_bools(D3DCall::SetPixelShaderConstantB, ps_bool, start, data, count);
}
HRESULT DeviceImpl::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
    return get_bools(D3DCall::GetPixelShaderConstantB, ps_bool, start, data, count);
}

HRESULT DeviceImpl::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    HRESULT hr = enter_call(D3DCall::SetStreamSource);
    if (FAILED(hr)) return hr;
    // The stride is checked even when the buffer is null, so unbinding with too large a stride is
    // refused.
    if (stream >= STREAM_COUNT || stride > capability_set().MaxStreamStride) return D3DERR_INVALIDCALL;
    // Every vertex buffer is this layer's own (the interface's one, final
    // implementation), and a mesh binds its buffers on every draw.
    auto* impl = static_cast<VertexBufferImpl*>(buffer);
    // An offset equal to the buffer's size is accepted, though no byte is left to read from there;
    // one past it is refused.
    if (impl && (impl->device != this || offset > impl->buffer.bytes.size())) return D3DERR_INVALIDCALL;
    streams[stream].buffer.set(impl);
    // Without a buffer the offset and stride passed in are dropped, so an unbound stream reads
    // back as 0 and 0.
    streams[stream].offset = impl ? offset : 0;
    streams[stream].stride = impl ? stride : 0;
    return D3D_OK;
}

// All three outputs are required. A bound buffer comes back with an added reference that the
// caller must release.
HRESULT DeviceImpl::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
    HRESULT hr = enter_call(D3DCall::GetStreamSource);
    if (FAILED(hr)) return hr;
    if (stream >= STREAM_COUNT || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    const StreamBinding& s = streams[stream];
    *buffer = s.buffer.get();
    if (*buffer) s.buffer->add_reference();
    *offset = s.offset;
    *stride = s.stride;
    return D3D_OK;
}

// Null unbinds the index buffer; one that belongs to another device is refused and the current
// binding stays.
HRESULT DeviceImpl::SetIndices(IDirect3DIndexBuffer9* buffer) {
    HRESULT hr = enter_call(D3DCall::SetIndices);
    if (FAILED(hr)) return hr;
    auto* impl = static_cast<IndexBufferImpl*>(buffer);  // as in SetStreamSource
    if (impl && impl->device != this) return D3DERR_INVALIDCALL;
    indices.set(impl);
    return D3D_OK;
}

HRESULT DeviceImpl::GetIndices(IDirect3DIndexBuffer9** buffer) {
    HRESULT hr = enter_call(D3DCall::GetIndices);
    if (FAILED(hr)) return hr;
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = indices.get();
    // The reference is added only when a buffer is bound; otherwise the caller gets null and
    // success.
    if (*buffer) indices->add_reference();
    return D3D_OK;
}

}  // namespace plat
