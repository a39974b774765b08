// The exterior upgrade panel's two 3D views: the building as it would stand
// after the purchase (installed and chosen upgrades at their storeys'
// heights, with its lobby door), from which the predicted view rating is
// taken, and the last clicked upgrade alone, turning.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/colour.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier_array.h"
#include "game/interior/item.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/item_res.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/business/upgrade_exterior_panel.h"

namespace {

constexpr float kFullRating = 100.0f;
constexpr float kCellUnits = 16.0f;  // world units per floor cell; 16 floor cells per city cell
constexpr u32 kWhite = 0xFFFFFFFFu;
// Sine times span plus mid keeps the blend between 0.25 and 1.0, so a pulsing colour runs from a
// quarter of the way to white up to full white. At rate 0.005 one full beat takes about 1257 units
// of the clock passed to pulse().
constexpr float kPulseRate = 0.005f, kPulseSpan = 0.375f, kPulseMid = 0.625f;
constexpr ModelPreview::Fit kBuildingFit{.start = 3500.0f, .base = 170.0f, .ratio = 0.95f, .closest = 20.0f};
constexpr ModelPreview::Fit kItemFit{.start = 1750.0f, .base = 164.0f, .ratio = 0.8f, .closest = 5.0f};
// The connecting lines start just inside the left edge of kItemView (x 450, y 85 to 248), so these
// must move along with that view.
constexpr i32 kLineX = 452, kLineTop = 89, kLineBottom = 247;
// Vertex layouts by size with where their colour lies.
constexpr struct { i32 size, colour_at; } kVertexColours[] = {{36, 24}, {68, 24}, {24, 12}, {72, 24}, {20, 16}};

// Upgrade numbers run from 1 to count. Each leads to an entry in firm_upgrade_array, and it is
// that entry which names the item; empty entries are passed over.
bool on_building(const Firm& f, i32 item) {
    for (i32 n = f.upgrades.count; n >= 1; --n) {
        const FirmUpgradeEntry* e = firm_upgrade_array.get(f.get_upgrade_item(n));
        if (e && e->upgrade == item) return true;
    }
    return false;
}

// A fit whose base follows the display's scale of the virtual screen.
ModelPreview::Fit fit_on_display(ModelPreview::Fit fit, float size) {
    // The fit came in by value, so the shared constants keep their virtual-screen numbers and can
    // be scaled afresh on each rebuild.
    fit.size = size;
    fit.base = float(wizard_x(i32(fit.base)));
    return fit;
}

// Lit without highlights. The models keep their own colours: a white
// material ambient would take the place of their vertex colours.
void flat_light(Plane* mesh) {
    if (!mesh) return;
    for (i32 m = 0; m < mesh->material_count; ++m) mesh->materials[m].set_specular(ColorBGRA{0, 0, 0, 0}, 0.0f);
}

}  // namespace

// Turns a level into a 1-based slot in g, then into a height: slot 3 gives (3 - 1) * 160 = 320. A
// one-storey building has its roof in slot 2, at 160. A level that fits no case leaves g alone, so
// the item stands at the height of the previous one; the caller must therefore start g at 1 and
// keep it between calls.
float UpgradeExteriorPanel::level_height(i32 level, bool one_storey, i32* g) {
    if (one_storey) {
        if (level == UPGRADE_GROUND) *g = 1;
        if (level == UPGRADE_ROOF) *g = 2;
    } else if (level >= UPGRADE_GROUND && level <= UPGRADE_ROOF) {
        *g = level;
    }
    return float(*g - 1) * kStoreyHeight;
}

// The count and door pointer are dropped together with the scene they describe. actor_items needs
// no wiping, because only its first upgrade_actor_count entries are read.
void UpgradeExteriorPanel::reset_building_scene() {
    upgrade_actor_count = 0;
    door_actor = nullptr;
    building_preview.reset();
}

