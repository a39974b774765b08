// Fake shadows: at the lowest shadow setting no shadow maps are drawn, and
// each person, piece of furniture and decor of a place that was in the last
// drawn frame gets a flat quad of the shadow texture under it instead. The
// quads are laid into the scene's fake-shadow mesh every frame as the view
// brings its actors up to date; the mesh keeps its arrays and changes only
// where a quad differs from the last frame's (an item moved, turned or
// faded, another model, the texture come in), so a still room's shadows
// cost no change of the mesh and a steady frame allocates nothing.
#include <cstring>

#include "engine/app/config.h"
#include "engine/model/actor.h"
#include "game/cityview/base_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/res/shadow_res.h"
#include "game/units/unit.h"

namespace {

// The shadow material's first stage setting.
constexpr u32 kFakeShadowStage = 0x20002;
constexpr u32 kWhite = 0x00FFFFFFu;
constexpr float kCell = 16.0f;
// A person's shadow: the round record, over its 2 x 2 footprint, a unit up.
constexpr const char* kPersonShadow = "128x128c";
constexpr float kFootprint = 32.0f;
constexpr float kPersonShadowRise = 1.0f;
// An item's shadow lies this far above the height it is mounted at.
constexpr float kItemShadowRise = 2.0f;

// An item's quad is worked out from these alone (and the floor's matrix,
// told by the number its bits go by), so two equal keys lay equal quads.
// Compared whole as a ShadowLayKey: every byte is set.
struct ItemShadowKey {
    u64 floor_bits;
    i16 record;
    i16 x1, y1;
    i16 width, depth;  // the footprint as the item is turned
    i16 mount_height;
    u8 margin_x, margin_y;
    u8 alpha;
    u8 spare;
};
static_assert(sizeof(ItemShadowKey) == sizeof(ShadowLayKey), "an item's key fills a caller key with no padding");

// The floors' matrices the keys name, each set of bits by a number of its
// own (never given again: a 64-bit count does not wrap). Two floors are
// laid in a frame at most (the shown one and the stairs below it).
struct FloorBits {
    D3DMATRIX bits;
    u64 number;
};
FloorBits floor_bits[2];
u64 floor_bits_given = 0;
i32 floor_bits_next = 0;

u64 floor_bits_number(const D3DMATRIX& m) {
    for (const FloorBits& f : floor_bits)
        if (f.number && std::memcmp(&f.bits, &m, sizeof m) == 0) return f.number;
    FloorBits& f = floor_bits[floor_bits_next];
    floor_bits_next ^= 1;
    f.bits = m;
    f.number = ++floor_bits_given;
    return f.number;
}

}  // namespace

bool BaseView::fake_shadows_on() { return game_config.shadow_detail_threshold == 0; }

void BaseView::begin_fake_shadows() {
    shadow_scene = scene();
    shadow_res.begin_fake_shadows(shadow_scene);
}

void BaseView::end_fake_shadows() {
    shadow_res.end_fake_shadows(scene());
    shadow_scene = nullptr;
}

void BaseView::add_fake_shadow(i16 record, const D3DMATRIX* floor_matrix, D3DVECTOR a, D3DVECTOR b, u32 colour,
                               const ShadowLayKey* caller_key) {
    // The frame being laid keeps the scene it began with: finding it again
    // for every quad cost more than laying a kept one.
    Scene* s = shadow_scene ? shadow_scene : scene();
    // A type with no shadow record (0) lays none.
    if (!s || record < 1 || record > shadow_res.count) return;
    shadow_res.lay_fake_shadow(s, record, floor_matrix, a, b, colour, kFakeShadowStage, caller_key);
}

void BaseView::add_item_fake_shadow(const Item& item, const ItemInfo& info, const Actor& actor) {
    if (!info.shadow || !actor.drawn || !fake_shadows_on()) return;
    const Floor* floor = floor_array.get(item.floor);
    if (!floor) return;
    const i32 mx = info.shadow_value1, my = info.shadow_value2;
    const i32 width = info.get_width(item.direction), depth = info.get_depth(item.direction);
    // A still item lays the quad its place kept, told by its key: the
    // corners are not worked out nor compared again.
    const ItemShadowKey item_key{floor_bits_number(floor->transform),
                                 info.shadow,
                                 item.x1,
                                 item.y1,
                                 i16(width),
                                 i16(depth),
                                 info.mount_height,
                                 info.shadow_value1,
                                 info.shadow_value2,
                                 item.alpha,
                                 0};
    ShadowLayKey key;
    std::memcpy(&key, &item_key, sizeof key);
    if (shadow_scene && shadow_res.lay_again(shadow_scene, key)) return;
    const float x = float(item.x1 - mx) * kCell, y = float(item.y1 - my) * kCell;
    const float w = float(width + 2 * mx) * kCell;
    const float d = float(depth + 2 * my) * kCell;
    const float z = float(info.mount_height) + kItemShadowRise;
    add_fake_shadow(info.shadow, &floor->transform, D3DVECTOR{x, y, z}, D3DVECTOR{x + w, y + d, z},
                    u32(item.alpha) << 24 | kWhite, &key);
}

void BaseView::add_unit_fake_shadow(const Unit& unit, const Actor& body, const Floor& floor) {
    if (!fake_shadows_on() || !body.drawn) return;
    const float z = unit.pos_z + kPersonShadowRise;
    add_fake_shadow(shadow_res.find_kept(kPersonShadow), &floor.transform, D3DVECTOR{unit.pos_x, unit.pos_y, z},
                    D3DVECTOR{unit.pos_x + kFootprint, unit.pos_y + kFootprint, z}, 0xFF000000u | kWhite);
}
