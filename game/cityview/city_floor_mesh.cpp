// The restaurant floor the city view shows, drawn cut open from its cell
// grid: the floor's tiles, each room's floor, the walls with their door and
// window openings and a translucent cap on the walls, and a reflection of
// the scene in polished floors. The meshes go into the floor and room groups
// the first time a frame finds the floor group without a mesh; a refresh
// drops them so that the next frame builds them again. When only the
// floor's lights change (the restaurant's light level, a lamp), the kept
// meshes are baked again in place instead: rebuilding would drop and take
// every array and the reflection's target for the same vertices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/texture_res.h"

namespace {

// Vertex kind 1: position, normal, colour, one texture coordinate pair.
struct FloorVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
    u32 colour;
    float u, v;
};
static_assert(sizeof(FloorVertex) == 36, "the vertex of kind 1");
constexpr u8 kVertexKind = 1;

constexpr float kCell = Floor::kCellSize;
constexpr float kStorey = Floor::kStoreyHeight;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kOpaqueBlack = 0xFF000000u;
// Walls are half see-through, so that the floor behind them shows.
constexpr u32 kWallColour = 0x88FFFFFFu;
// The cap on the walls: a brown, see-through lid with a graded colour.
constexpr u32 kCapVertexColour = 0x88776655u;
constexpr ColorBGRA kCapMaterialColour{0x55, 0x66, 0x77, 0x88};
constexpr u32 kCapShading = 0x20011;
// A lintel over doors and door frames.
constexpr float kLintelBottom = 128.0f;
// Plain wall faces are split this many times along their height.
constexpr i32 kWallSegments = 5;
// A room without walls pulls its floor's edge this far in.
constexpr float kOpenRoomInset = 3.2f;

constexpr i32 kStageModePlain = 14;
constexpr i32 kStageModeFaded = 10;
constexpr i32 kFadedShading = 0x20000;
constexpr i32 kBlendedPass = 2;
constexpr u32 kFirstStoreyFlag = 0x10;
constexpr i32 kReflectionShading = 0x36;
constexpr i32 kEdgeShading = 1;
// Reflectivity of a floor whose texture record is missing.
constexpr float kDefaultReflectivity = 0.1f;
// Reflection targets by detail 1, 2, 3.
constexpr i32 kReflectionSizes[] = {256, 512, 1024};

constexpr i32 kDirUp = 0, kDirRight = 2, kDirDown = 4, kDirLeft = 6;

bool is_wall(u8 type) {
    return (type >= Floor::WALL_CAN_SHARE && type <= Floor::WINDOW_RECT) || type == Floor::DOOR ||
           type == Floor::DOOR_FRAME || type == Floor::UNIT_ON_FRAME;
}

bool is_open_ground(u8 type) {
    return (type >= Floor::OPEN && type <= Floor::BLOCKED_ITEM) || type == Floor::STAIR || type == Floor::STAGE ||
           type == Floor::UNIT_ON_STAGE;
}

// Cells of types 4 to 10 and 12 carry the cap.
bool is_capped(u8 type) {
    return (type >= Floor::WALL_CAN_SHARE && type <= Floor::DOOR_FRAME) || type == Floor::UNIT_ON_FRAME;
}

void step_of(i32 direction, i32* dx, i32* dy) {
    *dx = direction == kDirRight ? 1 : (direction == kDirLeft ? -1 : 0);
    *dy = direction == kDirDown ? 1 : (direction == kDirUp ? -1 : 0);
}

const TextureInfo* texture_record(const TextureRes& table, i32 n) {
    return n >= 1 && n <= table.count ? table.get(n) : nullptr;
}

TextureBase* load_texture(const char* name) {
    return name && name[0] ? texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false) : nullptr;
}

// Appends a material with the texture (the material keeps a reference of
// its own); its index.
i32 add_material(Plane* mesh, TextureBase* texture, i32 stage_mode) {
    const i32 n = mesh->reserve_materials(1);
    Material& m = mesh->materials[n];
    m.stage_mode = stage_mode;
    m.set_texture(0, texture);
    if (texture) texture_manager.release(texture);
    return n;
}

