/*
 * Shows the registration for a cooking contest and turns the player's clicks into calls on the
 * shared contest_registration, which holds the step, the selection, the team and any refusal. open
 * starts a registration at the information step; joining leads to the team step, where candidates
 * are browsed, added or dropped before the contest is entered. detect and disp choose their branch
 * from the registration's current step, and both hold the team step back until the contest's
 * run_step has arrived. A refusal takes over the input until it is confirmed, after which the
 * panel leaves. Textures are loaded by the first drawing that needs them and released by process
 * some time after close.
 */
#include "interface/contest/cook_cont_reg_panel.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/font.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/placeview/place_view.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_chef.h"
#include "game/tutorial/tutorial.h"
#include "game/res/table_hooks.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_help2.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kEscape = 27;
// The value of sys.game_mode while the place view is shown; joining switches to it and leave steps
// out of it.
constexpr i32 kPlaceMode = 4;
// The lesson that teaches the cooking contest.
constexpr i16 kContestLesson = 5;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Texts take the colour they are given.
constexpr DrawModes kTint = {2, 0, 0};
// Refusal texts are measured at 340 wide but drawn a little wider, 360 for the heading and 345 for
// the lines, so they shouldn't need more lines than were measured.
constexpr i32 kRefusalWidth = 400, kRefusalText = 340;
constexpr const char* kTexture = "CCStep1";
// The close-up's skill table, recipe list and scroll bar share the cooking
// stage's pictures.
constexpr const char* kCloseUpTexture = "CCCookS";
// The team slots' small faces.
constexpr const char* kFaceTexture = "CFACES";

ContestRegistration& reg() { return contest_registration; }

// The panel's buttons, from its top left corner. The picture buttons show
// their faces; the four text buttons (no faces) are drawn by the panel over
// a box of their options' width and height, their kind in their id. What a
// click does depends on the registration's step, so the panel reads every
// button itself, in its step's order.
enum RegButton : u8 { CLOSE, OK, RIGHT_ARROW, LEFT_ARROW, JOIN, FORGET, DROP, ENTER };
constexpr ButtonOptions kTextButton = {.width = 120, .height = 25};
constexpr ButtonOptions kHiddenTextButton = {.visible = 0, .width = 120, .height = 25};
// The rows must stand in the order of RegButton, because init derives the text buttons' ids from
// their index. Forget and drop share one place and join and enter another, so the code that shows
// one of a pair must hide or move its partner.
const PanelButtonRow<CookContRegPanel> kButtons[] = {
    {&CookContRegPanel::close_button, {"closeU", "closeD", "closeO", nullptr}, 608, 1, "CloseInt", nullptr, nullptr},
    {&CookContRegPanel::ok_button, {"OKU", "okD", "OKH", nullptr}, 0, 0, nullptr, nullptr, nullptr, {.visible = 0}},
    {&CookContRegPanel::right_arrow, {"ArRiUn", "ArRISe", "ArRiH", nullptr}, 203, 316, nullptr, nullptr, nullptr},
    {&CookContRegPanel::left_arrow, {"ArLeUn", "ArLeSe", "ArLeH", nullptr}, 139, 316, nullptr, nullptr, nullptr},
    {&CookContRegPanel::join_button, {}, 488, 360, "CCS1Join", nullptr, nullptr, kTextButton},
    {&CookContRegPanel::forget_button, {}, 360, 360, "CCS1Forg", nullptr, nullptr, kTextButton},
    {&CookContRegPanel::drop_button, {}, 360, 360, "CCS2DRO1", nullptr, nullptr, kHiddenTextButton},
    {&CookContRegPanel::enter_button, {}, 488, 360, "CCS2ENT1", nullptr, nullptr, kHiddenTextButton},
};
// draw_action_button casts the id back to a Kind; a row moved out of order would give a button
// another one's label and face.
static_assert(ENTER - JOIN == CookContRegPanel::KIND_ENTER && FORGET - JOIN == CookContRegPanel::KIND_FORGET &&
                  DROP - JOIN == CookContRegPanel::KIND_DROP,
              "the text buttons stand in the order of their kinds");

