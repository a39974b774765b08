// The sample models: a skinned person built from boxes on a skeleton, with
// its animations, a detail level and a shadow mesh, written again as the
// game's two bodies and its PERSON animation set, and cut into parts on the
// same skeleton; the cel-shading ramp; two box heads; a static
// chair with a detail level; road pieces and street lamps; a sprite; a
// model pack holding two props. Sources: data/src/models.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/model_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/texture_writer.h"

namespace datagen {
namespace {

using Vec = std::array<float, 3>;
// Row-vector matrices: p' = p x M, translation in the fourth row.
using Mat = std::array<std::array<float, 4>, 4>;

Mat identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

Mat multiply(const Mat& a, const Mat& b) {
    Mat out{};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 4; k++) out[r][c] += a[r][k] * b[k][c];
    return out;
}

Mat turn_and_move(float degrees, const Vec& t) {
    SourceKey k = rotation_x_key(0, degrees * float(M_PI) / 180.0f, t);
    Mat m = identity();
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m[r][c] = k.rotation[r][c];
    for (int c = 0; c < 3; c++) m[3][c] = t[c];
    return m;
}

// Calls `take`(words, "file:line") for every line of the source with words.
template <typename Take>
void for_each_line(const std::string& path, Take take) {
    std::istringstream text(read_file(path));
    std::string line;
    int number = 0;
    while (std::getline(text, line)) {
        number++;
        std::vector<std::string> w = source_words(line);
        if (!w.empty()) take(w, path + ":" + std::to_string(number));
    }
}

std::string upper_case(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

float num(const std::vector<std::string>& w, size_t i, const std::string& where) {
    if (i >= w.size()) throw std::runtime_error(where + ": missing value");
    return std::stof(w[i]);
}

struct Box {
    Vec centre{}, half{}, rgb{};
    int level = 0;
    int material = 0;  // the mesh material the box is drawn with
    int bone = 0;      // of an animated model: the bone the box hangs on (0 the root)
};

// Triangles of a box: 4 corners per face, winding facing out (clockwise
// seen from outside, as the device culls).
struct Faces {
    std::vector<Vec> positions, normals;
    std::vector<std::uint16_t> triangles;
};

Faces box_faces(const Box& b) {
    Faces f;
    for (int axis = 0; axis < 3; axis++)
        for (int side : {-1, 1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto first = std::uint16_t(f.positions.size());
            for (int corner = 0; corner < 4; corner++) {
                Vec p = b.centre;
                p[size_t(axis)] += float(side) * b.half[size_t(axis)];
                p[size_t(u)] += (corner & 1 ? 1.0f : -1.0f) * b.half[size_t(u)];
                p[size_t(v)] += (corner & 2 ? 1.0f : -1.0f) * b.half[size_t(v)];
                Vec n{};
                n[size_t(axis)] = float(side);
                f.positions.push_back(p);
                f.normals.push_back(n);
            }
            for (std::array<int, 3> t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{2, 1, 3}}) {
                const Vec& a = f.positions[first + size_t(t[0])];
                const Vec& b2 = f.positions[first + size_t(t[1])];
                const Vec& c = f.positions[first + size_t(t[2])];
                Vec e1{b2[0] - a[0], b2[1] - a[1], b2[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                float along = (e1[1] * e2[2] - e1[2] * e2[1]) * (axis == 0 ? float(side) : 0) +
                              (e1[2] * e2[0] - e1[0] * e2[2]) * (axis == 1 ? float(side) : 0) +
                              (e1[0] * e2[1] - e1[1] * e2[0]) * (axis == 2 ? float(side) : 0);
                if (along < 0) std::swap(t[1], t[2]);
                for (int k : t) f.triangles.push_back(std::uint16_t(first + k));
            }
        }
    return f;
}

// One strip through a triangle list: degenerate joins, each triangle placed
// at an even position so that its winding is kept.
std::vector<std::uint16_t> strip_of(const std::vector<std::uint16_t>& tris) {
    std::vector<std::uint16_t> s;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        if (!s.empty()) {
            s.push_back(s.back());
            s.push_back(tris[i]);
            s.push_back(tris[i]);
            if ((s.size() - 1) % 2 != 0) s.push_back(tris[i]);
        }
        if (s.empty() || s.back() != tris[i] || (s.size() - 1) % 2 != 0) s.push_back(tris[i]);
        s.push_back(tris[i + 1]);
        s.push_back(tris[i + 2]);
    }
    return s;
}

struct Bone {
    std::string name;
    int parent = -1;
    Vec joint{}, world{};
    Box box;
};

struct KeyPoint {
    float time, degrees;
};

// A bone moved off its joint: an offset in model units.
struct ShiftPoint {
    float time;
    Vec offset;
};

struct Animation {
    std::string name;
    float length = 0;
    std::map<int, std::vector<KeyPoint>> keys;      // by bone
    std::map<int, std::vector<ShiftPoint>> shifts;  // by bone
};

Vec shift_at(const std::vector<ShiftPoint>& keys, float t) {
    if (keys.empty()) return {0, 0, 0};
    if (t <= keys.front().time) return keys.front().offset;
    for (size_t i = 1; i < keys.size(); i++)
        if (t <= keys[i].time) {
            const float f = (t - keys[i - 1].time) / std::max(keys[i].time - keys[i - 1].time, 1.0f);
            Vec out;
            for (size_t k = 0; k < 3; k++)
                out[k] = keys[i - 1].offset[k] + (keys[i].offset[k] - keys[i - 1].offset[k]) * f;
            return out;
        }
    return keys.back().offset;
}

float angle_at(const std::vector<KeyPoint>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().degrees;
    for (size_t i = 1; i < keys.size(); i++)
        if (t <= keys[i].time) {
            float f = (t - keys[i - 1].time) / std::max(keys[i].time - keys[i - 1].time, 1.0f);
            return keys[i - 1].degrees + (keys[i].degrees - keys[i - 1].degrees) * f;
        }
    return keys.back().degrees;
}

// The person's mesh of the boxes at `min_level` and above; with `only` the
// boxes of those bones alone (the skeleton stays whole).
SkinnedMesh person_mesh(const std::vector<Bone>& bones, int min_level, std::int32_t version,
                        const std::vector<int>* only = nullptr) {
    SkinnedMesh mesh;
    mesh.version = version;
    mesh.bones = std::int32_t(bones.size());
    SkinnedMaterial mat;
    mat.texture = -1;
    std::vector<std::uint16_t> tris;
    Vec lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t b = 0; b < bones.size(); b++) {
        const Box& box = bones[b].box;
        if (box.half[0] <= 0 || box.level < min_level) continue;
        if (only && std::find(only->begin(), only->end(), int(b)) == only->end()) continue;
        Faces f = box_faces(box);
        const auto base = std::uint16_t(mat.vertices.size());
        for (size_t i = 0; i < f.positions.size(); i++) {
            SkinnedVertex v;
            v.rgb = {box.rgb[0] / 255.0f, box.rgb[1] / 255.0f, box.rgb[2] / 255.0f};
            v.influences = {SkinWeight{std::int32_t(b), 1, f.positions[i], f.normals[i]}};
            mat.vertices.push_back(v);
            for (int k = 0; k < 3; k++) {
                float w = f.positions[i][size_t(k)] + bones[b].world[size_t(k)];
                lo[size_t(k)] = std::min(lo[size_t(k)], w);
                hi[size_t(k)] = std::max(hi[size_t(k)], w);
            }
        }
        for (std::uint16_t t : f.triangles) tris.push_back(std::uint16_t(base + t));
    }
    mat.triangles = tris;
    mat.strip = strip_of(tris);
    mesh.materials = {mat};
    float diameter = 0;
    for (int k = 0; k < 3; k++) diameter = std::max(diameter, hi[size_t(k)] - lo[size_t(k)]);
    mesh.sphere = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, diameter * 1.2f};
    return mesh;
}

float sample_person(const std::string& path, const std::string& out) {
    std::vector<Bone> bones;
    std::vector<Animation> animations;
    std::map<std::string, int> index;
    std::vector<std::pair<std::string, std::vector<int>>> parts;
    std::vector<std::pair<std::string, std::string>> aliases;
    std::string model;
    float scale = 1;
    auto animation_named = [&](const std::string& name, const std::string& where) {
        auto a = std::find_if(animations.begin(), animations.end(), [&](const Animation& x) { return x.name == name; });
        if (a == animations.end()) throw std::runtime_error(where + ": unknown animation " + name);
        return a;
    };
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] == "model") {
            model = w.at(1);
        } else if (w[0] == "scale") {
            if (!bones.empty()) throw std::runtime_error(where + ": the scale comes before the bones");
            scale = num(w, 1, where);
            if (scale <= 0) throw std::runtime_error(where + ": a scale is above 0");
        } else if (w[0] == "alias") {
            aliases.push_back({w.at(1), w.at(2)});
        } else if (w[0] == "shift") {
            auto a = animation_named(w.at(1), where);
            if (!index.count(w.at(3))) throw std::runtime_error(where + ": unknown bone " + w[3]);
            a->shifts[index[w[3]]].push_back(
                {num(w, 2, where), {num(w, 4, where) * scale, num(w, 5, where) * scale, num(w, 6, where) * scale}});
        } else if (w[0] == "bone") {
            Bone b;
            b.name = w.at(1);
            if (w.at(2) != "-") {
                if (!index.count(w[2])) throw std::runtime_error(where + ": unknown parent " + w[2]);
                b.parent = index[w[2]];
            }
            for (int k = 0; k < 3; k++) {
                b.joint[size_t(k)] = num(w, size_t(3 + k), where) * scale;
                b.box.centre[size_t(k)] = num(w, size_t(6 + k), where) * scale;
                b.box.half[size_t(k)] = num(w, size_t(9 + k), where) * scale;
                b.box.rgb[size_t(k)] = num(w, size_t(12 + k), where);
            }
            b.box.level = int(num(w, 15, where));
            for (int k = 0; k < 3; k++)
                b.world[size_t(k)] =
                    b.joint[size_t(k)] + (b.parent >= 0 ? bones[size_t(b.parent)].world[size_t(k)] : 0);
            index[b.name] = int(bones.size());
            bones.push_back(b);
        } else if (w[0] == "part") {
            std::vector<int> members;
            for (size_t i = 2; i < w.size(); i++) {
                if (!index.count(w[i])) throw std::runtime_error(where + ": unknown bone " + w[i]);
                members.push_back(index[w[i]]);
            }
            parts.push_back({w.at(1), members});
        } else if (w[0] == "animation") {
            animations.push_back({w.at(1), num(w, 2, where), {}, {}});
        } else if (w[0] == "key") {
            auto a = std::find_if(animations.begin(), animations.end(),
                                  [&](const Animation& x) { return x.name == w.at(1); });
            if (a == animations.end() || !index.count(w.at(3)))
                throw std::runtime_error(where + ": unknown animation or bone");
            a->keys[index[w[3]]].push_back({num(w, 2, where), num(w, 4, where)});
        } else {
            throw std::runtime_error(where + ": unknown line");
        }
    });
    // An alias plays the motion of its animation under a name of its own.
    for (const auto& [name, of] : aliases) {
        Animation copy = *animation_named(of, path + ": alias " + name);
        copy.name = name;
        animations.push_back(copy);
    }
    const std::string upper = upper_case(model);

    std::vector<BoneEntry> entries;
    for (size_t b = 0; b < bones.size(); b++) {
        BoneEntry e{std::int32_t(b), bones[b].name, {}};
        for (size_t c = 0; c < bones.size(); c++)
            if (bones[c].parent == int(b)) e.children.push_back(std::int32_t(c));
        entries.push_back(e);
    }
    const std::string bone_data = write_bone_data(entries);
    write_file(out + "/MODEL/" + upper + ".AM1", write_skinned_mesh(person_mesh(bones, 0, 501)));
    write_file(out + "/MODEL/" + upper + "#2.AM1", write_skinned_mesh(person_mesh(bones, 1, 501)));
    write_file(out + "/MODEL/" + upper + "#S.AM1", write_skinned_mesh(person_mesh(bones, 1, 50)));
    write_file(out + "/MODEL/" + upper + ".AM3", bone_data);
    for (const auto& [name, members] : parts) {
        write_file(out + "/MODEL/" + upper_case(name) + ".AM1",
                   write_skinned_mesh(person_mesh(bones, 0, 501, &members)));
        write_file(out + "/MODEL/" + upper_case(name) + ".AM3", bone_data);
    }

    // The animations one after another on one time line, a gap between them
    // so that no two keys of a track share a time; keys every 50 ms.
    auto animation_source = [&](const std::vector<Animation>& list) {
        constexpr float kStep = 50, kGap = 100;
        AnimationSource source;
        source.tracks.resize(bones.size());
        float start = 0;
        for (const Animation& a : list) {
            source.animations.push_back({a.name, 1, start, start + a.length});
            for (float t = 0; t <= a.length + 0.5f; t += kStep) {
                std::vector<Mat> model_space(bones.size());
                for (size_t b = 0; b < bones.size(); b++) {
                    auto found = a.keys.find(int(b));
                    float degrees = found == a.keys.end() ? 0 : angle_at(found->second, t);
                    Vec joint = bones[b].joint;
                    if (auto moved = a.shifts.find(int(b)); moved != a.shifts.end()) {
                        const Vec offset = shift_at(moved->second, t);
                        for (size_t k = 0; k < 3; k++) joint[k] += offset[k];
                    }
                    Mat local = turn_and_move(degrees, joint);
                    model_space[b] =
                        bones[b].parent >= 0 ? multiply(local, model_space[size_t(bones[b].parent)]) : local;
                    SourceKey k;
                    k.time = start + t;
                    for (int r = 0; r < 3; r++)
                        for (int c = 0; c < 3; c++)
                            k.rotation[size_t(r)][size_t(c)] = model_space[b][size_t(r)][size_t(c)];
                    for (int c = 0; c < 3; c++) k.translation[size_t(c)] = model_space[b][3][size_t(c)];
                    source.tracks[b].push_back(k);
                }
            }
            start += a.length + kGap;
        }
        return write_animation_source(source);
    };
    write_file(out + "/ANIM/" + upper + ".AM2", animation_source(animations));
    write_file(out + "/ANIM/" + upper + ".AM3", bone_data);

    // The game's person: the staff and guest bodies share this skeleton, and
    // the animation table's PERSON set holds every animation in its main
    // file and each one again in a file of its own.
    const std::string unit = out + "/MODEL/INTERIOR/UNIT/";
    // The two sandbox chefs are unique models on the same skeleton.
    for (const char* body : {"BODYMAN", "BODYWOMAN", "CHEFMARC", "CHEFROSA"}) {
        write_file(unit + body + ".AM1", write_skinned_mesh(person_mesh(bones, 0, 501)));
        write_file(unit + body + ".AM3", bone_data);
    }
    // The sandbox set-up's animation sets share the person's animations.
    for (const char* set : {"PERSON", "SANDBOX", "SANDBOX2"}) {
        write_file(out + "/ANIM/" + set + ".AM2", animation_source(animations));
        write_file(out + "/ANIM/" + set + ".AM3", bone_data);
    }
    for (const Animation& a : animations) {
        write_file(out + "/ANIM/" + upper_case(a.name) + ".AM2", animation_source({a}));
        write_file(out + "/ANIM/" + upper_case(a.name) + ".AM3", bone_data);
    }
    return scale;
}

