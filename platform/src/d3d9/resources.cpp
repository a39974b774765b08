// Reference counting, textures, surfaces, buffers, declarations and shader
// objects of the front end.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "front.h"

namespace plat {
namespace {

// Incremented before use, so the first object gets 1 and d3d_serial can answer 0 for a null
// resource.
unsigned next_serial = 0;
unsigned live_count = 0;

// Bytes a discarding surface lock leaves behind: the old contents are gone,
// and a caller that reads them sees this pattern instead of stale data.
// Buffers are not filled, but their index checks take unwritten indices
// for this pattern.
constexpr BYTE DISCARDED = 0xCD;

// A single bit outside the allowed mask fails the check. Surfaces and buffers pass different
// masks: NOOVERWRITE is accepted for buffers alone, NO_DIRTY_UPDATE for surfaces alone.
HRESULT lock_allowed_flags(DWORD flags, DWORD allowed) { return (flags & ~allowed) ? D3DERR_INVALIDCALL : D3D_OK; }

}  // namespace

// ---------------------------------------------------------------------------
// Counted

Counted::Counted() : serial_number(++next_serial) { ++live_count; }

Counted::~Counted() { --live_count; }

ULONG Counted::external_add() { return ++external; }

// Drops one application reference. A release at zero returns 0 and changes nothing, so the count
// cannot wrap around.
ULONG Counted::external_release() {
    if (external == 0) return 0;
    // The result is kept in a local because destroy_if_unused may delete this object before the
    // return.
    ULONG left = --external;
    if (left == 0) {
        // The object must outlive whatever its last release sets off.
        ++internal;
        // Runs while the extra internal reference is held. An internal add and release made by the
        // hook therefore cannot bring the count to zero halfway through.
        on_external_zero();
        --internal;
        destroy_if_unused();
    }
    return left;
}

unsigned d3d_live_objects() { return live_count; }

// ---------------------------------------------------------------------------
// Resources

ResourceCore::ResourceCore(DeviceImpl* owner, D3DPOOL resource_pool, DWORD resource_usage)
    : device(owner), pool(resource_pool), usage(resource_usage) {
    // The internal reference keeps the device alive for as long as the resource exists, even after
    // the application has released its own device references.
    device->internal_add();
    device->resources.push_back(this);
}

ResourceCore::~ResourceCore() {
    auto& list = device->resources;
    // The resource leaves the list before the device reference is given up, because that release
    // may destroy the device together with the list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    device->internal_release();
}

template <class Interface>
ULONG ResourceImpl<Interface>::AddRef() {
    enter_call(D3DCall::AddRef);
    // Goes through add_reference instead of counting here, since a surface may pass the reference
    // on to its texture or to the device.
    return add_reference();
}

template <class Interface>
ULONG ResourceImpl<Interface>::Release() {
    enter_call(D3DCall::Release);
    return release_reference();
}

template <class Interface>
HRESULT ResourceImpl<Interface>::GetDevice(IDirect3DDevice9** out) {
    HRESULT hr = enter_call(D3DCall::GetDevice);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    // The returned pointer carries an application reference that the caller has to release.
    device->external_add();
    *out = device;
    return D3D_OK;
}

template <class Interface>
DWORD ResourceImpl<Interface>::SetPriority(DWORD value) {
    enter_call(D3DCall::SetPriority);
    DWORD old = priority;
    // For pools other than managed the value is ignored, and the call still returns the current
    // priority.
    if (pool == D3DPOOL_MANAGED) priority = value;
    return old;
}

template <class Interface>
DWORD ResourceImpl<Interface>::GetPriority() {
    enter_call(D3DCall::GetPriority);
    return priority;
}

template <class Interface>
void ResourceImpl<Interface>::PreLoad() {
    enter_call(D3DCall::PreLoad);
}

template <class Interface>
D3DRESOURCETYPE ResourceImpl<Interface>::GetType() {
    enter_call(D3DCall::GetType);
    return type();
}

// The template bodies live in this source file, so each interface that uses them needs an explicit
// instantiation here for other sources to link against.
template class ResourceImpl<IDirect3DSurface9>;
template class ResourceImpl<IDirect3DTexture9>;
template class ResourceImpl<IDirect3DCubeTexture9>;
template class ResourceImpl<IDirect3DVertexBuffer9>;
template class ResourceImpl<IDirect3DIndexBuffer9>;

void d3d_set_label(IDirect3DResource9* resource, const char* label) {
    ResourceCore* core = resource ? ResourceCore::of(resource) : nullptr;
    if (!core) return;
    // Clearing the whole array and copying at most size - 1 characters keeps a terminator at the
    // end. A longer label is cut, and a null label leaves the empty string.
    std::memset(core->label, 0, sizeof core->label);
    if (label) std::strncpy(core->label, label, sizeof core->label - 1);
}

// The pointer leads into the resource itself, so it is valid no longer than the resource, and a
// later d3d_set_label changes the text behind it.
const char* d3d_label(IDirect3DResource9* resource) {
    ResourceCore* core = resource ? ResourceCore::of(resource) : nullptr;
    return core ? core->label : "";
}

unsigned d3d_serial(IDirect3DResource9* resource) {
    ResourceCore* core = resource ? ResourceCore::of(resource) : nullptr;
    return core ? core->serial() : 0;
}

// ---------------------------------------------------------------------------
// Surfaces

SurfaceImpl::SurfaceImpl(DeviceImpl* owner_device, D3DFORMAT surface_format, UINT w, UINT h, D3DPOOL surface_pool,
                         DWORD surface_usage, D3DMULTISAMPLE_TYPE ms, DWORD ms_quality, Owner kind,
                         Counted* container_object, IDirect3DBaseTexture9* texture)
    : ResourceImpl(owner_device, surface_pool, surface_usage),
      format(surface_format),
      width(w),
      height(h),
      multisample(ms),
      quality(ms_quality),
      owner(kind),
      container(container_object),
      container_texture(texture) {
    const FormatInfo* info = format_info(format);
    // Zero marks formats without a plain pixel size, block-compressed or unknown.
    // PendingFills::add ignores surfaces with this value, and lock computes block offsets from the
    // format's own block size.
    bytes_per_pixel = (info && !info->block) ? info->bytes : 0;
    pitch = format_pitch(format, width);
    // The rows come from format_rows and not from the height, because a block-compressed format
    // stores several pixel lines in one row of blocks.
    bytes.resize(static_cast<std::size_t>(pitch) * format_rows(format, height));
    if (owner == Owner::SwapChain) external = 0;  // the device owns it; the application borrows
}

SurfaceImpl::~SurfaceImpl() = default;

// Where a reference is counted depends on the owner. A texture level counts on its container, so
// holding one level keeps the whole texture alive. A swap chain surface counts on the device and
// in swap_chain_refs, and a standalone surface counts on itself.
ULONG SurfaceImpl::add_reference() {
    if (owner == Owner::Level) return container->external_add();
    if (owner == Owner::SwapChain) {
        device->external_add();
        return ++swap_chain_refs;
    }
    return external_add();
}

ULONG SurfaceImpl::release_reference() {
    if (owner == Owner::Level) return container->external_release();
    if (owner == Owner::SwapChain) {
        // Without this check a surplus release would take away a device reference that this
        // surface had not added.
        if (swap_chain_refs == 0) return 0;
        // The surface's own count is lowered and saved first, since releasing the device may set
        // off its teardown.
        ULONG left = --swap_chain_refs;
        device->external_release();
        return left;
    }
    return external_release();
}

// Internal references follow the same owner: a level forwards them to its texture and a standalone
// surface counts its own. For a swap chain surface the call does nothing, as its lifetime is the
// device's business.
void SurfaceImpl::internal_add() {
    if (owner == Owner::Level) container->internal_add();
    if (owner == Owner::Standalone) Counted::internal_add();
}

void SurfaceImpl::internal_release() {
    if (owner == Owner::Level) container->internal_release();
    if (owner == Owner::Standalone) Counted::internal_release();
}

// A swap chain surface blocks a reset while the application holds it, and a standalone one does so
// when it lives in the default pool and is still referenced. Surfaces in the other pools do not
// stand in the way.
bool SurfaceImpl::blocks_reset() const {
    if (owner == Owner::Level) return false;  // its texture decides
    if (owner == Owner::SwapChain) return swap_chain_refs > 0;
    return pool == D3DPOOL_DEFAULT && external > 0;
}

HRESULT SurfaceImpl::GetContainer(IDirect3DBaseTexture9** texture) {
    HRESULT hr = enter_call(D3DCall::Surface_GetContainer);
    if (FAILED(hr)) return hr;
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Standalone and swap chain surfaces have no texture to hand out. The output is already null
    // at this point.
    if (owner != Owner::Level) return E_NOINTERFACE;
    // A level shares its texture's count, so the reference for the returned interface is taken
    // there.
    container->external_add();
    *texture = container_texture;
    return D3D_OK;
}

void SurfaceImpl::describe(D3DSURFACE_DESC* desc) const {
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->MultiSampleType = multisample;
    desc->MultiSampleQuality = quality;
    desc->Width = width;
    desc->Height = height;
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* desc) {
    HRESULT hr = enter_call(D3DCall::Surface_GetDesc);
    if (FAILED(hr)) return hr;
    if (!desc) return D3DERR_INVALIDCALL;
    describe(desc);
    return D3D_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    HRESULT hr = enter_call(D3DCall::Surface_LockRect);
    if (FAILED(hr)) return hr;
    return lock(out, rect, flags);
}

HRESULT SurfaceImpl::UnlockRect() {
    HRESULT hr = enter_call(D3DCall::Surface_UnlockRect);
    if (FAILED(hr)) return hr;
    return unlock();
}

bool SurfaceImpl::lockable() const {
    if (multisample != D3DMULTISAMPLE_NONE) return false;
    // For depth surfaces the format alone decides, ahead of the owner and pool rules below.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return format_has(format, FMT_LOCKABLE_DEPTH);
    // Back buffers are always lockable here, as if the lockable-back-buffer
    // flag were set: screenshots and the screen surface read them.
    if (owner == Owner::SwapChain) return true;
    if (owner == Owner::Level) {
        // A render target level is refused even if it is dynamic. Other default pool levels need
        // the dynamic flag, while standalone surfaces pass both tests.
        if (usage & D3DUSAGE_RENDERTARGET) return false;
        if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) return false;
    }
    return true;
}

