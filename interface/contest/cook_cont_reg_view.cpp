// The registration's chef view: the candidate chefs stand on a circle in
// the panel's own scene and the camera looks at the selected one from
// outside the circle, turning to the next one when the selection changes.
// A click on the chef brings the camera closer and shows, over the view,
// his cuisine skills by group and his recipes by cuisine type with their
// skill bars. The figures are built once per candidate list, the recipe
// rows once per selection; drawing only reads them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/contest/contest_def.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_help2.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/staff/staff_figure.h"

namespace {

constexpr float kPi = 3.14159265f, kTwoPi = 2.0f * kPi;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kHandCursor = 7;
// As the staff figures' light: 10 degrees right of the camera.
constexpr float kLightTurn = 0.17453292f;
// The view's camera: just in front of the circle's middle at chest height.
constexpr D3DVECTOR kCameraTarget{-2.0f, 0.0f, 50.0f};
// This heading holds only until place_chef_actors finds a candidate to look at; the target and the
// distance stay in use after that, because later moves copy the view's camera and change single
// fields of it.
constexpr float kCameraHeading = 1.29294f, kCameraDistance = 150.0f;
constexpr float kNear = 8.0f, kFar = 16392.0f;
// The view's rectangle from the panel's corner.
constexpr i32 kViewX1 = 128, kViewY1 = 80, kViewX2 = 598, kViewY2 = 340;
// The close-up's skill table and recipe list.
constexpr i32 kSkillTop = 98, kSkillBar = 17, kColumn = 24, kSkillRow = 16;
constexpr i32 kListX = 456, kListTop = 96, kListRow = 16, kRecipeBar = 10;

// The cuisine types' icons and recipe-list header bars, by type 1..15.
constexpr const char* kTypeIcons[] = {"bre",  "app",   "soup",  "main",  "des",   "cHot", "cIced", "cTea",
                                      "cOth", "cFood", "dCake", "dPast", "dSorb", "dOth", "dBev"};
constexpr const char* kTypeBars[] = {"breBar",   "appBar",   "soupBar",  "mainBar", "desBar",
                                     "cHotBar",  "cIcedBar", "cTeaBar",  "cOthBar", "cFoodBar",
                                     "dCakeBar", "dPastBar", "dSorbBar", "dOthBar", "dBevBar"};
// Indexed by class number minus one, for classes 1 to 6; disp_close_up tests kClassCount first, so
// a class beyond the table gets its row without an icon.
constexpr const char* kClassIcons[] = {"usa", "french", "italian", "german", "coffee", "dessert"};
constexpr i32 kTypeCount = i32(std::size(kTypeIcons));
constexpr i32 kClassCount = i32(std::size(kClassIcons));

ContestRegistration& reg() { return contest_registration; }

void put(i32 x, i32 y, const char* name, const ImageOptions& o = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &cook_cont_step1_res, o);
}

// Answers null for a type outside 1 to kTypeCount, so the caller has to test the result before
// drawing.
const char* type_icon(i32 t) { return t >= 1 && t <= kTypeCount ? kTypeIcons[t - 1] : nullptr; }

// The scene's one light comes from a little right of and above the camera
// of that heading: the chef it faces is lit from the front.
void aim_light(Scene& scene, float camera_heading) {
    SceneLight* light = scene.light_count() > 0 ? scene.get_light(0) : nullptr;
    if (!light) return;
    // The heading is written straight into the light, so mark_changed has to follow it.
    light->heading = camera_heading + kLightTurn;
    light->mark_changed();
}

// Takes off or adds whole turns until the angle lies in (-pi, pi]. The second loop includes -pi
// itself, which becomes pi, so a direction has just one value. The angle must be finite, or the
// loops would not end.
float wrap_angle(float a) {
    while (a > kPi) a -= kTwoPi;
    while (a <= -kPi) a += kTwoPi;
    return a;
}

}  // namespace

