// Skinned model mesh files (versions 0, 50, 500 and 501): materials,
// textures, vertices with their bone influences into the model's skin, and
// for the strip forms the extension blocks. The mesh is skinned on the
// device (vertex kind 7, two influences per vertex kept in the vertex) when
// the caller wishes it and the device can hold the bones, else on the
// processor (kind 1, positions and normals written by the skin).
//
// A damaged or cut file, or one whose numbers point outside its own tables
// (an influence past the bones, a vertex or coordinate past its table, a
// strip index past its material), is refused with a log line naming it.
#include <cstring>
#include <vector>

#include "engine/base/mem_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/skin.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"

namespace {

constexpr u8 kKindProcessor = 1;
constexpr u8 kKindDevice = 7;
// The bone limit of the device-skinning shaders; it becomes the vertex
// shader set's own limit here once vertex shader sets exist.
constexpr i32 kMaxShaderBones = 40;

struct Vertex1 {
    D3DVECTOR position;
    D3DVECTOR normal;
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(Vertex1) == 36);

struct Vertex7 {
    D3DVECTOR offset[2];
    D3DVECTOR normal[2];
    u16 bone3[2];
    float weight[2];
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(Vertex7) == 72);

struct Influence {
    i32 bone;
    float weight;
    D3DVECTOR offset;
    D3DVECTOR normal;
};

enum class Form { V0, V50, V500 };

// One influence record; the triangle-list forms carry no normal and pass the
// offset as the normal too.
Influence read_influence(MeshIn& in, Form form, i32 bones) {
    Influence r{};
    r.bone = in.long_value();
    if (form == Form::V0) {
        in.bytes(&r.offset, 12);
        r.weight = in.real();
    } else {
        r.weight = in.real();
        in.bytes(&r.offset, 12);
    }
    if (form == Form::V500)
        in.bytes(&r.normal, 12);
    else
        r.normal = r.offset;
    if (r.bone < 0 || r.bone >= bones)
        in.damaged();
    return r;
}

struct SkinnedReader {
    MeshIn in;
    Plane* mesh;
    Skin* skin;
    i32 bones;
    u8 texture_flag;

    bool device() const { return mesh->kind == kKindDevice; }

    // The influences of vertex `v` (the skin vertex of the same number):
    // into the skin, and the first two into a kind-7 vertex. `all` adds
    // every influence to the skin, else only the first two.
    void read_influences(i32 v, i32 count, Form form, bool all) {
        in.need(i64(count) * (form == Form::V500 ? 32 : 20));
        Vertex7* out = device() ? static_cast<Vertex7*>(mesh->vertices[kKindDevice - 1]) + v : nullptr;
        if (out) {
            std::memset(out->offset, 0, sizeof(out->offset) + sizeof(out->normal) + sizeof(out->bone3) +
                                            sizeof(out->weight));
        }
        for (i32 i = 0; i < count; i++) {
            Influence r = read_influence(in, form, bones);
            if (all || i < 2)
                skin->add_bone(v, r.bone, &r.offset, &r.normal, r.weight);
            if (out && i < 2) {
                out->offset[i] = r.offset;
                out->normal[i] = r.normal;
                out->bone3[i] = u16(r.bone * 3);
                out->weight[i] = r.weight;
            }
        }
        skin->normalize(v);
    }

    // The colour and texture coordinate of vertex `v`, in either layout;
    // a null colour keeps the vertex's own.
    void set_vertex(i32 v, const ColorBGRA* colour, float u, float tv) {
        if (device())
            fill(static_cast<Vertex7*>(mesh->vertices[kKindDevice - 1]) + v, colour, u, tv);
        else
            fill(static_cast<Vertex1*>(mesh->vertices[kKindProcessor - 1]) + v, colour, u, tv);
    }
    template <typename V>
    static void fill(V* out, const ColorBGRA* colour, float u, float tv) {
        if (colour)
            out->colour = *colour;
        out->u = u;
        out->v = tv;
    }

    // Vertices and skin vertices in step.
    i32 reserve(i32 n) {
        mesh_check_vertex_total(in, mesh, n);
        i32 first = mesh->reserve_vertices(n, Plane::kVertexExtra);
        skin->add_vertices(n);
        return first;
    }

    void set_up_material(Material* m, ColorBGRA ambient, ColorBGRA diffuse, ColorBGRA specular) {
        m->init();
        m->set_ambient(ambient);
        m->set_diffuse(diffuse);
        m->set_specular(specular, 32.0f);
    }

