// The device: creating resources, targets, scenes, clearing, copying,
// drawing, presenting, loss and reset, gamma and cursor.
#include <algorithm>
#include <cstring>

#include "front.h"

namespace plat {
namespace {

// CreateTexture and CreateCubeTexture accept just these usage bits; check_texture refuses a call
// that carries another one.
const DWORD TEXTURE_USAGES = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC;
const DWORD BUFFER_USAGES = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                            D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;

// The checks CreateTexture and CreateCubeTexture share; levels becomes
// the real count.
HRESULT check_texture(UINT width, UINT height, UINT* levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                      D3DRESOURCETYPE type) {
    // Zero sizes are refused first, so full_mip_count further down works on real dimensions.
    if (width == 0 || height == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    if (usage & ~TEXTURE_USAGES) return D3DERR_INVALIDCALL;
    // A texture may be a render target or a depth surface but not both, and either kind has to
    // live in the default pool. Dynamic usage excludes both kinds and the managed pool.
    const DWORD targets = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    if (targets == (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    if (targets && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && (pool == D3DPOOL_MANAGED || targets)) return D3DERR_INVALIDCALL;
    const FormatInfo* info = format_info(format);
    if (!info || (info->caps & FMT_BUFFER)) return D3DERR_INVALIDCALL;
    // Scratch textures skip the device's questions: their format only has to be known and not a
    // buffer format, and their size may exceed the capability set's limits. The block and level
    // rules below still bind them.
    if (pool != D3DPOOL_SCRATCH) {
        // The display format is fixed to X8R8G8B8 here, so the answer does not depend on the
        // desktop's current format.
        if (FAILED(check_device_format(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage & ~D3DUSAGE_DYNAMIC, type, format)))
            return D3DERR_INVALIDCALL;
        if (width > capability_set().MaxTextureWidth || height > capability_set().MaxTextureHeight)
            return D3DERR_INVALIDCALL;
    }
    // Block formats store 4x4 texel blocks, so the top level must be made of whole blocks: 8x4
    // passes, 6x4 does not. Smaller mip levels are not tested.
    if (info->block && (width % 4 != 0 || height % 4 != 0)) return D3DERR_INVALIDCALL;
    // Zero asks for the whole chain. For 256x64 the full count is 9, so 0 becomes 9, 3 stays 3 and
    // 10 is refused. The result goes back through the pointer because the callers build the
    // texture with it.
    const UINT full = full_mip_count(width, height);
    if (*levels == 0) *levels = full;
    if (*levels > full) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640x480 surface exactly. Empty and
// reversed rectangles fail. The signed tests come first: they prove right and bottom positive
// before the casts to UINT, where a negative value would turn into a huge one.
bool rect_inside(const RECT& r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= width &&
           static_cast<UINT>(r.bottom) <= height;
}

// Gives the number of vertices, or of indices in an indexed draw, that the primitives consume. Ten
// triangles take 30 as a list but 12 as a strip or fan, where each one after the first adds a
// single vertex. prepare_draw has already bounded the count and the type when this is called.
UINT vertices_for(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

}  // namespace

HRESULT DeviceImpl::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, void**) {
    HRESULT hr = enter_call(D3DCall::CreateTexture);
    // The result is cleared before the entry check, so a caller never finds a stale pointer after
    // a failure. The other creators and the getters of surfaces keep the same order.
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    // levels is passed by address: on success it holds the real count, never 0, and that is what
    // the constructor receives.
    hr = check_texture(width, height, &levels, usage, format, pool, D3DRTYPE_TEXTURE);
    if (FAILED(hr)) return hr;
    *out = new TextureImpl(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** out, void**) {
    HRESULT hr = enter_call(D3DCall::CreateCubeTexture);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    // Cube textures cannot be depth surfaces; check_device_format gives the same answer for the
    // cube type.
    if (!out || (usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // The edge serves as both width and height, so the shared size, block and level rules apply to
    // a face.
    hr = check_texture(edge, edge, &levels, usage, format, pool, D3DRTYPE_CUBETEXTURE);
    if (FAILED(hr)) return hr;
    *out = new CubeTextureImpl(this, edge, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVertexBuffer(UINT length, DWORD usage, DWORD code, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       void**) {
    HRESULT hr = enter_call(D3DCall::CreateVertexBuffer);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || length == 0 || (usage & ~BUFFER_USAGES) || pool == D3DPOOL_SCRATCH || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // Managed buffers cannot be dynamic, the same rule that check_texture applies to textures.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // A code of 0 means the buffer is not tied to a fixed vertex format. Otherwise the code must
    // describe a vertex and the buffer must hold at least one: with a 32-byte vertex, a length of
    // 31 is refused.
    if (code != 0) {
        UINT size = fvf_vertex_size(code);
        if (size == 0 || length < size) return D3DERR_INVALIDCALL;
    }
    *out = new VertexBufferImpl(this, length, usage, code, pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, void**) {
    HRESULT hr = enter_call(D3DCall::CreateIndexBuffer);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || length == 0 || (usage & ~BUFFER_USAGES) || pool == D3DPOOL_SCRATCH || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // The format decides how many bytes an index takes, which DrawIndexedPrimitive later uses to
    // turn index positions into byte offsets.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    *out = new IndexBufferImpl(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL,
                                              IDirect3DSurface9** out, void**) {
    HRESULT hr = enter_call(D3DCall::CreateDepthStencilSurface);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || width == 0 || height == 0 || !format_has(format, FMT_DEPTH)) return D3DERR_INVALIDCALL;
    if (width > capability_set().MaxTextureWidth || height > capability_set().MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // check_multisample fills in the number of quality levels before the right side of the test
    // reads it. Quality counts from 0: without multisampling there is one level, so only quality 0
    // passes.
    DWORD levels = 0;
    if (FAILED(check_multisample(format, multisample, &levels)) || quality >= levels) return D3DERR_INVALIDCALL;
    *out = new SurfaceImpl(this, format, width, height, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, multisample, quality,
                           SurfaceImpl::Owner::Standalone, nullptr, nullptr);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** out, void**) {
    HRESULT hr = enter_call(D3DCall::CreateOffscreenPlainSurface);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    // Plain surfaces may be in the default, system memory or scratch pool, but not in the managed
    // one.
    if (!out || width == 0 || height == 0 || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = format_info(format);
    // Buffer and depth formats are refused in every pool. Outside scratch, the format must also be
    // usable as a texture or a render target.
    if (!info || (info->caps & (FMT_BUFFER | FMT_DEPTH))) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_SCRATCH && !(info->caps & (FMT_TEXTURE | FMT_RENDER_TARGET))) return D3DERR_INVALIDCALL;
    if (info->block && (width % 4 != 0 || height % 4 != 0)) return D3DERR_INVALIDCALL;
    *out = new SurfaceImpl(this, format, width, height, pool, 0, D3DMULTISAMPLE_NONE, 0, SurfaceImpl::Owner::Standalone,
                           nullptr, nullptr);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Targets

HRESULT DeviceImpl::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) {
    HRESULT hr = enter_call(D3DCall::GetBackBuffer);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    // The device has one swap chain, number 0, and index selects among its back buffers.
    if (!out || swap_chain != 0 || type != D3DBACKBUFFER_TYPE_MONO || index >= back_buffers.size())
        return D3DERR_INVALIDCALL;
    // This reference belongs to the caller, who gives it back with Release.
    back_buffers[index]->add_reference();
    *out = back_buffers[index];
    return D3D_OK;
}

HRESULT DeviceImpl::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    HRESULT hr = enter_call(D3DCall::SetRenderTarget);
    if (FAILED(hr)) return hr;
    // Unlike the depth surface, the render target cannot be unbound with null. With
    // NumSimultaneousRTs at 1, index 0 is the only one accepted.
    if (index >= capability_set().NumSimultaneousRTs || !surface) return D3DERR_INVALIDCALL;
    // The cast yields null for a surface that is not a SurfaceImpl, and the next test also turns
    // away surfaces of another device or without render target usage.
    auto* impl = dynamic_cast<SurfaceImpl*>(surface);
    if (!impl || impl->device != this || !(impl->usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    render_target.set(impl);
    // A new target brings a viewport covering it, as the runtime does.
    viewport = {0, 0, impl->width, impl->height, 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    HRESULT hr = enter_call(D3DCall::GetRenderTarget);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out || index >= capability_set().NumSimultaneousRTs) return D3DERR_INVALIDCALL;
    // An unbound target is reported as not found, which callers can tell apart from a bad
    // argument.
    if (!render_target) return D3DERR_NOTFOUND;
    render_target->add_reference();
    *out = render_target.get();
    return D3D_OK;
}

HRESULT DeviceImpl::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    HRESULT hr = enter_call(D3DCall::SetDepthStencilSurface);
    if (FAILED(hr)) return hr;
    // Null is valid here and unbinds the depth surface, after which Clear refuses the depth and
    // stencil flags. A surface that is not null but fails the cast must not be mistaken for that,
    // hence the test of both pointers.
    auto* impl = surface ? dynamic_cast<SurfaceImpl*>(surface) : nullptr;
    if (surface && (!impl || impl->device != this || !(impl->usage & D3DUSAGE_DEPTHSTENCIL))) return D3DERR_INVALIDCALL;
    depth_stencil.set(impl);
    return D3D_OK;
}

HRESULT DeviceImpl::GetDepthStencilSurface(IDirect3DSurface9** out) {
    HRESULT hr = enter_call(D3DCall::GetDepthStencilSurface);
    if (out) *out = nullptr;
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    if (!depth_stencil) return D3DERR_NOTFOUND;
    depth_stencil->add_reference();
    *out = depth_stencil.get();
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Scenes, clearing, copying

HRESULT DeviceImpl::BeginScene() {
    HRESULT hr = enter_call(D3DCall::BeginScene);
    if (FAILED(hr)) return hr;
    // Scenes do not nest. The flag set here is what prepare_draw requires and what Present
    // refuses, so drawing belongs between BeginScene and EndScene and presenting after them.
    if (in_scene) return D3DERR_INVALIDCALL;
    in_scene = true;
    return D3D_OK;
}

HRESULT DeviceImpl::EndScene() {
    HRESULT hr = enter_call(D3DCall::EndScene);
    if (FAILED(hr)) return hr;
    if (!in_scene) return D3DERR_INVALIDCALL;
    in_scene = false;
    return D3D_OK;
}

HRESULT DeviceImpl::Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    HRESULT hr = enter_call(D3DCall::Clear);
    if (FAILED(hr)) return hr;
    const DWORD planes = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // At least one known plane must be named, and a count of rectangles needs an array to go with
    // it.
    if (flags == 0 || (flags & ~planes) || (rect_count > 0 && !rects)) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_TARGET) && !render_target) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_stencil) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !format_has(depth_stencil->format, FMT_STENCIL)) return D3DERR_INVALIDCALL;
    // Written as a negated range so that a NaN depth is refused too; testing z < 0 or z > 1 would
    // let it through.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
    // On a lost device a valid call still succeeds but does nothing. The test comes after the
    // argument checks, so bad arguments fail in either state; StretchRect and the draws follow the
    // same order.
    if (status != DeviceStatus::Ok) return D3D_OK;
    // Clearing covers the viewport only, cut further by the rectangles.
    const RECT view = {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                       static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
    // The list outlives the call and keeps its capacity, so repeated clears need not allocate. It
    // must be emptied before use.
    std::vector<RECT>& areas = clear_areas;
    areas.clear();
    if (rect_count == 0) {
        areas.push_back(view);
    } else {
        for (DWORD i = 0; i < rect_count; ++i) {
            // Intersects the rectangle with the viewport. With a viewport from (100, 100) to (300,
            // 300), a rectangle from (50, 50) to (200, 400) becomes (100, 100) to (200, 300).
            RECT r = {std::max(rects[i].x1, view.left), std::max(rects[i].y1, view.top),
                      std::min(rects[i].x2, view.right), std::min(rects[i].y2, view.bottom)};
            // A rectangle wholly outside the viewport comes out empty or reversed and is dropped.
            if (r.left < r.right && r.top < r.bottom) areas.push_back(r);
        }
    }
    // If no rectangle meets the viewport, nothing is cleared and the call still succeeds.
    if (!areas.empty()) backend().clear(*this, areas.data(), static_cast<UINT>(areas.size()), flags, color, z, stencil);
    return D3D_OK;
}

HRESULT DeviceImpl::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
    HRESULT hr = enter_call(D3DCall::StretchRect);
    if (FAILED(hr)) return hr;
    auto* src = source ? dynamic_cast<SurfaceImpl*>(source) : nullptr;
    auto* dst = dest ? dynamic_cast<SurfaceImpl*>(dest) : nullptr;
    // Null, a foreign surface type, a surface of another device and a copy onto itself all end
    // here.
    if (!src || !dst || src == dst || src->device != this || dst->device != this) return D3DERR_INVALIDCALL;
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    if (src->pool != D3DPOOL_DEFAULT || dst->pool != D3DPOOL_DEFAULT || src->locked || dst->locked)
        return D3DERR_INVALIDCALL;
    // Only targets and plain default-pool surfaces take part; plain
    // texture levels do not.
    auto copyable = [](const SurfaceImpl* s) {
        return (s->usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
               s->owner == SurfaceImpl::Owner::Standalone;
    };
    if (!copyable(src) || !copyable(dst)) return D3DERR_INVALIDCALL;
    // A null rectangle stands for the whole surface, which then passes through the same bounds
    // check as a given one.
    const RECT whole_src = {0, 0, static_cast<LONG>(src->width), static_cast<LONG>(src->height)};
    const RECT whole_dst = {0, 0, static_cast<LONG>(dst->width), static_cast<LONG>(dst->height)};
    const RECT s = source_rect ? *source_rect : whole_src;
    const RECT d = dest_rect ? *dest_rect : whole_dst;
    if (!rect_inside(s, src->width, src->height) || !rect_inside(d, dst->width, dst->height)) return D3DERR_INVALIDCALL;
    // One depth surface is enough to choose the strict branch, which then requires that both are.
    // Even a rectangle covering the whole surface is refused there.
    const bool depth = (src->usage | dst->usage) & D3DUSAGE_DEPTHSTENCIL;
    if (depth) {
        // Depth copies are whole-surface copies of one format and size.
        if (!(src->usage & dst->usage & D3DUSAGE_DEPTHSTENCIL) || src->format != dst->format ||
            src->width != dst->width || src->height != dst->height || source_rect || dest_rect)
            return D3DERR_INVALIDCALL;
    } else {
        // Tries the conversion on one zeroed pixel: the source format must be decodable to color
        // and the destination format encodable. The values do not matter, only whether both
        // functions accept the formats.
        float probe[4];
        BYTE scratch[16] = {};
        if (!decode_color(src->format, scratch, probe) || !encode_color(dst->format, probe, scratch))
            return D3DERR_INVALIDCALL;
    }
    if (status != DeviceStatus::Ok) return D3D_OK;
    backend().stretch_rect(*src, s, *dst, d, filter);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Drawing

HRESULT DeviceImpl::prepare_draw(DrawCall* call, D3DPRIMITIVETYPE type, UINT primitive_count) {
    // Both draw calls pass through here, so this is the one place that ties drawing to an open
    // scene.
    if (!in_scene || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    // Bounding the count here also keeps vertices_for in range: at the built-in limit of 0xFFFFF a
    // triangle list needs 3,145,725 vertices, far below what a UINT holds.
    if (primitive_count > capability_set().MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    // A vertex declaration takes precedence over the FVF code. With neither there is no layout and
    // the draw fails.
    if (declaration) {
        call->layout = &declaration->layout;
    } else if (!fvf) {
        return D3DERR_INVALIDCALL;
    } else {
        call->layout = fvf_layout;
    }
    // Only stream 0 feeds a draw. The stride may exceed the layout's size, leaving unused bytes
    // between vertices, but may not be smaller.
    const StreamBinding& stream = streams[0];
    if (!stream.buffer || stream.stride == 0 || stream.stride < call->layout->size) return D3DERR_INVALIDCALL;
    call->type = type;
    call->primitive_count = primitive_count;
    call->stride = stream.stride;
    // The pointer goes straight into the vertex buffer's bytes without a copy. It starts at the
    // stream's offset, so the byte count is what remains from there, and vertex_inside measures
    // against that count.
    call->stream = stream.buffer->buffer.bytes.data() + stream.offset;
    call->stream_bytes = static_cast<UINT>(stream.buffer->buffer.bytes.size()) - stream.offset;
    return D3D_OK;
}

namespace {
// Whether vertex `vertex` of the stream lies inside its bytes.
bool vertex_inside(const DrawCall& call, long long vertex) {
    // A negative base vertex can lead here. It has to be caught before the cast to unsigned below.
    if (vertex < 0) return false;
    // The last vertex needs only its layout's bytes, not a full stride. With stride 32, size 24
    // and 120 bytes, vertex 3 ends at 96 + 24 = 120 and fits, while vertex 4 would end at 152. The
    // product is taken in 64 bits so that it cannot wrap.
    const unsigned long long end = static_cast<unsigned long long>(vertex) * call.stride + call.layout->size;
    return end <= call.stream_bytes;
}
}  // namespace

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
    HRESULT hr = enter_call(D3DCall::DrawPrimitive);
    if (FAILED(hr)) return hr;
    // An empty draw succeeds before anything else is checked, even outside a scene.
    if (primitive_count == 0) return D3D_OK;
    DrawCall call{};
    hr = prepare_draw(&call, type, primitive_count);
    if (FAILED(hr)) return hr;
    call.indexed = false;
    call.start_vertex = start_vertex;
    call.vertices_read = vertices_for(type, primitive_count);
    // The vertices are consecutive, so testing the last one covers them all. Two listed triangles
    // from vertex 4 read 6 vertices, the last being 9. Widening first keeps the sum from wrapping.
    if (!vertex_inside(call, static_cast<long long>(start_vertex) + call.vertices_read - 1)) return D3DERR_INVALIDCALL;
    if (status != DeviceStatus::Ok) return D3D_OK;
    backend().draw(*this, call);
    return D3D_OK;
}

HRESULT DeviceImpl::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                                         UINT start_index, UINT primitive_count) {
    HRESULT hr = enter_call(D3DCall::DrawIndexedPrimitive);
    if (FAILED(hr)) return hr;
    if (primitive_count == 0) return D3D_OK;
    // Every field is set below, none cleared first: a draw is made many
    // times a frame.
    DrawCall call;
    hr = prepare_draw(&call, type, primitive_count);
    if (FAILED(hr)) return hr;
    if (!indices || vertex_count == 0) return D3DERR_INVALIDCALL;
    call.indexed = true;
    // These two describe a draw without indices. They are still given a value because the
    // structure was not cleared.
    call.start_vertex = call.vertices_read = 0;
    call.base_vertex = base_vertex;
    // min_index and vertex_count are the caller's own claim about the range. They are handed on,
    // but the check below relies on the indices themselves.
    call.min_index = min_index;
    call.vertex_count = vertex_count;
    call.start_index = start_index;
    call.index_count = vertices_for(type, primitive_count);
    call.index_size = indices->index_size();
    const ByteBuffer& index_bytes = indices->buffer.bytes;
    // Byte positions are computed in 64 bits. Twelve 2-byte indices from index 6 occupy bytes 12
    // to 36, so the buffer must hold at least 36.
    const unsigned long long first = static_cast<unsigned long long>(start_index) * call.index_size;
    const unsigned long long end = first + static_cast<unsigned long long>(call.index_count) * call.index_size;
    if (end > index_bytes.size()) return D3DERR_INVALIDCALL;
    call.index_data = index_bytes.data() + first;
    // Every index must reach a vertex inside the stream: the draw reads it.
    // The lowest and the highest decide; the buffer's runs answer at once,
    // and only bounds too wide to pass send the draw to its own indices.
    const auto reaches = [&](IndexBounds b) {
        return vertex_inside(call, static_cast<long long>(base_vertex) + b.low) &&
               vertex_inside(call, static_cast<long long>(base_vertex) + b.high);
    };
    bool exact = false;
    // These bounds may be wider than the range's own indices, and exact tells whether they are.
    // Wide bounds that pass prove the draw good; wide bounds that fail prove nothing, so only then
    // are the indices scanned. Exact bounds that fail are final.
    IndexBounds bounds = indices->bounds(start_index, call.index_count, &exact);
    if (!reaches(bounds) && !exact) bounds = scan_indices(call.index_data, call.index_count, call.index_size);
    if (!reaches(bounds)) return D3DERR_INVALIDCALL;
    if (status != DeviceStatus::Ok) return D3D_OK;
    backend().draw(*this, call);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Presenting, loss and reset

HRESULT DeviceImpl::Present(const RECT*, const RECT*, HWND, const void*) {
    HRESULT hr = enter_call(D3DCall::Present);
    if (FAILED(hr)) return hr;
    // Any state other than Ok answers as lost, and this is tested before the open scene.
    if (status != DeviceStatus::Ok) return D3DERR_DEVICELOST;
    if (in_scene) return D3DERR_INVALIDCALL;
    backend().present(*this);
    return D3D_OK;
}

HRESULT DeviceImpl::Reset(D3DPRESENT_PARAMETERS* new_params) {
    HRESULT hr = enter_call(D3DCall::Reset);
    // A refusal at entry counts as a failed reset and changes the state, whereas null parameters
    // below leave it as it was.
    if (FAILED(hr)) {
        status = DeviceStatus::NotReset;
        return hr;
    }
    if (!new_params) return D3DERR_INVALIDCALL;
    // While the device is still lost no reset is attempted; it must first have left that state.
    if (status == DeviceStatus::Lost) return D3DERR_DEVICELOST;
    // A failed reset leaves the device waiting for one that succeeds.
    if (default_pool_alive()) {
        status = DeviceStatus::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // This may write corrected values into the caller's structure. The bindings and the swap chain
    // are not touched until it has succeeded.
    hr = validate_present_parameters(new_params);
    if (FAILED(hr)) {
        status = DeviceStatus::NotReset;
        return hr;
    }
    // The bindings go first because the bound target may be one of the back buffers about to be
    // destroyed. The new parameters are stored before create_swap_chain, which takes no arguments,
    // and the device counts as Ok only at the end.
    drop_bindings();
    destroy_swap_chain();
    params = *new_params;
    create_swap_chain();
    set_default_state();
    status = DeviceStatus::Ok;
    return D3D_OK;
}

void DeviceImpl::SetGammaRamp(UINT swap_chain, DWORD, const D3DGAMMARAMP* ramp) {
    enter_call(D3DCall::SetGammaRamp);
    // The ramp is stored for GetGammaRamp to return. Another swap chain or a null ramp is ignored,
    // as the function has no result to report it with.
    if (swap_chain == 0 && ramp) gamma = *ramp;
}

void DeviceImpl::GetGammaRamp(UINT swap_chain, D3DGAMMARAMP* ramp) {
    enter_call(D3DCall::GetGammaRamp);
    if (swap_chain == 0 && ramp) *ramp = gamma;
}

HRESULT DeviceImpl::SetCursorProperties(UINT hot_x, UINT hot_y, IDirect3DSurface9* image) {
    HRESULT hr = enter_call(D3DCall::SetCursorProperties);
    if (FAILED(hr)) return hr;
    auto* impl = image ? dynamic_cast<SurfaceImpl*>(image) : nullptr;
    if (!impl || impl->format != D3DFMT_A8R8G8B8 || impl->locked) return D3DERR_INVALIDCALL;
    // A power of two has a single bit set, so v & (v - 1) clears it to 0: 32 & 31 is 0, but 48 &
    // 47 is 32. Zero needs its own test.
    const auto power_of_two = [](UINT v) { return v != 0 && (v & (v - 1)) == 0; };
    if (!power_of_two(impl->width) || !power_of_two(impl->height) || hot_x >= impl->width || hot_y >= impl->height)
        return D3DERR_INVALIDCALL;
    // Each accepted image gets a new number, starting at 1 and shared by all devices, so a changed
    // shape can be told apart even when its size and hot spot are the same.
    static unsigned shapes_made = 0;
    cursor.shape = ++shapes_made;
    cursor.hot_x = hot_x;
    cursor.hot_y = hot_y;
    cursor.width = impl->width;
    cursor.height = impl->height;
    cursor.pixels.assign(static_cast<std::size_t>(impl->width) * impl->height, 0);
    // Both calls must come before the loop, which reads the surface's memory directly through
    // pixel.
    backend().surface_read(*impl);
    impl->settle();
    // Rows are copied one at a time because the surface's rows may lie further apart than the
    // tightly packed cursor's. A pixel is 4 bytes, so a 32-wide row is 128 bytes.
    for (UINT y = 0; y < impl->height; ++y)
        std::memcpy(&cursor.pixels[static_cast<std::size_t>(y) * impl->width], impl->pixel(0, y),
                    static_cast<std::size_t>(impl->width) * 4);
    return D3D_OK;
}

void DeviceImpl::SetCursorPosition(int x, int y, DWORD) {
    enter_call(D3DCall::SetCursorPosition);
    cursor.x = x;
    cursor.y = y;
}

BOOL DeviceImpl::ShowCursor(BOOL show) {
    enter_call(D3DCall::ShowCursor);
    // The old visibility is read before it is overwritten, since the caller gets the previous
    // state back.
    BOOL previous = cursor.visible ? TRUE : FALSE;
    cursor.visible = show != FALSE;
    return previous;
}

}  // namespace plat
