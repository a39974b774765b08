/*
 * Draws the current city as a mirrored picture in a panel and turns presses on that picture into
 * camera moves. prepare picks up the view's city, computes the layout, places the buttons, loads
 * the textures and paints the map; show then only opens the panel. The colours depend on the
 * shared `mode` and `filter`, and because paint_map skips a map already marked painted, a change
 * of either has to go through release_map first. draw works in numbered passes, and process frees
 * the textures some time after hide, which is why prepare must run again before a later show.
 */
#include "interface/hud/mini_map.h"

#include <strings.h>

#include <initializer_list>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "generated/texts/t_basic.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kArgbKind = 11;  // A8R8G8B8
constexpr i32 kCellUnits = 256;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kRed = 0xFFFF0000u;
constexpr i32 kPanelTop = 32;
// The frame pictures' first rows stand above the map's lower edge; the row
// after them is stretched over what a city taller than 100 cells adds.
constexpr i32 kUpperRows = 120;
// At the narrow layout the left piece ends exactly where the right one begins: 168 - 64 = 104.
constexpr i32 kLeftWidth = 104;
// The wide inset plus 100 cells equals the narrow inset (68 + 100 = 168), so the two formulas in
// panel_x_for agree for a city 100 cells wide. Change these together.
constexpr i32 kRightInset = 64, kNarrowInset = 168, kWideInset = 68;
// Compared with `<`, so a city of exactly 100 cells still takes the fixed layout; this matches
// extra_for, which adds nothing until 101 cells.
constexpr i32 kSmallCity = 101;
constexpr i32 kBoxPixels = 100;  // the frame's room for the picture, a side
constexpr i32 kFilterY = 179, kFilterX = 24, kNarrowFilterStep = 34;
constexpr i32 kModeX = 3, kModeBox = 28, kFilterBoxW = 32, kFilterBoxH = 24;
constexpr i32 kLegendX = 86, kLegendY = 56;
constexpr i32 kTitleX = 26, kTitleY = 36;
constexpr i32 kCloseX = 39, kCloseY = 33;

// The four cities with landmarks and land-value backgrounds, in the order
// of their landmark table's city numbers.
constexpr const char* kCityNames[MiniMap::kCityTextures] = {"Paris", "Rome", "Los Angeles", "Munich"};
// Parallel to kCityNames: city_number returns index + 1, and draw takes the background from
// city_textures[here - 1], so both tables must keep the same order.
constexpr const char* kCityTextureNames[MiniMap::kCityTextures] = {"PARIS", "ROME", "LALV", "MUNICH"};

bool close_map(MiniMap& m) {
    m.hide();
    return true;
}
// One instantiation per filter gives the button rows a plain function to point to. The present
// mode is passed back in, so that only the filter changes; pick_mode does the reverse.
template <MiniMap::Filter kFilter>
bool pick_filter(MiniMap& m) {
    m.show_view(kFilter, MiniMap::Mode(m.mode));
    return true;
}
template <MiniMap::Mode kMode>
bool pick_mode(MiniMap& m) {
    m.show_view(MiniMap::Filter(m.filter), kMode);
    return true;
}

// Buttons 0..6 (`buttons[id]`): close, the three filters, the three modes;
// where each stands is worked out in place_buttons.
constexpr PanelButtonRow<MiniMap> kButtonRows[MiniMap::FIRST_LANDMARK] = {
    {nullptr, {"CLOSEU", "CLOSED", "CLOSEO", nullptr}, 0, 0, "CloseMap", nullptr, close_map},
    {nullptr,
     {"ALLRESTU", "ALLRESTD", "ALLRESTO", nullptr},
     0,
     0,
     "AllShow",
     nullptr,
     pick_filter<MiniMap::FILTER_ALL>},
    {nullptr, {"MYRESTU", "MYRESTD", "MYRESTO", nullptr}, 0, 0, "MyShow", nullptr, pick_filter<MiniMap::FILTER_MINE>},
    {nullptr,
     {"OPPRESTU", "OPPRESTD", "OPPRESTO", nullptr},
     0,
     0,
     "ComShow",
     nullptr,
     pick_filter<MiniMap::FILTER_RIVALS>},
    {nullptr, {"OWNERU", "OWNERD", "OWNERO", nullptr}, 0, 0, "OwnShow", nullptr, pick_mode<MiniMap::MODE_OWNER>},
    {nullptr, {"PROFITU", "PROFITD", "PROFITO", nullptr}, 0, 0, "ProShow", nullptr, pick_mode<MiniMap::MODE_PROFIT>},
    {nullptr,
     {"LANDVAU", "LANDVAD", "LANDVAO", nullptr},
     0,
     0,
     "ValShow",
     nullptr,
     pick_mode<MiniMap::MODE_LAND_VALUE>},
};
constexpr i32 kModeY[3] = {76, 108, 140};

