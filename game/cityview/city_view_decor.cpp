// Editing a city's decor and terrain from the city view. Mode 11 carries a
// preview of the chosen decor type under the mouse (snapped to a grid when
// one is set) and places it with a double click; Shift- or Ctrl-clicking a
// decor takes its type, Shift also removing it. Mode 12 tints the decor under
// the mouse and deletes it with a double click; mode 13 marks decors for the
// city editor's decor commands. The terrain brushes, the ground rectangle and
// the picking tool work on the current city's grid points for the editor,
// and two text boxes next to the mouse describe an emitter or a plot.
#include <cmath>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/city/city.h"
#include "game/city/decor.h"
#include "game/city/land_tex_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"
#include "game/cityview/decor_tools.h"

namespace {

constexpr i32 kLeft = 0;
constexpr float kPi = 3.14159265358979f;
constexpr u32 kAllMeshes = ~0u;
// Every bit set except the preview's owner kind, taken modulo 32 to fit the mask. input_add_decor
// passes it to pick_model so that the preview under the mouse does not block the model behind it.
constexpr u32 kNotPreview = ~(1u << (OWNER_PLACED_PREVIEW % 32));
// Translucent red: alpha 136, red 255, green 0, blue 0.
constexpr u32 kTint = 0x88FF0000u;
// The brush outline: a circle of this many lines, or a box between these heights.
constexpr i32 kCircleSteps = 32;
constexpr float kBrushLow = -500.0f, kBrushHigh = 1888.0f;
constexpr ColorRGBA kBrushFaces[6] = {{255, 255, 0, 68}, {255, 255, 0, 68}, {255, 255, 0, 68},
                                      {255, 255, 0, 68}, {255, 255, 0, 34}, {255, 255, 0, 34}};
constexpr ColorRGBA kBrushLine{255, 255, 0, 255};
constexpr ColorRGBA kRectColour{0, 255, 0, 136};
// The texture brush's swatch at the top right of the screen.
constexpr i32 kSwatchRight = 16, kSwatchLeft = 115, kSwatchTop = 26, kSwatchBottom = 125;
constexpr u32 kSwatchFrame = 0x80FFFFFFu;
constexpr i32 kTerrainTextureKind = 1;
constexpr ColorRGBA kPointMark{255, 255, 255, 255};
constexpr i32 kPointMarkHalf = 3;
// Information texts: 20 pixels right of the mouse, opaque red 34, green 255, blue 255.
constexpr i32 kInfoOffset = 20;
constexpr u32 kInfoColour = 0xFF22FFFFu;
constexpr i32 kInfoSize = 256;
constexpr i32 kSaleForSale = 3, kSaleForLease = 2, kSaleNotForSale = 1;

// True when at least one of the keys in the mask is down, not necessarily all of them.
bool held(u16 keys) { return (input_device.modifiers & keys) != 0; }

// Splits an ARGB word from its lowest byte up, the order of ColorBGRA: kTint 0x88FF0000 gives blue
// 0, green 0, red 255, alpha 136.
ColorBGRA bgra(u32 argb) { return ColorBGRA{u8(argb), u8(argb >> 8), u8(argb >> 16), u8(argb >> 24)}; }

// Draws the lines of a text from (x, y) down, one line height apart.
void put_lines(Font2D& font, i32 x, i32 y, const char* text, u32 colour) {
    char line[kInfoSize];
    const i32 step = font.line_height_scaled(1.0f);
    // Each pass draws one row of at most 255 characters, the room in `line`; a longer line carries
    // on in the next row. An empty line still moves y down, so "a\n\nb" leaves a blank row between
    // the letters. An empty text draws nothing.
    while (*text) {
        i32 n = 0;
        while (text[n] && text[n] != '\n' && n < kInfoSize - 1) ++n;
        std::snprintf(line, sizeof line, "%.*s", n, text);
        font.put_text(x, y, line, colour, -1, 0, {}, {});
        y += step;
        text += n;
        // Stepping over the newline is what ends the loop for empty lines: with n at 0 the text
        // would otherwise never advance.
        if (*text == '\n') ++text;
    }
}

// Counts the rows for the height of the box. A newline at the very end opens no new row, as in
// put_lines, so "a\nb\n" gives 2; an empty text counts as 1.
i32 text_lines(const char* text) {
    i32 lines = 1;
    for (; *text; ++text)
        if (*text == '\n' && text[1]) ++lines;
    return lines;
}

}  // namespace

