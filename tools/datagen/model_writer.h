#pragma once
// Writers of the model and animation files. All numbers little-endian.
//   skinned mesh  i32 version (0, 50, 500, 501), i32 bone count, then:
//     version 0    M, T, V, U, 0; M materials (N, ambient, diffuse, specular
//                  triples, texture, N triangles of vertex/coordinate pairs);
//                  T textures; U coordinates; V vertices (B, 0, B influences
//                  of bone, offset, weight).
//     version 50   M, T, 0; M materials (N, W, three triples, texture, N
//                  triangles of three u16, W vertices: u, v, 0, B, B
//                  influences of bone, weight, offset); T textures.
//     version 500  M, T, 0, bounding sphere (centre, diameter); M materials
//     and 501      (S, W, four alpha-red-green-blue quadruples, texture, S+2
//                  strip indices, W vertices: u, v, 501 red green blue, 0, B,
//                  B influences of bone, weight, offset, normal); T textures;
//                  extension blocks.
//   bone data     n, n entries of index, 50-byte name, c, c child indices.
//   animation     tracks, records, two header values, records (50-byte name,
//   source        attribute, start, end), per track its keys (time, three
//                 matrix columns), extras (tag 1: material colour and alpha
//                 keys, events; tag 0 ends).
//   sprite text   "sprite" name, a header block and frame blocks, CR LF lines.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/mesh_writer.h"

namespace datagen {

struct SkinWeight {
    std::int32_t bone = 0;
    float weight = 1;
    std::array<float, 3> offset{};  // the vertex in the bone's space
    std::array<float, 3> normal{0, 1, 0};
};

struct SkinnedVertex {
    std::array<float, 2> uv{};
    std::array<float, 3> rgb{1, 1, 1};  // version 501 only
    std::vector<SkinWeight> influences;
};

struct SkinnedMaterial {
    MeshColour ambient{1, 1, 1}, diffuse{1, 1, 1}, specular{};
    std::int32_t texture = 0;
    std::vector<std::uint16_t> triangles;  // versions 0 and 50: three per triangle
    std::vector<std::uint16_t> strip;      // versions 500 and 501: length + 2 indices
    std::vector<SkinnedVertex> vertices;   // indexed from the material's first
};

struct SkinnedMesh {
    std::int32_t version = 501;
    std::int32_t bones = 1;
    std::vector<SkinnedMaterial> materials;
    std::vector<MeshTexture> textures;
    std::array<float, 4> sphere{};  // centre and diameter, versions 500 and 501
    std::vector<MeshExtension> extensions;
};

std::string write_skinned_mesh(const SkinnedMesh& mesh);

struct BoneEntry {
    std::int32_t index = 0;
    std::string name;  // at most 50 bytes
    std::vector<std::int32_t> children;
};

std::string write_bone_data(const std::vector<BoneEntry>& entries);

// A model-space bone pose: rotation matrix rows and translation.
struct SourceKey {
    float time = 0;
    std::array<std::array<float, 3>, 3> rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::array<float, 3> translation{};
};

struct AnimationRange {
    std::string name;
    std::int32_t attribute = 0;
    float start = 0, end = 0;
};

struct MaterialKeys {
    std::vector<std::array<float, 4>> colours;  // time, red, green, blue
    std::vector<std::array<float, 2>> alphas;   // time, alpha
};

struct AnimationEvent {
    std::array<std::uint8_t, 4> value{};
    std::int32_t bone = -1;
    std::string name;
    std::uint8_t flag = 0;
};

struct AnimationSource {
    std::array<std::uint8_t, 8> header{};
    std::vector<AnimationRange> animations;
    std::vector<std::vector<SourceKey>> tracks;
    std::vector<MaterialKeys> materials;  // written with the events when either is present
    std::vector<AnimationEvent> events;
};

std::string write_animation_source(const AnimationSource& source);

// A key turning by `angle` radians about the x axis (rows of the matrix that
// a point multiplies from the left), at a translation.
SourceKey rotation_x_key(float time, float angle, std::array<float, 3> translation);

struct SpriteFrame {
    int direction = 0;
    std::string animation;
    int anim_time = -1;  // -1: not written
    std::string texture;
    std::array<int, 4> rect{};
    std::array<int, 2> offset{};
    int alpha_op = 0;
};

struct SpriteText {
    std::string name;
    bool animated = false;
    int sprite_dirs = 1, bitmap_dirs = 1;
    float pixel_length = 1;
    std::vector<std::string> animation_lines;  // "walk 800 loop"
    std::vector<SpriteFrame> frames;
};

std::string write_sprite_text(const SpriteText& sprite);

}  // namespace datagen