// The landmarks: help code, x from the display's right edge, y, and the
// city they stand in (1 Paris, 2 Rome, 3 Los Angeles, 4 Munich).
struct Landmark {
    // Given to the landmark's button as its help bitmap code each time the buttons are placed.
    const char* help;
    i32 x, y, city;
};
constexpr Landmark kLandmarks[MiniMap::BUTTON_COUNT - MiniMap::FIRST_LANDMARK] = {
    {"Eiffel", -60, 100, 1},   {"Louvre", -118, 103, 1},  {"Trium", -92, 163, 1},
    {"Basil", -103, 150, 2},   {"ColoSseu", -60, 81, 2},  {"HollWood", -143, 105, 3},
    {"Frauenk", -123, 150, 4}, {"Hofbrau", -100, 112, 4}, {"Townhall", -108, 130, 4},
};

// Needs lo <= hi. For a city of width 0 the range would be 0..-1, so callers check the size before
// they come here through ground_to_map.
i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Each channel is cut to its low byte so that it cannot spill into its neighbour. A value above
// 255 wraps rather than saturates: 260 becomes 4.
u32 argb(u32 a, u32 r, u32 g, u32 b) { return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF); }

// Brings the rating to the scale land_value_colour expects: a rating of 50 gives 0.5.
float land_value_of(Building& b) { return float(b.area_land_cost_rating()) / 100.0f; }

}  // namespace

// On a display 1024 wide, a 100-cell city gives 1023 - 168 = 855 and a 128-cell city 1023 - 128 -
// 68 = 827: past 100 cells, the left edge moves out one pixel per cell.
i16 MiniMap::panel_x_for(i32 display_width, i32 city_width) {
    return i16(city_width < kSmallCity ? display_width - 1 - kNarrowInset
                                       : display_width - 1 - city_width - kWideInset);
}

// Spacing of the three filter buttons, widening with the panel: 34 up to 100 cells, and for 128
// cells 256 / 5 - 5 = 46 in integer arithmetic.
i32 MiniMap::filter_step(i32 city_width) {
    return city_width < kSmallCity ? kNarrowFilterStep : city_width * 2 / 5 - 5;
}

// Runs from blue to red with green left at 0: 0 gives red 8 and blue 196, 1 gives red 202 and blue
// 2.
u32 MiniMap::land_value_colour(float v) {
    return argb(255, u32(i32(194.0f * v + 8.0f)), 0, u32(i32(196.0f - 194.0f * v)));
}

// Red and blue rise together, so a loss is dark and a gain bright: -1000 gives 8 and 2, 0 gives
// 105 and 99, 1000 gives 202 and 196. Profits beyond 1000 either way are clamped first, which
// keeps the channels within a byte.
u32 MiniMap::profit_colour(float profit) {
    const float p = float(clamp(i32(profit), -1000, 1000)) / 1000.0f;
    return argb(255, u32(i32(97.0f * p + 105.0f)), 0, u32(i32(97.0f * p + 99.0f)));
}

i32 MiniMap::city_number(const City* c) {
    // Known by the CITY record's name rather than its number, so that a data
    // set listing its cities in another order still finds their landmarks.
    const CityRecord* r = c ? c->record() : nullptr;
    // 0 stands for no known city. No landmark carries that number and draw tests it before
    // indexing the backgrounds, so such a city simply shows neither.
    if (!r) return 0;
    for (i32 k = 0; k < kCityTextures; ++k)
        if (strcasecmp(r->name, kCityNames[k]) == 0) return k + 1;
    return 0;
}

// Converts world units to cells and mirrors x. In a city 100 cells wide, ground x 2600 is cell 10
// and lands in picture column 89.
void MiniMap::ground_to_map(float ground_x, float ground_y, i32 width, i32 height, i32* map_x, i32* map_y) {
    // A corner beyond the city keeps to the picture's edge, on both sides of
    // the mirroring.
    const i32 x = clamp(i32(ground_x / float(kCellUnits)), 0, width - 1);
    *map_x = width - 1 - x;
    *map_y = clamp(i32(ground_y / float(kCellUnits)), 0, height - 1);
}

