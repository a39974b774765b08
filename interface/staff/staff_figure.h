#pragma once
// A person as a panel's small 3D figure: a whole-body model as one actor,
// or a body with its head on the body's head bone (bone 1, else the
// game-play table's head node of chefs or of other people).
#include "engine/base/types.h"
#include "game/res/model_res.h"

class Actor;
class ActorList;
class Scene;
class View;
struct StaffInfo;

namespace staff_figure {

// The models of a figure: a whole-body model, or a body with an optional head.
struct Figure {
    ModelUnique* unique = nullptr;
    ModelBody* body = nullptr;
    ModelHead* head = nullptr;
};

// A staff record's figure: on the chef page a record without a head names
// a whole-body model.
Figure figure_of_record(const StaffInfo* s, bool chef_page);
// A live unit's figure; on the chef page only a chef has one.
Figure figure_of_unit(i16 id, bool chef_page);
// Takes the head, then the body, out of the scene and the list.
void drop(Scene& scene, ActorList& list, Actor*& body, Actor*& head);
// Empties the scene to the figures' bounds and lights it with one white
// directional light from a little right of and above a camera of that heading.
void light_scene(Scene& scene, float camera_heading);
// Where a figure's view looks from: at `height` over the figure's feet
// (moved `target_x` sideways), from `distance` at `heading`, tilted by
// `pitch` unless that keeps the camera's own.
struct FigureCamera {
    static constexpr float kOwnPitch = -1000.0f;
    float target_x = 0.0f, height = 72.0f, heading = 20.5f, pitch = kOwnPitch, distance = 25.0f;
};
// A figure's view in a panel: the scene emptied, the view and its actor list
// made when missing (out of memory is fatal), the view cleared to depth only
// and looking at the scene as `camera` says. The viewport is the caller's.
void make_view(Scene& scene, View*& view, ActorList*& list, const FigureCamera& camera);
// Drops the previous figure and adds the new one's actors to the scene.
void build(Scene& scene, ActorList& list, const Figure& f, bool chef_page, Actor*& body, Actor*& head);

}  // namespace staff_figure
