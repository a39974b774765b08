// Scrolling, zooming and turning the camera of a 3D view with the mouse and
// the arrow keys. Each step ends the same way: clamp, skip when it equals
// the move already under way, refuse a step that takes the eye into a city
// box from outside, then a glide of "moveTime" ms through the CamMan.
#include "game/cityview/view_control.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/cityview/base_view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/res/game_play.h"
#include "game/state/panel_hooks.h"

u32 scroll_start_time = 0;

namespace {

constexpr const char* kSection = "MOUSEVAR";
// Every step is scaled by the camera-speed setting times this.
constexpr float kSpeedUnit = 0.2f;
// The wheel reports this many units per notch when the device gives none.
constexpr i32 kWheelNotch = 120;
// A turn step never exceeds 170 degrees either way.
constexpr float kMaxYawStep = 2.96705961227417f;
constexpr i32 kEdgeMargin = 2;

// A "%f/%f" pair: [0] while the view shows a floor, [1] outdoors.
struct Pair {
    float v[2];
    float at(const BaseView* view) const { return const_cast<BaseView*>(view)->floor() ? v[0] : v[1]; }
};

Pair read_pair(const char* key) {
    Pair p{{0.0f, 0.0f}};
    std::sscanf(game_play_text_or_fatal(kSection, key), "%f/%f", &p.v[0], &p.v[1]);
    return p;
}

struct MoveTiming {
    i32 move_time;
    float decelerate;
};

MoveTiming read_timing() {
    return MoveTiming{i32(std::strtol(game_play_text_or_fatal(kSection, "moveTime"), nullptr, 10)),
                      float(std::strtod(game_play_text_or_fatal(kSection, "decelPer"), nullptr))};
}

// Scroll constants by input: [0] dragging with both buttons, [1] edge or keys.
struct ScrollConstants {
    bool read;
    Pair mf[2], mt[2], ap[2], dp[2];
    MoveTiming timing;
} scroll_k;

struct ZoomConstants {
    bool read;
    Pair wheel, shift_drag;
    MoveTiming timing;
} zoom_k;

struct RotateConstants {
    bool read;
    Pair yaw, pitch;
    MoveTiming timing;
} rotate_k;

const ScrollConstants& scroll_constants() {
    if (!scroll_k.read) {
        scroll_k.mf[0] = read_pair("sc-lr-mf");
        scroll_k.mf[1] = read_pair("sc-ed-mf");
        scroll_k.mt[0] = read_pair("sc-lr-mt");
        scroll_k.mt[1] = read_pair("sc-ed-mt");
        scroll_k.ap[0] = read_pair("sc-lr-ap");
        scroll_k.ap[1] = read_pair("sc-ed-ap");
        scroll_k.dp[0] = read_pair("sc-lr-dp");
        scroll_k.dp[1] = read_pair("sc-ed-dp");
        scroll_k.timing = read_timing();
        scroll_k.read = true;
    }
    return scroll_k;
}

const ZoomConstants& zoom_constants() {
    if (!zoom_k.read) {
        zoom_k.wheel = read_pair("zm-mw-mf");
        zoom_k.shift_drag = read_pair("zm-sd-mf");
        zoom_k.timing = read_timing();
        zoom_k.read = true;
    }
    return zoom_k;
}

const RotateConstants& rotate_constants() {
    if (!rotate_k.read) {
        rotate_k.yaw = read_pair("rt-xh-mf");
        rotate_k.pitch = read_pair("rt-yv-mf");
        rotate_k.timing = read_timing();
        rotate_k.read = true;
    }
    return rotate_k;
}

float speed_setting() { return float(game_config.camera_speed) * kSpeedUnit; }

bool held(u16 modifiers) { return (input_device.modifiers & modifiers) != 0; }

// Whether a step from the view's camera to cam takes the eye into a city
// box from outside one; a camera already inside a box may go anywhere.
bool enters_city_box(BaseView* view, const CameraParams& cam) {
    City* city = city_view.current_city();
    if (view->floor() || !city) return false;
    CameraParams now;
    view->view->get_camera(&now);
    CameraEyeTarget from, to;
    from.from_params(now);
    to.from_params(cam);
    return !city->find_city_box(&from.eye) && city->find_city_box(&to.eye);
}

void apply_step(BaseView* view, CameraParams* cam, const MoveTiming& timing) {
    view->clamp_camera(cam);
    if (std::memcmp(cam, &view->cam_man->to, sizeof(CameraParams)) == 0) return;
    if (enters_city_box(view, *cam)) return;
    CameraParams now;
    view->view->get_camera(&now);
    view->cam_man->set_target(now, *cam);
    view->cam_man->duration = timing.move_time;
    view->cam_man->decelerate = timing.decelerate;
}

}  // namespace

