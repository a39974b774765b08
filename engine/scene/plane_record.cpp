// The mesh record: a built mesh stored as it is, read back without any
// conversion (the city map's mesh cache).
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"

namespace {

// Stores a built mesh as tagged sections and reads them back in the same order.
// Plane::write_record puts out nodes, materials, vertices, triangles and strips, and each material
// adds a fixed-size image followed by its texture names. On reading, an unexpected tag gives 0,
// while counts and indices that do not fit raise FileDamaged, which Plane::read_record turns into
// a fatal error. Vertices are stored in their memory layout, so a change to a vertex format or to
// a field's size also changes the record.
constexpr i32 kImageSize = 88;  // 83 bytes of fields, 5 of filler
constexpr i32 kNameField = TextureBase::kNameMax + 1;

// Four ASCII characters in file order, read as one little-endian value.
constexpr i32 tag(const char (&s)[5]) {
    // "PMAT" gives 0x54414D50, with P in the lowest byte. Going through u8 first keeps a negative
    // char from spreading into the upper bytes.
    return i32(u32(u8(s[0])) | u32(u8(s[1])) << 8 | u32(u8(s[2])) << 16 | u32(u8(s[3])) << 24);
}

// The width written is sizeof(T), so a member's type is part of the layout. Copying bytes also
// works at offsets that are not aligned for T.
template <class T>
void put(u8* image, i32 offset, T value) {
    std::memcpy(image + offset, &value, sizeof(T));
}

template <class T>
void get(const u8* image, i32 offset, T* value) {
    std::memcpy(value, image + offset, sizeof(T));
}

bool expect_tag(MeshIn& in, const char (&s)[5]) { return in.long_value() == tag(s); }

}  // namespace

i32 Material::write_record(File& file) const {
    // Texture and frame-stamp references mean nothing outside this process:
    // their slots stay zero, like the filler.
    u8 image[kImageSize] = {};
    // These offsets must match those in read_record one for one. No put covers bytes 36 to 55,
    // which therefore stay zero.
    put(image, 0, diffuse);
    put(image, 4, ambient);
    put(image, 8, specular);
    put(image, 12, emissive);
    put(image, 16, power);
    put(image, 20, reflection_color);
    put(image, 24, reflection_amount);
    put(image, 28, color);
    put(image, 32, flags);
    put(image, 56, stage_mode);
    put(image, 60, shade_mode);
    put(image, 64, filter_mode);
    put(image, 68, pass);
    put(image, 76, effect_control);
    put(image, 78, material_param);
    put(image, 80, stage1_texture_index);
    put(image, 82, material_flags);
    if (!file.write(image, kImageSize)) return 0;
    for (const TextureBase* texture : textures) {
        // Kind 0 (nothing made yet) followed by a name would put the reader
        // out of step; such a texture could not be loaded back either.
        if (!texture || texture->name[0] == 0 || texture->kind_code == 0) {
            file.write_long(0);
            continue;
        }
        file.write_long(i32(texture->kind_code));
        char name[kNameField] = {};
        // One byte less than the field is offered, so the zeroed last byte ends the name.
        put_field_text(name, kNameField - 1, texture->name);
        if (!file.write(name, kNameField)) return 0;
    }
    return 1;
}

i32 Material::read_record(FileMem& file, u8 texture_flag) {
    MeshIn in{file};
    u8 image[kImageSize];
    in.bytes(image, kImageSize);
    get(image, 0, &diffuse);
    get(image, 4, &ambient);
    get(image, 8, &specular);
    get(image, 12, &emissive);
    get(image, 16, &power);
    get(image, 20, &reflection_color);
    get(image, 24, &reflection_amount);
    get(image, 28, &color);
    get(image, 32, &flags);
    get(image, 56, &stage_mode);
    get(image, 60, &shade_mode);
    get(image, 64, &filter_mode);
    get(image, 68, &pass);
    get(image, 76, &effect_control);
    get(image, 78, &material_param);
    get(image, 80, &stage1_texture_index);
    get(image, 82, &material_flags);
    // The pointers are overwritten without a release, so the material must not hold textures when
    // it is read into.
    for (TextureBase*& texture : textures) texture = nullptr;
    frame_stamps = nullptr;
    reserved = 0;
    for (i32 stage = 0; stage < kStages; stage++) {
        i32 kind = in.long_value();
        // An empty slot is only its zero kind, with no name after it.
        if (kind == 0) continue;
        char name[kNameField];
        in.bytes(name, kNameField);
        name[kNameField - 1] = 0;
        // A texture that fails to load leaves its slot null, and the record still counts as read.
        TextureBase* texture = texture_manager.load(name, kind, texture_flag != 0, false);
        if (texture) {
            set_texture(stage, texture);
            texture_manager.release(texture);
        }
    }
    return 1;
}

