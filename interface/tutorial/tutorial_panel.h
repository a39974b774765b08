#pragma once
// The tutorial window: the movable framed box that shows the running
// lesson's current step, plays its voice once, offers Minimise, Restore,
// Next and Complete, and hands every tick's input, drawing and per-frame
// work to the running lesson's four handlers. Because the window is asked
// for input before most panels and the views, a lesson's detect handler
// decides for the whole screen which input reaches the game at its step.
//
// The shared services the lessons use (arrows at a rectangle, the input
// every lesson lets through, pointers into the interior panel's lists) live
// here too; the lessons' handlers are in tutorial_lessons_*.cpp.
#include "engine/base/types.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class CookContest;
class TextureBase;
struct TutorialStep;

class TutorialPanel : public Frame2D {
public:
    // Pass bits of `disp`.
    static constexpr i32 kPassPictures = 1, kPassLines = 2, kPassText = 4;
    static constexpr u16 kKeyEnter = 13;
    static constexpr i32 kArrowSize = 24;
    static constexpr i32 kArrowPhases = 10;
    static constexpr u32 kArrowStepMs = 50;
    static constexpr u32 kReleaseAfterMs = 10000;
    // Button entry codes, which also pick their faces.
    enum ButtonCode : i16 { MINIMISE = 0, RESTORE = 1, NEXT = 2, COMPLETE = 3 };

    TutorialPanel() = default;
    ~TutorialPanel() override = default;
    TutorialPanel(const TutorialPanel&) = delete;
    TutorialPanel& operator=(const TutorialPanel&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 already_used) override;
    bool disp(i32 pass) override;
    void process();

    void show();
    void reset();
    // The flag is kept for the callers' sake and ignored.
    void set_rect(i32 x, i32 y, i32 w, i32 h, u8 flag = 0);
    void minimise();
    void restore();
    void draw_frame(i32 pass);
    static bool draw_button(Button2D* button, i32 pass);

    // ---- services shared by the lessons' handlers ----------------------------------------------------------
    // Four animated arrows at the corners of the rectangle.
    void draw_arrows(i32 x1, i32 y1, i32 x2, i32 y2);
    void draw_arrows_at(const Button2D& button);
    // Arrows from the top-left of one control to the bottom-right of another.
    void draw_arrows_span(const Button2D& first, const Button2D& last);
    // True when the input falls on a control every lesson leaves usable at its step.
    bool passes_input();
    void point_at_category(i32 category_code, i32 item_code);
    void point_at_catalogue_entry(i32 category_code, i32 item_code, i32 item_type, i32 item_info);
    bool selected_room_has_type(i32 room_type);
    // Next hidden or shown for this frame; pressed by a click or by `key` (0: only a click).
    void hide_next();
    void show_next();
    bool next_pressed(u16 key = kKeyEnter);
    // The lessons' own services (defined with their handlers).
    i32 count_table_sets();
    i32 press_on_room_of_type(i32 room_type);
    CookContest* current_contest();

