#pragma once
// View: one camera looking at one Scene through one rectangle of a render
// target. It derives the view, projection and screen matrices and the
// frustum lazily from its camera block, converts between screen and world,
// answers the visibility tests of actors, groups and meshes, and draws one
// frame of its scene onto the device.
//
// Screen convention: the camera's Y axis points down the screen. The view and
// screen matrices use the camera world matrix unchanged; the device gets the
// view with its second row negated, so the device image and the engine's own
// projections agree.
//
// A view is zero-filled (`reset`), then `init`; it is never copied and has no
// virtual members, so that subclasses (the 2D canvas) can zero-fill it too.
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/colour.h"
#include "engine/math/vector.h"
#include "platform/d3d9types.h"
#include "platform/d3dx9math.h"

class Actor;
class DrawOrderSorter;
class ViewFog;
class ObjectGlow;
class Scene;
class SceneGroup;
class SceneLight;
class ScreenCopyPass;
class Surface;
class IDirect3DSurface9;
class TransformNode;
struct Occluder;

class View {
public:
    using PreRenderCallback = void (*)(View* view);
    using BackgroundCallback = void (*)(View* view, ColorRGBA* colour);
    using LightCameraCallback = void (*)(View* view, View* light_view, CameraParams* light_camera);
    using ShadowFilterCallback = bool (*)(View* view);
    using ActorSortCallback = void (*)(i32 pass, View* view, Actor** actors, i32 count);

    // user_clip_state values
    static constexpr u32 kClipOff = 0;
    static constexpr u32 kClipArmed = 0x10000;
    static constexpr u32 kClipSentWorld = 0x10001;
    static constexpr u32 kClipSentClipSpace = 0x10002;

    // Set while a frame no one looks at is drawn (a headless script's long
    // wait): the draw runs for what it tells the world (culling's drawn
    // marks, the drawn actors' event callbacks, the pose clock) and makes
    // no picture: no actor is posed or skinned, no mesh is drawn.
    static inline bool picture_off = false;

    // ---- life cycle (view.cpp) ----------------------------------------------
    void reset();
    void init();
    void free();
    // Everything `free` releases; the record's memory stays with its owner.
    void destroy();

    // ---- setting up (view.cpp) ----------------------------------------------
    // A null target or companion keeps the old one. The rectangle is inclusive.
    void set_viewport(Surface* target_, void* companion, i32 x1_, i32 y1_, i32 x2_, i32 y2_);
    // Each value is taken only when greater than 0.
    void set_depth_params(float near_, float far_perspective_, float far_orthographic_);
    // colour: a D3DCOLOR (0xAARRGGBB).
    void set_clear(u8 clear_target_, u8 clear_depth_, u32 colour);
    void set_scene(Scene* scene_) { scene = scene_; }
    void set_camera(const CameraParams* params);
    void get_camera(CameraParams* out) const { *out = camera; }
    void mark_changed() { changed = 1; }
    void set_camera_bounds(i32 x_min, i32 y_min, i32 x_max, i32 y_max, i32 z_min, i32 z_max);
    void set_camera_bounds_switch(u8 on) { camera_bounds_switch = on; }
    // 0 outside, 1 inside, 2 inside after clamping params (clamp != 0).
    i32 camera_within_bounds(CameraParams* params, i32 clamp) const;
    void set_adaptive_limit_max(float value) { adaptive_limit_max = value; }
    void set_adaptive_limit_spare(float value) { adaptive_limit_spare = value; }
    bool is_valid() const;
    void set_projector_flag(u8 flag) { projector_flag = flag; }
    u8 get_projector_flag() const { return projector_flag; }
    // Whether this view's draws take the shadow maps.
    void set_shadow_use(u8 on) { shadow_receive = on; }
    u8 get_shadow_use() const { return shadow_receive; }