// The name of the solid texture of a box colour ("C_" and its hex digits).
std::string colour_texture_name(const Vec& rgb) {
    char name[16];
    std::snprintf(name, sizeof name, "C_%02X%02X%02X", unsigned(rgb[0]), unsigned(rgb[1]), unsigned(rgb[2]));
    return name;
}

// A static mesh of the boxes drawn at a detail level, one material per
// material number the boxes use (0 up to the highest), in number order.
// `textures` names the texture of each material number that has one. With
// `colour_textures` a material number without a texture gets a material
// for each colour of its boxes, textured with that colour's solid texture:
// the interior's furniture is lit by baking its floor's lights into the
// vertex colours, which the colours would not survive.
MeshV500 box_mesh(const std::vector<Box>& boxes, int level, const std::map<int, std::string>& textures = {},
                  bool colour_textures = false) {
    MeshV500 mesh;
    mesh.colours = true;
    int materials = 1;
    for (const Box& b : boxes) materials = std::max(materials, b.material + 1);
    for (int m = 0; m < materials; ++m) {
        const auto texture = textures.find(m);
        const bool by_colour = colour_textures && texture == textures.end();
        // The colours the material number's boxes use, in their order; one
        // entry stands for all of them when they share one material.
        std::vector<Vec> colours;
        for (const Box& b : boxes)
            if (by_colour && b.level >= level && b.material == m &&
                std::find(colours.begin(), colours.end(), b.rgb) == colours.end())
                colours.push_back(b.rgb);
        if (colours.empty()) colours.push_back(Vec{});
        for (const Vec& colour : colours) {
            MeshStripMaterial mat;
            mat.texture = -1;
            if (texture != textures.end() || by_colour) {
                mat.texture = std::int32_t(mesh.textures.size());
                mesh.textures.push_back({by_colour ? colour_texture_name(colour) : texture->second, ""});
            }
            mat.colours[1] = {1, 1, 1, 1};
            std::vector<std::uint16_t> tris;
            for (const Box& b : boxes) {
                if (b.level < level || b.material != m || (by_colour && b.rgb != colour)) continue;
                Faces f = box_faces(b);
                const auto base = std::uint16_t(mat.part.vertices.size());
                for (size_t i = 0; i < f.positions.size(); i++) {
                    MeshVertex v;
                    v.position = f.positions[i];
                    v.normal = f.normals[i];
                    v.rgb = {b.rgb[0] / 255.0f, b.rgb[1] / 255.0f, b.rgb[2] / 255.0f};
                    mat.part.vertices.push_back(v);
                }
                for (std::uint16_t t : f.triangles) tris.push_back(std::uint16_t(base + t));
            }
            mat.part.strip = strip_of(tris);
            mesh.materials.push_back(mat);
        }
    }
    // A textured model gets the material records that look for each
    // texture's light map (<texture>_L): no bump, no reflection.
    if (!textures.empty()) {
        constexpr std::int32_t kLightMapTag = 6;
        const std::int32_t record[8] = {0, -1, 0, 0, 0, 0, 0, 0};
        MeshExtension lights;
        lights.tag = kLightMapTag;
        for (size_t m = 0; m < mesh.materials.size(); ++m)
            for (std::int32_t v : record) put_i32(lights.body, v);
        mesh.extensions.push_back(lights);
    }
    return mesh;
}