// Measures the text first, because info_text_origin needs its size to keep it on the screen, and
// only then draws it at the corner it gets back.
void CityView::draw_info_box(const char* text) {
    Font2D& font = BaseView::marker_font();
    const i32 w = font.text_width(text, -1, 0, 0, 1.0f);
    const i32 h = font.line_height_scaled(1.0f) * text_lines(text);
    i32 x = 0, y = 0;
    CityView::info_text_origin(w, h, &x, &y);
    put_lines(font, x, y, text, kInfoColour);
}

// Draws at exactly the point given; unlike draw_info_box it does not shift the text to fit the
// screen.
void CityView::draw_text_lines(i32 x, i32 y, const char* text, u32 colour) {
    put_lines(marker_font(), x, y, text, colour);
}

void CityView::tint_decor_mesh(Plane* mesh) { tint_mesh(mesh, kTint); }

// Writes the colour, alpha included, into the vertices and into both colours of each material. The
// mesh is invalidated after these writes so that the change covers them all.
void CityView::tint_mesh(Plane* mesh, u32 argb) {
    if (!mesh) return;
    if (mesh->shared) mesh->restore_arrays();
    mesh->set_vertex_colors(argb);
    for (i32 i = 0; i < mesh->material_count; ++i) {
        mesh->materials[i].set_diffuse(bgra(argb));
        mesh->materials[i].set_color(bgra(argb));
    }
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(1);
}

// Tells whether the button was pressed inside the view's rectangle: a count of 2 asks for a double
// press, any other count for a single one. Without a view the answer is false.
bool CityView::view_press(i32 button, i32 count) const {
    if (!view) return false;
    const i32 x1 = view->x1, y1 = view->y1, x2 = view->x2, y2 = view->y2;
    if (count == 2) return input_device.double_press_in_area(x1, y1, x2, y2, button) != 0;
    return input_device.single_press_in_area(x1, y1, x2, y2, button) != 0;
}

// ---- mode 11 ---------------------------------------------------------------------------

void CityView::choose_decor(DecorInfo* info) { hold_decor_type(&chosen_decor, &chosen_decor_generation, info); }

void CityView::drop_decor_preview() { release_decor_preview(&decor_preview, &chosen_decor, &chosen_decor_generation); }

