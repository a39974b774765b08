// Converting a mesh's vertices to another vertex layout. Only the pairs of
// kinds the loaders need have a conversion; a field the target has and the
// source lacks is zero unless the pair gives it a value.
#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"

namespace {

// Byte offsets of the fields the conversions carry; -1 where a kind has none.
struct Fields {
    i32 normal;
    i32 colour;
    i32 uv;
};

Fields fields_of(i32 kind) {
    switch (kind) {
    case 4: return {-1, 12, 16};
    case 7: return {24, 60, 64};
    case 8: return {16, 28, 32};
    default: return {12, 24, 28};  // kinds 1, 2, 5 and 9
    }
}

bool has_conversion(i32 from, i32 to) {
    switch (to) {
    case 1: return from == 2 || from == 5 || from == 8 || from == 9;
    case 2: return from == 1 || from == 5;
    case 4: return from == 1;
    case 5: return from == 1 || from == 2 || from == 7;
    case 8:
    case 9: return from == 1;
    default: return false;
    }
}

void put_floats(u8* at, std::initializer_list<float> values) {
    for (float v : values) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

// One vertex of kind `from` into the zeroed vertex `out` of kind `to`.
void convert_vertex(i32 from, const u8* in, i32 to, u8* out) {
    const Fields a = fields_of(from);
    const Fields b = fields_of(to);
    std::memcpy(out, in, 12);
    // The skinned layout's normal is bone space: the tangent builder and
    // the skin fill it in.
    if (b.normal >= 0 && a.normal >= 0 && from != 7) std::memcpy(out + b.normal, in + a.normal, 12);
    std::memcpy(out + b.colour, in + a.colour, 4);
    std::memcpy(out + b.uv, in + a.uv, 8);
    if (to == 2)
        for (i32 set = 1; set < 5; set++) std::memcpy(out + b.uv + set * 8, in + a.uv, 8);
    else if (to == 8)
        put_floats(out + 12, {1.0f});
    else if (to == 9)
        put_floats(out + 36, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

}  // namespace

bool Plane::convert_vertex_format(u8 target, Skin* skin) {
    restore_arrays();
    if (target == kind) return true;
    // Without vertex shaders the tangent-space layout cannot be drawn; its
    // five texture sets carry what kind 5 would.
    if (target == 5 && !sys3d.vertex_shaders_usable) {
        target = 2;
        if (kind == 2) return true;
    }
    if (target < 1 || target > kVertexSlots) return false;
    if (target == 7) vertex_count = 0;
    if (vertex_count > 0 && !has_conversion(kind, target)) return false;

    const u32 from_size = kind >= 1 && kind <= kVertexSlots ? vertex_format_info(kind)->size : 0;
    const u32 to_size = vertex_format_info(target)->size;
    u8* converted = nullptr;
    if (vertex_capacity > 0) converted = static_cast<u8*>(MEM_ALLOC_ZERO(i32(u32(vertex_capacity) * to_size)));
    const u8* old = kind >= 1 && kind <= kVertexSlots ? static_cast<const u8*>(vertices[kind - 1]) : nullptr;
    if (old)
        for (i32 v = 0; v < vertex_count; v++)
            convert_vertex(kind, old + v * from_size, target, converted + v * to_size);

    const u8 old_kind = kind;
    if (old_kind >= 1 && old_kind <= kVertexSlots && vertices[old_kind - 1]) {
        MEM_DEL(vertices[old_kind - 1]);
        vertices[old_kind - 1] = nullptr;
    }
    if (vertices[target - 1]) MEM_DEL(vertices[target - 1]);
    vertices[target - 1] = converted;
    kind = target;
    invalidate(CHANGE_VERTICES);

    if (target == 5) {
        if (old_kind == 7 && skin) {
            // The device kept only bone-space offsets: the skin gives the
            // vertices positions first, the tangent frames follow them, and
            // a second deformation turns the frames with the bones.
            skin->deform(this);
            compute_tangents();
            add_tangent_skinning(skin);
            skin->deform(this);
        } else if (old_kind != 7) {
            compute_tangents();
        }
    }

    for (i32 level = 1; level <= kLodLevels; level++)
        if (lods[level - 1]) lods[level - 1]->convert_vertex_format(target, nullptr);
    return true;
}
