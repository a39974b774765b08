#pragma once
// A player walking a running lesson over any title-started game: the
// window's buttons pressed by their help codes as a fresh frame drew them,
// and clicks where the window's arrows point, each followed by the
// window's per-frame step as the main loop runs it. `Base` is a test
// fixture that draws its panels in `frame` and feeds `input`.
#include "game/flow/game_hooks.h"
#include "game/tutorial/tutorial.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/support/panel_draw_log.h"

template <class Base>
class LessonWalk : public Base {
protected:
    void TearDown() override {
        if (tutorial.running()) tutorial.quit_lesson();
        Base::TearDown();
    }

    void draw_panels(i32 pass) override {
        Base::draw_panels(pass);
        Frame2D::disp(&tutorial_panel, pass);
    }

    // One tick of the window: its per-frame step, then a frame drawn.
    void tick() {
        tutorial_panel.process();
        this->frame();
    }

    // Presses and releases the window's button (or any drawn control) of
    // that help code; false when the frame drew none.
    bool click_help(const char* help) {
        log.clear();
        this->frame();
        const PanelDrawLog::Entry* b = log.button_with_help(help);
        if (!b) return false;
        press_and_release((b->left + b->right) / 2, (b->top + b->bottom) / 2);
        return true;
    }

    // Where the window's arrows point in the frame last drawn, worked back
    // from the corner arrows standing at the arrows' phase: the middle of
    // the rectangle, or just inside the edges whose arrows were drawn (an
    // arrow that would leave the 3D view is not drawn); false with none.
    bool pointed_at(i32* x, i32* y) const {
        const i32 p = tutorial_panel.arrow_phase - 1, a = TutorialPanel::kArrowSize;
        const PanelDrawLog::Entry* top_left = log.drew_picture(&tutorial_panel_res, "rightd");
        const PanelDrawLog::Entry* top_right = log.drew_picture(&tutorial_panel_res, "downl");
        const PanelDrawLog::Entry* bottom_left = log.drew_picture(&tutorial_panel_res, "upr");
        const PanelDrawLog::Entry* bottom_right = log.drew_picture(&tutorial_panel_res, "leftu");
        if (!top_left && !top_right && !bottom_left && !bottom_right) return false;
        const bool has_x1 = top_left || bottom_left, has_x2 = top_right || bottom_right;
        const bool has_y1 = top_left || top_right, has_y2 = bottom_left || bottom_right;
        const i32 x1 = top_left ? top_left->left - p + a : bottom_left ? bottom_left->left - p + a : 0;
        const i32 x2 = top_right ? top_right->left + p : bottom_right ? bottom_right->left + p : 0;
        const i32 y1 = top_left ? top_left->top - p + a : top_right ? top_right->top - p + a : 0;
        const i32 y2 = bottom_left ? bottom_left->top + p : bottom_right ? bottom_right->top + p : 0;
        *x = has_x1 && has_x2 ? (x1 + x2) / 2 : has_x1 ? x1 + 4 : x2 - 4;
        *y = has_y1 && has_y2 ? (y1 + y2) / 2 : has_y1 ? y1 + 4 : y2 - 4;
        return true;
    }

    // A click where the arrows point, as a player following them gives it.
    bool follow_arrows() {
        log.clear();
        this->frame();
        i32 x = 0, y = 0;
        if (!pointed_at(&x, &y)) return false;
        press_and_release(x, y);
        return true;
    }

    PanelDrawLog log;

private:
    void press_and_release(i32 x, i32 y) {
        this->input->press(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        if (tutorial_panel.visible) tutorial_panel.process();
        this->input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        if (tutorial_panel.visible) tutorial_panel.process();
        this->input->idle();
    }
};
