#pragma once
// The sandbox set-up: the full-screen, two-page form in which the player
// prepares a free game. Page 1 takes the player's name, the cuisine and the
// player's chef; page 2 the company's name, colour and starting capital, the
// cities of the game and the restaurant theme. Play builds the game from
// what the form holds (a free game from 1 January 2009 with the chosen
// cities and the capital as the company's cash) and hands over to the city
// view. The city view stays underneath with its camera turned away.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "interface/panel_layout.h"
#include "engine/ui2d/slider.h"
#include "engine/ui2d/text_box.h"

class Actor;
class ActorDef;
class ActorList;
class BmpRes;
class Scene;
class TextureBase;
class View;
struct CameraParams;

// A button the panel makes for a table row, with the row it stands for.
struct SandBoxRow {
    Button2D* button;
    i16 value;  // CITY record, FIRMNAME record or firm type
};

class SandBoxPanel : public Frame2D {
public:
    static constexpr i32 kCuisines = 6;
    static constexpr i32 kColours = 5;
    static constexpr i32 kPlayerNameLen = 25;
    static constexpr i32 kCompanyNameLen = 64;
    // What the company keeps of its name, and so what the box takes: a
    // longer name would show characters the game then drops.
    static constexpr i32 kCompanyNameTyped = 30;
    static constexpr i32 kStartCapital = 500000;
    static constexpr i32 kCapitalStep = 10000;
    static constexpr i32 kShownNames = 10;
    static constexpr i32 kStartYear = 2009;
    static constexpr i32 kMonthsAllowed = 12000;
    enum Colour : i32 { BLUE = 1, BROWN, RED, GREEN, YELLOW };

    // Each page declares its picture buttons in one row table, offsets from
    // the screen's top left corner (a y below 0 counts up from its bottom
    // edge); a button made in release mode repeats, acting again while held.
    // The texts beside them (section SANDBOXP) stand in a table of the same
    // order, with their side.
    enum LabelSide : u8 { NO_LABEL, LABEL_AFTER, LABEL_BEFORE };
    struct PageLabel {
        i16 text;
        LabelSide side;
    };
    static const PanelButtonRow<SandBoxPanel> kFirstPageButtons[4];
    static const PageLabel kFirstPageLabels[4];
    static const PanelButtonRow<SandBoxPanel> kSecondPageButtons[6];
    static const PageLabel kSecondPageLabels[6];

    SandBoxPanel() = default;
    ~SandBoxPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 key) override;
    bool disp(i32 pass) override;

    void show();
    void hide();
    void process();
    // The overlay steps of the city view's frame; nothing while hidden.
    void disp_arrow(i32 pass);
    void disp_themes(i32 pass);
    void disp_name_list(i32 pass);
    // The turning 3D preview on the right of the form: the chosen chef on
    // page 1, the chosen theme's building with its exterior upgrades on
    // page 2. Rendered by the frame right after the panels' pictures.
    void render_preview();
    void light_preview();
    void clear_preview();
    void build_preview();
    void build_character_preview();
    void build_building_preview();
    // A new preview actor of `def` at (x, y, z) in the preview scene; null
    // without a definition.
    Actor* add_preview_actor(ActorDef* def, float x, float y, float z);
    void set_page_camera();
    // The right-drag turning; true when the camera moved.
    bool rotate_preview();

    // Play: builds the free game; false, with the panel left on page 2,
    // when no ticked city has a map file (nothing of the world is cleared).
    bool start_game();

    void build_city_list();
    void build_character_list();
    void build_theme_list();
    void build_name_list();
    void check_city_for_cuisine(i32 cuisine_number);
    void show_page_widgets();
    void go_to_page(i32 new_page);
    void choose_name(i32 index);
    // The unique-model record at position n of `characters`, 0 outside.
    i16 character_model(i32 n) const;
    // The player's company gets a company recipe of every recipe marked to
    // start a free game with, with its standard ingredients.
    static void add_start_recipes();
    bool city_ticked(i32 i) const;
    i32 ticked_count() const;

    // The city a cuisine's first restaurant opens in.
    static const char* city_for_cuisine(i32 cuisine_number);
    // The company colours for a colour button: the player's, and the
    // computer's, which is red unless the player took red.
    static void colours_for(i32 colour_button, u8 player[4], u8 computer[4]);
    // True when the text holds something besides white space.
    static bool has_name(const char* text);

    BmpRes* pictures = nullptr;
    TextureBase* gradient_texture = nullptr;
    TextureBase* pictures_texture = nullptr;
    u8 page = 1;
    Button2D cuisine_buttons[kCuisines];
    Button2D prev_character_button, next_character_button;
    Button2D main_menu_button, next_page_button;
    TextBox2D player_name_box;
    char player_name[kPlayerNameLen + 1] = {};
    Button2D play_button, back_button;
    Button2D colour_buttons[kColours];
    Button2D capital_up_button, capital_down_button;
    Button2D next_name_button, prev_name_button;
    VSlider2D name_scroll_bar;
    TextBox2D company_name_box;
    char company_name[kCompanyNameLen + 1] = {};
    DynArray name_buttons;   // SandBoxRow
    DynArray city_buttons;   // SandBoxRow
    DynArray theme_buttons;  // SandBoxRow
    DynArray characters;     // i16 unique-model records
    i16 character_index = 0;
    i16 name_index = 0;
    u8 name_list_open = 0;
    u8 theme = 1;
    u8 cuisine = 2;
    i32 capital = kStartCapital;
    u32 hidden_at = 0;
    CameraParams* saved_camera = nullptr;
    Scene* preview_scene = nullptr;
    View* preview_view = nullptr;
    ActorList* preview_actors = nullptr;
    Actor* preview_actor = nullptr;

    SandBoxRow* row(const DynArray& list, i32 i) const;

private:
    // The buttons' actions; each took the click.
    bool back_to_main_menu();
    bool to_second_page();
    bool previous_character();
    bool next_character();
    bool play();
    bool to_first_page();
    bool raise_capital();
    bool lower_capital();
    bool next_name();
    bool previous_name();

    void clear_rows(DynArray& list);
    SandBoxRow* add_row(DynArray& list, i16 value, ButtonDrawFn draw);
    void set_only_down(Button2D* buttons, i32 count, i32 chosen);
    bool detect_first_page();
    bool detect_second_page();
    bool detect_name_list();
    bool drop_focus(TextBox2D& box);
    void disp_first_page(i32 pass);
    void disp_second_page(i32 pass);
    i32 down_colour() const;
    i32 choose_start_city() const;
};

extern SandBoxPanel sand_box_panel;
extern BmpRes sand_box_panel_res;
