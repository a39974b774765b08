#pragma once
// The one-restaurant game with the sample contest in a hall of its own that
// the place view shows (tests/support/contest_hall.h), on the virtual clock:
// the contest panels' tests draw the place view's panel layers and click
// through its panel input as a player's frame would.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/ui2d/canvas.h"
#include "game/state/panel_hooks.h"
#include "platform/clock.h"
#include "tests/support/contest_hall.h"
#include "tests/support/one_restaurant.h"

class ContestHallTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        contest = contest_hall::open(2, &hall);
        ASSERT_NE(contest, nullptr);
        def = contest->get_definition();
        ASSERT_NE(def, nullptr);
    }
    void TearDown() override {
        panels().close_contest_panels();
        if (sys.speed == 0) sys.resume();
        place_view.current_place = 0;
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    // A frame of the place view's panel layers.
    void draw() {
        for (i32 pass : {1, 2, 4}) {
            panels().draw(PanelHooks::PLACE_PANELS, pass);
            panels().draw(PanelHooks::PLACE_POPUPS, pass);
        }
        canvas.clear_batch();
    }
    // A left click at the point through the place view's panel input, after
    // a frame; whether a panel took its press or its release.
    bool click_at(i32 x, i32 y) {
        draw();
        input->press(0, x, y);
        bool taken = panels().place_input();
        input->release(0, x, y);
        taken = panels().place_input() || taken;
        input->idle();
        return taken;
    }
    // A click on the button where the frame before it puts it.
    bool click(const Button2D& b) {
        draw();
        return click_at((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }

    CookContest* contest = nullptr;
    ContestDef* def = nullptr;
    Place* hall = nullptr;
};
