// The plays of the contest's bonus games on their common frame: the moving
// point, the stopping cursor, and the two games of clicking in order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_new.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/panel_layout.h"

namespace {

// Appends a text to the help being built (the text accessors share their
// buffers, so each text is copied before the next is asked for).
void append(char* out, i32 size, const char* text) {
    // The end of the text is found with strlen, so out must already hold a terminated string;
    // help_text therefore sets out[0] to 0 before its first append. A text that doesn't fit is cut
    // at the buffer's end, and a null text or a full buffer adds nothing.
    const size_t used = std::strlen(out);
    if (text && used + 1 < size_t(size)) std::snprintf(out + used, size_t(size) - used, "%s", text);
}

// CookContOrderGamePanel::process_play is shared by games 3 and 4, so both take their score
// constants from this section, although game 4 is constructed with "GAME4".
constexpr const char* kOrderSection = "ORGANIZA";

}  // namespace

// ---- game 1: the moving point -------------------------------------------------------------------------------

CookContMiniGame1Panel::CookContMiniGame1Panel()
    : CookContMiniGamePanel({1, 370, "CONCENT", "CCMGame1", 320, 24, 230, 200, &cook_cont_minigame1_res}) {}

void CookContMiniGame1Panel::create_play_buttons() { create_play_button(play_button, x0() + 122, y0() + 269); }
void CookContMiniGame1Panel::deinit_play_buttons() { play_button.deinit(); }

void CookContMiniGame1Panel::setup() {
    // At angle 0 both sines in move_point are 0, so the play starts with the point at the centre,
    // where point_distance is 0.
    point_angle = turn_angle = 0;
    point_x = point_y = 0;
    play_button.down = 0;
    timer_ms = u32(level_int("TIMER"));
    speed_outer = double(level_real("MSPEEDO"));
    speed_middle = double(level_real("MSPEEDM"));
    speed_inner = double(level_real("MSPEEDI"));
    // The draw gives a factor from 0.70 to 1.30; a draw of 30 gives exactly 1.0. It is made once
    // and applied to all three speeds, so the ratios between the rings stay as configured while
    // the whole play gets faster or slower.
    const float r = float(misc.random_range(0, 60) + 70) / 100.0f;
    const float g = campaign_factor();
    for (double* speed : {&speed_outer, &speed_middle, &speed_inner}) *speed = *speed * double(r) * double(g);
}

double CookContMiniGame1Panel::point_distance() const { return std::sqrt(point_x * point_x + point_y * point_y); }

// The point runs along a figure of eight, (R sin a, R/2 sin 2a), which is then rotated by the
// angle b. The rotation changes the direction in which the loops point but not the distance from
// the centre, so the distance that press_at judges depends on point_angle alone.
void CookContMiniGame1Panel::move_point() {
    if (state == PLAYING) {
        const double a = point_angle, b = turn_angle, R = kRadius;
        point_x = R * std::sin(a) * std::cos(b) - R / 2 * std::sin(2 * a) * std::sin(b);
        point_y = R * std::sin(a) * std::sin(b) + R / 2 * std::sin(2 * a) * std::cos(b);
    }
    const double d = point_distance();
    // The frame time is capped at one second, so a long stall can't throw the point further than
    // 30 units of speed.
    const u32 e = sys.elapsed_ms < 1000 ? sys.elapsed_ms : 1000;
    // The speeds are angles per thirtieth of a second: a 100 ms frame gives k = 3.0.
    const float k = float(e) / 1000.0f * 30.0f;
    // The speed follows the ring the point is in now: beyond 60 from the centre the outer one,
    // beyond 30.5 the middle one, otherwise the inner one. The distance comes from the position
    // just set, so a new ring's speed takes effect within the same call.
    point_angle += (d > 60 ? speed_outer : d > 30.5 ? speed_middle : speed_inner) * double(k);
    turn_angle -= 0.015;
}

// The score falls in a straight line from b at the centre to 0 at distance a, and a press at or
// beyond a loses. With a = 40 and b = 100, a press at distance 10 scores 100 - 100 * 10 / 40 = 75.
// Since d is not negative, passing the test means a is above 0, which also protects the division.
void CookContMiniGame1Panel::press_at(double d) {
    const i32 a = section_int("CONCENT", "CONSTA"), b = section_int("CONCENT", "CONSTB");
    if (double(a) > d) {
        score = i16(std::trunc(double(b) - double(b) * d / double(a)));
        hand_back();
    } else {
        lose();
    }
}