void CityView::input_add_decor() {
    City* city = current_city();
    if (!city || !view) return;
    // The rest of the method uses decor_preview without a null check, so it relies on this step
    // returning true only when a preview exists.
    if (!decor_preview_step(*this, &chosen_decor, chosen_decor_generation, &decor_preview, &decor_preview_owner,
                            decor_preview_yaw, decor_preview_height))
        return;
    // Starting from the preview's own position keeps its height: screen_to_ground below is given
    // at.z as the height to meet and fills in only x and y.
    D3DVECTOR at = decor_preview->get_position();
    const i32 mx = input_device.x, my = input_device.y;
    if (decor_on_models) {
        if (!pick_model(mx, my, &at, kAllMeshes, kNotPreview)) return;
    } else if (!screen_to_ground(mx, my, &at.x, &at.y, at.z)) {
        return;
    }
    snap_to_decor_grid(&at, decor_grid);
    decor_preview->set_position_xyz(at.x, at.y, at.z);

    // The new decor copies position, yaw and scale from the preview, so it stands just as shown.
    // The return keeps the same click from also being read as a pick below.
    if (view_press(kLeft, 2) && chosen_decor) {
        Decor* decor = decor_array.get(decor_array.add(city_index, 0, chosen_decor));
        decor->set_position(at.x, at.y, at.z);
        decor->heading = decor_preview->get_yaw();
        decor->decor_scale = decor_preview->scale;
        apply_decor_appearance(decor);
        return;
    }
    // Shift or Ctrl (not both) on a decor takes its type; Shift also removes it.
    const bool shift = held(InputDevice::SHIFT), ctrl = held(InputDevice::CTRL);
    // Equal flags mean neither key or both, and both cases are ignored.
    if (shift == ctrl || !input_device.click(kLeft)) return;
    // Looks where the button went down, not where the mouse is now, since the mouse may have moved
    // before the click was complete.
    Decor* picked = decor_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!picked) return;
    // A decor of the type already chosen leaves the preview alone, but with Shift it is still
    // removed below.
    if (picked->info && picked->info != chosen_decor) {
        // Yaw and scale are read before the old preview is deleted, so the new type appears with
        // the same turn and size.
        const float yaw = decor_preview->get_yaw(), scale = decor_preview->scale;
        DecorInfo* taken = picked->info;
        choose_decor(taken);
        if (decor_preview) delete_actor(decor_preview);
        // Cleared before the model is looked up: a type without a model then leaves no preview
        // instead of a pointer to the deleted actor.
        decor_preview = nullptr;
        if (ActorDef* model = taken->get_model()) {
            decor_preview = add_actor(model, OWNER_PLACED_PREVIEW, &decor_preview_owner);
            decor_preview->set_position_xyz(at.x, at.y, at.z);
            decor_preview->set_yaw(yaw);
            decor_preview->set_scale(scale);
        }
    }
    if (shift) {
        // The actor goes first, while the decor it is found through is still in the array.
        delete_decor_actor(picked);
        decor_array.remove(picked->id);
    }
}

// ---- mode 12 ---------------------------------------------------------------------------

void CityView::drop_hovered_decor() {
    // Only the actor is deleted here; the decor itself stays in decor_array. An id of 0 stands for
    // no hovered decor.
    delete_decor_actor(decor_array.get(hovered_decor));
    hovered_decor = 0;
}

void CityView::input_delete_decor() {
    if (!current_city() || !view) return;
    // The id of the tinted decor is carried from frame to frame: the step gets the last one and
    // returns the one to remember. The double press is its signal to delete.
    hovered_decor = delete_decor_step(*this, hovered_decor, view_press(kLeft, 2));
}

// ---- mode 13 ---------------------------------------------------------------------------

void CityView::unmark_decors() {
    City* city = current_city();
    if (!city) return;
    // The city's lists count from 1. Decors without a mark are skipped, so their actors are left
    // as they are.
    for (i32 n = city->list_count(City::DECORS); n >= 1; --n) {
        Decor* decor = decor_array.get(city->list_id(City::DECORS, n));
        if (!decor || !decor->marker) continue;
        decor->marker = 0;
        delete_decor_actor(decor);
    }
}

void CityView::input_select_decor() {
    if (!current_city() || !view || !view_press(kLeft, 1)) return;
    Decor* decor = decor_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!decor) return;
    // Read before unmark_decors, which would clear it. A plain click on a marked decor thus leaves
    // nothing marked, while one on an unmarked decor leaves it as the only mark. With Ctrl the
    // other marks stay and just this one flips.
    const u8 was = decor->marker;
    if (!held(InputDevice::CTRL)) unmark_decors();
    decor->marker = was ? 0 : 1;
    delete_decor_actor(decor);
}

// ---- terrain brushes ---------------------------------------------------------------------

bool CityView::in_brush(i32 i, i32 j, float cx, float cy, float radius) const {
    // Grid points lie at whole multiples of the cell size, so this is the distance from the
    // brush's centre to the point. Points exactly on the edge count as inside for both shapes.
    const float dx = float(i * CITY_CELL_SIZE) - cx, dy = float(j * CITY_CELL_SIZE) - cy;
    if (brush_round) return dx * dx + dy * dy <= radius * radius;
    return std::fabs(dx) <= radius && std::fabs(dy) <= radius;
}

