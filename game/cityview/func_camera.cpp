// Script functions of the CAMERA keyword: a scene moves the camera of the
// city view or of the place view along a curve, to a point, onto a unit or
// a restaurant, and a WAIT on the call lasts as long as that camera's move.
// A unit's camera is the view the unit stands in: the place view for a unit
// on a place's floor, else the city view. Forms are told apart by the
// argument count. The rows stand with the views they move; the script's
// vocabulary (game/script/func_vocabulary.h) lists their table.

#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/placeview/place_view.h"
#include "game/script/func_vocabulary.h"
#include "game/units/unit.h"
#include "game/units/unit_customer.h"

namespace {

// The automatic flight: onto a customer with an encounter from either side,
// else onto the unit's head.
constexpr float kEncounterYaw = 0.5f, kEncounterPitch = 0.8f, kEncounterDistance = 300.0f;
constexpr float kHeadPitch = 0.35f, kHeadDistance = 80.0f;
constexpr float kBodyActorHeight = 49.0f, kHeadActorHeight = 54.0f;
constexpr i32 kFlightMs = 2000;
// The camera modes the city view is put in and the aims of camera_to_unit.
constexpr i8 kFollowMode = 1;
constexpr i32 kAimHead = 0, kAimBody = 1;
// Argument counts of the forms.
constexpr i32 kGotoAngles = 8, kGotoPoints = 6;
constexpr i32 kFlyAngles = 8, kFlyAutomatic = 1;
constexpr i32 kFollowAngles = 7, kFollowPoints = 5;

D3DVECTOR as_vector(const float v[3]) { return D3DVECTOR{v[0], v[1], v[2]}; }

BaseView* named_view(const FuncCall& call) {
    switch (script_lookup::view_name(call.text_arg(1))) {
    case SCRIPT_VIEW_CITY: return &city_view;
    case SCRIPT_VIEW_PLACE: return &place_view;
    default: return nullptr;
    }
}

BaseView* unit_view(const Unit* unit) {
    Floor* floor = unit ? unit->get_floor() : nullptr;
    return floor && floor->as_place() ? static_cast<BaseView*>(&place_view) : &city_view;
}

bool move_over(const BaseView* view) { return !view || !view->camera_moving(); }

void cam_follow_curve(const FuncCall& call) {
    place_view.follow_curve(call.int_arg(1), call.int_arg(2), call.float_arg(3), call.float_arg(4), call.text_arg(5),
                            call.int_arg(6));
}

bool cam_follow_curve_over(const FuncCall&) { return move_over(&place_view); }

void cam_is_moving(const FuncCall& call) {
    const BaseView* view = named_view(call);
    call.result_int(view && view->camera_moving() ? 1 : 0);
}

// (view, target, yaw, pitch, distance, duration, shape 1, shape 2) or
// (view, target, eye, duration, shape 1, shape 2).
void cam_goto(const FuncCall& call) {
    BaseView* view = named_view(call);
    float target[3], eye[3];
    if (!view || !call.vector_arg(2, target)) return;
    if (call.count() == kGotoAngles && call.type(3) != SVT_VECTOR)
        view->move_camera(as_vector(target), call.float_arg(3), call.float_arg(4), call.float_arg(5), call.int_arg(6),
                          call.float_arg(7), call.float_arg(8));
    else if (call.count() == kGotoPoints && call.vector_arg(3, eye))
        view->move_camera_to_points(as_vector(eye), as_vector(target), call.int_arg(4), call.float_arg(5),
                                    call.float_arg(6));
}

bool cam_goto_over(const FuncCall& call) { return move_over(named_view(call)); }

// The automatic flight of the one-argument form.
void fly_automatically(Unit* unit, BaseView* view) {
    UnitCustomer* customer = unit->as_customer();
    if (customer && customer->get_encounter()) {
        const float yaw = misc.random(2) ? kEncounterYaw : -kEncounterYaw;
        view->camera_to_unit(unit->id, yaw, kEncounterPitch, kEncounterDistance, kFlightMs, 0.0f, 0.0f, 0.0f, kAimBody);
        return;
    }
    if (view == &city_view) {
        city_view.previous_mode = city_view.mode;
        city_view.mode = kFollowMode;
    }
    if (CityView::world_actor(unit->actor_id))
        view->camera_to_unit(unit->id, 0.0f, kHeadPitch, kHeadDistance, kFlightMs, 0.0f, 0.0f, kBodyActorHeight,
                             kAimHead);
    else if (CityView::world_actor(unit->head.actor))
        view->camera_to_unit(unit->id, 0.0f, kHeadPitch, kHeadDistance, kFlightMs, 0.0f, 0.0f, kHeadActorHeight,
                             kAimHead);
}

void cam_fly_to_unit(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    if (!unit) return;
    BaseView* view = unit_view(unit);
    if (call.count() == kFlyAutomatic) {
        fly_automatically(unit, view);
        return;
    }
    if (call.count() != kFlyAngles) return;
    if (view == &city_view) city_view.previous_mode = city_view.mode;
    view->camera_to_unit(unit->id, call.float_arg(2), call.float_arg(3), call.float_arg(4), call.int_arg(5),
                         call.float_arg(6), call.float_arg(7), call.float_arg(8), kAimBody);
}

bool unit_move_over(const FuncCall& call) {
    // Without the unit, the move of either view decides.
    Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    if (unit) return move_over(unit_view(unit));
    return move_over(&place_view) && move_over(&city_view);
}

void cam_fly_to_firm(const FuncCall& call) {
    Firm* firm = call.restaurant(call.text_arg(1), true);
    if (firm) city_view.focus_on_occupier(firm, false, false);
}

bool cam_fly_to_firm_over(const FuncCall& call) {
    if (!move_over(&city_view)) return false;
    if (!call.text_arg(1)[0]) city_view.mode = city_view.previous_mode;
    return true;
}

// (unit, yaw, pitch, distance, duration, shape 1, shape 2) or
// (unit, eye, duration, shape 1, shape 2), aimed at the unit's actor as it
// stands now.
void cam_follow_unit(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    Actor* actor = unit ? CityView::world_actor(unit->actor_id) : nullptr;
    if (!actor) return;
    float point[4];
    actor->get_world_point(point, true);
    const D3DVECTOR target{point[0], point[1], point[2]};
    BaseView* view = unit_view(unit);
    float eye[3];
    if (call.count() == kFollowAngles && call.type(2) != SVT_VECTOR)
        view->move_camera(target, call.float_arg(2), call.float_arg(3), call.float_arg(4), call.int_arg(5),
                          call.float_arg(6), call.float_arg(7));
    else if (call.count() == kFollowPoints && call.vector_arg(2, eye))
        view->move_camera_to_points(as_vector(eye), target, call.int_arg(3), call.float_arg(4), call.float_arg(5));
}

const FuncRow kCameraRows[] = {
    {"cam_follow_curve", "iiffsi", cam_follow_curve, cam_follow_curve_over},
    {"cam_is_moving", "s", cam_is_moving, nullptr},
    {"cam_goto", "sv*", cam_goto, cam_goto_over},
    {"cam_fly_to_unit", "i*", cam_fly_to_unit, unit_move_over},
    {"cam_fly_to_firm", "s", cam_fly_to_firm, cam_fly_to_firm_over},
    {"cam_follow_unit", "i*", cam_follow_unit, unit_move_over},
};

}  // namespace

const FuncTable camera_table = {kCameraRows, i32(sizeof kCameraRows / sizeof kCameraRows[0])};