// A "box <centre x y z> <half x y z> <red green blue> <level> [material]" line.
Box box_of(const std::vector<std::string>& w, const std::string& where) {
    Box b;
    for (int k = 0; k < 3; k++) {
        b.centre[size_t(k)] = num(w, size_t(1 + k), where);
        b.half[size_t(k)] = num(w, size_t(4 + k), where);
        b.rgb[size_t(k)] = num(w, size_t(7 + k), where);
    }
    b.level = int(num(w, 10, where));
    if (w.size() > 11) b.material = int(num(w, 11, where));
    if (b.material < 0) throw std::runtime_error(where + ": a material number is 0 or more");
    return b;
}

// A single box model source: its name and boxes.
std::vector<Box> read_box_model(const std::string& path, std::string* model) {
    std::vector<Box> boxes;
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] == "model") {
            *model = w.at(1);
        } else if (w[0] == "box") {
            boxes.push_back(box_of(w, where));
        } else {
            throw std::runtime_error(where + ": unknown line");
        }
    });
    return boxes;
}

// Box models: each "model <name> [<folder>]" line starts a model, written
// to <folder>/<NAME>.SMO (folder MODEL when none is given; a "skinned" line
// writes it as a one-bone <NAME>.AM1 with its .AM3 too) with a detail
// level "#2" of the boxes marked for it when that leaves some out.
// Also "texture <material> <NAME> <red green blue>": the model's material
// of that number wears the texture, and TEXTURE/<NAME>.TGA is a picture of
// that one colour (the boxes of a textured material are best white); and
// "picture <NAME> <red green blue>" writes such a picture alone.