// A 50 by 40 city gets 2.0 and fills 100 by 80 pixels. An empty city gets 1.0, which avoids a
// division by zero here and also in press_target, where the scale is a divisor.
float MiniMap::cell_pixels(i32 width, i32 height) {
    const i32 longer = width > height ? width : height;
    return longer > 0 && longer < kBoxPixels ? float(kBoxPixels) / float(longer) : 1.0f;
}

i32 MiniMap::map_width() const { return city ? i32(float(city->width) * map_scale) : 0; }

i32 MiniMap::map_height() const { return city ? i32(float(city->height) * map_scale) : 0; }

void MiniMap::map_to_screen(i32 map_x, i32 map_y, i32* x, i32* y) const {
    // At one pixel a cell the pixel itself; drawn larger, its middle.
    const float half = map_scale / 2.0f;
    *x = panel_x + kMapX + i32(float(map_x) * map_scale + half);
    *y = kMapY + i32(float(map_y) * map_scale + half);
}

// Undoes the mirroring and the scale. With 100 cells at one pixel each, a press 10 pixels from the
// picture's left edge gives (100 - 10) * 256 = 23040. The result is not clamped, so handle_input
// first checks that the press lies on the picture.
void MiniMap::press_target(i32 x, i32 y, float* target_x, float* target_y) const {
    const i32 width = city ? city->width : 0;
    *target_x = (float(width) - float(x - panel_x - kMapX) / map_scale) * float(kCellUnits);
    *target_y = float(y - kMapY) / map_scale * float(kCellUnits);
}

// Starts with deinit so that a second call releases what the first one acquired. Setting
// `pictures` is what enables the panel: prepare and show return at once while it is null.
void MiniMap::init() {
    deinit();
    open = map_painted = 0;
    mode = MODE_OWNER;
    filter = FILTER_ALL;
    close_time = 0;
    pictures = &mini_map_res;
    city = previous_city = nullptr;
    // These four are the display's corner points, which draw_outline projects onto the ground.
    // They are taken from the display mode here and not updated by prepare.
    screen_x1 = 0;
    screen_x2 = current_display_mode.width - 1;
    screen_y1 = 0;
    screen_y2 = current_display_mode.height - 1;
    extra_height = extra_width = 0;
    map_scale = 1.0f;
}

void MiniMap::deinit() {
    for (Button2D& b : buttons) b.deinit();
    release_textures();
    release_map();
    open = 0;
    city = previous_city = nullptr;
    pictures = nullptr;
}

// The painted flag must fall together with the texture, as paint_map returns early while it is
// set.
void MiniMap::release_map() {
    if (map_texture) texture_manager.release(map_texture);
    map_texture = nullptr;
    map_painted = 0;
}

void MiniMap::release_textures() {
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    for (TextureBase*& t : city_textures) {
        if (t) texture_manager.release(t);
        t = nullptr;
    }
}

// Uses panel_x, right_x and extra_height, so prepare computes those first. Buttons that already
// exist are moved, and only missing ones are created, which lets this run at every prepare.
void MiniMap::place_buttons() {
    const i32 w = current_display_mode.width;
    const i32 step = filter_step(city ? city->width : 0);
    auto place = [this](i32 id, i32 x, i32 y, i32 box_w, i32 box_h) {
        Button2D& b = buttons[id];
        if (b.created) {
            // The far corner is inclusive, hence the - 1: a 28-pixel box at x covers x to x + 27.
            b.move(i16(x), i16(y), i16(x + box_w - 1), i16(y + box_h - 1), 0);
            return;
        }
        create_button_from_row(b, kButtonRows[id], pictures, {x, y});
    };
    for (i32 m = 0; m < 3; ++m) place(SHOW_OWNER + m, panel_x + kModeX, kModeY[m], kModeBox, kModeBox);
    for (i32 f = 0; f < 3; ++f)
        place(SHOW_ALL + f, panel_x + f * step + kFilterX, extra_height + kFilterY, kFilterBoxW, kFilterBoxH);
    for (i32 k = 0; k < BUTTON_COUNT - FIRST_LANDMARK; ++k) {
        Button2D& b = buttons[FIRST_LANDMARK + k];
        const i32 x = w - 1 + kLandmarks[k].x, y = kLandmarks[k].y;
        if (b.created)
            b.move(i16(x), i16(y), -1, -1, 0);
        else
            b.create(i16(x), i16(y), pictures, "lndMarkU", "lndMarkU", "lndMarkO", nullptr, {});
        b.set_help_bitmap(kLandmarks[k].help);
    }
    // Placed only on creation. Its box size is given as 0 by 0, which the move branch would turn
    // into a rectangle ending before it starts.
    if (!buttons[CLOSE].created) place(CLOSE, right_x + kCloseX, kCloseY, 0, 0);
    // The filters stay with whoever opened the map: the player cannot change them here.
    for (i32 id : {SHOW_ALL, SHOW_MINE, SHOW_RIVALS}) buttons[id].enabled = 0;
}