// Checks the request, brings the bytes up to date and hands out a pointer into them. The outputs
// are cleared first, so a refused lock leaves a null pointer and a zero pitch. One lock at a time
// is allowed per surface, whichever rectangle it covers.
HRESULT SurfaceImpl::lock(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    if (!out) return D3DERR_INVALIDCALL;
    out->pBits = nullptr;
    out->Pitch = 0;
    if (locked || !lockable()) return D3DERR_INVALIDCALL;
    if (FAILED(lock_allowed_flags(flags, D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK | D3DLOCK_DONOTWAIT |
                                             D3DLOCK_NO_DIRTY_UPDATE)))
        return D3DERR_INVALIDCALL;
    // A read-only caller wants the old contents and a discarding one gives them up, so the two
    // flags exclude each other.
    if ((flags & D3DLOCK_READONLY) && (flags & D3DLOCK_DISCARD)) return D3DERR_INVALIDCALL;
    const FormatInfo* info = format_info(format);
    const bool block = info && info->block;
    std::size_t offset = 0;
    if (rect) {
        // Signs and order are tested before the casts to unsigned, so a negative edge cannot turn
        // into a huge one. Empty rectangles are refused too.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<UINT>(rect->right) > width || static_cast<UINT>(rect->bottom) > height)
            return D3DERR_INVALIDCALL;
        if (block) {
            // Blocks are locked whole: edges on the 4-pixel grid or the level's edge.
            auto aligned = [](LONG v, UINT edge) { return v % 4 == 0 || static_cast<UINT>(v) == edge; };
            if (!aligned(rect->left, width) || !aligned(rect->top, height) || !aligned(rect->right, width) ||
                !aligned(rect->bottom, height))
                return D3DERR_INVALIDCALL;
            // Rows and columns are counted in blocks. With a pitch of 32 and 8-byte blocks, left 4
            // and top 8 give 2 * 32 + 1 * 8 = 72.
            offset = static_cast<std::size_t>(rect->top / 4) * pitch +
                     static_cast<std::size_t>(rect->left / 4) * info->bytes;
        } else {
            offset =
                static_cast<std::size_t>(rect->top) * pitch + static_cast<std::size_t>(rect->left) * bytes_per_pixel;
        }
    }
    // Pixels the texture still owes come first, even under a discarding
    // lock: they must not arrive later over what the lock writes.
    if (deferred_from) write_deferred_pixels();
    // Discarding needs a dynamic surface; on others the flag is accepted but the contents are
    // kept. The pattern covers the whole surface, even if a rectangle was given.
    if ((flags & D3DLOCK_DISCARD) && (usage & D3DUSAGE_DYNAMIC)) {
        std::fill(bytes.begin(), bytes.end(), DISCARDED);
        // The pending clears belong to the discarded contents. If they stayed queued, a later
        // settle would write them over what the caller puts in.
        pending.drop();
    } else {
        backend().surface_read(*this);
        // Clears still queued have to be in the bytes before the caller sees them, and before a
        // write that must end up on top of them.
        settle();
    }
    read_only_lock = (flags & D3DLOCK_READONLY) != 0;
    if (read_only_lock) {
        // Writes through a read-only lock must not reach the surface.
        read_only_copy.swap(device->spare_copy);
        read_only_copy.assign(bytes.begin(), bytes.end());
        out->pBits = read_only_copy.data() + offset;
    } else {
        out->pBits = bytes.data() + offset;
    }
    out->Pitch = static_cast<INT>(pitch);
    locked = true;
    return D3D_OK;
}