void UpgradeExteriorPanel::reset_item_scene() {
    item_actor = nullptr;
    item_preview.reset();
}

// The count has to fall to zero here, since pulse() and disp_overlay() use it to index the
// preview's actors.
void UpgradeExteriorPanel::clear_building_preview() {
    building_preview.clear();
    upgrade_actor_count = 0;
    door_actor = nullptr;
}

void UpgradeExteriorPanel::clear_item_preview() {
    item_preview.clear();
    item_actor = nullptr;
}

// Rebuilds the scene from nothing: upgrades first, then the door, then centring, rating and camera
// fit. The order matters, as actor_items[i] must describe shown[i]. With no restaurant or building
// record the scene stays empty and the predicted rating keeps its last value.
void UpgradeExteriorPanel::build_building_preview() {
    reset_building_scene();
    Firm* f = chosen_firm();
    const BuildingRecord* b = f ? building_res.get(f->building_record) : nullptr;
    if (!f || !b) return;
    const i32 w = b->footprint_width, d = b->footprint_height;
    const bool one = f->storeys == 1;
    Box3 overall{};
    bool any = false;
    float score = 0.0f;
    i32 g = 1;
    // Held means chosen or already installed according to the panel's rows; a row merely on offer
    // does not count.
    auto held = [this](i32 item) {
        for (i32 n = 1; n <= row_count; ++n)
            if (rows[n - 1].item == item && rows[n - 1].state != OFFERED) return true;
        return false;
    };
    for (i32 id = 1; id <= firm_upgrade_item_res.count; ++id) {
        FirmUpgradeItemInfo& u = *firm_upgrade_item_res.get(id);
        if (u.building_code1 != w || u.building_code2 != d || u.firm_type != f->firm_type ||
            (one && u.storey_kind == UPGRADE_FIRST_FLOOR))
            continue;
        // Left out when a held item replaces it.
        bool replaced = false;
        for (i32 other = 1; other <= firm_upgrade_item_res.count && !replaced; ++other)
            replaced = firm_upgrade_item_res.get(other)->replaced == id && held(other);
        // An item shows if a row holds it or the firm's own list has it, unless a held item
        // replaces it. If 7 is installed and the chosen 9 replaces 7, only 9 is shown and scored.
        if (replaced || !(held(id) || on_building(*f, id))) continue;
        if (upgrade_actor_count >= ModelPreview::kMaxActors - 1) break;  // one place kept for the door
        const float z = level_height(u.storey_kind, one, &g);
        // Scored before the actor is made, so an item whose actor cannot be created still counts
        // towards the rating.
        score += float(u.score);
        ActorDef* model = u.get_model();
        Actor* actor = building_preview.add_model(model, 0.0f, 0.0f, z);
        if (!actor) continue;
        actor_items[upgrade_actor_count++] = i16(id);
        flat_light(actor->mesh);
        if (model && model->model) {
            // A copy, so that raising it to the storey's height leaves the model's own box
            // unchanged.
            Box3 box = model->model->box;
            box.min.z += z;
            box.max.z += z;
            if (any)
                overall.merge(&box);
            else
                overall = box;
            any = true;
        }
    }
    // The lobby door stands where it stands in the restaurant.
    Item* door = f->lobby_door_id ? item_array.get(f->lobby_door_id) : nullptr;
    ItemInfo* info = door ? door->get_info() : nullptr;
    if (info && info->get_model()) {
        const i32 dir = door->direction;
        // Floor cells are measured from the building's corner and the scene from its middle. For a
        // footprint 2 wide, a door at x1 = 10 that is 2 cells wide lands at (10 - 16) * 16 + 16 =
        // -80.
        const float x = float(door->x1 - (16 * w) / 2) * kCellUnits + float((16 * info->get_width(dir)) / 2);
        const float y = float(door->y1 - (16 * d) / 2) * kCellUnits + float((16 * info->get_depth(dir)) / 2);
        // Added after the upgrades and left out of upgrade_actor_count, so it never pulses. Its
        // size does not enter the overall box either.
        door_actor = building_preview.add(info, x, y, 0.0f, dir);
        if (door_actor) flat_light(door_actor->mesh);
    }
    // Centred on the box of the upgrades.
    D3DVECTOR centre{0.0f, 0.0f, 0.0f};
    if (any) overall.center(&centre);
    // The door is shifted by the same amount, which keeps it in place relative to the upgrades.
    for (i32 i = 0; i < building_preview.count; ++i) {
        Actor* a = building_preview.shown[i];
        if (!a) continue;
        const D3DVECTOR p = a->get_position();
        a->set_position_xyz(p.x - centre.x, p.y - centre.y, p.z - centre.z);
    }
    const float dx = overall.max.x - overall.min.x, dy = overall.max.y - overall.min.y,
                dz = overall.max.z - overall.min.z;
    // Half the box's diagonal, the radius that holds it at any angle as it turns: 320 by 320 by
    // 160 gives 480 / 2 = 240.
    const float r = any ? std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f : 0.0f;
    // The view rating the building would reach, as the restaurant's own.
    const i32 theme = f->firm_type;
    // A third of the theme's total earns the full rating: with a total of 900, a score of 150
    // becomes 150 * 100 / 300 = 50. A zero total skips the division and the raw score is only
    // clamped.
    const float total = theme >= 0 && theme < firm_upgrade_item_res.total_count && firm_upgrade_item_res.totals
                            ? float(firm_upgrade_item_res.totals[theme] / 3)
                            : 0.0f;
    if (total != 0.0f) score = score * kFullRating / total;
    score = std::clamp(score, 0.0f, kFullRating);
    const FirmRatingConstants& k = firm_constants;
    // The fraction is cut off and the result clamped to 0..100 before it is narrowed to a byte.
    predicted_view_rating =
        u8(std::clamp(i32(float(f->view_rating) * k.view_site + score * k.view_upgrades), 0, i32(kFullRating)));
    building_preview.fit(fit_on_display(kBuildingFit, r));
    // Makes the next pulse() colour the new actors even if the pulse has not moved since the old
    // ones were coloured.
    last_pulse = 0;
}

