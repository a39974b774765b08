// The mirror of the morph readers: ".MDA" morph data and ".MA" morph
// animations, field by field.
#include "tools/datagen/morph_writer.h"

#include "tools/datagen/bytes.h"

namespace datagen {

namespace {

constexpr size_t kNameBytes = 50;

// Cuts the name to 49 bytes so that a zero always ends the field; a 60-byte name loses its last 11
// without an error. Target and track names pass through the same cut, so equal names stay equal,
// but names differing only after byte 49 become the same.
void put_name(std::string& out, const std::string& name) {
    std::string field = name.substr(0, kNameBytes - 1);
    field.resize(kNameBytes, '\0');
    out += field;
}

void put_vec(std::string& out, const Vec3& v) {
    for (float f : v) put_f32(out, f);
}

}  // namespace

MorphEntry morph_entry(const MorphBaseVertex& base, Vec3 position, Vec3 normal) {
    MorphEntry e;
    e.index = base.index;
    e.position = position;
    e.normal = normal;
    for (int i = 0; i < 3; i++) {
        // A base coordinate of 1.0 moved to 1.5 gives a delta of 0.5.
        e.delta_position[i] = position[i] - base.position[i];
        e.delta_normal[i] = normal[i] - base.normal[i];
    }
    return e;
}

std::string write_morph_data(const MorphDataFile& data) {
    std::string out;
    put_i32(out, std::int32_t(data.meshes.size()));
    for (const MorphMesh& m : data.meshes) {
        // Taken as given, not derived from the morphable list, whose size is written separately.
        put_i32(out, m.vertex_count);
        put_i32(out, std::int32_t(m.morphable.size()));
        for (const MorphBaseVertex& v : m.morphable) {
            put_i32(out, v.index);
            put_vec(out, v.position);
            put_vec(out, v.normal);
        }
    }
    put_i32(out, std::int32_t(data.targets.size()));
    for (const MorphTargetData& t : data.targets) {
        put_name(out, t.name);
        // Runs over the file's meshes, not the target's lists, since the layout has one count per
        // mesh. With three meshes and one list, the other two get a count of 0; surplus lists are
        // ignored.
        for (size_t m = 0; m < data.meshes.size(); m++) {
            static const std::vector<MorphEntry> none;
            const std::vector<MorphEntry>& entries = m < t.meshes.size() ? t.meshes[m] : none;
            put_i32(out, std::int32_t(entries.size()));
            for (const MorphEntry& e : entries) {
                put_i32(out, e.index);
                put_vec(out, e.position);
                put_vec(out, e.normal);
                put_vec(out, e.delta_position);
                put_vec(out, e.delta_normal);
            }
        }
    }
    return out;
}

// Tracks and keys keep the order they were given in; nothing is sorted or checked against the
// duration.
std::string write_morph_animation(float duration, const std::vector<MorphTrack>& tracks) {
    std::string out;
    put_i32(out, std::int32_t(tracks.size()));
    put_f32(out, duration);
    for (const MorphTrack& t : tracks) {
        put_name(out, t.target);
        put_i32(out, std::int32_t(t.keys.size()));
        for (const auto& k : t.keys) {
            put_f32(out, k[0]);
            put_f32(out, k[1]);
        }
    }
    return out;
}

}  // namespace datagen
