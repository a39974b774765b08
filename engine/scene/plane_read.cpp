// Static mesh files: the entry that reads the version, the triangle-list
// forms (versions 0 and 50), and the pieces the strip-form readers share
// (texture records, strips, strip-form vertices).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"
#include "platform/d3dx9.h"

namespace {

// The kind-1 vertex: position, normal, colour, one texture coordinate.
struct Vertex1 {
    float x, y, z;
    float nx, ny, nz;
    ColorBGRA colour;
    float u, v;
};
// Vertices are reached by casting an untyped array, so the size must stay at 12 + 12 + 4 + 8 = 36
// bytes with no padding.
static_assert(sizeof(Vertex1) == 36);

// Slot 0 belongs to kind 1, since the arrays are kept at kind minus one. The number is not checked
// here, so callers pass only vertices they have reserved.
Vertex1* vertex1(Plane* mesh, i32 n) { return static_cast<Vertex1*>(mesh->vertices[0]) + n; }

}  // namespace

// Leaves an empty mesh with one node. This runs before the version is read, so a refused file
// still leaves the mesh reset.
void mesh_start(Plane* mesh) {
    mesh->alloc(0, 0, 0, 1);
    // With no vertices yet, taking kind 1 converts nothing.
    mesh->kind = 1;
}

u8 mesh_unit_byte(float f) {
    float scaled = f * 255.0f;
    // Written as a negated test so that NaN, which fails every comparison, gives 0 along with
    // negative values. The cast truncates: 0.5 becomes 127.5 and then 127.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : u8(scaled);
}

namespace {}  // namespace

// The file stores red, green, blue while ColorBGRA starts with blue, so the values are read into
// locals first and passed in reverse. Alpha is not on file and is set opaque.
ColorBGRA mesh_colour_rgb(MeshIn& in) {
    float r = in.real(), g = in.real(), b = in.real();
    return ColorBGRA{mesh_unit_byte(b), mesh_unit_byte(g), mesh_unit_byte(r), 255};
}

namespace {

// One texture record: the shared texture of that name, the embedded image,
// or the texture loaded by name. Null when none can be had.
TextureBase* read_texture_record(MeshIn& in, u8 texture_flag, bool cube_names) {
    // One byte longer than the field and zeroed, so a name that fills the whole field still ends
    // in a null.
    char name[kMeshTextureName + 1] = {};
    in.bytes(name, kMeshTextureName);
    i32 embedded = in.count(1);
    // Cuts the name at its last dot, so "wall.tga" is looked up, stored and loaded as "wall".
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    if (TextureBase* held = texture_manager.find(name)) {
        // Every non-null return hands the caller one reference to release, so a shared texture
        // gains one here.
        texture_manager.add_ref(held);
        // The embedded image is passed over even though it is not wanted; otherwise the next
        // record would be read from the middle of it.
        in.skip(embedded);
        return held;
    }
    if (embedded > 0) {
        std::vector<u8> image(size_t(embedded), 0);
        // The image is taken from the file before the device is tried, so a failure below returns
        // null with the reader already at the next record.
        in.bytes(image.data(), embedded);
        IDirect3DTexture9* device_texture = nullptr;
        if (!sys3d.device ||
            D3DXCreateTextureFromFileInMemory(sys3d.device, image.data(), UINT(embedded), &device_texture) != D3D_OK ||
            !device_texture)
            return nullptr;
        Texture2DImage* texture = texture_manager.create_texture_2d();
        texture->attach(device_texture, TEXTURE_KIND_IMAGE);
        texture->set_name(name);
        // Gives back the reference D3DX created the texture with. It must follow attach, which
        // still needs the device texture.
        device_texture->Release();
        return texture;
    }
    bool cube = cube_names && std::strstr(name, "#3D#");
    return texture_manager.load(name, cube ? TextureManager::LOAD_CUBE : TextureManager::LOAD_IMAGE, texture_flag != 0,
                                false);
}

}  // namespace

void mesh_make_blended(Material* material) {
    material->pass = 2;
    material->shade_mode = 10;
    material->stage_mode = 0x20000;
}

namespace {}  // namespace