// right and bottom name the last column and row to fill: the top edge ends at X + 591 where the
// corner begins at X + 592. Pieces that aren't stretched leave them at -1.
void put(i32 x, i32 y, const char* name, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, &cook_cont_step1_res, {.right = i16(right), .bottom = i16(bottom)});
}

// A box of nine pieces named base + TL, t1p, TR, l1p, 1pi, r1p, BL, b1p, BR
// (corners `c` wide, top and bottom rows `ch` high).
void nine_box(i32 x1, i32 y1, i32 x2, i32 y2, const char* base, i32 c, i32 ch) {
    // The base name and the piece's suffix together must fit in 15 characters, or the picture's
    // name is cut.
    char n[16];
    const auto p = [&](const char* part, i32 x, i32 y, i32 r, i32 b) {
        std::snprintf(n, sizeof n, "%s%s", base, part);
        put(x, y, n, r, b);
    };
    // Edges are inclusive, so neighbouring pieces meet without gap or overlap. From x1 = 0 to x2 =
    // 119 with c = 8, the left corner starts at 0, the middle fills 8 to 111 and the right corner
    // starts at 112.
    p("TL", x1, y1, -1, -1);
    p("t1p", x1 + c, y1, x2 - c, -1);
    p("TR", x2 - c + 1, y1, -1, -1);
    p("l1p", x1, y1 + ch, -1, y2 - ch);
    p("1pi", x1 + c, y1 + ch, x2 - c, y2 - ch);
    p("r1p", x2 - c + 1, y1 + ch, -1, y2 - ch);
    p("BL", x1, y2 - ch + 1, -1, -1);
    p("b1p", x1 + c, y2 - ch + 1, x2 - c, -1);
    p("BR", x2 - c + 1, y2 - ch + 1, -1, -1);
}

const char* contest_name(const ContestDef* def) {
    // Contest ids count from 1; a missing definition or an id outside the table gives an empty
    // name, so callers can draw the result unchecked.
    const i32 id = def ? def->contest_id : 0;
    return id >= 1 && id <= cook_cont_name_res.count ? cook_cont_name_res.get(id)->name : "";
}

const char* chef_name(const UnitChef* chef) {
    const StaffInfo* s = chef ? staff_res.get(chef->staff_id) : nullptr;
    return s ? s->full_name : "";
}

// The rounds' distinct cuisine classes and ingredients, each named once,
// joined by `separator`; the count of distinct classes.
i32 round_lists(const ContestDef& def, const char* separator, char* classes, size_t class_size, char* ingredients,
                size_t ingredient_size) {
    classes[0] = ingredients[0] = 0;
    // A round adds at most one class, so one place per round is enough as long as round_count
    // stays within kMaxRounds.
    i16 seen_class[ContestDef::kMaxRounds] = {};
    i32 class_count = 0;
    i16 seen_ingredient[256] = {};
    i32 ingredient_count = 0;
    const size_t cut = std::strlen(separator);
    for (i32 r = 1; r <= def.round_count; ++r) {
        const ContestRound& round = *def.get_round(r);
        const CuisineClass* cls = recipe_res.get_cuisine_class(round.cuisine_class);
        bool known = false;
        for (i32 k = 0; k < class_count; ++k) known |= seen_class[k] == round.cuisine_class;
        // A class without a table entry is neither named nor counted, so the returned count covers
        // just the classes that the list tries to name.
        if (cls && !known) {
            seen_class[class_count++] = round.cuisine_class;
            const size_t n = std::strlen(classes);
            std::snprintf(classes + n, class_size - n, "%s%s", cls->name, separator);
        }
        // The bound of 256 keeps seen_ingredient from overflowing; ingredients beyond it are left
        // out of the list.
        for (i32 i = 0; i < round.ingredient_count && ingredient_count < 256; ++i) {
            const IngredInfo* info = ingred_res.get(round.ingredients[i]);
            bool listed = false;
            for (i32 k = 0; k < ingredient_count; ++k) listed |= seen_ingredient[k] == round.ingredients[i];
            if (!info || listed) continue;
            seen_ingredient[ingredient_count++] = round.ingredients[i];
            const size_t n = std::strlen(ingredients);
            std::snprintf(ingredients + n, ingredient_size - n, "%s%s", info->name, separator);
        }
    }
    // Each entry was written with the separator after it, so the last one is cut off: "A, B, "
    // becomes "A, B". An empty list is shorter than the separator and stays as it is.
    for (char* list : {classes, ingredients})
        if (std::strlen(list) >= cut) list[std::strlen(list) - cut] = 0;
    return class_count;
}

}  // namespace

