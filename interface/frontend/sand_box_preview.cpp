// The sandbox set-up's turning 3D preview on the right of the form: the
// chosen chef on page 1, the chosen theme's building with its exterior
// upgrades on page 2, in a scene and view of its own.
#include <algorithm>
#include <vector>

#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/interior/item_preview.h"
#include "game/res/animation_res.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "interface/frontend/sand_box_parts.h"

using namespace sand_box_ui;

namespace {

constexpr float kTurnScale = 2000.0f, kMaxTurn = 2.96705961f;
constexpr float kPi = 3.14159265f;
constexpr u8 kLoopAnimation = 1;
constexpr i16 kPreviewFootprint = 4;  // the width and depth digits of the building shown
constexpr float kStoreyHeight = 160.0f, kBuildingItemY = -376.0f;

}  // namespace

void SandBoxPanel::light_preview() {
    if (!preview_scene) return;
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    preview_scene->clear(&bounds);
    struct LightRow {
        u32 kind;
        u8 colour[4];
        float intensity;
    };
    const LightRow rows[] = {{SceneLight::KIND_DIRECTIONAL, {255, 255, 255, 255}, 1.8f},
                             {SceneLight::KIND_AMBIENT, {80, 80, 80, 80}, 0.5f},
                             {SceneLight::KIND_POINT, {150, 150, 150, 255}, 1.5f}};
    for (const LightRow& row : rows) {
        SceneLight* light = preview_scene->add_light();
        if (!light) continue;
        light->set_kind(row.kind);
        light->color = ColorRGBA{row.colour[0], row.colour[1], row.colour[2], row.colour[3]};
        light->intensity = row.intensity;
        if (row.kind == SceneLight::KIND_DIRECTIONAL) light->heading = light->pitch = kPi / 4.0f;
        if (row.kind == SceneLight::KIND_POINT) {
            light->position = D3DVECTOR{500.0f, -500.0f, 1000.0f};
            light->range = 1000.0f;
            light->attenuation[0] = 0.01f;
            light->attenuation[1] = 0.001f;
            light->attenuation[2] = 0.0f;
        }
        light->mark_changed();
    }
}

void SandBoxPanel::clear_preview() {
    if (!preview_actors) return;
    for (i32 k = preview_actors->count(); k >= 1; --k) {
        Actor* actor = preview_actors->get(k);
        if (!actor) continue;
        // The building item gives back its item preview.
        if (actor->owner && actor->owner->kind == OWNER_ITEM_PREVIEW) {
            item_preview_list.set(actor, nullptr);
            actor->owner = nullptr;
        }
        preview_scene->remove_actor(actor);
    }
    preview_actors->clear();
    preview_actor = nullptr;
}

void SandBoxPanel::build_preview() {
    clear_preview();
    if (!preview_actors) return;
    if (page == 1)
        build_character_preview();
    else if (city_buttons.count > 0)
        build_building_preview();
}

Actor* SandBoxPanel::add_preview_actor(ActorDef* def, float x, float y, float z) {
    if (!def) return nullptr;
    Actor* actor = preview_actors->get(preview_actors->add(def));
    if (!actor) return nullptr;
    // A preview actor gets no animation-event callback: nothing in a preview
    // answers an animation's events.
    actor->set_position_xyz(x, y, z);
    preview_scene->add_actor(actor);
    return actor;
}

void SandBoxPanel::build_character_preview() {
    ModelUnique* model = model_res.unique(character_model(character_index));
    Actor* actor = add_preview_actor(model ? model->get_actor_def() : nullptr, 0.0f, 0.0f, 0.0f);
    if (!actor) return;
    // Model records are no world objects, so the preview actor has no owner record.
    preview_actor = actor;
    if (!actor->anim) {
        const ModelClass* model_class = model_res.model_class(model->model_class);
        if (model_class && model_class->anim_record) actor->anim = animation_res(model_class->anim_record);
    }
    AnimDef* set = actor->anim;
    if (!set) return;
    // The chef stands in its own idle action, started at a random point so
    // that switching characters does not always show the first frame.
    const char* name = get_action_anim_name(model->idle_action, ACTION_KIND_PERSON_B, actor, set);
    const AnimDef::Found found = set->find_animation(name, ACTION_KIND_PERSON_B, actor);
    const AnimRecord* record = found.number ? set->get_animation(found.number, found.part) : nullptr;
    const i32 length = record ? i32(record->end - record->start) : 0;
    // A start before the clock's zero would hold the pose until the clock reached it.
    const i32 now = actor->clock_now();
    const i32 offset = std::min(length > 0 ? misc.random(length) : 0, std::max(now, 0));
    actor->play_animation(set, name, now - offset, kLoopAnimation, 0, 0.0f);
}

