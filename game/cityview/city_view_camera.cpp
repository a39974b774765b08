// The city view's camera: the one clamp that every camera change passes
// (pitch and distance limits, and the target kept inside the city's bound
// planes or near the shown restaurant), and the ready-made placements.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/misc.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/occupier.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/res/game_play.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegrees = kPi / 180.0f;
constexpr const char* kSection = "MOUSELIM";
constexpr float kHalfCell = float(CITY_CELL_SIZE) / 2;
constexpr float kTopViewDistance = 10000.0f;
constexpr float kFirmFocusDistance = 600.0f;
constexpr float kFocusDistancePerCell = 650.0f;

// The "MOUSELIM" limits: [0] while a firm is shown, [1] outdoors.
struct CameraLimits {
    bool read;
    float scoffset[2];
    float min_pitch[2];
    float max_pitch[2];
    float min_distance[2];
    float max_distance[2];
    bool bound_eye[2];
    float perspective;
} limits;

void read_pair(const char* key, float out[2]) {
    out[0] = out[1] = 0.0f;
    std::sscanf(game_play_text_or_fatal(kSection, key), "%f/%f", &out[0], &out[1]);
}

const CameraLimits& camera_limits() {
    if (!limits.read) {
        read_pair("scoffset", limits.scoffset);
        read_pair("min_vdir", limits.min_pitch);
        read_pair("max_vdir", limits.max_pitch);
        read_pair("minCamDs", limits.min_distance);
        read_pair("maxCamDs", limits.max_distance);
        for (i32 i = 0; i < 2; ++i) {
            limits.min_pitch[i] *= kDegrees;
            limits.max_pitch[i] *= kDegrees;
        }
        char eye[2] = {0, 0};
        std::sscanf(game_play_text_or_fatal(kSection, "boundEye"), "%c/%c", &eye[0], &eye[1]);
        for (i32 i = 0; i < 2; ++i) limits.bound_eye[i] = eye[i] == 'T' || eye[i] == 't';
        limits.perspective = float(std::strtod(game_play_text_or_fatal(kSection, "perspfld"), nullptr));
        limits.read = true;
    }
    return limits;
}

// Moves `moved` back along the plane's normal by as far as `probe` lies on
// the plane's outer side.
void push_inside(const D3DXPLANE* plane, D3DVECTOR* moved, const D3DVECTOR& probe) {
    const float s = plane_dot_coord(plane, &probe);
    if (s <= 0.0f) return;
    const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    if (length == 0.0f) return;
    moved->x -= plane->a / length * s;
    moved->y -= plane->b / length * s;
    moved->z -= plane->c / length * s;
}

// Keeps the target over a building: in the building's frame it stays
// within the half footprint plus `margin`; with `bound_eye`, it is shifted
// by as far as the eye of the unclamped camera lies outside that box.
void keep_over_building(Occupier& building, float margin, bool bound_eye, CameraParams* c) {
    const float yaw = building.get_angle_x();
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    const float px = building.position.x, py = building.position.y;
    auto to_frame = [&](float x, float y, float* fx, float* fy) {
        *fx = (x - px) * cs + (y - py) * sn;
        *fy = -(x - px) * sn + (y - py) * cs;
    };
    const float ex = float(building.footprint_width()) * kHalfCell + margin;
    const float ey = float(building.footprint_height()) * kHalfCell + margin;
    float vx, vy;
    to_frame(c->target.x, c->target.y, &vx, &vy);
    float shift_x = 0.0f, shift_y = 0.0f;
    if (bound_eye) {
        CameraEyeTarget eye;
        eye.from_params(*c);
        float ux, uy;
        to_frame(eye.eye.x, eye.eye.y, &ux, &uy);
        auto excess = [](float v, float e) { return v > e ? v - e : v < -e ? v + e : 0.0f; };
        shift_x = -excess(ux, ex);
        shift_y = -excess(uy, ey);
    }
    vx = std::clamp(vx, -ex, ex) + shift_x;
    vy = std::clamp(vy, -ey, ey) + shift_y;
    c->target.x = vx * cs - vy * sn + px;
    c->target.y = vx * sn + vy * cs + py;
}

// Into (-pi, pi] by whole turns.
float wrap_angle(float a) {
    while (a > kPi) a -= kTwoPi;
    while (a <= -kPi) a += kTwoPi;
    return a;
}

}  // namespace

void reset_city_camera_limits() { limits.read = false; }

float city_camera_max_distance() {
    // Asked for at a city's first frame, before any clamp needs the whole
    // section: a table without the key answers 0.
    if (limits.read) return limits.max_distance[1];
    GamePlayKey* key = game_play_res.find_key(game_play_res.find_section(kSection), "maxCamDs");
    float distance[2] = {0.0f, 0.0f};
    if (key) std::sscanf(key->value, "%f/%f", &distance[0], &distance[1]);
    return distance[1];
}

