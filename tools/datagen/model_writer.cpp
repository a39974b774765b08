/*
 * Turns in-memory skinned meshes, bone tables, animation sources and sprite descriptions into the
 * bytes of their files, returned as strings; nothing here touches the disk. The skinned mesh entry
 * point writes the version and bone count, then hands the same string to one of three layout
 * writers. The binary formats hold counts but no offsets, so the order of the put calls is the
 * format itself, and every count has to go out before the data it measures. Unusable input is
 * reported by exception, which discards the partly built string.
 */
#include "tools/datagen/model_writer.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {
namespace {

// No bounds check: f must point at n or more floats, so n has to match the array at each call.
void put_floats(std::string& out, const float* f, int n) {
    for (int i = 0; i < n; i++) put_f32(out, f[i]);
}

// Pads with zeros to exactly field bytes. A name that fills the field is accepted and gets no
// terminating zero: 20 bytes in a field of 20 appends no padding. One byte more throws before
// anything is appended.
void put_name(std::string& out, const std::string& name, size_t field) {
    if (name.size() > field) throw std::runtime_error("model file name too long: " + name);
    out += name;
    out.append(field - name.size(), '\0');
}

void put_textures(std::string& out, const std::vector<MeshTexture>& textures) {
    for (const MeshTexture& t : textures) {
        put_name(out, t.name, 20);
        // The length is written even when nothing is embedded, as 0, so each texture takes 24
        // bytes plus its image and the next one can be found.
        put_i32(out, std::int32_t(t.embedded.size()));
        out += t.embedded;
    }
}

void put_quadruple(std::string& out, const MeshColour& c) {
    // Alpha comes first and is fixed at 1, since MeshColour holds three components; each quadruple
    // is 16 bytes.
    put_f32(out, 1);
    put_floats(out, c.data(), 3);
}

// Colour triples ambient, diffuse, specular, then the texture number.
void put_list_material(std::string& out, const SkinnedMaterial& m) {
    put_floats(out, m.ambient.data(), 3);
    put_floats(out, m.diffuse.data(), 3);
    put_floats(out, m.specular.data(), 3);
    put_i32(out, m.texture);
}

// Version 0 keeps one vertex list for the whole mesh, so the lists held per material are joined
// here and the indices shifted to match.
void write_v0(std::string& out, const SkinnedMesh& mesh) {
    // Summed in a pass of its own because the header, which needs the total, precedes the
    // materials.
    std::int32_t total = 0;
    for (const SkinnedMaterial& m : mesh.materials) total += std::int32_t(m.vertices.size());
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, total);
    put_i32(out, total);  // one texture coordinate per vertex
    put_i32(out, 0);
    // Number of vertices in the materials already written. With materials of 4 and 3 vertices,
    // index 2 of the second one goes out as 4 + 2 = 6.
    std::int32_t base = 0;
    for (const SkinnedMaterial& m : mesh.materials) {
        // The triangle list must hold a multiple of three indices: the division rounds down, while
        // the loop below writes every index.
        put_i32(out, std::int32_t(m.triangles.size() / 3));
        put_list_material(out, m);
        for (std::uint16_t c : m.triangles) {
            // Vertex and coordinate number are the same because there is one coordinate per
            // vertex. The sum must fit in 16 bits, which limits the joined vertex list to 65536
            // entries.
            put_u16(out, unsigned(base + c));
            put_u16(out, unsigned(base + c));
        }
        base += std::int32_t(m.vertices.size());
    }
    put_textures(out, mesh.textures);
    // Coordinates and vertices go out in two passes over the materials in the same order as base
    // was counted; another order in either pass would break the shared index.
    for (const SkinnedMaterial& m : mesh.materials)
        for (const SkinnedVertex& v : m.vertices) put_floats(out, v.uv.data(), 2);
    for (const SkinnedMaterial& m : mesh.materials)
        for (const SkinnedVertex& v : m.vertices) {
            // Here the influence count precedes the zero and the offset precedes the weight;
            // versions 50 and later have both the other way round.
            put_i32(out, std::int32_t(v.influences.size()));
            put_i32(out, 0);
            for (const SkinWeight& w : v.influences) {
                put_i32(out, w.bone);
                put_floats(out, w.offset.data(), 3);
                put_f32(out, w.weight);
            }
        }
}