    // ---- matrices (view_camera.cpp); each getter updates first ---------------
    // 1 when it recomputed, 0 otherwise (also while rendering: the frame
    // being drawn keeps the matrices it started with, and every cull of the
    // frame asks, so that answer costs no call).
    i32 update_matrices() { return rendering ? 0 : refresh_matrices(); }
    TransformNode* get_camera_node() { return camera_node; }
    const D3DMATRIX* get_camera_matrix();
    const D3DMATRIX* get_view_matrix();
    const D3DMATRIX* get_device_view_matrix();
    // The device projection matrix.
    const D3DMATRIX* get_projection();
    const D3DMATRIX* get_projection_matrix();
    const D3DMATRIX* get_device_camera_matrix();
    const D3DMATRIX* get_device_view_projection();

    // ---- screen and world (view_camera.cpp) ---------------------------------
    // x, y in view pixels (0, 0 top-left of the rectangle), truncated toward 0.
    bool project_point(const D3DVECTOR* point, i32* x, i32* y, float* depth);
    bool from_target_coords(i32 tx, i32 ty, i32* x, i32* y) const;
    bool to_target_coords(i32 x, i32 y, i32* tx, i32* ty) const;
    // The world segment from the near plane to the far plane under view pixel (x, y).
    void screen_to_ray(float x, float y, Segment* out);

    // ---- visibility (view_camera.cpp): 0 outside, 1 crossing, 2 inside -------
    i32 test_point(const D3DVECTOR* point, float margin);
    i32 test_sphere(const Sphere* sphere, float margin);
    i32 test_box(const Box3* box);
    bool sphere_reaches_near_plane(const Sphere* sphere);
    // Whether the sphere's near side is closer than the far plane.
    bool sphere_before_far(const Sphere* sphere);
    bool sphere_occluded(const Sphere* sphere, float margin) const;
    bool box_occluded(const Box3* box) const;
    bool build_occluder(Occluder* occluder);
    i32 test_polygon(i32 count, const D3DVECTOR* points) const;
    // Portal queries (portal.cpp): the box test without the near plane and
    // the frustum box, whether the view can be drawn, copies of its planes.
    i32 test_box_without_near(const Box3* box);
    bool is_set_up() const { return camera_node && target && target_companion; }
    void get_frustum_plane(i32 i, D3DXPLANE* out) const { *out = frustum_planes[i]; }
    void get_frustum_corner(i32 i, D3DVECTOR* out) const { *out = frustum_corners[i]; }
    void get_clip_plane(i32 i, D3DXPLANE* out) const { *out = clip_planes[i]; }
    // How far the point lies behind the frustum plane it is farthest behind.
    float outside_distance(float x, float y, float z) const;
    // Ignored when six are set.
    void add_clip_plane(const D3DXPLANE* plane);
    void clear_clip_planes() { clip_plane_count = 0; }

    // ---- device clip planes (view_camera.cpp) --------------------------------
    void set_user_clip_plane(i32 i, i32 on, const D3DXPLANE* world_plane, const D3DXPLANE* clip_plane);
    void clip_to_frustum(i32 on);
    void arm_user_clip_planes();
    void disarm_user_clip_planes();
    void apply_clip_planes();

    // ---- rendering (view_draw.cpp) -------------------------------------------
    void draw(i32 billboards);
    void render(i32 billboards);
    void render_with_shadows(i32 billboards);
    // The shadow-map pass: one map per casting directional light.
    void render_shadow_maps();
    void render_shadow_map(SceneLight* light);
    // The main camera's distance held between near and far for the light
    // camera's fit.
    float shadow_focus_distance() const;
    // The light camera's ortho scale, distance and half depth that cover
    // the main camera's focus in `light_view`.
    void fit_light_camera(const View& light_view, float* ortho_scale, float* distance, float* half_depth) const;
    void render_main_pass(i32 billboards);
    void render_billboards();
    void render_scene();
    // The view's draw-order sorter (scene_submit.cpp): made on 1, destroyed
    // on 0; no view of the game has one.
    void enable_sorter(i32 on);
    void set_near_groups_only(u8 on) { near_groups_only = on; }
    bool box_reaches_near_plane(const Box3* box);
    void step_adaptive_limit();
    void set_pre_render_callback(PreRenderCallback cb) { pre_render_callback = cb; }
    void set_background_callback(BackgroundCallback cb) { background_callback = cb; }
    void set_light_camera_callback(LightCameraCallback cb) { light_camera_callback = cb; }
    void set_shadow_filter_callback(ShadowFilterCallback cb) { shadow_filter_callback = cb; }
    void set_actor_sort_callback(ActorSortCallback cb) { actor_sort_callback = cb; }

