/*
 * Serialises meshes into four binary layouts: versions 0, 50 and 500/501, and a record made of
 * tagged sections. Each writer appends to one string in file order, putting most counts ahead of
 * the data they describe, and the small helpers above them write the pieces the layouts share.
 * Input whose array sizes contradict each other ends in std::runtime_error where it is checked,
 * and the partly built string is dropped.
 */
#include "tools/datagen/mesh_writer.h"

#include <cstring>
#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {
namespace {

void put_name(std::string& out, const std::string& name, size_t field) {
    // A name may fill its field completely, in which case no zero follows it: 20 characters fit a
    // 20-byte field.
    if (name.size() > field) throw std::runtime_error("mesh name too long: " + name);
    out += name;
    out.append(field - name.size(), '\0');
}

void put_colour(std::string& out, const MeshColour& c) {
    for (float f : c) put_f32(out, f);
}

void put_textures(std::string& out, const std::vector<MeshTexture>& textures) {
    for (const MeshTexture& t : textures) {
        put_name(out, t.name, 20);
        // The length goes out even when nothing is embedded, as 0 with no bytes after it.
        put_i32(out, std::int32_t(t.embedded.size()));
        out += t.embedded;
    }
}

// Normal, position, texture coordinate; then the colour when asked.
void put_strip_vertex(std::string& out, const MeshVertex& v, bool rgb) {
    // The order differs from version 0, which puts the position before the normal and therefore
    // writes its vertices itself.
    for (float f : v.normal) put_f32(out, f);
    for (float f : v.position) put_f32(out, f);
    for (float f : v.uv) put_f32(out, f);
    if (rgb)
        for (float f : v.rgb) put_f32(out, f);
}

std::int32_t strip_length(const std::vector<std::uint16_t>& strip) {
    if (strip.empty()) return 0;
    // A strip of n indices forms n - 2 triangles, so five give 3. One or two indices form none,
    // and with one the subtraction below would wrap around.
    if (strip.size() < 3) throw std::runtime_error("a mesh strip needs at least three indices");
    return std::int32_t(strip.size() - 2);
}

void put_indices(std::string& out, const std::vector<std::uint16_t>& values) {
    for (std::uint16_t v : values) put_u16(out, v);
}

}  // namespace

std::string write_mesh_v0(const MeshV0& mesh) {
    std::string out;
    put_i32(out, 0);
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, std::int32_t(mesh.coords.size()));
    put_i32(out, std::int32_t(mesh.vertices.size()));
    put_i32(out, mesh.levels);
    // The material block holds the triangle count, three colours, the texture and then the corner
    // numbers. Twelve corner numbers make two triangles.
    for (const MeshV0Material& m : mesh.materials) {
        if (m.corners.size() % 6) throw std::runtime_error("a version-0 triangle has six numbers");
        put_i32(out, std::int32_t(m.corners.size() / 6));
        put_colour(out, m.ambient);
        put_colour(out, m.diffuse);
        put_colour(out, m.specular);
        put_i32(out, m.texture);
        put_indices(out, m.corners);
    }
    put_textures(out, mesh.textures);
    for (const auto& c : mesh.coords) {
        put_f32(out, c[0]);
        put_f32(out, c[1]);
    }
    // Position first here, and no texture coordinate, since those form a list of their own above.
    for (const MeshVertex& v : mesh.vertices) {
        for (float f : v.position) put_f32(out, f);
        for (float f : v.normal) put_f32(out, f);
    }
    // Levels are declared but carry no geometry: two zeros, then one per material. Three levels
    // with two materials take 3 * (2 + 2) = 12 integers.
    for (int l = 0; l < mesh.levels; l++) {
        put_i32(out, 0);
        put_i32(out, 0);
        for (size_t i = 0; i < mesh.materials.size(); i++) put_i32(out, 0);
    }
    return out;
}

std::string write_mesh_v50(const MeshV50& mesh) {
    std::string out;
    put_i32(out, 50);
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, mesh.levels);
    for (const MeshV50Material& m : mesh.materials) {
        // Stops a leftover index, which the division below would drop from the count while
        // put_indices still wrote it, shifting all that follows.
        if (m.triangles.size() % 3) throw std::runtime_error("a version-50 triangle has three corners");
        put_i32(out, std::int32_t(m.triangles.size() / 3));
        put_i32(out, std::int32_t(m.vertices.size()));
        put_colour(out, m.ambient);
        put_colour(out, m.diffuse);
        put_colour(out, m.specular);
        put_u32(out, m.texture);
        put_indices(out, m.triangles);
        for (const MeshVertex& v : m.vertices) put_strip_vertex(out, v, false);
    }
    put_textures(out, mesh.textures);
    // Each level holds a pair of zeros per material, so two levels with three materials take 12
    // integers.
    for (int l = 0; l < mesh.levels; l++)
        for (size_t i = 0; i < mesh.materials.size(); i++) {
            put_i32(out, 0);
            put_i32(out, 0);
        }
    return out;
}

