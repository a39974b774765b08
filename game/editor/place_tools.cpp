// The editor's commands that choose what the views' placing and editing
// modes put down (items, sets, models, decor, paint, curve settings), the
// light editors, the scripts of the place and its units, and the cameras.
// Where the place view does not keep a value yet (paint value, curve
// settings A and B), the command stops at the choice. The model choosers
// list what the place view's unit mode places: unique models in modes 6 and
// 7, heads and bodies of one kind each in modes 8 to 11.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/file_replace.h"
#include "engine/model/actor.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/model_res.h"
#include "game/res/script_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_player.h"

namespace {

constexpr i32 kNumberSize = 64;
constexpr i32 kCameraLineSize = 256;
// How long the camera takes to turn round.
constexpr i32 kTurnMs = 1000;

constexpr float kRadiansPerDegree = 0.017453292f;

// The place view's curve drawing and curve editing modes.
constexpr i8 kDrawCurvesMode = 19;
constexpr i8 kEditCurvesMode = 20;

// The model filters: the unit modes of the place view.
constexpr i8 kUniqueFilterOthers = 6, kUniqueFilterKind = 7, kPartFilterFirst = 8;
constexpr i16 kFilteredKind = 2;
constexpr i16 kPartFilterKinds[] = {2, 5, 7, 10};
// A unit's tag shown as the prompt's default up to this length.
constexpr size_t kTagDefaultMax = 260;

// The chosen position among the names, or -1.
i32 choose_name(const char* title, const std::vector<std::string>& names) {
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    return editor_host().choose(title, texts.data(), i32(texts.size()));
}

// The record (1-based) of the first model part named `name` among the
// parts that pass the filter, for the choosers that list each name once.
template <class Part>
i32 choose_model(const char* title, Part* parts, i32 count, bool (*passes)(const Part&), const char* report) {
    std::vector<std::string> names;
    std::vector<i32> records;
    for (i32 i = 0; i < count; ++i) {
        if (!passes(parts[i])) continue;
        bool listed = false;
        for (const std::string& n : names) listed = listed || n == parts[i].name;
        if (listed) continue;
        names.emplace_back(parts[i].name);
        records.push_back(i + 1);
    }
    const i32 chosen = choose_name(title, names);
    if (chosen < 0) return 0;
    editor_report("%s%s", report, names[size_t(chosen)].c_str());
    return records[size_t(chosen)];
}

// The model filter is the place view's mode: 6 keeps the unique models
// whose kind is not 2, 7 those whose kind is 2.
bool unique_passes(const ModelUnique& m) {
    switch (place_view.view_mode) {
    case kUniqueFilterOthers: return m.job != kFilteredKind;
    case kUniqueFilterKind: return m.job == kFilteredKind;
    default: return true;
    }
}

// Modes 8 to 11 keep heads and bodies of the kinds 2, 5, 7 and 10.
template <class Part>
bool part_passes(const Part& m) {
    const i32 n = place_view.view_mode - kPartFilterFirst;
    return n < 0 || n >= i32(std::size(kPartFilterKinds)) || m.job == kPartFilterKinds[n];
}

}  // namespace

void clear_curve_state() {
    place_view.curve_point_count = 0;
    place_view.curve_dragging = 0;
    place_view.picked_curve = 0;
    place_view.picked_point = 0;
}

void place_edit_choose_item(EditMenuItem*) {
    std::vector<std::string> names;
    for (i32 i = 1; i <= item_res.info_count; ++i) names.emplace_back(item_res.get_info(i)->name);
    const i32 chosen = choose_name("Item", names);
    if (chosen < 0) return;
    // The view makes the preview again from the new item.
    place_view.item_to_place = i16(chosen + 1);
    place_view.delete_item_previews();
    editor_report("Selected item: %s", names[size_t(chosen)].c_str());
}

void place_edit_choose_item_set(EditMenuItem*) {
    std::vector<std::string> names;
    for (i32 i = 1; i <= item_set_res.set_count; ++i) names.emplace_back(item_set_res.get_set(i)->code);
    const i32 chosen = choose_name("Item set", names);
    if (chosen < 0) return;
    place_view.set_to_place = i16(chosen + 1);
    place_view.delete_item_previews();
    editor_report("Selected item set: %s", names[size_t(chosen)].c_str());
}

