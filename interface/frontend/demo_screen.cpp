#include "interface/frontend/demo_screen.h"

#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/cityview/city_view.h"
#include "interface/frontend/main_menu.h"
#include "interface/panel_layout.h"

namespace {

// The camera behind the demo pictures looks straight down from 10 units
// above a point far below the city.
constexpr float kBlankTargetZ = -1000.0f;
constexpr float kStraightDown = 1.5707964f;
constexpr float kBlankDistance = 10.0f;

bool next_page(DemoScreen& screen) {
    ++screen.page;
    return true;
}
bool quit_demo(DemoScreen& screen) {
    screen.quit();
    return true;
}

// Next and Quit, from the middle of the screen 51 pixels above its bottom
// edge. Placed in screen pixels, so the buttons are not scaled.
enum DemoButton : u8 { NEXT, QUIT };
const PanelButtonRow<DemoScreen> kButtons[] = {
    {&DemoScreen::next_button, {"demoNx_u", "demoNx_d", "demoNx_o", nullptr}, -82, 0, nullptr, nullptr, next_page},
    {&DemoScreen::quit_button, {"demoCl_u", "demoCl_d", "demoCl_o", nullptr}, 36, 0, nullptr, nullptr, quit_demo},
};

}  // namespace

void turn_camera_away(CameraParams* saved) {
    if (!city_view.view || !saved) return;
    city_view.view->get_camera(saved);
    CameraParams nothing = *saved;
    nothing.target = D3DVECTOR{0.0f, 0.0f, kBlankTargetZ};
    nothing.heading = 0.0f;
    nothing.pitch = kStraightDown;
    nothing.distance = kBlankDistance;
    city_view.view->set_camera(&nothing);
}

DemoScreen::~DemoScreen() { deinit(); }

void DemoScreen::init() {
    open = 0;
    page = 0;
    if (!saved_camera) saved_camera = static_cast<CameraParams*>(MEM_ALLOC_ZERO(sizeof(CameraParams)));
    create_panel_buttons(*this, kButtons, &demo_screen_res,
                         {(current_display_mode.width - 1) / 2, current_display_mode.height - 51});
    next_button.set_help_text("Next", "Advance to the next screen.");
    quit_button.set_help_text("Quit", "Quit the game now.");
}

void DemoScreen::deinit() {
    open = 0;
    page = 0;
    if (saved_camera) {
        MEM_DEL(saved_camera);
        saved_camera = nullptr;
    }
    next_button.deinit();
    quit_button.deinit();
}

void DemoScreen::open_screen(i32 new_mode) {
    mode = new_mode;
    open = 1;
    page = 0;
    city_view.input_enabled = 0;
    sys.pause();
    // The city view's camera is kept and turned to look at nothing, so that
    // nothing shows behind the pictures.
    turn_camera_away(saved_camera);
}

void DemoScreen::close_screen() {
    open = 0;
    main_menu.load_pictures();
    main_menu.show();
    city_view.input_enabled = 1;
    sys.resume();
    if (city_view.view && saved_camera) city_view.view->set_camera(saved_camera);
}

void DemoScreen::quit() {
    if (mode == 0)
        close_screen();
    else
        sys.quit = 1;
}

i32 DemoScreen::detect(u8 consume) {
    if (!open) return 0;
    const i32 used = consume ? 1 : 0;
    if (page == 0) {
        if (input_device.press_count(0) > 0) {
            page = 1;
            return 1;
        }
        return used;
    }
    // The last page has no next one.
    if (page < kPages - 1 && click_row(*this, kButtons, NEXT)) return 1;
    if (click_row(*this, kButtons, QUIT)) return 1;
    return used;
}

void DemoScreen::disp(i32 picture) {
    if (!open) return;
    if (picture == 0) picture = page;
    const i16 right = i16(current_display_mode.width - 1), bottom = i16(current_display_mode.height - 1);
    char name[16];
    std::snprintf(name, sizeof name, "demo%d", picture);
    if (TextureBase* slide = texture_manager.load(name, 1, false, false)) {
        canvas.put_texture(0, 0, right, bottom, slide,
                           {.colour = 0xFFFFFFFFu, .src_x1 = 0, .src_y1 = 0, .src_x2 = 1023, .src_y2 = 767}, 3);
        texture_manager.release(slide);
    }
    if (page >= 1)
        canvas.put_texture(0, i16(bottom - kBandHeight + 1), right, bottom, nullptr, {.colour = kBandColour}, 3);
    // The button faces lie in "DEMO"; drawing finds it only while it is held.
    TextureBase* faces = texture_manager.load("DEMO", 1, false, false);
    if (page >= 1 && page < kPages - 1) next_button.disp(7);
    if (page >= 1) quit_button.disp(7);
    if (faces) texture_manager.release(faces);
}
