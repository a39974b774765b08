// The shadow-map setup's choice of mode, size and textures by what the
// device can render into, and the effect holder's load.
#include "engine/device/shadow_map_setup.h"

#include <cstring>

#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "platform/d3dx9effect.h"

namespace {

// The low word of a Direct3D shader version holds major and minor numbers, a byte each, so 0x0104
// is 1.4. The high word tells the shader kind and must go before versions are compared.
constexpr u32 kShaderVersionMask = 0xFFFF;
constexpr u32 kPs11 = 0x0101, kPs14 = 0x0104, kPs20 = 0x0200, kPs30 = 0x0300, kVs10 = 0x0100;
constexpr i32 kSizeBelowPs20 = 1024, kSizeBelowPs30 = 1536, kSizeFromPs30 = 2048;
constexpr const char* kFalloffTexture = "shadowmap_falloff";
constexpr i32 kImageKind = 1;
constexpr i32 kArgbPixelKind = 11;
constexpr u32 kRampMinBits = 8, kRampMaxBits = 16;
// The one effect file the holder loads.
constexpr const char* kEffectFile = "d:\\BasicHLSL.fx";

// Listed by preference: first_accepted takes the first entry the device allows, so reordering
// changes the choice.
constexpr D3DFORMAT kDepthTextureFormats[] = {
    D3DFMT_D32,          D3DFMT_D24S8, D3DFMT_D24X8,         D3DFMT_D24X4S4, D3DFMT_D16,
    D3DFMT_D16_LOCKABLE, D3DFMT_D15S1, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8,
};
constexpr D3DFORMAT kHighPrecisionFormats[] = {D3DFMT_G16R16, D3DFMT_R32F};
constexpr D3DFORMAT kColourFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
// Depth formats that can share the device's own depth-stencil surface.
constexpr D3DFORMAT kSharedDepthFormats[] = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4};

// Asks for the format as a texture, not as a plain surface, because the result has to be sampled
// later. The answer holds for the given display format.
bool accepted(D3DFORMAT display, DWORD usage, D3DFORMAT format) {
    return sys3d.d3d->CheckDeviceFormat(sys3d.adapter, sys3d.device_type, display, usage, D3DRTYPE_TEXTURE, format) ==
           D3D_OK;
}

// A depth format can be supported alone and still not work beside a given colour target, so the
// pair is asked about separately.
bool depth_matches(D3DFORMAT display, D3DFORMAT colour, D3DFORMAT depth) {
    return sys3d.d3d->CheckDepthStencilMatch(sys3d.adapter, sys3d.device_type, display, colour, depth) == D3D_OK;
}

// D3DFMT_UNKNOWN is the answer for "none"; setup() relies on it to choose between its paths.
template <size_t N>
D3DFORMAT first_accepted(D3DFORMAT display, DWORD usage, const D3DFORMAT (&formats)[N]) {
    for (D3DFORMAT f : formats)
        if (accepted(display, usage, f)) return f;
    return D3DFMT_UNKNOWN;
}

template <size_t N>
bool listed(D3DFORMAT f, const D3DFORMAT (&formats)[N]) {
    for (D3DFORMAT g : formats)
        if (g == f) return true;
    return false;
}

// Takes the pointer by reference so the field itself becomes null. That lets release() run
// repeatedly, as setup() and the destructor make it do.
void give_back(TextureBase*& texture) {
    if (texture) texture_manager.release(texture);
    texture = nullptr;
}

// GetSurfaceLevel adds a reference that passes to the caller. The cast holds only for
// two-dimensional textures, not cube or volume ones.
IDirect3DSurface9* level0(IDirect3DBaseTexture9* texture) {
    IDirect3DSurface9* surface = nullptr;
    if (!texture || static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &surface) != D3D_OK) return nullptr;
    return surface;
}

}  // namespace