// Ends the lock. After a writable one the backend is told that the bytes changed; after a
// read-only one the copy is thrown away and the backend hears nothing.
HRESULT SurfaceImpl::unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    if (read_only_lock) {
        // The larger of the two buffers stays with the device for the next read-only lock,
        // whichever surface makes it.
        if (read_only_copy.capacity() > device->spare_copy.capacity()) read_only_copy.swap(device->spare_copy);
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<BYTE>().swap(read_only_copy);
        read_only_lock = false;
    } else {
        backend().surface_written(*this);
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Textures

TextureImpl::TextureImpl(DeviceImpl* owner, UINT width, UINT height, UINT level_count, DWORD texture_usage,
                         D3DFORMAT texture_format, D3DPOOL texture_pool)
    : ResourceImpl(owner, texture_pool, texture_usage), format(texture_format) {
    kind = Kind::Texture;
    for (UINT i = 0; i < level_count; ++i) {
        // Each level halves both sides, and neither drops below 1. For 256 x 64, level 7 is 2 x 1,
        // because 64 >> 7 is 0.
        UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        // The levels name this texture as their container, so references taken on them arrive
        // here. They are plain parts of the texture and are deleted with it.
        levels.push_back(new SurfaceImpl(owner, format, w, h, pool, usage, D3DMULTISAMPLE_NONE, 0,
                                         SurfaceImpl::Owner::Level, this, this));
    }
}

TextureImpl::~TextureImpl() {
    // Levels have no reference count of their own in use, hence the direct delete. Each one gives
    // back its device reference here, while the texture's own is held until its base class is
    // destroyed after this body.
    for (SurfaceImpl* s : levels) delete s;
}

void SurfaceImpl::write_deferred_pixels() { deferred_from->write_deferred_pixels(*this); }

// Has the deferred source write the wanted level, and whichever others it chooses to write with
// it, into the level buffers. Levels it reports as written stop being deferred, and the source is
// dropped once no level waits for it.
void TextureImpl::write_deferred_pixels(const SurfaceImpl& wanted) {
    constexpr UINT kMaxLevels = 32;  // one bit each in the answer
    LevelBytes out[kMaxLevels];
    const auto count = static_cast<UINT>(std::min<std::size_t>(levels.size(), kMaxLevels));
    UINT index = 0;
    for (UINT i = 0; i < count; ++i) {
        out[i] = {levels[i]->bytes.data(), levels[i]->pitch};
        if (levels[i] == &wanted) index = i;
    }
    // The answer has one bit per level. With three levels, wanted level 1 and an answer of binary
    // 010, levels 0 and 2 still owe their pixels and the source is kept. Without a source the
    // all-ones value releases the levels.
    const std::uint32_t written = deferred ? deferred->write(index, out, count) : ~std::uint32_t(0);
    bool owed = false;
    for (UINT i = 0; i < levels.size(); ++i) {
        // A level past the mask, or one the pixels would not write, stays as it is.
        if (i >= count || (written >> i) & 1u || levels[i] == &wanted) levels[i]->deferred_from = nullptr;
        owed = owed || levels[i]->deferred_from;
    }
    if (!owed) deferred.reset();
}

// Attaches a source that supplies the texture's pixels when they are first needed. It is refused
// for a null or foreign texture, a null source, or a texture that still has one; the refused
// source is destroyed with the parameter.
bool defer_texture_pixels(IDirect3DTexture9* texture, std::unique_ptr<DeferredPixels> pixels) {
    auto* impl = dynamic_cast<TextureImpl*>(texture);
    if (!impl || !pixels || impl->deferred) return false;
    impl->deferred = std::move(pixels);
    // This mark makes SurfaceImpl::lock fetch the pixels before it touches a level's bytes.
    for (SurfaceImpl* level : impl->levels) level->deferred_from = impl;
    return true;
}

bool deferred_top_level_alpha(IDirect3DTexture9* texture, BYTE* mask, UINT pitch) {
    auto* impl = dynamic_cast<TextureImpl*>(texture);
    // Once level 0 has been written, its bytes may have been changed by a lock, so the source no
    // longer speaks for them and the caller gets false.
    if (!impl || !impl->deferred || impl->levels.empty() || !impl->levels[0]->deferred_from) return false;
    return impl->deferred->top_level_alpha(mask, pitch);
}

DWORD TextureImpl::SetLOD(DWORD value) {
    enter_call(D3DCall::Texture_SetLOD);
    DWORD old = lod;
    // The value is clamped to the smallest level: with 4 levels, 9 becomes 3. Outside the managed
    // pool the stored value is left alone.
    if (pool == D3DPOOL_MANAGED) lod = std::min<DWORD>(value, static_cast<DWORD>(levels.size() - 1));
    return old;
}

DWORD TextureImpl::GetLOD() {
    enter_call(D3DCall::Texture_GetLOD);
    return lod;
}

DWORD TextureImpl::GetLevelCount() {
    enter_call(D3DCall::Texture_GetLevelCount);
    return static_cast<DWORD>(levels.size());
}

HRESULT TextureImpl::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    HRESULT hr = enter_call(D3DCall::Texture_SetAutoGenFilterType);
    if (FAILED(hr)) return hr;
    // The filter has a meaning just for textures created with automatic mip levels, and NONE would
    // leave no way to make them.
    if (!(usage & D3DUSAGE_AUTOGENMIPMAP) || filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
    autogen_filter = filter;
    return D3D_OK;
}

D3DTEXTUREFILTERTYPE TextureImpl::GetAutoGenFilterType() {
    enter_call(D3DCall::Texture_GetAutoGenFilterType);
    return autogen_filter;
}

void TextureImpl::GenerateMipSubLevels() { enter_call(D3DCall::Texture_GenerateMipSubLevels); }

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    HRESULT hr = enter_call(D3DCall::Texture_GetLevelDesc);
    if (FAILED(hr)) return hr;
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level]->describe(desc);
    return D3D_OK;
}

