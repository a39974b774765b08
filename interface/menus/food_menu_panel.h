#pragma once
// The food-menu book: the menu of the restaurant on show laid out as a book
// over the city view, a cover (with the restaurant's name and the discount)
// and spreads of two pages, one section per cuisine type and then the two
// set menus. The player sets the prices of dishes, beverages and sets, the
// discount and the book's look, deletes lines and jumps to the recipe,
// beverage and chef assignment panels. The panel edits the restaurant's
// FoodMenu in place and hands it to the franchise when it closes.
//
// The pages are laid out once, when the book opens or its contents change;
// a frame only moves the lines sideways. A page turn, with the animation
// switched on, lasts as long as the leaf's animation; without the leaf's
// animation the page changes at once.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"

class Actor;
class ActorDef;
class ActorList;
class BmpRes;
class Firm;
class Object;
class Scene;
class View;
class Font2D;
class FoodMenu;
class TextureBase;
class TextureRenderTarget;

// One line of the book.
struct MenuBookEntry {
    enum Kind : i32 { DISH = 0, BEVERAGE = 1, SET1_ITEM = 2, SET2_ITEM = 3 };

    i32 kind = DISH;
    i32 index = 0;  // 1-based in the dish list, the beverage list or the set's items
    i32 page = 0;
    i16 top = 0, bottom = 0;  // the line's band; x is given when drawn
    i16 left = 0, right = 0;
    u8 selected = 0;
    Button2D chef_button, plus_button, minus_button;
    // Created while the entry is selected; its text buffer exists only then.
    TextBox2D price_field;
    Font2D* field_font = nullptr;
    // The player is typing a price into the field.
    u8 editing = 0;

    bool is_set_item() const { return kind == SET1_ITEM || kind == SET2_ITEM; }
};

struct MenuBookCategory {
    i32 first_page = -1, last_page = -1;
    DynArray entries;  // MenuBookEntry*
};

class FoodMenuPanel {
public:
    static constexpr i32 kCategories = 19;
    // Categories 1..17 are the cuisine types, 18 and 19 the sets.
    static constexpr i32 kFoodTypeCategories = 17;
    static constexpr i32 kSet1Category = 18, kSet2Category = 19;
    static constexpr i32 kBeverageTypes[2] = {16, 17};
    static constexpr i32 kLinesPerPage = 3, kSetLinesPerPage = 4;
    static constexpr i32 kLineStep = 61, kLineHeight = 55, kSetLineStep = 41, kSetLineHeight = 35;
    static constexpr i32 kLinesTop = 95;
    static constexpr i32 kLineWidth = 237;
    static constexpr i32 kTitleFonts = 4, kTextFonts = 3;
    static constexpr i16 kDiscountStep = 5;
    static constexpr float kLeftStep = 0.2f, kRightStep = 1.0f;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kPriceChars = 10;
    static constexpr i32 kPopupChars = 200;
    // Restaurants of these cuisine classes sell no beverages of their own.
    static constexpr i32 kNoBeverageClasses[2] = {5, 6};
    enum Turn : i32 { TURN_NONE = 0, TURN_BACK = 1, TURN_FORWARD = 2, TURN_TO_COVER = 3, TURN_OPEN_COVER = 4 };
    // The buttons of the control strip and the cover.
    enum ButtonId : i32 {
        TITLE_TAB,
        TITLE_PREV,
        TITLE_NEXT,
        TEXT_TAB,
        TEXT_PREV,
        TEXT_NEXT,
        BACK_TAB,
        BACK_PREV,
        BACK_NEXT,
        DETAIL,
        BEVERAGES,
        ADD,
        DELETE,
        PREV_PAGE,
        NEXT_PAGE,
        DISCOUNT_TOGGLE,
        DISCOUNT_UP,
        DISCOUNT_DOWN,
        SET1_UP,
        SET1_DOWN,
        SET2_UP,
        SET2_DOWN,
        CLOSE,
        BUTTON_COUNT
    };

    FoodMenuPanel() = default;
    ~FoodMenuPanel() { free_entries(); }
    FoodMenuPanel(const FoodMenuPanel&) = delete;
    FoodMenuPanel& operator=(const FoodMenuPanel&) = delete;

    void init();
    void deinit();
    // Opens the book on the menu of the restaurant on show.
    void load_menu();
    void close();
    void close_subpanels();
    void reset_widgets();
    void process();
    // `frame` false draws only the pages, without the strip and its buttons.
    void disp(i32 pass, bool frame = true);
    bool detect();
    // The page of the dish of that company recipe; 0 when the menu has none.
    i32 find_dish_page(i16 recipe_id) const;
    // Opens the book on the current restaurant's menu at the spread of set 1
    // or 2, or (set 0) at the company recipe's dish when the menu has it.
    void open_at(i16 company_recipe, i32 set);
    // Every entry rebuilt and the pages laid out again.
    void build_entries(i16 menu);

    // The turn of the leaf; `process` ends it.
    void start_page_turn();
    bool turn_finished() const;
    void free_book_actor();
    // The leaf over the pages, after the 2D panels are drawn.
    void render_book();
    // The page the book moves to when a turn of that kind ends.
    i32 page_after_turn(i32 turn) const;