void CookContMiniGame1Panel::process_play() {
    move_point();
    if (timed_out()) lose();
}

bool CookContMiniGame1Panel::detect_play() {
    if (panel_clicked(play_button)) {
        // The press is judged by the position of the last move_point, the same one disp_play
        // draws.
        press_at(point_distance());
        return true;
    }
    return detect_help_or_quit();
}

void CookContMiniGame1Panel::disp_play(i32 pass) {
    const i32 X = x0(), Y = y0();
    if (pass == 1) {
        put(X + 98, Y + 274, "ArrLeft");
        put(X + 170, Y + 274, "ArrRig");
        // point_x and point_y are offsets from the centre of the play at (140, 157) in the panel;
        // the 8 subtracted shifts the picture's corner up and left of the point.
        put(i32(std::trunc(X + 140 + point_x - 8)), i32(std::trunc(Y + 157 + point_y - 8)), "point");
    }
    disp_timer(pass);
    play_button.disp(pass);
}

void CookContMiniGame1Panel::help_text(char* out, i32 size) const {
    out[0] = 0;
    append(out, size, t_ckcont_minigame_10());
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_11());
    append(out, size, t_ckcont_minigame_12());
    append(out, size, t_ckcont_minigame_13());
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_14());
}

const char* CookContMiniGame1Panel::win_text(const char* chef, i32 points) const {
    return t_ckcont_minigame_1(chef, points);
}
const char* CookContMiniGame1Panel::lose_text() const { return t_ckcont_minigame_5(); }

// ---- game 2: the stopping cursor ------------------------------------------------------------------------------

CookContMiniGame2Panel::CookContMiniGame2Panel()
    : CookContMiniGamePanel({2, 370, "PRECISIO", "CCMGame2", 320, 34, 245, 230, &cook_cont_minigame2_res}) {}

void CookContMiniGame2Panel::create_play_buttons() { create_play_button(play_button, x0() + 122, y0() + 252); }
void CookContMiniGame2Panel::deinit_play_buttons() { play_button.deinit(); }

void CookContMiniGame2Panel::setup() {
    // While this is set, process_play lets the timer end the game; the click clears it.
    awaiting_click = true;
    play_button.down = 0;
    timer_ms = u32(level_int("TIMER"));
    // The campaign factor scales the starting speed here, whereas the braking value ACCEL is read
    // unscaled at the click.
    cursor_speed = level_real("MSPEED") * campaign_factor();
    cursor_x = float(track_left());
    cursor_accel = 0;
    moving_left = false;
    // The first step_cursor measures its time from here; an older stamp would make the cursor leap
    // on its first step.
    last_step_time = misc.get_time_ms();
}

// Moves the cursor by uniformly accelerated motion over the seconds since the last step.
// cursor_speed holds the size of the speed and moving_left its direction. With speed 200,
// acceleration -100 and t = 0.1, the cursor moves 20 - 0.5 = 19.5 and the speed becomes 190.
void CookContMiniGame2Panel::step_cursor(u32 now) {
    const float t = float(now - last_step_time) / 1000.0f;
    const float d = cursor_speed * t + cursor_accel * t * t / 2.0f;
    cursor_x += moving_left ? -d : d;
    const float L = float(track_left()), R = float(track_right());
    // An overshoot is folded back into the track instead of being cut off: with R = 300, a cursor
    // at 304 turns round and stands at 296. The left end mirrors in the same way.
    if (cursor_x > R) {
        moving_left = true;
        cursor_x = R - (cursor_x - R);
    } else if (cursor_x < L) {
        moving_left = false;
        cursor_x = L + (L - cursor_x);
    }
    const float v = cursor_accel * t + cursor_speed;
    // Before the click the acceleration is 0, so a positive speed stays as it is and this branch
    // isn't reached. After it a negative ACCEL brings the speed down to 0, and the place where the
    // cursor then stands decides the game.
    if (v <= 0) {
        const float dist = std::fabs(cursor_x - float(target()));
        const i32 a = section_int("PRECISIO", "CONSTA"), b = section_int("PRECISIO", "CONSTB");
        // The same straight-line score as in game 1: b on the target, falling to 0 at distance a,
        // and a loss from there on.
        if (float(a) > dist) {
            score = i16(std::trunc(double(b) - double(b) * double(dist) / double(a)));
            hand_back();
        } else {
            lose();
        }
    }
    cursor_speed = v;
    last_step_time = now;
}