// The sample heads: a box of skin each, a darker one for hair, in
// centimetres brought to the person's scale.
void sample_heads(const std::string& out, float scale) {
    std::vector<Box> man = {{{0, 0, 11}, {9, 10, 11}, {230, 190, 160}, 1}, {{0, 2, 21}, {9, 9, 2}, {60, 40, 20}, 1}};
    std::vector<Box> woman = {{{0, 0, 11}, {8, 9, 11}, {200, 150, 120}, 1}, {{0, 4, 14}, {9, 6, 10}, {90, 60, 30}, 1}};
    for (std::vector<Box>* head : {&man, &woman})
        for (Box& b : *head)
            for (size_t k = 0; k < 3; k++) b.centre[k] *= scale, b.half[k] *= scale;
    write_file(out + "/MODEL/INTERIOR/UNIT/HEADMAN.SMO", write_mesh_v500(box_mesh(man, 0)));
    write_file(out + "/MODEL/INTERIOR/UNIT/HEADWOMAN.SMO", write_mesh_v500(box_mesh(woman, 0)));
}

// A sprite text is already readable: its lines get the CR LF ends the text
// reader splits on.
void sample_sprite(const std::string& path, const std::string& out, const std::string& name) {
    std::istringstream text(read_file(path));
    std::string line, crlf;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        crlf += line + "\r\n";
    }
    write_file(out + "/MODEL/" + name + ".SPR", crlf);
}

