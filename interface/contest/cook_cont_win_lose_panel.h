#pragma once
// The contest's result: shown once the finale's closing animations are
// done, it awards the prize of the player's place and then shows the
// outcome as full-screen screens that fade and slide in. A winner sees an
// introduction, the place, a congratulation and the award, then one screen
// for each kind of reward the prize holds (skill, recipe, ingredients,
// money) and one for the chefs whose popularity rank improved; anyone else
// sees one failure screen. A click moves on; after the last screen the
// contest ends and takes its continuation.
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class ContestDef;
class CookContest;
struct ContestPrize;
class TextureBase;

class CookContWinLosePanel : public Frame2D {
public:
    static constexpr u32 kReleaseMs = 10000;
    static constexpr u32 kIntroMs = 2000;
    static constexpr i32 kTextures = 4;
    static constexpr i32 kMaxMembers = 3;
    static constexpr i32 kReceivingMoneyCue = 18;
    enum Screen : i16 {
        SCREEN_INTRO = 0,
        SCREEN_PLACE = 1,
        SCREEN_CONGRATULATION = 2,
        SCREEN_AWARD = 3,
        SCREEN_SKILL = 4,
        SCREEN_RECIPE = 5,
        SCREEN_INGREDIENTS = 6,
        SCREEN_MONEY = 7,
        SCREEN_CHEF_RANK = 8,
        SCREEN_END = 9,
        SCREEN_FAILURE = 10,
    };

    CookContWinLosePanel() = default;
    ~CookContWinLosePanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;
    void process();
    void show();
    void hide();
    void next_screen();
    bool player_won() const;
    const ContestPrize* player_prize() const;
    static CookContest* contest();
    static ContestDef* definition();

    // The result screens (cook_cont_result_screens.cpp).
    void draw_screen(i32 pass);
    void draw_leaving_screen(i32 pass);
    void draw_failure(i32 pass);

    TextureBase* screen_textures[kTextures] = {};
    BmpRes* screens_set = nullptr;
    BmpRes* chef_set = nullptr;
    // The prize recipe's and ingredients' previews, as the recipe panel shows them.
    BmpRes* recipe_set = nullptr;
    BmpRes* ingredient_set = nullptr;
    u32 hide_time = 0;
    u32 screen_start = 0;
    i16 screen = SCREEN_INTRO;
    i16 previous_screen = SCREEN_INTRO;
    u8 rank_improved[kMaxMembers] = {};

private:
    void draw_win_screen(i32 shown, i32 pass, bool leaving);
};

extern CookContWinLosePanel cook_cont_win_lose_panel;
extern BmpRes cook_cont_winlose_res;
extern BmpRes cook_cont_winlose_chef_res;