void CookContMiniGame2Panel::process_play() {
    if (state == PLAYING) step_cursor(misc.get_time_ms());
    // Once the player has clicked, the timer no longer counts, so a cursor that is still braking
    // can come to rest after the time has run out.
    if (awaiting_click && timed_out()) lose(TIMED_OUT);
}

bool CookContMiniGame2Panel::detect_play() {
    if (panel_clicked(play_button)) {
        // The click starts the braking and gives no result yet; step_cursor ends the play when the
        // speed is used up.
        cursor_accel = level_real("ACCEL");
        awaiting_click = false;
        return true;
    }
    return detect_help_or_quit();
}

// Restarts the step clock, so that the time spent reading the help isn't counted as movement in
// the next step_cursor.
void CookContMiniGame2Panel::help_closed() { last_step_time = misc.get_time_ms(); }

void CookContMiniGame2Panel::disp_play(i32 pass) {
    const i32 X = x0(), Y = y0();
    if (pass == 1) {
        put(X + 98, Y + 253, "ArrLeft");
        put(X + 170, Y + 253, "ArrRig");
    }
    disp_timer(pass);
    // cursor_x is already a screen position, as it starts from track_left, so X isn't added here
    // as it is for the arrows.
    if (pass == 1) put(i32(std::trunc(cursor_x - 3.0f)), Y + 107, "Barre");
    play_button.disp(pass);
}

void CookContMiniGame2Panel::help_text(char* out, i32 size) const {
    out[0] = 0;
    append(out, size, t_ckcont_minigame_15());
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_16());
    append(out, size, t_ckcont_minigame_17());
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_18());
}

const char* CookContMiniGame2Panel::win_text(const char* chef, i32 points) const {
    return t_ckcont_minigame_2(chef, points);
}
const char* CookContMiniGame2Panel::lose_text() const { return t_ckcont_minigame_6(); }

// ---- games 3 and 4: clicking in order ---------------------------------------------------------------------------

void CookContOrderGamePanel::create_play_buttons() {
    // Buttons are numbered from 1 and keep that number as their id, which the drawing callbacks
    // use to find button_value[id - 1]. No callback is given here; each game's setup assigns its
    // own.
    for (i32 k = 1; k <= kButtons; ++k) {
        Button2D& b = value_buttons[k - 1];
        const i32 x = button_left(k), y = button_top(k), s = button_size();
        b.create_custom(i16(x), i16(y), i16(x + s), i16(y + s), nullptr, {});
        b.set = bitmaps;
        b.id = i16(k);
        b.set_click_sound("");
    }
}

void CookContOrderGamePanel::deinit_play_buttons() {
    for (Button2D& b : value_buttons) b.deinit();
}

void CookContOrderGamePanel::click_button(i32 k) {
    if (k < 1 || k > kButtons || value_buttons[k - 1].down) return;
    // The value is compared, not the button, so when two buttons hold the same value either one is
    // accepted.
    if (wanted(button_value[k - 1])) {
        value_buttons[k - 1].down = 1;
        take();
        play_sound("SWS07A");
    } else {
        // A wrong click throws away the whole progress: the order restarts and all taken buttons
        // come free again, while the timer isn't touched here.
        restart_order();
        for (Button2D& b : value_buttons) b.down = 0;
        play_sound("SWS07B");
    }
}

void CookContOrderGamePanel::process_play() {
    if (state != PLAYING) return;
    // The timer is asked before the order, so an order completed after the time has run out still
    // loses.
    if (timed_out()) {
        lose();
        return;
    }
    if (!order_done()) return;
    state = WON;
    play_sound("SWS27");
    const i16 a = i16(section_int(kOrderSection, "CONSTA")), b = i16(section_int(kOrderSection, "CONSTB"));
    // The deadline is the start plus the allowed time, moved back by the time spent paused; what
    // remains of it earns the bonus. With a = 20, b = 2 and 15500 ms left, the score is 20 + 15.5
    // * 2 = 51.
    const u32 left = timer_ms + start_time + paused_ms - misc.get_time_ms();
    score = i16(std::trunc(float(a) + float(left) / 1000.0f * float(b)));
    hand_back();
}

