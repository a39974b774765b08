// The food-menu book's page turn: a small 3D world of its own (scene, view
// over the whole display, one white light, an actor list) in which a leaf
// model is laid over the pages and animated from one side to the other.
// The leaf's model and its animation come from the animation table's
// records "PAGELR" and "PAGERL"; a turn lasts as long as its animation. A
// leaf that cannot turn (no record, no animation set, no model file) ends
// its turn at once, as with the animation switched off, so that the book
// never waits for a turn that cannot end.
//
// The leaf's two faces show real pages: as a turn starts, the page being
// lifted is copied off the screen into the front face's texture and the
// page the leaf's other side shows is drawn into the back face's texture.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/effect_targets.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/canvas.h"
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
// The faces' materials, by the name of their first texture: the face that
// lifts the page and the face that shows the page it uncovers.
constexpr const char* kFrontFaces[5] = {nullptr, "Page2", "Page1", "Page2", "Page1"};
constexpr const char* kBackFaces[5] = {nullptr, "Page1", "Page2", "Page1", "Page2"};
// The front face's texture, whatever the display; the page is stretched over it.
constexpr i32 kFrontWidth = 512, kFrontHeight = 1024;
// The stage setting of a face that shows its painted page.
constexpr i32 kPaintedStage = 14;
// The leaf's vertices once painted: position, colour, one texture pair.
constexpr u8 kPaintedVertices = 4;
constexpr i32 kPaintedV = 20;  // byte offset of v in such a vertex
// A page's half of the screen, from the top of the book: 273 wide on the
// left of the middle, 273 from it on the right, 361 high.
constexpr i32 kPageWidth = 273, kPageTop = -5, kPageBottom = 356;

// The left (or right) page's rectangle on the screen, right and bottom exclusive.
RECT page_half(bool right) {
    const i32 mid = FoodMenuPanel::mid(), y0 = FoodMenuPanel::y0();
    const i32 left = right ? mid : mid - kPageWidth;
    return RECT{left, y0 + kPageTop, left + kPageWidth, y0 + kPageBottom};
}

// Whether a texture goes by the name, ignoring case and an extension.
bool named(const TextureBase* texture, const char* name) {
    if (!texture) return false;
    const size_t n = std::strlen(name);
    return strncasecmp(texture->name, name, n) == 0 && (texture->name[n] == 0 || texture->name[n] == '.');
}

// The leaf mesh's material whose first texture has that name; -1 when none.
i32 face_material(const Plane* mesh, const char* name) {
    for (i32 m = 0; m < mesh->material_count; ++m)
        if (named(mesh->materials[m].textures[0], name)) return m;
    return -1;
}

float* vertex_field(u8* vertices, i32 size, i32 v, i32 offset) {
    return reinterpret_cast<float*>(vertices + i32(v) * size + offset);
}

// A render target of that size in the screen's format; null without a
// device that can make one (a device without a screen format refuses it).
TextureRenderTarget* new_target(i32 width, i32 height) {
    if (!sys3d.device || sys3d.present_params.BackBufferFormat == D3DFMT_UNKNOWN || width <= 0 || height <= 0)
        return nullptr;
    TextureRenderTarget* t = texture_manager.create_render_target();
    if (t && t->create(width, height, 1, 0) != 1) {
        texture_manager.release(t);
        t = nullptr;
    }
    return t;
}

// The canvas's batch drawn now (or dropped when it cannot draw).
void flush_canvas() {
    if (canvas.can_render())
        canvas.render();
    else
        canvas.clear_batch();
}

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
    back_texture = new_target(book_view->width, book_view->height);
}

void FoodMenuPanel::deinit_book_world() {
    if (!book_scene) return;
    free_book_actor();
    for (TextureRenderTarget** t : {&front_texture, &back_texture})
        if (*t) {
            texture_manager.release(*t);
            *t = nullptr;
        }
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
    // Software skinning: the painted faces need the vertex layout with one
    // texture pair, which the device's skinned layout cannot become.
    leaf_model->load(kModelFolder, info->name, 0, set->name, set, 0);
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
    paint_leaf_front();
    paint_leaf_back();
    if (!leaf->anim) leaf->anim = set;
    turn_length = u32(anim->end > anim->start ? anim->end - anim->start : 0.0f);
    turn_start = misc.get_time_ms();
    leaf->play_animation(set, get_action_anim_name(kTurnAnimations[turn_state], kLooseKind, leaf, set), 0, kOnce, 0,
                         0.0f);
    leaf_animated = 1;
}

