#pragma once
// BaseView: what the city view and the place view share. Each holds a View
// (the camera and projection it draws with), a CamMan that glides that
// camera, the unit the camera follows, and turns screen points into points
// on planes and into the nearest model under the mouse. It also keeps the
// one world actor list of both views: every model instance standing in a
// view's scene is made by `add_actor`, which stamps the owner's kind code
// with the actor owner kind, and destroyed by `delete_actor`, which clears
// the owner's reference by that kind so that no owner keeps a stale id.
#include "engine/app/world_object.h"
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "platform/d3d9types.h"
#include "platform/d3dx9math.h"

class Actor;
class ActorDef;
class ActorList;
class CamMan;
class Plane;
class Scene;
class SceneGroup;
class View;
struct Segment;

class BaseView {
public:
    // The unit-following defaults that stop following.
    static constexpr float kStopFollowDistance = 200.0f;
    static constexpr float kStopFollowPitch = 0.376f;
    // A followed unit's camera target stands this far above its actor.
    static constexpr float kFollowRaise = 36.0f;

    BaseView() = default;
    virtual ~BaseView() {}

    // The four operations of the derived views, in slot order.
    virtual Scene* scene() = 0;
    // The shown floor (a Floor or Place) or null outdoors.
    virtual void* floor() = 0;
    virtual void clamp_camera(CameraParams* camera) = 0;
    virtual SceneGroup* room_group(i16 room_id) = 0;

    // The world actor list, from resource loading to exit.
    static void create_actor_list();
    static void destroy_actor_list();
    static ActorList* actors;

    // 1 while the camera is on the unit (or the call switched the shown
    // floor to it), 0 when nothing is followed.
    i32 camera_follow_unit(i32 unit_id, float distance, float pitch);

    // Where the view ray under a render-target point meets a plane; false
    // (outputs untouched) outside the view, parallel, or beyond the ray's ends.
    bool screen_to_ground(i32 sx, i32 sy, float* x, float* y, float height);
    bool screen_to_x_plane(i32 sx, i32 sy, float x, float* y, float* z);
    bool screen_to_y_plane(i32 sx, i32 sy, float* x, float y, float* z);
    bool screen_to_plane(i32 sx, i32 sy, D3DVECTOR* point, const D3DXPLANE* plane);
    // The nearest mesh under the point whose mesh kind and owner kind have
    // their bits (mod 32) set in the masks; hit written only when found.
    Plane* pick_model(i32 sx, i32 sy, D3DVECTOR* hit, u32 mesh_kind_mask, u32 owner_kind_mask);

    // A world actor of the definition in the view's scene; the owner (when
    // given) takes the owner kind. The caller stores the returned actor's id.
    Actor* add_actor(ActorDef* def, i32 owner_kind, Object* owner);
    // Needs no view: owners going away at exit call it too.
    static void delete_actor(Actor* actor);

    View* view = nullptr;
    CamMan* cam_man = nullptr;
    i32 followed_unit = 0;
    float follow_distance = 0.0f;

private:
    // The world segment under a render-target point; false outside the view.
    bool screen_segment(i32 sx, i32 sy, Segment* out);
};
