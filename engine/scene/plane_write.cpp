// The version-50 mesh file writer: the triangle-list form of a kind-1 mesh.
#include <cstring>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/field_text.h"
#include "engine/device/texture.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"
#include "platform/d3dx9math.h"

namespace {

struct Vertex1 {
    D3DVECTOR position;
    D3DVECTOR normal;
    ColorBGRA colour;
    float u, v;
};
// get_vertices() hands out untyped memory that write_v50() reads through this struct, so the size
// must match the kind-1 stride: 12 + 12 + 4 + 8.
static_assert(sizeof(Vertex1) == 36);

bool write_floats(File& file, const float* values, i32 n) { return file.write(values, n * 4); }

// Scales each channel from 0..255 to 0..1, so 51 becomes 0.2; alpha is dropped.
bool write_colour(File& file, ColorBGRA c) {
    const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    return write_floats(file, rgb, 3);
}

}  // namespace

// Writes the version, the counts, one block per used material with its own corner and vertex
// lists, and last the texture names. Returns 0 for another kind, for missing vertices or at the
// first failed write, which leaves the part already written in the file.
i32 Plane::write_v50(File& file) {
    const Vertex1* data = kind == 1 ? static_cast<const Vertex1*>(get_vertices(nullptr)) : nullptr;
    if (!data) return 0;
    upload();
    if (!file.write_long(50)) return 0;

    // The file's materials are those the primitives use, in the order of
    // their first primitive; its textures their stage-0 textures, each once.
    std::vector<i32> used;
    std::vector<TextureBase*> textures;
    for (i32 n = 0; n < triangle_count; n++) {
        i32 m = triangle_materials[n];
        bool known = false;
        for (i32 u : used) known = known || u == m;
        // Triangle materials 2, 0, 2, 1 give the order 2, 0, 1; a number past the materials is
        // passed over, and its triangles are not written.
        if (known || m >= material_count) continue;
        used.push_back(m);
        TextureBase* texture = materials[m].textures[0];
        // A missing texture counts as already held, which keeps null out of the list.
        bool held = texture == nullptr;
        for (TextureBase* t : textures) held = held || t == texture;
        if (!held) textures.push_back(texture);
    }
    if (!file.write_long(i32(used.size())) || !file.write_long(i32(textures.size())) || !file.write_long(0)) return 0;

    D3DMATRIX world;
    D3DXMatrixIdentity(&world);
    bool transform = false;
    // A baked mesh has node 0 in its vertices already; applying the matrix again would move it
    // twice.
    if (!baked && nodes && node_count > 0) {
        nodes[0].update_world(1);
        // `world` still holds the identity here, so the comparison must come before the
        // assignment.
        transform = std::memcmp(&nodes[0].world, &world, sizeof(world)) != 0;
        world = nodes[0].world;
    }

    for (i32 m : used) {
        const Material& material = materials[m];
        std::vector<u16> corners;
        std::vector<u16> list;
        for (i32 n = 0; n < triangle_count; n++) {
            if (triangle_materials[n] != m) continue;
            const u16* tri = indices + n * 3;
            // Lines and points have no place in a triangle list.
            if (tri[1] == kNoIndex || tri[2] == kNoIndex) continue;
            // Renumbers the vertices for this material alone: triangles 7, 8, 9 and 9, 8, 12 give
            // the list 7, 8, 9, 12 and the corners 0, 1, 2, 2, 1, 3.
            for (i32 c = 0; c < 3; c++) {
                size_t k = 0;
                while (k < list.size() && list[k] != tri[c]) k++;
                if (k == list.size()) list.push_back(tri[c]);
                corners.push_back(u16(k));
            }
        }
        // One past the last texture means none: with three textures, 0 to 2 name one and 3 names
        // no texture.
        i32 number = i32(textures.size());
        for (size_t t = 0; t < textures.size(); t++)
            if (textures[t] == material.textures[0]) number = i32(t);
        // The top bit marks a pass-1 material, so texture 2 is written as 0x80000002.
        if (material.pass == 1) number = i32(u32(number) | 0x80000000u);
        if (!file.write_long(i32(corners.size() / 3)) || !file.write_long(i32(list.size())) ||
            !write_colour(file, material.ambient) || !write_colour(file, material.diffuse) ||
            !write_colour(file, material.specular) || !file.write_long(number))
            return 0;
        // A material used just by lines or points still has its block, with both counts 0, so that
        // the material count written above holds.
        if (!corners.empty() && !file.write(corners.data(), i32(corners.size() * 2))) return 0;
        for (u16 index : list) {
            const Vertex1& v = data[index];
            D3DVECTOR position = v.position, normal = v.normal;
            if (transform) {
                D3DXVec3TransformCoord(&position, &v.position, &world);
                D3DXVec3TransformNormal(&normal, &v.normal, &world);
            }
            // The normal goes before the position, the reverse of the vertex in memory, and the
            // vertex colour is left out.
            const float record[8] = {normal.x, normal.y, normal.z, position.x, position.y, position.z, v.u, v.v};
            if (!write_floats(file, record, 8)) return 0;
        }
    }

    // The order must stay that of `textures`, because the material blocks refer to these names by
    // position.
    for (TextureBase* texture : textures) {
        // Zeroed because the whole field is written, whatever the length of the name.
        char name[kMeshTextureName] = {};
        put_field_text(name, kMeshTextureName, texture->name);
        if (!file.write(name, kMeshTextureName) || !file.write_long(0)) return 0;
    }
    return 1;
}