float CookContRegPanel::heading_towards(i32 selection, i32 count) {
    if (count <= 0) return 0.0f;
    // Chef i of n stands at the angle 2 pi / n * i, and the camera's heading is half a turn from
    // that. For chef 1 of 4 this is pi/2 + pi = 3 pi/2, which wraps to -pi/2. An empty list is
    // answered before the division.
    return wrap_angle(kTwoPi / float(count) * float(selection) + kPi);
}

void CookContRegPanel::create_view() {
    // A panel made again without being taken down first still holds the
    // last scene's lists: they are given back before the scene is cleared.
    chef_scene.free();
    chef_scene.reset();
    chef_scene.init();
    chef_view = mem_new<View>();
    chef_actors = mem_new<ActorList>();
    if (!chef_view || !chef_actors) error.mem_exhausted();
    chef_view->init();
    chef_view->set_clear(0, 1, 0);
    chef_view->set_depth_params(kNear, kFar, kFar);
    chef_view->set_scene(&chef_scene);
    chef_cam.init();
    // Comes after the view is made and has its scene, since reset_scene returns at once when there
    // is no view.
    reset_scene();
}

void CookContRegPanel::release_view() {
    // Must come first: the figures are dropped through both the scene and the actor list, and once
    // chef_actors is null clear_actors would only empty the rows.
    clear_actors();
    chef_cam.deinit();
    if (chef_actors) mem_delete(chef_actors);
    chef_actors = nullptr;
    if (chef_view) {
        // The view refers to chef_scene, so it is freed and deleted before the scene's own lists
        // are given back.
        chef_view->free();
        mem_delete(chef_view);
    }
    chef_view = nullptr;
    chef_scene.free();
    recipe_rows.clear(true);
    chef_figures.clear(true);
}

void CookContRegPanel::reset_scene() {
    if (!chef_view) return;
    const i32 X = x(), Y = y();
    // The viewport is in screen coordinates and 470 x 260 in size. With the panel's corner at (84,
    // 96) it runs from (212, 176) to (682, 436), so it has to be set again if the panel's corner
    // moves.
    chef_view->set_viewport(&screen_surface, &depth_surface, X + kViewX1, Y + kViewY1, X + kViewX2, Y + kViewY2);
    CameraParams camera;
    camera.init();
    camera.target = kCameraTarget;
    camera.heading = kCameraHeading;
    camera.pitch = 0.0f;
    camera.distance = kCameraDistance;
    chef_view->set_camera(&camera);
    // Both ends of the move get the same camera and the progress is set to its end, so the view
    // starts at rest and no earlier move carries on.
    chef_cam.current = chef_cam.to = camera;
    chef_cam.progress = 1.0f;
    staff_figure::light_scene(chef_scene, camera.heading);
}

void CookContRegPanel::clear_actors() {
    // The array counts from 1. Each figure is dropped from the scene and the actor list before its
    // row goes, because the row holds the pointers needed to find it.
    for (i32 i = chef_figures.count; i >= 1; --i) {
        auto* f = static_cast<ChefFigure*>(chef_figures.get(i));
        if (chef_actors) staff_figure::drop(chef_scene, *chef_actors, f->body, f->head);
    }
    chef_figures.clear(false);
}

