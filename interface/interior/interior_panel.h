#pragma once
// The interior catalogue: the strip across the bottom of the screen from
// which the player furnishes the restaurant shown in the city view. It lists
// the catalogue by menu (the whole restaurant or a room type), category and
// sub-category, shows the chosen entry turning in 3D with its description,
// price, ratings and themes, and hands every pick to the city view's modes:
// the city view places, moves and removes; only wall and floor textures are
// changed here. Laid out in screen pixels from the display-mode record.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class Actor;
class ActorList;
class BmpRes;
struct ItemInfo;
struct SetInfo;
class Scene;
class TextureBase;
class View;

// The catalogue's menus: the whole restaurant, or a room type 1..4.
constexpr i16 kWholeRestaurantMenu = -2;

// Category kinds of the catalogue.
enum InteriorCategory : i16 {
    CATEGORY_FURNITURE = 1,
    CATEGORY_DECORATION = 2,
    CATEGORY_ROOM_RAW = 3,
    CATEGORY_RAW = 4,
    CATEGORY_LIGHTING = 5,
    CATEGORY_OTHER = 6,
    CATEGORY_DINING = 7,
    CATEGORY_MEN_ROOM = 8,
    CATEGORY_LADIES_ROOM = 9,
    CATEGORY_KITCHEN = 10,
};

// Where the entry grid lies and how many cells of it are shown.
struct InteriorGrid {
    i32 rows = 0, columns = 0;
    i32 cell_width = 0, cell_height = 0;
    i32 x0 = 0, y0 = 0;
    static constexpr i32 kGap = 8;
    i32 visible() const { return rows * columns; }
};

// The rating rows of the information area: which of the first three
// ratings show (at most two) and their values.
struct InteriorRatings {
    i32 count = 0;
    i32 which[2] = {};  // 0-based rating numbers
    i32 value[2] = {};
};

// The integer running mean of a set's member ratings over the non-zero ones.
struct RunningMean {
    i32 mean = 0, count = 0;
    void add(i32 v) {
        if (v == 0) return;
        mean = (mean * count + v) / (count + 1);
        ++count;
    }
};

// The preview's camera fit: from `start` down by 5 (not below 20) until the
// projected length of the model's height reaches 70 % of 95 pixels.
// `projected` answers that length at a camera distance; `steps` counts the
// projections made.
using ProjectFn = i32 (*)(void* context, float distance);
float fit_preview_distance(float start, ProjectFn projected, void* context, i32* steps);

// The item set of a catalogue number; null outside the table.
SetInfo* interior_set(i32 n);

class InteriorPanel : public Frame2D {
public:
    static constexpr i32 kListGrow = 30;
    static constexpr i32 kCell = 56, kWallCellHeight = 120;
    static constexpr i32 kMaxSetActors = 8;

    InteriorPanel() = default;
    ~InteriorPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Opens the panel hidden on the display-mode record's rectangle; run at
    // loading and after every change of display mode.
    void open_on_display();
    void open_menu(i16 new_menu);
    void show();
    void close();
    void process();
    // The menu the city view's selection asks for: the selected room's type,
    // or the whole restaurant (also for a room type without a menu).
    static i16 menu_of_selection();
    // The city view selected another room while the panel is open.
    void room_selected();

    void build_categories(bool keep);
    void build_subcategories(bool keep);
    void build_entries();
    // A new entry list: the first entry selected, the grid at the top.
    void entries_built();
    void layout_entries();
    void update_button_states();
    InteriorGrid grid() const;
    // The selected button's kind in a list; 0 when none.
    i16 category_kind() const;
    i16 subcategory_kind() const;
    // A sub-category button of that kind shows its pressed look.
    bool subcategory_pressed(i16 kind) const;
    // The selected entry's catalogue number; 0 when none.
    i16 entry_number() const;
    Button2D* button(const DynArray& list, i32 n) const;
    // The three lists (categories, items, catalogue entries): their sizes,
    // entry n (1-based; null outside), the selected position and the first
    // catalogue entry shown; and the tool buttons.
    enum EntryList : i32 { CATEGORY_LIST, ITEM_LIST, CATALOGUE_LIST };
    enum class Control : i32 { ADD_ITEM, DELETE_ITEM, ADD_ROOM, DELETE_ROOM };
    const DynArray& entry_list(EntryList which) const {
        return which == CATEGORY_LIST ? categories : which == ITEM_LIST ? subcategories : entries;
    }
    i32 list_size(EntryList which) const { return entry_list(which).count; }
    const Button2D* list_entry(EntryList which, i32 n) const { return button(entry_list(which), n); }
    i16 list_selection(EntryList which) const {
        return which == CATEGORY_LIST ? category_sel : which == ITEM_LIST ? subcategory_sel : entry_sel;
    }
    i16 first_shown_entry() const { return first_visible; }
    const Button2D& control(Control which) const {
        return which == Control::ADD_ITEM      ? adjust_item_button
               : which == Control::DELETE_ITEM ? delete_item_button
               : which == Control::ADD_ROOM    ? adjust_room_button
                                               : delete_room_button;
    }

    // The hand-off of a clicked entry to the city view, by category.
    void pick_entry(i32 position);
    void scroll_to(i32 value);

    // The 3D preview (interior_preview.cpp).
    void create_preview();
    void free_preview();
    void reset_preview_scene();
    void build_preview();
    void clear_preview();
    void turn_preview(u32 elapsed_ms);
    bool drag_preview();
    void render_preview();

    // Drawing (interior_draw.cpp).
    void disp_list(DynArray& list, i32 pass);
    void disp_entries(i32 pass);
    void disp_info(i32 pass);
    void disp_swatch(const char* name);
    InteriorRatings ratings_of_entry() const;
    static InteriorRatings item_ratings(const ItemInfo& info);
    // Each rating the mean of the members that have it.
    static InteriorRatings set_ratings(const SetInfo& set);
    // The price shown for the entry; 0 for none. A food lift's end picks
    // the other end's price at random once per choice, not every frame.
    i32 price_of_entry();
    static i32 item_price(const ItemInfo& info);

    i16 menu = kWholeRestaurantMenu;
    i16 category_sel = 0, subcategory_sel = 0, entry_sel = 0;
    i16 first_visible = 0;
    u32 close_time = 0;
    u8 lists_built = 0;
    TextureBase* set_texture = nullptr;
    BmpRes* bitmaps = nullptr;
    Button2D adjust_item_button, delete_item_button, adjust_room_button, delete_room_button, close_button;

    Scene* preview_scene = nullptr;
    View* preview_view = nullptr;
    ActorList* preview_actors = nullptr;
    Actor* preview_actor = nullptr;
    Actor* set_actors[kMaxSetActors] = {};
    i16 set_actor_count = 0;
    // The last camera fit: its projections, the size fitted and the distance it started from.
    i32 fit_steps = 0;
    float fit_radius = 0.0f, fit_start = 0.0f;

    DynArray categories, subcategories, entries;  // Button2D pointers, owned
    VSlider2D scrollbar;
    TextureBase* swatch = nullptr;
    u32 last_process_time = 0;
    // The entry whose "!" picture or swatch texture was looked for in vain.
    i16 picture_missing = 0, swatch_missing = 0;
    i16 priced_category = 0, priced_entry = 0;
    i32 priced_value = 0;
    // The restaurant shown at the last step: another one resets the menu.
    i16 last_firm_id = 0;
};

extern InteriorPanel interior_panel;
extern BmpRes interior_panel_res;