// The sky's face textures, a set for the day (SKY11 to SKY16) and one for
// its night layer (SKY21 to SKY26): the top of the zenith colour, the bottom
// of the horizon colour, and the four sides alike, fading from the one to
// the other down to their middle row (the horizon) and of the horizon colour
// below it, so that the cube shows no edge. Row 0 is a side's top edge. The
// sky model and its night model ("sky01.smo" and "sky01a.smo", which the
// maps' day tables name) are boxes of the sets' zenith colours.
void sample_sky(const std::string& path, const std::string& out) {
    constexpr int kFaces = 6, kTop = 5, kBottom = 6, kWidth = 8, kHeight = 16, kSets = 2;
    constexpr float kModelHalf = 1000;
    const std::string sets[kSets] = {"day", "night"};
    std::uint32_t zenith[kSets][3] = {}, horizon[kSets][3] = {};
    bool has_zenith[kSets] = {}, has_horizon[kSets] = {};
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        const size_t set = size_t(std::find(std::begin(sets), std::end(sets), w[0]) - std::begin(sets));
        if (set >= kSets || w.size() != 5 || (w[1] != "zenith" && w[1] != "horizon"))
            throw std::runtime_error(where + ": <day|night> <zenith|horizon> <red green blue>");
        const bool is_zenith = w[1] == "zenith";
        std::uint32_t* colour = is_zenith ? zenith[set] : horizon[set];
        for (int c = 0; c < 3; c++) {
            const double v = num(w, 2 + c, where);
            if (v < 0 || v > 255) throw std::runtime_error(where + ": a colour channel is 0 to 255");
            colour[c] = std::uint32_t(v);
        }
        (is_zenith ? has_zenith[set] : has_horizon[set]) = true;
    });
    auto argb = [](const std::uint32_t* c) { return 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2]; };
    const char* models[kSets] = {"sky01.smo", "sky01a.smo"};
    for (int set = 0; set < kSets; set++) {
        if (!has_zenith[set] || !has_horizon[set])
            throw std::runtime_error(path + ": the " + sets[set] + " sky needs a zenith and a horizon colour");
        Image side = solid_image(kWidth, kHeight, argb(horizon[set]));
        constexpr int kHorizonRow = kHeight / 2;
        for (int y = 0; y < kHorizonRow; y++) {
            std::uint32_t mix[3];
            for (int c = 0; c < 3; c++)
                mix[c] = std::uint32_t(
                    (zenith[set][c] * std::uint32_t(kHorizonRow - y) + horizon[set][c] * std::uint32_t(y)) /
                    std::uint32_t(kHorizonRow));
            for (int x = 0; x < kWidth; x++) side.pixels[size_t(y * kWidth + x)] = argb(mix);
        }
        for (int face = 1; face <= kFaces; face++) {
            const Image& image = face == kTop      ? solid_image(kWidth, kHeight, argb(zenith[set]))
                                 : face == kBottom ? solid_image(kWidth, kHeight, argb(horizon[set]))
                                                   : side;
            write_file(out + "/TEXTURE/SKY" + std::to_string(set + 1) + std::to_string(face) + ".TGA",
                       tga_file(image, 24, false, true));
        }
        const Vec top{float(zenith[set][0]), float(zenith[set][1]), float(zenith[set][2])};
        write_file(out + "/" + models[set],
                   write_mesh_v500(box_mesh({{{0, 0, 0}, {kModelHalf, kModelHalf, kModelHalf}, top, 1}}, 0)));
    }
}

// The cel-shading ramp TEXTURE\CELSHADE.TGA: grey bands left to right.
void sample_cel_ramp(const std::string& path, const std::string& out) {
    constexpr int kTexels = 16, kRows = 2;
    Image ramp;
    ramp.width = kTexels;
    ramp.height = kRows;
    std::vector<std::uint32_t> row;
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] != "band") throw std::runtime_error(where + ": unknown line");
        const int width = int(num(w, 1, where));
        const auto grey = std::uint32_t(num(w, 2, where));
        if (width < 1 || grey > 255) throw std::runtime_error(where + ": a band is 1 texel or more of grey 0 to 255");
        for (int i = 0; i < width; i++) row.push_back(0xFF000000u | grey << 16 | grey << 8 | grey);
    });
    if (int(row.size()) != kTexels) throw std::runtime_error(path + ": the bands must fill 16 texels");
    for (int y = 0; y < kRows; y++) ramp.pixels.insert(ramp.pixels.end(), row.begin(), row.end());
    write_file(out + "/TEXTURE/CELSHADE.TGA", tga_file(ramp, 24, false));
}

// The fake-shadow texture TEXTURE\FAKESHADOW.TGA, drawn from the shadow
// table's own rectangles: black, its alpha the shadow's strength, a soft
// disc in each shape whose name ends in "c", a soft rectangle in the others,
// fading to nothing at the rectangle's edge.
void sample_fake_shadow(const std::string& table, const std::string& out) {
    constexpr int kWidth = 256, kHeight = 128;
    constexpr double kDarkest = 150.0, kSoftEdge = 0.35;
    Image image = solid_image(kWidth, kHeight, 0);
    std::istringstream text(read_file(table));
    std::string line;
    std::getline(text, line);  // the header line naming the columns
    while (std::getline(text, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) f.push_back(cell);
        if (f.size() < 6) throw std::runtime_error(table + ": a shadow row has too few fields: " + line);
        const int x1 = std::stoi(f[2]), y1 = std::stoi(f[3]), x2 = std::stoi(f[4]), y2 = std::stoi(f[5]);
        if (x1 < 0 || y1 < 0 || x2 > kWidth || y2 > kHeight || x2 <= x1 || y2 <= y1)
            throw std::runtime_error(table + ": a shadow's rectangle lies outside the texture: " + line);
        const bool disc = !f[0].empty() && (f[0].back() == 'c' || f[0].back() == 'C');
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++) {
                // -1..1 across the rectangle, the texel's centre.
                const double u = (x + 0.5 - x1) / (x2 - x1) * 2 - 1, v = (y + 0.5 - y1) / (y2 - y1) * 2 - 1;
                const double edge = disc ? std::sqrt(u * u + v * v) : std::max(std::fabs(u), std::fabs(v));
                const double strength = std::clamp((1.0 - edge) / kSoftEdge, 0.0, 1.0);
                image.pixels[size_t(y * kWidth + x)] = std::uint32_t(std::lround(kDarkest * strength)) << 24;
            }
    }
    write_file(out + "/TEXTURE/FAKESHADOW.TGA", tga_file(image, 32, false));
}

