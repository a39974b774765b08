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
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/skin.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"

namespace {

constexpr u8 kKindProcessor = 1;
constexpr u8 kKindDevice = 7;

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
    if (r.bone < 0 || r.bone >= bones) in.damaged();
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
            std::memset(out->offset, 0,
                        sizeof(out->offset) + sizeof(out->normal) + sizeof(out->bone3) + sizeof(out->weight));
        }
        for (i32 i = 0; i < count; i++) {
            Influence r = read_influence(in, form, bones);
            if (all || i < 2) skin->add_bone(v, r.bone, &r.offset, &r.normal, r.weight);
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
        if (colour) out->colour = *colour;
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
                if (vi >= v || ti >= u) in.damaged();
                set_vertex(base + vi, nullptr, coords[size_t(ti) * 2], coords[size_t(ti) * 2 + 1]);
            }
            mesh->set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[2]), u16(base + c[4]));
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
                if (corner >= w) in.damaged();
            mesh->set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[1]), u16(base + c[2]));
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
    if (!device()) skin->deform(mesh);
    mesh_read_list_textures(in, mesh, first_material, numbers, t, texture_flag, false);
    skin->compute_bounds();
    finish();
    return 1;
}

ColorBGRA colour_argb(MeshIn& in) {
    float a = in.real(), r = in.real(), g = in.real(), b = in.real();
    return ColorBGRA{mesh_unit_byte(b), mesh_unit_byte(g), mesh_unit_byte(r), mesh_unit_byte(a)};
}

// The header of a strip-form material (lengths, colours, texture number)
// with its vertices and skin vertices reserved.
struct V500Material {
    i32 strip_length;
    i32 vertex_total;
    i32 texture_number;
    i32 first_vertex;
};

constexpr i32 kQuadrupleBytes = 16;
constexpr i32 kV500MaterialBytes = 4 + 4 + 4 * kQuadrupleBytes + 4;

i32 v500_fixed_bytes(bool with_colours) { return 8 + (with_colours ? 12 : 0) + 8; }  // uv, colour, counts

// The strip-form header after version and bones: material and texture
// counts, an unused value and the bounding sphere, which goes to the skin.
void read_v500_header(MeshIn& in, Skin* skin, i32* materials, i32* textures) {
    *materials = in.count(kV500MaterialBytes);
    *textures = in.count(24);
    in.long_value();
    float sphere[4];
    in.bytes(sphere, sizeof(sphere));
    skin->bound_center = D3DVECTOR{sphere[0], sphere[1], sphere[2]};
    skin->bound_radius = sphere[3] / 2;
    skin->bounds_from_file = 1;
}

V500Material read_v500_material(SkinnedReader& r, Material* material, bool with_colours) {
    V500Material out{};
    out.strip_length = r.in.count(0);
    out.vertex_total = r.in.count(v500_fixed_bytes(with_colours));
    ColorBGRA a = colour_argb(r.in), d = colour_argb(r.in), s = colour_argb(r.in);
    colour_argb(r.in);
    r.set_up_material(material, a, d, s);
    out.texture_number = r.in.long_value();
    out.first_vertex = r.reserve(out.vertex_total);
    return out;
}

// The vertex records of one material. `all` adds every influence of a
// processor-skinned vertex to the skin, else only the first two.
void read_v500_vertices(SkinnedReader& r, Material* material, i32 base, i32 w, bool with_colours, bool all) {
    MeshIn& in = r.in;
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
        r.read_influences(base + k, b, Form::V500, all);
        r.set_vertex(base + k, &colour, uv[0], uv[1]);
    }
    if (uses_colours)
        material->flags |= 0x1000;
    else
        material->set_ambient(default_material_color);
}