FloorVertex* vertices(Plane* mesh) { return static_cast<FloorVertex*>(mesh->get_vertices(nullptr)); }

i32 put_vertex(Plane* mesh, float x, float y, float z, const D3DVECTOR& normal, u32 colour, float u, float v) {
    const i32 n = mesh->reserve_vertices(1, Plane::kVertexExtra);
    vertices(mesh)[n] = FloorVertex{{x, y, z}, normal, colour, u, v};
    return n;
}

// Two triangles over the corners a, b, c, d (a to b along the first axis, a
// to c along the second), facing the side of (b - a) x (c - a): upwards for
// corners laid out along +x and +y.
void put_quad_triangles(Plane* mesh, i32 material, i32 a, i32 b, i32 c, i32 d) {
    const i32 t = mesh->reserve_triangles(2, Plane::kTriangleExtra);
    mesh->set_triangle(t, material, u16(a), u16(b), u16(c));
    mesh->set_triangle(t + 1, material, u16(c), u16(b), u16(d));
}

constexpr D3DVECTOR kUp{0, 0, 1};

// A flat quad at height z over the corners, with texture coordinates by
// position and tile size.
void put_flat_quad(Plane* mesh, i32 material, float x1, float y1, float x2, float y2, float z, u32 colour, float tile_x,
                   float tile_y) {
    const i32 a = put_vertex(mesh, x1, y1, z, kUp, colour, x1 / kCell / tile_x, y1 / kCell / tile_y);
    const i32 b = put_vertex(mesh, x2, y1, z, kUp, colour, x2 / kCell / tile_x, y1 / kCell / tile_y);
    const i32 c = put_vertex(mesh, x1, y2, z, kUp, colour, x1 / kCell / tile_x, y2 / kCell / tile_y);
    const i32 d = put_vertex(mesh, x2, y2, z, kUp, colour, x2 / kCell / tile_x, y2 / kCell / tile_y);
    put_quad_triangles(mesh, material, a, b, c, d);
}

// A mesh for a group: reserved for `quads`, placed by the floor's matrix.
Plane* new_floor_mesh(SceneGroup* group, const Floor& floor, i32 quads) {
    Plane* mesh = mem_new<Plane>(kVertexKind, u8(0));
    mesh->alloc(0, 0, 0, 1);
    mesh->reserve_vertices(2 * quads, 0);
    mesh->reserve_triangles(quads, 0);
    mesh->vertex_count = 0;
    mesh->triangle_count = 0;
    mesh->nodes[0].set_local(&floor.transform);
    mesh->owner = group;
    mesh->set_stencil_mark(1);
    mesh->caster_level = 0;
    mesh->receiver_level = 10;
    const D3DVECTOR centre{(group->bounds.min.x + group->bounds.max.x) / 2,
                           (group->bounds.min.y + group->bounds.max.y) / 2,
                           (group->bounds.min.z + group->bounds.max.z) / 2};
    const float dx = group->bounds.max.x - centre.x, dy = group->bounds.max.y - centre.y,
                dz = group->bounds.max.z - centre.z;
    const Sphere sphere{centre, std::sqrt(dx * dx + dy * dy + dz * dz)};
    group->set_mesh(mesh, &sphere);
    return mesh;
}

bool is_open_room(const Room* room) { return room && room->room_type == Room::kWithoutWalls; }

// The two wall materials of one mesh and the texture they show.
struct WallLook {
    Plane* mesh;
    i32 first;
    i32 second;
    float tile;
};

class FloorMeshBuilder {
public:
    FloorMeshBuilder(CityView& view, Floor& floor) : view_(view), floor_(floor) {}