i32 Plane::write_record(File& file) {
    file.write_long(kind);
    file.write_long(node_count);
    for (i32 i = 0; i < node_count; i++)
        if (!file.write(&nodes[i].local, sizeof(D3DMATRIX))) return 0;

    file.write_long(tag("PMAT"));
    file.write_long(material_count);
    for (i32 i = 0; i < material_count; i++)
        if (!materials[i].write_record(file)) return 0;

    file.write_long(tag("PVTX"));
    file.write_long(baked);
    file.write_long(vertex_count);
    // The size per vertex is that of the mesh's present kind. The reader finds it again from the
    // kind stored at the start.
    i32 vertex_size = 0;
    const void* vertex_data = get_vertices(&vertex_size);
    if (vertex_count > 0 && !file.write_array(vertex_data, vertex_count, vertex_size)) return 0;

    file.write_long(tag("PTRI"));
    file.write_long(has_lines);
    file.write_long(triangle_count);
    if (triangle_count > 0 &&
        (!file.write_array(indices, triangle_count, 6) || !file.write_array(triangle_materials, triangle_count, 2)))
        return 0;

    file.write_long(tag("PSTP"));
    file.write_long(has_strips);
    if (has_strips) {
        file.write_long(strip_length_total);
        // Lengths above 32767 turn negative here but keep their 16 bits: 40000 is written as
        // -25536 and read back as an unsigned 40000.
        for (i32 i = 0; i < material_count; i++) file.write_short(i16(strip_lengths[i]));
        file.write_long(strip_index_count);
        if (strip_index_count > 0 && !file.write_array(strip_indices, strip_index_count, 2)) return 0;
        file.write_long(use_strips);
    }

    file.write_long(tag("PEX1"));
    file.write_long(0);
    file.write_long(tag("PEX2"));
    file.write_long(0);
    return file.write_long(tag("PEND")) ? 1 : 0;
}

i32 Plane::read_record(FileMem& file, u8 texture_flag) {
    // A record lies inside a larger file its owner trusts: damage there
    // stays fatal.
    try {
        return read_record_checked(file, texture_flag);
    } catch (const FileDamaged&) {
        error.fatal("Mesh file \"%s\" is damaged or cut short", file.name);
        return 0;
    }
}

i32 Plane::read_record_checked(FileMem& file, u8 texture_flag) {
    MeshIn in{file};
    i32 stored_kind = in.long_value();
    i32 nodes_stored = in.long_value();
    const VertexFormatInfo* format = vertex_format_info(stored_kind);
    // A header that cannot be used is refused with 0 before the mesh is changed, rather than
    // reported as damage.
    if (stored_kind < 1 || stored_kind > kVertexSlots || !format || nodes_stored < 0 || nodes_stored > 255) return 0;
    in.need(i64(nodes_stored) * 64);
    if (nodes_stored == 0 && !lod_parent) {
        // Nothing to borrow nodes from: set up with one and give it back.
        alloc(0, 0, 0, 1);
        release_nodes();
        node_count = 0;
    } else {
        alloc(0, 0, 0, nodes_stored);
    }
    for (i32 i = 0; i < nodes_stored; i++) {
        D3DMATRIX local;
        in.bytes(&local, sizeof(local));
        nodes[i].set_local(&local);
    }

    if (!expect_tag(in, "PMAT")) return 0;
    // The smallest material record is 108 bytes: the 88-byte image and five texture kinds of 4
    // bytes each.
    i32 m = in.count(kImageSize + 5 * 4);
    i32 first_material = reserve_materials(m);
    for (i32 i = 0; i < m; i++)
        if (!materials[first_material + i].read_record(file, texture_flag)) return 0;

    if (!expect_tag(in, "PVTX")) return 0;
    // The arrays are empty, so taking the stored kind converts nothing.
    kind = u8(stored_kind);
    baked = in.long_value();
    i32 v = in.count(format->size);
    // Indices are 16 bits wide, so 0x10000 vertices, numbered 0 to 65535, are the most they can
    // reach.
    if (v > 0x10000) in.damaged();
    reserve_vertices(v, kVertexExtra);
    i32 vertex_size = 0;
    void* vertex_data = get_vertices(&vertex_size);
    in.bytes(vertex_data, i64(v) * vertex_size);

    if (!expect_tag(in, "PTRI")) return 0;
    has_lines = u8(in.long_value());
    // A triangle takes 8 bytes: three 2-byte indices and a 2-byte material number, stored as two
    // separate arrays.
    i32 p = in.count(8);
    reserve_triangles(p, kTriangleExtra);
    in.bytes(indices, i64(p) * 6);
    in.bytes(triangle_materials, i64(p) * 2);
    // Indices past the vertices or materials past the array would send the
    // draw and the material tables outside their blocks.
    for (i32 i = 0; i < p * 3; i++)
        if (indices[i] != kNoIndex && indices[i] >= v) in.damaged();
    for (i32 i = 0; i < p; i++)
        if (triangle_materials[i] >= m) in.damaged();

    if (!expect_tag(in, "PSTP")) return 0;
    if (in.long_value() != 0) {
        in.long_value();  // the total follows from the lengths
        i32 expected = 0;
        for (i32 i = 0; i < m; i++) {
            u16 length = in.word();
            // The running total must fit in 16 bits: 65000 followed by a length of 600 makes 65600
            // and is refused before the strip is added.
            if (i32(strip_length_total) + length > 0xFFFF) in.damaged();
            mesh_add_strip(this, i, length, m);
            // A strip of n triangles needs n + 2 indices and an empty one needs none, so lengths
            // 4, 0 and 3 expect 6 + 0 + 5 = 11.
            if (length > 0) expected += length + 2;
        }
        i32 k = in.count(2);
        // The stored count must agree with both the lengths and the space made by mesh_add_strip,
        // or the read below would not match the array.
        if (k != strip_index_count || k != expected) in.damaged();
        in.bytes(strip_indices, i64(k) * 2);
        for (i32 i = 0; i < k; i++)
            if (strip_indices[i] >= v) in.damaged();
        use_strips = in.long_value() != 0;
    }

    if (!expect_tag(in, "PEX1")) return 0;
    // The values after PEX1 and PEX2 are read past and ignored; the writer stores 0 in both.
    in.long_value();
    if (!expect_tag(in, "PEX2")) return 0;
    in.long_value();
    if (!expect_tag(in, "PEND")) return 0;
    invalidate(CHANGE_ALL);
    return 1;
}
