// The editor's place commands: the floor's size and cell map, the scene's
// lights and the place's curves, on the place the place view shows.
#include <cstdio>
#include <string>

#include "engine/base/file_replace.h"
#include "engine/scene/scene.h"
#include "game/city/curve.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/editor/place_scene.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/script/dialog_system.h"
#include "platform/files.h"

namespace {

// Carries out menu commands on the place the view currently shows. Each handler looks that place
// up again and ends without change when there is none, and the place itself is left alone until
// the questions asked have been answered. Curves are reached through the place's list, which
// counts from 1 and is walked from the end. Floor changes finish with this refresh, which is
// skipped while the place view has no view, and the two save commands write through a FileReplace
// that is committed last.
void refresh_if_shown() {
    if (place_view.view) place_view.refresh(1);
}

}  // namespace

void make_script_folder() {
    // The outer folder has to exist before RPG can be made in it. Folders already there are left
    // alone, so this can run before each save.
    if (!plat::is_folder("SCRIPT")) plat::create_folder("SCRIPT");
    if (!plat::is_folder("SCRIPT\\RPG")) plat::create_folder("SCRIPT\\RPG");
}

namespace {

// Asks a floor size like the resize command: the height only after a width
// above 0; false unless both are above 0 and the floors can hold them.
bool ask_floor_size(const Place& place, i32* w, i32* h) {
    // A cancelled question or a size of 0 or less ends without a message. The outputs may then
    // hold refused values, so callers must go by the result.
    if (!ask_whole("Width", place.width, w) || *w <= 0) return false;
    if (!ask_whole("Height", place.height, h) || *h <= 0) return false;
    // Checked only once both sizes are known, so that the message can name the pair.
    if (*w > Floor::kMaxWidth || *h > Floor::kMaxHeight) {
        editor_report("A floor of %d x %d cells is beyond %d x %d.", *w, *h, Floor::kMaxWidth, Floor::kMaxHeight);
        return false;
    }
    return true;
}

// Every curve of the place from the last.
template <class Fn>
void for_curves(Place& place, Fn fn) {
    // A position that gives no curve is passed over, so fn gets a real curve each time.
    for (i32 i = place.curves.count; i >= 1; --i)
        if (Curve* c = place.get_curve(i)) fn(*c);
}

// An exact comparison without tolerance: ends that differ by the smallest amount do not count as a
// joint.
bool same_point(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The point of the line through a and b nearest to p (not clamped to the
// segment); a itself when a and b coincide.
D3DVECTOR nearest_on_line(const D3DVECTOR& p, const D3DVECTOR& a, const D3DVECTOR& b) {
    const D3DVECTOR d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Without this the division below would be by zero.
    if (len2 == 0) return a;
    // t is how far along d the foot of p lies, as a share of its length. For p = (1, 2, 0), a =
    // (0, 0, 0) and b = (4, 0, 0), t is 4 / 16 = 0.25 and the point is (1, 0, 0).
    const float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / len2;
    return {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
}

}  // namespace

void place_edit_resize_floor(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    i32 w = 0, h = 0;
    if (!place || !ask_floor_size(*place, &w, &h)) return;
    place->resize_grid(w, h);
    refresh_if_shown();
    editor_report("Floor resized to (%d x %d).", w, h);
}

void place_edit_new_floor(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    i32 w = 0, h = 0;
    // The place is tested first because ask_floor_size needs it for its default values.
    if (!place || !ask_floor_size(*place, &w, &h)) return;
    // Runs only after both sizes are accepted, so cancelling keeps the place. The pointer is used
    // again below, so this call must leave the Place object itself standing.
    place_view.clear_place();
    place->resize_grid(w, h);
    dialog_system.clear();
    refresh_if_shown();
    editor_report("New floor created (%d x %d).", w, h);
}

void place_edit_clear_floor_map(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    if (!place || !editor_host().confirm("Do you want to clear the floor map?")) return;
    const i32 w = place->width, h = place->height;
    // The whole floor is opened first and the four edges are laid over it; in the other order the
    // edges would be opened again. On a 10 x 8 floor, columns 1 to 8 of rows 1 to 6 stay open.
    place->set_cells(0, 0, w - 1, h - 1, Floor::OPEN);
    place->set_cells(0, 0, 0, h - 1, Floor::WALL_CAN_SHARE);
    place->set_cells(w - 1, 0, w - 1, h - 1, Floor::WALL_CAN_SHARE);
    place->set_cells(0, 0, w - 1, 0, Floor::WALL_CAN_SHARE);
    place->set_cells(0, h - 1, w - 1, h - 1, Floor::WALL_CAN_SHARE);
    refresh_if_shown();
}

void place_edit_save_floor_map(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    if (!place) return;
    // Comes before the dialog, which lists the files of a folder.
    make_script_folder();
    char path[File::kMaxPath + 1];
    if (!editor_host().save_file({.filter_text = "Floor Map (*.flm)",
                                  .pattern = "*.flm",
                                  .folder = kEditScriptFolder,
                                  .title = "(^_^) Save Floor Map (^_^)",
                                  .default_extension = "FLM"},
                                 path))
        return;
    FileReplace out;
    // The chain stops at the first failure, so commit is reached only after the whole map has been
    // written.
    if (!out.begin(path) || !place->write_floor_map(out.file) || !out.commit()) {
        editor_report("Error writing file: \"%s\"", path);
        return;
    }
    editor_report("File %s saved", path);
}

void place_edit_delete_all_lights(EditMenuItem*) {
    Scene* scene = place_view.get_current_place() ? place_view.scene() : nullptr;
    // With no lights there is nothing to confirm, so no question is asked.
    if (!scene || scene->light_count() == 0) return;
    if (editor_host().confirm("Do you want to delete all the lights in this scene?")) scene->clear_lights();
}

void place_edit_select_curves(EditMenuItem*) {
    if (Place* place = place_view.get_current_place()) for_curves(*place, [](Curve& c) { c.select_all(); });
}

void place_edit_deselect_curves(EditMenuItem*) {
    if (Place* place = place_view.get_current_place()) for_curves(*place, [](Curve& c) { c.deselect_all(); });
}

void place_edit_toggle_curves(EditMenuItem*) {
    if (Place* place = place_view.get_current_place()) for_curves(*place, [](Curve& c) { c.toggle_all(); });
}

void place_edit_reverse_curves(EditMenuItem*) {
    if (Place* place = place_view.get_current_place()) for_curves(*place, [](Curve& c) { c.reverse(); });
}

void place_edit_delete_selected_curves(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    // Counting down means that a removal which closes up the list can shift only positions already
    // visited. Counting up could skip the curve after a removed one.
    for (i32 i = place ? place->curves.count : 0; i >= 1; --i) {
        const i32 id = id_list_at(place->curves, i);
        const Curve* c = curve_array.get_curve(id);
        if (c && c->any_selected()) curve_array.remove(id);
    }
}

// Looks at ordered pairs of Bezier curves where one's end meets the other's start. A joint whose
// point is selected on q's side moves onto the line between the control points on either side of
// it, so both curves run through it in one direction without a corner. The control points stay
// where they are.
void smooth_curve_joints(Place& place) {
    for (i32 i = place.curves.count; i >= 1; --i) {
        Curve* q_curve = place.get_curve(i);
        BezierCurve* q = q_curve ? q_curve->as_bezier() : nullptr;
        if (!q) continue;
        for (i32 j = place.curves.count; j >= 1; --j) {
            // A curve is not paired with itself, so the point where a closed curve meets its own
            // start is not smoothed on its account.
            Curve* r_curve = j == i ? nullptr : place.get_curve(j);
            BezierCurve* r = r_curve ? r_curve->as_bezier() : nullptr;
            if (!r) continue;
            if (q->start.selected && same_point(r->end.p, q->start.p)) {
                const D3DVECTOR joint = nearest_on_line(q->start.p, q->control1.p, r->control2.p);
                // Both curves get the same value, so the ends still compare equal when the pair
                // comes up again the other way round. The updates follow once both points are
                // written.
                q->start.p = r->end.p = joint;
                q->update();
                r->update();
            }
            // The mirror case, q's end on r's start. Two starts or two ends that meet are not
            // treated as a joint.
            if (q->end.selected && same_point(r->start.p, q->end.p)) {
                const D3DVECTOR joint = nearest_on_line(q->end.p, q->control2.p, r->control1.p);
                q->end.p = r->start.p = joint;
                q->update();
                r->update();
            }
        }
    }
}

void place_edit_smooth_curve_joints(EditMenuItem*) {
    if (Place* place = place_view.get_current_place()) smooth_curve_joints(*place);
}

void place_edit_delete_all_curves(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    if (!place || place->curves.count == 0) return;
    if (!editor_host().confirm("Do you want to delete all the curves?")) return;
    // The id is read from the list before its curve is removed, and the walk runs from the end for
    // the same reason as when deleting the selected curves.
    for (i32 i = place->curves.count; i >= 1; --i) curve_array.remove(id_list_at(place->curves, i));
    clear_curve_state();
}

void place_edit_save_scene(EditMenuItem*) {
    Place* place = place_view.get_current_place();
    Scene* scene = place ? place->scene : nullptr;
    if (!scene) return;
    make_script_folder();
    char path[File::kMaxPath + 1];
    if (!editor_host().save_file({.filter_text = "Script (*.TXT)",
                                  .pattern = "*.TXT",
                                  .folder = kEditScriptFolder,
                                  .title = "(^_^) Save Scene (^_^)",
                                  .default_extension = "TXT"},
                                 path))
        return;
    // The script is made whole first: a part the script cannot say leaves
    // the old file as it was, rather than a script cut off at that part.
    std::string text, unknown;
    if (!place_scene_script(*place, scene, &text, &unknown)) {
        editor_report("The scene was not saved: %s has no script form.", unknown.c_str());
        return;
    }
    FileReplace out;
    // The length is passed explicitly, so the text is written without a terminator. A failed begin
    // or write skips the commit.
    if (!out.begin(path) || !out.file.write(text.data(), i32(text.size())) || !out.commit()) {
        editor_report("Error writing file: \"%s\"", path);
        return;
    }
    editor_report("File %s saved", path);
}
