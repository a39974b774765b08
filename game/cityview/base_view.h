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
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"
#include "platform/d3dx9math.h"

class Actor;
class ActorDef;
class ActorList;
class CamMan;
class Curve;
class Floor;
struct ShadowLayKey;
class Font2D;
class Item;
class ItemLight;
class ItemWindowLight;
class Object;
class Plane;
class Scene;
class SceneGroup;
class TransformNode;
class Unit;
class View;
struct ItemInfo;
struct Material;
struct Segment;

// The cells the cell grid overlay shows: a grid of width x height cells,
// each with a type and a sub-value, read through `cell`. A floor hands its
// cell grid over in this form.
struct OverlayCells {
    i32 width = 0;
    i32 height = 0;
    const void* source = nullptr;
    // The cell's type, or its sub-value when `sub_value` is set.
    u8 (*cell)(const void* source, i32 x, i32 y, bool sub_value) = nullptr;

    u8 at(i32 x, i32 y, bool sub_value) const { return cell(source, x, y, sub_value); }
};

// Where draw_screen_marker put a marker; half size -1 when it is off screen.
struct ScreenMarker {
    i32 x = 0;
    i32 y = 0;
    i32 half_size = -1;
};

// Where an item stands on its floor, in floor units: its footprint's
// centre, raised by how it stands (on the floor, on the wall, on another
// item); a chair shifted towards its facing.
D3DVECTOR item_floor_point(const Item& item, const Floor& floor);
// The item direction's turn (45 degrees a step) followed by the floor's matrix.
void item_direction_matrix(D3DMATRIX* out, i32 direction, const D3DMATRIX& floor_matrix);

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
    // Whether the view plays a place's ending, in which some of the
    // people's clips are silent.
    virtual bool ending_runs() const { return false; }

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
    // The object owning the nearest model under the point; null when that
    // model is not an actor's or the actor has no owner.
    Object* pick_owner(i32 sx, i32 sy);

    // A world actor of the definition in the view's scene; the owner (when
    // given) takes the owner kind. The caller stores the returned actor's id.
    // With `build_new` the list's kept actors are passed over.
    Actor* add_actor(ActorDef* def, i32 owner_kind, Object* owner, bool build_new = false);
    // Needs no view: owners going away at exit call it too.
    static void delete_actor(Actor* actor);
    // An owner-less actor out of its scene, kept for the next actor of its
    // look or rebuilt for another's.
    static void keep_actor(Actor* actor);
    // Whether an owner's actor is of those kept that come and go all day
    // (people, cars, the dishes and glasses on the tables, what hands hold),
    // made up to the room of the list's looks before it is first kept.
    static bool comes_and_goes(i32 owner_kind, Object* owner);
    // Whether an item's actor stays where it was put (its room may draw it
    // from a merged copy): furniture and the tableware laid at a place, not
    // the dishes and drinks served, which come and go with each course.
    static bool item_stays_put(Object* owner);
    // Frees the camera manager and the View (the derived views' deinit).
    void free_view_and_camera();
    // Draws what the 2D canvas has batched, or drops it where it cannot draw.
    static void flush_canvas();
    // Detaches every actor of the group from its parent node, then deletes them.
    static void delete_group_actors(SceneGroup* group);

    // A preview of the item definition `info` (the model a placement
    // follows), its first animation playing, stored in `slot`; null when the
    // definition has no model or no actor list exists.
    Actor* add_item_preview(Actor** slot, i32 info);

    // ---- furniture (item_actors.cpp) -----------------------------------------
    // The item's actor, made when it has none, in its room's group.
    Actor* add_item_actor(ActorDef* def, Item* item);
    // Puts the actor on the item's floor at its place and facing.
    static void place_item_actor(Item* item, Actor* actor);
    // The item's particle effect (when its info names one) in its actor's
    // group, following the actor; a carried item's turned by its carrier's
    // heading. Nothing when it runs already.
    void add_item_particles(Item* item, Unit* carrier);
    static void remove_item_particles(Item* item);
    // A window light's light-effect model (its info's name with "LE"), hung
    // on its actor; only for a light facing along x. The effect actor, null
    // when there is none.
    Actor* add_item_light_model(ItemWindowLight* item);
    // A lamp's point light in its actor's group and a copy in its floor's;
    // both go with the actor.
    void add_lamp_lights(ItemLight* lamp, Actor* actor);
    static void remove_lamp_lights(ItemLight* lamp, Actor* actor);
    // Builds the item's actor when missing, fades it, and takes an item that
    // has faded out off its floor.
    void update_item_actor(Item* item);

    // ---- fake shadows (fake_shadows.cpp) ---------------------------------------
    // The lowest shadow setting draws no shadow maps: people, furniture and
    // a place's decor get a flat quad of the shadow table under them instead.
    static bool fake_shadows_on();
    // The frame's quads are laid between these two; the mesh changes only
    // where they differ from the last frame's, and drops those not laid again.
    void begin_fake_shadows();
    void end_fake_shadows();
    // The quad of the record between two corners (on the floor when a floor
    // matrix is given, else in the world), in the colour (0xAARRGGBB).
    // A caller key, when given, goes with the quad (see ShadowRes::lay_again).
    void add_fake_shadow(i16 record, const D3DMATRIX* floor_matrix, D3DVECTOR a, D3DVECTOR b, u32 colour,
                         const ShadowLayKey* caller_key = nullptr);
    // Under an item whose info names a shadow, widened by the info's
    // margins, as faded as the item, when its actor was in the last frame.
    void add_item_fake_shadow(const Item& item, const ItemInfo& info, const Actor& actor);
    // The person's round shadow under its 2 x 2 footprint, when its body
    // was in the last frame.
    void add_unit_fake_shadow(const Unit& unit, const Actor& body, const Floor& floor);

    // ---- sounds (actor_sounds.cpp) ---------------------------------------------
    // Starts, moves or stops the actor's own sound as its animation frame
    // (or, for an item's effect, its item's model) asks.
    static void update_actor_sound(Actor* actor);
    // The sounds of the shown floor's items (stages aside) and of their
    // effects follow their actors.
    void update_item_sounds();

    // ---- people (unit_actors.cpp) ----------------------------------------------
    // The parts of a unit that have actors of their own.
    enum UnitPart : i32 { kUnitBody = 0, kUnitHead = 1, kUnitLeftProp = 2, kUnitRightProp = 3 };
    // A new actor of the part: the body, the head, or the prop in slot
    // `slot` of the left or right prop list.
    Actor* add_unit_part_actor(ActorDef* def, Unit* unit, i32 part, i32 slot);
    // Builds the unit's missing actors and brings them to its place, facing,
    // animation and room.
    void update_unit_actor(Unit* unit);
    // The body mesh's node of a bone slot (1 head, 2 right hand, 3 left
    // hand, 4 the root); null when the mesh has none there.
    static TransformNode* unit_bone(Unit& unit, Actor* body, i32 slot);

    // ---- overlays, markers and scripted camera moves (view_overlays.cpp) -----
    // Texel bounds with this bit take the texture's own edge.
    static constexpr i32 kTexelDefault = 0x8000;
    // A marker label that draws no number.
    static constexpr i32 kNoLabel = 0x0FFFFFFF;
    // Overlay cells are 16 world units square.
    static constexpr i32 kCellSize = 16;
    static constexpr i32 kGridColours = 13;
    // The cell grid's colours by index, red, green, blue, alpha.
    static const ColorRGBA grid_colours[kGridColours];
    static const ColorRGBA handle_colour;
    static const ColorRGBA control_polygon_colour;

    // The scene's overlay mesh, made on first use; null without a scene.
    Plane* overlay_mesh();
    // One rectangle in the plane z; without a mesh into the overlay mesh.
    void add_overlay_quad(float x1, float y1, float x2, float y2, ColorRGBA colour, float z, const char* texture,
                          i32 tx1, i32 ty1, i32 tx2, i32 ty2, Plane* mesh);
    void add_overlay_line(const D3DVECTOR& a, const D3DVECTOR& b, ColorRGBA colour, Plane* mesh);
    void add_overlay_segment(const Segment& segment, ColorRGBA colour, Plane* mesh);
    // The curve as lines; with handles its end (and control) points marked.
    void add_overlay_curve(Curve* curve, ColorRGBA colour, bool with_handles);
    // A filled square of 2 half_size + 1 pixels on the canvas at the point's
    // place on the screen, with the label as a number beside it.
    ScreenMarker draw_screen_marker(const D3DVECTOR& point, ColorRGBA colour, i32 label, i32 half_size);
    // Level 5 draws nothing; each step below darkens, each above lightens.
    void draw_brightness_veil(i8 level);
    // The grid of the floor's cells in the current cell display mode;
    // `floor_one` marks its building's first floor. Only the place view
    // hands its cells here: the city view draws no cell grid over a floor.
    void build_cell_grid(const OverlayCells& cells, u8 floor_one, Plane* mesh);
    // The quadtree step: uniform rectangles become one quad each.
    void add_cell_grid_region(const OverlayCells& cells, Plane* mesh, i32 x1, i32 y1, i32 x2, i32 y2, i32 material);
    // The cell display mode of the view of the current game mode.
    static u8 cell_display_mode_now();
    static Font2D& marker_font();

    bool camera_moving() const;
    // A camera like the current one aimed at the target; a duration of 0 or
    // less sets it at once.
    void move_camera(const D3DVECTOR& target, float yaw, float pitch, float distance, i32 duration, float accelerate,
                     float decelerate);
    void move_camera_to_points(const D3DVECTOR& eye, const D3DVECTOR& target, i32 duration, float accelerate,
                               float decelerate);
    // The camera onto a unit's head (aim 0) or body (aim 1); nothing for a
    // unit that does not exist.
    void camera_to_unit(i32 unit_id, float yaw_offset, float pitch, float distance, i32 duration, float accelerate,
                        float decelerate, float height, i32 aim);
    // Where camera_to_unit aims: the head (aim 0) or body point raised by
    // the height, and the yaw behind the unit's facing within (-pi, pi].
    static void unit_camera(const D3DVECTOR& head, const D3DVECTOR& body, float facing, float building_yaw,
                            float yaw_offset, float height, i32 aim, D3DVECTOR* target, float* yaw);

    View* view = nullptr;
    CamMan* cam_man = nullptr;
    i32 followed_unit = 0;
    float follow_distance = 0.0f;
    // The scene whose fake shadows this view is laying (between
    // begin_fake_shadows and end_fake_shadows), else null.
    Scene* shadow_scene = nullptr;

protected:
    // Appends the material to the mesh unless its last one equals it;
    // answers the index to use.
    static i32 use_overlay_material(Plane* mesh, const Material& material);
    // Restores shared arrays, marks every part changed and sorts by material.
    static void refresh_overlay(Plane* mesh);

    // The world segment under a render-target point; false outside the view.
    bool screen_segment(i32 sx, i32 sy, Segment* out);
};