void reset_view_control_constants() {
    scroll_k.read = false;
    zoom_k.read = false;
    rotate_k.read = false;
}

void view_scroll(BaseView* view, bool no_keys) {
    if (held(InputDevice::SHIFT | InputDevice::CTRL | InputDevice::ALT)) return;
    i32 dx = 0, dy = 0;
    bool from_edge = false;
    if (input_device.left && input_device.right) {
        const InputButton& later = input_device.left_button.press_time < input_device.right_button.press_time
                                       ? input_device.right_button
                                       : input_device.left_button;
        dx = input_device.x - later.press_x;
        dy = input_device.y - later.press_y;
    } else {
        const i32 x = input_device.x, y = input_device.y;
        const i32 width = current_display_mode.width, height = current_display_mode.height;
        if (x <= 1) dx = -1, from_edge = true;
        if (y <= 1) dy = -1, from_edge = true;
        if (x >= width - kEdgeMargin) dx = 1, from_edge = true;
        if (y >= height - kEdgeMargin) dy = 1, from_edge = true;
        if (!no_keys) {
            const u16 arrows = input_device.arrows;
            if (arrows & InputDevice::ARROW_LEFT) dx = -1, from_edge = true;
            if (arrows & InputDevice::ARROW_UP) dy = -1, from_edge = true;
            if (arrows & InputDevice::ARROW_RIGHT) dx = 1, from_edge = true;
            if (arrows & InputDevice::ARROW_DOWN) dy = 1, from_edge = true;
        }
    }
    if (dx == 0 && dy == 0) {
        scroll_start_time = 0;
        return;
    }

    const ScrollConstants& k = scroll_constants();
    const i32 kind = from_edge ? 1 : 0;
    const u32 now = misc.get_time_ms();
    const float time_factor =
        scroll_start_time != 0 ? std::pow(float(now - scroll_start_time), k.ap[kind].at(view)) : 1.0f;
    CameraParams cam;
    view->view->get_camera(&cam);
    const float distance_factor = std::pow(cam.distance, k.dp[kind].at(view));
    const float speed = time_factor * distance_factor * k.mf[kind].at(view);
    const float scale = speed_setting();
    const float step_x = (float(dx) * speed + k.mt[kind].at(view)) * scale;
    const float step_y = (float(dy) * speed + k.mt[kind].at(view)) * scale;
    cam.pan(step_x, step_y);
    apply_step(view, &cam, k.timing);
    if (scroll_start_time == 0) scroll_start_time = now;
}

void view_zoom(BaseView* view) {
    if (held(InputDevice::CTRL | InputDevice::ALT)) return;
    const ZoomConstants& k = zoom_constants();
    float delta = 0.0f;
    const i32 w = input_device.dz;
    if (w != 0 && w * input_device.prev_dz >= 0 && !held(InputDevice::SHIFT) && can_wheel_zoom(view)) {
        const i32 granularity = input_device.wheel_granularity ? input_device.wheel_granularity : kWheelNotch;
        delta = -float(w * granularity) / float(kWheelNotch) * k.wheel.at(view);
    }
    if (input_device.right && held(InputDevice::SHIFT))
        delta = float(input_device.y - input_device.right_button.press_y) * k.shift_drag.at(view);
    if (delta == 0.0f) return;
    CameraParams cam;
    view->view->get_camera(&cam);
    cam.distance += speed_setting() * delta;
    apply_step(view, &cam, k.timing);
}

void view_rotate(BaseView* view) {
    if (held(InputDevice::SHIFT | InputDevice::CTRL | InputDevice::ALT)) return;
    const RotateConstants& k = rotate_constants();
    float dyaw = 0.0f, dpitch = 0.0f;
    if (input_device.right && !input_device.left) {
        dyaw = float(input_device.x - input_device.right_button.press_x) * k.yaw.at(view);
        dpitch = float(input_device.y - input_device.right_button.press_y) * k.pitch.at(view);
    }
    if (dyaw == 0.0f && dpitch == 0.0f) return;
    const float scale = speed_setting();
    dyaw = float(misc.clamp_float(dyaw * scale, -kMaxYawStep, kMaxYawStep));
    dpitch *= scale;
    CameraParams cam;
    view->view->get_camera(&cam);
    cam.heading += dyaw;
    cam.pitch -= dpitch;
    apply_step(view, &cam, k.timing);
}

bool can_wheel_zoom(BaseView* view) {
    (void)view;
    // The system menu's load and save pages scroll their list with it.
    if (panels().system_menu_open()) return false;
    // The restaurant list, the staff panel, the report hub and the interior
    // catalogue under the cursor keep the wheel.
    if (panels().covers_scene(input_device.x, input_device.y)) return false;
    // The ingredient-buying, exterior-upgrade and report panels keep it while shown.
    return !panels().wheel_taken();
}