void CookContRegPanel::place_chef_actors() {
    clear_actors();
    if (!chef_actors || !chef_view) return;
    const i32 n = reg().candidate_count();
    // All rows are appended before any is filled, so the array does not grow while build writes
    // through a pointer into it. One row per candidate also keeps row i matched to candidate i.
    for (i32 i = 1; i <= n; ++i) chef_figures.append_zeroed(1);
    for (i32 i = n; i >= 1; --i) {
        auto* f = static_cast<ChefFigure*>(chef_figures.get(i));
        staff_figure::build(chef_scene, *chef_actors, staff_figure::figure_of_unit(reg().candidate(i), true), true,
                            f->body, f->head);
        // A candidate whose figure could not be built keeps his row and leaves a gap on the
        // circle; the others do not close up, so heading_towards stays right for them.
        if (!f->body) continue;
        // Of 4 candidates the first has a = pi/2 and stands at (0, 60, 0) with a yaw of pi. The
        // yaw grows with the angle, so every chef is turned the same way relative to the centre.
        // heading_towards uses the same angle, and the two must change together.
        const float a = kTwoPi / float(n) * float(i);
        f->body->set_position_xyz(kCircleRadius * std::cos(a), kCircleRadius * std::sin(a), 0.0f);
        f->body->set_yaw(a + kPi / 2.0f);
    }
    if (n < 1) return;
    CameraParams camera = chef_view->camera;
    // A selection below 1 is raised to 1, so with nothing selected yet the camera looks at the
    // first chef. Only the heading changes; pitch and distance stay as the view has them.
    camera.heading = heading_towards(std::max<i32>(reg().selection, 1), n);
    chef_view->set_camera(&camera);
    aim_light(chef_scene, camera.heading);
    // The camera jumps to the chef here instead of turning to him: start and target are equal and
    // the move counts as finished.
    chef_cam.current = chef_cam.to = camera;
    chef_cam.progress = 1.0f;
}

void CookContRegPanel::turn_camera(const CameraParams& target) {
    if (!chef_view) return;
    // The move starts from the camera the view has now, not from the last target. Nothing moves
    // yet; step_chef_camera carries it on call by call.
    chef_cam.set_target(chef_view->camera, target);
    chef_cam.duration = kTurnMs;
}

void CookContRegPanel::selection_changed() {
    const i32 sel = reg().selection;
    // The rows are rebuilt even without a view, since they depend on the selected unit alone.
    build_recipe_list(reg().candidate(sel));
    if (!chef_view) return;
    CameraParams target = chef_view->camera;
    // Pitch and distance are copied from the view's present camera, so a close-up stays on from
    // chef to chef. This counts on the camera being at rest: in mid-move the copied values would
    // be those of a half-finished close-up.
    target.heading = heading_towards(sel, reg().candidate_count());
    // The light goes to the new heading at once, while the camera takes kTurnMs to get there.
    aim_light(chef_scene, target.heading);
    turn_camera(target);
}

void CookContRegPanel::toggle_close_up() {
    if (!chef_view) return;
    close_up = !close_up;
    CameraParams target = chef_view->camera;
    // The step is relative to the present distance: 150 goes to 125 and back to 150. Starting it
    // in mid-move would leave the camera at some other distance for good, whereas the pitch is set
    // to fixed values and cannot drift.
    target.distance += close_up ? -kCloseUpStep : kCloseUpStep;
    target.pitch = close_up ? kCloseUpPitch : 0.0f;
    turn_camera(target);
}

void CookContRegPanel::build_recipe_list(i16 unit) {
    recipe_rows.clear(false);
    // A unit number below 1, a missing unit or one that is no chef leaves chef null; the loop then
    // does not run and the list ends up empty.
    Unit* u = unit > 0 ? unit_array.get(unit) : nullptr;
    const UnitChef* chef = u ? u->as_chef() : nullptr;
    const i32 types = RecipeRes::available_cuisine_types();
    for (i32 t = 1; chef && t <= types; ++t) {
        const RecipeRow header{ROW_HEADER, i16(t)};
        // The header goes in before it is known whether any recipe follows, and its row number is
        // kept for the test after the inner loop.
        const i32 at = recipe_rows.append(&header);
        for (i32 k = 1; k <= chef->recipe_count(); ++k) {
            const ChefRecipe* entry = chef->get_recipe(k);
            const RecipeInfo* recipe = entry ? recipe_res.get_recipe(entry->recipe) : nullptr;
            if (!recipe || recipe->default_cuisine_type() != t || !UnitChef::can_cook(i16(k))) continue;
            // The row stores the position in the chef's own list, not the recipe's number;
            // disp_close_up passes it back to get_recipe, so the rows must be rebuilt when that
            // list changes.
            const RecipeRow row{ROW_RECIPE, i16(k)};
            recipe_rows.append(&row);
        }
        // If the header is still the last row, the type had no recipe to show. A header appended
        // as row 5 with the count still 5 is taken out again, so no empty group is listed.
        if (recipe_rows.count == at) recipe_rows.remove(at);
    }
    // The slider's value is the number of the first row shown, counting from 1.
    recipe_slider.set_range(1, recipe_rows.count, 1);
}

