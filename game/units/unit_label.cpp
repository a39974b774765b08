// The name label: a short text the interface draws over a unit's head, such
// as the coins and the amount a guest pays. It follows the head bone of the
// unit's actor on the screen, so it is drawn after the scene, with the
// interface, and only for a unit the current view shows: the city view shows
// the units of the firm and floor it looks into, the place view the units
// that belong to no firm. A label without a canvas, a loaded font or an actor
// to follow draws nothing.
#include "engine/app/sys.h"
#include "engine/model/actor.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/city/game_view_hooks.h"
#include "game/units/unit.h"
#include "platform/d3dx9math.h"

namespace {

// The place view's modes: the place itself and the cut-scenes played in it.
constexpr i8 kLastPlaceMode = 5;
constexpr i32 kHeadSlot = 1;
// The glyphs take the label's colour and alpha.
constexpr DrawModes kTint = {2, 0, 0};

}  // namespace

bool Unit::name_label_shown() const {
    if (Firm* firm = get_firm())
        return sys.game_mode == GAME_MODE_CITY && game_views.shown_firm() == firm &&
               game_views.shown_floor_id() == floor_id;
    return sys.game_mode >= GAME_MODE_PLACE && sys.game_mode <= kLastPlaceMode;
}

bool Unit::name_label_anchor(const NameLabel& label, i32* x, i32* y) {
    if (!label.font || !label.font->loaded || !canvas.can_render() || !name_label_shown()) return false;
    Actor* body = game_views.has_world_actors() ? game_views.world_actor(actor_id) : nullptr;
    if (!body) return false;
    View* shown = get_firm() ? game_views.city_camera() : game_views.place_camera();
    TransformNode* bone = game_views.unit_bone(*this, body, kHeadSlot);
    if (!shown || !bone) return false;
    bone->update_world(1);
    const D3DVECTOR offset{label.bone_offset[0], label.bone_offset[1], label.bone_offset[2]};
    D3DVECTOR point;
    D3DXVec3TransformCoord(&point, &offset, &bone->world);
    i32 vx = 0, vy = 0;
    return shown->project_point(&point, &vx, &vy, nullptr) && shown->to_target_coords(vx, vy, x, y);
}

void Unit::put_name_label(const NameLabel& label, i32 anchor_x, i32 anchor_y) const {
    if (!label.text || !label.font) return;
    i32 x = anchor_x + label.dx;
    const i32 y = anchor_y + label.dy;
    if (label.centred) x -= label.font->text_width(label.text, -1, 0, 0, label.size) / 2;
    label.font->put_text(x, y, label.text, label.colour, -1, 0, kTint, {label.size, label.size});
}

void Unit::draw_name_label(const NameLabel& label) {
    i32 x = 0, y = 0;
    if (label.text && name_label_anchor(label, &x, &y)) put_name_label(label, x, y);
}

i32 Unit::LabelBoxes::place(Box box) {
    auto meets = [](const Box& a, const Box& b) {
        return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
    };
    i32 dy = 0;
    // Each move ends just above the box met, which the box, going only
    // further up, never meets again: count + 1 tries settle it.
    for (i32 tries = 0; tries <= count; ++tries) {
        const Box moved{box.x1, box.y1 + dy, box.x2, box.y2 + dy};
        const Box* met = nullptr;
        for (i32 i = 0; i < count && !met; ++i)
            if (meets(moved, boxes[i])) met = &boxes[i];
        if (!met) break;
        dy = met->y1 - 1 - box.y2;
    }
    if (count < kMax) boxes[count++] = Box{box.x1, box.y1 + dy, box.x2, box.y2 + dy};
    return dy;
}
