// The mesh's device vertex and index buffers: static, write-only, in the
// default pool, built on the first draw and refilled after invalidations
// that concern the device; dropped before a device reset and rebuilt after.
#include <cstring>
#include <initializer_list>

#include "engine/base/error.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"

namespace {

void register_listener(Plane* mesh) {
    if (mesh->listener.owner) return;
    if (!mesh->listener.callback) mesh->listener.init(Plane::on_device_event, mesh, 0);
    sys3d.add_device_listener(&mesh->listener);
}

// The usage and format a vertex buffer of a mesh of `kind` is made with.
void vertex_buffer_form(u8 kind, DWORD* usage, DWORD* fvf) {
    const VertexFormatInfo* format = vertex_format_info(kind);
    *usage = sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC;
    *fvf = format ? format->fvf : 0;
    if (kind == 5)
        *fvf = 0;  // drawn through its vertex declaration
    else if (kind == 6)
        *usage |= D3DUSAGE_POINTS;
}

UINT buffer_size(IDirect3DVertexBuffer9* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    if (buffer) buffer->GetDesc(&desc);
    return buffer ? desc.Size : 0;
}

UINT buffer_size(IDirect3DIndexBuffer9* buffer) {
    D3DINDEXBUFFER_DESC desc{};
    if (buffer) buffer->GetDesc(&desc);
    return buffer ? desc.Size : 0;
}

void upload_vertices(Plane* mesh) {
    i32 stride = 0;
    const void* data = mesh->get_vertices(&stride);
    UINT bytes = UINT(mesh->vertex_count) * UINT(stride);
    DWORD usage = 0;
    DWORD fvf = 0;
    vertex_buffer_form(mesh->kind, &usage, &fvf);

    if (!mesh->vertex_buffer) mesh->vertex_buffer = mesh->take_kept_vertex_buffer(usage, fvf);
    if (mesh->vertex_buffer) {
        D3DVERTEXBUFFER_DESC desc{};
        mesh->vertex_buffer->GetDesc(&desc);
        if (desc.Size < bytes || desc.Format != D3DFMT_VERTEXDATA) {
            mesh->vertex_buffer->Release();
            mesh->vertex_buffer = nullptr;
        }
    }
    if (!mesh->vertex_buffer) {
        // A rebuilt copy's buffer is made for the largest of its looks, as
        // its arrays are.
        const bool kind_known = mesh->kind >= 1 && mesh->kind <= Plane::kVertexSlots;
        const i32 room = mesh->room_for(mesh->vertex_count, kind_known ? mesh->kept.least.vertices[mesh->kind - 1] : 0);
        HRESULT result = sys3d.device->CreateVertexBuffer(UINT(room) * UINT(stride), usage, fvf, D3DPOOL_DEFAULT,
                                                          &mesh->vertex_buffer, nullptr);
        if (result != D3D_OK || !mesh->vertex_buffer) {
            mesh->vertex_buffer = nullptr;
            error.fatal("Cannot create vertex buffer (%s)", d3d_error_name(result));
        }
        register_listener(mesh);
    }

    void* locked = nullptr;
    HRESULT result = mesh->vertex_buffer->Lock(0, bytes, &locked, D3DLOCK_NOSYSLOCK);
    if (result != D3D_OK || !locked) error.fatal("Cannot lock vertex buffer (%s)", d3d_error_name(result));
    std::memcpy(locked, data, bytes);
    mesh->vertex_buffer->Unlock();
}

void upload_indices(Plane* mesh) {
    UINT bytes = UINT(mesh->triangle_count) * 3 * UINT(sizeof(u16));
    const DWORD usage = sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC;

    if (!mesh->index_buffer) mesh->index_buffer = mesh->take_kept_index_buffer(usage);
    if (mesh->index_buffer) {
        D3DINDEXBUFFER_DESC desc{};
        mesh->index_buffer->GetDesc(&desc);
        if (desc.Size < bytes || desc.Format != D3DFMT_INDEX16) {
            mesh->index_buffer->Release();
            mesh->index_buffer = nullptr;
        }
    }
    if (!mesh->index_buffer) {
        const i32 room = mesh->room_for(mesh->triangle_count, mesh->kept.least.triangles);
        HRESULT result = sys3d.device->CreateIndexBuffer(UINT(room) * 3 * UINT(sizeof(u16)), usage, D3DFMT_INDEX16,
                                                         D3DPOOL_DEFAULT, &mesh->index_buffer, nullptr);
        if (result != D3D_OK || !mesh->index_buffer) {
            mesh->index_buffer = nullptr;
            error.fatal("Cannot create index buffer (%s)", d3d_error_name(result));
        }
        register_listener(mesh);
    }

    void* locked = nullptr;
    HRESULT result = mesh->index_buffer->Lock(0, bytes, &locked, D3DLOCK_NOSYSLOCK);
    if (result != D3D_OK || !locked) error.fatal("Cannot lock index buffer (%s)", d3d_error_name(result));
    std::memcpy(locked, mesh->indices, bytes);
    mesh->index_buffer->Unlock();
}

}  // namespace