namespace {

// The grid points of the city within the brush's reach, as an index range.
struct PointRange {
    // Both ends are included.
    i32 i1, j1, i2, j2;
};

// Rounds outward, then clamps to 0..width and 0..height, since the last row and column of points
// lie on the city's far edges. A centre at 5.4 cells with a radius of 1 cell gives 4 to 7. The
// range can hold points beyond the brush, even for a brush wholly outside the city, so callers
// still test each with in_brush.
PointRange points_near(const City& city, float cx, float cy, float radius) {
    auto clamp = [](i32 v, i32 hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    return PointRange{clamp(i32(std::floor((cx - radius) / CITY_CELL_SIZE)), city.width),
                      clamp(i32(std::floor((cy - radius) / CITY_CELL_SIZE)), city.height),
                      clamp(i32(std::ceil((cx + radius) / CITY_CELL_SIZE)), city.width),
                      clamp(i32(std::ceil((cy + radius) / CITY_CELL_SIZE)), city.height)};
}

}  // namespace

void CityView::tool_raise_terrain() {
    City* city = current_city();
    float cx = 0, cy = 0;
    if (!city || !city->terrain_grid || !screen_to_ground(input_device.x, input_device.y, &cx, &cy, 0.0f)) return;
    // The brush stays where the press was while the mouse lifts the points.
    if (input_device.is_button_down(kLeft))
        screen_to_ground(input_device.left_button.press_x, input_device.left_button.press_y, &cx, &cy, 0.0f);
    // Setting the reference at the press makes the first frame's rise 0, so a click without
    // movement changes no height.
    if (input_device.press_count(kLeft) > 0) brush_press_y = input_device.y;
    if (input_device.is_button_down(kLeft)) {
        // Screen y grows downward, so moving the mouse up raises the points: from 300 to 290 adds
        // 10. The reference then moves along, so each frame adds just its own movement.
        const float rise = float(brush_press_y - input_device.y);
        brush_press_y = input_device.y;
        if (rise != 0.0f) {
            const PointRange r = points_near(*city, cx, cy, brush_radius);
            for (i32 j = r.j1; j <= r.j2; ++j)
                for (i32 i = r.i1; i <= r.i2; ++i)
                    if (in_brush(i, j, cx, cy, brush_radius)) city->cell(i, j)->height += rise;
        }
    }
    // The heights change during the drag, but the terrain refresh waits until the button is let
    // go.
    if (input_device.release(kLeft)) refresh_city(kRefreshTerrain);
    if (brush_round) {
        for (i32 k = 0; k < kCircleSteps; ++k) {
            // Each line runs from step k to k + 1; the last one ends at a full turn and so closes
            // the circle.
            const float a = 2 * kPi * float(k) / kCircleSteps, b = 2 * kPi * float(k + 1) / kCircleSteps;
            add_overlay_line(D3DVECTOR{cx + brush_radius * std::cos(a), cy + brush_radius * std::sin(a), 0},
                             D3DVECTOR{cx + brush_radius * std::cos(b), cy + brush_radius * std::sin(b), 0}, kBrushLine,
                             nullptr);
        }
    } else {
        draw_box(
            Box3{{cx - brush_radius, cy - brush_radius, kBrushLow}, {cx + brush_radius, cy + brush_radius, kBrushHigh}},
            kBrushFaces);
    }
}

void CityView::tool_flatten_terrain() {
    City* city = current_city();
    float cx = 0, cy = 0;
    if (!city || !city->terrain_grid || !screen_to_ground(input_device.x, input_device.y, &cx, &cy, 0.0f)) return;
    const PointRange r = points_near(*city, cx, cy, flatten_radius);
    if (input_device.press_count(kLeft) > 0) {
        // Clearing the flag lets the first point in the brush set the height, even a negative one;
        // after that only higher points replace it. Heights 10, 40 and 25 give 40. With no point
        // in the brush the flag stays 0 and the drag below does nothing.
        flatten_valid = 0;
        for (i32 j = r.j1; j <= r.j2; ++j)
            for (i32 i = r.i1; i <= r.i2; ++i)
                if (in_brush(i, j, cx, cy, flatten_radius) &&
                    (!flatten_valid || city->cell(i, j)->height > flatten_height)) {
                    flatten_height = city->cell(i, j)->height;
                    flatten_valid = 1;
                }
    }
    // The height found at the press holds for the whole drag, while the brush follows the mouse,
    // so all the ground it passes over is brought to that one level.
    if (input_device.is_button_down(kLeft) && flatten_valid) {
        bool changed = false;
        for (i32 j = r.j1; j <= r.j2; ++j)
            for (i32 i = r.i1; i <= r.i2; ++i)
                if (in_brush(i, j, cx, cy, flatten_radius) && city->cell(i, j)->height != flatten_height) {
                    city->cell(i, j)->height = flatten_height;
                    changed = true;
                }
        // Refreshes only when a height really changed, so holding the button still over flat
        // ground costs no refresh.
        if (changed) refresh_city(kRefreshTerrain);
    }
    draw_box(Box3{{cx - flatten_radius, cy - flatten_radius, kBrushLow},
                  {cx + flatten_radius, cy + flatten_radius, kBrushHigh}},
             kBrushFaces);
}

void CityView::tool_paint_terrain() {
    City* city = current_city();
    float cx = 0, cy = 0;
    if (!city || !city->terrain_grid || !screen_to_ground(input_device.x, input_device.y, &cx, &cy, 0.0f)) return;
    // Picks the nearest grid point: 1.4 cells goes to 1, 1.6 cells to 2.
    const i32 i = i32(std::lround(cx / CITY_CELL_SIZE)), j = i32(std::lround(cy / CITY_CELL_SIZE));
    const bool on_grid = i >= 0 && j >= 0 && i <= city->width && j <= city->height;
    if (on_grid && input_device.is_button_down(kLeft)) {
        TerrainPoint* point = city->cell(i, j);
        // Ctrl and Alt turn the brush into a picker: they copy the point's first or second texture
        // into land_texture and leave the terrain unchanged.
        if (held(InputDevice::CTRL)) {
            land_texture = point->texture[0];
        } else if (held(InputDevice::ALT)) {
            land_texture = point->texture[1];
        } else {
            // Without a second layer the brush replaces the base texture in slot 0. Otherwise the
            // base stays, and slots 1 and 2 are written together as a pair.
            if (second_layer == kNoSecondLayer) {
                point->texture[0] = land_texture;
            } else {
                point->texture[1] = land_texture;
                point->texture[2] = second_layer;
            }
            refresh_city(kRefreshTerrain);
        }
    }
    const i32 w = current_display_mode.width;
    const i16 x1 = i16(w - kSwatchLeft), x2 = i16(w - kSwatchRight);
    // The frame reaches one pixel past the swatch on each side and is drawn first, so it shows as
    // a border around the texture. On a screen 1024 wide the swatch spans x 909 to 1008.
    canvas.put_texture(i16(x1 - 1), i16(kSwatchTop - 1), i16(x2 + 1), i16(kSwatchBottom + 1), nullptr,
                       {.colour = kSwatchFrame}, 3);
    // The swatch's texture is loaded when the brush's texture changes.
    if (!brush_swatch || brush_swatch_number != land_texture) {
        // The old texture is released before its pointer is overwritten. A number outside 1..count
        // loads nothing, and then only the frame is drawn.
        if (brush_swatch) texture_manager.release(brush_swatch);
        brush_swatch = nullptr;
        brush_swatch_number = land_texture;
        if (const LandTexInfo* tex =
                land_texture >= 1 && land_texture <= land_tex_res.count ? land_tex_res.get(land_texture) : nullptr)
            brush_swatch = texture_manager.load(tex->name, kTerrainTextureKind, false, false);
    }
    if (brush_swatch) canvas.put_texture(x1, kSwatchTop, x2, kSwatchBottom, brush_swatch, {}, 3);
    if (on_grid)
        draw_screen_marker(D3DVECTOR{float(i * CITY_CELL_SIZE), float(j * CITY_CELL_SIZE), city->cell(i, j)->height},
                           kPointMark, kNoLabel, kPointMarkHalf);
}

void CityView::tool_ground_rect() {
    float x = 0, y = 0;
    if (!current_city() || !screen_to_ground(input_device.x, input_device.y, &x, &y, rect_height)) return;
    // A grid of zero or less falls back to 1, which also keeps the divisions below valid.
    const float grid = rect_grid > 0.0f ? rect_grid : 1.0f;
    if (input_device.press_count(kLeft) > 0) {
        // The start rounds down and the end rounds up to the grid, so the rectangle covers whole
        // cells: with a grid of 64, a press at 100 starts at 64 and a drag to 150 ends at 192.
        rect_start_x = std::floor(x / grid) * grid;
        rect_start_y = std::floor(y / grid) * grid;
        rect_active = 1;
    }
    if (rect_active && input_device.is_button_down(kLeft)) {
        rect_end_x = std::ceil(x / grid) * grid;
        rect_end_y = std::ceil(y / grid) * grid;
    }
    // Letting go only stops the drawing; the corner values stay as they were last set.
    if (input_device.release(kLeft)) rect_active = 0;
    if (rect_active)
        draw_flat_rect(i32(rect_start_x), i32(rect_start_y), i32(rect_end_x), i32(rect_end_y), kRectColour,
                       rect_height);
}

void CityView::tool_pick() {
    if (!view_press(kLeft, 2)) return;
    D3DVECTOR hit;
    Plane* mesh =
        pick_model(input_device.left_button.press_x, input_device.left_button.press_y, &hit, kAllMeshes, kAllMeshes);
    // The owner may be cast to Actor only after its kind is checked. A double press on nothing, or
    // on a mesh with another kind of owner, resets the pick to 0.
    picked_actor = mesh && mesh->owner_kind == MESH_OWNER_ACTOR ? static_cast<Actor*>(mesh->owner)->list_index : 0;
}

// ---- information texts -------------------------------------------------------------------

void CityView::info_text_origin(i32 text_w, i32 text_h, i32* x, i32* y) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    *x = input_device.x + kInfoOffset;
    *y = input_device.y;
    // Pulls the text back from the right and bottom edges: at width 1024, a mouse at 950 and a
    // text 200 wide, x goes from 970 to 824.
    if (*x + text_w > w) *x = w - text_w;
    if (*y + text_h > h) *y = h - text_h;
    // Comes last so that a text larger than the screen keeps its beginning visible and runs off
    // the far edge instead.
    if (*x < 0) *x = 0;
    if (*y < 0) *y = 0;
}

