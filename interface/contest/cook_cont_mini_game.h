#pragma once
// The contest's bonus games: small timed skill tests on a centred pop-up
// that the cooking stage starts while the player's chef cooks. A won play's
// points go to the contest's `mini_game_points`, which raise the dish's food
// rating. The base class is what the five games share (placement, the
// level's keys, the timer and its bar, the help box with its "don't show
// again" checkbox, the result box, closing); each game adds its play.
// The games time themselves with real milliseconds (Misc::get_time_ms), so
// they run while the game is paused; only the help box stops their clock.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class ContestDef;
class CookContest;
class TextureBase;

class CookContMiniGamePanel : public Frame2D {
public:
    enum MiniGameState : i8 { PLAYING = 0, WON = 1, LOST = -1, TIMED_OUT = -2, HELP = 2 };
    static constexpr u32 kReleaseMs = 10000;
    static constexpr i32 kWidth = 288;
    static constexpr i16 kBarWidth = 173;
    static constexpr i32 kBoxWidth = 300;
    static constexpr i32 kMaxLevel = 9;
    static constexpr i32 kHelpTextMax = 1024;

    // What differs between the games' frames.
    struct Layout {
        i8 number;            // 1..5
        i16 height;           // panel height
        const char* section;  // game-play section of the level's keys
        const char* texture;  // the panel texture
        i16 buttons_y;        // help and quit buttons' row, from the panel's top
        i16 timer_y;          // timer bar row, from the panel's top
        i16 help_height;      // help box height
        i16 result_height;    // result box height
        BmpRes* set;
    };

    explicit CookContMiniGamePanel(const Layout& layout) : layout(layout) {}
    ~CookContMiniGamePanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 key) override;
    bool disp(i32 pass) override;

    void start();
    void close();
    void process();
    void disp_box(i32 pass);
    // What a click on help, quit and the box's OK does; each uses the click.
    static bool open_help(CookContMiniGamePanel& game);
    static bool quit_game(CookContMiniGamePanel& game);
    static bool close_box(CookContMiniGamePanel& game);

    i32 x0() const;
    i32 y0() const;
    // The key read at the current level: "TIMER" is TIMER0 .. TIMER9.
    i32 level_int(const char* key) const;
    float level_real(const char* key) const;
    // A key of a section without level suffix.
    static i32 section_int(const char* section, const char* key);
    // The help flag of this game in the configuration.
    bool help_wanted() const;
    void set_help_wanted(bool on);
    // The end of a play with points: a score of 0 or less loses; a win is
    // halved in the campaign final and its points go to the contest.
    void hand_back();
    // A play lost outright, or a time-out (state -2 for the stopping cursor).
    void lose(MiniGameState state = LOST);
    // The playing time now: frozen while the help box is up.
    u32 play_elapsed() const;
    // The scale of a game's speeds by the campaign's progress: (s + c) / c,
    // or 1 when the campaign has no scenarios.
    static float campaign_factor();
    static CookContest* current_contest();
    static ContestDef* contest_definition();
    static void play_sound(const char* name);

    const Layout layout;
    BmpRes* bitmaps = nullptr;
    TextureBase* texture_ref = nullptr;
    Button2D help_button;
    Button2D quit_button;
    Button2D ok_button;
    Button2D help_checkbox;
    i8 state = PLAYING;
    i16 play_level = 0;
    u32 timer_ms = 0;
    u32 start_time = 0;
    u32 paused_ms = 0;
    u32 help_start = 0;
    u32 elapsed_ms = 0;
    i16 bar_width = kBarWidth;
    u32 hide_time = 0;
    i16 score = 0;

protected:
    // The game's own part of each step.
    virtual void setup() {}
    virtual bool detect_play() { return false; }
    virtual void process_play() {}
    virtual void disp_play(i32 /*pass*/) {}
    virtual void help_closed() {}
    virtual void help_text(char* out, i32 size) const = 0;
    virtual const char* win_text(const char* chef, i32 points) const;
    virtual const char* lose_text() const;
    virtual void create_play_buttons() {}
    virtual void deinit_play_buttons() {}
    virtual bool has_result() const { return true; }
    // The countdown bar and its fading numeral; the stopping cursor's bar
    // stops at width 0.
    void disp_timer(i32 pass);
    void put(i32 x, i32 y, const char* name) const;
    void show_button(Button2D& b) const;
    static void hide_button(Button2D& b);
    // The play button of games 1 and 2: custom drawn, its hit area given.
    void create_play_button(Button2D& b, i32 left, i32 top);
    // The help and quit buttons, tested where each game's order puts them.
    bool detect_help_or_quit();
    // Whether the timer ran out this tick (state 0 only).
    bool timed_out() const;

private:
    bool detect_box();
    void disp_background(i32 pass);
    static bool draw_checkbox(Button2D* button, i32 pass);
};

// The moving point: press when the point on its turning figure of eight is
// nearest the centre.
class CookContMiniGame1Panel : public CookContMiniGamePanel {
public:
    static constexpr double kRadius = 94.0;
    CookContMiniGame1Panel();
    void move_point();
    double point_distance() const;
    // The score of a press at distance d (the outcome applied).
    void press_at(double d);