    void finish() {
        mesh->invalidate(Plane::CHANGE_ALL);
        mesh->sort_triangles_by_material(0);
    }

    i32 read_v0();
    i32 read_v50();
    i32 read_v500(bool with_colours);
};

i32 SkinnedReader::read_v0() {
    i32 m = in.count(44);
    i32 t = in.count(24);
    i32 v = in.count(8);
    i32 u = in.count(8);
    in.long_value();
    i32 first_material = mesh->reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    std::vector<std::vector<u16>> corners;
    corners.resize(size_t(m));
    for (i32 i = 0; i < m; i++) {
        i32 n = in.count(12);
        ColorBGRA a = mesh_colour_rgb(in), d = mesh_colour_rgb(in), s = mesh_colour_rgb(in);
        set_up_material(&mesh->materials[first_material + i], a, d, s);
        numbers[size_t(i)] = in.long_value();
        in.need(i64(n) * 12);
        corners[size_t(i)].resize(size_t(n) * 6);
        for (u16& c : corners[size_t(i)]) c = in.word();
    }
    mesh_read_list_textures(in, mesh, first_material, numbers, t, texture_flag, false);
    in.need(i64(u) * 8);
    std::vector<float> coords(size_t(u) * 2);
    for (float& f : coords) f = in.real();

    i32 base = reserve(v);
    for (i32 i = 0; i < v; i++) {
        i32 b = in.count(20);
        i32 x = in.count(4);
        read_influences(base + i, b, Form::V0, true);
        in.skip(i64(x) * 4);
        set_vertex(base + i, &default_material_color, 0, 0);
    }
    for (i32 i = 0; i < m; i++) {
        const std::vector<u16>& list = corners[size_t(i)];
        i32 n = i32(list.size() / 6);
        i32 first = mesh->reserve_triangles(n, Plane::kTriangleExtra);
        for (i32 k = 0; k < n; k++) {
            const u16* c = &list[size_t(k) * 6];
            for (i32 corner = 0; corner < 3; corner++) {
                u16 vi = c[corner * 2], ti = c[corner * 2 + 1];
                if (vi >= v || ti >= u)
                    in.damaged();
                set_vertex(base + vi, nullptr, coords[size_t(ti) * 2], coords[size_t(ti) * 2 + 1]);
            }
            mesh->set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[2]),
                               u16(base + c[4]));
        }
    }
    skin->compute_bounds();
    finish();
    return 1;
}

i32 SkinnedReader::read_v50() {
    i32 m = in.count(48);
    i32 t = in.count(24);
    in.long_value();
    i32 first_material = mesh->reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    for (i32 i = 0; i < m; i++) {
        i32 n = in.count(6);
        i32 w = in.count(16);
        ColorBGRA a = mesh_colour_rgb(in), d = mesh_colour_rgb(in), s = mesh_colour_rgb(in);
        set_up_material(&mesh->materials[first_material + i], a, d, s);
        numbers[size_t(i)] = in.long_value();
        in.need(i64(n) * 6);
        i32 base = reserve(w);
        i32 first = mesh->reserve_triangles(n, Plane::kTriangleExtra);
        for (i32 k = 0; k < n; k++) {
            u16 c[3] = {in.word(), in.word(), in.word()};
            for (u16 corner : c)
                if (corner >= w)
                    in.damaged();
            mesh->set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[1]),
                               u16(base + c[2]));
        }
        for (i32 k = 0; k < w; k++) {
            float uv[2] = {in.real(), in.real()};
            i32 x = in.count(4);
            i32 b = in.count(20);
            in.skip(i64(x) * 4);
            read_influences(base + k, b, Form::V50, true);
            set_vertex(base + k, &default_material_color, uv[0], uv[1]);
        }
    }
    if (!device())
        skin->deform(mesh);
    mesh_read_list_textures(in, mesh, first_material, numbers, t, texture_flag, false);
    skin->compute_bounds();
    finish();
    return 1;
}

ColorBGRA colour_argb(MeshIn& in) {
    float a = in.real(), r = in.real(), g = in.real(), b = in.real();
    return ColorBGRA{mesh_unit_byte(b), mesh_unit_byte(g), mesh_unit_byte(r), mesh_unit_byte(a)};
}