// Each material carries its own vertices in this layout, so the triangle indices stay relative to
// the material and are written unshifted.
void write_v50(std::string& out, const SkinnedMesh& mesh) {
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, 0);
    for (const SkinnedMaterial& m : mesh.materials) {
        put_i32(out, std::int32_t(m.triangles.size() / 3));
        put_i32(out, std::int32_t(m.vertices.size()));
        put_list_material(out, m);
        for (std::uint16_t c : m.triangles) put_u16(out, c);
        for (const SkinnedVertex& v : m.vertices) {
            put_floats(out, v.uv.data(), 2);
            put_i32(out, 0);
            put_i32(out, std::int32_t(v.influences.size()));
            for (const SkinWeight& w : v.influences) {
                put_i32(out, w.bone);
                put_f32(out, w.weight);
                put_floats(out, w.offset.data(), 3);
            }
        }
    }
    put_textures(out, mesh.textures);
}

// Serves versions 500 and 501, which differ in the vertex colour alone. Geometry comes from the
// strip; the triangles list is not read here.
void write_v500(std::string& out, const SkinnedMesh& mesh) {
    put_i32(out, std::int32_t(mesh.materials.size()));
    put_i32(out, std::int32_t(mesh.textures.size()));
    put_i32(out, 0);
    put_floats(out, mesh.sphere.data(), 4);
    for (const SkinnedMaterial& m : mesh.materials) {
        // Rejects strips of one or two indices, which make no triangle; with one, the unsigned
        // size() - 2 below would wrap round.
        if (!m.strip.empty() && m.strip.size() < 3)
            throw std::runtime_error("a skinned mesh strip needs at least three indices");
        // The stored number is the strip's triangle count, two less than its indices: 5 indices
        // give 3, and 3 give 1. An empty strip is written as 0 with no indices after it.
        put_i32(out, m.strip.empty() ? 0 : std::int32_t(m.strip.size() - 2));
        put_i32(out, std::int32_t(m.vertices.size()));
        put_quadruple(out, m.ambient);
        put_quadruple(out, m.diffuse);
        put_quadruple(out, m.specular);
        // The layout has four colours but SkinnedMaterial three, so the last is filled with opaque
        // black.
        put_quadruple(out, MeshColour{});
        put_i32(out, m.texture);
        for (std::uint16_t c : m.strip) put_u16(out, c);
        for (const SkinnedVertex& v : m.vertices) {
            put_floats(out, v.uv.data(), 2);
            if (mesh.version == 501) put_floats(out, v.rgb.data(), 3);
            put_i32(out, 0);
            put_i32(out, std::int32_t(v.influences.size()));
            for (const SkinWeight& w : v.influences) {
                put_i32(out, w.bone);
                put_f32(out, w.weight);
                put_floats(out, w.offset.data(), 3);
                // The normal is stored per influence, not per vertex, and makes each influence 32
                // bytes against 20 in the older layouts.
                put_floats(out, w.normal.data(), 3);
            }
        }
    }
    put_textures(out, mesh.textures);
    // The blocks have neither a count nor an end mark, and the body is copied as it stands, so any
    // length or count a block needs must already be inside it.
    for (const MeshExtension& e : mesh.extensions) {
        put_i32(out, e.tag);
        out += e.body;
    }
}

}  // namespace

std::string write_skinned_mesh(const SkinnedMesh& mesh) {
    std::string out;
    put_i32(out, mesh.version);
    put_i32(out, mesh.bones);
    switch (mesh.version) {
    case 0: write_v0(out, mesh); break;
    case 50: write_v50(out, mesh); break;
    case 500:
    case 501: write_v500(out, mesh); break;
    default: throw std::runtime_error("no writer for skinned mesh version " + std::to_string(mesh.version));
    }
    return out;
}

// An entry takes 58 bytes plus 4 per child, so a bone with two children takes 66. Indices are not
// checked against the list.
std::string write_bone_data(const std::vector<BoneEntry>& entries) {
    std::string out;
    put_i32(out, std::int32_t(entries.size()));
    for (const BoneEntry& e : entries) {
        put_i32(out, e.index);
        put_name(out, e.name, 50);
        put_i32(out, std::int32_t(e.children.size()));
        for (std::int32_t c : e.children) put_i32(out, c);
    }
    return out;
}