const CookContRegPanel::RecipeRow* CookContRegPanel::recipe_row(i32 i) const {
    return i >= 1 && i <= recipe_rows.count ? static_cast<const RecipeRow*>(recipe_rows.get(i)) : nullptr;
}

bool CookContRegPanel::team_step_shown() const {
    // The order of the tests matters: contest is followed only once the registration is known to
    // be open and at the team step.
    return visible && reg().is_open() && reg().step == ContestRegistration::STEP_TEAM &&
           reg().contest->run_step == ContestRegistration::kTeamRunStep;
}

void CookContRegPanel::render_view() {
    if (team_step_shown() && chef_view && chef_view->is_valid()) chef_view->render(1);
}

void CookContRegPanel::disp_step2_overlay(i32 pass) {
    if (!team_step_shown()) return;
    const ContestDef* def = reg().definition;
    const i32 X = x(), Y = y();
    const i32 count = reg().candidate_count();
    if (pass == 1 && count > 1) {
        put(X + 136, Y + 296, "switcbox");
        // Each entered chef's small face fills his slot.
        for (i32 t = 0; def && t < def->max_team_size; ++t) {
            // Slots count from 0 and members from 1, with 40 pixels from slot to slot, so slot 2
            // shows member 3 at X + 312. A slot without a member, or whose chef has no model of
            // his own, gets the empty box.
            CookContest* contest = reg().contest;
            const UnitChef* chef = contest ? contest->team_member(t + 1) : nullptr;
            if (chef && chef->has_unique_model())
                canvas.put_bitmap(i16(X + 232 + 40 * t), i16(Y + 304), chef->unique_model_name(), &chef_face_small_res,
                                  {});
            else
                put(X + 232 + 40 * t, Y + 304, "picbox");
        }
    }
    if (pass == 4 && count > 1)
        font_verdana_10_bold.center_text(X + 138, Y + 296, X + 222, Y + 314, t_ckcont_ccstep1_24(), kWhite, 0, kTint,
                                         {});
    // Visibility is worked out anew on every call, before the buttons are drawn: arrows need two
    // candidates to turn between, entering needs at least one chef in the team.
    left_arrow.visible = right_arrow.visible = count >= 2;
    enter_button.visible = reg().contest && reg().contest->team_list.count > 0;
    drop_button.disp(pass);
    enter_button.disp(pass);
    left_arrow.disp(pass);
    right_arrow.disp(pass);
    // The tables wait until the camera has come to rest, so they are also hidden while it turns
    // from one chef to the next with the close-up on.
    if (reg().selection >= 1 && close_up && !chef_cam.moving()) disp_close_up(pass);
}