    // ---- fog and feature flags (view_draw.cpp) -------------------------------
    void set_fog_enabled(i32 on) { fog_enabled = on; }
    i32 get_fog_enabled() const { return fog_enabled; }
    void set_fog_mode(i32 mode) { fog_mode = mode; }
    i32 get_fog_mode() const { return fog_mode; }
    void set_fog_range(float start, float end);
    void set_fog_color(ColorRGBA colour);
    void set_fog_volume(float a, float b, float c);
    // stage -1: none.
    void bind_fog(i32 stage);
    // Hands the fog colour, the fog volume and the scene's bounds to the
    // fog object's texture fogs.
    void hand_fog_volume();
    u32 shader_flags() const;
    // The flags the view adds to each of its draws.
    u32 effect_flags() const { return shader_flags(); }
    void set_reflections(i32 on) { reflections_enabled = on; }
    i32 get_reflections() const { return reflections_enabled; }
    void set_hdr_target(u8 on) { hdr_target = on; }
    u8 get_hdr_target() const { return hdr_target; }
    // The post-processing flag: the view renders into a high-dynamic-range target.
    void set_post_process(u8 on) { hdr_target = on; }
    bool reflections_wanted() const;
    // The reflection pre-pass (view_reflections.cpp): every reflective mesh
    // of the groups near enough renders its reflection textures, each
    // texture once per pre-pass.
    void update_reflections();
    // Makes the view's object glow on first use and switches it; false when
    // the device cannot glow.
    bool set_object_glow(bool on);
    // The view's post-processor is its object glow.
    void set_post_processing(u8 on) { set_object_glow(on != 0); }

    // ---- screen copy (view_screen_copy.cpp) ------------------------------------
    // The pass that copies the frame and lays it back over the view, made
    // for the view's size on first use.
    void create_screen_copy();
    void set_screen_copy(i32 on);
    i32 screen_copy_on() const;
    // Marks the frame as one whose end runs the copy.
    void begin_screen_copy();
    // Runs the copy when the pass is ready; the frame's copy ends either way.
    void end_screen_copy();