// The restaurants' floor and wall textures: two-colour checkers.
void sample_interior_textures(const std::string& path, const std::string& out) {
    constexpr int kEdge = 16, kSquare = 4;
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] != "texture" || w.size() != 8) throw std::runtime_error(where + ": texture <code> <r g b> <r g b>");
        std::uint32_t colours[2];
        for (int c = 0; c < 2; c++)
            colours[c] = 0xFF000000u | std::uint32_t(num(w, 2 + 3 * c, where)) << 16 |
                         std::uint32_t(num(w, 3 + 3 * c, where)) << 8 | std::uint32_t(num(w, 4 + 3 * c, where));
        Image image = solid_image(kEdge, kEdge, colours[0]);
        for (int y = 0; y < kEdge; y++)
            for (int x = 0; x < kEdge; x++)
                if ((x / kSquare + y / kSquare) % 2) image.pixels[size_t(y * kEdge + x)] = colours[1];
        write_file(out + "/TEXTURE/" + w[1] + ".TGA", tga_file(image, 24, false));
    });
}

}  // namespace

// A skinned mesh of boxes, each on its bone (all joints at the origin: the
// root, and the moving parts of an item's animations), for a model the game
// loads as an animated one. With `colour_textures` each colour of the boxes
// is a material of its own textured with that colour's solid texture, as
// the interior's static models are: their vertex colours take the floor's
// baked light.
SkinnedMesh rigid_skinned_mesh(const std::vector<Box>& boxes, int bones, bool colour_textures) {
    SkinnedMesh mesh;
    mesh.bones = bones;
    std::vector<Vec> colours;
    for (const Box& b : boxes)
        if (colour_textures && std::find(colours.begin(), colours.end(), b.rgb) == colours.end())
            colours.push_back(b.rgb);
    if (colours.empty()) colours.push_back(Vec{});
    Vec lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vec& colour : colours) {
        SkinnedMaterial mat;
        mat.texture = -1;
        if (colour_textures) {
            mat.texture = std::int32_t(mesh.textures.size());
            mesh.textures.push_back({colour_texture_name(colour), ""});
        }
        std::vector<std::uint16_t> tris;
        for (const Box& box : boxes) {
            if (colour_textures && box.rgb != colour) continue;
            Faces f = box_faces(box);
            const auto base = std::uint16_t(mat.vertices.size());
            for (size_t i = 0; i < f.positions.size(); i++) {
                SkinnedVertex v;
                v.rgb = {box.rgb[0] / 255.0f, box.rgb[1] / 255.0f, box.rgb[2] / 255.0f};
                v.influences = {SkinWeight{std::int32_t(box.bone), 1, f.positions[i], f.normals[i]}};
                mat.vertices.push_back(v);
                for (size_t k = 0; k < 3; k++) {
                    lo[k] = std::min(lo[k], f.positions[i][k]);
                    hi[k] = std::max(hi[k], f.positions[i][k]);
                }
            }
            for (std::uint16_t t : f.triangles) tris.push_back(std::uint16_t(base + t));
        }
        mat.triangles = tris;
        mat.strip = strip_of(tris);
        mesh.materials.push_back(mat);
    }
    float diameter = 0;
    for (size_t k = 0; k < 3; k++) diameter = std::max(diameter, hi[k] - lo[k]);
    mesh.sphere = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, diameter * 1.2f};
    return mesh;
}

// An item's animation: its moving parts (bones other than the root), each
// moved by an offset for the whole animation and shaken about it.
struct PartMotion {
    Vec move{}, shake{};
    float period = 0;  // ms of one shake, 0 none
};
struct ItemAnimation {
    std::string name;
    float length = 0;
    std::map<int, PartMotion> parts;
};

// The animation set of an animated item model, ANIM\<model>.AM2 and .AM3:
// its animations one after another on one time line, keys every 50 ms.
void write_item_animations(const std::string& out, const std::string& upper, const std::vector<std::string>& bones,
                           const std::vector<ItemAnimation>& animations, const std::string& bone_data) {
    constexpr float kStep = 50, kGap = 100;
    constexpr float kTurn = 6.2831853f;
    AnimationSource source;
    source.tracks.resize(bones.size());
    float start = 0;
    for (const ItemAnimation& a : animations) {
        source.animations.push_back({a.name, 1, start, start + a.length});
        for (float t = 0; t <= a.length + 0.5f; t += kStep)
            for (size_t b = 0; b < bones.size(); b++) {
                SourceKey k;
                k.time = start + t;
                if (auto p = a.parts.find(int(b)); p != a.parts.end()) {
                    const float wave = p->second.period > 0 ? std::sin(kTurn * t / p->second.period) : 0;
                    for (size_t c = 0; c < 3; c++) k.translation[c] = p->second.move[c] + p->second.shake[c] * wave;
                }
                source.tracks[b].push_back(k);
            }
        start += a.length + kGap;
    }
    write_file(out + "/ANIM/" + upper + ".AM2", write_animation_source(source));
    write_file(out + "/ANIM/" + upper + ".AM3", bone_data);
}