void CookContRegPanel::disp_close_up(i32 pass) {
    // The corner is taken here because the local x and y further down hide the functions of the
    // same names.
    const i32 X = x(), Y = y();
    Unit* u = unit_array.get(reg().candidate(reg().selection));
    UnitChef* chef = u ? u->as_chef() : nullptr;
    if (!chef) return;
    if (pass == 1) {
        // The skill table: per cuisine group a row of its types' icons, then
        // one row per class of the group with a bar per type.
        i32 y = Y + kSkillTop;
        for (i32 g = 1; g <= RecipeRes::available_cuisine_groups(); ++g) {
            put(X + 140, y, "cskRowT");
            i32 x = X + 160;
            for (i32 t = 1; t <= RecipeRes::available_cuisine_types(); ++t) {
                if (RecipeRes::cuisine_type_group(t) != g) continue;
                if (const char* icon = type_icon(t)) put(x, y, icon);
                // The column moves on even when a type has no icon. The bars below walk the types
                // with the same filter and step, which is what keeps each bar under its own type.
                x += kColumn;
            }
            y += kSkillRow;
            for (i32 c = 1; c <= RecipeRes::available_cuisine_classes(); ++c) {
                if (RecipeRes::cuisine_class_group(c) != g) continue;
                put(X + 140, y, c % 2 ? "cskRowL" : "cskRowD");
                if (c <= kClassCount) put(X + 140, y, kClassIcons[c - 1]);
                x = X + 160;
                for (i32 t = 1; t <= RecipeRes::available_cuisine_types(); ++t) {
                    if (RecipeRes::cuisine_type_group(t) != g) continue;
                    const float s = std::clamp(chef->update_cuisine_skill(c, t), 0.0f, 100.0f);
                    // A skill of 50 gives 17 * 50 / 100 = 8.5, cut to 8, so source columns 0 to 7
                    // are drawn. A width of 0 is skipped, as it would ask for a last column of -1.
                    const i32 w = i32(float(kSkillBar) * s / 100.0f);
                    if (w > 0) put(x + 4, y + 5, "CSKBARFU", {.src_x1 = 0, .src_y1 = 0, .src_x2 = w - 1, .src_y2 = 5});
                    x += kColumn;
                }
                y += kSkillRow;
            }
        }
    }
    // The recipe list from the slider's row, ten at a time.
    const i32 first = std::max(recipe_slider.value, 1);
    const i32 last = std::min(first + kRecipeRowsShown - 1, recipe_rows.count);
    for (i32 i = first, y = Y + kListTop; i <= last; ++i, y += kListRow) {
        // Not tested for null: the loop's bounds keep i between 1 and the row count, the range
        // recipe_row answers for.
        const RecipeRow* row = recipe_row(i);
        if (row->kind == ROW_HEADER) {
            const CuisineType* type = recipe_res.get_cuisine_type(row->id);
            if (pass == 1) {
                put(X + kListX, y, "rskBar");
                if (row->id >= 1 && row->id <= kTypeCount) put(X + kListX, y, kTypeBars[row->id - 1]);
            }
            if (pass == 4 && type)
                font_verdana_10_bold.center_text(X + 471, y + 2, X + 581, y + 13, type->name, kWhite, 0, kTint, {});
            continue;
        }
        const ChefRecipe* entry = chef->get_recipe(row->id);
        const RecipeInfo* recipe = entry ? recipe_res.get_recipe(entry->recipe) : nullptr;
        if (pass == 1) {
            // The stripe follows the row's number and not its place on the screen, so a row keeps
            // its shade while the list scrolls.
            put(X + kListX, y, i % 2 == 0 ? "rsk1" : "rsk2");
            // The entry is packed: its skill is read by value.
            const float skill = entry ? float(entry->skill) : 0.0f;
            const float s = std::clamp(skill, 0.0f, 100.0f);
            // The bar fills from the bottom, so this is the part left out at the top. A skill of
            // 75 gives 10 * 0.25 = 2.5, cut to 2: the picture starts at its row 2 and is drawn 2
            // pixels lower. A skill of 0 leaves out all 10 and draws nothing.
            const i32 empty = i32(float(kRecipeBar) * (1.0f - s / 100.0f));
            if (empty < kRecipeBar)
                put(X + 459, y + 3 + empty, "sbar_p", {.src_x1 = 0, .src_y1 = empty, .src_x2 = -1, .src_y2 = -1});
        }
        if (pass == 4 && recipe) {
            font_verdana_10.put_paragraph(X + 471, y + 2, X + 581, y + 13, recipe->name, kWhite, {.modes = kTint});
            help_system.set_custom_help(X + 471, y + 2, X + 581, y + 13, t_help2_ccstep1_1(), recipe->name);
        }
    }
    if (pass == 4) {
        font_verdana_10_bold.center_text(X + 140, Y + 85, X + 275, Y + 95, t_ckcont_ccstep1_43(), kBlack, 0, kTint, {});
        font_verdana_10_bold.center_text(X + 456, Y + 86, X + 584, Y + 96, t_ckcont_ccstep1_42(), kBlack, 0, kTint, {});
    }
    // detect_close_up reads this flag too, so the slider takes input only when the last drawing
    // found more rows than fit.
    recipe_slider.visible = recipe_rows.count > kRecipeRowsShown;
    recipe_slider.disp(pass);
}