void MiniMap::prepare() {
    // Not loaded with the interface (or released with it): nothing to lay out
    // and no pictures to take.
    if (!pictures) return;
    city = city_view.current_city();
    // The texture has the size of the city it was created for, so another city needs a new one.
    // previous_city is updated only at the end, after this comparison.
    if (city != previous_city) release_map();
    const i32 w = current_display_mode.width;
    const i32 width = city ? city->width : 0, height = city ? city->height : 0;
    right_x = i16(w - 1 - kRightInset);
    panel_x = panel_x_for(w, width);
    extra_width = extra_for(width);
    extra_height = extra_for(height);
    map_scale = cell_pixels(width, height);
    place_buttons();
    // Set before paint_map, which reads it. Every prepare resets the filter, so a caller wanting
    // another one sets it afterwards and repaints, as open_for_sites does.
    filter = FILTER_MINE;
    // Textures still held from an earlier showing are kept; they are null on first use or after
    // process has released them.
    if (!panel_texture) panel_texture = texture_manager.load("MINIMAP", kTextureKind, false, false);
    for (i32 k = 0; k < kCityTextures; ++k)
        if (!city_textures[k])
            city_textures[k] = texture_manager.load(kCityTextureNames[k], kTextureKind, false, false);
    if (!map_texture) paint_map();
    previous_city = city;
}

// Does not load or paint anything, so prepare comes first. Clearing close_time cancels the pending
// release in process.
void MiniMap::show() {
    if (!pictures) return;
    open = 1;
    close_time = 0;
}

void MiniMap::hide() {
    open = 0;
    close_time = misc.get_time_ms();
}

// The order matters: prepare would overwrite the filter, and refresh has to paint after the mode
// and filter are set.
void MiniMap::open_for_sites() {
    prepare();
    mode = MODE_OWNER;
    filter = FILTER_RIVALS;
    refresh();
    show();
}

void MiniMap::refresh() {
    // Without a texture there is nothing out of date to replace; the next prepare paints a fresh
    // one.
    if (!city_view.current_city() || !map_texture) return;
    // A loaded game frees the city the map was laid out for: lay it out for
    // the view's city before painting, never from the freed one.
    if (city != city_view.current_city()) prepare();
    release_map();
    paint_map();
}

// The filter is decided before the mode, so a restaurant it excludes gets a fully transparent
// colour whatever the mode. A firm whose group is not found gets kOther in owner mode.
u32 MiniMap::firm_colour(const Firm& firm, bool wizard) const {
    (void)wizard;
    const bool mine = firm.group_id == kPlayerCompany;
    if (mine && filter == FILTER_RIVALS) return kOwnUnderRivals;
    if (!mine && filter == FILTER_MINE) return kRivalUnderMine;
    if (mode == MODE_PROFIT)
        return profit_colour(firm.income_history[FINANCE_CURRENT] - firm.expense_history[FINANCE_CURRENT]);
    // The cast only serves land_value_of, which takes a non-const reference.
    if (mode == MODE_LAND_VALUE) return land_value_colour(land_value_of(const_cast<Firm&>(firm)));
    const GroupBase* owner = group_array.get(firm.group_id);
    return owner ? argb(owner->colour[3], owner->colour[0], owner->colour[1], owner->colour[2]) : kOther;
}