const char* CookContOrderGamePanel::win_text(const char* chef, i32 points) const {
    return t_ckcont_minigame_3(chef, points);
}
const char* CookContOrderGamePanel::lose_text() const { return t_ckcont_minigame_7(); }

// A value button's own test: a click on a taken button does nothing, and
// the button's toggled look is left to the order's rule.
static bool clicked_untaken(Button2D& b) {
    if (b.down) return false;
    if (!panel_clicked(b)) return false;
    // click_button ignores a button that is down, so a press left standing by the click test would
    // make it drop this very click.
    b.down = 0;
    return true;
}

CookContMiniGame3Panel::CookContMiniGame3Panel()
    : CookContOrderGamePanel({3, 370, "ORGANIZA", "CCMGame3", 320, 34, 270, 200, &cook_cont_minigame3_res}) {}

// Three buttons to a row, 81 apart: button 5 has column 1 and row 1, so it stands at x0() + 111
// and y0() + 181.
i32 CookContMiniGame3Panel::button_left(i32 k) const { return x0() + 30 + 81 * ((k - 1) % 3); }
i32 CookContMiniGame3Panel::button_top(i32 k) const { return y0() + 100 + 81 * ((k - 1) / 3); }

void CookContMiniGame3Panel::setup() {
    next_value = 1;
    symbol_kind = u8(misc.random_range(1, 2));
    bool used[kButtons + 1] = {};
    // Deals the values 1 to kButtons so that each appears once, drawing again whenever a value is
    // already taken. There are as many values as buttons, so a free one is left for every button.
    for (i32 k = 0; k < kButtons; ++k) {
        i32 v;
        do v = misc.random_range(1, kButtons);
        while (used[v]);
        used[v] = true;
        button_value[k] = v;
        value_buttons[k].down = 0;
        value_buttons[k].draw_callback = draw_symbol;
    }
    timer_ms = u32(level_int("TIMER"));
}

bool CookContMiniGame3Panel::detect_play() {
    bool asked_others = false;
    for (i32 k = 1; k <= kButtons; ++k) {
        Button2D& b = value_buttons[k - 1];
        // Taken buttons are passed over. Help and quit are asked once per call, straight after the
        // first untaken button has been tested.
        if (b.down) continue;
        if (clicked_untaken(b)) {
            click_button(k);
            return true;
        }
        if (!asked_others) {
            asked_others = true;
            if (detect_help_or_quit()) return true;
        }
    }
    return false;
}

bool CookContMiniGame3Panel::draw_symbol(Button2D* b, i32 pass) {
    if (pass != 1) return true;
    // The callback is static and gets just the button, so it reads the values from the one global
    // panel of this game.
    const CookContMiniGame3Panel& p = cc_mini_game3_panel;
    const i32 value = b->id >= 1 && b->id <= kButtons ? p.button_value[b->id - 1] : 0;
    char name[16];
    if (b->down)
        std::snprintf(name, sizeof name, "Grey");
    else if (p.symbol_kind == 2)
        std::snprintf(name, sizeof name, "Lett_%d", value);
    else
        std::snprintf(name, sizeof name, "%d", value);
    canvas.put_bitmap(b->draw_rect[0], b->draw_rect[1], name, b->set, {});
    return true;
}

void CookContMiniGame3Panel::disp_play(i32 pass) {
    disp_timer(pass);
    for (Button2D& b : value_buttons) b.disp(pass);
}

void CookContMiniGame3Panel::help_text(char* out, i32 size) const {
    const i16 kind = i16(symbol_kind);
    out[0] = 0;
    append(out, size, t_ckcont_minigame_19(kind));
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_20(kind));
    append(out, size, t_ckcont_minigame_21(kind));
    append(out, size, t_ckcont_minigame_22());
    append(out, size, "\n");
    append(out, size, t_ckcont_minigame_23(kind));
}

CookContMiniGame4Panel::CookContMiniGame4Panel()
    : CookContOrderGamePanel({4, 390, "GAME4", "CCMGame4", 340, 34, 315, 200, &cook_cont_minigame4_res}) {}

i32 CookContMiniGame4Panel::button_left(i32 k) const { return x0() + 23 + 81 * ((k - 1) % 3); }
i32 CookContMiniGame4Panel::button_top(i32 k) const { return y0() + 170 + 81 * ((k - 1) / 3); }