// Texture records, each bound to the materials that name its number.
void read_v500_textures(SkinnedReader& r, i32 first_material, i32 m, const i32* numbers, TextureBase** table, i32 t,
                        u8 texture_flag) {
    for (i32 j = 0; j < t; j++) {
        TextureBase* texture = mesh_read_texture(r.in, texture_flag, true);
        table[j] = texture;
        for (i32 i = 0; i < m; i++)
            if (numbers[i] == j) r.mesh->materials[first_material + i].set_texture(0, texture);
        pump_load_input();
    }
}

i32 SkinnedReader::read_v500(bool with_colours) {
    i32 m = 0, t = 0;
    read_v500_header(in, skin, &m, &t);
    i32 first_material = mesh->reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    for (i32 i = 0; i < m; i++) {
        Material* material = &mesh->materials[first_material + i];
        V500Material head = read_v500_material(*this, material, with_colours);
        numbers[size_t(i)] = head.texture_number;
        mesh_read_strip(in, mesh, first_material + i, first_material + m, head.strip_length, head.first_vertex,
                        head.vertex_total);
        pump_load_input();
        // Skinned on the processor, only the two strongest-listed
        // influences of the whole-file read are kept.
        read_v500_vertices(*this, material, head.first_vertex, head.vertex_total, with_colours, false);
    }
    pump_load_input();
    if (!device()) skin->deform(mesh);
    mesh->set_use_strips(1);

    MeshTextureTable held(t);
    read_v500_textures(*this, first_material, m, numbers.data(), held.list.data(), t, texture_flag);
    mesh_read_extensions(in, mesh, first_material, m, held.list.data(), t, MeshExtensionForm{true, skin});
    pump_load_input();
    finish();
    return 1;
}

// The common start of both reads: version and bone count, then the mesh
// reset to the vertex kind the skinning needs and the skin emptied.
void start_skinned(Plane* mesh, MeshIn& in, Skin* skin, u8 hardware_skinning, i32* version, i32* bones) {
    *version = in.long_value();
    *bones = in.long_value();
    if (*bones < 0 || *bones > 255) in.damaged();
    // A boneless level mesh borrows its parent's nodes; a boneless main
    // mesh still has its own placement node.
    mesh->alloc(0, 0, 0, *bones > 0 ? *bones : (mesh->lod_parent ? 0 : 1));
    const bool on_device =
        hardware_skinning && sys3d.gpu_skinning && *bones >= 1 && u32(*bones) <= sys3d.max_shader_bones;
    // With no vertices yet the conversion only changes the kind.
    mesh->convert_vertex_format(on_device ? kKindDevice : kKindProcessor, nullptr);
    skin->clear();
    mesh->owner_kind = MESH_OWNER_ACTOR;
}

}  // namespace