void MiniMap::paint_cells(const City& c, u8* rows, i32 pitch, bool wizard) const {
    // A freed city keeps its size but not its grids.
    if (!c.occupier_grid || !c.road_grid) return;
    const i32 width = c.width, height = c.height;
    for (i32 y = 0; y < height; ++y) {
        // Rows are stepped by the pitch in bytes, not by width * 4, because a locked texture's
        // rows may be padded.
        u32* row = reinterpret_cast<u32*>(rows + i64(y) * pitch);
        for (i32 x = 0; x < width; ++x) {
            u32& pixel = row[width - 1 - x];
            const Occupier* road = road_occupier_array.get_occupier(*c.road_cell(x, y));
            // The road grid gives a first colour that the occupier may replace. It survives for
            // PLACE_BUILDING, and for a road cell without an occupier; other cells without one
            // become open ground.
            pixel = !road ? kOpenGround : (road->type == Occupier::ROAD ? kRoad : kOther);
            Occupier* o = occupier_array.get_occupier(*c.occupier_cell(x, y));
            if (!o) {
                if (pixel != kRoad) pixel = kOpenGround;
                continue;
            }
            switch (o->type) {
            case Occupier::PLACE_BUILDING: break;
            case Occupier::BUILDING:
                if (mode == MODE_LAND_VALUE)
                    pixel = land_value_colour(land_value_of(*o->as_building()));
                else
                    pixel = mode == MODE_OWNER && wizard ? kWizardGrey : kBuilding;
                break;
            case Occupier::FIRM: pixel = firm_colour(*o->as_firm(), wizard); break;
            case Occupier::ROAD: pixel = kRoad; break;
            case Occupier::EMPTY_SPACE: pixel = wizard ? kWizardGrey : kEmptyLot; break;
            default: pixel = kOther; break;
            }
        }
    }
}