bool CookContRegPanel::draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass != 1) return true;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", {.right = i16(x2)});
    put(x1, y1 + 5, "vback_ct", {.right = i16(x2), .bottom = i16(y2 - 5)});
    put(x1, y2 - 4, "vback_bt", {.right = i16(x2)});
    // Dragging comes before hovering, so the thumb stays pressed when the mouse slips off the
    // track during a drag.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    // Nine characters just hold a name such as vb_tp_dn and its ending zero; a longer state name
    // would be cut.
    char piece[3][9];
    std::snprintf(piece[0], sizeof piece[0], "vb_tp_%s", state);
    std::snprintf(piece[1], sizeof piece[1], "vb_ct_%s", state);
    std::snprintf(piece[2], sizeof piece[2], "vb_bt_%s", state);
    const i32 start = s->thumb_start(), end = s->thumb_end();
    // A long thumb is a top piece 9 high, a middle stretched to fit and a bottom piece 7 high, so
    // above 17 pixels there is always something left for the middle.
    if (end - start > 17) {
        put(x1 - 1, start, piece[0]);
        put(x1 - 1, start + 9, piece[1], {.bottom = i16(end - 7)});
        put(x1 - 1, end - 7, piece[2]);
    } else {
        // A short thumb is the two end pieces joined at its centre, held 9 pixels inside the
        // track. On a track from 100 to 260, a thumb from 100 to 110 has its centre at 105, raised
        // to 109, and its top piece starts at 100. The track must be at least 18 high for the
        // clamp's limits to be in order.
        const i32 m = std::clamp((start + end) / 2, y1 + 9, y2 - 9);
        put(x1 - 1, m - 9, piece[0]);
        put(x1 - 1, m, piece[2]);
    }
    return true;
}

// Step 2's input in the chef view: camera moves finish first; then the
// hand over the chef, the recipe slider and the close-up click.
void CookContRegPanel::step_chef_camera() {
    if (chef_cam.update() && chef_view) chef_view->set_camera(&chef_cam.current);
}

bool CookContRegPanel::detect_chef_view() {
    step_chef_camera();
    // Answers true while a move runs, telling the caller that the input is taken; this is what
    // keeps a new move from starting out of a half-finished one.
    if (chef_cam.moving()) return true;
    const i32 X = x(), Y = y();
    const bool over = input_device.is_mouse_in_area(X + kChefX1, Y + kChefY1, X + kChefX2, Y + kChefY2) != 0;
    // Set on every call and not only over the chef, so the hand goes away again when the mouse
    // leaves him.
    mouse_cursor.set_shape(over ? kHandCursor : MouseCursor::kShapeNormal);
    return false;
}

bool CookContRegPanel::detect_close_up() {
    // The slider is asked first, and only while the close-up is on: its visible flag is left over
    // from the last drawing of the close-up and may still be set after it closes.
    if (close_up && recipe_slider.visible && recipe_slider.detect() == 1) return true;
    const i32 X = x(), Y = y();
    if (input_device.click_in_area(X + kChefX1, Y + kChefY1, X + kChefX2, Y + kChefY2, 0)) {
        toggle_close_up();
        return true;
    }
    return false;
}