std::string write_animation_source(const AnimationSource& source) {
    std::string out;
    // The track count comes before the animation count, although the animation records are written
    // before the tracks.
    put_i32(out, std::int32_t(source.tracks.size()));
    put_i32(out, std::int32_t(source.animations.size()));
    for (std::uint8_t b : source.header) put_u8(out, b);
    for (const AnimationRange& a : source.animations) {
        put_name(out, a.name, 50);
        put_i32(out, a.attribute);
        put_f32(out, a.start);
        put_f32(out, a.end);
    }
    for (const std::vector<SourceKey>& track : source.tracks) {
        put_i32(out, std::int32_t(track.size()));
        for (const SourceKey& k : track) {
            put_f32(out, k.time);
            // Three columns of the matrix: rotation column then translation.
            for (int col = 0; col < 3; col++) {
                // Walks down a column, so rotation[0][0], [1][0], [2][0] are followed by
                // translation[0]. The three passes give 12 floats, which with the time make 52
                // bytes per key.
                for (int row = 0; row < 3; row++) put_f32(out, k.rotation[size_t(row)][size_t(col)]);
                put_f32(out, k.translation[size_t(col)]);
            }
        }
    }
    // One tag covers both lists, so both counts are written even if one is empty: events alone
    // still come after a material count of 0. With neither, the block is left out and just the
    // closing 0 remains.
    if (!source.materials.empty() || !source.events.empty()) {
        put_i32(out, 1);
        put_i32(out, std::int32_t(source.materials.size()));
        for (const MaterialKeys& m : source.materials) {
            put_i32(out, std::int32_t(m.colours.size()));
            for (const auto& k : m.colours) put_floats(out, k.data(), 4);
            put_i32(out, std::int32_t(m.alphas.size()));
            for (const auto& k : m.alphas) put_floats(out, k.data(), 2);
        }
        put_i32(out, std::int32_t(source.events.size()));
        for (const AnimationEvent& e : source.events) {
            for (std::uint8_t b : e.value) put_u8(out, b);
            put_i32(out, e.bone);
            put_name(out, e.name, 50);
            put_u8(out, e.flag);
        }
    }
    // Ends the extras and is needed even when there are none.
    put_i32(out, 0);
    return out;
}

// At a quarter turn c is about 0 and s is 1, so the point (0, 1, 0) picks out the second row and
// lands on (0, 0, 1).
SourceKey rotation_x_key(float time, float angle, std::array<float, 3> translation) {
    SourceKey k;
    k.time = time;
    const float c = std::cos(angle), s = std::sin(angle);
    // Left-handed rotation about x, row-vector convention.
    k.rotation = {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    k.translation = translation;
    return k;
}

// Strings are inserted without quoting or escaping, so a line break inside a name would split its
// line.
std::string write_sprite_text(const SpriteText& sprite) {
    std::ostringstream text;
    const char* eol = "\r\n";
    text << "sprite " << sprite.name << eol << "{" << eol;
    text << "  animated " << (sprite.animated ? "yes" : "no") << eol;
    text << "  sprite_dir " << sprite.sprite_dirs << eol;
    text << "  bitmap_dir " << sprite.bitmap_dirs << eol;
    text << "  pixel_length " << sprite.pixel_length << eol;
    // Each entry is the rest of the line after the keyword, so it must already contain name, time
    // and mode in order.
    for (const std::string& line : sprite.animation_lines) text << "  animation " << line << eol;
    text << "}" << eol;
    for (const SpriteFrame& f : sprite.frames) {
        text << "frame" << eol << "{" << eol;
        text << "  direction " << f.direction << eol;
        if (!f.animation.empty()) text << "  animation " << f.animation << eol;
        // Zero is a real time and is written; negative values leave the line out.
        if (f.anim_time >= 0) text << "  anim_time " << f.anim_time << eol;
        text << "  texture " << f.texture << eol;
        text << "  rect " << f.rect[0] << " " << f.rect[1] << " " << f.rect[2] << " " << f.rect[3] << eol;
        text << "  offset " << f.offset[0] << " " << f.offset[1] << eol;
        text << "  alpha_op " << f.alpha_op << eol;
        text << "}" << eol;
    }
    return text.str();
}

}  // namespace datagen
