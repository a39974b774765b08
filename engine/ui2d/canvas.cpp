#include "engine/ui2d/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/vertex_format.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/draw_log.h"

namespace {

// Texture-stage set-up of a textured primitive by its modes a, b and c; the
// renderer interprets the values.
const i32 kModeA[5] = {2, 1, 0, 3, 4};
const i32 kModeB[5] = {32, 16, 0, 48, 64};
const i32 kModeC[5] = {2, 1, 0, 0, 0};

i32 mode_index(i32 mode) { return mode < 0 || mode > 4 ? 0 : mode; }

// The layout of a vertex of kind 4.
struct CanvasVertex {
    float x, y, z;
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(CanvasVertex) == 24, "the canvas mesh has 24-byte vertices");

CanvasVertex* vertex_array(Plane* plane) { return static_cast<CanvasVertex*>(plane->get_vertices(nullptr)); }

void set_vertex(CanvasVertex* v, float x, float y, u32 colour, float u, float tv) {
    v->x = x;
    v->y = y;
    v->z = 0.0f;
    v->colour.color_bgra_from_argb(colour);
    v->u = u;
    v->v = tv;
}

// The batch's first room: the busiest frames seen in play (a conversation
// in the sandbox took 1,668 vertices, 834 primitives and 27 materials, the
// title 328, 154 and 3) with more than twice that to spare. Past it the
// arrays double up to the batch's limits, so that a long run grows them a
// few times at most, never frame after frame.
constexpr i32 kStartVertices = 4096;
constexpr i32 kStartPrimitives = 2048;
constexpr i32 kStartMaterials = 64;

// The first of `n` more vertices (primitives); a batch that must grow asks
// for as much again as it will hold, up to the limit.
i32 take_vertices(Plane* plane, i32 n) {
    const i32 need = plane->vertex_count + n;
    return plane->reserve_vertices(n, std::max(0, std::min(need, Canvas2D::kMaxVertices - need)));
}
i32 take_primitives(Plane* plane, i32 n) {
    const i32 need = plane->triangle_count + n;
    return plane->reserve_triangles(n, std::max(0, std::min(need, Canvas2D::kMaxPrimitives - need)));
}
// The next material. The mesh grows its materials one at a time; a full
// batch first reserves as many again as it holds and hands back all but
// the ones in use (the spare ones stay initialised and empty).
i32 take_material(Plane* plane) {
    const i32 count = plane->material_count;
    if (count > 0 && count >= plane->material_capacity) {
        plane->reserve_materials(count);
        plane->material_count = count;
    }
    return plane->reserve_materials(1);
}

float half_width() { return float(current_display_mode.width) / 2.0f; }
float half_height() { return float(current_display_mode.height) / 2.0f; }

}  // namespace

Canvas2D::Canvas2D() { View::reset(); }

Canvas2D::~Canvas2D() {
    free();
    View::destroy();
}

Plane* Canvas2D::batch() const {
    if (!own_scene) return nullptr;
    SceneGroup* group = own_scene->get_group(1);
    return group ? group->mesh : nullptr;
}

bool Canvas2D::recreate(BatchRoom room) {
    const i32 w = current_display_mode.width;
    const i32 h = current_display_mode.height;
    // A rebuild without `free` first must not leave the old camera node and
    // fog behind.
    if (camera_node) View::free();
    View::init();

    CameraParams params;
    params.init();
    params.projection = 1;
    params.heading = 1.5707964f;
    params.pitch = -1.5707964f;
    params.distance = near_clip + 2.0f;
    params.ortho_scale = 1.0f;
    set_camera(&params);

    set_viewport(&screen_surface, sys3d.device, 0, 0, w - 1, h - 1);
    set_clear(0, 0, clear_color.color_bgra_to_argb());
    mark_changed();

    if (!own_scene) {
        own_scene = mem_new<Scene>();
        own_scene->reset();
        own_scene->init();
        set_scene(own_scene);
    } else {
        // A rebuilt canvas keeps one group, not one per rebuild.
        own_scene->init();
    }

    SceneGroup* group = own_scene->add_group();
    Box3 box;
    box.min = D3DVECTOR{-float(w), -float(h), 0.0f};
    box.max = D3DVECTOR{float(w), float(h), far_orthographic};
    group->init(&box);

    ++batch_generation;
    drop_device_copy(false);
    device_copy.on = room == BatchRoom::interface_frame;
    Plane* plane = mem_new<Plane>(4, 1);
    plane->alloc(0, 0, 0, 1);
    if (room == BatchRoom::interface_frame) {
        plane->reserve_vertices(kStartVertices, 0);
        plane->reserve_triangles(kStartPrimitives, 0);
        plane->reserve_materials(kStartMaterials);
        plane->clear();
    }
    plane->owner_kind = MESH_OWNER_CANVAS;
    Sphere placement{};
    group->set_mesh(plane, &placement);

    own_scene->build_index();
    return true;
}