void Plane::stock_kept_buffers() {
    const bool kind_known = kind >= 1 && kind <= kVertexSlots;
    // A shared copy holds its source's buffers, and nothing waits.
    if (!sys3d.device || shared || !kind_known) return;
    // Only a copy its owner uploads (one kept for other looks, or one that
    // holds or keeps a buffer) keeps them, whether the look it is now is
    // deformed in place or not; one waits for each vertex kind of the looks
    // it may be made again as, so that a look of another kind finds its own.
    if (!kept.keeping && !vertex_buffer && !index_buffer && !keeps_buffers()) return;
    for (i32 slot = 0; slot < kVertexSlots; slot++) {
        const VertexFormatInfo* format = vertex_format_info(slot + 1);
        if (!format || kept.least.vertices[slot] <= 0) continue;
        IDirect3DVertexBuffer9*& waiting_vertices = kept.vertex_buffers[slot];
        const UINT room = UINT(kept.least.vertices[slot]) * format->size;
        DWORD usage = 0;
        DWORD fvf = 0;
        vertex_buffer_form(u8(slot + 1), &usage, &fvf);
        D3DVERTEXBUFFER_DESC held{};
        const bool own_kind = slot == kind - 1 && vertex_buffer;
        if (own_kind) vertex_buffer->GetDesc(&held);
        const bool held_kept = own_kind && !waiting_vertices && held.Usage == usage && held.FVF == fvf;
        if (room > (held_kept ? held.Size : buffer_size(waiting_vertices))) {
            if (waiting_vertices) waiting_vertices->Release();
            waiting_vertices = nullptr;
            if (sys3d.device->CreateVertexBuffer(room, usage, fvf, D3DPOOL_DEFAULT, &waiting_vertices, nullptr) !=
                D3D_OK)
                waiting_vertices = nullptr;
        }
    }
    {
        const UINT room = UINT(kept.least.triangles) * 3 * UINT(sizeof(u16));
        const DWORD usage = sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC;
        if (room > (index_buffer && !kept.index_buffer ? buffer_size(index_buffer) : buffer_size(kept.index_buffer))) {
            if (kept.index_buffer) kept.index_buffer->Release();
            kept.index_buffer = nullptr;
            if (sys3d.device->CreateIndexBuffer(room, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &kept.index_buffer,
                                                nullptr) != D3D_OK)
                kept.index_buffer = nullptr;
        }
    }
    listen_for_kept_buffers();
}

bool Plane::keeps_buffers() const {
    if (kept.index_buffer) return true;
    for (const IDirect3DVertexBuffer9* buffer : kept.vertex_buffers)
        if (buffer) return true;
    return false;
}

void Plane::listen_for_kept_buffers() {
    if (keeps_buffers()) register_listener(this);
}

i32 Plane::upload() {
    if (nodes) {
        TransformNode* chain = nodes_split && unscale_nodes ? unscale_nodes : nodes;
        // A blended person posed in this frame with nothing made due since
        // (most are drawn right after their pose) has its bones up to date.
        if (!(blend && chain == nodes && PlaneBlend::bones_settled(this)))
            TransformNode::update_array(chain, node_count);
    }
    if (shared) return 0;
    if (!(dirty & (CHANGE_VERTICES | CHANGE_PRIMITIVES)) && (dynamic || (vertex_buffer && index_buffer))) return 0;

    update_all_opaque();
    if (dynamic) {
        dirty = 0;
        return 1;
    }
    // An empty mesh has nothing a buffer could hold (the device refuses
    // buffers of no bytes); its changes wait until it is filled.
    if (vertex_count <= 0 || triangle_count <= 0 || !sys3d.device) return 0;

    upload_vertices(this);
    upload_indices(this);
    dirty = 0;
    return 1;
}

void Plane::on_device_event(void* user, i32 event, u32) {
    Plane* mesh = static_cast<Plane*>(user);
    if (event == 0) {
        // Kept buffers live in the default pool too.
        if (mesh->vertex_buffer) {
            mesh->vertex_buffer->Release();
            mesh->vertex_buffer = nullptr;
        }
        for (IDirect3DVertexBuffer9*& buffer : mesh->kept.vertex_buffers)
            if (buffer) {
                buffer->Release();
                buffer = nullptr;
            }
        for (IDirect3DIndexBuffer9** buffer : {&mesh->index_buffer, &mesh->kept.index_buffer})
            if (*buffer) {
                (*buffer)->Release();
                *buffer = nullptr;
            }
    } else if (event == 1 && !mesh->shared) {
        mesh->upload();
    }
}