// Without a valid selected row the earlier preview stays up; with a row whose item has no model
// the view is left empty.
void UpgradeExteriorPanel::build_item_preview() {
    const UpgradeRow* r = row(selected);
    if (!r) return;
    clear_item_preview();
    reset_item_scene();
    FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(r->item);
    ActorDef* model = u ? u->get_model() : nullptr;
    if (!model || !model->model) return;
    // Offsetting by the model's centre puts its middle at the origin, so it turns on the spot.
    const D3DVECTOR c = model->model->center;
    item_actor = item_preview.add_model(model, -c.x, -c.y, -c.z);
    if (!item_actor) return;
    flat_light(item_actor->mesh);
    item_preview.fit(fit_on_display(kItemFit, model->model->radius));
}

void UpgradeExteriorPanel::render_previews() {
    if (!visible || page != UPGRADE_PAGE || !chosen_firm()) return;
    building_preview.render();
    item_preview.render();
}

// The popup is drawn on either page and in each pass, the lines only in pass 2 for a chosen or
// installed row. They join the item's view to the first actor, in table order, with the same
// model.
void UpgradeExteriorPanel::disp_overlay(i32 pass) {
    if (!visible) return;
    no_money_popup.disp(u8(pass));
    const UpgradeRow* r = row(selected);
    if (page != UPGRADE_PAGE || pass != 2 || !r || r->state == OFFERED || !building_preview.view) return;
    const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(r->item);
    for (i32 i = 0; i < upgrade_actor_count && u; ++i) {
        const FirmUpgradeItemInfo* shown = firm_upgrade_item_res.get(actor_items[i]);
        // Compared by model name rather than id, so items that share a model count as the same.
        if (!shown || std::strcmp(shown->model_name, u->model_name) != 0) continue;
        float world[4];
        building_preview.shown[i]->get_world_point(world, true);
        const D3DVECTOR p{world[0], world[1], world[2]};
        i32 x = 0, y = 0, tx = 0, ty = 0;
        float depth = 0.0f;
        // When the point cannot be projected no lines are drawn, and later actors are not tried.
        if (!building_preview.view->project_point(&p, &x, &y, &depth) ||
            !building_preview.view->to_target_coords(x, y, &tx, &ty))
            return;
        // Only the starting point is scaled from the virtual screen; tx and ty are target
        // coordinates already.
        canvas.draw_line(i16(wizard_x(kLineX)), i16(wizard_y(kLineTop)), i16(tx), i16(ty), kWhite, kWhite);
        canvas.draw_line(i16(wizard_x(kLineX)), i16(wizard_y(kLineBottom)), i16(tx), i16(ty), kWhite, kWhite);
        return;
    }
}