std::string write_mesh_v500(const MeshV500& mesh) {
    std::string out;
    // 501 announces that the vertices of the materials carry a colour; the flag passed to
    // put_strip_vertex below must agree with it.
    put_i32(out, mesh.colours ? 501 : 500);
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, std::int32_t(mesh.levels.size()));
    for (int i = 0; i < 3; i++) put_f32(out, 0);
    put_f32(out, mesh.level_size);
    for (const MeshStripMaterial& m : mesh.materials) {
        // The count is in triangles while the indices are written in full: a strip of five stores
        // 3 and later five indices. The level parts below follow the same rule.
        put_i32(out, strip_length(m.part.strip));
        put_i32(out, std::int32_t(m.part.vertices.size()));
        for (const auto& q : m.colours)
            for (float f : q) put_f32(out, f);
        out.append(16, '\0');
        put_i32(out, m.texture);
        put_indices(out, m.part.strip);
        for (const MeshVertex& v : m.part.vertices) put_strip_vertex(out, v, mesh.colours);
    }
    put_textures(out, mesh.textures);
    for (const auto& level : mesh.levels) {
        // No part count is written for a level, so a part too many or too few would shift
        // everything after it.
        if (level.size() != mesh.materials.size()) throw std::runtime_error("a level record has one part per material");
        for (const MeshStripPart& part : level) {
            put_i32(out, strip_length(part.strip));
            put_i32(out, std::int32_t(part.vertices.size()));
            put_indices(out, part.strip);
            // Level vertices go without colour, even in a version 501 mesh.
            for (const MeshVertex& v : part.vertices) put_strip_vertex(out, v, false);
        }
    }
    for (const MeshExtension& e : mesh.extensions) {
        // Only the tag is added here; no length is written, so the body has to be complete as it
        // stands.
        put_i32(out, e.tag);
        out += e.body;
    }
    return out;
}

std::string write_mesh_record(const MeshRecord& r) {
    // Copies exactly four characters without a terminator, so a tag name must have at least four.
    auto tag = [](std::string& out, const char* name) { out.append(name, 4); };
    std::string out;
    put_i32(out, r.kind);
    put_i32(out, std::int32_t(r.nodes.size()));
    for (const auto& m : r.nodes)
        for (float f : m) put_f32(out, f);
    tag(out, "PMAT");
    put_i32(out, std::int32_t(r.materials.size()));
    for (const RecordMaterial& m : r.materials) {
        // The fixed part of a material is always 88 bytes: 36 up to the flags, 20 zeros, 16 for
        // the four modes, 4 for the stamp, 6 for the three short values, 1 flag byte and 5 zeros.
        // Its texture entries follow directly.
        std::string image;
        put_u32(image, m.diffuse);
        put_u32(image, m.ambient);
        put_u32(image, m.specular);
        put_u32(image, m.emissive);
        put_f32(image, m.power);
        put_u32(image, m.reflection_color);
        put_f32(image, m.reflection_amount);
        put_u32(image, m.color);
        put_u32(image, m.flags);
        image.append(20, '\0');  // texture references
        put_i32(image, m.stage_mode);
        put_i32(image, m.shade_mode);
        put_i32(image, m.filter_mode);
        put_i32(image, m.pass);
        put_u32(image, 0);  // frame stamps
        // The cast keeps the low 16 bits, so a value of -1 is stored as FF FF.
        put_u16(image, std::uint16_t(m.effect_control));
        put_u16(image, std::uint16_t(m.material_param));
        put_u16(image, std::uint16_t(m.stage1_texture_index));
        put_u8(image, m.material_flags);
        image.append(5, '\0');
        out += image;
        for (const RecordTexture& t : m.textures) {
            put_i32(out, t.kind);
            // A texture of kind 0 is just its kind; the others add a 65-byte name field.
            if (t.kind != 0) put_name(out, t.name, 65);
        }
    }
    tag(out, "PVTX");
    put_i32(out, r.baked);
    // vertex_size is the divisor and must not be 0. The count written is in vertices, not bytes:
    // 96 bytes at size 32 give 3.
    if (r.vertices.size() % size_t(r.vertex_size)) throw std::runtime_error("mesh record vertices are whole vertices");
    put_i32(out, std::int32_t(r.vertices.size() / size_t(r.vertex_size)));
    out += r.vertices;
    tag(out, "PTRI");
    put_i32(out, r.has_lines);
    // There is one material per primitive, so four materials need twelve indices. The single count
    // below therefore describes both arrays.
    if (r.indices.size() != r.primitive_materials.size() * 3)
        throw std::runtime_error("mesh record primitives have three indices");
    put_i32(out, std::int32_t(r.primitive_materials.size()));
    put_indices(out, r.indices);
    put_indices(out, r.primitive_materials);
    tag(out, "PSTP");
    put_i32(out, r.has_strips ? 1 : 0);
    if (r.has_strips) {
        // The sum of the strip lengths goes ahead of the lengths themselves: strips of 4 and 6
        // write 10, then 4 and 6.
        std::int32_t total = 0;
        for (std::uint16_t l : r.strip_lengths) total += l;
        put_i32(out, total);
        put_indices(out, r.strip_lengths);
        put_i32(out, std::int32_t(r.strip_indices.size()));
        put_indices(out, r.strip_indices);
        // Written inside the branch, so a record without strips ends this section after the 0.
        put_i32(out, r.use_strips);
    }
    // Both extra sections stay in the record with a single 0 as content, and the closing tag has
    // no content at all.
    tag(out, "PEX1");
    put_i32(out, 0);
    tag(out, "PEX2");
    put_i32(out, 0);
    tag(out, "PEND");
    return out;
}

}  // namespace datagen