void CookContMiniGame4Panel::setup() {
    // The ingredients are drawn independently and may repeat. The wanted order is then a shuffle
    // of the buttons' own values and not a new draw, so each wanted ingredient has its button. For
    // instance, values 4, 9, 4 picked as buttons 2, 3, 1 give the order 9, 4, 4.
    order_step = 0;
    for (i32 k = 0; k < kButtons; ++k) {
        button_value[k] = misc.random_range(1, 14);
        value_buttons[k].down = 0;
        value_buttons[k].draw_callback = draw_ingredient;
    }
    bool used[kButtons + 1] = {};
    for (i32 k = 0; k < kButtons; ++k) {
        i32 n;
        do n = misc.random_range(1, kButtons);
        while (used[n]);
        used[n] = true;
        order[k] = i16(button_value[n - 1]);
    }
    timer_ms = u32(level_int("TIMER"));
}

bool CookContMiniGame4Panel::detect_play() {
    if (detect_help_or_quit()) return true;
    for (i32 k = 1; k <= kButtons; ++k)
        if (clicked_untaken(value_buttons[k - 1])) {
            click_button(k);
            return true;
        }
    return false;
}

bool CookContMiniGame4Panel::draw_ingredient(Button2D* b, i32 pass) {
    if (pass != 1) return true;
    const CookContMiniGame4Panel& p = cc_mini_game4_panel;
    canvas.put_bitmap(b->draw_rect[0], b->draw_rect[1], "big", b->set, {});
    // A taken button keeps its background and loses its ingredient.
    if (!b->down && b->id >= 1 && b->id <= kButtons) {
        char name[16];
        std::snprintf(name, sizeof name, "ingr%d", p.button_value[b->id - 1]);
        canvas.put_bitmap(i16(b->draw_rect[0] + 10), i16(b->draw_rect[1] + 7), name, b->set, {});
    }
    return true;
}

void CookContMiniGame4Panel::disp_play(i32 pass) {
    disp_timer(pass);
    const i32 X = x0(), Y = y0();
    for (i32 p = 0; p < kButtons; ++p) {
        if (pass == 1) {
            // The wanted order is shown in rows of three above the buttons: entry 4 has column 1
            // and row 1 and stands at X + 120, Y + 120.
            const i32 xs = X + 60 + 60 * (p % 3), ys = Y + 75 + 45 * (p / 3);
            put(xs, ys, "little");
            char name[16];
            std::snprintf(name, sizeof name, "ingr%db", order[p]);
            put(xs + 5, ys + 5, name);
            // The pointer marks the ingredient to click next; once order_step has passed the last
            // entry no pointer is drawn.
            if (p == order_step) {
                // The offset swings between -3 and 3 pixels about twice a second (80 * 2 pi is
                // some 503 ms), and moving x and y in opposite senses makes the pointer bob along
                // a diagonal.
                const i32 d = misc.round(std::sin(float(misc.get_time_ms()) / 80.0f) * 3.0f);
                put(xs + 35 - d, ys + d - 5, "pointer");
            }
        }
        value_buttons[p].disp(pass);
    }
}

void CookContMiniGame4Panel::help_text(char* out, i32 size) const {
    out[0] = 0;
    append(out, size, t_new_game4_1());
    append(out, size, t_new_game4_2());
    append(out, size, t_new_game4_3());
    append(out, size, t_new_game4_4());
    append(out, size, t_new_game4_5());
    append(out, size, t_new_game4_6());
    append(out, size, "\n");
    append(out, size, t_new_game4_7());
}

// ---- game 5: the frame alone --------------------------------------------------------------------------------

CookContMiniGame5Panel::CookContMiniGame5Panel()
    : CookContMiniGamePanel({5, 390, "GAME5", "CCMGame4", 340, 34, 270, 0, &cook_cont_minigame5_res}) {}

void CookContMiniGame5Panel::setup() { timer_ms = u32(level_int("TIMER")); }
bool CookContMiniGame5Panel::detect_play() { return detect_help_or_quit(); }
void CookContMiniGame5Panel::disp_play(i32 pass) { disp_timer(pass); }

void CookContMiniGame5Panel::help_text(char* out, i32 size) const {
    out[0] = 0;
    append(out, size, t_new_game5_1());
    append(out, size, t_new_game5_2());
    append(out, size, "\n");
    append(out, size, t_new_game5_3());
}