void ShadowMapSetup::setup() {
    // Drops what an earlier setup made and resets mode and size, so the early returns below leave
    // a defined state.
    release();
    const u32 ps = sys3d.caps.PixelShaderVersion & kShaderVersionMask;
    const u32 vs = sys3d.caps.VertexShaderVersion & kShaderVersionMask;
    if (!sys3d.d3d || !sys3d.device || ps < kPs11 || vs < kVs10) return;
    // Pixel shader 1.4 gives 1024, 2.0 gives 1536 and 3.0 gives 2048.
    size = ps < kPs20 ? kSizeBelowPs20 : ps < kPs30 ? kSizeBelowPs30 : kSizeFromPs30;

    D3DDISPLAYMODE display{};
    sys3d.d3d->GetAdapterDisplayMode(sys3d.adapter, &display);
    D3DFORMAT colour = D3DFMT_UNKNOWN;
    // A depth format that can be a texture is the best case, since the depth buffer can then be
    // sampled itself.
    D3DFORMAT own_depth = first_accepted(display.Format, D3DUSAGE_DEPTHSTENCIL, kDepthTextureFormats);
    if (own_depth != D3DFMT_UNKNOWN) {
        mode = SHADOW_MAP_DEPTH_TEXTURE;
        // The device layer's render texture serves as the colour target.
        if (sys3d.render_texture &&
            (sys3d.render_texture_width != u32(size) || sys3d.render_texture_height != u32(size)))
            sys3d.release_render_texture();
        if (!sys3d.render_texture) sys3d.create_render_texture(u32(size), u32(size));
    } else {
        // Without depth textures the map is a colour target, which is used only from pixel shader
        // 1.4 on. A return here leaves mode at none although size is already set.
        if (ps < kPs14) return;
        colour = first_accepted(display.Format, D3DUSAGE_RENDERTARGET, kHighPrecisionFormats);
        if (colour != D3DFMT_UNKNOWN) {
            mode = SHADOW_MAP_HIGH_PRECISION;
        } else {
            colour = first_accepted(display.Format, D3DUSAGE_RENDERTARGET, kColourFormats);
            if (colour == D3DFMT_UNKNOWN) return;
            mode = SHADOW_MAP_COLOUR_RAMP;
        }
        // own_depth is still unknown at this point. The call fills it only when a depth texture of
        // our own is needed, and leaves it alone when the device layer's surface will do.
        if (!choose_depth_buffer(display.Format, colour, &own_depth)) {
            mode = SHADOW_MAP_NONE;
            return;
        }
    }

    // The field is set only after create succeeds; otherwise the new object goes straight back to
    // the manager and the field stays null.
    if (mode != SHADOW_MAP_DEPTH_TEXTURE) {
        TextureRenderTarget* target = texture_manager.create_render_target();
        if (target && target->create(size, size, 1, TextureRenderTarget::format_code(colour)))
            colour_target = target;
        else if (target)
            texture_manager.release(target);
    }
    // Skipped when the depth surface is shared with the device layer, which leaves depth_texture
    // null for depth_surface() to notice.
    if (own_depth != D3DFMT_UNKNOWN) {
        TextureDepthStencil* depth = texture_manager.create_depth_stencil();
        if (depth && depth->create(size, size, 1, own_depth))
            depth_texture = depth;
        else if (depth)
            texture_manager.release(depth);
    }
    falloff_texture = texture_manager.load(kFalloffTexture, kImageKind, false, false);
    // This is a second pointer to a texture another field already holds. It takes its own
    // reference because release() gives both fields back.
    shadow_texture = mode == SHADOW_MAP_DEPTH_TEXTURE ? depth_texture : colour_target;
    if (shadow_texture) texture_manager.add_ref(shadow_texture);
    if (mode == SHADOW_MAP_COLOUR_RAMP) create_ramp();
}

bool ShadowMapSetup::choose_depth_buffer(D3DFORMAT display, D3DFORMAT colour, D3DFORMAT* own_depth) {
    if (listed(sys3d.depth_format, kSharedDepthFormats) &&
        depth_matches(display, colour, sys3d.present_params.AutoDepthStencilFormat)) {
        // A larger surface is kept, because Direct3D 9 lets a depth buffer exceed its colour
        // target: one 2048 square still serves a map of 1536.
        if (sys3d.extra_depth_surface && (sys3d.extra_depth_width < u32(size) || sys3d.extra_depth_height < u32(size)))
            sys3d.release_depth_surface();
        if (!sys3d.extra_depth_surface) sys3d.create_depth_surface(u32(size), u32(size));
        return true;
    }
    // Otherwise looks for a format that works both as a texture and beside the colour target, and
    // reports it through own_depth.
    for (D3DFORMAT f : kSharedDepthFormats)
        if (accepted(display, D3DUSAGE_DEPTHSTENCIL, f) && depth_matches(display, colour, f)) {
            *own_depth = f;
            return true;
        }
    return false;
}

