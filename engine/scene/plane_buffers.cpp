// The mesh's device vertex and index buffers: static, write-only, in the
// default pool, built on the first draw and refilled after invalidations
// that concern the device; dropped before a device reset and rebuilt after.
#include <cstring>
#include <initializer_list>

#include "engine/base/error.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"

namespace {

void register_listener(Plane* mesh) {
    if (mesh->listener.owner) return;
    if (!mesh->listener.callback) mesh->listener.init(Plane::on_device_event, mesh, 0);
    sys3d.add_device_listener(&mesh->listener);
}

void upload_vertices(Plane* mesh) {
    i32 stride = 0;
    const void* data = mesh->get_vertices(&stride);
    UINT bytes = UINT(mesh->vertex_count) * UINT(stride);
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    DWORD usage = sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC;
    DWORD fvf = format ? format->fvf : 0;
    if (mesh->kind == 5)
        fvf = 0;  // drawn through its vertex declaration
    else if (mesh->kind == 6)
        usage |= D3DUSAGE_POINTS;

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
        HRESULT result =
            sys3d.device->CreateVertexBuffer(bytes, usage, fvf, D3DPOOL_DEFAULT, &mesh->vertex_buffer, nullptr);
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
        HRESULT result = sys3d.device->CreateIndexBuffer(bytes, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                                         &mesh->index_buffer, nullptr);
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

i32 Plane::upload() {
    if (nodes) {
        TransformNode* chain = nodes_split && unscale_nodes ? unscale_nodes : nodes;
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
