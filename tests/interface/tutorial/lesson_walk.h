#pragma once
// A player walking a running lesson over any title-started game: the
// window's buttons pressed by their help codes as a fresh frame drew them,
// and clicks where the window's arrows point, each followed by the
// window's per-frame step as the main loop runs it. `Base` is a test
// fixture that draws its panels in `frame` and feeds `input`.
#include <gtest/gtest.h>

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

    // The panels' per-frame step: the window's alone, unless the fixture
    // runs every panel's as the main loop does.
    virtual void step_panels() { tutorial_panel.process(); }

    // One tick: the panels' per-frame step, then a frame drawn.
    void tick() {
        step_panels();
        this->frame();
    }

    // Presses and releases the window's button (or any drawn control) of
    // that help code; false when the frame drew none.
    bool click_help(const char* help) {
        log.clear();
        this->frame();
        const PanelDrawLog::Entry* b = log.button_with_help(help);
        if (!b) return false;
        const i32 x = (b->left + b->right) / 2, y = (b->top + b->bottom) / 2;
        expect_uncovered(x, y, help);
        press_and_release(x, y);
        return true;
    }

    // A control of the game the player is to click must not lie under the
    // window, which takes every click on its frame.
    void expect_uncovered(i32 x, i32 y, const char* what) const {
        const TutorialPanel& w = tutorial_panel;
        if (!w.visible || w.minimised || x < w.left || x > w.right || y < w.top || y > w.bottom) return;
        for (const Button2D* own : {&w.minimise_button, &w.restore_button, &w.next_button, &w.complete_button})
            if (x >= own->draw_rect[0] && x <= own->draw_rect[2] && y >= own->draw_rect[1] && y <= own->draw_rect[3])
                return;
        ADD_FAILURE() << "lesson " << i32(tutorial.lesson) << " step " << i32(tutorial.current_step())
                      << ": the window covers " << what << " at " << x << "," << y;
    }

    // The rectangle the window's arrows frame in the frame last drawn,
    // worked back from the corner arrows standing at the arrows' phase; an
    // arrow that would leave the 3D view is not drawn, and the edges it
    // marks are then unknown (`has_x1` ... false). False with no arrows.
    struct Pointed {
        i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool has_x1 = false, has_x2 = false, has_y1 = false, has_y2 = false;
    };
    bool pointed_rect(Pointed* r) const {
        const i32 p = tutorial_panel.arrow_phase - 1, a = TutorialPanel::kArrowSize;
        const PanelDrawLog::Entry* top_left = log.drew_picture(&tutorial_panel_res, "rightd");
        const PanelDrawLog::Entry* top_right = log.drew_picture(&tutorial_panel_res, "downl");
        const PanelDrawLog::Entry* bottom_left = log.drew_picture(&tutorial_panel_res, "upr");
        const PanelDrawLog::Entry* bottom_right = log.drew_picture(&tutorial_panel_res, "leftu");
        if (!top_left && !top_right && !bottom_left && !bottom_right) return false;
        r->has_x1 = top_left || bottom_left, r->has_x2 = top_right || bottom_right;
        r->has_y1 = top_left || top_right, r->has_y2 = bottom_left || bottom_right;
        r->x1 = top_left ? top_left->left - p + a : bottom_left ? bottom_left->left - p + a : 0;
        r->x2 = top_right ? top_right->left + p : bottom_right ? bottom_right->left + p : 0;
        r->y1 = top_left ? top_left->top - p + a : top_right ? top_right->top - p + a : 0;
        r->y2 = bottom_left ? bottom_left->top + p : bottom_right ? bottom_right->top + p : 0;
        return true;
    }

    // Where the arrows point: the middle of their rectangle, or just inside
    // the edges whose arrows were drawn; false with none.
    bool pointed_at(i32* x, i32* y) const {
        Pointed r;
        if (!pointed_rect(&r)) return false;
        *x = r.has_x1 && r.has_x2 ? (r.x1 + r.x2) / 2 : r.has_x1 ? r.x1 + 4 : r.x2 - 4;
        *y = r.has_y1 && r.has_y2 ? (r.y1 + r.y2) / 2 : r.has_y1 ? r.y1 + 4 : r.y2 - 4;
        return true;
    }

    // Whether the arrows of the frame last drawn frame the point (every
    // known edge of their rectangle around it).
    bool arrows_frame(i32 x, i32 y) const {
        Pointed r;
        if (!pointed_rect(&r)) return false;
        return (!r.has_x1 || x >= r.x1) && (!r.has_x2 || x <= r.x2) && (!r.has_y1 || y >= r.y1) &&
               (!r.has_y2 || y <= r.y2);
    }

    // The control a step's text names, clicked as the player reading it
    // would; when the window draws arrows they must frame that control.
    // False when the frame drew no control of that help code.
    bool click_named(const char* help) {
        log.clear();
        this->frame();
        const PanelDrawLog::Entry* b = log.button_with_help(help);
        if (!b) return false;
        const i32 x = (b->left + b->right) / 2, y = (b->top + b->bottom) / 2;
        Pointed r;
        if (pointed_rect(&r)) {
            EXPECT_TRUE(arrows_frame(x, y)) << help << " lies outside the arrows";
        }
        expect_uncovered(x, y, help);
        press_and_release(x, y);
        return true;
    }

    // A click where the arrows point, as a player following them gives it.
    bool follow_arrows() {
        log.clear();
        this->frame();
        i32 x = 0, y = 0;
        if (!pointed_at(&x, &y)) return false;
        expect_uncovered(x, y, "where the arrows point");
        press_and_release(x, y);
        return true;
    }

    // A click in the middle of a control the frame last drawn showed.
    void click_control(const Button2D& b) {
        press_and_release((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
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