    // ---- the lessons' handlers --------------------------------------------------------------------------------
    // detect: 1 takes the input, 0 lets it through; disp_before and
    // disp_after: 0 without a current step record; process: not used.
    i32 lesson1_detect();
    i32 lesson1_disp_before(i32 pass);
    i32 lesson1_disp_after(i32 pass);
    i32 lesson1_process();
    i32 lesson2_detect();
    i32 lesson2_disp_before(i32 pass);
    i32 lesson2_disp_after(i32 pass);
    i32 lesson2_process();
    i32 lesson3_detect();
    i32 lesson3_disp_before(i32 pass);
    i32 lesson3_disp_after(i32 pass);
    i32 lesson3_process();
    i32 lesson4_detect();
    i32 lesson4_disp_before(i32 pass);
    i32 lesson4_disp_after(i32 pass);
    i32 lesson4_process();
    i32 lesson5_detect();
    i32 lesson5_disp_before(i32 pass);
    i32 lesson5_disp_after(i32 pass);
    i32 lesson5_process();
    i32 lesson6_detect();
    i32 lesson6_disp_before(i32 pass);
    i32 lesson6_disp_after(i32 pass);
    i32 lesson6_process();
    i32 lesson7_detect();
    i32 lesson7_disp_before(i32 pass);
    i32 lesson7_disp_after(i32 pass);
    i32 lesson7_process();
    i32 lesson8_detect();
    i32 lesson8_disp_before(i32 pass);
    i32 lesson8_disp_after(i32 pass);
    i32 lesson8_process();
    i32 lesson9_detect();
    i32 lesson9_disp_before(i32 pass);
    i32 lesson9_disp_after(i32 pass);
    i32 lesson9_process();
    i32 lesson10_detect();
    i32 lesson10_disp_before(i32 pass);
    i32 lesson10_disp_after(i32 pass);
    i32 lesson10_process();
    i32 lesson11_detect();
    i32 lesson11_disp_before(i32 pass);
    i32 lesson11_disp_after(i32 pass);
    i32 lesson11_process();
    i32 lesson12_detect();
    i32 lesson12_disp_before(i32 pass);
    i32 lesson12_disp_after(i32 pass);
    i32 lesson12_process();

    // One lesson's four handlers; `handlers_of` picks them by lesson number.
    struct LessonHandlers {
        i32 (TutorialPanel::*detect)();
        i32 (TutorialPanel::*disp_before)(i32 pass);
        i32 (TutorialPanel::*disp_after)(i32 pass);
        i32 (TutorialPanel::*process)();
    };
    // Null outside lessons 1..12.
    static const LessonHandlers* handlers_of(i32 lesson);

    // ---- state ----------------------------------------------------------------------------------------------------
    TextureBase* frame_texture = nullptr;  // "TUTORIN", taken on first draw
    u32 hide_time = 0;                     // frame time when hidden; 0 nothing to release
    BmpRes* pictures = nullptr;
    Button2D minimise_button, restore_button, next_button, complete_button;
    u8 step_announced = 0;
    u8 minimised = 0;
    i16 drag_anchor[2] = {};
    i8 arrow_phase = 1;
    i16 restore_rect[4] = {};  // x1, y1, x2, y2 before Minimise

    // The lessons' working values (lesson_fields): lessons 1 and 2 are
    // cleared by `reset`, the others by their own steps.
    i16 lesson1_item_count = 0;
    u8 lesson2_over_menu_button = 0;
    u8 lesson2_over_add_button = 0;
    u8 lesson2_over_food_menu_button = 0;
    i16 lesson2_dish_count = 0;
    i16 lesson2_beverage_count = 0;
    u8 lesson2_drop_down_seen = 0;
    u8 lesson2_title_selector_seen = 0;
    u32 lesson3_staff_kinds = 0;  // 1 captain, 2 server, 4 receptionist, 8 kitchen porter
    u8 lesson3_speed = 0;
    u8 lesson3_speed_changed = 0;
    u8 lesson4_table_sets = 0;
    u8 lesson4_recipe_count = 0;
    i16 lesson6_room_count = 0;
    u8 lesson6_restore_pending = 0;

    u8 item_detail_closed = 0;  // the item detail panel closed in its mode 2
    i16 lesson11_chef = 0;      // record number of lesson 11's chef
    u8 minigame_done = 0;       // a contest mini-game ended during the lesson

    // Shared by the panel code rather than held per window.
    static u8 dragging;
    static u32 next_arrow_time;

    // Arrow and frame pictures found once by name.
    BmpHandle arrow_handles[4] = {};
    BmpHandle frame_handles[9] = {};

private:
    void clear_lesson_fields();
    void layout_buttons();
    void announce_step();
};

extern TutorialPanel tutorial_panel;
extern BmpRes tutorial_panel_res;