void SandBoxPanel::build_building_preview() {
    // Only the 4 x 4 footprint is shown, storey on storey; an upgrade that
    // replaces one already standing takes its place.
    struct Placed {
        i16 upgrade;
        i32 position;
    };
    std::vector<Placed> placed;
    for (i32 n = 1; FirmUpgradeItemInfo* upgrade = firm_upgrade_item_res.get(n); ++n) {
        if (upgrade->building_code1 != kPreviewFootprint || upgrade->building_code2 != kPreviewFootprint ||
            upgrade->firm_type != theme)
            continue;
        if (upgrade->replaced) {
            for (auto it = placed.begin(); it != placed.end(); ++it) {
                if (it->upgrade != upgrade->replaced) continue;
                if (Actor* old = preview_actors->get(it->position)) preview_scene->remove_actor(old);
                preview_actors->remove(it->position);
                placed.erase(it);
                break;
            }
        }
        const i32 storey = upgrade->storey_kind == UPGRADE_FIRST_FLOOR || upgrade->storey_kind == UPGRADE_ROOF
                               ? i32(upgrade->storey_kind)
                               : i32(UPGRADE_GROUND);
        Actor* actor = add_preview_actor(upgrade->get_model(), 0.0f, 0.0f, float(storey - 1) * kStoreyHeight);
        // Upgrade records are no world objects, so the preview actor has no owner record.
        if (actor) placed.push_back({i16(n), actor->list_index});
    }
    const FirmInfo* firm = firm_res.get_info(theme);
    ItemInfo* item = firm ? item_res.get_info(firm->items[0]) : nullptr;
    Actor* actor = add_preview_actor(item ? item->get_model() : nullptr, 0.0f, kBuildingItemY, 0.0f);
    if (!actor) return;
    preview_actor = actor;
    if (!actor->anim && item->animation[0]) {
        i16 record = 0, index = 0;
        actor->anim = animation_res.find(item->animation, &record, &index, 1);
    }
    if (ItemPreview* preview = item_preview_list.set(actor, item)) {
        preview->kind = OWNER_ITEM_PREVIEW;
        actor->owner = preview;
    }
    if (actor->anim) {
        const char* name = get_action_anim_name(0, ACTION_KIND_ITEM_PREVIEW, actor, actor->anim);
        actor->play_animation(actor->anim, name, actor->clock_now(), kLoopAnimation, 0, 0.0f);
    }
}

void SandBoxPanel::set_page_camera() {
    if (!preview_view) return;
    CameraParams camera = preview_view->camera;
    const bool first = page == 1;
    camera.target = D3DVECTOR{0.0f, 0.0f, first ? 42.0f : 250.0f};
    camera.heading = first ? 1.68f : 2.12682f;
    camera.pitch = first ? 0.0f : 0.3275f;
    camera.distance = first ? 127.4f : 1926.4f;
    preview_view->set_camera(&camera);
    // The key light follows the camera: a little right and above on page 1,
    // from behind and high on page 2.
    for (i32 n = 1; SceneLight* light = preview_scene->get_light(n); ++n) {
        if (light->kind == SceneLight::KIND_AMBIENT) light->intensity = first ? 0.825f : 0.5f;
        if (light->kind != SceneLight::KIND_DIRECTIONAL) continue;
        light->heading = camera.heading + (first ? 0.17453292f : 2.3561945f);
        light->pitch = camera.pitch + (first ? 0.61086524f : 2.3561945f);
        light->mark_changed();
    }
}

bool SandBoxPanel::rotate_preview() {
    if (!preview_view) return false;
    const i32 w = screen_w(), h = screen_h();
    if (!input_device.is_mouse_in_area(kPreviewLeft, kPreviewTop, w - 1, h - kPreviewBottomGap)) return false;
    // Shift, Control or Alt held, or the left button with the right, stop the turn.
    if (input_device.modifiers != 0 || !input_device.right_held || input_device.left_held) return false;
    const float dx = float(input_device.x - input_device.right_button.press_x) / kTurnScale;
    const float dy = float(input_device.y - input_device.right_button.press_y) / kTurnScale;
    if (dx == 0.0f && dy == 0.0f) return false;
    CameraParams camera = preview_view->camera;
    camera.heading += std::clamp(dx, -kMaxTurn, kMaxTurn);
    if (camera.heading > kPi) camera.heading -= 2.0f * kPi;
    if (camera.heading < -kPi) camera.heading += 2.0f * kPi;
    camera.pitch = std::clamp(camera.pitch - dy, 0.0f, kPi / 2.0f);
    preview_view->set_camera(&camera);
    return true;
}

void SandBoxPanel::render_preview() {
    if (!visible || !preview_view || !preview_view->is_valid()) return;
    preview_view->render(1);
}