    void build() {
        floor_mesh_ = new_floor_mesh(floor_.floor_group, floor_, CityView::kFloorMeshQuads);
        for (i32 i = floor_.rooms.count; i >= 1; --i) {
            Room* room = room_at(i);
            if (room && !is_open_room(room) && room->group)
                new_floor_mesh(room->group, floor_, CityView::kRoomMeshQuads);
        }
        build_floor_grid();
        for (i32 i = floor_.rooms.count; i >= 1; --i)
            if (Room* room = room_at(i)) build_room_floor(*room);
        if (view_.wall_display != 0) {
            build_walls();
            build_wall_caps();
        }
        finish(floor_.floor_group);
        for (i32 i = 1; i <= floor_.rooms.count; ++i) {
            Room* room = room_at(i);
            if (room && !is_open_room(room)) finish(room->group);
        }
    }

private:
    Room* room_at(i32 i) const { return room_array.get(*static_cast<i16*>(floor_.rooms.get(i))); }

    Plane* mesh_of(const Room* room) const {
        return room && !is_open_room(room) && room->group && room->group->mesh ? room->group->mesh : floor_mesh_;
    }

    // The floor material: the texture, and its reflection when the detail
    // setting and the texture's reflectivity ask for one.
    i32 floor_material(Plane* mesh, SceneGroup* group, i32 texture_index) {
        const TextureInfo* info = texture_record(floor_texture_res, texture_index);
        const i32 m = add_material(mesh, load_texture(info ? info->code : nullptr), kStageModePlain);
        Material& material = mesh->materials[m];
        if (floor_.level == 1) material.flags |= kFirstStoreyFlag;
        const i32 detail = game_config.reflection_option;
        const float reflectivity = info ? float(info->value) / 100.0f : kDefaultReflectivity;
        if (detail < 1 || detail > 3 || !(reflectivity > 0.0f)) return m;
        if (!floor_.reflection_target) {
            TextureRenderTarget* target = texture_manager.create_render_target();
            const i32 size = kReflectionSizes[detail - 1];
            if (target->create(size, size, 1, 0)) {
                floor_.reflection_target = target;
            } else {
                texture_manager.release(target);
                return m;
            }
        }
        material.set_texture(1, floor_.reflection_target);
        const ColorBGRA white{0xFF, 0xFF, 0xFF, 0xFF};
        material.set_reflection(white, reflectivity);
        material.shade_mode = kReflectionShading;
        material.set_color(ColorBGRA{0xFF, 0xFF, 0xFF, u8(reflectivity * 255.0f)});
        bool listed = false;
        for (i32 i = 0; i < group->reflector_count(); ++i) listed |= group->get_reflector(i) == mesh;
        if (!listed) group->add_reflector(mesh);
        return m;
    }

