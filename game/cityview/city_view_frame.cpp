// The city view's share of every tick in game mode 3: the input (camera
// first, then the panels in their fixed order and the handler of the
// interaction mode), the city step while the clock runs, and drawing the
// scene with the panels over it in their layers.
#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/app/view_hooks.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/device/display_mode.h"
#include "engine/fx/hdr_render.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/particle_manager.h"
#include "engine/fx/screen_glow.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "game/business/firm_array.h"
#include "game/city/cinematics_panel.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/cityview/view_control.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/state/messages.h"
#include "game/interior/floor.h"
#include "game/roads/street_light.h"
#include "game/script/dialog_system.h"
#include "game/state/panel_hooks.h"
#include "game/state/lessons.h"

namespace {

constexpr i32 kLeftButton = 0;

// While the month's statement shows under a conversation, a left press
// that does not land on the conversation's window is the statement's.
bool statement_takes_press(bool on_conversation) {
    return panels().month_report_shown() && input_device.press_count(0) != 0 && !on_conversation;
}

}  // namespace

// The handlers of the interaction modes: selection, inspection and none
// (0, 1, 6), the furniture modes (2 to 5), the room modes (7 to 9), decor
// editing (10 to 18, of which only 11 to 13 act) and scene and light editing
// (19 to 25). An empty slot does nothing.
CityView::ModeHandler CityView::mode_handlers[CITY_MODE_LAST + 1] = {
    [](CityView& v) { v.input_select(); },
    [](CityView& v) { v.input_inspect(); },
    [](CityView& v) { v.input_add_item(); },
    [](CityView& v) { v.input_delete_item(); },
    [](CityView& v) { v.input_move_item(); },
    [](CityView& v) { v.input_add_item_set(); },
    [](CityView& v) { v.input_none(); },
    [](CityView& v) { v.input_add_room(); },
    [](CityView& v) { v.input_delete_room(); },
    [](CityView& v) { v.input_adjust_room(); },
    nullptr,
    [](CityView& v) { v.input_add_decor(); },
    [](CityView& v) { v.input_delete_decor(); },
    [](CityView& v) { v.input_select_decor(); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](CityView& v) { v.input_new_city_box(); },
    [](CityView& v) { v.input_mark_city_boxes(); },
    [](CityView& v) { v.input_edit_walker_emitters(); },
    [](CityView& v) { v.input_mark_walker_emitters(); },
    [](CityView& v) { v.input_camera_bound_planes(); },
    [](CityView& v) { v.input_light_info(); },
    [](CityView& v) { v.input_mesh_normals(); },
};

u8 CityView::process_input() {
    if (!view || !cam_man) return 0;
    if (cam_man->update()) view->set_camera(&cam_man->current);
    const bool following = camera_follow_unit(followed_unit, follow_distance, view->camera.pitch) != 0;
    // The front-end screens keep the player's camera still while open.
    if (input_enabled && front_end_closed()) {
        view_rotate(this);
        if (!following) {
            view_zoom(this);
            view_scroll(this, text_box_focus != nullptr || text_box_multi_focus != nullptr);
        }
    }
    // A message pop-up that is up takes the input and ends the pass.
    if (rt_popup_window.is_shown()) {
        rt_popup_window.detect();
        return 0;
    }
    // A conversation takes all of the input while the dialogue window has
    // entries, except a click beside it while the month's statement shows:
    // the statement's OK is the panel on top where the click lands.
    if (dialog_system.count() > 0 && !statement_takes_press(dialog_system.covers(input_device.left_button.press_x,
                                                                                 input_device.left_button.press_y))) {
        dialog_system.detect(0);
        return 0;
    }
    // The top bar's pop-up ends the pass next while it is open; the customer
    // conversation after it.
    if (panels().popup_input()) return 0;
    // The title menu is asked before the city view (the game's view input),
    // and while it shows the city view takes no input.
    // With the developer switch on, the editor's menu takes the input before
    // the panels.
    if (sys.developer_mode && city_edit_menu.detect()) return 0;
    const PanelInput panels = panels_input();
    if (panels == PANELS_STOP) return 0;
    const bool used = panels == PANELS_USED;
    if (!used && !text_box_focus && !text_box_multi_focus && !tutorial_running() && !shortcuts_locked())
        process_shortcuts();
    // Room drawing and adjusting go on under a panel that took the click.
    if (used && !tutorial_running() && mode != CITY_MODE_ADD_ROOM && mode != CITY_MODE_ADJUST_ROOM) return 0;
    // Held back by a lesson, the pass still shows the held item or the
    // arrow as the cursor's place asks.
    if (tutorial_running() && !lesson_lets_mode_input(used)) {
        update_placement_cursor();
        return 0;
    }
    update_placement_cursor();
    panel_took_input = u8(used);
    dispatch_mode();
    panel_took_input = 0;
    return 0;
}

