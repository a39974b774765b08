#pragma once
// The win/lose screen of campaign games: at a month change it reports on the
// scenario's goals. A won scenario (every win goal reached) moves on with
// Next; a lost one (the deadline reached) offers Retry, perhaps with easier
// goals, or the title menu; the monthly progress screen shows both goal
// lists with the time left and closes with OK. The screen pauses the game
// while it is up and closes the city view's other panels.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "interface/panel_layout.h"

class BmpRes;
class GameFile;
class TextureBase;
struct EndCond;

class WinLoseScreen : public Frame2D {
public:
    enum Result : i16 { LOST = -1, PROGRESS = 0, WON = 1 };
    enum Mode : i16 { RESULT = 1, MONTHLY = 2 };
    static constexpr i16 kVisibleRows = 2;
    static constexpr i16 kMonthlyShift = 15;
    static constexpr u32 kReleaseAfterMs = 10000;

    WinLoseScreen() = default;
    ~WinLoseScreen() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Ignored while the screen is up.
    void show(i16 new_result, i16 new_mode);
    void close();
    void retry();
    void easier();
    bool can_be_easier() const;
    void to_main_menu();
    // Next after a won scenario: the following scenario, or the campaign's end.
    void next();
    void disp_easier_popup(i32 pass);
    void process();

    // The largest first visible row of a list of `count` goals: a list that
    // fits has the range 0 .. 1.
    static i16 scroll_max(i32 count, i32 rows) { return i16(count > rows ? count - rows + 1 : 1); }
    // The monthly gauge's width in pixels for the time used.
    static i32 gauge_width(i32 today, i32 start_day, i32 deadline_day);

    i16 result = 0;
    i16 mode = 0;
    i16 scenario = 0;
    u32 hidden_at = 0;
    u8 music_played = 1;
    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    Button2D retry_button;
    Button2D easier_button;
    Button2D main_menu_button;
    Button2D again_button;
    Button2D next_button;
    PopUpWin monthly_frame;
    PopUpWin easier_popup;
    i16 list_shift = 0;
    i16 win_rows = kVisibleRows;
    i16 lose_rows = kVisibleRows;
    i16 win_first = 0;
    i16 lose_first = 0;
    i16 win_scroll_max = 1;
    i16 lose_scroll_max = 1;

private:
    void draw_list(i32 pass, const EndCond* goals, i32 count, i32 first, i32 top, i32 cx);
    void restart(i32 difficulty);
    // The autosave a lost scenario restarts from: the game's own, else
    // "SAVE\KQAUTO.SAV"; none when neither is listed.
    GameFile* restart_save() const;
};

extern WinLoseScreen win_lose_screen;
extern BmpRes win_lose_screen_res;

// The question whether a lost scenario restarts with easier goals, asked by
// this screen and by the options menu: a 200 x 100 pop-up centred on the
// display with Easier and Retry under its text. Either answer restarts the
// scenario and closes the panel that asked.
constexpr i16 kEasierPopupWidth = 200, kEasierPopupHeight = 100;
template <class Panel>
bool retry_scenario(Panel& asking) {
    win_lose_screen.retry();
    asking.close();
    return true;
}
template <class Panel>
bool retry_scenario_easier(Panel& asking) {
    win_lose_screen.easier();
    asking.close();
    return true;
}
// Offsets from the pop-up's corner; Retry takes a click before Easier.
template <class Panel>
inline const PanelButtonRow<Panel> kEasierChoiceButtons[] = {
    {&Panel::retry_button,
     {"retryU", "retryD", "retryO", nullptr},
     140,
     75,
     "TryAgain",
     nullptr,
     retry_scenario<Panel>},
    {&Panel::easier_button,
     {"easierU", "easierD", "easierO", nullptr},
     95,
     75,
     "EasyGoal",
     nullptr,
     retry_scenario_easier<Panel>},
};