    void build_floor_grid() {
        const i32 w = floor_.width, h = floor_.height;
        const TextureInfo* info = texture_record(floor_texture_res, floor_.floor_texture);
        const float tile_x = info && info->width > 0 ? float(info->width) : 1.0f;
        const float tile_y = info && info->height > 0 ? float(info->height) : 1.0f;
        const i32 m = floor_material(floor_mesh_, floor_.floor_group, floor_.floor_texture);
        const i32 first = floor_mesh_->vertex_count;
        for (i32 i = 0; i < (w + 1) * (h + 1); ++i) {
            const i32 col = i % (w + 1), row = i / (w + 1);
            put_vertex(floor_mesh_, kCell * float(col), kCell * float(row), 0.0f, kUp, kWhite, float(row) / tile_y,
                       float(col) / tile_x);
        }
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) {
                if (CityView::cell_floor_texture(floor_, x, y) == 0 || floor_.cell(x, y)->room_value != 0) continue;
                const i32 a = first + y * (w + 1) + x;
                put_quad_triangles(floor_mesh_, m, a, a + 1, a + w + 1, a + w + 2);
            }
    }

    void build_room_floor(Room& room) {
        Plane* mesh = mesh_of(&room);
        SceneGroup* group = is_open_room(&room) || !room.group ? floor_.floor_group : room.group;
        const TextureInfo* info = texture_record(floor_texture_res, room.floor_texture);
        const float tile_x = info && info->width > 0 ? float(info->width) : 1.0f;
        const float tile_y = info && info->height > 0 ? float(info->height) : 1.0f;
        const i32 m = floor_material(mesh, group, room.floor_texture);
        const i32 cx1 = room.x1 + 1, cy1 = room.y1 + 1, cx2 = room.x2, cy2 = room.y2;  // interior corners
        if (cx2 <= cx1 || cy2 <= cy1) return;
        const bool open = is_open_room(&room);
        const i32 cols = cx2 - cx1 + 1;
        const i32 first = mesh->vertex_count;
        for (i32 y = cy1; y <= cy2; ++y)
            for (i32 x = cx1; x <= cx2; ++x) {
                float px = kCell * float(x), py = kCell * float(y);
                if (open) {
                    px += x == cx1 ? kOpenRoomInset : (x == cx2 ? -kOpenRoomInset : 0.0f);
                    py += y == cy1 ? kOpenRoomInset : (y == cy2 ? -kOpenRoomInset : 0.0f);
                }
                put_vertex(mesh, px, py, 0.0f, kUp, kWhite, px / kCell / tile_x, py / kCell / tile_y);
            }
        for (i32 y = 0; y < cy2 - cy1; ++y)
            for (i32 x = 0; x < cols - 1; ++x) {
                const i32 a = first + y * cols + x;
                put_quad_triangles(mesh, m, a, a + 1, a + cols, a + cols + 1);
            }
        if (open) build_open_room_edges(mesh, room, cx1, cy1, cx2, cy2, tile_x, tile_y);
    }

    // The gap between a room's pulled-in floor and its cell boundary, closed
    // in black along each side.
    void build_open_room_edges(Plane* mesh, const Room& room, i32 cx1, i32 cy1, i32 cx2, i32 cy2, float tile_x,
                               float tile_y) {
        const TextureInfo* info = texture_record(floor_texture_res, room.floor_texture);
        const i32 m = add_material(mesh, load_texture(info ? info->code : nullptr), kStageModePlain);
        Material& material = mesh->materials[m];
        material.shade_mode = kEdgeShading;
        material.pass = kBlendedPass;
        const ColorBGRA black{0, 0, 0, 0xFF};
        material.set_diffuse(black);
        material.set_color(black);
        const float x1 = kCell * float(cx1), y1 = kCell * float(cy1), x2 = kCell * float(cx2), y2 = kCell * float(cy2);
        const float in = kOpenRoomInset;
        for (i32 x = cx1; x < cx2; ++x) {
            const float a = kCell * float(x), b = kCell * float(x + 1);
            put_flat_quad(mesh, m, a, y1, b, y1 + in, 0.0f, kOpaqueBlack, tile_x, tile_y);
            put_flat_quad(mesh, m, a, y2 - in, b, y2, 0.0f, kOpaqueBlack, tile_x, tile_y);
        }
        for (i32 y = cy1; y < cy2; ++y) {
            const float a = kCell * float(y), b = kCell * float(y + 1);
            put_flat_quad(mesh, m, x1, a, x1 + in, b, 0.0f, kOpaqueBlack, tile_x, tile_y);
            put_flat_quad(mesh, m, x2 - in, a, x2, b, 0.0f, kOpaqueBlack, tile_x, tile_y);
        }
    }

    WallLook wall_look(Plane* mesh, i32 texture_index) {
        const TextureInfo* info = texture_record(wall_texture_res, texture_index);
        TextureBase* first = load_texture(info ? info->code : nullptr);
        TextureBase* second = info ? load_texture(TextureInfo::side_texture_name(info)) : nullptr;
        if (!second && first) {
            second = first;
            texture_manager.add_ref(second);
        }
        const bool faded = view_.wall_display == 1;
        const i32 stage_mode = faded ? kStageModeFaded : kStageModePlain;
        WallLook look{mesh, add_material(mesh, first, stage_mode), add_material(mesh, second, stage_mode),
                      info && info->width > 0 ? float(info->width) : 1.0f};
        if (faded)
            for (i32 m : {look.first, look.second}) {
                mesh->materials[m].shade_mode = kFadedShading;
                mesh->materials[m].pass = kBlendedPass;
            }
        return look;
    }

    const WallLook* look_of(Plane* mesh) const {
        for (i32 i = 0; i < look_count_; ++i)
            if (looks_[i].mesh == mesh) return &looks_[i];
        return nullptr;
    }

    void build_walls() {
        look_count_ = 0;
        looks_[look_count_++] = wall_look(floor_mesh_, floor_.wall_texture);
        for (i32 i = 1; i <= floor_.rooms.count && look_count_ < kMaxLooks; ++i) {
            Room* room = room_at(i);
            if (room && !is_open_room(room) && room->group && room->group->mesh)
                looks_[look_count_++] = wall_look(room->group->mesh, room->wall_texture);
        }
        for (i32 direction : {kDirUp, kDirRight, kDirDown, kDirLeft}) build_wall_runs(direction);
    }

    void build_wall_runs(i32 direction) {
        const bool along_x = direction == kDirUp || direction == kDirDown;
        const i32 lines = along_x ? floor_.height : floor_.width;
        const i32 length = along_x ? floor_.width : floor_.height;
        for (i32 line = lines - 1; line >= 0; --line) {
            i32 run_end = -1, run_code = 0;
            u8 run_type = 0;
            for (i32 k = length - 1; k >= -1; --k) {
                i32 code = 0;
                u8 type = 0;
                if (k >= 0) {
                    const i32 x = along_x ? k : line, y = along_x ? line : k;
                    code = CityView::wall_face_code(floor_, x, y, direction);
                    type = floor_.cell(x, y)->type;
                }
                if (run_end >= 0 && (code != run_code || type != run_type)) {
                    emit_wall_run(direction, line, k + 1, run_end, run_code, run_type);
                    run_end = -1;
                }
                if (code != 0 && run_end < 0) {
                    run_end = k;
                    run_code = code;
                    run_type = type;
                }
            }
        }
    }

    // The sill and the opening of the window item standing on the cell: it
    // hangs at its mount height and its top height is the opening's top.
    bool window_at(i32 x, i32 y, float* sill, float* opening) const {
        for (i32 i = floor_.all_items.count; i >= 1; --i) {
            Item* item = floor_.get_item(i);
            if (!item || item->placement_code() != 'W' || x < item->x1 || x > item->x2 || y < item->y1 || y > item->y2)
                continue;
            const ItemInfo* info = item->get_info();
            if (!info) continue;
            *sill = float(info->mount_height);
            *opening = float(std::max(0, info->top_height - info->mount_height));
            return true;
        }
        return false;
    }

    // The face between cells first..last of the line and their neighbours in
    // the direction.
    void emit_wall_run(i32 direction, i32 line, i32 first, i32 last, i32 code, u8 type) {
        const bool along_x = direction == kDirUp || direction == kDirDown;
        i32 dx = 0, dy = 0;
        step_of(direction, &dx, &dy);
        const i32 cx = along_x ? first : line, cy = along_x ? line : first;
        Room* neighbour = room_array.get(floor_.get_room_at(cx + dx, cy + dy));
        const WallLook* look = look_of(mesh_of(neighbour));
        if (!look) look = &looks_[0];
        const i32 material = code == 2 ? look->second : look->first;
        // The edge between the run and its neighbours.
        const float edge = kCell * float(line + ((direction == kDirDown || direction == kDirRight) ? 1 : 0));
        const float a = kCell * float(first), b = kCell * float(last + 1);
        const D3DVECTOR normal{float(dx), float(dy), 0.0f};
        const float sign = (direction == kDirDown || direction == kDirLeft) ? -1.0f : 1.0f;
        auto part = [&](float bottom, float top, i32 segments) {
            const i32 base = look->mesh->vertex_count;
            for (i32 s = 0; s <= segments; ++s) {
                const float z = top - (top - bottom) * float(s) / float(segments);
                for (float along : {a, b}) {
                    const float x = along_x ? along : edge, y = along_x ? edge : along;
                    put_vertex(look->mesh, x, y, z, normal, kWallColour, sign * (along / kCell) / look->tile,
                               (kStorey - z) / kStorey);
                }
            }
            for (i32 s = 0; s < segments; ++s) {
                const i32 v = base + 2 * s;
                // The corners run along the wall and down: faces towards -y
                // and +x take them the other way round.
                if (direction == kDirUp || direction == kDirRight)
                    put_quad_triangles(look->mesh, material, v + 1, v, v + 3, v + 2);
                else
                    put_quad_triangles(look->mesh, material, v, v + 1, v + 2, v + 3);
            }
        };
        float sill = 0.0f, opening = 0.0f;
        if ((type == Floor::WINDOW_ARCH || type == Floor::WINDOW_RECT) && window_at(cx, cy, &sill, &opening)) {
            part(std::min(sill + opening, kStorey), kStorey, 1);
            if (sill > 0.0f) part(0.0f, sill, 1);
        } else if (type == Floor::DOOR || type == Floor::DOOR_FRAME || type == Floor::UNIT_ON_FRAME) {
            part(kLintelBottom, kStorey, 1);
        } else {
            part(0.0f, kStorey, kWallSegments);
        }
    }

    // The cells under the cap merged into rectangles: runs along each row,
    // joined with the equal run of the row below.
    void build_wall_caps() {
        Plane* mesh = floor_mesh_;
        const i32 m = add_material(mesh, nullptr, view_.wall_display == 1 ? kStageModeFaded : kStageModePlain);
        Material& material = mesh->materials[m];
        if (view_.wall_display == 1) material.pass = kBlendedPass;
        material.shade_mode = i32(kCapShading);
        material.set_color(kCapMaterialColour);
        const i32 w = floor_.width, h = floor_.height;
        claimed_.assign(size_t(w) * size_t(h), 0);
        for (i32 y = 0; y < h; ++y) {
            for (i32 x = 0; x < w;) {
                if (!capped_unclaimed(x, y)) {
                    ++x;
                    continue;
                }
                i32 x2 = x;
                while (x2 + 1 < w && capped_unclaimed(x2 + 1, y)) ++x2;
                i32 y2 = y;
                while (y2 + 1 < h && row_capped(x, x2, y2 + 1)) ++y2;
                for (i32 yy = y; yy <= y2; ++yy)
                    for (i32 xx = x; xx <= x2; ++xx) claimed_[size_t(yy * w + xx)] = 1;
                put_flat_quad(mesh, m, kCell * float(x), kCell * float(y), kCell * float(x2 + 1), kCell * float(y2 + 1),
                              kStorey, kCapVertexColour, 1.0f, 1.0f);
                x = x2 + 1;
            }
        }
    }

    bool capped_unclaimed(i32 x, i32 y) const {
        return is_capped(floor_.cell(x, y)->type) && !claimed_[size_t(y * floor_.width + x)];
    }
    // Cells x1..x2 of the row are capped and free, and the row's run ends
    // there too, so that the rectangle cuts no longer run in two.
    bool row_capped(i32 x1, i32 x2, i32 y) const {
        for (i32 x = x1; x <= x2; ++x)
            if (!capped_unclaimed(x, y)) return false;
        return !(x1 > 0 && capped_unclaimed(x1 - 1, y)) && !(x2 + 1 < floor_.width && capped_unclaimed(x2 + 1, y));
    }

    // The light of each group into its mesh's vertex colours: only the
    // lights marked for baking, over black.
    static void finish(SceneGroup* group) {
        if (!group || !group->mesh) return;
        Plane* mesh = group->mesh;
        if (mesh->shared) mesh->restore_arrays();
        mesh->invalidate(Plane::CHANGE_ALL);
        mesh->sort_triangles_by_material(1);
        bake(group);
    }

