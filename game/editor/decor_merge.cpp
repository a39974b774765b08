// Merging the marked decors into one model: their meshes, in world space,
// become one static model file whose origin is the corner of their box,
// and one decor of that model takes their place. The file is written
// whole before any decor goes, so a failed write loses nothing.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/file_replace.h"
#include "engine/base/misc.h"
#include "engine/device/texture.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "game/city/city.h"
#include "game/city/decor.h"
#include "game/cityview/city_view.h"
#include "game/editor/city_edit.h"
#include "game/editor/decor_merge.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "platform/d3dx9math.h"
#include "platform/msgbox.h"

namespace {

// The static model layout the model loader reads: version 50, materials
// each with their triangles and vertices, then the texture names.
constexpr i32 kModelVersion = 50;
// Bound of the search for a free automatic name. The numbers run from 0 to 9999999, the largest
// that fits the seven digits of %07d, so the automatic names have one length.
constexpr i32 kAutomaticNames = 10000000;
// The letter s after %07d is literal text: number 12 gives 0000012s.SMO.
constexpr const char* kAutomaticFormat = "MODEL\\EXTERIOR\\DECOR\\%07ds.SMO";
constexpr float kByteToUnit = 1.0f / 255.0f;
// The vertex kind whose vertices the merge copies.
constexpr u8 kPlainVertexKind = 1;

// MergedModel::append reads the mesh's vertex data straight through this struct, so the order and
// size of its fields must match the buffer. The colour keeps its place in the layout but is not
// carried into the merged model.
struct PlainVertex {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
};
static_assert(sizeof(PlainVertex) == 36, "the kind-1 vertex is 36 bytes");

char merge_folder[DecorInfo::kFolderSize];

// The put_ helpers append a value's raw bytes with no padding between them, so the order of the
// calls is the layout of the file.
void put_i32(std::string& out, i32 v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void put_u16(std::string& out, u16 v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void put_f32(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
// Components are scaled from 0..255 to 0..1 and written red, green, blue, whatever order the
// struct holds them in; 51 becomes 0.2. Alpha is not written.
void put_rgb(std::string& out, ColorBGRA c) {
    put_f32(out, c.r * kByteToUnit);
    put_f32(out, c.g * kByteToUnit);
    put_f32(out, c.b * kByteToUnit);
}

const char* texture_name(const Material& m) { return m.textures[0] ? m.textures[0]->name : ""; }

}  // namespace

bool MergedModel::append(const Plane& mesh, const D3DMATRIX& world) {
    if (mesh.kind != kPlainVertexKind || !mesh.vertices[0]) return false;
    // The arrays are shared by the appended meshes, so a mesh's own indices are shifted by the
    // counts held before it came. With 100 vertices and 2 materials present, its vertex 5 becomes
    // 105 and its material 1 becomes 3. Both counts must be read before anything is pushed.
    const i32 first_vertex = i32(vertices.size());
    const i32 first_material = i32(materials.size());
    for (i32 i = 0; i < mesh.material_count; ++i) materials.push_back(mesh.materials[i]);
    const auto* in = static_cast<const PlainVertex*>(mesh.vertices[0]);
    for (i32 i = 0; i < mesh.vertex_count; ++i) {
        Vertex out;
        const D3DVECTOR p = {in[i].x, in[i].y, in[i].z}, n = {in[i].nx, in[i].ny, in[i].nz};
        D3DXVec3TransformCoord(&out.position, &p, &world);
        // This transform leaves out the matrix's translation, as a direction needs. A scale in the
        // matrix can still change the length, hence the normalising after it.
        D3DXVec3TransformNormal(&out.normal, &n, &world);
        D3DXVec3Normalize(&out.normal, &out.normal);
        out.u = in[i].u;
        out.v = in[i].v;
        vertices.push_back(out);
    }
    for (i32 t = 0; t < mesh.triangle_count; ++t)
        triangles.push_back({{u16(first_vertex + mesh.indices[3 * t]), u16(first_vertex + mesh.indices[3 * t + 1]),
                              u16(first_vertex + mesh.indices[3 * t + 2])},
                             u16(first_material + mesh.triangle_materials[t])});
    return true;
}

void MergedModel::join_equal_materials() {
    // The first match from index 0 wins, so triangles land on the lowest equal material: if 0, 2
    // and 5 are equal, 2 and 5 both become 0. Replaced materials stay in the array, which keeps
    // the other indices valid; model_file leaves them out because no triangle names them.
    for (size_t i = 1; i < materials.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (!std::memcmp(&materials[i], &materials[j], sizeof(Material))) {
                for (Triangle& t : triangles)
                    if (t.material == i) t.material = u16(j);
                break;
            }
    // model_file needs the triangles of a material to lie in one run. The stable sort also keeps
    // their order of appending within the run.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
}

D3DVECTOR MergedModel::lowest_corner() const {
    // Starting from a real vertex and not from zero gives the true corner of a model that lies
    // wholly at positive coordinates.
    D3DVECTOR low = vertices.empty() ? D3DVECTOR{0, 0, 0} : vertices[0].position;
    for (const Vertex& v : vertices) {
        low.x = std::min(low.x, v.position.x);
        low.y = std::min(low.y, v.position.y);
        low.z = std::min(low.z, v.position.z);
    }
    return low;
}

std::string MergedModel::model_file(const D3DVECTOR& origin) const {
    // Only materials that keep triangles are written; each takes its own
    // copy of the vertices its triangles use.
    std::vector<size_t> used;
    // Looks at the last entry alone, so it relies on the order join_equal_materials leaves:
    // triangle materials 0, 0, 2, 2 give {0, 2}, while 0, 2, 0 would list 0 twice.
    for (const Triangle& t : triangles)
        if (used.empty() || used.back() != t.material) used.push_back(t.material);
    std::vector<std::string> textures;
    for (size_t m : used) {
        const std::string name = texture_name(materials[m]);
        if (!name.empty() && std::find(textures.begin(), textures.end(), name) == textures.end())
            textures.push_back(name);
    }
    std::string out;
    put_i32(out, kModelVersion);
    put_i32(out, i32(used.size()));
    put_i32(out, i32(textures.size()));
    put_i32(out, 0);  // no detail levels
    // Runs on across the materials without a reset: each one starts where the run before it ended,
    // which works because `used` follows the triangles' order.
    size_t t = 0;
    for (size_t m : used) {
        // `local` maps a shared vertex to its place in this material's list, -1 while unseen, and
        // `order` maps back. Corners 7, 9, 7 are written as 0, 1, 0 with order {7, 9}.
        std::vector<i32> local(vertices.size(), -1);
        std::vector<size_t> order;
        std::string corners;
        size_t count = 0;
        for (; t < triangles.size() && triangles[t].material == m; ++t, ++count)
            for (u16 c : triangles[t].corners) {
                if (local[c] < 0) {
                    local[c] = i32(order.size());
                    order.push_back(c);
                }
                put_u16(corners, u16(local[c]));
            }
        const Material& mat = materials[m];
        // The counts precede the data in the file but are known only after the run has been
        // walked, which is why the corners were gathered in a string of their own.
        put_i32(out, i32(count));
        put_i32(out, i32(order.size()));
        put_rgb(out, mat.ambient);
        put_rgb(out, mat.diffuse);
        put_rgb(out, mat.specular);
        const std::string name = texture_name(mat);
        const auto at = std::find(textures.begin(), textures.end(), name);
        put_i32(out, name.empty() ? -1 : i32(at - textures.begin()));
        out += corners;
        for (size_t v : order) {
            const Vertex& x = vertices[v];
            for (float f : {x.normal.x, x.normal.y, x.normal.z, x.position.x - origin.x, x.position.y - origin.y,
                            x.position.z - origin.z, x.u, x.v})
                put_f32(out, f);
        }
    }
    for (const std::string& name : textures) {
        // The field has a fixed size and starts zeroed: a longer name is cut to leave room for the
        // ending zero, and the space after a shorter one goes out as zeros.
        char field[kMeshTextureName] = {};
        std::snprintf(field, sizeof field, "%s", name.c_str());
        out.append(field, sizeof field);
        put_i32(out, 0);  // nothing embedded: the texture loads by name
    }
    return out;
}

bool write_merged_model(const char* path, const std::string& bytes) {
    FileReplace out;
    if (!out.prepare(path) || !out.file.try_create(out.temp_path(), false)) return false;
    if (!out.file.write(bytes.data(), i32(bytes.size()))) return false;
    return out.commit();
}

namespace {

// The decor's place in the world as its actor stands: scale, turn, move.
D3DMATRIX decor_world(const Actor& actor) {
    D3DMATRIX world = actor.node->local;
    // Direct3D multiplies row vectors, so the left factor acts first: scale, then the node's turn
    // and move. Without a scale node the node's matrix serves alone.
    if (actor.scale_node) D3DXMatrixMultiply(&world, &actor.scale_node->local, &actor.node->local);
    return world;
}

// The folder and name of the type a model path under the decor folder
// names; false for a path outside it.
bool decor_type_of(const char* path, std::string* folder, std::string* name) {
    // The search runs on an upper-case copy, and the folder and name handed back are cut from that
    // copy, so they are upper case too.
    std::string upper = path;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = upper.find(DecorInfo::kDefaultFolder);
    if (at == std::string::npos) return false;
    const size_t slash = upper.rfind('\\');
    *folder = upper.substr(0, slash + 1);
    // A file part 0000012S.SMO gives the name 0000012S, while the folder keeps its closing
    // backslash. Without a dot the whole file part is the name.
    std::string file = upper.substr(slash + 1);
    *name = file.substr(0, file.rfind('.'));
    return !name->empty();
}

}  // namespace

void city_edit_merge_decors(EditMenuItem* item) {
    // The value packs two choices: up to 2 is the city and above it the place, while even picks an
    // automatic name and odd asks for one. Hence 0 and 1 for the city, 4 and 3 for the place.
    const i32 target = item->value <= 2 ? 0 : 1;
    char path[File::kMaxPath + 1] = {};
    if (item->value % 2 == 0) {
        // Takes the lowest number whose file does not exist: with 0 and 1 taken, n stops at 2.
        // When all are taken the merge ends without a change.
        i32 n = 0;
        for (; n < kAutomaticNames; ++n) {
            std::snprintf(path, sizeof path, kAutomaticFormat, n);
            if (!misc.file_exists(path)) break;
        }
        if (n == kAutomaticNames) return;
    } else {
        if (!merge_folder[0]) std::snprintf(merge_folder, sizeof merge_folder, "%s", DecorInfo::kDefaultFolder);
        if (!editor_host().save_file({.filter_text = "SMO (*.SMO)",
                                      .pattern = "*.SMO",
                                      .folder = merge_folder,
                                      .title = "(^_^) Save models as SMO (^_^)",
                                      .default_extension = "SMO"},
                                     path))
            return;
    }
    std::vector<Decor*> merged;
    MergedModel model;
    for_target_decors(target, [&](Decor& d) {
        // A decor that is unmarked or has no actor or mesh is passed over silently; a mesh that
        // append refuses is reported. Neither kind enters `merged`, so the deletion below spares
        // them.
        Actor* actor = d.marker ? CityView::world_actor(d.actor_index) : nullptr;
        if (!actor || !actor->mesh) return;
        if (!model.append(*actor->mesh, decor_world(*actor))) {
            char text[EditorHost::kStatusSize + DecorInfo::kFolderSize];
            std::snprintf(text, sizeof text, "ActorDef of Decor not using Vertex3d, skipping...\n\n[%s%s]",
                          d.info ? d.info->folder : "", d.info ? d.info->name : "");
            plat::message_box(plat::main_window(), text, "Editor", plat::MB_OK | plat::MB_ICONINFORMATION);
            return;
        }
        merged.push_back(&d);
    });
    // With fewer than two usable decors the merge ends here, before a file is written or a decor
    // deleted.
    if (merged.size() < 2 || model.vertices.empty() || model.triangles.empty()) return;
    model.join_equal_materials();
    // Serves twice, as the origin taken off the file's positions and as the new decor's position.
    // The two must agree, or the merged model would stand away from where its parts stood.
    const D3DVECTOR origin = model.lowest_corner();
    if (!write_merged_model(path, model.model_file(origin))) {
        error.message("Error writing file: \"%s\"", path);
        return;
    }
    editor_report("File %s saved", path);
    for (Decor* d : merged) delete_decor(*d);
    std::string folder, name;
    if (!decor_type_of(path, &folder, &name)) {
        // Without the decor folder in its path the model names no decor type.
        editor_report("File %s saved outside %s: no decor was made of it.", path, DecorInfo::kDefaultFolder);
        return;
    }
    DecorInfo* type = decor_info_array.find(name.c_str(), folder.c_str());
    if (!type) type = decor_info_array.find_or_load(name.c_str(), folder.c_str(), 1);
    if (!type) type = decor_info_array.find_or_load(name.c_str(), "", 1);
    if (!type) return;
    City* city = target == 0 ? city_view.current_city() : nullptr;
    Place* place = target != 0 ? place_view.get_current_place() : nullptr;
    if (!city && !place) return;
    Decor* fresh = decor_array.get(decor_array.add(city ? city->id : 0, place ? i16(place->id) : 0, type));
    if (!fresh) return;
    fresh->set_position(origin.x, origin.y, origin.z);
    // The marker is what the merge tests, so the new decor can go straight into a further merge.
    fresh->marker = 1;
    if (city) city_view.apply_decor_appearance(fresh);
}
