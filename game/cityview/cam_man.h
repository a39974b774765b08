#pragma once
// CamMan: glides one view's camera from where it is to a wanted camera. A
// caller hands over the current and the wanted camera (`set_target`) and
// calls `update` once per frame, copying `current` into its View whenever
// update reports a move. A move lasts 2500 ms while the configuration's
// camera animation is on and is instant otherwise; a long frame advances it
// by at most 200 ms. While a move runs in the city view, the decor and place
// buildings between the eye and the middle of the screen are faded and given
// back their alpha once they no longer hide it.
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"

class Actor;
class Scene;
class View;

// One faded model, found again by its owner's kind and id; the actor
// pointer only tells apart owners without an id. The list always ends in one
// empty node.
struct CamFadeNode {
    Actor* actor;
    CamFadeNode* prev;
    CamFadeNode* next;
    u8 seen;  // marked in this update's pass
    i32 owner_kind;
    i32 owner_id;

    // Every actor of the node's owner, in one static array reused by each call.
    Actor** actors(i32* count) const;
};

class CamMan {
public:
    enum : i32 { PROFILE_LINEAR = 1, PROFILE_EASED = 2, PROFILE_CALLER = 3 };
    enum : i32 { LERP_BUILT_IN = 1, LERP_CALLER = 2 };
    static constexpr i32 kMoveMs = 2500;
    static constexpr u32 kMaxStepMs = 200;
    static constexpr float kDefaultDecelerate = 0.28f;
    static constexpr u8 kFadedAlpha = 64;

    using ProgressFn = float (*)(i32 t, void* slot);
    using LerpFn = void (*)(CameraParams* current, CamMan* man, const CameraParams* to, float progress, void* slot);

    CamMan() = default;
    void init();
    void deinit();
    void clear_faded();
    // Drops every faded node without touching an actor, for when the view's
    // actors are deleted; the list keeps its empty node.
    void forget_faded();
    void set_defaults();
    void set_target(const CameraParams& current_camera, const CameraParams& target);
    // 1 when it changed `current` this call, 0 while no move runs.
    i32 update();
    bool moving() const { return progress != 1.0f; }
    // Marks the node that holds the actor as seen in this pass.
    void find_faded(Actor* actor);

    // Turns from f towards g by the share x, the shorter way round within
    // -pi..pi.
    static float lerp_angle(float f, float g, float x);
    static bool is_fadeable_kind(i32 owner_kind);

    // The fading pass for the current camera: only in the city view with a
    // scene of a current city.
    void fade_occluders(const CameraParams& camera);
    // The same against a given scene and view (the pass's body).
    void fade_occluders_in(Scene* scene, View* view, const CameraParams& camera, i32 screen_width, i32 screen_height);
    void unmark_all();
    void mark_faded(Actor* actor);
    void restore_unfaded();

    CameraParams from{};
    CameraParams to{};
    CameraParams current{};
    i32 profile = 0;
    i32 duration = 0;  // ms
    float accelerate = 0;
    float decelerate = 0;
    i32 interpolation = 0;
    LerpFn lerp_fn = nullptr;
    ProgressFn progress_fn = nullptr;  // profile 3
    void* fn_slot = nullptr;           // handed to both caller functions
    i32 spare[2]{};
    float progress = 0;  // 1.0 while no move runs
    u32 start_time = 0;  // on the frame clock, like every frame-paced move
    i32 no_fading = 0;
    CamFadeNode* faded = nullptr;
    i32 faded_count = 0;

private:
    float progress_at(u32 t) const;
};
