#pragma once
// The contest registration: a 632 x 408 panel, centred, through which the
// player enters a team of chefs for a contest. Step 1 shows the contest
// (its requirements, rounds and fee) with Join, Forget and Close; a join the
// contest refuses puts up a box listing what is missing. Step 2, inside the
// contest place once the presentation is ready for it, turns through the
// candidate chefs with two arrows, adds and drops them and enters the team,
// which opens the contest. The rules and the candidates are the contest's
// (game/contest/contest_registration.h); the panel shows them and passes
// its buttons on.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class TextureBase;

class CookContRegPanel : public Frame2D {
public:
    static constexpr i32 kWidth = 632, kHeight = 408;
    static constexpr u32 kReleaseMs = 10000;
    // The text buttons' kinds, which choose their face and label.
    enum Kind : i32 { KIND_JOIN = 0, KIND_FORGET = 1, KIND_DROP = 2, KIND_ENTER = 3 };

    CookContRegPanel() = default;
    ~CookContRegPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Opens the registration for the contest of the place on that floor,
    // with a chef the caller names listed among the candidates.
    void open(i32 floor_id, i16 leading_chef);
    void close();
    // The textures go back once the panel has stayed closed 10 s.
    void process();
    // Drawn by the views after the panels, over them.
    void disp_refusal_box(i32 pass);
    bool is_open() const { return visible != 0; }

    // The panel's left and top on the screen.
    static i32 x();
    static i32 y();

    BmpRes* pictures = nullptr;
    TextureBase* step_texture = nullptr;
    u32 close_time = 0;
    Button2D join_button;
    Button2D forget_button;
    Button2D close_button;
    Button2D ok_button;
    Button2D drop_button;
    Button2D enter_button;
    Button2D right_arrow;
    Button2D left_arrow;

private:
    bool detect_step1();
    bool detect_step2();
    void disp_step1(i32 pass);
    void disp_step2(i32 pass);
    void show_step2_buttons();
    void leave();
    static bool draw_action_button(Button2D* button, i32 pass);
};

extern CookContRegPanel cook_cont_reg_panel;
extern BmpRes cook_cont_step1_res;