bool CityView::lesson_lets_mode_input(bool used) {
    const i32 lesson = lesson_hooks.running_lesson(), step = lesson_hooks.current_step();
    const i32 x = input_device.x, y = input_device.y;
    PanelHooks& p = panels();
    // A click on the lesson's window is the window's alone, wherever the
    // button is let go: Next moves the window on its press, and the release
    // reached the tool below (a held picture hung a second time).
    const InputButton& left = input_device.left_button;
    if (input_device.press_count(kLeftButton) != 0)
        lesson_window_press = u8(p.over_lesson_window(left.press_x, left.press_y));
    if (p.over_lesson_window(x, y)) return false;
    if (lesson_window_press && input_device.release(kLeftButton)) {
        lesson_window_press = 0;
        return false;
    }
    // A lesson's own detect swallows the input it does not want the panels
    // to see; the furniture and room tools still get it, the steps that
    // teach them need it.
    if (mode < (used ? CITY_MODE_ADD_ITEM : CITY_MODE_SELECT) || mode > CITY_MODE_ADJUST_ROOM) return false;
    const bool deleting_taught = (lesson == 4 && step == 2) || (lesson == 3 && step == 6) || lesson >= 6;
    if (mode == CITY_MODE_DELETE_ITEM && !deleting_taught) return false;
    if (mode == CITY_MODE_DELETE_ROOM && !(lesson == 6 && (!used || step != 8))) return false;
    if (mode != CITY_MODE_ADD_ROOM && mode != CITY_MODE_ADJUST_ROOM && !p.in_game_menu_shown() && p.over_bars(x, y))
        return false;
    // Lesson 1 takes the player inside and out by clicks in the street only
    // at the steps that ask for them.
    return !(mode == CITY_MODE_SELECT && lesson == 1 && (step < 8 || step > 10));
}

void CityView::dispatch_mode() {
    in_dispatch = 1;
    place_error_recording = 1;
    if (mode >= 0 && mode <= CITY_MODE_LAST && mode_handlers[mode]) mode_handlers[mode](*this);
    place_error_recording = 0;
    in_dispatch = 0;
}

bool CityView::mouse_over_bars() { return panels().over_bars(input_device.x, input_device.y); }

void CityView::update_placement_cursor() {
    if (mode != CITY_MODE_ADD_ITEM && mode != CITY_MODE_MOVE_ITEM && mode != CITY_MODE_ADD_ITEM_SET) return;
    const bool hide = mouse_over_bars() || (tutorial_running() && panels().in_game_menu_shown());
    previews_hidden = u8(hide);
    const u8 shown = hide ? 0 : 1;
    if (preview_actor) preview_actor->visible = shown;
    for (Actor* actor : set_actors)
        if (actor) actor->visible = shown;
    for (Actor* actor : dependant_actors)
        if (actor) actor->visible = shown;
    if (hide) {
        mouse_cursor.set_shape(kCursorArrow);
        return;
    }
    const bool carrying = holding_item || holding_item_set;
    mouse_cursor.set_shape(mode == CITY_MODE_MOVE_ITEM ? (carrying ? kCursorCarry : kCursorMove) : kCursorPlace);
}

void CityView::step() {
    if (view) view->set_scene(current_scene());
    // The cities themselves have no step (CityArray::process is empty): the
    // visitors come first.
    visitor_array.process();
    firm_array.process();
    walker_array.process();
    // Then the lights, the messages and the particles of the view's scene.
    street_light_array.process();
    message_tick.process();
    particle_manager.display(view);
    step_roads();
}

