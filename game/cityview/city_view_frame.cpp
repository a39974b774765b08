// The city view's share of every tick in game mode 3: the input (camera
// first, then the panels in their fixed order and the handler of the
// interaction mode), the city step while the clock runs, and drawing the
// scene with the panels over it in their layers.
#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/fx/hdr_render.h"
#include "engine/fx/screen_glow.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/particle_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/text_box.h"
#include "game/city/city.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/cityview/view_control.h"
#include "game/flow/messages.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/select_campaign_panel.h"

u8 CityView::process_input() {
    if (!view || !cam_man) return 0;
    if (cam_man->update()) view->set_camera(&cam_man->current);
    const bool following = camera_follow_unit(followed_unit, follow_distance, view->camera.pitch) != 0;
    // The full-screen front-end panels keep the turned-away camera still;
    // the credits join them here once they exist.
    const bool front_end_up = (main_menu.opened && main_menu.visible) || select_campaign_panel.visible ||
                              sand_box_panel.visible || demo_screen.open;
    if (input_enabled && !front_end_up) {
        view_rotate(this);
        if (!following) {
            view_zoom(this);
            view_scroll(this, text_box_focus != nullptr || text_box_multi_focus != nullptr);
        }
    }
    // The panels in their input order, then the keyboard shortcuts; the
    // title menu is asked before the city view (the game's view input), and
    // while it shows the city view takes no input. The tutorial's filter
    // comes here once the tutorial exists.
    if (panels_input()) return 0;
    if (!text_box_focus && !text_box_multi_focus && !shortcuts_locked()) process_shortcuts();
    if (picking_blocked || contest_pending || !input_enabled) return 0;
    // The placement cursor is updated and the handler of the current
    // interaction mode runs here, with in_dispatch set while it runs, once
    // the modes' handlers exist.
    return 0;
}

void CityView::step() {
    if (view) view->set_scene(current_scene());
    // The visitors, the city array's hook, the firms (FirmArray::process),
    // the walkers and the street and traffic lights come first here once
    // each exists; then the messages and the particles of the view's scene.
    message_tick.process();
    particle_manager.display(view);
    // Every city's road network and junctions follow here once they exist.
}

void CityView::prepare_scene() {
    City* city = current_city();
    if (!city) return;
    check_terrain(city);
    // The shown floor's groups are built here once floors exist.
    update_actors();
    check_terrain_groups(city);
    // The shown firm's floor meshes follow here once floors exist.
    light_sys.place_sun_moon(view);
}

void CityView::render() {
    if (!view) return;
    if (!view->sorter) prepare_scene();
    if (view->is_valid()) {
        if (game_config.hdr)
            hdr_render_configured(view);
        else
            view->draw(1);
    }
    if (Scene* city_scene = current_scene()) city_scene->free_extra_mesh();
    if (game_config.screen_glow) {
        if (!screen_effect) screen_effect = mem_new<ScreenGlow>();
        screen_effect->render();
    }
    // The panels' four layers with their canvas flushes and 3D previews,
    // the help system and the listener following the camera are drawn here
    // once those exist. The title menu's passes are drawn over this frame
    // by the game's frame (draw_front_end_frame).
}

void CityView::pre_render() {
    if (!view) return;
    if (view->sorter) prepare_scene();
    if (view->is_valid()) view->render_scene();
}