CookContRegPanel::CookContRegPanel() {
    chef_figures.init(i32(sizeof(ChefFigure)), ContestRegistration::kGrowStep, 0);
    recipe_rows.init(i32(sizeof(RecipeRow)), ContestRegistration::kGrowStep, 0);
}

CookContRegPanel::~CookContRegPanel() { Frame2D::close(this); }

i32 CookContRegPanel::x() { return centred_origin(kWidth, kHeight).x; }
i32 CookContRegPanel::y() { return centred_origin(kWidth, kHeight).y; }

bool CookContRegPanel::init() {
    pictures = &cook_cont_step1_res;
    // Null means not loaded; disp loads each texture when it finds it so.
    step_texture = close_up_texture = face_texture = nullptr;
    close_time = 0;
    const i32 X = x(), Y = y();
    left = i16(X);
    top = i16(Y);
    right = i16(X + kWidth - 1);
    bottom = i16(Y + kHeight - 1);
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const PanelButtonRow<CookContRegPanel>& row = kButtons[i];
        // Buttons with pictures are made by the common row helper. Those without get a box of the
        // row's width and height and are painted by draw_action_button.
        if (row.faces[0]) {
            create_row_button(*this, kButtons, i, pictures, {X, Y});
            continue;
        }
        Button2D& b = this->*row.button;
        const i32 x1 = X + row.x, y1 = Y + row.y;
        b.create_custom(i16(x1), i16(y1), i16(x1 + row.options.width), i16(y1 + row.options.height), draw_action_button,
                        row.options);
        b.id = i16(i - JOIN);
        b.set_help_bitmap(row.help);
    }
    forget_button.shortcut = kEscape;
    recipe_slider.create(i16(X + 586), i16(Y + 96), i16(X + 596), i16(Y + 256), kRecipeRowsShown, draw_scroll_bar, 0, 1,
                         0);
    recipe_slider.set_range(1, 1, 1);
    close_up = 0;
    create_view();
    return true;
}

