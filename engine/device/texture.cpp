/*
 * Wraps Direct3D 9 textures of several kinds (plain images, cube maps, bump maps, render targets,
 * depth textures) behind one base class. Each derived class keeps a typed pointer, while the base
 * keeps a second counted reference to the same object together with its size, level count and
 * kind. Creating or attaching a texture goes through store_base and set_device_texture, which also
 * clear the cached alpha answers. Render targets and depth textures live in the default pool, so
 * they register a device listener that releases them on event 0 and rebuilds them on event 1 from
 * the stored size, level count and format.
 */
#include "engine/device/texture.h"

#include <cstring>

#include "engine/base/async_file.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "platform/d3dx9.h"

namespace {

// Turns the creation result into a fatal message naming the Direct3D code. The creation methods
// still return 0 after calling it, so their existing texture and fields stay untouched on that
// path.
void fatal_create(HRESULT result) {
    if (result == D3DERR_NOTAVAILABLE)
        error.fatal("Cannot create texture (D3DERR_NOTAVAILABLE)");
    else if (result == D3DERR_OUTOFVIDEOMEMORY)
        error.fatal("Cannot create texture (D3DERR_OUTOFVIDEOMEMORY)");
    else if (result == D3DERR_INVALIDCALL)
        error.fatal("Cannot create texture (D3DERR_INVALIDCALL)");
    else if (result == E_OUTOFMEMORY)
        error.fatal("Cannot create texture (E_OUTOFMEMORY)");
    else
        error.fatal("Cannot create texture");
}

bool is_dxt(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Size in bytes of one mip level. Block-compressed formats store 4x4 pixel blocks of 8 bytes
// (DXT1) or 16 bytes (the others): a 256x256 DXT1 level is 64 * 64 * 8 = 32768 bytes. The minimum
// of one block per axis keeps the smallest levels from counting as zero, so a 2x2 DXT1 level is 8
// bytes.
u32 level_bytes(const D3DSURFACE_DESC& d) {
    if (is_dxt(d.Format)) {
        u32 bw = d.Width / 4 ? d.Width / 4 : 1;
        u32 bh = d.Height / 4 ? d.Height / 4 : 1;
        return bw * bh * (d.Format == D3DFMT_DXT1 ? 8 : 16);
    }
    return d.Width * d.Height * format_bytes_per_pixel(d.Format);
}

bool format_without_alpha(D3DFORMAT f) {
    return f == D3DFMT_R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
           f == D3DFMT_R3G3B2 || f == D3DFMT_X4R4G4B4 || f == D3DFMT_P8;
}

// Stores a typed texture's base interface; the query's reference is dropped.
template <class T>
void store_base(TextureBase* t, T* typed, i32 width, i32 height, u32 levels, u32 kind) {
    IDirect3DBaseTexture9* base = nullptr;
    if (typed->QueryInterface(&base) != D3D_OK || !base) return;
    t->set_device_texture(base, width, height, levels, kind);
    base->Release();
}

// Shares a texture: the field takes its own reference and the caller keeps the one it had. The new
// object is referenced before the old one is released, so assigning the pointer already held
// cannot destroy it midway. A null texture just empties the field.
template <class T>
void replace_typed(T*& field, T* texture) {
    if (texture) texture->AddRef();
    if (field) field->Release();
    field = texture;
}

// Common body of the attach methods. It takes a shared reference and reads size and level count
// from the texture itself instead of from the caller. The texture must not be null, because it is
// dereferenced right after being stored.
template <class T>
void adopt(TextureBase* t, T*& field, T* texture, u32 kind) {
    replace_typed(field, texture);
    D3DSURFACE_DESC desc;
    if (texture->GetLevelDesc(0, &desc) != D3D_OK) error.fatal("Cannot read texture surface desc");
    store_base(t, texture, i32(desc.Width), i32(desc.Height), texture->GetLevelCount(), kind);
}

// Gives up one reference and nulls the pointer, so a second call on the same field does nothing.
template <class T>
void drop(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- base

TextureBase::~TextureBase() { release_base(); }

// Deletes the pending load request, which this object owns, and then the base reference. The
// derived destructors have already released their typed reference by the time the base destructor
// gets here.
void TextureBase::release_base() {
    if (load_request) {
        mem_delete(load_request);
        load_request = nullptr;
    }
    drop(device_texture);
}

u32 TextureBase::memory_size() { return 0; }
i32 TextureBase::has_translucent_alpha() { return translucency; }
i32 TextureBase::alpha_bits() { return 8; }

// Central point where a new device object is recorded. It adds its own reference, so the caller
// remains responsible for the one it passed in.
void TextureBase::set_device_texture(IDirect3DBaseTexture9* texture, i32 width_, i32 height_, u32 levels, u32 kind) {
    replace_typed(device_texture, texture);
    width = width_;
    height = height_;
    level_count = levels;
    kind_code = kind;
    // -1 means "not worked out yet"; both answers belong to the previous texture and have to be
    // computed again for the new one.
    translucency = -1;
    alpha_bit_count = -1;
}

// Having a device texture is not enough while a load request exists: the request must also have
// finished without error. A failed load therefore keeps the texture unready for as long as that
// request is attached.
bool TextureBase::is_ready() const {
    if (!device_texture) return false;
    return !load_request || (load_request->is_done() && load_request->error == AsyncFile::ERROR_NONE);
}

bool TextureBase::is_loading() const { return load_request && !load_request->is_done(); }

void TextureBase::set_name(const char* new_name) {
    if (!new_name) new_name = "";
    // The owner is told before the name buffer changes, so during the call this object still
    // carries its old name.
    if (owner) owner->rename(this, new_name);
    std::strncpy(name, new_name, kNameMax);
    // strncpy writes no terminator when the new name has kNameMax or more characters, so the last
    // slot is set explicitly. Longer names are cut to kNameMax characters.
    name[kNameMax] = 0;
}

// Raises the priority of a pending request and returns that priority, or returns 0 and changes
// nothing when there is no request.
i32 TextureBase::make_urgent(i32 priority) {
    if (!load_request) return 0;
    urgent_countdown = 2;
    load_request->set_priority(priority);
    return priority;
}

// Adds up all mip levels of a two-dimensional texture. A level whose description cannot be read
// counts as zero, and so does a null texture.
u32 TextureBase::plain_memory_size(IDirect3DTexture9* texture) {
    if (!texture) return 0;
    u32 total = 0;
    for (u32 level = 0, n = texture->GetLevelCount(); level < n; level++) {
        D3DSURFACE_DESC d;
        if (texture->GetLevelDesc(level, &d) == D3D_OK) total += level_bytes(d);
    }
    return total;
}

// Finds out whether any pixel of the top level is noticeably transparent, and caches the answer in
// translucency: 1 for yes, 0 for no, -2 when it cannot be determined. The scan locks the texture
// and may visit each pixel, so it runs once per texture; set_device_texture resets the cache.
i32 TextureBase::plain_translucency(IDirect3DTexture9* texture) {
    if (translucency != -1) return translucency;
    // Returned without caching, so a later call can still get the real answer once loading has
    // ended.
    if (is_loading()) return -1;
    D3DSURFACE_DESC d;
    if (!is_ready() || !texture || texture->GetLevelDesc(0, &d) != D3D_OK) return translucency = -2;
    if (format_without_alpha(d.Format)) return translucency = 0;
    i32 bpp;
    switch (d.Format) {
    case D3DFMT_A8R8G8B8: bpp = 4; break;
    case D3DFMT_A8: bpp = 1; break;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8: bpp = 2; break;
    default: return translucency = -2;
    }
    D3DLOCKED_RECT lr;
    if (texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK || !lr.pBits) return translucency = -2;
    i32 answer = 0;
    for (u32 y = 0; y < d.Height && !answer; y++) {
        // Rows are stepped by the locked pitch, which can be larger than the width times the pixel
        // size.
        const u8* row = static_cast<const u8*>(lr.pBits) + size_t(y) * size_t(lr.Pitch);
        for (u32 x = 0; x < d.Width; x++) {
            const u8* p = row + size_t(x) * size_t(bpp);
            bool translucent;
            switch (d.Format) {
            // Eight-bit alpha counts as translucent only below 252, so 252 to 255 pass as opaque.
            // Pixels are little-endian, which puts alpha in the highest byte: p[3] for four-byte
            // pixels, p[1] for two-byte ones.
            case D3DFMT_A8R8G8B8: translucent = p[3] < 252; break;
            case D3DFMT_A8: translucent = p[0] < 252; break;
            // Alpha is the top four bits of the high byte; anything below the maximum of 15 is
            // translucent. For p[1] = 0xE7 the value is 14, which counts.
            case D3DFMT_A4R4G4B4: translucent = (p[1] >> 4) < 15; break;
            case D3DFMT_A1R5G5B5: translucent = !(p[1] & 0x80); break;
            default: translucent = p[1] < 252; break;  // A8R3G3B2, A8P8: the high byte
            }
            if (translucent) {
                answer = 1;
                // Leaves only the current row; the outer loop then stops because answer is set.
                // Control still reaches UnlockRect, which a return from here would skip.
                break;
            }
        }
    }
    texture->UnlockRect(0);
    return translucency = answer;
}

// Maps the top level's format to its number of alpha bits and caches the result. As with
// translucency, -1 during loading is not cached, while -2 is stored when the texture is not ready
// or its description could not be read.
i32 TextureBase::alpha_bits_from(bool has_desc, const D3DSURFACE_DESC& d) {
    if (alpha_bit_count != -1) return alpha_bit_count;
    if (is_loading()) return -1;
    if (!is_ready() || !has_desc) return alpha_bit_count = -2;
    switch (d.Format) {
    case D3DFMT_DXT1:
    case D3DFMT_A1R5G5B5: return alpha_bit_count = 1;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_A4R4G4B4: return alpha_bit_count = 4;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8: return alpha_bit_count = 8;
    default: break;
    }
    if (format_without_alpha(d.Format)) return alpha_bit_count = 0;
    return -1;
}

// Each class has its own typed texture pointer that the base cannot reach, so this generates the
// same override for each of them. The description is fetched only while nothing is cached;
// otherwise alpha_bits_from returns the cached value before looking at it.
#define TEXTURE_ALPHA_BITS(Class)                                                              \
    i32 Class::alpha_bits() {                                                                  \
        D3DSURFACE_DESC d{};                                                                   \
        bool has = alpha_bit_count == -1 && texture && texture->GetLevelDesc(0, &d) == D3D_OK; \
        return alpha_bits_from(has, d);                                                        \
    }
TEXTURE_ALPHA_BITS(Texture2DImage)
TEXTURE_ALPHA_BITS(TextureCube)
TEXTURE_ALPHA_BITS(TextureBumpEnv)
TEXTURE_ALPHA_BITS(TextureRenderTarget)
TEXTURE_ALPHA_BITS(TextureDepthStencil)
#undef TEXTURE_ALPHA_BITS

// ---------------------------------------------------------------- images

Texture2DImage::~Texture2DImage() { drop(texture); }

// The new texture is created before the old one is dropped, so a failure keeps the previous
// contents. Its creation reference passes straight to the typed field without an extra AddRef, and
// store_base adds the base class's own. Passing 0 for levels asks D3DX for a full mip chain, and
// level_count then holds that 0 as requested, not the real count.
i32 Texture2DImage::create(i32 width_, i32 height_, u32 levels, i32 pixel_kind, D3DPOOL pool) {
    IDirect3DTexture9* t = nullptr;
    HRESULT r = D3DXCreateTexture(sys3d.device, UINT(width_), UINT(height_), levels, 0,
                                  texture_kind_to_d3d_format(pixel_kind), pool, &t);
    if (r != D3D_OK || !t) {
        fatal_create(r);
        return 0;
    }
    drop(texture);
    texture = t;
    store_base(this, t, width_, height_, levels, TEXTURE_KIND_IMAGE);
    return 1;
}

void Texture2DImage::attach(IDirect3DTexture9* t, u32 kind) { adopt(this, texture, t, kind); }

// ---------------------------------------------------------------- cube maps

TextureCube::~TextureCube() { drop(texture); }

u32 TextureCube::memory_size() {
    if (!texture) return 0;
    u32 total = 0;
    for (u32 level = 0, n = texture->GetLevelCount(); level < n; level++) {
        D3DSURFACE_DESC d;
        // GetLevelDesc describes a single face, and a cube has six of equal size.
        if (texture->GetLevelDesc(level, &d) == D3D_OK) total += level_bytes(d) * 6;
    }
    return total;
}

// Cube maps report no translucency without looking at their pixels.
i32 TextureCube::has_translucent_alpha() { return translucency = 0; }

// Cube maps are made in a fixed 24-bit format without alpha, in the managed pool, so Direct3D
// restores them after a device reset and no listener is needed. The edge length is stored as both
// width and height.
i32 TextureCube::create(i32 edge, u32 levels) {
    IDirect3DCubeTexture9* t = nullptr;
    HRESULT r = D3DXCreateCubeTexture(sys3d.device, UINT(edge), levels, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &t);
    if (r != D3D_OK || !t) {
        fatal_create(r);
        return 0;
    }
    drop(texture);
    texture = t;
    store_base(this, t, edge, edge, levels, TEXTURE_KIND_CUBE);
    return 1;
}

void TextureCube::attach(IDirect3DCubeTexture9* t, u32 kind) { adopt(this, texture, t, kind); }

// ---------------------------------------------------------------- bump-environment maps

TextureBumpEnv::~TextureBumpEnv() { drop(texture); }

i32 TextureBumpEnv::create(i32 width_, i32 height_, u32 levels, i32 pixel_kind) {
    IDirect3DTexture9* t = nullptr;
    HRESULT r = D3DXCreateTexture(sys3d.device, UINT(width_), UINT(height_), levels, 0,
                                  texture_kind_to_d3d_format(pixel_kind), D3DPOOL_MANAGED, &t);
    if (r != D3D_OK || !t) {
        fatal_create(r);
        return 0;
    }
    drop(texture);
    texture = t;
    store_base(this, t, width_, height_, levels, TEXTURE_KIND_BUMP_EMPTY);
    return 1;
}

void TextureBumpEnv::attach(IDirect3DTexture9* t, u32 kind) { adopt(this, texture, t, kind); }

// Builds a new V8U8 texture holding, per pixel, the horizontal and vertical slope of the source
// heights. Returns null if the source is null or unreadable or creation fails. Otherwise the
// caller owns the single reference returned; the source is only read and keeps its reference
// count.
IDirect3DTexture9* TextureBumpEnv::build_from_height_map(IDirect3DTexture9* source) {
    D3DSURFACE_DESC d0;
    if (!source || source->GetLevelDesc(0, &d0) != D3D_OK) return nullptr;
    u32 levels = source->GetLevelCount();
    IDirect3DTexture9* target = nullptr;
    if (D3DXCreateTexture(sys3d.device, d0.Width, d0.Height, levels, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &target) !=
            D3D_OK ||
        !target)
        return nullptr;
    for (u32 level = 0; level < levels; level++) {
        D3DSURFACE_DESC d;
        if (source->GetLevelDesc(level, &d) != D3D_OK) continue;
        // Block-compressed heights cannot be read per pixel: such a level stays flat.
        u32 bpp = is_dxt(d.Format) ? 0 : format_bytes_per_pixel(d.Format);
        if (bpp == 0 || d.Width == 0 || d.Height == 0) continue;
        D3DLOCKED_RECT src, dst;
        if (source->LockRect(level, &src, nullptr, D3DLOCK_READONLY) != D3D_OK) continue;
        if (target->LockRect(level, &dst, nullptr, 0) != D3D_OK) {
            // Undoes the source lock taken just above, since the skipped level never reaches the
            // unlock calls at the end of the loop.
            source->UnlockRect(level);
            continue;
        }
        // Slopes are amplified more on smaller levels: the factor is 0.7 at level 0, 1.2 at level
        // 1 and 1.7 at level 2.
        const double scale = 0.7 + 0.5 * level;
        const u8* sb = static_cast<const u8*>(src.pBits);
        u8* db = static_cast<u8*>(dst.pBits);
        // The height is the first byte of the pixel, whatever the format; for A8R8G8B8 that is the
        // blue channel.
        auto height_at = [&](u32 x, u32 y) { return i32(sb[size_t(y) * size_t(src.Pitch) + size_t(x) * bpp]); };
        for (u32 y = 0; y < d.Height; y++) {
            // Neighbours wrap around the edges, so a tiling height map gives a seamless result. On
            // a level one pixel high both neighbours are row 0, which makes the vertical slope
            // zero.
            u32 up_row = y == 0 ? d.Height - 1 : y - 1;
            u32 down_row = y + 1 == d.Height ? 0 : y + 1;
            for (u32 x = 0; x < d.Width; x++) {
                u32 left_col = x == 0 ? d.Width - 1 : x - 1;
                u32 right_col = x + 1 == d.Width ? 0 : x + 1;
                // Positive when the left neighbour is higher than the right one. With left 20 and
                // right 35 at level 0, -15 * 0.7 = -10.5 is truncated to -10 and stored as byte
                // 246, which V8U8 reads back as the signed value -10.
                i32 u = i32((height_at(left_col, y) - height_at(right_col, y)) * scale);
                i32 v = i32((height_at(x, up_row) - height_at(x, down_row)) * scale);
                u8* p = db + size_t(y) * size_t(dst.Pitch) + size_t(x) * 2;
                // V8U8 keeps U in the low byte and V in the high byte.
                p[0] = u8(u);
                p[1] = u8(v);
            }
        }
        target->UnlockRect(level);
        source->UnlockRect(level);
    }
    return target;
}

// ---------------------------------------------------------------- render targets

TextureRenderTarget::~TextureRenderTarget() {
    drop(texture);
    // The listener holds a raw pointer to this object, so it must be removed before the memory
    // goes away, or the next device event would reach a destroyed texture.
    if (listener.owner) {
        sys3d.remove_device_listener(&listener);
        listener.reset();
    }
}

// Code 0 follows the current back buffer format, while codes 1 to 10 are fixed. Code 4 is the only
// depth format here, which is why create handles it separately.
D3DFORMAT TextureRenderTarget::format_of_code(i32 code) {
    switch (code) {
    case 0: return sys3d.present_params.BackBufferFormat;
    case 1: return D3DFMT_A8R8G8B8;
    case 2: return D3DFMT_R16F;
    case 3: return D3DFMT_R32F;
    case 4: return D3DFMT_D24X8;
    case 5: return D3DFMT_A16B16G16R16F;
    case 6: return D3DFMT_A32B32G32R32F;
    case 7: return D3DFMT_G16R16F;
    case 8: return D3DFMT_G32R32F;
    case 9: return D3DFMT_A8;
    case 10: return D3DFMT_G16R16;
    default: return D3DFMT_UNKNOWN;
    }
}

// Reverse lookup that starts at 1, so a fixed code wins even if the back buffer has the same
// format. The result 0 covers formats not in the table, for example D3DFMT_X8R8G8B8.
i32 TextureRenderTarget::format_code(D3DFORMAT f) {
    for (i32 code = 1; code <= 10; code++)
        if (format_of_code(code) == f) return code;
    return 0;
}

// The listener is bound to this object's address, so the object must not move in memory once
// registered. Binding happens only while the listener has no owner; later create or attach calls
// reuse it.
void TextureRenderTarget::register_listener() {
    if (!listener.owner) listener.init(&TextureRenderTarget::on_device_event, this, 0);
    sys3d.add_device_listener(&listener);
}

i32 TextureRenderTarget::create(i32 width_, i32 height_, u32 levels, i32 code) {
    if (code < 0 || code > 10) return 0;
    D3DFORMAT f = format_of_code(code);
    IDirect3DTexture9* t = nullptr;
    // Depth needs depth-stencil usage instead of render-target usage, and gets a single level. A
    // failure here returns 0 without a fatal error, so callers can test for missing support.
    if (code == 4) {
        if (sys3d.device->CreateTexture(UINT(width_), UINT(height_), 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8,
                                        D3DPOOL_DEFAULT, &t) != D3D_OK ||
            !t)
            return 0;
    } else {
        HRESULT r = D3DXCreateTexture(sys3d.device, UINT(width_), UINT(height_), levels, D3DUSAGE_RENDERTARGET, f,
                                      D3DPOOL_DEFAULT, &t);
        if (r != D3D_OK || !t) {
            fatal_create(r);
            return 0;
        }
    }
    // Stores the resolved format rather than the code, because restore has only this field to tell
    // it what to recreate.
    format = i32(f);
    drop(texture);
    texture = t;
    store_base(this, t, width_, height_, levels, TEXTURE_KIND_RENDER_TARGET);
    register_listener();
    return 1;
}

// Recreates the texture from the stored width, height, level count and format. A colour target is
// then cleared to opaque black, since a new default-pool texture has undefined contents.
void TextureRenderTarget::restore() {
    IDirect3DTexture9* t = nullptr;
    if (D3DFORMAT(format) == D3DFMT_D24X8) {
        // A depth texture made through the render-target path comes back as
        // a depth texture (a colour target of a depth format cannot exist);
        // like its creation, a failure leaves it without a texture.
        if (sys3d.device->CreateTexture(UINT(width), UINT(height), 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8,
                                        D3DPOOL_DEFAULT, &t) != D3D_OK ||
            !t)
            return;
        drop(texture);
        texture = t;
        store_base(this, t, width, height, level_count, TEXTURE_KIND_RENDER_TARGET);
        return;
    }
    HRESULT r = D3DXCreateTexture(sys3d.device, UINT(width), UINT(height), level_count, D3DUSAGE_RENDERTARGET,
                                  D3DFORMAT(format), D3DPOOL_DEFAULT, &t);
    if (r != D3D_OK || !t) {
        fatal_create(r);
        return;
    }
    drop(texture);
    texture = t;
    store_base(this, t, width, height, level_count, TEXTURE_KIND_RENDER_TARGET);

    IDirect3DDevice9* dev = sys3d.device;
    IDirect3DSurface9* old_target = nullptr;
    IDirect3DSurface9* old_depth = nullptr;
    IDirect3DSurface9* level0 = nullptr;
    // Both getters add a reference to what they return, which the drops at the end give back.
    dev->GetRenderTarget(0, &old_target);
    dev->GetDepthStencilSurface(&old_depth);
    // The bound depth surface is detached first because it may be smaller than the texture or
    // otherwise not match it as a render target; the clear touches colour only.
    dev->SetDepthStencilSurface(nullptr);
    if (t->GetSurfaceLevel(0, &level0) == D3D_OK && level0) {
        dev->SetRenderTarget(0, level0);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    if (old_target) dev->SetRenderTarget(0, old_target);
    // A null old_depth is valid and leaves no depth surface bound, just as before.
    dev->SetDepthStencilSurface(old_depth);
    drop(old_target);
    drop(old_depth);
    drop(level0);
}

// The format is taken from the texture itself so that restore can later build an equivalent one;
// the texture must not be null.
void TextureRenderTarget::attach(IDirect3DTexture9* t, u32 kind) {
    adopt(this, texture, t, kind);
    D3DSURFACE_DESC d;
    if (t->GetLevelDesc(0, &d) == D3D_OK) format = i32(d.Format);
    register_listener();
}

// Direct3D cannot reset a device while default-pool resources are still referenced, so event 0 has
// to drop both the typed and the base reference. Size, level count and format survive it, and
// event 1 rebuilds from them. Other events are ignored.
void TextureRenderTarget::on_device_event(void* user, i32 event, u32) {
    TextureRenderTarget* t = static_cast<TextureRenderTarget*>(user);
    if (event == 0) {
        drop(t->texture);
        drop(t->device_texture);
    } else if (event == 1) {
        t->restore();
    }
}

// ---------------------------------------------------------------- depth textures

TextureDepthStencil::~TextureDepthStencil() {
    drop(texture);
    if (listener.owner) {
        sys3d.remove_device_listener(&listener);
        listener.reset();
    }
}

void TextureDepthStencil::register_listener() {
    if (!listener.owner) listener.init(&TextureDepthStencil::on_device_event, this, 0);
    sys3d.add_device_listener(&listener);
}

i32 TextureDepthStencil::create(i32 width_, i32 height_, u32 levels, D3DFORMAT f) {
    // An unknown format means the engine's current depth format. It is resolved before being
    // stored, so restore reuses the concrete format even if the engine's choice changes later.
    if (f == D3DFMT_UNKNOWN) f = sys3d.depth_format;
    IDirect3DTexture9* t = nullptr;
    if (D3DXCreateTexture(sys3d.device, UINT(width_), UINT(height_), levels, D3DUSAGE_DEPTHSTENCIL, f, D3DPOOL_DEFAULT,
                          &t) != D3D_OK ||
        !t) {
        error.fatal("Cannot create texture");
        return 0;
    }
    format = i32(f);
    drop(texture);
    texture = t;
    store_base(this, t, width_, height_, levels, TEXTURE_KIND_DEPTH);
    register_listener();
    return 1;
}

i32 TextureDepthStencil::create_by_code(i32 width_, i32 height_, u32 levels, i32 code) {
    if (code < 0 || code > 10) {
        error.fatal("Unknown depth texture format");
        return 0;
    }
    // Code 0 is handled here because format_of_code would return the back buffer's colour format
    // for it, which cannot serve as a depth texture.
    D3DFORMAT f = code == 0 ? sys3d.depth_format : TextureRenderTarget::format_of_code(code);
    return create(width_, height_, levels, f);
}

// Unlike the render-target version, it does not clear the new texture, so its depth values are
// undefined until something is drawn or cleared into it.
void TextureDepthStencil::restore() {
    IDirect3DTexture9* t = nullptr;
    if (D3DXCreateTexture(sys3d.device, UINT(width), UINT(height), level_count, D3DUSAGE_DEPTHSTENCIL,
                          D3DFORMAT(format), D3DPOOL_DEFAULT, &t) != D3D_OK ||
        !t) {
        error.fatal("Cannot create texture");
        return;
    }
    drop(texture);
    texture = t;
    store_base(this, t, width, height, level_count, TEXTURE_KIND_DEPTH);
}

void TextureDepthStencil::attach(IDirect3DTexture9* t, u32 kind) {
    adopt(this, texture, t, kind);
    D3DSURFACE_DESC d;
    if (t->GetLevelDesc(0, &d) == D3D_OK) format = i32(d.Format);
    register_listener();
}

// Same contract as for render targets: both references go on event 0, and event 1 recreates the
// texture from the fields that were kept.
void TextureDepthStencil::on_device_event(void* user, i32 event, u32) {
    TextureDepthStencil* t = static_cast<TextureDepthStencil*>(user);
    if (event == 0) {
        drop(t->texture);
        drop(t->device_texture);
    } else if (event == 1) {
        t->restore();
    }
}