// The food-menu book's leaf (leaf.txt): a page of two faces on one bone
// hinged at the spine, written as an animated model under each record's
// name with the set of its two turns, ANIM\<name>.AM2: "pturnRL" (first)
// turns it from the right over to the left, "pturnLR" back. The face seen
// while it lies on the right is mapped left to right, the other face right
// to left, so that each shows its page the right way round once it lies on
// the left; the faces stand half a unit apart, each in front on its side.
void sample_page_leaf(const std::string& path, const std::string& out) {
    constexpr float kStep = 50, kGap = 100, kHalfGap = 0.5f;
    constexpr float kHalfTurn = float(M_PI);
    float width = 0, height = 0, length = 0;
    std::vector<std::pair<std::string, std::uint32_t>> faces;
    std::vector<std::string> models;
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] == "leaf") {
            width = num(w, 1, where);
            height = num(w, 2, where);
        } else if (w[0] == "turn") {
            length = num(w, 1, where);
        } else if (w[0] == "face") {
            faces.push_back({w.at(1), 0xFF000000u | std::uint32_t(num(w, 2, where)) << 16 |
                                          std::uint32_t(num(w, 3, where)) << 8 | std::uint32_t(num(w, 4, where))});
        } else if (w[0] == "model") {
            models.push_back(upper_case(w.at(1)));
        } else {
            throw std::runtime_error(where + ": unknown line");
        }
    });
    if (width <= 0 || height <= 0 || length < kStep || faces.size() != 2 || models.empty())
        throw std::runtime_error(path + ": a leaf needs its size, a turn of 50 ms or more, two faces and a model");

    SkinnedMesh mesh;
    mesh.bones = 2;
    for (size_t f = 0; f < 2; f++) {
        mesh.textures.push_back({faces[f].first, ""});
        // Face 0 looks towards -y (the viewer), face 1 towards +y.
        const float side = f == 0 ? -1.0f : 1.0f;
        SkinnedMaterial mat;
        mat.texture = std::int32_t(f);
        for (int corner = 0; corner < 4; corner++) {
            const float x = corner & 1 ? width : 0, z = corner & 2 ? -height : 0;
            SkinnedVertex v;
            const float u = x / width;
            v.uv = {f == 0 ? u : 1 - u, -z / height};
            v.influences = {SkinWeight{1, 1, {x, side * kHalfGap, z}, {0, side, 0}}};
            mat.vertices.push_back(v);
        }
        // Wound as the boxes' faces are, about the face's normal.
        mat.triangles =
            f == 0 ? std::vector<std::uint16_t>{0, 2, 1, 1, 2, 3} : std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3};
        mat.strip = strip_of(mat.triangles);
        mesh.materials.push_back(mat);
    }
    mesh.sphere = {width / 2, 0, -height / 2, 2 * std::max(width, height)};

    // Turns about the spine (z): the leaf's angle from the right, negative
    // so that it lifts towards the viewer.
    struct Turn {
        const char* name;
        float from, to;
    };
    const Turn turns[2] = {{"pturnRL", 0, -kHalfTurn}, {"pturnLR", -kHalfTurn, 0}};
    AnimationSource source;
    source.tracks.resize(2);
    float start = 0;
    for (const Turn& turn : turns) {
        source.animations.push_back({turn.name, 1, start, start + length});
        for (float t = 0; t <= length + 0.5f; t += kStep) {
            const float a = turn.from + (turn.to - turn.from) * std::min(t / length, 1.0f);
            SourceKey root;
            root.time = start + t;
            SourceKey leaf = root;
            leaf.rotation = {{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
            source.tracks[0].push_back(root);
            source.tracks[1].push_back(leaf);
        }
        start += length + kGap;
    }
    const std::string bone_data = write_bone_data({BoneEntry{0, "root", {1}}, BoneEntry{1, "leaf", {}}});
    const std::string anim = write_animation_source(source);
    for (const std::string& name : models) {
        write_file(out + "/MODEL/" + name + ".AM1", write_skinned_mesh(mesh));
        write_file(out + "/MODEL/" + name + ".AM3", bone_data);
        write_file(out + "/ANIM/" + name + ".AM2", anim);
        write_file(out + "/ANIM/" + name + ".AM3", bone_data);
    }
    for (const auto& [name, argb] : faces)
        write_file(out + "/TEXTURE/" + upper_case(name) + ".TGA", tga_file(solid_image(8, 8, argb), 24, false));
}

void sample_box_models(const std::string& path, const std::string& out) {
    // The folder of the models a restaurant's floors show (colour textures).
    static constexpr const char* kInteriorFolder = "MODEL/INTERIOR";
    std::string model, folder;
    bool skinned = false;
    std::vector<Box> boxes;
    // An animated model's bones after the root, and the bone boxes hang on.
    std::vector<std::string> bones{"root"};
    int bone = 0;
    std::vector<ItemAnimation> animations;
    std::map<int, std::string> textures;
    std::set<std::string> colour_files;
    constexpr int kTextureEdge = 8;
    auto picture = [&](const std::vector<std::string>& w, size_t at, const std::string& where) {
        const std::uint32_t argb = 0xFF000000u | std::uint32_t(num(w, at + 1, where)) << 16 |
                                   std::uint32_t(num(w, at + 2, where)) << 8 | std::uint32_t(num(w, at + 3, where));
        write_file(out + "/TEXTURE/" + w.at(at) + ".TGA",
                   tga_file(solid_image(kTextureEdge, kTextureEdge, argb), 24, false));
    };
    auto write = [&] {
        if (model.empty()) return;
        const std::string base = out + "/" + folder + "/" + upper_case(model);
        // A skinned model is there as an animated model too; without an
        // animation set of its name it loads as the static one.
        if (skinned) {
            std::vector<BoneEntry> entries{BoneEntry{0, "root", {}}};
            for (size_t b = 1; b < bones.size(); b++) {
                entries[0].children.push_back(std::int32_t(b));
                entries.push_back(BoneEntry{std::int32_t(b), bones[b], {}});
            }
            const std::string bone_data = write_bone_data(entries);
            const bool interior = folder.rfind(kInteriorFolder, 0) == 0;
            write_file(base + ".AM1", write_skinned_mesh(rigid_skinned_mesh(boxes, int(bones.size()), interior)));
            write_file(base + ".AM3", bone_data);
            if (!animations.empty()) write_item_animations(out, upper_case(model), bones, animations, bone_data);
            skinned = false;
        } else if (bones.size() > 1 || !animations.empty()) {
            throw std::runtime_error(path + ": " + model + " has bones or animations but is not skinned");
        }
        bones.resize(1);
        bone = 0;
        animations.clear();
        // A detail level only where it drops boxes: a model drawn the same
        // at every distance keeps one mesh (a traffic light's lamps are
        // coloured in the mesh its actor draws).
        const bool has_level = std::any_of(boxes.begin(), boxes.end(), [](const Box& b) { return b.level < 1; });
        const bool interior = folder.rfind(kInteriorFolder, 0) == 0;
        for (int level = 0; level <= (has_level ? 1 : 0); level++)
            write_file(base + (level ? "#2" : "") + ".SMO",
                       write_mesh_v500(box_mesh(boxes, level, textures, interior)));
        if (interior)
            for (const Box& b : boxes)
                if (!textures.count(b.material) && colour_files.insert(colour_texture_name(b.rgb)).second) {
                    const std::uint32_t argb = 0xFF000000u | std::uint32_t(b.rgb[0]) << 16 |
                                               std::uint32_t(b.rgb[1]) << 8 | std::uint32_t(b.rgb[2]);
                    write_file(out + "/TEXTURE/" + colour_texture_name(b.rgb) + ".TGA",
                               tga_file(solid_image(kTextureEdge, kTextureEdge, argb), 24, false));
                }
        boxes.clear();
        textures.clear();
    };
    for_each_line(path, [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] == "model") {
            write();
            model = w.at(1);
            folder = w.size() > 2 ? w[2] : "MODEL";
        } else if (w[0] == "box") {
            boxes.push_back(box_of(w, where));
            boxes.back().bone = bone;
        } else if (w[0] == "skinned") {
            skinned = true;
        } else if (w[0] == "bone") {
            bone = int(bones.size());
            bones.push_back(w.at(1));
        } else if (w[0] == "animation") {
            animations.push_back({w.at(1), num(w, 2, where), {}});
        } else if (w[0] == "move" || w[0] == "shake") {
            auto a = std::find_if(animations.begin(), animations.end(),
                                  [&](const ItemAnimation& x) { return x.name == w.at(1); });
            auto b = std::find(bones.begin() + 1, bones.end(), w.at(2));
            if (a == animations.end() || b == bones.end())
                throw std::runtime_error(where + ": unknown animation or bone");
            PartMotion& m = a->parts[int(b - bones.begin())];
            Vec& v = w[0] == "move" ? m.move : m.shake;
            for (size_t k = 0; k < 3; k++) v[k] = num(w, 3 + k, where);
            if (w[0] == "shake") m.period = num(w, 6, where);
        } else if (w[0] == "texture") {
            textures[int(num(w, 1, where))] = w.at(2);
            picture(w, 2, where);
        } else if (w[0] == "picture") {
            picture(w, 1, where);
        } else {
            throw std::runtime_error(where + ": unknown line");
        }
    });
    write();
}