void UpgradeExteriorPanel::recolour(Actor* actor, u32 colour) const {
    Plane* mesh = actor ? actor->mesh : nullptr;
    if (!mesh) return;
    ColorBGRA c;
    std::memcpy(&c, &colour, sizeof c);
    for (i32 m = 0; m < mesh->material_count; ++m) {
        mesh->materials[m].set_diffuse(c);
        mesh->materials[m].set_ambient(c);
    }
    // A mesh that shares its source's vertices keeps them: recolouring them
    // would tint the same model wherever the city shows it.
    if (mesh->shared) return;
    // The vertex size picks the layout. With 36-byte vertices the colour of vertex 2 lies at 2 *
    // 36 + 24 = 96. An unlisted size leaves the vertices untouched, and only the materials change.
    i32 size = 0;
    u8* v = static_cast<u8*>(mesh->get_vertices(&size));
    i32 at = -1;
    for (const auto& layout : kVertexColours)
        if (layout.size == size) at = layout.colour_at;
    if (!v || at < 0) return;
    for (i32 i = 0; i < mesh->vertex_count; ++i) std::memcpy(v + i * size + at, &c, sizeof c);
    mesh->changed = 1;
}

// Blends the colour of group 1 towards white: a channel of 100 at the low point, 0.25, becomes
// about 100 + 0.25 * 155 = 138.
void UpgradeExteriorPanel::pulse(u32 now) {
    GroupBase* g = group_array.get(1);
    if (!rows || !g || upgrade_actor_count == 0) return;
    const float f = std::sin(float(now) * kPulseRate) * kPulseSpan + kPulseMid;
    ColorRGBA company{g->colour[0], g->colour[1], g->colour[2], g->colour[3]};
    const ColorRGBA white{255, 255, 255, 255};
    const ColorRGBA rgba = color_add(company, color_scale(f, color_sub(white, company)));
    // The meshes keep blue first.
    const u32 bgra = u32(rgba.b) | u32(rgba.g) << 8 | u32(rgba.r) << 16 | u32(rgba.a) << 24;
    // Rewriting each vertex is the costly part, so it is skipped while the rounded colour stays
    // the same.
    if (bgra == last_pulse) return;
    last_pulse = bgra;
    for (i32 i = 0; i < upgrade_actor_count; ++i) {
        const FirmUpgradeItemInfo* shown = firm_upgrade_item_res.get(actor_items[i]);
        bool chosen = false;
        // Matching by model name lets an actor pulse when any chosen row uses its model, even
        // under another item id.
        for (i32 n = 1; n <= row_count && shown && !chosen; ++n) {
            const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(rows[n - 1].item);
            chosen = rows[n - 1].state == CHOSEN && u && std::strcmp(u->model_name, shown->model_name) == 0;
        }
        // The others keep the colours of their models: each rebuild of the
        // view makes them afresh, so one chosen and then let go is restored.
        if (chosen) recolour(building_preview.shown[i], bgra);
    }
}
