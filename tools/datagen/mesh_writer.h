#pragma once
// Writers of the static mesh files (versions 0, 50, 500 and 501) and of the
// mesh record. All numbers little-endian; colours are floats in 0..1.
//   version 0    header M, T, U, V, L; M materials (N, three colour triples,
//                texture number, N triangles of six u16: vertex, coordinate
//                per corner); T textures; U coordinates; V vertices (position,
//                normal); L empty level records.
//   version 50   header M, T, L; M materials (N, W, three triples, texture
//                number with bit 31 = opaque, N triangles of three u16, W
//                vertices of normal, position, u, v); T textures; L empty
//                level records.
//   version 500  header M, T, L, three unused floats, level size; M
//   and 501      materials (S, W, four colour quadruples alpha-red-green-blue,
//                16 unused bytes, texture number, S + 2 strip indices, W
//                vertices, 501 with red, green, blue); T textures; L level
//                records; extension blocks (tag, then the records).
//   texture      20-byte name, i32 embedded length, the embedded image.
//   mesh record  kind, node matrices, PMAT materials, PVTX vertices, PTRI
//                primitives, PSTP strips, PEX1, PEX2, PEND.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct MeshVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 2> uv{};
    std::array<float, 3> rgb{1, 1, 1};  // version 501 only
};

struct MeshTexture {
    std::string name;      // at most 20 bytes
    std::string embedded;  // an image file, or empty
};

using MeshColour = std::array<float, 3>;

struct MeshV0Material {
    MeshColour ambient{}, diffuse{}, specular{};
    std::int32_t texture = 0;
    std::vector<std::uint16_t> corners;  // six per triangle
};

struct MeshV0 {
    std::vector<MeshV0Material> materials;
    std::vector<MeshTexture> textures;
    std::vector<std::array<float, 2>> coords;
    std::vector<MeshVertex> vertices;  // position and normal
    int levels = 0;                    // written as empty level records
};

struct MeshV50Material {
    MeshColour ambient{}, diffuse{}, specular{};
    std::uint32_t texture = 0;
    std::vector<std::uint16_t> triangles;  // three per triangle
    std::vector<MeshVertex> vertices;
};

struct MeshV50 {
    std::vector<MeshV50Material> materials;
    std::vector<MeshTexture> textures;
    int levels = 0;
};

// One material's geometry in the strip form: no strip when empty.
struct MeshStripPart {
    std::vector<std::uint16_t> strip;  // length + 2 indices
    std::vector<MeshVertex> vertices;
};

struct MeshStripMaterial {
    std::array<std::array<float, 4>, 4> colours{};  // alpha, red, green, blue
    std::int32_t texture = 0;
    MeshStripPart part;
};

struct MeshExtension {
    std::int32_t tag = 0;
    std::string body;  // the records, built with put_u32 / put_u16 / put_u8
};

struct MeshV500 {
    bool colours = false;  // version 501
    std::vector<MeshStripMaterial> materials;
    std::vector<MeshTexture> textures;
    std::vector<std::vector<MeshStripPart>> levels;  // each one part per material
    float level_size = 0;
    std::vector<MeshExtension> extensions;
};

std::string write_mesh_v0(const MeshV0& mesh);
std::string write_mesh_v50(const MeshV50& mesh);
std::string write_mesh_v500(const MeshV500& mesh);

struct RecordTexture {
    std::int32_t kind = 0;  // 0 none
    std::string name;       // at most 64 characters
};

struct RecordMaterial {
    std::uint32_t diffuse = 0, ambient = 0, specular = 0, emissive = 0;  // B, G, R, A bytes
    float power = 0;
    std::uint32_t reflection_color = 0;
    float reflection_amount = 0;
    std::uint32_t color = 0;
    std::uint32_t flags = 0;
    std::int32_t stage_mode = 0, shade_mode = 0, filter_mode = 0, pass = 0;
    std::int16_t effect_control = 0, material_param = 0, stage1_texture_index = 0;
    std::uint8_t material_flags = 0;
    std::array<RecordTexture, 5> textures;
};

struct MeshRecord {
    std::int32_t kind = 1;
    std::vector<std::array<float, 16>> nodes;
    std::vector<RecordMaterial> materials;
    std::int32_t baked = 0;
    int vertex_size = 36;
    std::string vertices;  // vertex_size bytes each
    std::int32_t has_lines = 0;
    std::vector<std::uint16_t> indices;  // three per primitive
    std::vector<std::uint16_t> primitive_materials;
    bool has_strips = false;
    std::vector<std::uint16_t> strip_lengths;  // one per material
    std::vector<std::uint16_t> strip_indices;
    std::int32_t use_strips = 0;
};

std::string write_mesh_record(const MeshRecord& record);

}  // namespace datagen