public:
    // The kept meshes of the floor and its walled rooms lit again over their
    // own vertices, as finish lights a new one: a mesh still sorted by
    // material keeps its arrays, so nothing is freed or taken.
    static void relight(const Floor& floor) {
        relight_mesh(floor.floor_group);
        for (i32 i = 1; i <= floor.rooms.count; ++i) {
            const Room* room = room_array.get(*static_cast<const i16*>(floor.rooms.get(i)));
            if (room && !is_open_room(room)) relight_mesh(room->group);
        }
    }

private:
    static void relight_mesh(SceneGroup* group) {
        if (!group || !group->mesh) return;
        Plane* mesh = group->mesh;
        if (mesh->shared) mesh->restore_arrays();
        // The bake picks each vertex's material from the sorted runs, so a
        // mesh that lost them is sorted again first (a sorted order sorts to
        // itself).
        const bool sortable = mesh->triangle_count > 1 && mesh->material_count > 1;
        if (sortable && (!mesh->material_ends || !mesh->material_vertex_ranges)) mesh->sort_triangles_by_material(1);
        bake(group);
    }

    static void bake(SceneGroup* group) {
        Plane* mesh = group->mesh;
        u8 saved[8] = {};
        const i32 n = std::min(group->num_lights, 8);
        for (i32 i = 0; i < n; ++i) {
            saved[i] = group->get_light(i)->on;
            if (!CityView::floor_light_baked(i)) group->get_light(i)->on = 0;
        }
        group->bake_lighting(mesh, ColorRGBA{0, 0, 0, 0xFF});
        for (i32 i = 0; i < n; ++i) group->get_light(i)->on = saved[i];
        mesh->invalidate(Plane::CHANGE_VERTICES);
    }

    static constexpr i32 kMaxLooks = 64;
    CityView& view_;
    Floor& floor_;
    Plane* floor_mesh_ = nullptr;
    WallLook looks_[kMaxLooks] = {};
    i32 look_count_ = 0;
    // Cap cells already under a rectangle, row after row.
    std::vector<u8> claimed_;
};

}  // namespace