void FoodMenuPanel::paint_leaf_front() {
    const i32 turn = turn_state;
    // The open spread exactly where it lies, without the strip.
    turn_state = TURN_NONE;
    for (i32 pass : {1, 2, 4}) disp(pass, false);
    flush_canvas();
    turn_state = turn;
    if (front_texture) texture_manager.release(front_texture);
    front_texture = new_target(kFrontWidth, kFrontHeight);
    Plane* mesh = leaf->mesh;
    if (!front_texture || !mesh || !sys3d.device) return;
    IDirect3DSurface9* screen = nullptr;
    if (sys3d.device->GetRenderTarget(0, &screen) == D3D_OK && screen) {
        const RECT page = page_half(turn == TURN_FORWARD || turn == TURN_OPEN_COVER);
        copy_into_texture(screen, &page, front_texture, nullptr, D3DTEXF_LINEAR);
        screen->Release();
    }
    if (!mesh->convert_vertex_format(kPaintedVertices, leaf_model->model ? leaf_model->model->skin : nullptr)) return;
    // The animation places the vertices; x serves as the back face's
    // once-only mark until the leaf is next posed.
    i32 size = 0;
    auto* vertices = static_cast<u8*>(mesh->get_vertices(&size));
    for (i32 v = 0; vertices && v < mesh->vertex_count; ++v) *vertex_field(vertices, size, v, 0) = 0.0f;
    const i32 m = face_material(mesh, kFrontFaces[turn]);
    if (m >= 0) {
        mesh->materials[m].set_texture(0, front_texture);
        mesh->materials[m].stage_mode = kPaintedStage;
    }
    mesh->invalidate(Plane::CHANGE_MATERIALS | Plane::CHANGE_VERTICES);
}

void FoodMenuPanel::paint_leaf_back() {
    Plane* mesh = leaf->mesh;
    if (!back_texture || !mesh || !sys3d.device) return;
    SavedTargets saved;
    saved.save();
    D3DVIEWPORT9 viewport{};
    sys3d.device->GetViewport(&viewport);
    if (!set_texture_target(back_texture)) {
        saved.release();
        return;
    }
    sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // The page the other face shows, framed, where it lies on the screen.
    const i32 turn = turn_state;
    const i32 page = turn == TURN_BACK       ? current_page - 1
                     : turn == TURN_FORWARD  ? current_page + 2
                     : turn == TURN_TO_COVER ? 0
                                             : 1;
    turn_state = TURN_NONE;
    for (i32 pass : {1, 2, 4}) {
        draw_frame(page, pass);
        if (page >= 1 && page <= page_count) draw_contents(page, pass);
    }
    flush_canvas();
    turn_state = turn;
    // That page's half stretched over the whole texture, through a copy
    // (a surface cannot be stretched onto itself).
    const RECT half = page_half(turn == TURN_BACK || turn == TURN_TO_COVER);
    TextureRenderTarget* copy = new_target(half.right - half.left, half.bottom - half.top);
    IDirect3DSurface9* surface = texture_surface(back_texture);
    IDirect3DSurface9* copied = nullptr;
    if (copy && surface && copy_into_texture(surface, &half, copy, nullptr, D3DTEXF_POINT) &&
        (copied = texture_surface(copy)))
        sys3d.device->StretchRect(copied, nullptr, surface, nullptr, D3DTEXF_LINEAR);
    if (copied) copied->Release();
    if (surface) surface->Release();
    saved.restore();
    saved.release();
    sys3d.device->SetViewport(&viewport);
    const i32 m = face_material(mesh, kBackFaces[turn]);
    if (m >= 0 && mesh->kind == kPaintedVertices) {
        // Each vertex of the back face's triangles raised once, however
        // many triangles share it.
        i32 size = 0;
        auto* vertices = static_cast<u8*>(mesh->get_vertices(&size));
        for (i32 t = 0; vertices && t < mesh->triangle_count; ++t) {
            if (mesh->triangle_materials[t] != m) continue;
            for (i32 k = 0; k < 3; ++k) {
                const u16 v = mesh->indices[t * 3 + k];
                if (v == Plane::kNoIndex || v >= mesh->vertex_count) continue;
                float* x = vertex_field(vertices, size, v, 0);
                if (*x != 0.0f) continue;
                *vertex_field(vertices, size, v, kPaintedV) += 1.0f;
                *x = 1.0f;
            }
        }
        mesh->materials[m].set_texture(0, back_texture);
        mesh->materials[m].stage_mode = kPaintedStage;
        mesh->invalidate(Plane::CHANGE_MATERIALS | Plane::CHANGE_VERTICES);
    }
    if (copy) texture_manager.release(copy);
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