void place_edit_choose_unique_model(EditMenuItem*) {
    const i32 unique = choose_model<ModelUnique>("Unique model", model_res.uniques, model_res.unique_count,
                                                 unique_passes, "Selected unique model: ");
    if (unique) place_view.unique_model = i16(unique);
}

void place_edit_choose_head_body_model(EditMenuItem*) {
    const i32 head = choose_model<ModelHead>("Head model", model_res.heads, model_res.head_count,
                                             part_passes<ModelHead>, "Selected head model: ");
    if (!head) return;
    const i32 body = choose_model<ModelBody>("Body model", model_res.bodies, model_res.body_count,
                                             part_passes<ModelBody>, "Selected body model: ");
    if (!body) return;
    place_view.head_model = i16(head);
    place_view.body_model = i16(body);
}

void place_edit_assign_place_script(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    if (!place) return;
    std::vector<std::string> names;
    for (i32 i = 1; i <= script_res.event_script_count(); ++i) {
        const u8* entry = script_res.event_script_entry(i);
        names.emplace_back(entry ? reinterpret_cast<const char*>(entry) : "");
    }
    const i32 chosen = choose_name("Place script", names);
    if (chosen < 0) return;
    place->release_script();
    if (!place->set_script_name(names[size_t(chosen)].c_str())) return;
    place->compile_script();
}

void city_edit_edit_light(EditMenuItem* item) {
    edit_scene_light(city_view.current_scene(), city_view.selected_light, item->value);
}

void place_edit_edit_light(EditMenuItem* item) {
    Place* place = place_view.get_current_place();
    edit_scene_light(place ? place->scene : nullptr, place_view.selected_light, item->value);
}

void place_edit_delete_light(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    Scene* scene = place ? place->scene : nullptr;
    const i32 selected = place_view.selected_light;
    if (!scene || selected < 0 || selected >= scene->light_count()) return;
    if (SceneLight* light = scene->get_light(selected)) scene->remove_light(light);
    place_view.selected_light = -1;
}

void place_edit_set_paint_value(EditMenuItem* item) { place_view.paint_value = item->value; }

void place_edit_clear_curve_state(EditMenuItem*) { clear_curve_state(); }

void place_edit_curve_mode(EditMenuItem* item) {
    // The mode value is the kind of curve the drawing mode makes.
    place_view.curve_kind = i32(u8(item->value));
    place_view.set_mode(kDrawCurvesMode);
}

void place_edit_curve_add_mode(EditMenuItem*) {
    // A fresh edit drags in the ground plane and carries no drag over.
    place_view.drag_constraint = PlaceView::DRAG_XY;
    place_view.curve_dragging = 0;
    place_view.set_mode(kEditCurvesMode);
}

void place_edit_set_curve_setting_a(EditMenuItem* item) { place_view.drag_constraint = u8(item->value); }

void place_edit_set_curve_setting_b(EditMenuItem* item) { place_view.curve_dragging = u8(item->value); }

void place_edit_assign_unit_script(EditMenuItem*) {
    Unit* unit = unit_array.get(place_view.selected_unit);
    UnitPlayer* player = unit ? unit->as_player() : nullptr;
    if (!player) return;
    char path[File::kMaxPath + 1];
    const bool chosen = editor_host().open_file({.filter_text = "Script (*.TXT)",
                                                 .pattern = "*.TXT",
                                                 .folder = kEditScriptFolder,
                                                 .title = "(^_^) Assign Script To Unit (^_^)"},
                                                path);
    // Cancelling leaves the unit without a script.
    player->release_script();
    if (!chosen) return;
    const char* slash = std::strrchr(path, '\\');
    player->load_script(slash ? slash + 1 : path);
}

void place_edit_set_unit_tag(EditMenuItem*) {
    Unit* unit = unit_array.get(place_view.selected_unit);
    UnitPlayer* player = unit ? unit->as_player() : nullptr;
    if (!player) return;
    const char* current = std::strlen(player->display_name) <= kTagDefaultMax ? player->display_name : "";
    char answer[EditorHost::kAnswerSize];
    if (!editor_host().prompt("Tag", current, answer, EditorHost::kAnswerSize)) return;
    // A tag longer than the unit keeps is refused whole.
    player->set_display_name(answer);
}