HRESULT TextureImpl::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    HRESULT hr = enter_call(D3DCall::Texture_GetSurfaceLevel);
    if (FAILED(hr)) return hr;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // For a level this counts on the texture. The caller may therefore release the texture and go
    // on using the surface.
    levels[level]->add_reference();
    *surface = levels[level];
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    HRESULT hr = enter_call(D3DCall::Texture_LockRect);
    if (FAILED(hr)) return hr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // Calls lock and not the surface's LockRect, which would enter a second API call for the same
    // request.
    return levels[level]->lock(locked, rect, flags);
}

HRESULT TextureImpl::UnlockRect(UINT level) {
    HRESULT hr = enter_call(D3DCall::Texture_UnlockRect);
    if (FAILED(hr)) return hr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->unlock();
}

// No dirty region is recorded here; the rectangle is ignored.
HRESULT TextureImpl::AddDirtyRect(const RECT*) { return enter_call(D3DCall::Texture_AddDirtyRect); }

CubeTextureImpl::CubeTextureImpl(DeviceImpl* owner, UINT edge, UINT levels, DWORD texture_usage,
                                 D3DFORMAT texture_format, D3DPOOL texture_pool)
    : ResourceImpl(owner, texture_pool, texture_usage), format(texture_format), level_count(levels) {
    kind = Kind::CubeTexture;
    // The surfaces are stored face by face, with the full mip chain of one face before the next.
    // face_level relies on this order.
    for (DWORD face = 0; face < 6; ++face)
        for (UINT i = 0; i < levels; ++i) {
            UINT e = std::max(1u, edge >> i);
            surfaces.push_back(new SurfaceImpl(owner, format, e, e, pool, usage, D3DMULTISAMPLE_NONE, 0,
                                               SurfaceImpl::Owner::Level, this, this));
        }
}