i32 Plane::read_skinned(FileMem& file, Skin* skin, u8 hardware_skinning, u8 texture_flag) {
    try {
        MeshIn in{file};
        i32 version = 0, bones = 0;
        start_skinned(this, in, skin, hardware_skinning, &version, &bones);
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

void SkinnedLoadState::init() {
    MeshLoadState::init();
    hardware_skinning = 0;
    bone_count = 0;
    first_skin_vertex = 0;
}

i32 Plane::read_skinned_step(FileMem& file, Skin* skin, SkinnedLoadState* state, u8 hardware_skinning,
                             u8 texture_flag) {
    try {
        if (state->stage == MeshLoadState::STAGE_IDLE) {
            MeshIn in{file};
            state->hardware_skinning = hardware_skinning;
            state->texture_flag = texture_flag;
            start_skinned(this, in, skin, hardware_skinning, &state->version, &state->bone_count);
        }
        i32 result = 0;
        SkinnedReader reader{MeshIn{file}, this, skin, state->bone_count, state->texture_flag};
        switch (state->version) {
        case 0: result = reader.read_v0(); break;
        case 50: result = reader.read_v50(); break;
        case 500:
        case 501: return read_skinned_v500_step(file, skin, state, state->version == 501);
        default: result = 0; break;  // version 100 has no body that is read
        }
        state->result = i8(result);
        state->resume_position = i32(file.tell());
        return result;
    } catch (const FileDamaged&) {
        log_damaged_file("Mesh", file.name);
        state->stage = MeshLoadState::STAGE_IDLE;
        state->result = 0;
        return 0;
    }
}

i32 Plane::read_skinned_v500_step(FileMem& file, Skin* skin, SkinnedLoadState* s, bool with_colours) {
    SkinnedReader r{MeshIn{file}, this, skin, s->bone_count, s->texture_flag};
    const MeshStepBudget budget;

    if (s->stage == MeshLoadState::STAGE_IDLE) {
        read_v500_header(r.in, skin, &s->material_total, &s->texture_total);
        s->texture_numbers = static_cast<i32*>(MEM_ALLOC_ZERO(i32(std::max(s->material_total, 1) * sizeof(i32))));
        s->first_material = reserve_materials(s->material_total);
        s->current_material = 0;
        s->stage = MeshLoadState::STAGE_HEADER;
    }

    while (s->stage >= MeshLoadState::STAGE_HEADER && s->stage <= MeshLoadState::STAGE_VERTICES &&
           s->current_material < s->material_total) {
        if (budget.spent()) {
            s->resume_position = i32(file.tell());
            return -1;
        }
        Material* material = &materials[s->first_material + s->current_material];
        if (s->stage == MeshLoadState::STAGE_HEADER) {
            V500Material head = read_v500_material(r, material, with_colours);
            s->strip_length = head.strip_length;
            s->vertex_total = head.vertex_total;
            s->texture_numbers[s->current_material] = head.texture_number;
            s->first_vertex = head.first_vertex;
            s->first_skin_vertex = head.first_vertex;  // skin vertices are reserved in step with the mesh's
            s->stage = MeshLoadState::STAGE_STRIP;
        } else if (s->stage == MeshLoadState::STAGE_STRIP) {
            s->first_triangle = triangle_count;
            s->strip_start = strip_index_count;
            mesh_read_strip(r.in, this, s->first_material + s->current_material, s->first_material + s->material_total,
                            s->strip_length, s->first_vertex, s->vertex_total);
            s->strip_triangles = triangle_count - s->first_triangle;
            pump_load_input();
            s->stage = MeshLoadState::STAGE_VERTICES;
        } else {
            // Unlike the whole-file read, a processor-skinned vertex keeps
            // every influence it lists.
            read_v500_vertices(r, material, s->first_vertex, s->vertex_total, with_colours, !r.device());
            pump_load_input();
            s->current_material++;
            s->stage = MeshLoadState::STAGE_HEADER;
        }
    }

    if (s->stage >= MeshLoadState::STAGE_HEADER && s->stage <= MeshLoadState::STAGE_VERTICES) {
        pump_load_input();
        if (!r.device()) skin->deform(this);
        set_use_strips(1);
        s->texture_table =
            static_cast<TextureBase**>(MEM_ALLOC_ZERO(i32(std::max(s->texture_total, 1) * sizeof(TextureBase*))));
        s->current_texture = 0;
        s->stage = MeshLoadState::STAGE_TEXTURES;
    }

    if (s->stage == MeshLoadState::STAGE_TEXTURES) {
        if (budget.spent()) {
            s->resume_position = i32(file.tell());
            return -1;
        }
        read_v500_textures(r, s->first_material, s->material_total, s->texture_numbers, s->texture_table,
                           s->texture_total, s->texture_flag);
        s->current_texture = s->texture_total;
        s->stage = MeshLoadState::STAGE_EXTENSIONS;
    }
    mesh_read_extensions(r.in, this, s->first_material, s->material_total, s->texture_table, s->texture_total,
                         MeshExtensionForm{true, skin});
    pump_load_input();
    r.finish();
    s->release_texture_table();
    s->stage = MeshLoadState::STAGE_IDLE;
    s->resume_position = i32(file.tell());
    s->result = 1;
    return 1;
}
