// The staff panel's portrait: the member or job candidate the chef or staff
// page is about, as a small animated 3D figure in the panel's own scene,
// and the left frame around it, whose middle slice stretches with the
// panel's height. A figure is one actor (a whole-body model) or two (a body
// and its head on the body's head bone); every build starts by deleting the
// previous ones, so the actor list's slots are reused and never grow.
#include "interface/staff/staff_panel.h"

#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/res/staff_res.h"
#include "interface/staff/staff_figure.h"
#include "interface/lesson_window.h"

namespace {

// The side frame: the picture's first 250 rows as they are, the next 30
// stretched by the panel's extra height, the last 32 below them; from x 8 to 214.
constexpr i32 kFrameX = 8, kFrameTop = 32, kFrameRight = 214;
constexpr i32 kTopRows = 250, kMiddleRows = 280, kAllRows = 312;

}  // namespace

void ChefInfoPanel::reset_portrait() {
    release_portrait();
    staff_figure::light_scene(portrait_scene, portrait_view ? portrait_view->camera.heading : 0.0f);
}

i32 ChefInfoPanel::portrait_person() const {
    const bool chef_page = page == CHEF_PAGE;
    const bool hiring = action == HIRE;
    i32 id = chef_page ? chef_unit_id : staff_unit_id;
    if (hiring)
        id = (chef_page ? no_chef_candidate : no_staff_candidate) ? 0 : chef_page ? chef_candidate : staff_candidate;
    return (i32(page) << 20) | (i32(hiring) << 16) | (id & 0xFFFF);
}

void ChefInfoPanel::release_portrait() {
    if (portrait_actors) staff_figure::drop(portrait_scene, *portrait_actors, portrait_actor, portrait_actor_2);
    portrait_actor = portrait_actor_2 = nullptr;
    portrait_shown = -1;
    portrait_scene.clear(nullptr);
}

void ChefInfoPanel::build_portrait() {
    if (page == OVERVIEW_PAGE || !portrait_actors) return;
    city_view.stop_follow(false);
    following = 0;
    staff_figure::drop(portrait_scene, *portrait_actors, portrait_actor, portrait_actor_2);
    portrait_shown = portrait_person();
    const bool chef_page = page == CHEF_PAGE;
    if (page != CHEF_PAGE && page != STAFF_PAGE) return;
    staff_figure::Figure f;
    if (action == HIRE) {
        const bool none = chef_page ? no_chef_candidate : no_staff_candidate;
        if (!none)
            f = staff_figure::figure_of_record(staff_res.get(chef_page ? chef_candidate : staff_candidate), chef_page);
    } else {
        f = staff_figure::figure_of_unit(chef_page ? chef_unit_id : staff_unit_id, chef_page);
    }
    staff_figure::build(portrait_scene, *portrait_actors, f, chef_page, portrait_actor, portrait_actor_2);
}

void ChefInfoPanel::render_portrait() {
    if (!shown || page == OVERVIEW_PAGE) return;
    if (tutorial_lesson::lesson_under_option_menu()) return;
    if (portrait_view && portrait_view->is_valid()) portrait_view->render(0);
}

void ChefInfoPanel::disp_side_frame(i32 extra) {
    const i16 x2 = i16(kFrameRight);
    canvas.put_bitmap(i16(kFrameX), i16(kFrameTop), "panelTp", set_panel,
                      {.src_y1 = 0, .src_y2 = kTopRows - 1, .right = x2, .bottom = i16(kFrameTop + kTopRows - 1)});
    canvas.put_bitmap(i16(kFrameX), i16(kFrameTop + kTopRows), "panelTp", set_panel,
                      {.src_y1 = kTopRows,
                       .src_y2 = kMiddleRows - 1,
                       .right = x2,
                       .bottom = i16(kFrameTop + kMiddleRows - 1 + extra)});
    canvas.put_bitmap(
        i16(kFrameX), i16(kFrameTop + kMiddleRows + extra), "panelTp", set_panel,
        {.src_y1 = kMiddleRows, .src_y2 = kAllRows - 1, .right = x2, .bottom = i16(kFrameTop + kAllRows - 1 + extra)});
    bound_x1 = kFrameX;
    bound_x2 = kFrameRight;
    bound_y1 = kFrameTop;
    bound_y2 = bottom_bar_y - 1;
}