// Texture records come one after another and materials refer to them by position, so each record
// is compared with every material's number. Several materials may share one texture, and a number
// outside 0 to texture_total - 1 leaves its material without one.
void mesh_read_list_textures(MeshIn& in, Plane* mesh, i32 first_material, const std::vector<i32>& numbers,
                             i32 texture_total, u8 texture_flag, bool bit31_keeps_opaque) {
    for (i32 j = 0; j < texture_total; j++) {
        TextureBase* texture = read_texture_record(in, texture_flag, true);
        for (size_t i = 0; i < numbers.size(); i++) {
            i32 number = numbers[i];
            // Bit 31 is a flag beside the number: 0x80000002 binds texture 2 but keeps the
            // material opaque even if the texture is translucent. Without bit31_keeps_opaque such
            // a number is negative and matches no record.
            bool keep_opaque = bit31_keeps_opaque && (u32(number) & 0x80000000u);
            if (bit31_keeps_opaque) number &= 0x7FFFFFFF;
            if (number != j) continue;
            Material* material = &mesh->materials[first_material + i32(i)];
            material->set_texture(0, texture);
            if (texture && !keep_opaque && texture->has_translucent_alpha() == 1) mesh_make_blended(material);
        }
        // Drops the reference that came with the record, once all materials have been given the
        // texture.
        if (texture) texture_manager.release(texture);
    }
}

void mesh_check_vertex_total(MeshIn& in, Plane* mesh, i32 more) {
    // Indices are 16-bit.
    if (i64(mesh->vertex_count) + more > 0x10000) in.damaged();
}

// Returns where the strip's indices start in the shared index array. The caller must fill length +
// 2 entries there, as a strip of n triangles has n + 2 indices.
i32 mesh_add_strip(Plane* mesh, i32 material, i32 length, i32 slots) {
    if (!mesh->has_strips) {
        // A level mesh holds no materials of its own but strips for those of
        // its parent: the length list spans whichever count is more.
        if (mesh->strip_lengths) MEM_DEL(mesh->strip_lengths);
        i32 entries = std::max(mesh->material_capacity, slots);
        mesh->strip_lengths = static_cast<u16*>(MEM_ALLOC_ZERO(i32(std::max(entries, 1) * sizeof(u16))));
        mesh->strip_length_total = 0;
        mesh->strip_index_count = 0;
        mesh->has_strips = 1;
    }
    mesh->strip_lengths[material] = u16(length);
    i32 first = mesh->strip_index_count;
    // An empty strip records its zero length but takes no indices, not even the two extra ones.
    if (length <= 0) return first;
    mesh->strip_length_total = u16(mesh->strip_length_total + length);
    mesh->strip_index_count += length + 2;
    if (mesh->strip_index_count > mesh->strip_capacity) {
        mesh->strip_capacity = mesh->strip_index_count + Plane::kTriangleExtra;
        mesh->strip_indices =
            static_cast<u16*>(MEM_RESIZE(mesh->strip_indices, i32(mesh->strip_capacity * sizeof(u16))));
    }
    return first;
}

void mesh_strip_to_triangles(Plane* mesh, i32 material, const u16* strip, i32 length) {
    // Counts the triangles with three different corners first, so that exactly that many are
    // reserved. The test must match the one in the loop below.
    i32 made = 0;
    for (i32 p = 2; p < length + 2; p++)
        if (strip[p - 2] != strip[p - 1] && strip[p - 2] != strip[p] && strip[p - 1] != strip[p]) made++;
    i32 n = mesh->reserve_triangles(made, Plane::kTriangleExtra);
    i32 parity = 0;
    // Parity flips on skipped triangles too, because winding depends on the position in the strip.
    // Strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3), the swap keeping both facing the same way.
    for (i32 p = 2; p < length + 2; p++, parity ^= 1) {
        u16 a = strip[p - 2], b = strip[p - 1], c = strip[p];
        if (a == b || a == c || b == c) continue;
        if (parity == 0)
            mesh->set_triangle(n++, material, a, b, c);
        else
            mesh->set_triangle(n++, material, b, a, c);
    }
}

