// The trees of the editor menus: every command with the values that choose
// its variants, grouped by what they edit. The city menu also reaches the
// city view's editing modes (10 to 25), the place menu the place view's
// walk and editing modes (1, 3 to 24).
#include "game/editor/edit_menus.h"

#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"

namespace {

using Item = EditMenuItem;

// Makes an entry that runs a command when clicked. The caption serves as the help title too, and
// an entry without a value of its own passes 0. The item keeps user_text as a bare pointer, so the
// text must live as long as the menu; the string literals used below do.
Item* cmd(const char* caption, EditCommand command, i32 value = 0, const char* help = "",
          const char* user_text = nullptr) {
    return Item::make({.caption = caption,
                       .help_title = caption,
                       .help_text = help,
                       .value = value,
                       .user_text = user_text,
                       .command = command});
}

// A group has no command, so a click on it closes its siblings and opens its own column, nothing
// more. The children appear from top to bottom in the order of the list, and the new item takes
// ownership of them.
Item* group(const char* caption, std::initializer_list<Item*> children) {
    return Item::make({.caption = caption, .help_title = caption}, children);
}

// The mode number travels as the item's value, which lets one command serve all the city's mode
// entries. The number must be one the city view knows, since nothing here checks it.
Item* city_mode(const char* caption, i32 mode) { return cmd(caption, city_edit_set_city_view_mode, mode); }
// The place view numbers its modes separately: 10 is the decor mode in the city but a units mode
// here, so the two helpers cannot be exchanged.
Item* place_mode(const char* caption, i32 mode) { return cmd(caption, city_edit_set_place_view_mode, mode); }

// The decor commands take the editor they work in as their value.
constexpr i32 kCityDecors = 0, kPlaceDecors = 1;

// The Decor menu of either editor: its first mode, the decor commands, then
// its remaining modes. Merging takes values of its own in each editor.
struct DecorMenu {
    // An item already built, not a mode number, because the two editors build theirs with
    // different helpers. The Decor group takes ownership of it, so it must not be put in another
    // menu as well.
    Item* first_mode;
    // kCityDecors or kPlaceDecors, passed as the value of the decor commands other than the two
    // merges and the shadow picker.
    i32 editor;
    // This and merge_as go to city_edit_merge_decors, which reads the editor and the way of naming
    // from one number. The city's 0 is at most 2 and even: city, automatic name. The place's 4 is
    // above 2 and even: place, automatic name. Passing `editor` here would go wrong, since the
    // place's 1 would mean a city merge that asks for a name.
    i32 merge;
    // Must be odd, as that is what opens the save dialog: 1 for the city, 3 for the place.
    i32 merge_as;
    // The editors differ here by the function itself and not by a value, so the entry is made with
    // the default value 0.
    EditCommand pick_shadow;
    // An initializer_list does not own its elements' storage; the array behind it lasts for the
    // call that passes the braces. A DecorMenu is therefore meant to be used up at once by
    // decor_group and not stored.
    std::initializer_list<Item*> last_modes;
};

Item* decor_group(const DecorMenu& m) {
    // These are the 15 entries both editors share, first mode included. With the place's 2 last
    // modes the column has 17 rows, with the city's 8 it has 23. It starts level with its group
    // item: the city's Decor is the second group, at y = 57, so row 23 begins at 57 + 22 * 27 =
    // 651 and ends at 677. A new entry pushes the later rows 27 pixels further down.
    Item* decor = group("Decor", {
                                     m.first_mode,
                                     cmd("Decor type", city_edit_choose_decor_type, m.editor),
                                     cmd("Replace type", city_edit_replace_decor_type, m.editor),
                                     cmd("Texture", city_edit_set_decor_texture, m.editor),
                                     cmd("Merge", city_edit_merge_decors, m.merge),
                                     cmd("Merge as...", city_edit_merge_decors, m.merge_as),
                                     cmd("Pick shadow", m.pick_shadow),
                                     cmd("Unmark", city_edit_unmark_decors, m.editor),
                                     cmd("Delete marked", city_edit_delete_marked_decors, m.editor),
                                     cmd("Delete all", city_edit_delete_all_decors, m.editor),
                                     cmd("Shadow width", city_edit_set_shadow_width, m.editor),
                                     cmd("Shadow depth", city_edit_set_shadow_depth, m.editor),
                                     cmd("No shadow", city_edit_clear_shadow, m.editor),
                                     cmd("Preview yaw", city_edit_set_preview_yaw, m.editor),
                                     cmd("Preview height", city_edit_set_preview_height, m.editor),
                                 });
    // The list's length differs between the editors, so these modes are added one by one after the
    // group is made. Unlike make, add_child does not skip a null pointer, so the list must hold
    // real items.
    for (Item* mode : m.last_modes) decor->add_child(mode);
    return decor;
}

// Each call builds new items. The two trees cannot share one group, because an item has a single
// parent and is deleted with its tree; a shared one would be deleted twice.
Item* display_group() {
    // The nine entries run one command and differ only in the number it receives, so a wrong
    // number would switch another kind than the caption says.
    return group("Display", {
                                cmd("Items", city_edit_toggle_kind_display, 1),
                                cmd("Units", city_edit_toggle_kind_display, 10),
                                cmd("Buildings", city_edit_toggle_kind_display, 25),
                                cmd("Kinds 26-27", city_edit_toggle_kind_display, 26),
                                cmd("Cars", city_edit_toggle_kind_display, 28),
                                cmd("Walkers", city_edit_toggle_kind_display, 38),
                                cmd("Decors", city_edit_toggle_kind_display, 40),
                                cmd("Street lights", city_edit_toggle_kind_display, 42),
                                cmd("Traffic lights", city_edit_toggle_kind_display, 44),
                            });
}

Item* city_tree() {
    // The seven groups form the column at x = 20, from y = 30 to y = 192 in steps of 27, and the
    // open group shows its entries at x = 105. City view modes 10 to 25 appear once each, spread
    // over the groups they belong to: 10 to 18 under Decor, 19 to 22 under Scene, 23 under Camera,
    // 24 and 25 under Lights. Entries that share a command, such as the two loads or the seven
    // light fields, are told apart by value alone.
    return group(
        "City editor",
        {
            group("City",
                  {
                      cmd("New city", city_edit_new_city, 0, "A blank city of the size asked."),
                      cmd("Terrain BMP", city_edit_load_terrain_bmp, 0, "Heights of this city from a picture."),
                      cmd("City from BMP", city_edit_load_terrain_bmp, 1, "A new city from a picture."),
                      cmd("Load as new", city_edit_load_city_file, -1, "A city map file into a new city.",
                          "(^_^) Load CityFile (^_^)"),
                      cmd("Load into", city_edit_load_city_file, 0x7FFFFFFF, "A city map file into this city.",
                          "(^_^) Load CityFile (^_^)"),
                      cmd("Save city", city_edit_save_city_file),
                      cmd("Top view", city_edit_top_view),
                      cmd("Reset camera", city_edit_reset_camera),
                  }),
            decor_group(
                {.first_mode = city_mode("Decor mode", 10),
                 .editor = kCityDecors,
                 .merge = 0,
                 .merge_as = 1,
                 .pick_shadow = city_edit_pick_shadow,
                 .last_modes = {city_mode("Add decor", 11), city_mode("Delete decor", 12),
                                city_mode("Select decor", 13), city_mode("Mode 14", 14), city_mode("Mode 15", 15),
                                city_mode("Mode 16", 16), city_mode("Mode 17", 17), city_mode("Mode 18", 18)}}),
            group("Scene",
                  {
                      city_mode("New box", 19),
                      city_mode("Mark boxes", 20),
                      cmd("Del marked boxes", city_edit_delete_marked_city_boxes),
                      cmd("Del all boxes", city_edit_delete_all_city_boxes),
                      city_mode("Emitters", 21),
                      city_mode("Mark emitters", 22),
                      cmd("Commercial", city_edit_set_emitter_type, 1),
                      cmd("Factory", city_edit_set_emitter_type, 2),
                      cmd("Shopping", city_edit_set_emitter_type, 3),
                      cmd("Residential", city_edit_set_emitter_type, 4),
                      cmd("Tourist", city_edit_set_emitter_type, 5),
                      cmd("Emitter weight", city_edit_set_emitter_weight),
                  }),
            group("Camera",
                  {
                      city_mode("Bound planes", 23),
                      cmd("Add plane", city_edit_add_bound_plane),
                      cmd("Delete plane", city_edit_delete_bound_plane),
                  }),
            group("Lights",
                  {
                      city_mode("Light info", 24),
                      city_mode("Normals", 25),
                      cmd("pos_x", city_edit_edit_light, 1),
                      cmd("pos_y", city_edit_edit_light, 2),
                      cmd("pos_z", city_edit_edit_light, 3),
                      cmd("h_dir", city_edit_edit_light, 4),
                      cmd("v_dir", city_edit_edit_light, 5),
                      cmd("radius", city_edit_edit_light, 6),
                      cmd("brightness", city_edit_edit_light, 7),
                  }),
            group("Settings",
                  {
                      cmd("Setting 1", city_edit_toggle_setting, 1),
                      cmd("Setting 2", city_edit_toggle_setting, 2),
                      cmd("Setting 4", city_edit_toggle_setting, 4),
                      cmd("Setting 5", city_edit_toggle_setting, 5),
                  }),
            display_group(),
        });
}

// The curve group's drag entries choose the plane a dragged point moves in:
// facing the camera, the level (x-y), constant x (y-z) or constant y (x-z).
// The drag switch (`place_edit_set_curve_setting_b`) has no entry: a press
// in the view sets it and every release clears it, so no drag is held
// while a menu item is clicked.
Item* place_tree() {
    // Eight groups, the last at y = 219. Modes 1 and 3 to 24 appear once each, and there is no
    // entry for 2. They are grouped by subject and not by number, so Floor holds 4 and 5 while
    // Modes holds 1, 3 and 6 to 13. The light entries use the same values 1 to 7 as the city's,
    // but with the place's own command. The Decor group runs the city_edit_ commands here too,
    // with kPlaceDecors as the value; the shadow picker alone has a place version.
    return group("Place editor",
                 {
                     group("Floor",
                           {
                               cmd("Resize floor", place_edit_resize_floor),
                               cmd("New floor", place_edit_new_floor),
                               cmd("Clear map", place_edit_clear_floor_map),
                               cmd("Save map", place_edit_save_floor_map),
                               place_mode("Cells", 4),
                               place_mode("Areas", 5),
                               cmd("Paint 0", place_edit_set_paint_value, 0),
                               cmd("Paint 1", place_edit_set_paint_value, 1),
                               cmd("Paint 2", place_edit_set_paint_value, 2),
                               cmd("Paint 3", place_edit_set_paint_value, 3),
                           }),
                     group("Modes",
                           {
                               place_mode("Walk", 1),
                               place_mode("Camera only", 3),
                               place_mode("Units 6", 6),
                               place_mode("Units 7", 7),
                               place_mode("Units 8", 8),
                               place_mode("Units 9", 9),
                               place_mode("Units 10", 10),
                               place_mode("Units 11", 11),
                               place_mode("Select unit", 12),
                               place_mode("Delete unit", 13),
                               cmd("Unique model", place_edit_choose_unique_model),
                               cmd("Head and body", place_edit_choose_head_body_model),
                               cmd("Unit script", place_edit_assign_unit_script),
                               cmd("Unit tag", place_edit_set_unit_tag),
                           }),
                     group("Items",
                           {
                               place_mode("Items", 14),
                               cmd("Choose item", place_edit_choose_item),
                               cmd("Choose set", place_edit_choose_item_set),
                               place_mode("Item sets", 15),
                               place_mode("Delete items", 16),
                           }),
                     group("Lights",
                           {
                               place_mode("Add lights", 17),
                               place_mode("Select lights", 18),
                               cmd("Delete light", place_edit_delete_light),
                               cmd("Delete all", place_edit_delete_all_lights),
                               cmd("pos_x", place_edit_edit_light, 1),
                               cmd("pos_y", place_edit_edit_light, 2),
                               cmd("pos_z", place_edit_edit_light, 3),
                               cmd("h_dir", place_edit_edit_light, 4),
                               cmd("v_dir", place_edit_edit_light, 5),
                               cmd("radius", place_edit_edit_light, 6),
                               cmd("brightness", place_edit_edit_light, 7),
                           }),
                     group("Curves",
                           {
                               place_mode("Draw curves", 19),
                               place_mode("Edit curves", 20),
                               cmd("Straight", place_edit_curve_mode, 0),
                               cmd("Bezier", place_edit_curve_mode, 1),
                               cmd("Add points", place_edit_curve_add_mode),
                               cmd("Clear state", place_edit_clear_curve_state),
                               cmd("Free drag", place_edit_set_curve_setting_a, 0),
                               cmd("Drag x-y", place_edit_set_curve_setting_a, 1),
                               cmd("Drag y-z", place_edit_set_curve_setting_a, 2),
                               cmd("Drag x-z", place_edit_set_curve_setting_a, 3),
                               cmd("Select all", place_edit_select_curves),
                               cmd("Deselect all", place_edit_deselect_curves),
                               cmd("Toggle", place_edit_toggle_curves),
                               cmd("Reverse", place_edit_reverse_curves),
                               cmd("Delete selected", place_edit_delete_selected_curves),
                               cmd("Smooth joints", place_edit_smooth_curve_joints),
                               cmd("Delete all", place_edit_delete_all_curves),
                           }),
                     decor_group({.first_mode = place_mode("Place decor", 21),
                                  .editor = kPlaceDecors,
                                  .merge = 4,
                                  .merge_as = 3,
                                  .pick_shadow = place_edit_pick_shadow,
                                  .last_modes = {place_mode("Delete decor", 22), place_mode("Select decor", 23)}}),
                     group("Script",
                           {
                               place_mode("Camera frame", 24),
                               cmd("Save scene", place_edit_save_scene),
                               cmd("Save camera", place_edit_save_camera, 0),
                               cmd("Save eye-target", place_edit_save_camera, 1),
                               cmd("Turn camera", place_edit_turn_camera),
                               cmd("Place script", place_edit_assign_place_script),
                           }),
                     display_group(),
                 });
}

}  // namespace

void build_edit_menus() {
    // The test comes before the tree is built, so a repeated call allocates nothing and leaves an
    // existing menu with its open and selected items as they are. The two menus are tested
    // separately, so one can be built while the other stands. A changed tree shows up only after
    // the old root has been cleared with set_root(nullptr).
    if (!city_edit_menu.root) city_edit_menu.set_root(city_tree());
    // set_root takes ownership of the tree: the menu deletes it when another root replaces it or
    // when the menu itself is destroyed.
    if (!place_edit_menu.root) place_edit_menu.set_root(place_tree());
}