bool CookContRegPanel::deinit() {
    // Clearing the pointers after the release keeps process from releasing the same textures a
    // second time.
    for (TextureBase** t : {&step_texture, &close_up_texture, &face_texture}) {
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    for (const PanelButtonRow<CookContRegPanel>& row : kButtons) (this->*row.button).deinit();
    recipe_slider.deinit();
    release_view();
    pictures = nullptr;
    return true;
}

void CookContRegPanel::open(i32 floor_id, i16 leading_chef) {
    if (!opened) return;
    city_view.close_panels(true, true, false);
    reg().close();
    reg().leading_chef = leading_chef;
    close_up = 0;
    reset_scene();
    // When the registration can't be opened, the panel isn't made visible and the lesson isn't
    // started; whatever was open before has already been closed above.
    if (!reg().open(floor_id)) return;
    // Candidates count from 1 and 0 means none is selected, in which case there is no recipe list
    // to build.
    if (reg().selection >= 1) build_recipe_list(reg().candidate(reg().selection));
    place_chef_actors();
    visible = 1;
    drawn = 0;
    join_button.visible = forget_button.visible = 1;
    drop_button.visible = enter_button.visible = 0;
    // The first campaign teaches its first contest: lesson 5 leads the
    // player through this registration, once, unless a later lesson already ran.
    if (game.game_type == kStarterGameType && game.tutorial_lesson < kContestLesson && tutorial.start(kContestLesson)) {
        game.tutorial_lesson = kContestLesson;
        lesson_window.show();
    }
}

void CookContRegPanel::close() {
    // Starts the delay after which process releases the textures; they stay loaded for now.
    close_time = misc.get_time_ms();
    reg().close();
    clear_actors();
    recipe_rows.clear(false);
    close_up = 0;
    ok_button.visible = 0;
    visible = 0;
    drawn = 0;
}

void CookContRegPanel::process() {
    // Textures outlive the panel by kReleaseMs, so reopening it soon needs no new loading. A
    // visible panel keeps them even if an earlier close_time is still set, and a close_time of 0
    // means no release is pending.
    if (visible || !close_time || misc.get_time_ms() - close_time <= kReleaseMs) return;
    for (TextureBase** t : {&step_texture, &close_up_texture, &face_texture}) {
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    close_time = 0;
}

// Gives the contest up: the registration has to hear of it before close() shuts it, and the place
// view is left if the player had gone there. A successful entry calls close() alone and so remains
// in the place.
void CookContRegPanel::leave() {
    reg().leave();
    if (sys.game_mode == kPlaceMode) place_view.leave_place();
    close();
}

// Brings the buttons in line with the selected candidate, offering drop to a team member and join
// to anyone else. It has to run again after each change of selection or team. The arrows need at
// least two candidates to move between.
void CookContRegPanel::show_step2_buttons() {
    const bool in_team = reg().selection >= 1 && reg().is_in_team(reg().selection);
    drop_button.visible = in_team;
    join_button.visible = !in_team;
    forget_button.visible = 0;
    enter_button.visible = 1;
    left_arrow.visible = right_arrow.visible = reg().candidate_count() >= 2;
}

bool CookContRegPanel::detect(u8) {
    if (!visible || !reg().is_open()) return false;
    // After joining, the contest first has to reach the team's run step; until then clicks pass
    // through here, matching disp, which draws no panel during the same wait.
    if (reg().step == ContestRegistration::STEP_TEAM && reg().contest->run_step != ContestRegistration::kTeamRunStep)
        return false;
    return reg().step == ContestRegistration::STEP_TEAM ? detect_step2() : detect_step1();
}

bool CookContRegPanel::detect_step1() {
    // A pending refusal claims all input, so neither the buttons beneath the box nor other
    // receivers react until OK is pressed.
    if (reg().refusal) {
        if (panel_clicked(ok_button)) {
            ok_button.visible = 0;
            leave();
        }
        return true;
    }
    if (panel_clicked(join_button)) {
        CookContest* contest = reg().contest;
        if (reg().join()) {
            if (city_view.cam_man) city_view.cam_man->progress = 1.0f;
            // Joining from outside the place enters the contest's floor and switches the mode. If
            // the player is already there, neither is repeated and run_step is left alone.
            if (sys.game_mode != kPlaceMode) {
                contest->run_step = 1;
                place_view.enter_floor(contest->floor_id);
                sys.set_game_mode(kPlaceMode, true);
            }
            show_step2_buttons();
        } else {
            // The join was turned down: the OK button becomes clickable, and disp_refusal_box puts
            // it in its place once the registration holds a refusal.
            ok_button.visible = 1;
        }
        return true;
    }
    if (panel_clicked(close_button) || panel_clicked(forget_button)) {
        leave();
        return true;
    }
    // An Escape that no button above has used is still claimed.
    return input_device.event_char == kEscape;
}

bool CookContRegPanel::detect_step2() {
    // The chef view is asked before the buttons and arrows, so a click it claims doesn't reach
    // them.
    if (detect_chef_view()) return true;
    if (panel_clicked(close_button) || input_device.event_char == kEscape) {
        // While a lesson runs, the click or Escape is claimed but the step back isn't made, which
        // keeps the player in the step being taught.
        if (!tutorial.running()) {
            reg().back();
            join_button.visible = forget_button.visible = 1;
            enter_button.visible = drop_button.visible = 0;
        }
        return true;
    }
    if (join_button.visible && panel_clicked(join_button)) {
        reg().add();
        show_step2_buttons();
        return true;
    }
    if (drop_button.visible && panel_clicked(drop_button)) {
        reg().drop();
        // Dropping can take the registration back to the information step, so the buttons are
        // chosen from the step found after the call.
        if (reg().step == ContestRegistration::STEP_INFO) {
            join_button.visible = forget_button.visible = 1;
            enter_button.visible = drop_button.visible = 0;
        } else {
            show_step2_buttons();
        }
        return true;
    }
    if (panel_clicked(enter_button)) {
        // If the entry fails, the panel stays open in the team step.
        if (reg().enter()) close();
        return true;
    }
    const bool next = panel_clicked(left_arrow);
    // The second arrow is tested just when the first wasn't clicked, so one call moves the
    // selection by one at most.
    const bool previous = !next && panel_clicked(right_arrow);
    if (next || previous) {
        if (next)
            reg().select_next();
        else
            reg().select_previous();
        // The panel's view of the selected chef is renewed first, then the buttons, which depend
        // on whether the new candidate is in the team.
        selection_changed();
        show_step2_buttons();
        return true;
    }
    return detect_close_up();
}

// Paints the box and face in pass 1 and the label in pass 4, taking the button's kind from its id.
bool CookContRegPanel::draw_action_button(Button2D* button, i32 pass) {
    const Kind kind = Kind(button->id);
    const i32 x1 = button->draw_rect[0], y1 = button->draw_rect[1], x2 = button->draw_rect[2],
              y2 = button->draw_rect[3];
    const bool over = input_device.is_mouse_in_area(x1, y1, x2, y2) != 0;
    if (pass == 1) {
        nine_box(x1, y1, x2, y2, "inbox", 8, 8);
        char face[16];
        // The picture's name is the action plus a state letter, so a confirming button under the
        // mouse uses "confirmH". Being pressed takes precedence over the mouse being over it.
        std::snprintf(face, sizeof face, "%s%s", kind == KIND_JOIN || kind == KIND_ENTER ? "confirm" : "cancel",
                      button->down ? "D"
                      : over       ? "H"
                                   : "U");
        put(x1 + 98, y1 + 6, face);
    } else if (pass == 4) {
        const char* label = kind == KIND_JOIN             ? t_ckcont_ccstep1_5()
                            : kind == KIND_FORGET         ? t_ckcont_ccstep1_6()
                            : kind == KIND_ENTER          ? t_ckcont_ccstep1_25()
                            : reg().candidate_count() > 1 ? t_ckcont_ccstep1_28()
                                                          : t_ckcont_ccstep1_6();
        const i32 top = y1 + (over ? 7 : 6);
        font_verdana_12.center_text(x1 + 3, top, x1 + 93, top + font_verdana_12.line_height, label, kWhite, 0, kTint,
                                    {});
    }
    return true;
}

bool CookContRegPanel::disp(i32 pass) {
    if (!reg().is_open()) return false;
    // Loaded on the first drawing after opening, in whichever pass comes first; later passes find
    // the pointer set.
    if (!step_texture) step_texture = texture_manager.load(kTexture, kTextureKind, false, false);
    // The team step's two textures are requested before the wait below, so loading can take place
    // while the contest is still on its way to the team's run step.
    if (reg().step == ContestRegistration::STEP_TEAM && !close_up_texture)
        close_up_texture = texture_manager.load(kCloseUpTexture, kTextureKind, false, false);
    if (reg().step == ContestRegistration::STEP_TEAM && !face_texture)
        face_texture = texture_manager.load(kFaceTexture, kTextureKind, false, false);
    if (reg().step == ContestRegistration::STEP_TEAM && reg().contest->run_step != ContestRegistration::kTeamRunStep)
        return true;
    const i32 X = x(), Y = y();
    if (pass == 1) {
        // The frame's corners take 40 at the left and top, and the right and bottom pieces begin
        // at 592 and 368; the stretched pieces end one pixel before them.
        put(X, Y, "bf_tl");
        put(X + 592, Y, "bf_tr");
        put(X, Y + 368, "bf_bl");
        put(X + 592, Y + 368, "bf_br");
        put(X + 40, Y, "bf_t1p", X + 591);
        put(X + 40, Y + 368, "bf_b1p", X + 591);
        put(X, Y + 40, "bf_l1p", -1, Y + 367);
        put(X + 592, Y + 40, "bf_r1p", -1, Y + 367);
        put(X + 40, Y + 40, "bf_c1p", X + 591, Y + 367);
        nine_box(X + 120, Y + 48, X + 607, Y + 351, "inbox", 8, 8);
    }
    if (pass == 4)
        font_futura_12_bold_outline.center_text(X + 20, Y + 15, X + 602, Y + 39, contest_name(reg().definition), kWhite,
                                                0, kTint, {});
    close_button.disp(pass);
    // Derived from the step at each drawing, which overrides whatever the click handlers have set.
    forget_button.visible = reg().step == ContestRegistration::STEP_INFO;
    forget_button.disp(pass);
    if (reg().step == ContestRegistration::STEP_TEAM)
        disp_step2(pass);
    else
        disp_step1(pass);
    return true;
}

void CookContRegPanel::disp_step1(i32 pass) {
    const ContestDef* def = reg().definition;
    const i32 X = x(), Y = y();
    if (pass == 1) {
        nine_box(X + 128, Y + 56, X + 599, Y + 159, "infob", 8, 16);
        nine_box(X + 128, Y + 168, X + 599, Y + 271, "infob", 8, 16);
        nine_box(X + 128, Y + 296, X + 599, Y + 351, "infob", 8, 16);
    }
    if (pass == 2) canvas.draw_line(i16(X + 128), i16(Y + 280), i16(X + 600), i16(Y + 280), kWhite, kWhite);
    // The left column and the line under the boxes stand on the dark frame: white.
    if (pass == 4 && def) {
        Font2D& regular = font_verdana_12;
        Font2D& bold = font_verdana_12_bold;
        const i32 row = regular.line_height + 2;
        bold.put_text(X + 16, Y + 308, t_ckcont_ccstep1_8(), kWhite, -1, 0, kTint, {});
        City* city = city_view.current_city();
        // Without a current city the record is 0, which lies outside the table and gives an empty
        // title.
        const i32 record = city ? city->city_record : 0;
        const char* title = record >= 1 && record <= city_res.count ? city_res.get(record)->title : "";
        regular.put_text(X + 16, Y + 322, title, kWhite, X + 118, 0, kTint, {});
        bold.put_text(X + 16, Y + 337, t_ckcont_ccstep1_9(), kWhite, -1, 0, kTint, {});
        if (const ContestPrize* first = def->get_prize(1))
            regular.put_text(X + 16, Y + 352, misc.format_float(first->cash, 2), kWhite, X + 118, 0, kTint, {});
        regular.put_text_right(X + 350, Y + 366, t_ckcont_ccstep1_19(), kWhite, 0, kTint, {});

        bold.center_text(X + 130, Y + 56, X + 598, Y + 71, t_ckcont_ccstep1_10(), kBlack, 0, kTint, {});
        i32 y = Y + 72;
        // Writes a label ending at X + 278 and its value from X + 283, then moves down a row. As y
        // advances only when a line is written, a line left out leaves no gap.
        const auto line = [&](const char* label, const char* value) {
            regular.put_text_right(X + 278, y, label, kBlack, 0, kTint, {});
            bold.put_text(X + 283, y, value, kBlack, X + 596, 0, kTint, {});
            y += row;
        };
        char text[256];
        // Copied because the next text accessor, called for the label, may reuse the same buffer.
        std::snprintf(text, sizeof text, "%s", t_ckcont_ccstep1_1(def->max_team_size));
        line(t_ckcont_ccstep1_11(), text);
        std::snprintf(text, sizeof text, "%s", t_ckcont_ccstep1_2(def->round_count));
        line(t_ckcont_ccstep1_12(), text);
        char classes[256], ingredients[512];
        // The cuisine class is shown just when the rounds name a single one between them; with
        // several, or none, the line is left out.
        if (round_lists(*def, ", ", classes, sizeof classes, ingredients, sizeof ingredients) == 1)
            line(t_ckcont_ccstep1_13(), classes);
        if (ingredients[0]) line(t_ckcont_ccstep1_14(), ingredients);

        bold.center_text(X + 130, Y + 168, X + 598, Y + 183, t_ckcont_ccstep1_20(), kBlack, 0, kTint, {});
        y = Y + 184;
        for (i32 r = 1; r <= def->round_count; ++r) {
            const ContestRound& round = *def->get_round(r);
            regular.put_text_right(X + 278, y, t_ckcont_ccstep1_16(i16(r)), kBlack, 0, kTint, {});
            const RecipeInfo* recipe = recipe_res.get_recipe(round.recipe);
            char dish[256];
            // A round with a fixed recipe shows its name. One with neither class nor type shows a
            // general text, and the rest are put together from a lead-in, the class if there is
            // one, and the type or a text standing in for it.
            if (recipe) {
                std::snprintf(dish, sizeof dish, "%s", recipe->name);
                // With a refusal pending, the dish gets no help area, as the refusal box lies over
                // the panel.
                if (!reg().refusal)
                    help_system.set_custom_help(X + 283, y, X + 598, y + row, t_help2_ccstep1_1(), recipe->name);
            } else if (!round.cuisine_class && !round.cuisine_type) {
                std::snprintf(dish, sizeof dish, "%s", t_ckcont_ccstep1_34());
            } else {
                const CuisineClass* cls = recipe_res.get_cuisine_class(round.cuisine_class);
                const CuisineType* type = recipe_res.get_cuisine_type(round.cuisine_type);
                std::snprintf(dish, sizeof dish, "%s%s%s %s", t_ckcont_ccstep1_32(), cls ? " " : "",
                              cls ? cls->name : "", type ? type->name : t_ckcont_ccstep1_33());
            }
            bold.put_paragraph(X + 283, y, X + 598, y + row, dish, kBlack, {.modes = kTint});
            y += row;
        }
        bold.center_text(X + 130, Y + 296, X + 598, Y + 311, t_ckcont_ccstep1_18(), kBlack, 0, kTint, {});
        regular.center_paragraph(X + 130, Y + 312, X + 598, Y + 342, t_ckcont_ccstep1_3(def->reg_fee), kBlack,
                                 {.modes = kTint});
    }
    // Both steps use this one button, and disp_step2 moves it to where drop stands; without this
    // move it would still be there after stepping back from the team.
    join_button.move(i16(X + 488), i16(Y + 360), i16(X + 608), i16(Y + 385), 0);
    join_button.set_help_bitmap("CCS1Join");
    join_button.disp(pass);
}

void CookContRegPanel::disp_step2(i32 pass) {
    const ContestDef* def = reg().definition;
    const i32 X = x(), Y = y();
    const i32 count = reg().candidate_count();
    // The left column and the status line stand on the dark frame: white.
    if (pass == 4 && def) {
        font_verdana_12_bold.put_text(X + 16, Y + 48, t_ckcont_ccstep1_10(), kWhite, -1, 0, kTint, {});
        font_verdana_10.put_text(X + 16, Y + 69, t_ckcont_ccstep1_11(), kWhite, -1, 0, kTint, {});
        font_verdana_10_bold.put_text(X + 16, Y + 82, t_ckcont_ccstep1_1(def->max_team_size), kWhite, -1, 0, kTint, {});
        font_verdana_10.put_text(X + 16, Y + 108, t_ckcont_ccstep1_12(), kWhite, -1, 0, kTint, {});
        font_verdana_10_bold.put_text(X + 16, Y + 122, t_ckcont_ccstep1_2(def->round_count), kWhite, -1, 0, kTint, {});
        if (count > 1)
            font_verdana12_bold_outline.put_paragraph(X + 128, Y + 50, X + 598, Y + 85, t_ckcont_ccstep1_22(), kWhite,
                                                      {.modes = kTint});
        // The selected chef's standing with the team.
        if (reg().selection >= 1) {
            const UnitChef* chef = reg().candidate_chef(reg().selection);
            const char* name = chef_name(chef);
            // A chef that can't be found is treated like result 2. Result 0 has its own text and
            // other results share the last one.
            const i32 check = chef ? reg().contest->check_chef(chef->id) : 2;
            const char* status = nullptr;
            // With a single candidate, team membership and reservation aren't looked at. Otherwise
            // a reservation outranks membership, and the result of check_chef decides only when
            // neither applies.
            if (count == 1) {
                status = check == 2 ? t_ckcont_ccstep1_31(name) : t_ckcont_ccstep1_35(name);
            } else if (reg().is_reserved(reg().candidate(reg().selection))) {
                status = t_ckcont_ccstep1_45(name);
            } else if (reg().is_in_team(reg().selection)) {
                status = t_ckcont_ccstep1_26(name);
            } else {
                status = check == 0   ? t_ckcont_ccstep1_27()
                         : check == 2 ? t_ckcont_ccstep1_31(name)
                                      : t_ckcont_ccstep1_23(name);
            }
            font_verdana_12.center_paragraph(X + 10, Y + 350, X + 350, Y + 392, status, kWhite, {.modes = kTint});
        }
    }
    // Enter occupies the right-hand place in this step, so join goes to the place of drop;
    // show_step2_buttons shows one of the two at a time.
    join_button.move(i16(X + 360), i16(Y + 360), i16(X + 480), i16(Y + 385), 0);
    join_button.set_help_bitmap("CCS2JOIN");
    // Drop and enter have a second help picture for a team of more than one chef.
    const bool several = reg().contest && reg().contest->team_list.count > 1;
    drop_button.set_help_bitmap(several ? "CCS2DRO2" : "CCS2DRO1");
    enter_button.set_help_bitmap(several ? "CCS2ENT2" : "CCS2ENT1");
    help_system.set_help(X + kChefX1, Y + kChefY1, X + kChefX2, Y + kChefY2, "CCS2ViCh");
    // The team slots, the arrows and the other buttons lie over the chef
    // view: the place view draws them after it.
    join_button.disp(pass);
}

void CookContRegPanel::disp_refusal_box(i32 pass) {
    if (!visible || !reg().refusal) return;
    RefusalTexts texts;
    // The texts and the box's size are worked out again in each pass, so pictures and writing
    // agree without anything being stored between passes.
    reg().refusal_texts(&texts);
    Font2D& font = font_verdana_12;
    const auto height = [&](const char* text) {
        i32 lines = 0, first = 0;
        font.measure_lines(0, 0, kRefusalText, 10000, text, 0, &lines, &first, {});
        // An empty text takes no room, whatever line count the measuring returns.
        return text[0] ? lines * font.line_height : 0;
    };
    i32 content = height(texts.heading);
    for (i32 i = 0; i < texts.line_count; ++i) content += height(texts.lines[i]);
    // The extra 80 are 20 above the text and 60 below it, of which the lowest 50 hold the button
    // strip. A content height of 60 gives a box of 140, with text from T + 20 to T + 80 and the
    // strip from T + 91.
    const PanelOrigin box = centred_origin(kRefusalWidth, content + 80);
    const i32 L = box.x, T = box.y;
    const i32 R = L + kRefusalWidth, B = T + content + 80;
    if (pass == 1) {
        canvas.put_box(i16(L), i16(T), i16(R), i16(B - 50), "top", &cook_cont_step1_res, kWhite, {}, 0);
        put(L, B - 49, "panel_10", -1, B - 24);
        put(L + 16, B - 49, "panel_11", R - 24, B - 24);
        put(R - 23, B - 49, "panel_12", -1, B - 24);
        put(L, B - 24, "panel_13");
        put(L + 16, B - 24, "panel_14", R - 24);
        put(R - 23, B - 24, "panel_15");
    }
    if (pass == 4)
        font.put_paragraph(L + 20, T + 20, R - 20, T + 20 + height(texts.heading), texts.heading, kBlack,
                           {.modes = kTint});
    // Advanced in every pass, not just when something is drawn, so that the marks of pass 1 and
    // the texts of pass 4 meet on the same rows.
    i32 line = T + 20 + height(texts.heading);
    for (i32 i = 0; i < texts.line_count; ++i) {
        const i32 h = height(texts.lines[i]);
        if (pass == 1) put(L + 20, line + 3, "light_y");
        if (pass == 4) font.put_paragraph(L + 35, line, R - 20, line + h, texts.lines[i], kBlack, {.modes = kTint});
        line += h;
    }
    // The button is created at the panel's origin; its real place depends on the height of the
    // texts and so is set here before it is drawn.
    ok_button.move(i16(R - 45), i16(B - 45), -1, -1, 0);
    ok_button.disp(pass);
}