void city_edit_set_preview_yaw(EditMenuItem* item) {
    const bool city = item->value == 0;
    Actor* preview = city ? city_view.decor_preview : place_view.decor_preview;
    if (!preview) return;
    float degrees = 0;
    if (!ask_real("Yaw", preview->get_yaw() / kRadiansPerDegree, &degrees)) return;
    const float yaw = degrees * kRadiansPerDegree;
    preview->set_yaw(yaw);
    (city ? city_view.decor_preview_yaw : place_view.decor_preview_yaw) = yaw;
}

void city_edit_set_preview_height(EditMenuItem* item) {
    const bool city = item->value == 0;
    Actor* preview = city ? city_view.decor_preview : place_view.decor_preview;
    if (!preview) return;
    float& kept = city ? city_view.decor_preview_height : place_view.decor_preview_height;
    float height = kept;
    if (!ask_real("Height", height, &height)) return;
    kept = height;
    const D3DVECTOR at = preview->get_position();
    preview->set_position_xyz(at.x, at.y, height);
}

void city_edit_toggle_setting(EditMenuItem* item) {
    u8* flipped = nullptr;
    switch (item->value) {
    case 1: flipped = &editor_switch; break;
    case 2: flipped = &city_view.tool_switch_2; break;
    case 4: flipped = &city_view.tool_switch_4; break;
    case 5: flipped = &place_view.tool_switch_5; break;
    default: return;
    }
    *flipped = *flipped ? 0 : 1;
}

void place_edit_turn_camera(EditMenuItem*) {
    if (!place_view.get_current_place() || !place_view.view || !place_view.cam_man) return;
    CameraParams now;
    place_view.view->get_camera(&now);
    CameraEyeTarget back;
    back.from_params(now);
    // The target mirrored through the eye: the camera looks back.
    back.target = {2 * back.eye.x - back.target.x, 2 * back.eye.y - back.target.y, 2 * back.eye.z - back.target.z};
    CameraParams turned = now;
    back.to_params(&turned);
    place_view.cam_man->set_target(now, turned);
    place_view.cam_man->duration = kTurnMs;
}

void place_edit_save_camera(EditMenuItem* item) {
    if (!place_view.get_current_place() || !place_view.view) return;
    CameraParams camera;
    place_view.view->get_camera(&camera);
    float distance = camera.distance;
    {
        char def[kNumberSize], answer[EditorHost::kAnswerSize];
        std::snprintf(def, sizeof def, "%f", double(camera.distance));
        if (!editor_host().prompt("Distance", def, answer, EditorHost::kAnswerSize)) return;
        if (!parse_real(answer, &distance)) {
            editor_report("\"%s\" is not a number.", answer);
            return;
        }
        if (!(distance > 0)) distance = camera.distance;
    }
    make_script_folder();
    char path[File::kMaxPath + 1];
    if (!editor_host().save_file({.filter_text = "Script (*.TXT)",
                                  .pattern = "*.TXT",
                                  .folder = kEditScriptFolder,
                                  .title = "(^_^) Save CameraSetting to Script (^_^)",
                                  .default_extension = "TXT"},
                                 path))
        return;
    if (item->value > 0) {
        // The camera the eye and target markers of the camera mode frame;
        // the view keeps its own.
        CameraEyeTarget points;
        points.from_params(camera);
        points.eye = place_view.camera_eye;
        points.target = place_view.camera_target;
        points.to_params(&camera);
    } else {
        // The eye stays; the target moves along the line of sight to the asked distance.
        CameraEyeTarget at;
        at.from_params(camera);
        const D3DVECTOR d = {at.target.x - at.eye.x, at.target.y - at.eye.y, at.target.z - at.eye.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0) {
            const float k = distance / length;
            camera.target = {at.eye.x + d.x * k, at.eye.y + d.y * k, at.eye.z + d.z * k};
        }
        camera.distance = distance;
        place_view.view->set_camera(&camera);
    }
    char line[kCameraLineSize];
    const i32 n = std::snprintf(line, sizeof line,
                                "CAMERA(\"cam_goto\", \"PLACE_VIEW\", XYZ(%.2f, %.2f, %.2f), %.2f, %.2f, %.2f, 2000, "
                                "0.0, 0.2)\r\n",
                                double(camera.target.x), double(camera.target.y), double(camera.target.z),
                                double(camera.heading), double(camera.pitch), double(camera.distance));
    FileReplace out;
    if (!out.begin(path) || !out.file.write(line, n) || !out.commit()) {
        editor_report("Error writing file: \"%s\"", path);
        return;
    }
    editor_report("File %s saved", path);
}