void sample_box_model(const std::string& source, const std::string& out_file) {
    std::string model;
    write_file(out_file, write_mesh_v500(box_mesh(read_box_model(source, &model), 0)));
}

void sample_model_pack(const std::string& src, const std::string& out) {
    std::vector<std::string> sources;
    for (const auto& e : std::filesystem::directory_iterator(src + "/models/pack"))
        if (e.path().extension() == ".txt") sources.push_back(e.path().string());
    std::sort(sources.begin(), sources.end());
    std::vector<ResItem> records;
    for (const std::string& source : sources) {
        std::string model;
        const std::vector<Box> boxes = read_box_model(source, &model);
        records.push_back({upper_case(model) + ".SMO", write_mesh_v500(box_mesh(boxes, 0))});
    }
    write_res_lx(out + "/MODEL/PACKS/PROPS.RES", records);
}

void sample_models(const std::string& src, const std::string& out) {
    const std::string dir = src + "/models";
    const float person_scale = sample_person(dir + "/man.txt", out);
    sample_box_models(dir + "/chair.txt", out);
    // The room is built from boxes as the chair is.
    sample_box_models(dir + "/room.txt", out);
    sample_box_models(dir + "/roadside.txt", out);
    sample_box_models(dir + "/furniture.txt", out);
    sample_box_models(dir + "/dishes.txt", out);
    sample_box_models(dir + "/upgrades.txt", out);
    sample_box_models(dir + "/cars.txt", out);
    sample_box_models(dir + "/places.txt", out);
    sample_page_leaf(dir + "/leaf.txt", out);
    sample_sky(dir + "/sky.txt", out);
    sample_cel_ramp(dir + "/celshade.txt", out);
    sample_interior_textures(dir + "/interior_textures.txt", out);
    sample_fake_shadow(src + "/sets/STD/SHADOW.csv", out);
    sample_heads(out, person_scale);
    sample_sprite(dir + "/sign.spr", out, "SIGN");
    sample_model_pack(src, out);
}

}  // namespace datagen