CubeTextureImpl::~CubeTextureImpl() {
    for (SurfaceImpl* s : surfaces) delete s;
}

// Finds a surface in the face-by-face list: with 4 levels, face 2 and level 1 give 2 * 4 + 1 = 9.
// A face or level out of range gives null, which the callers turn into an invalid call.
SurfaceImpl* CubeTextureImpl::face_level(DWORD face, UINT level) const {
    if (face >= 6 || level >= level_count) return nullptr;
    return surfaces[face * level_count + level];
}

DWORD CubeTextureImpl::SetLOD(DWORD value) {
    enter_call(D3DCall::Texture_SetLOD);
    DWORD old = lod;
    if (pool == D3DPOOL_MANAGED) lod = std::min<DWORD>(value, level_count - 1);
    return old;
}

DWORD CubeTextureImpl::GetLOD() {
    enter_call(D3DCall::Texture_GetLOD);
    return lod;
}

DWORD CubeTextureImpl::GetLevelCount() {
    enter_call(D3DCall::Texture_GetLevelCount);
    return level_count;
}

HRESULT CubeTextureImpl::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    HRESULT hr = enter_call(D3DCall::Texture_SetAutoGenFilterType);
    if (FAILED(hr)) return hr;
    if (!(usage & D3DUSAGE_AUTOGENMIPMAP) || filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
    autogen_filter = filter;
    return D3D_OK;
}

D3DTEXTUREFILTERTYPE CubeTextureImpl::GetAutoGenFilterType() {
    enter_call(D3DCall::Texture_GetAutoGenFilterType);
    return autogen_filter;
}

void CubeTextureImpl::GenerateMipSubLevels() { enter_call(D3DCall::Texture_GenerateMipSubLevels); }

HRESULT CubeTextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    HRESULT hr = enter_call(D3DCall::CubeTexture_GetLevelDesc);
    if (FAILED(hr)) return hr;
    if (!desc || level >= level_count) return D3DERR_INVALIDCALL;
    // Face 0 stands for the others, since the constructor gives the six faces the same size,
    // format and usage at a given level.
    face_level(0, level)->describe(desc);
    return D3D_OK;
}

HRESULT CubeTextureImpl::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) {
    HRESULT hr = enter_call(D3DCall::CubeTexture_GetCubeMapSurface);
    if (FAILED(hr)) return hr;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    SurfaceImpl* s = face_level(face, level);
    if (!s) return D3DERR_INVALIDCALL;
    s->add_reference();
    *surface = s;
    return D3D_OK;
}