void CityView::draw_emitter_info(i32 emitter_id) {
    const WalkerEmitter* emitter = walker_emitter_array.get(emitter_id);
    if (!emitter) return;
    char text[WalkerEmitter::kInfoTextSize];
    emitter->info_text(text, sizeof text);
    draw_info_box(text);
}

void CityView::draw_lot_info(i32 occupier_id) {
    Occupier* occupier = occupier_array.get_occupier(occupier_id);
    OccupierEmptySpace* plot = occupier ? occupier->as_empty_space() : nullptr;
    if (!plot) return;
    // Each sale text brings its own leading newline, so a state other than these three adds no row
    // to the box.
    const char* sale = plot->sale_state == kSaleForSale      ? "\nSale Type: For Sale"
                       : plot->sale_state == kSaleForLease   ? "\nSale Type: For Lease"
                       : plot->sale_state == kSaleNotForSale ? "\nSale Type: Not for sale nor for lease"
                                                             : "";
    char text[kInfoSize];
    // The angle is turned from radians to degrees and cut to a whole number, so 1 radian shows as
    // 57.
    std::snprintf(text, sizeof text, "Building \n View Rating: %d \nDirection: %d%s", plot->view_rating,
                  i32(plot->get_angle_x() * 180.0f / kPi), sale);
    draw_info_box(text);
}
