#pragma once
// Writers of the morph files. All numbers little-endian, names 50 bytes.
//   morph data (".MDA")  i32 mesh count; per mesh: i32 vertex count, i32 k,
//                        k x {i32 vertex index, base position 3 x f32, base
//                        normal 3 x f32}; i32 target count; per target: name,
//                        then per mesh: i32 c, c x {i32 vertex index,
//                        position, normal, position delta, normal delta}.
//   morph animation      i32 track count, f32 duration (ms); per track: the
//   (".MA")              target's name, i32 key count, keys of {f32 time,
//                        f32 weight}.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using Vec3 = std::array<float, 3>;

struct MorphBaseVertex {
    std::int32_t index = 0;
    Vec3 position{};
    Vec3 normal{0, 0, 1};
};

struct MorphMesh {
    std::int32_t vertex_count = 0;
    std::vector<MorphBaseVertex> morphable;
};

struct MorphEntry {
    std::int32_t index = 0;
    Vec3 position{};
    Vec3 normal{0, 0, 1};
    Vec3 delta_position{};
    Vec3 delta_normal{};
};

struct MorphTargetData {
    std::string name;
    // One entry list per mesh of the file.
    std::vector<std::vector<MorphEntry>> meshes;
};

struct MorphDataFile {
    std::vector<MorphMesh> meshes;
    std::vector<MorphTargetData> targets;
};

// A target entry whose deltas are its position and normal minus the base's.
MorphEntry morph_entry(const MorphBaseVertex& base, Vec3 position, Vec3 normal);

std::string write_morph_data(const MorphDataFile& data);

struct MorphTrack {
    std::string target;
    std::vector<std::array<float, 2>> keys;  // time, weight
};

std::string write_morph_animation(float duration, const std::vector<MorphTrack>& tracks);

}  // namespace datagen
