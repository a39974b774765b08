#pragma once
// The game's hooks into the 3D engine's drawing: the event callback that
// every world actor carries (it keeps the model records behind a drawn
// actor in use and runs the small per-kind updates), and the four View
// callbacks of the city view (per-frame water flags, the sky colour from the
// light system's scattering record, the shadow camera and whether the
// shadow map is redrawn).
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class Actor;
struct ScatterParams;
class Plane;
class TransformNode;
class View;

// The light system's record read for the sky colour.
struct SkyScattering {
    D3DVECTOR rayleigh;
    D3DVECTOR mie;
    float rayleigh_multiplier;
    float mie_multiplier;
    float phase_h;
    D3DVECTOR sun_colour;
    float intensity;
    float scale;
    float extinction_factor;
    D3DVECTOR sun_direction;
};

// The engine calls it with the pass an actor is drawn in: pass 1 (the
// actor drawn) runs the owner kind's update; other passes do nothing.
void actor_event_callback(Actor* actor, View* view, i32 event, Plane** meshes, i32* count, TransformNode** node);
void empty_actor_callback(Actor* actor, View* view, i32 event, Plane** meshes, i32* count, TransformNode** node);

void view_frame_start_callback(View* view);
void sky_colour_callback(View* view, ColorRGBA* colour);
void shadow_camera_callback(View* view, View* shadow_view, CameraParams* shadow_camera);
bool shadow_update_callback(View* view);

// The light system's scattering constants as the sky colour reads them.
SkyScattering sky_scattering_of(const ScatterParams& params);
// The sky's colour looking along the ground direction `forward` (normalised,
// z 0) under the scattering record.
ColorRGBA sky_colour_from(const SkyScattering& s, const D3DVECTOR& forward);
// The share of the shadow camera's second factor in the city view without a
// shown firm, by shadow detail level and camera distance.
float city_shadow_factor(i32 level, float distance);
