// The food-menu book's page turn: a small 3D world of its own (scene, view
// over the whole display, one white light, an actor list) in which a leaf
// model is laid over the pages and animated from one side to the other.
// The leaf's model and its animation come from the animation table's
// records "PAGELR" and "PAGERL"; a turn lasts as long as its animation. A
// leaf that cannot turn (no record, no animation set, no model file) ends
// its turn at once, as with the animation switched off, so that the book
// never waits for a turn that cannot end.
#include <cstdio>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/app/world_object.h"
#include "game/cityview/view_callbacks.h"
#include "game/res/animation_res.h"
#include "interface/menus/food_menu_panel.h"

namespace {

constexpr const char* kModelFolder = "MODEL\\";
// The leaf's animation records and the animation each turn plays.
constexpr const char* kTurnRecords[5] = {nullptr, "PAGELR", "PAGERL", "PAGELR", "PAGERL"};
constexpr i32 kTurnAnimations[5] = {0, 2, 1, 2, 1};
constexpr i32 kLooseKind = -1;
constexpr float kNear = 1.0f, kFarPerspective = 2049.0f, kFarOrthographic = 16385.0f;
// Where the camera looks at the leaf from, the distance per display pixel of height.
constexpr float kTargetHeight = -215.5f, kHeading = 1.56998f, kDistancePerPixel = 1.207f;
constexpr u8 kOnce = 0;

}  // namespace

void FoodMenuPanel::init_book_world() {
    if (book_scene) return;
    book_scene = mem_new<Scene>();
    book_scene->init();
    book_view = mem_new<View>();
    book_view->init();
    // Only depth is cleared: the 2D pages show through around the leaf.
    book_view->set_clear(0, 1, 0);
    book_actors = mem_new<ActorList>();
    leaf_model = mem_new<ActorDef>();
    leaf_model->reset();
    book_view->set_depth_params(kNear, kFarPerspective, kFarOrthographic);
    book_view->set_viewport(&screen_surface, &depth_surface, 0, 0, current_display_mode.width - 1,
                            current_display_mode.height - 1);
    book_view->set_scene(book_scene);
    CameraParams camera;
    camera.init();
    book_view->set_camera(&camera);
}

void FoodMenuPanel::deinit_book_world() {
    if (!book_scene) return;
    free_book_actor();
    mem_delete(leaf_model);
    mem_delete(book_actors);
    book_view->free();
    mem_delete(book_view);
    book_scene->free();
    mem_delete(book_scene);
    leaf_model = nullptr;
    book_actors = nullptr;
    book_view = nullptr;
    book_scene = nullptr;
}

void FoodMenuPanel::light_book_scene() {
    if (!book_scene) return;
    free_book_actor();
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    book_scene->clear(&bounds);
    if (SceneLight* light = book_scene->add_light()) {
        light->set_kind(SceneLight::KIND_AMBIENT);
        light->intensity = 1.0f;
        light->color = ColorRGBA{255, 255, 255, 255};
        light->mark_changed();
    }
}

void FoodMenuPanel::start_page_turn() {
    free_book_actor();
    const bool known = turn_state >= TURN_BACK && turn_state <= TURN_OPEN_COVER;
    const i32 record = known ? animation_res.find_record(kTurnRecords[turn_state]) : 0;
    const AnimationInfo* info = animation_res.get(record);
    AnimDef* set = info ? animation_res(record) : nullptr;
    const AnimRecord* anim = set ? set->get_animation(kTurnAnimations[turn_state], 0) : nullptr;
    char path[96] = {};
    if (info) std::snprintf(path, sizeof path, "%s%s.AM1", kModelFolder, info->name);
    if (!anim || !book_scene || !misc.file_exists(path)) {
        // A leaf that cannot turn would never end its turn and keep the
        // book from taking input: the page turns at once, as with the
        // animation switched off.
        current_page = i16(page_after_turn(turn_state));
        turn_state = TURN_NONE;
        return;
    }
    leaf_model->load(kModelFolder, info->name, 1, set->name, set, 0);
    leaf = book_actors->get(book_actors->add(leaf_model));
    if (!leaf) {
        current_page = i16(page_after_turn(turn_state));
        turn_state = TURN_NONE;
        return;
    }
    leaf->set_event_callback(actor_event_callback);
    leaf_owner = mem_new<Object>();
    leaf_owner->kind = kLooseKind;
    leaf->owner = leaf_owner;
    leaf->visible = 1;
    book_scene->add_actor(leaf);
    CameraParams camera;
    book_view->get_camera(&camera);
    camera.target.z = kTargetHeight;
    camera.heading = kHeading;
    camera.pitch = 0.0f;
    camera.distance = kDistancePerPixel * float(current_display_mode.height);
    book_view->set_camera(&camera);
    // The leaf's faces show the pages it lifts and uncovers here once the pages are painted into its textures.
    if (!leaf->anim) leaf->anim = set;
    turn_length = u32(anim->end > anim->start ? anim->end - anim->start : 0.0f);
    turn_start = misc.get_time_ms();
    leaf->play_animation(set, get_action_anim_name(kTurnAnimations[turn_state], kLooseKind, leaf, set), 0, kOnce, 0,
                         0.0f);
    leaf_animated = 1;
}

bool FoodMenuPanel::turn_finished() const { return misc.get_time_ms() - turn_start >= turn_length; }

void FoodMenuPanel::free_book_actor() {
    leaf_animated = 0;
    if (leaf) {
        leaf->owner = nullptr;
        mem_delete(leaf_owner);
        leaf_owner = nullptr;
        book_scene->remove_actor(leaf);
        book_actors->remove(leaf->list_index);
        leaf = nullptr;
    }
    if (leaf_model && leaf_model->loaded) leaf_model->destroy();
}

void FoodMenuPanel::render_book() {
    // The view renders only while a leaf turns: no 3D object exists while
    // the book rests.
    if (!open || !leaf) return;
    if (book_view->is_valid())
        book_view->render(1);
    else
        error.message("Food menu error");
}
