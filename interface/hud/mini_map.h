#pragma once
// The full map: a panel at the upper right of the city view showing the
// whole current city one pixel per cell (a city of fewer than 100 cells a
// side is drawn larger, to fill the picture's 100-pixel box), coloured by what stands on each
// cell, with the restaurants coloured by owner, by the day's profit or by
// the land value around them. The camera's view is outlined on it, the
// city's landmarks are marked, and holding the left button on the picture
// moves the camera there. The picture is mirrored left to right (cell x = 0
// is its rightmost column) and is painted again only when the city, the
// colouring or the filter changes.
//
// An older kind of panel without virtual operations: its openers and the
// city view call prepare, show, hide, draw, handle_input and process by name.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"

class BmpRes;
class City;
class Firm;
class TextureBase;
class Texture2DImage;

class MiniMap {
public:
    enum Mode : i16 { MODE_OWNER = 0, MODE_PROFIT = 1, MODE_LAND_VALUE = 2 };
    enum Filter : i16 { FILTER_ALL = 0, FILTER_MINE = 1, FILTER_RIVALS = 2 };
    enum ButtonId : i32 {
        CLOSE = 0,
        SHOW_ALL,
        SHOW_MINE,
        SHOW_RIVALS,
        SHOW_OWNER,
        SHOW_PROFIT,
        SHOW_LAND_VALUE,
        FIRST_LANDMARK,
        BUTTON_COUNT = 16,
    };
    static constexpr i32 kCityTextures = 4;
    // The map picture's top left, from the panel's left edge and the screen's top.
    static constexpr i32 kMapX = 47, kMapY = 70;
    static constexpr u32 kCloseDelayMs = 10000;

    // Picture colours (ARGB). A clear pixel lets the panel or the land-value
    // background show through.
    static constexpr u32 kOpenGround = 0x009999FFu;
    static constexpr u32 kRoad = 0xFF333333u;
    static constexpr u32 kOther = 0xFFF000F0u;
    static constexpr u32 kBuilding = 0x00FFFF33u;
    static constexpr u32 kWizardGrey = 0xFFC0C0C0u;
    static constexpr u32 kEmptyLot = 0x00F000F0u;
    static constexpr u32 kOwnUnderRivals = 0x00FF3333u;
    static constexpr u32 kRivalUnderMine = 0x003333FFu;

    MiniMap() = default;
    ~MiniMap() { deinit(); }
    MiniMap(const MiniMap&) = delete;
    MiniMap& operator=(const MiniMap&) = delete;

    void init();
    void deinit();
    // Lays the panel out for the city view's city and makes sure its
    // pictures exist; before every showing and after every city change.
    void prepare();
    void show();
    void hide();
    // The second close step of the closers; nothing to undo.
    void reset() {}
    // Paints the picture again after buildings changed.
    void refresh();
    void paint_map();
    // Shows the restaurants of `new_filter` coloured by `new_mode`, painted again.
    void show_view(Filter new_filter, Mode new_mode);
    void draw(i32 pass);
    bool handle_input();
    void process();
    // What the build wizard opens: the player's sites among the rivals'.
    void open_for_sites();

    // Layout by the display width and the city's size in cells.
    static i16 panel_x_for(i32 display_width, i32 city_width);
    static i32 filter_step(i32 city_width);
    static i16 extra_for(i32 cells) { return i16(cells > 99 ? cells - 100 : 0); }
    // Screen pixels per cell: 1 for a city of 100 cells a side or more; a
    // smaller city is drawn larger, its longer side over the 100-pixel box
    // that the frame holds for the picture (a 28-cell city filled 28 pixels
    // of it, a small dark patch in the corner).
    static float cell_pixels(i32 width, i32 height);
    // The picture's size on screen, in pixels.
    i32 map_width() const;
    i32 map_height() const;
    // The screen point at the middle of picture pixel (map_x, map_y) as
    // ground_to_map gives it.
    void map_to_screen(i32 map_x, i32 map_y, i32* x, i32* y) const;
    // The colours of a land value 0..1 and of a running month's profit.
    static u32 land_value_colour(float value);
    static u32 profit_colour(float profit);
    // The picture of `city` written into rows `pitch` bytes apart, in the
    // present mode and filter; `wizard` while a build-wizard panel is shown.
    void paint_cells(const City& city, u8* rows, i32 pitch, bool wizard) const;
    // A ground point (world units) as a picture pixel of a city `width` x
    // `height` cells, kept inside the picture.
    static void ground_to_map(float ground_x, float ground_y, i32 width, i32 height, i32* map_x, i32* map_y);
    // The camera target (world units) of a press at screen (x, y).
    void press_target(i32 x, i32 y, float* target_x, float* target_y) const;
    // 1 Paris, 2 Rome, 3 Los Angeles, 4 Munich, else 0.
    static i32 city_number(const City* city);

    Button2D buttons[BUTTON_COUNT];
    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    TextureBase* city_textures[kCityTextures] = {};
    Texture2DImage* map_texture = nullptr;
    u8 open = 0;
    u8 map_painted = 0;
    i16 mode = MODE_OWNER;
    i16 filter = FILTER_ALL;
    u32 close_time = 0;
    i32 screen_x1 = 0, screen_x2 = 0, screen_y1 = 0, screen_y2 = 0;
    i16 panel_x = 0;
    i16 right_x = 0;
    i16 extra_height = 0;
    i16 extra_width = 0;
    float map_scale = 1.0f;  // cell_pixels of the city prepared for
    City* city = nullptr;
    City* previous_city = nullptr;

private:
    void place_buttons();
    void release_map();
    void release_textures();
    u32 firm_colour(const Firm& firm, bool wizard) const;
    void draw_frame_piece(const char* name, i32 x, i32 right);
    void draw_outline();
};

extern MiniMap mini_map;
extern BmpRes mini_map_res;