HRESULT CubeTextureImpl::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags) {
    HRESULT hr = enter_call(D3DCall::CubeTexture_LockRect);
    if (FAILED(hr)) return hr;
    SurfaceImpl* s = face_level(face, level);
    return s ? s->lock(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTextureImpl::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    HRESULT hr = enter_call(D3DCall::CubeTexture_UnlockRect);
    if (FAILED(hr)) return hr;
    SurfaceImpl* s = face_level(face, level);
    return s ? s->unlock() : D3DERR_INVALIDCALL;
}

HRESULT CubeTextureImpl::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT*) {
    HRESULT hr = enter_call(D3DCall::CubeTexture_AddDirtyRect);
    if (FAILED(hr)) return hr;
    return face < 6 ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------------------
// Buffers

HRESULT BufferCore::lock(DWORD usage, UINT offset, UINT size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (FAILED(lock_allowed_flags(
            flags, D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK | D3DLOCK_DONOTWAIT)))
        return D3DERR_INVALIDCALL;
    const DWORD dynamic_only = D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE;
    if ((flags & dynamic_only) && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    // A read-only lock contradicts both writing hints, and a write-only buffer cannot be locked
    // for reading.
    if ((flags & D3DLOCK_READONLY) && ((flags & dynamic_only) || (usage & D3DUSAGE_WRITEONLY)))
        return D3DERR_INVALIDCALL;
    const UINT length = static_cast<UINT>(bytes.size());
    if (offset > length) return D3DERR_INVALIDCALL;
    // A size of 0 means everything from the offset to the end.
    if (size == 0) size = length - offset;
    // Compared with what is left after the offset, since offset + size could overflow. The check
    // above keeps the subtraction from going below zero.
    if (size > length - offset) return D3DERR_INVALIDCALL;
    // A discarding lock hands the bytes back as they are: filling the whole
    // buffer on every discard cost more than the few vertices written into
    // it. What was not written since is undefined, and index buffers keep
    // treating it as such (see IndexBufferImpl::Lock).
    if (!(flags & D3DLOCK_READONLY)) {
        // A discarding lock has changed every byte already.
        const bool whole = flags & D3DLOCK_DISCARD, none_yet = written_begin == written_end;
        const UINT begin = whole ? 0 : offset, end = whole ? length : offset + size;
        // One range covers what has been written so far, gaps included: locks of bytes 0 to 16 and
        // 64 to 80 leave 0 to 80. Equal ends mean that nothing has been recorded, so that state
        // must not take part in the minimum.
        written_begin = none_yet ? begin : std::min(written_begin, begin);
        written_end = none_yet ? end : std::max(written_end, end);
        // Set when the caller has not promised, through NOOVERWRITE, to leave data in use alone.
        if (!(flags & D3DLOCK_NOOVERWRITE)) overwritten = true;
    }
    ++lock_count;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT BufferCore::unlock() {
    if (lock_count == 0) return D3DERR_INVALIDCALL;
    --lock_count;
    return D3D_OK;
}

namespace {

// Vertex and index buffers lock alike; the backend hears of every change.
HRESULT lock_buffer(ResourceCore& owner, BufferCore& buffer, D3DCall call, DWORD usage, UINT offset, UINT size,
                    void** data, DWORD flags) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) {
        if (data) *data = nullptr;
        return hr;
    }
    // A discarding lock changes the bytes already.
    hr = buffer.lock(usage, offset, size, data, flags);
    // The backend is told at the lock and again at the unlock, when the caller's data is in place.
    // Read-only locks are reported too, but they leave the written range as it was.
    if (SUCCEEDED(hr)) backend().buffer_written(owner);
    return hr;
}

HRESULT unlock_buffer(ResourceCore& owner, BufferCore& buffer, D3DCall call) {
    HRESULT hr = enter_call(call);
    if (FAILED(hr)) return hr;
    hr = buffer.unlock();
    if (SUCCEEDED(hr)) backend().buffer_written(owner);
    return hr;
}

}  // namespace

VertexBufferImpl::VertexBufferImpl(DeviceImpl* owner, UINT length, DWORD buffer_usage, DWORD buffer_fvf,
                                   D3DPOOL buffer_pool)
    : ResourceImpl(owner, buffer_pool, buffer_usage), fvf(buffer_fvf) {
    // resize fills the new bytes with zero, so a buffer that has not been written reads as zeros.
    buffer.bytes.resize(length);
}

HRESULT VertexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return lock_buffer(*this, buffer, D3DCall::VertexBuffer_Lock, usage, offset, size, data, flags);
}

HRESULT VertexBufferImpl::Unlock() { return unlock_buffer(*this, buffer, D3DCall::VertexBuffer_Unlock); }

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    HRESULT hr = enter_call(D3DCall::VertexBuffer_GetDesc);
    if (FAILED(hr)) return hr;
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = static_cast<UINT>(buffer.bytes.size());
    desc->FVF = fvf;
    return D3D_OK;
}

namespace {

template <class Index>
IndexBounds scan_typed(const BYTE* data, UINT count) {
    // Starts from reversed bounds so that the first index sets both. With a count of 0 they stay
    // reversed, for 16-bit indices low 65535 and high 0.
    Index low = ~Index(0), high = 0;
    for (UINT i = 0; i < count; ++i) {
        Index index;
        // memcpy reads the index without asking for an aligned address.
        std::memcpy(&index, data + static_cast<std::size_t>(i) * sizeof(Index), sizeof(Index));
        low = std::min(low, index);
        high = std::max(high, index);
    }
    return {low, high};
}

}  // namespace

IndexBounds scan_indices(const BYTE* data, UINT count, UINT size) {
    return size == 4 ? scan_typed<std::uint32_t>(data, count) : scan_typed<std::uint16_t>(data, count);
}

// Starts over with a single run that covers the whole buffer, or with no run when there are no
// indices. The runs lie in order and without gaps, which replace and over_runs need for their
// binary searches.
void IndexRanges::reset(UINT count, IndexBounds all) {
    run_count = 0;
    if (count > 0) runs[run_count++] = {0, count, all};
}

// Makes room by merging neighbouring runs in pairs, except for the last KEPT_WHOLE ones. A merged
// run takes the lower low and the higher high, so its bounds may be wider than the indices in it
// but still contain them. Needs at least KEPT_WHOLE runs.
void IndexRanges::join_runs() {
    const UINT joined = run_count - KEPT_WHOLE;
    UINT out = 0;
    for (UINT i = 0; i < joined; i += 2) {
        // Copied before anything is stored. The output position does not pass i, so the compaction
        // can work in place. Five runs to join become three, the last taken over alone.
        Run run = runs[i];
        if (i + 1 < joined) {
            const Run& next = runs[i + 1];
            run.end = next.end;
            run.bounds = {std::min(run.bounds.low, next.bounds.low), std::max(run.bounds.high, next.bounds.high)};
        }
        runs[out++] = run;
    }
    for (UINT i = joined; i < run_count; ++i) runs[out++] = runs[i];
    run_count = out;
}