void CityView::clamp_camera(CameraParams* c) {
    if (!current_city()) return;
    const CameraLimits& k = camera_limits();
    c->projection = 0;
    c->zoom = c->ortho_scale = k.perspective;
    c->roll = 0.0f;
    c->heading = wrap_angle(c->heading);
    c->pitch = wrap_angle(c->pitch);
    if (is_edit_mode(mode)) return;
    const i32 v = current_firm() ? 0 : 1;
    c->pitch = float(misc.clamp_float(c->pitch, k.min_pitch[v], k.max_pitch[v]));
    if (!followed_unit) c->distance = float(misc.clamp_float(c->distance, k.min_distance[v], k.max_distance[v]));
    if (v == 1) {
        City* city = current_city();
        for (i32 n = city->list_count(City::CAMERA_PLANES); n >= 1; --n) {
            const D3DXPLANE* plane = city->get_camera_bound_plane(n);
            push_inside(plane, &c->target, c->target);
            if (k.bound_eye[1]) {
                CameraEyeTarget eye;
                eye.from_params(*c);
                push_inside(plane, &c->target, eye.eye);
            }
        }
    } else if (Firm* firm = current_firm()) {
        keep_over_building(*firm, k.scoffset[0], k.bound_eye[0], c);
    }
    // While no unit is followed the target stands on the ground outdoors,
    // at the shown floor's height indoors: a target left on the ground while
    // an upper storey is shown put the eye down on that storey's floor, and a
    // restaurant opened there was looked at from its floor, not from above.
    if (!followed_unit) {
        if (v == 1)
            c->target.z = 0.0f;
        else if (const Floor* floor = shown_floor())
            c->target.z = floor->transform._43;
    }
}

void CityView::apply_camera(CameraParams* camera, bool at_once) {
    clamp_camera(camera);
    if (at_once) {
        cam_man->progress = 1.0f;
        view->set_camera(camera);
    } else {
        CameraParams now;
        view->get_camera(&now);
        cam_man->set_target(now, *camera);
    }
}

void CityView::reset_camera(bool at_once) {
    if (!view || !default_camera) return;
    CameraParams camera = *default_camera;
    apply_camera(&camera, at_once);
}

void CityView::look_at(float x, float y, bool at_once) {
    if (!view) return;
    CameraParams camera;
    view->get_camera(&camera);
    camera.target.x = x;
    camera.target.y = y;
    apply_camera(&camera, at_once);
}

i32 CityView::stop_follow(bool keep) {
    if (!keep) camera_follow_unit(0, kStopFollowDistance, kStopFollowPitch);
    return 1;
}

void CityView::top_view(bool at_once) {
    City* city = current_city();
    if (!view || !city) return;
    CameraParams camera;
    view->get_camera(&camera);
    camera.target.x = float(city->width) * kHalfCell;
    camera.target.y = float(city->height) * kHalfCell;
    camera.heading = kPi;
    camera.pitch = kPi / 2;
    camera.distance = kTopViewDistance;
    apply_camera(&camera, at_once);
}

void CityView::focus_on_occupier(Occupier* o, bool at_once, bool try_angles) {
    if (!view || !o) return;
    CameraParams camera;
    view->get_camera(&camera);
    camera.pitch = kPi / 4;
    const i32 w = o->footprint_width(), h = o->footprint_height();
    camera.distance = current_firm() ? kFirmFocusDistance : kFocusDistancePerCell * float(w > h ? w : h);
    const float x0 = float(CITY_CELL_SIZE * o->cell_x), y0 = float(CITY_CELL_SIZE * o->cell_y);
    const float x1 = float(CITY_CELL_SIZE * (o->cell_x + w)), y1 = float(CITY_CELL_SIZE * (o->cell_y + h));
    const float candidates[5][2] = {{(x0 + x1) / 2, (y0 + y1) / 2}, {x0, y0}, {x1, y1}, {x1, y0}, {x0, y1}};
    const float yaw_offsets[4] = {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4};
    bool taken = false;
    for (const auto& candidate : candidates) {
        for (float offset : yaw_offsets) {
            camera.target.x = candidate[0];
            camera.target.y = candidate[1];
            camera.heading = wrap_angle(o->angle_x + offset);
            if (!try_angles) {
                taken = true;
                break;
            }
            CameraParams clamped = camera;
            clamp_camera(&clamped);
            if (std::memcmp(&clamped, &camera, sizeof(CameraParams)) == 0) {
                taken = true;
                break;
            }
        }
        if (taken) break;
    }
    if (!taken) {
        camera.target.x = candidates[0][0];
        camera.target.y = candidates[0][1];
        camera.heading = wrap_angle(o->angle_x + yaw_offsets[0]);
    }
    apply_camera(&camera, at_once);
}
