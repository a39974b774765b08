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

void Unit::draw_name_label(const NameLabel& label) {
    if (!label.text || !label.font || !label.font->loaded || !canvas.can_render() || !name_label_shown()) return;
    Actor* body = game_views.has_world_actors() ? game_views.world_actor(actor_id) : nullptr;
    if (!body) return;
    View* shown = get_firm() ? game_views.city_camera() : game_views.place_camera();
    TransformNode* bone = game_views.unit_bone(*this, body, kHeadSlot);
    if (!shown || !bone) return;
    bone->update_world(1);
    const D3DVECTOR offset{label.bone_offset[0], label.bone_offset[1], label.bone_offset[2]};
    D3DVECTOR point;
    D3DXVec3TransformCoord(&point, &offset, &bone->world);
    i32 vx = 0, vy = 0, x = 0, y = 0;
    if (!shown->project_point(&point, &vx, &vy, nullptr) || !shown->to_target_coords(vx, vy, &x, &y)) return;
    x += label.dx;
    y += label.dy;
    if (label.centred) x -= label.font->text_width(label.text, -1, 0, 0, label.size) / 2;
    label.font->put_text(x, y, label.text, label.colour, -1, 0, kTint, {label.size, label.size});
}