// Gives the indices from begin up to, but not including, end new bounds. Replacing 40 to 60 inside
// a run 0 to 100 leaves the runs 0 to 40, 40 to 60 and 60 to 100.
void IndexRanges::replace(UINT begin, UINT end, IndexBounds bounds) {
    if (begin >= end) return;
    // One replacement adds at most two runs.
    if (run_count + 2 > MAX_RUNS) join_runs();
    Run* const all_end = runs + run_count;
    // The first run reaching past begin and the first run starting at or after end enclose the
    // runs that the new one touches.
    Run* const first = std::partition_point(runs, all_end, [&](const Run& r) { return r.end <= begin; });
    Run* const last = std::partition_point(first, all_end, [&](const Run& r) { return r.begin < end; });
    // What is left of the first and last runs around the new one keeps
    // their bounds.
    Run pieces[3];
    UINT made = 0;
    if (first != last && first->begin < begin) pieces[made++] = {first->begin, begin, first->bounds};
    pieces[made++] = {begin, end, bounds};
    if (first != last && (last - 1)->end > end) pieces[made++] = {end, (last - 1)->end, (last - 1)->bounds};
    const auto gone = static_cast<UINT>(last - first);
    // The runs after the replaced ones move to follow the new pieces.
    if (made > gone)
        std::copy_backward(last, all_end, all_end + (made - gone));
    else if (made < gone)
        std::copy(last, all_end, first + made);
    std::copy(pieces, pieces + made, first);
    run_count = run_count + made - gone;
}

// Joins the bounds of the runs that touch the asked range. A run counts in full even if it is
// touched at one end, so the answer may be wider than the real indices but does not miss one. With
// no run touched, low stays above high.
IndexBounds IndexRanges::over_runs(UINT first, UINT count) const {
    const UINT end = first + count;
    IndexBounds all{~DWORD(0), 0};
    const Run* const all_end = runs + run_count;
    for (const Run* r = std::partition_point(runs, all_end, [&](const Run& run) { return run.end <= first; });
         r != all_end && r->begin < end; ++r) {
        all.low = std::min(all.low, r->bounds.low);
        all.high = std::max(all.high, r->bounds.high);
    }
    return all;
}

IndexBufferImpl::IndexBufferImpl(DeviceImpl* owner, UINT length, DWORD buffer_usage, D3DFORMAT index_format,
                                 D3DPOOL buffer_pool)
    : ResourceImpl(owner, buffer_pool, buffer_usage), format(index_format) {
    buffer.bytes.resize(length);
    ranges.reset(index_count(), {0, 0});  // the bytes start zeroed
}

HRESULT IndexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    HRESULT hr = lock_buffer(*this, buffer, D3DCall::IndexBuffer_Lock, usage, offset, size, data, flags);
    // A read-only lock leaves the bounds and the range to rescan untouched.
    if (FAILED(hr) || (flags & D3DLOCK_READONLY)) return hr;
    const UINT step = index_size(), count = index_count();
    if (flags & D3DLOCK_DISCARD) {
        // Every index not written since is undefined: its bounds are those of
        // the discarded pattern, which a draw must not read.
        BYTE pattern_bytes[4];
        std::memset(pattern_bytes, DISCARDED, sizeof pattern_bytes);
        // For 16-bit indices the pattern reads as 0xCDCD, or 52685, for both low and high.
        // Scanning a sample gives the right value for either index size.
        const IndexBounds pattern = count ? scan_indices(pattern_bytes, 1, step) : IndexBounds{};
        ranges.reset(count, pattern);
    }
    // A lock that starts or ends inside an index may change it.
    const UINT end = size == 0 ? static_cast<UINT>(buffer.bytes.size()) : offset + size;
    // The start rounds down and the end rounds up to whole indices: with 2-byte indices, offset 3
    // and size 3 end at byte 6 and give indices 1 and 2. The sum is made in 64 bits so that
    // rounding up cannot overflow.
    const UINT first = offset / step, last = std::min(count, static_cast<UINT>((std::uint64_t(end) + step - 1) / step));
    if (written_first == written_last) {
        written_first = first;
        written_last = last;
    } else {
        // Overlapping locks share one range that spans them. The indices in between are scanned as
        // well, which costs time but keeps the bounds right.
        written_first = std::min(written_first, first);
        written_last = std::max(written_last, last);
    }
    return hr;
}

// Rescans the written indices once the last open lock is gone, since until then the caller may
// still be changing them. After a discard, indices outside the locked range keep the bounds of the
// pattern.
HRESULT IndexBufferImpl::Unlock() {
    HRESULT hr = unlock_buffer(*this, buffer, D3DCall::IndexBuffer_Unlock);
    if (SUCCEEDED(hr) && buffer.lock_count == 0 && written_first < written_last) {
        const UINT step = index_size();
        ranges.replace(
            written_first, written_last,
            scan_indices(buffer.bytes.data() + std::size_t(written_first) * step, written_last - written_first, step));
        // Equal ends mark the range as empty, so the next writing lock starts a new one.
        written_first = written_last = 0;
    }
    return hr;
}

HRESULT IndexBufferImpl::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    HRESULT hr = enter_call(D3DCall::IndexBuffer_GetDesc);
    if (FAILED(hr)) return hr;
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = static_cast<UINT>(buffer.bytes.size());
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Declarations and shaders