i32 CityView::cell_floor_texture(const Floor& floor, i32 x, i32 y) {
    const u8 type = floor.cell_type(x, y);
    if (type == Floor::AIR || type == Floor::LOBBY_DOOR || type >= Floor::kCellTypeCount) return 0;
    if (type == Floor::STAIR && floor.level > 1) return 0;
    if (const Room* room = room_array.get(floor.get_room_at(x, y))) return room->floor_texture;
    return floor.floor_texture;
}

i32 CityView::wall_face_code(const Floor& floor, i32 x, i32 y, i32 direction) {
    if (!floor.in_grid(x, y) || !is_wall(floor.cell(x, y)->type)) return 0;
    i32 dx = 0, dy = 0;
    step_of(direction, &dx, &dy);
    const i32 nx = x + dx, ny = y + dy;
    if (!floor.in_grid(nx, ny) || !is_open_ground(floor.cell(nx, ny)->type)) return 0;
    const Room* room = room_array.get(floor.get_room_at(nx, ny));
    if (room && !is_open_room(room)) return 1;
    const i32 along = (direction == kDirUp || direction == kDirDown) ? x : y;
    return along % 4 >= 2 ? 1 : 2;
}

void CityView::build_floor_meshes() {
    Floor* floor = shown_floor();
    if (!floor || !floor->floor_group) return;
    if (floor->floor_group->mesh) {
        if (floor_lights_stale) FloorMeshBuilder::relight(*floor);
    } else if (floor->cells) {
        FloorMeshBuilder(*this, *floor).build();
    } else {
        return;
    }
    floor_lights_stale = 0;
}