bool Canvas2D::free() {
    ++batch_generation;
    drop_device_copy(true);
    View::free();
    if (own_scene) {
        own_scene->destroy();
        mem_delete(own_scene);
        own_scene = nullptr;
    }
    scene = nullptr;
    return true;
}

bool Canvas2D::can_render() { return is_valid(); }

bool Canvas2D::render() {
    // A layer that added nothing this frame (no primitive, no actor) leaves
    // the device alone: rendering it would set the view's transforms and
    // open and close a scene for no pixel.
    if (!batch_is_empty()) {
        Plane* plane = batch();
        // Drawn from the canvas's own buffers when they could be brought up
        // to date, else through the shared ones.
        const bool own = write_device_copy();
        plane->dynamic = u8(!own);
        if (own) {
            // What the mesh's upload does for a changing mesh, its buffers
            // now being written.
            plane->update_all_opaque();
            plane->dirty = 0;
        }
        View::render(1);
        // A draw of the mesh anywhere else goes through the shared buffers
        // and leaves the canvas's own as their copy says.
        plane->dynamic = 1;
    }
    clear_batch();
    return true;
}

namespace {

// The first and one past the last of the `n` bytes where `a` and `b`
// differ; {n, n} when they are equal. Whole blocks are compared first.
struct ByteSpan {
    size_t first, end;
};
ByteSpan differing_bytes(const unsigned char* a, const unsigned char* b, size_t n) {
    if (std::memcmp(a, b, n) == 0) return {n, n};
    constexpr size_t kBlock = 256;
    size_t first = 0;
    while (first + kBlock < n && std::memcmp(a + first, b + first, kBlock) == 0) first += kBlock;
    while (a[first] == b[first]) ++first;
    size_t end = n;
    while (end > first + kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
    while (a[end - 1] == b[end - 1]) --end;
    return {first, end};
}

// Writes `bytes` bytes of `data` at `offset` of a locked buffer.
template <class Buffer>
bool write_buffer(Buffer* buffer, size_t offset, const void* data, size_t bytes) {
    void* locked = nullptr;
    if (buffer->Lock(UINT(offset), UINT(bytes), &locked, D3DLOCK_NOSYSLOCK) != D3D_OK || !locked) return false;
    std::memcpy(locked, data, bytes);
    buffer->Unlock();
    return true;
}

}  // namespace

bool Canvas2D::write_device_copy() {
    DeviceCopy& c = device_copy;
    last_device_write = {};
    Plane* plane = batch();
    if (!c.on || !plane || !sys3d.device) return false;
    if (c.plane != plane) {
        // Another batch mesh (the canvas made again): it holds no buffers yet.
        c.plane = plane;
        c.vertices = c.indices = c.vertex_room = c.index_room = 0;
    }
    constexpr size_t kStride = sizeof(CanvasVertex);
    const i32 vertices = plane->vertex_count, indices = plane->triangle_count * 3;
    if (!plane->vertex_buffer || c.vertex_room < vertices) {
        // Room for as many as the batch's arrays hold, made again only when
        // they grew.
        const i32 room = std::max(plane->vertex_capacity, vertices);
        const VertexFormatInfo* format = vertex_format_info(plane->kind);
        IDirect3DVertexBuffer9* buffer = nullptr;
        if (!format ||
            sys3d.device->CreateVertexBuffer(UINT(room) * UINT(kStride), sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC,
                                             format->fvf, D3DPOOL_DEFAULT, &buffer, nullptr) != D3D_OK ||
            !buffer)
            return false;
        if (plane->vertex_buffer) plane->vertex_buffer->Release();
        plane->vertex_buffer = buffer;
        c.held_vertices = static_cast<unsigned char*>(MEM_RESIZE(c.held_vertices, room * i32(kStride)));
        c.vertex_room = room;
        c.vertices = 0;
    }
    if (!plane->index_buffer || c.index_room < indices) {
        const i32 room = std::max(plane->triangle_capacity * 3, indices);
        IDirect3DIndexBuffer9* buffer = nullptr;
        if (sys3d.device->CreateIndexBuffer(UINT(room) * UINT(sizeof(u16)), sys3d.dynamic_usage & ~D3DUSAGE_DYNAMIC,
                                            D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer, nullptr) != D3D_OK ||
            !buffer)
            return false;
        if (plane->index_buffer) plane->index_buffer->Release();
        plane->index_buffer = buffer;
        c.held_indices = static_cast<u16*>(MEM_RESIZE(c.held_indices, room * i32(sizeof(u16))));
        c.index_room = room;
        c.indices = 0;
    }
    if (!c.listener.owner) {
        c.listener.init(on_device_event, this, 0);
        sys3d.add_device_listener(&c.listener);
    }

    // The vertices from the first that differs from what the buffer holds
    // to the last that does, or to the end where the batch holds more.
    const unsigned char* now = static_cast<const unsigned char*>(plane->get_vertices(nullptr));
    const i32 common = std::min(vertices, c.vertices);
    const ByteSpan span = differing_bytes(now, c.held_vertices, size_t(common) * kStride);
    const i32 first = i32(span.first / kStride);
    const i32 end = vertices > common ? vertices : i32((span.end + kStride - 1) / kStride);
    if (first < end) {
        const size_t at = size_t(first) * kStride, bytes = size_t(end - first) * kStride;
        if (!write_buffer(plane->vertex_buffer, at, now + at, bytes)) {
            c.vertices = 0;
            return false;
        }
        std::memcpy(c.held_vertices + at, now + at, bytes);
        last_device_write.vertex_first = first;
        last_device_write.vertex_count = end - first;
    }
    c.vertices = vertices;

    // The indices are written whole when any differs: the device keeps the
    // bounds of each write, and a piece kept from a larger batch would hold
    // bounds past this one's vertices.
    plane->restore_arrays();
    const size_t index_bytes = size_t(indices) * sizeof(u16);
    if (indices != c.indices || std::memcmp(plane->indices, c.held_indices, index_bytes) != 0) {
        if (indices > 0 && !write_buffer(plane->index_buffer, 0, plane->indices, index_bytes)) {
            c.indices = 0;
            return false;
        }
        std::memcpy(c.held_indices, plane->indices, index_bytes);
        last_device_write.index_first = 0;
        last_device_write.index_count = indices;
    }
    c.indices = indices;
    return true;
}

void Canvas2D::drop_device_copy(bool free_copies) {
    DeviceCopy& c = device_copy;
    // The buffers belong to the batch mesh, which releases them with itself.
    c.plane = nullptr;
    c.vertices = c.indices = c.vertex_room = c.index_room = 0;
    if (!free_copies) return;
    if (c.listener.owner) c.listener.owner->remove_device_listener(&c.listener);
    if (c.held_vertices) MEM_DEL(c.held_vertices);
    if (c.held_indices) MEM_DEL(c.held_indices);
    c.held_vertices = nullptr;
    c.held_indices = nullptr;
}

void Canvas2D::on_device_event(void* user, i32 event, u32) {
    // Before a reset every buffer of the default pool goes; the next render
    // makes the batch's again and writes them whole.
    if (event != 0) return;
    Canvas2D* self = static_cast<Canvas2D*>(user);
    Plane* plane = self->batch();
    if (plane && plane == self->device_copy.plane) {
        if (plane->vertex_buffer) {
            plane->vertex_buffer->Release();
            plane->vertex_buffer = nullptr;
        }
        if (plane->index_buffer) {
            plane->index_buffer->Release();
            plane->index_buffer = nullptr;
        }
    }
    self->drop_device_copy(false);
}

bool Canvas2D::batch_is_empty() const {
    const Plane* plane = batch();
    if (!plane) return false;
    const SceneGroup* group = own_scene->get_group(1);
    return plane->vertex_count == 0 && plane->triangle_count == 0 && !group->oldest_actor && !group->group_actor &&
           own_scene->billboard_count == 0;
}

void Canvas2D::add_actor(i32 x, i32 y, i32 unused, ModelHolder* holder, float heading, float pitch, float roll,
                         float scale) {
    (void)unused;
    Actor* actor = holder->actor;
    SceneGroup* group = own_scene->get_group(1);
    actor->scale = scale;
    const float depth = (group->bounds.min.z + group->bounds.max.z) * 0.5f;
    actor->set_position_xyz(float(x) - float(width) / 2, float(y) - float(height) / 2, depth);
    actor->set_angles(heading, pitch, roll);
    group->add_actor(actor);
}

bool Canvas2D::clear_batch() {
    ++batch_generation;
    Plane* plane = batch();
    if (plane) {
        plane->clear();
        own_scene->get_group(1)->clear_actors();
    }
    return true;
}

void Canvas2D::build_material(Material* m, TextureBase* texture, DrawModes modes, i32 blend) {
    m->init();
    m->shade_mode = blend;
    m->pass = 2;
    if (texture) {
        // No reference is taken here: this record is only compared. The
        // mesh's own copy takes one when it is appended.
        m->textures[0] = texture;
        m->stage_mode = 0x10000 | kModeA[mode_index(modes.a)] | kModeB[mode_index(modes.b)];
        m->filter_mode = kModeC[mode_index(modes.c)];
    } else {
        m->stage_mode = 0x10000;
        m->filter_mode = 2;
    }
}

i32 Canvas2D::use_material(Plane* plane, const Material* m) {
    const i32 last = plane->material_count - 1;
    if (last >= 0 && plane->materials[last].equals(m)) return last;
    const i32 n = take_material(plane);
    Material* added = &plane->materials[n];
    TextureBase* texture = m->textures[0];
    *added = *m;
    added->textures[0] = nullptr;
    added->set_texture(0, texture);
    return n;
}

i32 Canvas2D::material_for(Plane* plane, TextureBase* texture, DrawModes modes, i32 blend) {
    // The batch's last material is still the one these arguments made when
    // nothing was added to or taken from the materials since: a panel's
    // pictures of one texture come one after another.
    LastMaterial& l = last_material;
    if (l.batch == batch_generation && l.count == plane->material_count && l.texture == texture &&
        l.modes.a == modes.a && l.modes.b == modes.b && l.modes.c == modes.c && l.blend == blend)
        return l.count - 1;
    Material m;
    build_material(&m, texture, modes, blend);
    const i32 n = use_material(plane, &m);
    l = {batch_generation, plane->material_count, texture, modes, blend};
    return n;
}

bool Canvas2D::has_room(const Plane* plane, i32 vertices, i32 primitives) {
    return plane->vertex_count + vertices <= kMaxVertices && plane->triangle_count + primitives <= kMaxPrimitives;
}

bool Canvas2D::draw_point(i16 x, i16 y, u32 colour) {
    Plane* plane = batch();
    if (!plane || !has_room(plane, 1, 1)) return false;
    const i32 mat = material_for(plane, nullptr, {}, 3);
    const i32 v = take_vertices(plane, 1);
    set_vertex(&vertex_array(plane)[v], float(x) - half_width(), float(y) - half_height(), colour, 0.0f, 0.0f);
    plane->set_point(take_primitives(plane, 1), mat, u16(v));
    return true;
}

bool Canvas2D::draw_line(i16 x1, i16 y1, i16 x2, i16 y2, u32 colour1, u32 colour2) {
    // The end point is drawn first: a line list leaves out its last pixel.
    if (!draw_point(x2, y2, colour2)) return false;
    Plane* plane = batch();
    if (!has_room(plane, 2, 1)) return false;
    const i32 mat = material_for(plane, nullptr, {}, 3);
    const i32 v = take_vertices(plane, 2);
    CanvasVertex* verts = vertex_array(plane);
    const float hw = half_width(), hh = half_height();
    set_vertex(&verts[v], float(x1) - hw, float(y1) - hh, colour1, 0.0f, 0.0f);
    set_vertex(&verts[v + 1], float(x2) - hw, float(y2) - hh, colour2, 1.0f, 0.0f);
    plane->set_line(take_primitives(plane, 1), mat, u16(v), u16(v + 1));
    return true;
}

bool Canvas2D::draw_triangle(i16 x1, i16 y1, i16 x2, i16 y2, i16 x3, i16 y3, u32 colour1, u32 colour2, u32 colour3) {
    Plane* plane = batch();
    if (!plane || !has_room(plane, 3, 1)) return false;
    const i32 mat = material_for(plane, nullptr, {}, 3);

    const i16 xs[3] = {x1, x2, x3};
    const i16 ys[3] = {y1, y2, y3};
    const u32 colours[3] = {colour1, colour2, colour3};
    const float us[3] = {0.0f, 1.0f, 1.0f};
    const float vs[3] = {0.0f, 0.0f, 1.0f};
    i16 min_x = xs[0], max_x = xs[0], min_y = ys[0], max_y = ys[0];
    for (i32 i = 1; i < 3; ++i) {
        if (xs[i] < min_x) min_x = xs[i];
        if (xs[i] > max_x) max_x = xs[i];
        if (ys[i] < min_y) min_y = ys[i];
        if (ys[i] > max_y) max_y = ys[i];
    }
    const i32 v = take_vertices(plane, 3);
    CanvasVertex* verts = vertex_array(plane);
    for (i32 i = 0; i < 3; ++i) {
        // Corners on the bounding box move out half a pixel so that the
        // triangle covers its edge pixels as a quad would.
        float x = float(xs[i]) - half_width();
        float y = float(ys[i]) - half_height();
        if (xs[i] == min_x)
            x -= 0.5f;
        else if (xs[i] == max_x)
            x += 0.5f;
        if (ys[i] == min_y)
            y -= 0.5f;
        else if (ys[i] == max_y)
            y += 0.5f;
        set_vertex(&verts[v + i], x, y, colours[i], us[i], vs[i]);
    }
    plane->set_triangle(take_primitives(plane, 1), mat, u16(v), u16(v + 2), u16(v + 1));
    return true;
}

bool Canvas2D::put_effect_quad(const EffectQuad& q) {
    Plane* plane = batch();
    if (!plane || !has_room(plane, 4, 2)) return false;
    ++batch_generation;
    const i32 mat = take_material(plane);
    Material* m = &plane->materials[mat];
    m->shade_mode = i32(q.blend_mode);
    m->stage_mode = i32(q.stage_mode);
    m->filter_mode = i32(q.filter_preset);
    m->pass = i32(q.draw_pass);
    for (i32 slot = 0; slot < 4; ++slot) m->set_texture(slot, q.textures[slot]);
    // The batch holds one pass's quad at a time, so the mesh's tint is the quad's.
    if (q.tint) {
        plane->flags_a |= Plane::FLAG_A_TINT;
        plane->color.color_bgra_from_argb(q.tint_colour);
    } else {
        plane->flags_a &= u8(~Plane::FLAG_A_TINT);
    }

    // Pixel (x, y) of this canvas's viewport is the scene point
    // (x - width / 2, y - height / 2); the corners lie half a pixel out.
    const float left = -0.5f - float(width) / 2.0f, top = -0.5f - float(height) / 2.0f;
    const float right = left + float(q.width), bottom = top + float(q.height);
    const i32 v = take_vertices(plane, 4);
    CanvasVertex* verts = vertex_array(plane);
    constexpr u32 kWhite = 0xFFFFFFFFu;
    set_vertex(&verts[v], left, top, kWhite, 0.0f, 0.0f);
    set_vertex(&verts[v + 1], right, top, kWhite, 1.0f, 0.0f);
    set_vertex(&verts[v + 2], right, bottom, kWhite, 1.0f, q.v_bottom);
    set_vertex(&verts[v + 3], left, bottom, kWhite, 0.0f, q.v_bottom);
    const i32 t = take_primitives(plane, 2);
    plane->set_triangle(t, mat, u16(v), u16(v + 3), u16(v + 1));
    plane->set_triangle(t + 1, mat, u16(v + 1), u16(v + 3), u16(v + 2));
    plane->invalidate(Plane::CHANGE_MATERIALS);
    return true;
}

namespace {

// A quad's corners on the scene plane and its texture coordinates: what
// put_texture and put_texture_run both compute, so a run's vertices are
// the single quads' to the bit.
struct QuadPlace {
    float left, right, top, bottom;
    float tu1, tv1, tu2, tv2;
};

// Triangles t and t + 1 of a quad whose four vertices start at v (top left,
// top right, bottom right, bottom left), as set_triangle writes them; the
// caller has made the mesh's arrays its own.
void set_quad_triangles(u16* indices, u16* materials, i32 t, i32 mat, i32 v) {
    const u16 corner[6] = {u16(v), u16(v + 3), u16(v + 1), u16(v + 1), u16(v + 3), u16(v + 2)};
    for (i32 k = 0; k < 6; ++k) indices[3 * t + k] = corner[k];
    materials[t] = materials[t + 1] = u16(mat);
}

// `hw` and `hh` are half_width() and half_height().
QuadPlace place_quad(i16 x1, i16 y1, i16 x2, i16 y2, const TextureBase* texture, i32 src_x1, i32 src_y1, i32 src_x2,
                     i32 src_y2, float hw, float hh) {
    QuadPlace q;
    q.left = float(x1) - 0.5f - hw;
    q.right = float(x2) + 0.5f - hw;
    q.top = float(y1) - 0.5f - hh;
    q.bottom = float(y2) + 0.5f - hh;
    q.tu1 = q.tv1 = q.tu2 = q.tv2 = 0.0f;
    if (texture && texture->width > 0 && texture->height > 0) {
        const float tw = float(texture->width);
        const float th = float(texture->height);
        q.tu1 = src_x1 == -1 ? 0.0f : float(src_x1) / tw;
        q.tv1 = src_y1 == -1 ? 0.0f : float(src_y1) / th;
        q.tu2 = src_x2 == -1 ? 1.0f : float(src_x2 + 1) / tw;
        q.tv2 = src_y2 == -1 ? 1.0f : float(src_y2 + 1) / th;
        // Half a texel in from the far edges, so the filter never samples
        // the texel beyond the source rectangle.
        q.tu2 -= 0.5f / tw;
        q.tv2 -= 0.5f / th;
    }
    return q;
}

}  // namespace

bool Canvas2D::put_texture_run(TextureBase* texture, const TextureQuad* quads, i32 count, u32 colour, DrawModes modes,
                               i32 blend) {
    Plane* plane = batch();
    if (!plane || count <= 0) return false;
    if (texture && !texture->is_ready()) return false;
    if (!has_room(plane, 4 * count, 2 * count)) {
        // Not all fit: one by one, the batch takes those that do, as it
        // would have.
        bool all = true;
        for (i32 i = 0; i < count; ++i) {
            const TextureQuad& q = quads[i];
            const ImageOptions image{.colour = colour,
                                     .modes = modes,
                                     .src_x1 = q.src_x1,
                                     .src_y1 = q.src_y1,
                                     .src_x2 = q.src_x2,
                                     .src_y2 = q.src_y2};
            all = put_texture(q.x1, q.y1, q.x2, q.y2, texture, image, blend) && all;
        }
        return all;
    }
    const i32 mat = material_for(plane, texture, modes, blend);
    const i32 v0 = take_vertices(plane, 4 * count);
    const i32 t0 = take_primitives(plane, 2 * count);
    CanvasVertex* verts = vertex_array(plane);
    // What set_triangle writes, its check of a shared copy made once.
    plane->restore_arrays();
    u16* indices = plane->indices;
    u16* materials = plane->triangle_materials;
    const float hw = half_width(), hh = half_height();
    ColorBGRA bgra;
    bgra.color_bgra_from_argb(colour);
    for (i32 i = 0; i < count; ++i) {
        const TextureQuad& q = quads[i];
        const QuadPlace p = place_quad(q.x1, q.y1, q.x2, q.y2, texture, q.src_x1, q.src_y1, q.src_x2, q.src_y2, hw, hh);
        const i32 v = v0 + 4 * i;
        verts[v] = {p.left, p.top, 0.0f, bgra, p.tu1, p.tv1};
        verts[v + 1] = {p.right, p.top, 0.0f, bgra, p.tu2, p.tv1};
        verts[v + 2] = {p.right, p.bottom, 0.0f, bgra, p.tu2, p.tv2};
        verts[v + 3] = {p.left, p.bottom, 0.0f, bgra, p.tu1, p.tv2};
        set_quad_triangles(indices, materials, t0 + 2 * i, mat, v);
    }
    return true;
}

namespace {

// Stands in for the draw log while a stretch is kept: passes every call on
// and keeps the pictures and buttons with the stretch.
class KeepingLog : public DrawLog {
public:
    DrawLog* log = nullptr;
    CanvasKeptRun* run = nullptr;
    bool spoilt = false;