    Button2D play_button;
    double point_angle = 0, turn_angle = 0;
    double point_x = 0, point_y = 0;
    double speed_outer = 0, speed_middle = 0, speed_inner = 0;

protected:
    void setup() override;
    bool detect_play() override;
    void process_play() override;
    void disp_play(i32 pass) override;
    void help_text(char* out, i32 size) const override;
    const char* win_text(const char* chef, i32 points) const override;
    const char* lose_text() const override;
    void create_play_buttons() override;
    void deinit_play_buttons() override;
};

// The stopping cursor: one press brakes a cursor sliding along a track;
// the nearer the middle it rests, the more points.
class CookContMiniGame2Panel : public CookContMiniGamePanel {
public:
    CookContMiniGame2Panel();
    i32 track_left() const { return x0() + 32; }
    i32 track_right() const { return x0() + 247; }
    i32 target() const { return x0() + 140; }
    void step_cursor(u32 now);

    Button2D play_button;
    float cursor_x = 0, cursor_speed = 0, cursor_accel = 0;
    bool moving_left = false;
    bool awaiting_click = true;
    u32 last_step_time = 0;

protected:
    void setup() override;
    bool detect_play() override;
    void process_play() override;
    void disp_play(i32 pass) override;
    void help_closed() override;
    void help_text(char* out, i32 size) const override;
    const char* win_text(const char* chef, i32 points) const override;
    const char* lose_text() const override;
    void create_play_buttons() override;
    void deinit_play_buttons() override;
};

// Games 3 and 4: six buttons to click in a given order before the time
// runs out; a wrong click starts the order again.
class CookContOrderGamePanel : public CookContMiniGamePanel {
public:
    static constexpr i32 kButtons = 6;
    using CookContMiniGamePanel::CookContMiniGamePanel;
    // Whether the value is the one the order wants next.
    virtual bool wanted(i32 value) const = 0;
    virtual void take() = 0;
    virtual void restart_order() = 0;
    virtual bool order_done() const = 0;
    // One click on value button k (1..6), as the play handles it.
    void click_button(i32 k);

    Button2D value_buttons[kButtons];
    i32 button_value[kButtons] = {};

protected:
    void process_play() override;
    const char* win_text(const char* chef, i32 points) const override;
    const char* lose_text() const override;
    void create_play_buttons() override;
    void deinit_play_buttons() override;
    virtual i32 button_size() const = 0;
    virtual i32 button_left(i32 k) const = 0;
    virtual i32 button_top(i32 k) const = 0;
};

// Sorting six digits or letters into ascending order.
class CookContMiniGame3Panel : public CookContOrderGamePanel {
public:
    CookContMiniGame3Panel();
    bool wanted(i32 value) const override { return value == next_value; }
    void take() override { ++next_value; }
    void restart_order() override { next_value = 1; }
    bool order_done() const override { return next_value > kButtons; }

    u8 symbol_kind = 1;
    i8 next_value = 1;

protected:
    void setup() override;
    bool detect_play() override;
    void disp_play(i32 pass) override;
    void help_text(char* out, i32 size) const override;
    i32 button_size() const override { return 64; }
    i32 button_left(i32 k) const override;
    i32 button_top(i32 k) const override;
    static bool draw_symbol(Button2D* button, i32 pass);
};

// Picking six ingredients in the order shown above them.
class CookContMiniGame4Panel : public CookContOrderGamePanel {
public:
    CookContMiniGame4Panel();
    bool wanted(i32 value) const override { return order_step < kButtons && value == order[order_step]; }
    void take() override { ++order_step; }
    void restart_order() override { order_step = 0; }
    bool order_done() const override { return order_step >= kButtons; }

    i16 order[kButtons] = {};
    u8 order_step = 0;

protected:
    void setup() override;
    bool detect_play() override;
    void disp_play(i32 pass) override;
    void help_text(char* out, i32 size) const override;
    i32 button_size() const override { return 80; }
    i32 button_left(i32 k) const override;
    i32 button_top(i32 k) const override;
    static bool draw_ingredient(Button2D* button, i32 pass);
};

// The fifth game is the frame alone: its timer never ends the play. The
// stage never draws it.
class CookContMiniGame5Panel : public CookContMiniGamePanel {
public:
    CookContMiniGame5Panel();

protected:
    void setup() override;
    bool detect_play() override;
    void disp_play(i32 pass) override;
    void help_text(char* out, i32 size) const override;
    bool has_result() const override { return false; }
};

extern CookContMiniGame1Panel cc_mini_game1_panel;
extern CookContMiniGame2Panel cc_mini_game2_panel;
extern CookContMiniGame3Panel cc_mini_game3_panel;
extern CookContMiniGame4Panel cc_mini_game4_panel;
extern CookContMiniGame5Panel cc_mini_game5_panel;
extern BmpRes cook_cont_minigame1_res;
extern BmpRes cook_cont_minigame2_res;
extern BmpRes cook_cont_minigame3_res;
extern BmpRes cook_cont_minigame4_res;
extern BmpRes cook_cont_minigame5_res;

// The five games by number (1..5), null outside.
CookContMiniGamePanel* cc_mini_game_panel(i32 number);