    // ---- fields, in record order ---------------------------------------------
    TransformNode* camera_node;  // owned
    Scene* scene;
    Surface* target;
    void* target_companion;  // only required to be non-null
    i16 lod_mode;            // 0 by distance, 1 forced level
    i16 lod_level;
    i32 x1, y1, x2, y2;  // inclusive, target pixels
    i32 width, height;
    u8 camera_bounds_switch;
    float camera_bounds[6];  // x min, y min, x max, y max, z min, z max
    float near_clip;
    float far_clip;  // far_perspective or far_orthographic by the projection
    float far_perspective;
    float far_orthographic;
    ViewFog* fog;  // owned
    i32 fog_mode;
    i32 fog_enabled;
    float fog_start, fog_end;
    float fog_volume[3];
    ColorBGRA fog_color;
    CameraParams previous_camera;
    CameraParams camera;
    D3DVECTOR camera_position;
    u8 clear_target, clear_depth;
    ColorBGRA clear_color;
    // The light of the time of day on an open, upward-facing surface, which
    // tints the meshes marked daylit; off (0) leaves them in their colours.
    u8 daylight_on;
    ColorBGRA daylight;
    i32 reflections_enabled;
    // The object draw distances: the limit stepped per frame stays within
    // 10..adaptive_limit_max.
    float adaptive_limit_max;
    float adaptive_limit_spare;
    float adaptive_limit;
    i32 adaptive_count;
    i32 adaptive_target;
    u8 adaptive_enabled;
    u8 shadow_pass;
    u8 shadow_receive;
    u8 sky_height_set;
    float sky_height;
    u8 billboard_flag;
    i32 shadow_map_size;
    // Written by the configuration from the water and reflection options;
    // compared with each mesh part's two reflection levels.
    i32 reflection_pass_switches[2];
    u8 hdr_target;
    u8 projector_flag;
    i32 extra_shader_flags;
    u8 screen_copy_active;
    ScreenCopyPass* screen_copy;  // owned, optional
    PreRenderCallback pre_render_callback;
    BackgroundCallback background_callback;
    LightCameraCallback light_camera_callback;
    ShadowFilterCallback shadow_filter_callback;
    ActorSortCallback actor_sort_callback;
    i32 detail_thresholds[2];
    i32 glow_mesh_count;
    u8 rendering;
    u8 changed;
    D3DMATRIX view_matrix;
    D3DMATRIX projection_matrix;
    D3DMATRIX screen_matrix;
    D3DMATRIX device_view_projection;
    D3DMATRIX device_view_matrix;
    D3DMATRIX device_camera_matrix;
    D3DMATRIX device_projection_matrix;
    D3DVIEWPORT9 viewport;
    D3DVECTOR frustum_corners[8];  // 0-3 near, 4-7 far: (-x,-y), (+x,-y), (+x,+y), (-x,+y)
    D3DXPLANE frustum_planes[6];   // 0 near, 1 far, 2-5 sides; normals point inside
    // The same planes by component (a, b, c, d rows), eight to a row with
    // planes 0 and 1 again in the last two: the sphere test of every actor
    // and group measures against four planes at once.
    alignas(16) float frustum_rows[4][8];
    Box3 frustum_box;
    D3DXPLANE clip_planes[6];  // extra culling planes, tested first
    i32 clip_plane_count;
    D3DXPLANE user_clip_planes[6];         // world space
    D3DXPLANE user_clip_planes_shader[6];  // clip space
    u32 user_clip_mask;
    u32 user_clip_state;
    ObjectGlow* object_glow;  // owned, optional: made by set_object_glow
    u8 use_portals;
    SceneGroup* portal_start_group;
    float mirror_height;
    DrawOrderSorter* sorter;  // owned, optional
    u8 near_groups_only;

    // ---- read and counted by the actor culling and drawing -------------------
    // Added to an actor's distance before it is compared with its owner's
    // draw distance.
    float distance_offset;
    // Culls actors without a draw distance whose sphere lies beyond the far plane.
    u8 far_test;
    // In a shadow view, how far (in the ground plane) from the camera point
    // actors take part.
    float shadow_distance;
    // Owner-kind-10 actors drawn inside their draw distance, and batched
    // actors skipped for having nothing in the pass but translucent parts.
    i32 actors_drawn_in_range;
    i32 batch_skipped;
    // Set anew, unique among all views, each time the frustum is worked out:
    // a cull's sphere test made against this number holds while it stays.
    u32 frustum_stamp;
    // Whether the frustum is the one the scene was last drawn with (set as
    // each scene draw starts): only then do the culls keep their tests for
    // the next frame, a camera that moves every frame paying nothing for it.
    u32 drawn_frustum_stamp;
    u8 frustum_held;

private:
    // update_matrices outside a frame being drawn.
    i32 refresh_matrices();
    void recompute_frustum();
    // The box against the extra clip planes and the frustum planes from
    // `first_frustum_plane` on: 0 outside, 1 crossing, 2 inside.
    i32 test_box_planes(const Box3* box, i32 first_frustum_plane) const;
    void send_transforms();
    void begin_frame();
    void clear_frame(bool shadow_frame);
    // The frame's reflection pre-pass, when the configuration and the device
    // allow reflections (view_reflections.cpp).
    void reflection_prepass();
    void filter_shadow_map(SceneLight* light, IDirect3DSurface9* kept_target, IDirect3DSurface9* kept_depth,
                           const D3DVIEWPORT9& kept_viewport);
};

// Counts the reflection pre-passes; a reflection texture marked with the
// current count has been rendered in this frame.
extern u32 reflection_pass_serial;

// The view of the game's 3D screens (the city and the places).
extern View main_view;
// The 2D canvas seen as a view: billboards drawn outside the reflection
// views take the depth scale of its matrices.
extern View* const canvas_view;