i32 SkinnedReader::read_v500(bool with_colours) {
    constexpr i32 kQuadrupleBytes = 16;
    i32 m = in.count(4 + 4 + 4 * kQuadrupleBytes + 4);
    i32 t = in.count(24);
    in.long_value();
    float sphere[4];
    in.bytes(sphere, sizeof(sphere));
    skin->bound_center = D3DVECTOR{sphere[0], sphere[1], sphere[2]};
    skin->bound_radius = sphere[3] / 2;
    skin->bounds_from_file = 1;

    i32 first_material = mesh->reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    const i32 fixed_bytes = 8 + (with_colours ? 12 : 0) + 8;  // uv, colour, counts
    for (i32 i = 0; i < m; i++) {
        Material* material = &mesh->materials[first_material + i];
        i32 length = in.count(0);
        i32 w = in.count(fixed_bytes);
        ColorBGRA a = colour_argb(in), d = colour_argb(in), s = colour_argb(in);
        colour_argb(in);
        set_up_material(material, a, d, s);
        numbers[size_t(i)] = in.long_value();
        i32 base = reserve(w);
        mesh_read_strip(in, mesh, first_material + i, first_material + m, length, base, w);
        pump_load_input();
        float first_rgb[3] = {1, 1, 1};
        bool uses_colours = false;
        for (i32 k = 0; k < w; k++) {
            float uv[2] = {in.real(), in.real()};
            ColorBGRA colour = default_material_color;
            if (with_colours) {
                float rgb[3] = {in.real(), in.real(), in.real()};
                colour.r = mesh_unit_byte(rgb[0]);
                colour.g = mesh_unit_byte(rgb[1]);
                colour.b = mesh_unit_byte(rgb[2]);
                if (k == 0) {
                    std::memcpy(first_rgb, rgb, sizeof(rgb));
                } else if (!uses_colours) {
                    bool same = std::memcmp(rgb, first_rgb, sizeof(rgb)) == 0;
                    bool white = rgb[0] == 1.0f && rgb[1] == 1.0f && rgb[2] == 1.0f;
                    uses_colours = !same || !white;
                }
            }
            i32 x = in.count(4);
            i32 b = in.count(32);
            in.skip(i64(x) * 4);
            // Skinned on the processor, only the two strongest-listed
            // influences of the whole-file read are kept.
            read_influences(base + k, b, Form::V500, false);
            set_vertex(base + k, &colour, uv[0], uv[1]);
        }
        if (uses_colours)
            material->flags |= 0x1000;
        else
            material->set_ambient(default_material_color);
    }
    pump_load_input();
    if (!device())
        skin->deform(mesh);
    mesh->set_use_strips(1);

    MeshTextureTable held(t);
    for (i32 j = 0; j < t; j++) {
        TextureBase* texture = mesh_read_texture(in, texture_flag, true);
        held.list[size_t(j)] = texture;
        for (i32 i = 0; i < m; i++)
            if (numbers[size_t(i)] == j)
                mesh->materials[first_material + i].set_texture(0, texture);
        pump_load_input();
    }
    mesh_read_extensions(in, mesh, first_material, m, held.list.data(), t, MeshExtensionForm{true, skin});
    pump_load_input();
    finish();
    return 1;
}

}  // namespace

i32 Plane::read_skinned(FileMem& file, Skin* skin, u8 hardware_skinning, u8 texture_flag) {
    try {
        MeshIn in{file};
        i32 version = in.long_value();
        i32 bones = in.long_value();
        if (bones < 0 || bones > 255)
            in.damaged();
        // A boneless level mesh borrows its parent's nodes; a boneless main
        // mesh still has its own placement node.
        alloc(0, 0, 0, bones > 0 ? bones : (lod_parent ? 0 : 1));
        const bool on_device = hardware_skinning && sys3d.gpu_skinning && bones >= 1 && bones <= kMaxShaderBones;
        // With no vertices yet the conversion only changes the kind.
        convert_vertex_format(on_device ? kKindDevice : kKindProcessor, nullptr);
        skin->clear();
        owner_kind = 4;
        SkinnedReader reader{in, this, skin, bones, texture_flag};
        switch (version) {
        case 0: return reader.read_v0();
        case 50: return reader.read_v50();
        case 500: return reader.read_v500(false);
        case 501: return reader.read_v500(true);
        default: return 0;  // version 100 has no body that is read
        }
    } catch (const FileDamaged&) {
        log_damaged_file("Mesh", file.name);
        return 0;
    }
}