// Creates the texture if needed and fills it once. On any failure map_painted stays 0, so draw
// leaves the picture out and a later call can try again.
void MiniMap::paint_map() {
    if (map_painted || !city || city->width <= 0 || city->height <= 0 || !sys3d.device) return;
    if (!map_texture) {
        map_texture = texture_manager.create_texture_2d();
        if (!map_texture) return;
        // Managed textures can be locked for writing and are restored by Direct3D after a device
        // reset, so the picture need not be repainted then.
        map_texture->create(city->width, city->height, 1, kArgbKind, D3DPOOL_MANAGED);
    }
    if (!map_texture->texture) return;
    D3DLOCKED_RECT locked;
    if (map_texture->texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return;
    paint_cells(*city, static_cast<u8*>(locked.pBits), locked.Pitch, build_wizard_shown());
    map_texture->texture->UnlockRect(0);
    map_painted = 1;
}

// Draws a piece in three strips: rows 0 to 119 as they are, row 120 stretched over extra_height,
// then the rest from row 120 on. With 28 extra rows the stretched strip covers y 152 to 179 and
// the rest starts at 180. An unknown bitmap name draws nothing.
void MiniMap::draw_frame_piece(const char* name, i32 x, i32 right) {
    const BmpEntry* e = pictures ? pictures->find_bitmap(name) : nullptr;
    if (!e) return;
    const i32 rows = e->height;
    const i16 r = i16(right);
    canvas.put_bitmap(i16(x), kPanelTop, name, pictures, {.src_y1 = 0, .src_y2 = kUpperRows - 1, .right = r});
    const i32 stretch_top = kPanelTop + kUpperRows;
    if (extra_height > 0)
        canvas.put_bitmap(
            i16(x), i16(stretch_top), name, pictures,
            {.src_y1 = kUpperRows, .src_y2 = kUpperRows, .right = r, .bottom = i16(stretch_top + extra_height - 1)});
    canvas.put_bitmap(i16(x), i16(stretch_top + extra_height), name, pictures,
                      {.src_y1 = kUpperRows, .src_y2 = rows - 1, .right = r});
}

void MiniMap::draw_outline() {
    if (!city || city->width <= 0 || city->height <= 0) return;
    // Corners in the order top left, top right, bottom left, bottom right; the line calls below
    // rely on these indices.
    const i32 corners[4][2] = {
        {screen_x1, screen_y1}, {screen_x2, screen_y1}, {screen_x1, screen_y2}, {screen_x2, screen_y2}};
    i32 mx[4], my[4];
    for (i32 k = 0; k < 4; ++k) {
        float gx = 0.0f, gy = 0.0f;
        city_view.screen_to_ground(corners[k][0], corners[k][1], &gx, &gy, 0.0f);
        ground_to_map(gx, gy, city->width, city->height, &mx[k], &my[k]);
    }
    i32 sx[4], sy[4];
    for (i32 k = 0; k < 4; ++k) map_to_screen(mx[k], my[k], &sx[k], &sy[k]);
    auto line = [&](i32 a, i32 b, u32 colour) {
        canvas.draw_line(i16(sx[a]), i16(sy[a]), i16(sx[b]), i16(sy[b]), colour, colour);
    };
    // The top edge of the screen has its own colour, so the direction the camera faces can be read
    // off the outline.
    line(0, 1, kYellow);
    line(0, 2, kRed);
    line(2, 3, kRed);
    line(1, 3, kRed);
}

void MiniMap::draw(i32 pass) {
    if (!open) return;
    const i32 here = city_number(city);
    if (pass == 1) {
        draw_frame_piece("panelLt", panel_x, -1);
        draw_frame_piece("panelRt", right_x, -1);
        // The centre piece fills only a real gap. On a display 1024 wide, right_x is 959: a
        // 100-cell city leaves no room (855 + 104 = 959), while 128 cells leave 931 to 958, the 28
        // extra columns.
        if (right_x - 1 >= panel_x + kLeftWidth) draw_frame_piece("panelCt", panel_x + kLeftWidth, right_x - 1);
        if (mode == MODE_PROFIT) canvas.put_bitmap(i16(panel_x + kLegendX), kLegendY, "scabar", pictures, {});
        // The background goes down before the map picture, whose transparent pixels let it show
        // through.
        if (mode == MODE_LAND_VALUE) {
            if (here && city_textures[here - 1] && city_textures[here - 1]->is_ready())
                canvas.put_texture_image(
                    i16(panel_x + kMapX - 1), kMapY - 1, city_textures[here - 1],
                    {.right = i16(panel_x + kMapX + 99 + extra_width), .bottom = i16(kMapY + 99 + extra_height)});
            canvas.put_bitmap(i16(panel_x + kLegendX), kLegendY, "scabar2", pictures, {});
        }
        if (map_texture && map_painted)
            canvas.put_texture_image(
                i16(panel_x + kMapX), kMapY, map_texture,
                {.right = i16(panel_x + kMapX + map_width() - 1), .bottom = i16(kMapY + map_height() - 1)});
    } else if (pass == 2) {
        draw_outline();
    } else if (pass == 4) {
        font_verdana10_bold_outline.put_text(panel_x + kTitleX, kTitleY, t_basic_minimap_1(), kWhite, -1, 0, {}, {});
    }
    // Pressed states are derived from `mode` and `filter` at every draw, so they stay right when
    // code rather than a click changes the view.
    for (i32 m = 0; m < 3; ++m) buttons[SHOW_OWNER + m].down = u8(mode == m);
    for (i32 f = 0; f < 3; ++f) buttons[SHOW_ALL + f].down = u8(filter == f);
    for (i32 id = CLOSE; id < FIRST_LANDMARK; ++id) buttons[id].disp(pass);
    for (i32 k = 0; k < BUTTON_COUNT - FIRST_LANDMARK; ++k) {
        Button2D& b = buttons[FIRST_LANDMARK + k];
        b.enabled = u8(kLandmarks[k].city == here);
        if (b.enabled) b.disp(pass);
    }
}

// Releasing first is what forces the repaint, since paint_map does nothing for a map already
// painted.
void MiniMap::show_view(Filter new_filter, Mode new_mode) {
    filter = new_filter;
    mode = new_mode;
    release_map();
    paint_map();
}

bool MiniMap::handle_input() {
    if (!open) return false;
    // Buttons come before the picture, so a click one of them handles does not also move the
    // camera.
    if (dispatch_panel_click(*this, kButtonRows)) return true;
    if (city && input_device.is_button_down(0)) {
        const i32 x = input_device.left_button.press_x, y = input_device.left_button.press_y;
        const i32 left = panel_x + kMapX;
        if (x > left && x < left + map_width() && y > kMapY && y < kMapY + map_height()) {
            float tx = 0.0f, ty = 0.0f;
            press_target(x, y, &tx, &ty);
            city_view.look_at(tx, ty, false);
            return true;
        }
    }
    return false;
}

void MiniMap::process() {
    // The full map gives way as soon as the city view has a current firm.
    if (open) {
        if (city_view.current_firm()) hide();
        return;
    }
    // The unsigned difference stays correct when the millisecond clock wraps. close_time remains
    // set after the release, so this repeats on later calls, but the pointers are null by then and
    // nothing is released twice.
    if (close_time != 0 && misc.get_time_ms() - close_time >= kCloseDelayMs) {
        release_textures();
        release_map();
    }
}
