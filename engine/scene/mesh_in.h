#pragma once
// What the mesh, model and animation file readers share. Checked reading of
// a file image: every read first makes sure the bytes are there, so a cut or
// damaged file never reads zeros or runs past the image. Damage unwinds to
// the reader's entry (`FileDamaged`), which answers its failure result and
// logs a line naming the file: models load during play, and one bad file
// must not end the player's session.
#include <vector>

#include "engine/base/input_pump.h"
#include "engine/base/mem_file.h"
#include "engine/base/types.h"

// Thrown by `MeshIn` only, caught by the entry of each reader.
struct FileDamaged {};

// The log line of a damaged or cut file, `what` naming its kind ("Mesh").
void log_damaged_file(const char* what, const char* name);

struct MeshIn {
    FileMem& file;

    i64 remaining() { return i64(file.size()) - i64(file.tell()); }
    [[noreturn]] void damaged() { throw FileDamaged{}; }
    void need(i64 n) {
        if (n < 0 || n > remaining()) damaged();
    }
    void bytes(void* out, i64 n) {
        need(n);
        if (n > 0) file.read(out, i32(n));
    }
    i32 long_value() {
        need(4);
        return file.read_long();
    }
    u16 word() {
        need(2);
        return file.read_word();
    }
    float real() {
        float f;
        bytes(&f, 4);
        return f;
    }
    void skip(i64 n) {
        need(n);
        file.seek(i32(n), 1);
    }
    // A count of records that each take at least `min_bytes` of the file:
    // a negative count, or one the rest of the file cannot hold, is damage.
    i32 count(i64 min_bytes) {
        i32 n = long_value();
        if (n < 0 || i64(n) * min_bytes > remaining()) damaged();
        return n;
    }
};

class Plane;

// Appends a strip block of `length` triangles (length + 2 indices) for
// `material` and returns the position of its first index in the mesh's
// strip index array. Blocks are added in material order; the first makes a
// length list of at least `slots` entries.
i32 mesh_add_strip(Plane* mesh, i32 material, i32 length, i32 slots);

class TextureBase;

// Texture names in mesh files take 20 bytes.
constexpr i32 kMeshTextureName = 20;

void mesh_strip_to_triangles(Plane* mesh, i32 material, const u16* strip, i32 length);
// Reads a strip of `length` (nothing for 0) whose indices count from `base`
// and must lie below `vertex_total`, and makes its triangles.
void mesh_read_strip(MeshIn& in, Plane* mesh, i32 material, i32 slots, i32 length, i32 base, i32 vertex_total);
// Reads `count` strip-form vertex records into the kind-1 vertices from
// `base`; true when their colours make the material use vertex colours.
bool mesh_read_strip_vertices(MeshIn& in, Plane* mesh, i32 base, i32 count, bool with_colours);
// Reads the strip-form texture record; `cube_names` loads "#3D#" names as
// cube textures.
TextureBase* mesh_read_texture(MeshIn& in, u8 texture_flag, bool cube_names);
// The level records of the strip form, into level meshes 1 to `levels`.
void mesh_read_levels(MeshIn& in, Plane* mesh, i32 first_material, i32 material_total, i32 levels, float level_size);
// How the extension blocks of a file are read: static mesh files carry a
// normal switch under tag 3 and the detail texture under tag 4; skinned
// mesh files carry the detail texture under tag 3 and end at tag 4, shine
// with power 50, and keep their skin through a bump conversion.
struct MeshExtensionForm {
    bool skinned;
    class Skin* skin;
};
// Extension blocks until a tag the form does not know or the end of the file.
void mesh_read_extensions(MeshIn& in, Plane* mesh, i32 first_material, i32 material_total, TextureBase* const* table,
                          i32 texture_total, MeshExtensionForm form = {false, nullptr});
struct ColorBGRA;
struct Material;
// A colour triple of floats in 0..1, alpha 255.
ColorBGRA mesh_colour_rgb(MeshIn& in);
// Translucent drawing of a material whose texture has translucent alpha.
void mesh_make_blended(Material* material);
// The texture records of the triangle-list forms: each goes to the materials
// whose number in `numbers` names it; the reader's reference is dropped at
// once. With `bit31_keeps_opaque` bit 31 of a number keeps its material opaque.
void mesh_read_list_textures(MeshIn& in, Plane* mesh, i32 first_material, const std::vector<i32>& numbers,
                             i32 texture_total, u8 texture_flag, bool bit31_keeps_opaque);
// A colour component in 0..1 as a byte, truncated (out-of-range values clamp).
u8 mesh_unit_byte(float f);
// The mesh as a file read starts it: empty, one node, kind 1.
void mesh_start(Plane* mesh);
// Indices are 16-bit: a mesh cannot grow past 65536 vertices.
void mesh_check_vertex_total(MeshIn& in, Plane* mesh, i32 more);

// The textures of a strip-form file, held until its extension blocks are
// read; a damaged file unwinding past its reader gives them back too.
struct MeshTextureTable {
    std::vector<TextureBase*> list;
    explicit MeshTextureTable(i32 n) : list(size_t(n), nullptr) {}
    ~MeshTextureTable();
    MeshTextureTable(const MeshTextureTable&) = delete;
    MeshTextureTable& operator=(const MeshTextureTable&) = delete;
};
