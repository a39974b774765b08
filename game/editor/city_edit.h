#pragma once
// The editor's commands. Each runs with the menu item that was clicked; the
// item's value picks the target or the variant. For the commands that serve
// both views, value 0 means the city shown by the city view and any other
// value the place shown by the place view. The helpers below the commands
// hold the parts worth checking on their own.
#include <functional>

#include "engine/base/types.h"
#include "engine/math/vector.h"

class City;
class Decor;
class EditMenuItem;
class Place;
class Scene;
struct ShadowInfo;

// The editor's global on/off byte that `city_edit_toggle_setting` flips
// with value 1; nothing reads it.
extern u8 editor_switch;

// ---- city and decor commands ------------------------------------------------------------
void city_edit_load_terrain_bmp(EditMenuItem* item);
void city_edit_new_city(EditMenuItem* item);
void city_edit_load_city_file(EditMenuItem* item);
void city_edit_save_city_file(EditMenuItem* item);
void city_edit_top_view(EditMenuItem* item);
void city_edit_reset_camera(EditMenuItem* item);
void city_edit_choose_decor_type(EditMenuItem* item);
void city_edit_delete_all_decors(EditMenuItem* item);
void city_edit_set_decor_texture(EditMenuItem* item);
// Value up to 2 merges the city's marked decors, above it the place's; an
// even value names the model itself, an odd one asks for the name.
void city_edit_merge_decors(EditMenuItem* item);
// The shadow pickers of the city and of the place.
void city_edit_pick_shadow(EditMenuItem* item);
void place_edit_pick_shadow(EditMenuItem* item);
void city_edit_set_shadow_width(EditMenuItem* item);
void city_edit_set_shadow_depth(EditMenuItem* item);
void city_edit_clear_shadow(EditMenuItem* item);
void city_edit_replace_decor_type(EditMenuItem* item);
void city_edit_unmark_decors(EditMenuItem* item);
void city_edit_delete_marked_decors(EditMenuItem* item);
void city_edit_delete_marked_city_boxes(EditMenuItem* item);
void city_edit_delete_all_city_boxes(EditMenuItem* item);
void city_edit_set_emitter_type(EditMenuItem* item);
void city_edit_set_emitter_weight(EditMenuItem* item);
void city_edit_toggle_kind_display(EditMenuItem* item);
void city_edit_add_bound_plane(EditMenuItem* item);
void city_edit_delete_bound_plane(EditMenuItem* item);
void city_edit_set_place_view_mode(EditMenuItem* item);
void city_edit_set_city_view_mode(EditMenuItem* item);

void city_edit_set_preview_yaw(EditMenuItem* item);
void city_edit_set_preview_height(EditMenuItem* item);
void city_edit_edit_light(EditMenuItem* item);
void city_edit_toggle_setting(EditMenuItem* item);

// ---- place commands -------------------------------------------------------------------------
void place_edit_choose_item(EditMenuItem* item);
void place_edit_choose_item_set(EditMenuItem* item);
void place_edit_choose_unique_model(EditMenuItem* item);
void place_edit_choose_head_body_model(EditMenuItem* item);
void place_edit_assign_place_script(EditMenuItem* item);
void place_edit_edit_light(EditMenuItem* item);
void place_edit_delete_light(EditMenuItem* item);
void place_edit_set_paint_value(EditMenuItem* item);
void place_edit_clear_curve_state(EditMenuItem* item);
void place_edit_curve_mode(EditMenuItem* item);
void place_edit_curve_add_mode(EditMenuItem* item);
void place_edit_set_curve_setting_a(EditMenuItem* item);
void place_edit_set_curve_setting_b(EditMenuItem* item);
void place_edit_assign_unit_script(EditMenuItem* item);
void place_edit_set_unit_tag(EditMenuItem* item);
void place_edit_turn_camera(EditMenuItem* item);
void place_edit_save_camera(EditMenuItem* item);
void place_edit_resize_floor(EditMenuItem* item);
void place_edit_new_floor(EditMenuItem* item);
void place_edit_clear_floor_map(EditMenuItem* item);
void place_edit_save_floor_map(EditMenuItem* item);
void place_edit_delete_all_lights(EditMenuItem* item);
void place_edit_save_scene(EditMenuItem* item);
void place_edit_select_curves(EditMenuItem* item);
void place_edit_deselect_curves(EditMenuItem* item);
void place_edit_toggle_curves(EditMenuItem* item);
void place_edit_reverse_curves(EditMenuItem* item);
void place_edit_delete_selected_curves(EditMenuItem* item);
void place_edit_smooth_curve_joints(EditMenuItem* item);
void place_edit_delete_all_curves(EditMenuItem* item);

// ---- helpers ---------------------------------------------------------------------------------
// Where the place editor writes floor maps and scripts; made when missing.
inline constexpr const char* kEditScriptFolder = "SCRIPT\\RPG\\";
void make_script_folder();
// A whole decimal number from a prompt's answer: digits with an optional
// sign, nothing else, within the 32-bit range.
bool parse_whole(const char* text, i32* out);
// A real number from a prompt's answer, nothing after it.
bool parse_real(const char* text, float* out);
// Asks a whole number; false when nothing or something else was answered.
bool ask_whole(const char* title, i32 default_value, i32* out);
// Asks a real number; false when nothing or something else was answered.
bool ask_real(const char* title, float default_value, float* out);

// The owner kinds the display value switches, ending in -1; null for a
// value that names no group.
const i32* kind_display_group(i32 value);
// Switches the group's display to the opposite of its first kind's; false
// for a value naming no group.
bool toggle_kind_display(i32 value, bool* shown);

// Camera bound planes of a city with the selection the city view keeps.
void add_bound_plane(City& city, const D3DVECTOR& point, const D3DVECTOR& normal, i32* selected);
void delete_bound_plane(City& city, i32* selected);

// Asks and sets one field (1-7: position x, y, z, horizontal and vertical
// direction, radius, brightness) of the scene's light `selected` (0-based).
void edit_scene_light(Scene* scene, i32 selected, i32 value);
// Every decor of the target (0 the city shown, else the place shown), the
// last first; `fn` may delete the decor it is given.
void for_target_decors(i32 value, const std::function<void(Decor&)>& fn);
// The decor's actor first, then the decor.
void delete_decor(Decor& decor);
// The last of the records (1-based) whose rectangle, scaled, holds the
// point (bounds included); 0 for none.
i16 shadow_record_at(const ShadowInfo* records, i32 count, float scale, i32 x, i32 y);
// Makes joined Bezier curves of the place meet with one tangent where their
// joint is selected.
void smooth_curve_joints(Place& place);
// The place view drops the curve being drawn or dragged and the picked one,
// which may be gone.
void clear_curve_state();