void ShadowMapSetup::create_ramp() {
    // As wide as the device allows textures to be, in powers of two from
    // 256 to 65536: texel i holds i / width as a 16-bit fraction in red
    // (high byte) and green (low byte).
    u32 bits = kRampMinBits;
    while (bits < kRampMaxBits && (1u << (bits + 1)) <= sys3d.caps.MaxTextureAspectRatio) ++bits;
    // A limit of 2048 ends the loop at 11 bits and a width of 2048; a limit below 512 leaves 256.
    const i32 width = i32(1u << bits);
    Texture2DImage* ramp = texture_manager.create_texture_2d();
    if (!ramp) return;
    // The ramp is not in its field yet, so release() would not find it and it must be given back
    // here.
    if (!ramp->create(width, 1, 1, kArgbPixelKind, D3DPOOL_MANAGED)) {
        texture_manager.release(ramp);
        return;
    }
    // Stored before locking, so release() gives the texture back even when the lock fails and it
    // stays unfilled.
    ramp_texture = ramp;
    D3DLOCKED_RECT locked{};
    if (ramp->texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD) != D3D_OK || !locked.pBits) return;
    auto* texels = static_cast<u32*>(locked.pBits);
    for (i32 i = 0; i < width; ++i) {
        // Scales i to 16 bits and splits it. With 11 bits, texel 1029 gives red 128 and green 160,
        // and 128 * 256 + 160 = 32928 is 1029 / 2048 of 65536. With 8 bits green is always 0.
        const u32 red = (u32(i) >> (bits - 8)) & 0xFF;
        const u32 green = (u32(i) << (16 - bits)) & 0xFF;
        texels[i] = 0xFF000000u | red << 16 | green << 8;
    }
    ramp->texture->UnlockRect(0);
}

// Gives back only this object's own references. The render texture and depth surface made through
// sys3d stay with the device layer.
void ShadowMapSetup::release() {
    give_back(shadow_texture);
    give_back(ramp_texture);
    give_back(falloff_texture);
    give_back(colour_target);
    give_back(depth_texture);
    mode = SHADOW_MAP_NONE;
    size = 0;
}

IDirect3DSurface9* ShadowMapSetup::colour_surface() const {
    if (colour_target) return level0(colour_target->device_texture);
    return level0(sys3d.render_texture);
}

IDirect3DSurface9* ShadowMapSetup::depth_surface() const {
    if (depth_texture) return level0(depth_texture->device_texture);
    // Adds a reference by hand to match the one GetSurfaceLevel adds on the other path, so the
    // caller releases the result either way.
    if (sys3d.extra_depth_surface) sys3d.extra_depth_surface->AddRef();
    return sys3d.extra_depth_surface;
}

// Unlike the two surface getters this adds no reference, so the caller must not release the
// result.
IDirect3DBaseTexture9* ShadowMapSetup::shadow_texture_device() const {
    return shadow_texture ? shadow_texture->device_texture : nullptr;
}

// ---- the effect holder --------------------------------------------------------------

i32 EffectHolder::load(const char* name) {
    // A refused call returns before the old effect is dropped, so that one stays usable.
    if (!device || !name || !name[0]) return 0;
    if (effect) effect->Release();
    effect = nullptr;
    const HRESULT result =
        D3DXCreateEffectFromFileA(device, kEffectFile, nullptr, nullptr, 0, nullptr, &effect, nullptr);
    // Failure codes are negative as i32, so they cannot be confused with 1 or with the 0 for a
    // refused call.
    return result == D3D_OK ? 1 : i32(result);
}

void EffectHolder::release() {
    // set_device() took no reference, so the pointer is only forgotten. Until it is set again,
    // load() returns 0.
    device = nullptr;
    if (effect) effect->Release();
    effect = nullptr;
}