void mesh_read_strip(MeshIn& in, Plane* mesh, i32 material, i32 slots, i32 length, i32 base, i32 vertex_total) {
    if (length <= 0) return;
    // Strip lengths and their total are 16-bit.
    if (i64(mesh->strip_length_total) + length > 0xFFFF) in.damaged();
    // Checked before the index array grows, so a cut file is refused without adding a strip. The
    // test above has already held length to 65535, so length + 2 cannot overflow.
    in.need(i64(length + 2) * 2);
    i32 block = mesh_add_strip(mesh, material, length, slots);
    u16* strip = mesh->strip_indices + block;
    for (i32 i = 0; i < length + 2; i++) {
        u16 index = in.word();
        if (index >= vertex_total) in.damaged();
        // File indices count from the material's first vertex and are moved to mesh numbering. The
        // cast loses nothing provided the caller checked the vertex total before reserving.
        strip[i] = u16(index + base);
    }
    mesh_strip_to_triangles(mesh, material, strip, length);
}

bool mesh_read_strip_vertices(MeshIn& in, Plane* mesh, i32 base, i32 count, bool with_colours) {
    float first_rgb[3] = {1, 1, 1};
    bool uses_colours = false;
    for (i32 i = 0; i < count; i++) {
        Vertex1* v = vertex1(mesh, base + i);
        // Here the normal comes before the position, the reverse of version 0. The eight floats
        // make the 32 bytes per vertex that version 50 counts on.
        v->nx = in.real();
        v->ny = in.real();
        v->nz = in.real();
        v->x = in.real();
        v->y = in.real();
        v->z = in.real();
        v->u = in.real();
        v->v = in.real();
        v->colour = default_material_color;
        if (!with_colours) continue;
        // A braced list is evaluated left to right, which keeps the reads in file order; function
        // arguments would not promise that.
        float rgb[3] = {in.real(), in.real(), in.real()};
        v->colour.r = mesh_unit_byte(rgb[0]);
        v->colour.g = mesh_unit_byte(rgb[1]);
        v->colour.b = mesh_unit_byte(rgb[2]);
        // The first vertex only sets the reference. From the second on, a colour that differs from
        // it or is not white sets the flag: all white gives false, two red vertices give true.
        if (i == 0) {
            std::memcpy(first_rgb, rgb, sizeof(rgb));
        } else if (!uses_colours) {
            bool same = rgb[0] == first_rgb[0] && rgb[1] == first_rgb[1] && rgb[2] == first_rgb[2];
            bool white = rgb[0] == 1.0f && rgb[1] == 1.0f && rgb[2] == 1.0f;
            uses_colours = !same || !white;
        }
    }
    return uses_colours;
}

void log_damaged_file(const char* what, const char* name) {
    std::fprintf(stderr, "%s file \"%s\" is damaged or cut short\n", what, name);
}

i32 Plane::read(FileMem& file, u8 texture_flag) {
    mesh_start(this);
    try {
        MeshIn in{file};
        i32 version = in.long_value();
        owner_kind = MESH_OWNER_ACTOR;
        switch (version) {
        // The version readers open their own MeshIn on the same file and carry on just after the
        // version number.
        case 0: return read_v0(file, texture_flag);
        case 50: return read_v50(file, texture_flag);
        case 100: return read_v100(file, texture_flag);
        case 500: return read_v500(file, texture_flag, false);
        case 501: return read_v500(file, texture_flag, true);
        default: return 0;
        }
    } catch (const FileDamaged&) {
        log_damaged_file("Mesh", file.name);
        return 0;
    }
}

// Reads nothing and returns 0, the same result as an unknown version.
i32 Plane::read_v100(FileMem&, u8) { return 0; }