DeviceChild::DeviceChild(DeviceImpl* owner) : device(owner) { device->internal_add(); }

DeviceChild::~DeviceChild() { device->internal_release(); }

namespace {
// GetDevice for declarations and shaders, which do not share ResourceImpl. The caller receives an
// application reference on the device.
HRESULT child_device(DeviceImpl* device, IDirect3DDevice9** out) {
    HRESULT hr = enter_call(D3DCall::GetDevice);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    device->external_add();
    *out = device;
    return D3D_OK;
}

// Serves both shader kinds. With null data it reports the size in bytes, so a caller can ask first
// and then pass a buffer.
HRESULT copy_function(const std::vector<DWORD>& function, void* data, UINT* size) {
    HRESULT hr = enter_call(D3DCall::Shader_GetFunction);
    if (FAILED(hr)) return hr;
    if (!size) return D3DERR_INVALIDCALL;
    const UINT bytes = static_cast<UINT>(function.size() * sizeof(DWORD));
    if (!data) {
        *size = bytes;
        return D3D_OK;
    }
    // A buffer that is too small gets nothing copied, and the caller's size stays as it was.
    if (*size < bytes) return D3DERR_INVALIDCALL;
    std::memcpy(data, function.data(), bytes);
    *size = bytes;
    return D3D_OK;
}
}  // namespace

// Keeps a copy of the caller's element list for GetDeclaration next to the decoded layout, so the
// list may be freed after the call.
DeclarationImpl::DeclarationImpl(DeviceImpl* owner, const D3DVERTEXELEMENT9* list, UINT count,
                                 const VertexLayout& decoded)
    : DeviceChild(owner), elements(list, list + count), layout(decoded) {}

ULONG DeclarationImpl::AddRef() {
    enter_call(D3DCall::AddRef);
    return external_add();
}

ULONG DeclarationImpl::Release() {
    enter_call(D3DCall::Release);
    return external_release();
}

HRESULT DeclarationImpl::GetDevice(IDirect3DDevice9** out) { return child_device(device, out); }

HRESULT DeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
    HRESULT hr = enter_call(D3DCall::VertexDeclaration_GetDeclaration);
    if (FAILED(hr)) return hr;
    if (!count) return D3DERR_INVALIDCALL;
    // The incoming count is not read as a capacity, so out needs room for every element. Passing
    // null first returns the number required.
    if (out) std::copy(elements.begin(), elements.end(), out);
    *count = static_cast<UINT>(elements.size());
    return D3D_OK;
}

// The code is copied for GetFunction, and the program already read from it is moved in. The dword
// count must match the code, as no end marker is looked for here.
VertexShaderImpl::VertexShaderImpl(DeviceImpl* owner, const DWORD* code, UINT dwords, ShaderProgram read)
    : DeviceChild(owner), function(code, code + dwords), program(std::move(read)) {}

ULONG VertexShaderImpl::AddRef() {
    enter_call(D3DCall::AddRef);
    return external_add();
}

ULONG VertexShaderImpl::Release() {
    enter_call(D3DCall::Release);
    return external_release();
}

HRESULT VertexShaderImpl::GetDevice(IDirect3DDevice9** out) { return child_device(device, out); }
HRESULT VertexShaderImpl::GetFunction(void* data, UINT* size) { return copy_function(function, data, size); }

// Holds the same two forms as a vertex shader: the original dwords to return to the application
// and the program read from them.
PixelShaderImpl::PixelShaderImpl(DeviceImpl* owner, const DWORD* code, UINT dwords, ShaderProgram read)
    : DeviceChild(owner), function(code, code + dwords), program(std::move(read)) {}

ULONG PixelShaderImpl::AddRef() {
    enter_call(D3DCall::AddRef);
    return external_add();
}

ULONG PixelShaderImpl::Release() {
    enter_call(D3DCall::Release);
    return external_release();
}

HRESULT PixelShaderImpl::GetDevice(IDirect3DDevice9** out) { return child_device(device, out); }
HRESULT PixelShaderImpl::GetFunction(void* data, UINT* size) { return copy_function(function, data, size); }

}  // namespace plat

// ---------------------------------------------------------------------------
// Typed queries

namespace plat {
namespace {
// The type of the output pointer names the wanted interface, and dynamic_cast decides whether the
// object has it. On failure the output is null and no reference is taken.
template <class T>
HRESULT query(IDirect3DResource9* self, T** out) {
    enter_call(D3DCall::QueryInterface);
    if (!out) return E_POINTER;
    *out = dynamic_cast<T*>(self);
    if (!*out) return E_NOINTERFACE;
    // Goes through add_reference so that a texture level counts on its texture and a swap chain
    // surface on the device, as with AddRef.
    ResourceCore::of(self)->add_reference();
    return S_OK;
}
}  // namespace
}  // namespace plat

// These overloads take the place of an interface id: the compiler picks one from the pointer
// passed in, and the shared template does the work.
HRESULT IDirect3DResource9::QueryInterface(IDirect3DResource9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DBaseTexture9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DTexture9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DCubeTexture9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DSurface9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DVertexBuffer9** out) { return plat::query(this, out); }
HRESULT IDirect3DResource9::QueryInterface(IDirect3DIndexBuffer9** out) { return plat::query(this, out); }