    void picture(const BmpRes* set, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32 colour,
                 bool found) override {
        log->picture(set, name, left, top, right, bottom, colour, found);
        keep({set, name, left, top, right, bottom, colour, 0, 0, u8(found)});
    }
    void text(const Font2D* font, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32 colour,
              i32 missing) override {
        log->text(font, text, x, y, end_x, bottom, colour, missing);
        spoilt = true;
    }
    void button(i32 button_pass, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) override {
        log->button(button_pass, help, left, top, right, bottom, enabled);
        keep({nullptr, help, left, top, right, bottom, 0, button_pass, 1, u8(enabled)});
    }

private:
    void keep(const CanvasKeptRun::Logged& entry) {
        if (run->logged_count >= CanvasKeptRun::kMaxLogged) {
            spoilt = true;
            return;
        }
        run->logged[run->logged_count++] = entry;
    }
};
KeepingLog keeping_log;

}  // namespace

void Canvas2D::begin_keep(CanvasKeptRun* run) {
    run->filled = false;
    run->with_log = false;
    run->logged_count = 0;
    const Plane* plane = batch();
    if (!plane || keeping) return;
    keeping = run;
    if (draw_log) {
        run->with_log = true;
        keeping_log.log = draw_log;
        keeping_log.run = run;
        keeping_log.spoilt = false;
        keeping_log.pass = draw_log->pass;
        draw_log = &keeping_log;
    }
    run->start_batch = batch_generation;
    run->start_vertex = plane->vertex_count;
    run->start_triangle = plane->triangle_count;
    run->start_material = plane->material_count;
    run->start_actor = own_scene->get_group(1)->newest_actor;
    run->start_billboards = own_scene->billboard_count;
    run->start_refusals = refusals;
}

void Canvas2D::refuse_keep_with_log() {
    if (keeping && keeping->with_log) keeping_log.spoilt = true;
}

bool Canvas2D::end_keep(CanvasKeptRun* run) {
    static_assert(sizeof(Material) == sizeof run->materials[0], "a kept material is a material's bytes");
    static_assert(std::is_trivially_copyable_v<Material>, "a kept material is copied as bytes");
    run->filled = false;
    if (keeping != run) return false;
    keeping = nullptr;
    if (run->with_log) {
        draw_log = keeping_log.log;
        if (keeping_log.spoilt) return false;
    }
    Plane* plane = batch();
    // clear_batch, free and put_effect_quad change the generation.
    if (!plane || run->start_batch != batch_generation || own_scene->get_group(1)->newest_actor != run->start_actor ||
        own_scene->billboard_count != run->start_billboards || refusals != run->start_refusals)
        return false;
    const i32 vertices = plane->vertex_count - run->start_vertex;
    const i32 triangles = plane->triangle_count - run->start_triangle;
    if (vertices < 0 || triangles < 0 || vertices % 4 != 0 || vertices / 4 > CanvasKeptRun::kMaxQuads ||
        triangles > 2 * CanvasKeptRun::kMaxQuads || plane->material_count < run->start_material)
        return false;
    plane->restore_arrays();
    const u16* indices = plane->indices + 3 * run->start_triangle;
    const u16* materials = plane->triangle_materials + run->start_triangle;
    // The stretch's first material: the batch's last one before it when its
    // first primitive shared it, else the first it added.
    i32 first_material = run->start_material;
    for (i32 t = 0; t < triangles; ++t) first_material = std::min<i32>(first_material, materials[t]);
    if (first_material < run->start_material - 1 ||
        plane->material_count - first_material > CanvasKeptRun::kMaxMaterials)
        return false;
    for (i32 k = 0; k < 3 * triangles; ++k) {
        if (indices[k] == Plane::kNoIndex || indices[k] < run->start_vertex ||
            indices[k] >= run->start_vertex + vertices)
            return false;
        run->indices[k] = u16(indices[k] - run->start_vertex);
    }
    for (i32 t = 0; t < triangles; ++t) run->triangle_materials[t] = u8(materials[t] - first_material);
    std::memcpy(run->vertices, &vertex_array(plane)[run->start_vertex], size_t(vertices) * sizeof(CanvasVertex));
    for (i32 m = first_material; m < plane->material_count; ++m)
        std::memcpy(run->materials[m - first_material], &plane->materials[m], sizeof(Material));
    run->vertex_count = vertices;
    run->triangle_count = triangles;
    run->material_count = plane->material_count - first_material;
    run->filled = true;
    return true;
}

bool Canvas2D::put_kept(const CanvasKeptRun& run) {
    Plane* plane = batch();
    if (!plane || !run.filled || run.with_log != (draw_log != nullptr) ||
        !has_room(plane, run.vertex_count, run.triangle_count))
        return false;
    Material kept[CanvasKeptRun::kMaxMaterials];
    for (i32 m = 0; m < run.material_count; ++m) {
        std::memcpy(&kept[m], run.materials[m], sizeof(Material));
        if (kept[m].textures[0] && !kept[m].textures[0]->is_ready()) return false;
    }
    // As the calls that drew it: each material compared with the batch's
    // last and added when it differs (within the stretch they always do).
    i32 index_of[CanvasKeptRun::kMaxMaterials];
    for (i32 m = 0; m < run.material_count; ++m) index_of[m] = use_material(plane, &kept[m]);
    const i32 v0 = take_vertices(plane, run.vertex_count);
    std::memcpy(&vertex_array(plane)[v0], run.vertices, size_t(run.vertex_count) * sizeof(CanvasVertex));
    const i32 t0 = take_primitives(plane, run.triangle_count);
    plane->restore_arrays();
    u16* indices = plane->indices + 3 * t0;
    u16* materials = plane->triangle_materials + t0;
    for (i32 k = 0; k < 3 * run.triangle_count; ++k) indices[k] = u16(run.indices[k] + v0);
    // The materials after the first follow it in the batch (each differs
    // from the one before it, so each is added): the triangles' indices are
    // then the kept ones moved by the first's, without a look-up each.
    bool in_order = true;
    for (i32 m = 1; m < run.material_count; ++m) in_order = in_order && index_of[m] == index_of[0] + m;
    if (in_order) {
        const i32 first = run.material_count > 0 ? index_of[0] : 0;
        for (i32 t = 0; t < run.triangle_count; ++t) materials[t] = u16(first + run.triangle_materials[t]);
    } else {
        for (i32 t = 0; t < run.triangle_count; ++t) materials[t] = u16(index_of[run.triangle_materials[t]]);
    }
    for (i32 i = 0; draw_log && i < run.logged_count; ++i) {
        const CanvasKeptRun::Logged& e = run.logged[i];
        if (e.button)
            draw_log->button(e.pass, e.name, e.left, e.top, e.right, e.bottom, e.flag != 0);
        else
            draw_log->picture(static_cast<const BmpRes*>(e.set), e.name, e.left, e.top, e.right, e.bottom, e.colour,
                              e.flag != 0);
    }
    return true;
}

bool Canvas2D::put_texture(i16 x1, i16 y1, i16 x2, i16 y2, TextureBase* texture, const ImageOptions& image, i32 blend,
                           CanvasQuadVertices* laid_out) {
    Plane* plane = batch();
    if (!plane) return false;
    if (texture && !texture->is_ready()) {
        ++refusals;
        return false;
    }

    const QuadPlace place = place_quad(x1, y1, x2, y2, texture, image.src_x1, image.src_y1, image.src_x2, image.src_y2,
                                       half_width(), half_height());
    const float left = place.left, right = place.right, top = place.top, bottom = place.bottom;
    const float tu1 = place.tu1, tv1 = place.tv1, tu2 = place.tu2, tv2 = place.tv2;

    if (!has_room(plane, 4, 2)) {
        ++refusals;
        return false;
    }

    const i32 mat = material_for(plane, texture, image.modes, blend);

    float cx[4] = {left, right, right, left};
    float cy[4] = {top, top, bottom, bottom};
    const float angle = image.angle;
    if (angle > 0.0f) {
        const float mid_x = float(i32((left + right) / 2.0f));
        const float mid_y = float(i32((top + bottom) / 2.0f));
        const float c = std::cos(angle), s = std::sin(angle);
        for (i32 i = 0; i < 4; ++i) {
            const float dx = cx[i] - mid_x, dy = cy[i] - mid_y;
            cx[i] = dx * c - dy * s + mid_x;
            cy[i] = dx * s + dy * c + mid_y;
        }
    }

    const float tex_u[4] = {tu1, tu2, tu2, tu1};
    const float tex_v[4] = {tv1, tv1, tv2, tv2};
    const i32 v = take_vertices(plane, 4);
    CanvasVertex* verts = vertex_array(plane);
    for (i32 i = 0; i < 4; ++i) {
        // Negative quarter turns count backwards instead of indexing outside
        // the four corners (two's complement: the low two bits).
        const i32 corner = (i + image.rotation) & 3;
        set_vertex(&verts[v + i], cx[i], cy[i], image.colour, tex_u[corner], tex_v[corner]);
    }
    static_assert(sizeof(CanvasQuadVertices::bytes) == 4 * sizeof(CanvasVertex), "a kept quad holds four vertices");
    if (laid_out) std::memcpy(laid_out->bytes, &verts[v], sizeof laid_out->bytes);
    const i32 t = take_primitives(plane, 2);
    plane->restore_arrays();
    set_quad_triangles(plane->indices, plane->triangle_materials, t, mat, v);
    return true;
}

bool Canvas2D::put_quads_again(TextureBase* texture, const CanvasQuadVertices* quads, i32 count, DrawModes modes,
                               i32 blend) {
    Plane* plane = batch();
    if (!plane || count <= 0) return false;
    QuadRun& r = last_run;
    if (count == 1 && r.plane == plane && r.batch == batch_generation && r.vertices == plane->vertex_count &&
        r.triangles == plane->triangle_count && r.materials == plane->material_count && r.texture == texture &&
        r.modes.a == modes.a && r.modes.b == modes.b && r.modes.c == modes.c && r.blend == blend &&
        (!texture || texture->is_ready()) && plane->vertex_count + 4 <= plane->vertex_capacity &&
        plane->triangle_count + 2 <= plane->triangle_capacity && has_room(plane, 4, 2)) {
        // The next of a run: the material is the run's (the last), the
        // arrays are the batch's own and have room, so the quad goes in
        // where and as the path below would put it.
        const i32 v = plane->vertex_count, t = plane->triangle_count;
        std::memcpy(&vertex_array(plane)[v], quads, sizeof(CanvasQuadVertices));
        set_quad_triangles(plane->indices, plane->triangle_materials, t, r.material, v);
        plane->vertex_count = r.vertices = v + 4;
        plane->triangle_count = r.triangles = t + 2;
        return true;
    }
    if (texture && !texture->is_ready()) {
        ++refusals;
        return false;
    }
    if (!has_room(plane, 4 * count, 2 * count)) {
        // Each quad needs the same room: those that fit, as put_texture
        // would have taken them one by one; a single one that does not fit
        // is refused.
        if (count == 1) {
            ++refusals;
            return false;
        }
        bool all = true;
        for (i32 i = 0; i < count; ++i) all = put_quads_again(texture, &quads[i], 1, modes, blend) && all;
        return all;
    }
    const i32 mat = material_for(plane, texture, modes, blend);
    const i32 v0 = take_vertices(plane, 4 * count);
    std::memcpy(&vertex_array(plane)[v0], quads, size_t(count) * sizeof(CanvasQuadVertices));
    const i32 t0 = take_primitives(plane, 2 * count);
    plane->restore_arrays();
    for (i32 i = 0; i < count; ++i)
        set_quad_triangles(plane->indices, plane->triangle_materials, t0 + 2 * i, mat, v0 + 4 * i);
    r = QuadRun{plane,
                batch_generation,
                plane->vertex_count,
                plane->triangle_count,
                plane->material_count,
                texture,
                modes,
                blend,
                mat};
    return true;
}
