#pragma once
// The contest's score board: after each round it slides down over the hall
// with every team's name, its scores of the finished rounds, its total and
// its rank, then reveals the round just played row by row, each with a
// sound. Its button starts the next round or, after the last, the finale.
// The scores and their order are the contest's; the board only reads them.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class ContestDef;
class CookContest;
class TextureBase;

class CookContScoreBroad : public Frame2D {
public:
    static constexpr u32 kReleaseMs = 10000;
    static constexpr u32 kSlideMs = 1000;
    static constexpr i32 kWidth = 640, kHeight = 224;

    CookContScoreBroad() = default;
    ~CookContScoreBroad() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;
    void process();
    void show();
    void hide();
    bool slide_done() const;
    static CookContest* contest();
    static ContestDef* definition();
    void draw_round_reveal(i32 pass);

    TextureBase* board_texture = nullptr;
    BmpRes* board_set = nullptr;
    Button2D next_button;
    u32 hide_time = 0;
    u32 show_time = 0;
    u32 reveal_start = 0;
    u8 reveal_on = 0;
    // The reveal step whose sound played last, kept for the program's run.
    static i16 last_reveal_step;
};

extern CookContScoreBroad cook_cont_score_broad;
extern BmpRes cook_cont_score_res;