void CityView::prepare_scene() {
    City* city = current_city();
    if (!city) return;
    check_terrain(city);
    if (shown_floor()) build_floor_groups();
    update_actors();
    check_terrain_groups(city);
    if (current_firm()) build_floor_meshes();
    // Nothing sets the city view's cell display mode, so the shown floor's
    // cells are never laid as a grid here; the place view's grid overlay is
    // the only caller of build_cell_grid.
    light_sys.place_sun_moon(view);
    // The unlit outdoor models follow the time of day through the view's tint.
    view->daylight = light_sys.daylight();
    view->daylight_on = 1;
}

void CityView::render(bool pictured) {
    if (!view) return;
    if (!view->sorter) prepare_scene();
    // Unpictured, the scene is still drawn for what drawing tells the world
    // (what culling marks drawn, the drawn actors' updates), with no picture.
    const bool picture_was_off = View::picture_off;
    View::picture_off = picture_was_off || !pictured;
    if (view->is_valid()) {
        if (game_config.hdr)
            hdr_render_configured(view);
        else
            view->draw(1);
    }
    View::picture_off = picture_was_off;
    // The overlay holds one frame's shapes; it keeps its storage for the next.
    if (Scene* city_scene = current_scene())
        if (city_scene->extra_mesh) city_scene->extra_mesh->clear();
    if (pictured && game_config.screen_glow) {
        if (!screen_effect) screen_effect = mem_new<ScreenGlow>();
        screen_effect->render();
    }
}

namespace {

constexpr i32 kPasses[] = {1, 2, 4};

}  // namespace

void CityView::draw_panels() {
    PanelHooks& shown = panels();
    const bool title = shown.title_shown();
    if (!title) draw_unit_labels();
    // Layer 1, in z-order: the panels, the dialogues, then what lies over them.
    for (i32 pass : kPasses) {
        shown.draw(PanelHooks::CITY_PANELS, pass);
        if (!title) draw_dialogues(pass);
        shown.draw(PanelHooks::CITY_OVER, pass);
    }
    for (i32 pass : kPasses) shown.draw(PanelHooks::CITY_LISTS, pass);
    if (sys.developer_mode && !title)
        for (i32 pass : kPasses) {
            city_edit_menu.disp(pass);
            editor_status_disp(pass);
        }
    if (is_status_line_shown()) draw_status_line(ViewHooks::kAllPasses);
    shown.draw(PanelHooks::CITY_PREVIEWS, 0);
    shown.draw(PanelHooks::CITY_FRONT, 0);
    view_hooks.empty_view_draw_hook(this, ViewHooks::kAllPasses);
    view_hooks.empty_frame_hook();
    flush_canvas();
    // Layer 2: the second drawing steps and pop-ups.
    for (i32 pass : kPasses) shown.draw(PanelHooks::CITY_POPUPS, pass);
    flush_canvas();
    // The pop-up previews: the recipe panel's zoom (the chef assignment's figure renders with the panels' previews).
    shown.draw(PanelHooks::CITY_ZOOMS, 0);
    // Layer 3: the pop-up windows over all.
    for (i32 pass : kPasses) {
        rt_popup_window.disp(u8(pass));
        popup_window.disp(u8(pass));
    }
    // Layer 4: the top bar's pop-up panel and the tutorial window.
    for (i32 pass : kPasses) shown.draw(PanelHooks::CITY_TOP, pass);
    help_system.disp(ViewHooks::kAllPasses);
    flush_canvas();
    end_frame_sounds();
}

void CityView::end_frame_sounds() {
    // Last of the frame: finished sounds are released and the listener
    // follows the camera the frame was drawn from.
    sound_man.update_sound_cityview(view, current_city());
}

void CityView::draw_dialogues(i32 pass) { dialog_system.disp(u8(pass)); }

void CityView::pre_render() {
    if (!view) return;
    if (view->sorter) prepare_scene();
    if (view->is_valid()) view->render_scene();
}

bool CityView::tutorial_running() { return lesson_hooks.running_lesson() != 0; }