i32 Plane::read_v0(FileMem& file, u8 texture_flag) {
    MeshIn in{file};
    // 44 is the least a material takes: a triangle count (4), three colours of three floats (36)
    // and a texture number (4).
    i32 m = in.count(44);
    i32 t = in.count(24);
    i32 u = in.count(8);
    i32 v = in.count(24);
    i32 levels = in.count(8);
    i32 first_material = reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    std::vector<std::vector<u16>> corners;
    corners.resize(size_t(m));
    for (i32 i = 0; i < m; i++) {
        Material* material = &materials[first_material + i];
        i32 n = in.count(12);
        material->set_ambient(mesh_colour_rgb(in));
        material->set_diffuse(mesh_colour_rgb(in));
        material->set_specular(mesh_colour_rgb(in), 32.0f);
        numbers[size_t(i)] = in.long_value();
        in.need(i64(n) * 12);
        // Each triangle is six words, a vertex number and a coordinate number per corner. They are
        // held back because the tables they point into come later in the file.
        corners[size_t(i)].resize(size_t(n) * 6);
        for (u16& c : corners[size_t(i)]) c = in.word();
    }
    mesh_read_list_textures(in, this, first_material, numbers, t, texture_flag, false);

    in.need(i64(u) * 8);
    std::vector<float> coords(size_t(u) * 2);
    for (float& f : coords) f = in.real();
    mesh_check_vertex_total(in, this, v);
    in.need(i64(v) * 24);
    i32 base = reserve_vertices(v, kVertexExtra);
    for (i32 i = 0; i < v; i++) {
        Vertex1* out = vertex1(this, base + i);
        out->x = in.real();
        out->y = in.real();
        out->z = in.real();
        out->nx = in.real();
        out->ny = in.real();
        out->nz = in.real();
        out->colour = default_material_color;
        out->u = out->v = 0;
    }

    for (i32 i = 0; i < m; i++) {
        const std::vector<u16>& list = corners[size_t(i)];
        i32 n = i32(list.size() / 6);
        i32 first = reserve_triangles(n, kTriangleExtra);
        for (i32 k = 0; k < n; k++) {
            const u16* c = &list[size_t(k) * 6];
            for (i32 corner = 0; corner < 3; corner++) {
                u16 vi = c[corner * 2], ti = c[corner * 2 + 1];
                if (vi >= v || ti >= u) in.damaged();
                // Coordinates belong to corners on file but to vertices in the mesh, so where
                // corners sharing a vertex disagree, the last one read wins.
                vertex1(this, base + vi)->u = coords[size_t(ti) * 2];
                vertex1(this, base + vi)->v = coords[size_t(ti) * 2 + 1];
            }
            set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[2]), u16(base + c[4]));
        }
    }

    // Level records are walked only to move past them; nothing from them is kept.
    for (i32 l = 0; l < levels; l++) {
        i32 a = in.count(8);
        i32 b = in.count(24);
        in.skip(i64(a) * 8 + i64(b) * 24);
        for (i32 i = 0; i < m; i++) in.skip(i64(in.count(12)) * 12);
    }
    invalidate(CHANGE_ALL);
    sort_triangles_by_material(0);
    return 1;
}

i32 Plane::read_v50(FileMem& file, u8 texture_flag) {
    MeshIn in{file};
    i32 m = in.count(48);
    i32 t = in.count(24);
    // A level record holds one pair of counts per material: with no
    // materials it takes no bytes and there is nothing to read.
    i32 levels = in.count(8 * i64(m));
    if (m == 0) levels = 0;
    i32 first_material = reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    for (i32 i = 0; i < m; i++) {
        Material* material = &materials[first_material + i];
        i32 n = in.count(6);
        i32 w = in.count(32);
        material->set_ambient(mesh_colour_rgb(in));
        material->set_diffuse(mesh_colour_rgb(in));
        material->set_specular(mesh_colour_rgb(in), 32.0f);
        numbers[size_t(i)] = in.long_value();
        mesh_check_vertex_total(in, this, w);
        // Triangles and vertices are checked together before either is reserved, so a cut file
        // does not grow the mesh for this material.
        in.need(i64(n) * 6 + i64(w) * 32);
        i32 base = reserve_vertices(w, kVertexExtra);
        i32 first = reserve_triangles(n, kTriangleExtra);
        for (i32 k = 0; k < n; k++) {
            u16 c[3] = {in.word(), in.word(), in.word()};
            for (u16 corner : c)
                if (corner >= w) in.damaged();
            set_triangle(first + k, first_material + i, u16(base + c[0]), u16(base + c[1]), u16(base + c[2]));
        }
        mesh_read_strip_vertices(in, this, base, w, false);
    }
    mesh_read_list_textures(in, this, first_material, numbers, t, texture_flag, true);
    for (i32 l = 0; l < levels; l++)
        for (i32 i = 0; i < m; i++) {
            i32 a = in.count(6);
            i32 b = in.count(32);
            in.skip(i64(a) * 6 + i64(b) * 32);
        }
    invalidate(CHANGE_ALL);
    sort_triangles_by_material(0);
    return 1;
}

// Gives other readers the record reader above. The caller gets null or a texture with one
// reference to release.
TextureBase* mesh_read_texture(MeshIn& in, u8 texture_flag, bool cube_names) {
    return read_texture_record(in, texture_flag, cube_names);
}