    FoodMenu* menu() const;
    Firm* firm() const;
    MenuBookCategory& category(i32 c) { return categories[c - 1]; }
    const MenuBookCategory& category(i32 c) const { return categories[c - 1]; }
    // A dish line whose dish is a company recipe of that definition.
    bool entry_is_recipe(const MenuBookEntry& e, i16 definition) const;
    MenuBookEntry* entry(i32 c, i32 i) const;
    // The selected entry of the open spread; null when none.
    MenuBookEntry* selected_entry() const;
    bool on_spread(const MenuBookEntry& e) const {
        return current_page > 0 && (e.page == current_page || e.page == current_page + 1);
    }
    bool last_spread() const;
    bool sets_shown() const;
    // The section the beverage and recipe panels edit for the open page:
    // 1 or 2 inside a set's pages, else 0.
    i32 section_of_page() const;
    // Whether the panel is open and one of its pop-ups is up; a button by
    // its id; whether the mouse lies on the book or on the strip below it.
    bool is_open() const { return open != 0; }
    bool popup_up() const { return open != 0 && delete_popup.is_shown(); }
    const Button2D& control(ButtonId id) const { return buttons[id]; }
    bool mouse_on_book() const;
    bool mouse_on_strip() const;
    i32 book_left() const { return book_rect[0]; }
    i32 book_top() const { return book_rect[1]; }
    i32 book_right() const { return book_rect[2]; }
    i32 book_bottom() const { return book_rect[3]; }
    void deselect_all();
    // Turns a page (or, with the animation off, moves at once).
    void turn(i32 kind);

    // The pure rules the input follows.
    static i16 step_discount(i16 discount, i32 direction);
    static float step_set_price(float price, float delta);
    // A typed price: the text's leading number (digits, one point, an
    // exponent), what follows it ignored; false when the text does not
    // start with one (a sign, "nan", "inf", letters, nothing).
    static bool parse_price(const char* text, float* value);

    // Positions: the strip's and the book's corners for the display.
    static i32 x0();
    static i32 y0();
    static i32 mid();

    // Reads a button of the strip or the cover from the book's button
    // table: true when it was clicked and its action used the click.
    bool click_button(ButtonId id);
    // The close button and Escape: the book and its panels closed, the menu let go.
    void close_book();
    // The background's pictures and texture.
    void load_background();
    // What a double click on a line, or the detail button, opens.
    void open_entry(MenuBookEntry& e);

    i16 strip_rect[4] = {};
    i16 book_rect[4] = {};
    Button2D buttons[BUTTON_COUNT];
    PopUpWin delete_popup;
    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    i16 background = 1, title_font = 1, text_font = 1;
    i16 menu_id = 0;
    i16 page_count = 0, current_page = 0;
    u32 hide_time = 0;
    u8 open = 0;
    // The restaurant on show at the end of the last frame.
    i16 shown_firm = 0;
    // The book's 3D world, where the leaf turns: made at init, the leaf's
    // model loaded for each turn and freed at its end.
    Scene* book_scene = nullptr;
    View* book_view = nullptr;
    ActorList* book_actors = nullptr;
    Actor* leaf = nullptr;
    Object* leaf_owner = nullptr;
    ActorDef* leaf_model = nullptr;
    i32 turn_state = TURN_NONE;
    u32 turn_start = 0;
    u32 turn_length = 0;
    u8 leaf_animated = 0;
    // The pages painted on the leaf's faces: the lifted page, made anew for
    // each turn, and the page it uncovers, at the book view's size.
    TextureRenderTarget* front_texture = nullptr;
    TextureRenderTarget* back_texture = nullptr;
    MenuBookCategory categories[kCategories];

private:
    void init_book_world();
    void deinit_book_world();
    // The book's scene emptied to its bounds and lit again for a menu.
    void light_book_scene();
    // The leaf's faces painted with the page it lifts and the page its
    // other side shows.
    void paint_leaf_front();
    void paint_leaf_back();
    void free_entries();
    void layout_pages();
    void release_pictures();
    MenuBookEntry* add_entry(i32 c, i32 kind, i32 index);
    bool detect_entry(MenuBookEntry& e);
    bool detect_headings();
    void draw_frame(i32 page, i32 pass);
    void draw_contents(i32 page, i32 pass);
    void draw_entry(MenuBookEntry& e, i32 x, i32 pass);
    void draw_set_footer(i32 c, i32 page, i32 pass);
    void apply_price_text(MenuBookEntry& e);
    void refresh_price_field(MenuBookEntry& e);
    void step_price(MenuBookEntry& e, float delta);
    float entry_price(const MenuBookEntry& e) const;
    const char* entry_name(const MenuBookEntry& e) const;
    void delete_selected();
};

extern FoodMenuPanel food_menu_interface;
extern BmpRes food_menu_res;

// The title and text fonts of the book, 1-based.
Font2D& food_menu_title_font(i32 n);
Font2D& food_menu_text_font(i32 n);
