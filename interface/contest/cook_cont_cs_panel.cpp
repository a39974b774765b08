/*
 * Runs the stage of a cooking contest, from choosing a dish and a chef to cooking and judging.
 * init() creates the buttons, slider and preview, and show() then fills the lists for the current
 * contest. After that process() advances time, detect() passes a click to the first control that
 * takes it, and disp() picks the page to draw from the unit selected in place_view. The chosen
 * chef, recipe and ingredients live in the contest, not in the panel. hide() empties the lists
 * again but leaves the textures to process(), which releases them after a delay.
 */
#include "interface/customers/chef_choice_panel.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/chef_assignment_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/cityview/cam_man.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/unit.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_new.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr const char* kTexture = "CCCookS";
// The members' small faces and the chef pages' portraits.
constexpr const char* kChefTextureNames[CookContCSPanel::kChefTextures] = {"CFACES", "CHEFPORT"};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kLeft = 0;
// With a dish chosen the left-hand tabs start at 284, otherwise at 204; the ingredients tab lies
// 52 lower, so at 336 or 256.
constexpr i32 kNoneChosenY = 204, kChosenY = 284, kIngredientsDy = 52;
constexpr float kTurnPerMs = 1.0f / 7000.0f;
constexpr float kPreviewPitch = 0.7853982f, kPreviewDistance = 18.0f, kPreviewTarget = -1.2f;
// The overview the stage returns to when a click lands on nothing.
constexpr CameraParams kOverview = {0, {1410.07f, 1436.85f, 123.15f}, -3.13965f, 0.1912f, 0, 880.26f, 1.0f, 1.0f};

i32 W() { return current_display_mode.width; }
i32 H() { return current_display_mode.height; }

// The stage's buttons, placed by the layout. The picture buttons show their
// faces; the others (no faces) draw themselves. What a click does depends on
// the contest's phase and on the lists open, so the panel reads every button
// itself, in its own order.
const PanelButtonRow<CookContCSPanel> kButtons[] = {
    {&CookContCSPanel::go_button, {}, 0, 0, nullptr, nullptr, nullptr},
    {&CookContCSPanel::quit_button, {}, 0, 0, "CCQuit", nullptr, nullptr},
    {&CookContCSPanel::recipe_tab, {}, 0, 0, "CCRecipe", nullptr, nullptr},
    {&CookContCSPanel::ingredients_tab, {}, 0, 0, nullptr, nullptr, nullptr},
    {&CookContCSPanel::prev_recipe_button, {"ArLeUp", "ArLeDn", "ArLeHl", nullptr}, 0, 0, "ccScLeft", nullptr, nullptr},
    {&CookContCSPanel::next_recipe_button, {"ArRiUp", "ArRiDn", "ArRiHl", nullptr}, 0, 0, "ccScRigh", nullptr, nullptr},
    {&CookContCSPanel::mini_game_button,
     {"minig_up", "minig_dn", "minig_hl", "minig_ds"},
     0,
     0,
     nullptr,
     nullptr,
     nullptr},
    {&CookContCSPanel::ok_button, {"OKU", "okD", "OKH", nullptr}, 0, 0, nullptr, nullptr, nullptr},
    {&CookContCSPanel::cancel_button, {"cancelU", "cancelD", "cancelH", nullptr}, 0, 0, nullptr, nullptr, nullptr},
};

// The drawing of a button without faces.
ButtonDrawFn drawing_of(Button2D CookContCSPanel::*button) {
    // Only buttons without faces come here. Any that is neither go nor quit gets the tab drawing,
    // so a new one with a look of its own needs a line here.
    if (button == &CookContCSPanel::go_button) return CookContCSPanel::draw_go_button;
    if (button == &CookContCSPanel::quit_button) return CookContCSPanel::draw_quit_button;
    return CookContCSPanel::draw_tab_button;
}

bool inside(const Button2D& b) {
    // The visibility test keeps a hidden button from reacting to the cursor or blocking the hall
    // under it.
    return b.visible && input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]);
}

void put(i32 x, i32 y, const char* name, const ImageOptions& o = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &cook_cont_cs_res, o);
}

// Answers null for a unit that is gone as well as for one that is no contestant, so callers test a
// single pointer.
UnitPlayer* contestant_of(i32 unit) {
    Unit* u = unit_array.get(unit);
    return u ? u->as_player() : nullptr;
}

}  // namespace

CookContCSPanel::CookContCSPanel() {
    // Two lists hold pointers to objects the panel owns, the third plain 16-bit ids. Clearing a
    // pointer list therefore doesn't free its objects; the free_ methods do that first.
    chef_buttons.init(i32(sizeof(Button2D*)), kListGrow, 0);
    skill_rows.init(i32(sizeof(ContestSkillRow*)), kListGrow, 0);
    recipe_ids.init(i32(sizeof(i16)), kListGrow, 0);
}

CookContCSPanel::~CookContCSPanel() {
    Frame2D::close(this);
    free_chef_buttons();
    free_skill_rows();
    chef_buttons.release();
    skill_rows.release();
    recipe_ids.release();
}

// Looked up through the place on view at each call, so it is null when that place holds no contest
// or there is no place. Callers have to test for that.
CookContest* CookContCSPanel::current_contest() {
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

ContestDef* CookContCSPanel::current_definition() {
    CookContest* contest = current_contest();
    return contest ? contest->get_definition() : nullptr;
}

i16 CookContCSPanel::recipe_id(i32 i) const {
    return i >= 1 && i <= recipe_ids.count ? *static_cast<const i16*>(recipe_ids.get(i)) : 0;
}

void CookContCSPanel::release_textures() {
    for (TextureBase** t : {&stage_texture, &chef_textures[0], &chef_textures[1]}) {
        // Cleared to null so that disp() loads the texture again when the stage is next drawn.
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
}

bool CookContCSPanel::init() {
    stage_set = &cook_cont_cs_res;
    stage_texture = nullptr;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        // A row with faces becomes a picture button; the others get a drawing function and a 1 by
        // 1 rectangle, which move() replaces later.
        const PanelButtonRow<CookContCSPanel>& row = kButtons[i];
        if (row.faces[0]) {
            create_row_button(*this, kButtons, i, stage_set, {0, 0});
            continue;
        }
        Button2D& b = this->*row.button;
        b.create_custom(0, 0, 1, 1, drawing_of(row.button), row.options);
        if (row.help) b.set_help_bitmap(row.help);
    }
    ingredients_tab.set_help_text(t_new_cccksin_1(), t_new_cccksin_2());
    skill_slider.create(0, 0, 1, 1, kPageRows, draw_slider, 0, 1, 0);
    skill_slider.set_range(1, 1, 1);
    ok_button.visible = cancel_button.visible = 0;
    hide_time = 0;
    cook_progress = 0;
    free_chef_buttons();
    const i32 w = W(), h = H();
    go_button.move(i16((w - 103) / 2), i16(h - 60), i16((w - 103) / 2 + 105), i16(h - 20), 0);
    quit_button.move(i16(w - 50), i16(h - 20), i16(w - 1), i16(h - 1), 0);
    // The list's real top depends on the height of the cuisine table, so 0 serves until
    // disp_dish_page() has worked it out.
    place_controls(0);
    preview.create();
    preview.set_rect(10, 65, 150, 155);
    CameraParams camera;
    camera.init();
    camera.target.z = kPreviewTarget;
    camera.pitch = kPreviewPitch;
    camera.distance = kPreviewDistance;
    preview.view->set_camera(&camera);
    return true;
}

bool CookContCSPanel::deinit() {
    clear_preview();
    preview.free();
    free_skill_rows();
    recipe_ids.clear(false);
    release_textures();
    stage_set = nullptr;
    for (const PanelButtonRow<CookContCSPanel>& row : kButtons) (this->*row.button).deinit();
    skill_slider.deinit();
    free_chef_buttons();
    return true;
}

void CookContCSPanel::free_chef_buttons() {
    for (i32 i = 1; i <= chef_buttons.count; ++i) {
        Button2D* b = *static_cast<Button2D**>(chef_buttons.get(i));
        // Each button is shut down and then deleted; the list is emptied last, because the loop
        // reads the pointers from it.
        b->deinit();
        mem_delete(b);
    }
    chef_buttons.clear(false);
}

void CookContCSPanel::free_skill_rows() {
    for (i32 i = 1; i <= skill_rows.count; ++i) mem_delete(*static_cast<ContestSkillRow**>(skill_rows.get(i)));
    skill_rows.clear(false);
}

ContestSkillRow* CookContCSPanel::skill_row(i32 i) const {
    return i >= 1 && i <= skill_rows.count ? *static_cast<ContestSkillRow**>(skill_rows.get(i)) : nullptr;
}

// The controls that follow the skill list's top L: slider, mini-game
// button and chef buttons.
void CookContCSPanel::place_controls(i32 list_top) {
    skill_list_top = i16(list_top);
    const i32 w = W(), L = list_top;
    skill_slider.move(i16(w - 20), i16(L + 14), i16(w - 10), i16(L + 174));
    mini_game_button.move(i16(w - 45), i16(L + 198), -1, -1, 0);
    const i32 n = chef_buttons.count;
    for (i32 k = 1; k <= n; ++k) {
        // The buttons are lined up against the right edge, 40 pixels apart, the last member
        // outermost: at width 800 three of them start at 680, 720 and 760.
        const i32 x = w - 40 * (n - k + 1);
        (*static_cast<Button2D**>(chef_buttons.get(k)))->move(i16(x), i16(L + 198), i16(x + 31), i16(L + 229), 0);
    }
}

// ---- showing and hiding -----------------------------------------------------------------------------

void CookContCSPanel::show() {
    CookContest* contest = current_contest();
    visible = 1;
    drawn = 0;
    if (contest) contest->mini_game_points = 0;
    // 0 is no game's number, so the first draw can't count as a repeat.
    last_mini_game = 0;
    dialog_mode = DIALOG_NONE;
    ok_button.visible = cancel_button.visible = 0;
    recipe_list_open = chef_panel_open = false;
    free_chef_buttons();
    const i32 members = contest ? contest->team_list.count : 0;
    for (i32 m = 1; m <= members; ++m) {
        Button2D* b = mem_new<Button2D>();
        b->create_custom(0, 0, 31, 31, draw_chef_button, {});
        b->set_help_bitmap("CCIngred");
        // The first member's button starts pressed, matching chosen_chef = 1 below; the two must
        // agree.
        b->down = m == 1;
        chef_buttons.append(&b);
    }
    // Called with the top unchanged: the new buttons have no place until the layout has run for
    // their number.
    place_controls(skill_list_top);
    // Without a contest the panel is left visible but empty; disp() draws nothing and detect()
    // answers false.
    if (!contest) return;
    contest->chosen_chef = 1;
    UnitChef* first = contest->team_member(1);
    select_chef(first ? first->id : 0);
    // build_recipe_list() only appends, so the ids of an earlier showing have to go first.
    recipe_ids.clear(false);
    build_recipe_list();
    // No recipe of the list is current yet: the next arrow leads to entry 1 and the previous arrow
    // to the last.
    recipe_cursor = 0;
    setup_preview_lights();
    if (recipe_array.get(contest->chosen_recipe)) show_dish(contest->chosen_recipe);
}

void CookContCSPanel::hide() {
    // The contest list goes with the stage.
    if (recipe_list_open && recipe_menu_interface.open_flag) {
        recipe_menu_interface.hide();
        recipe_menu_interface.clear_lists();
    }
    recipe_list_open = false;
    visible = 0;
    drawn = 0;
    clear_preview();
    free_chef_buttons();
    free_skill_rows();
    recipe_ids.clear(false);
    // Otherwise the next showing would open on the page of a unit selected now.
    place_view.selected_unit = 0;
    // Starts the delay after which process() releases the textures. A stage shown again in the
    // meantime keeps them loaded.
    hide_time = misc.get_time_ms();
}

void CookContCSPanel::process() {
    CookContest* contest = current_contest();
    if (visible) go_button.visible = contest && recipe_array.get(contest->chosen_recipe) != nullptr;
    // hide_time is 0 while no release is pending, so the textures are released once per hiding.
    if (!visible && hide_time && misc.get_time_ms() - hide_time > kReleaseMs) {
        release_textures();
        hide_time = 0;
    }
    if (visible && contest && contest->phase == CookContest::PHASE_COOKING) accumulate_cooking();
    if (dish_actor && preview.view) {
        CameraParams camera;
        preview.view->get_camera(&camera);
        camera.heading += float(sys.elapsed_ms) * kTurnPerMs;
        preview.view->set_camera(&camera);
    }
    // The flags are renewed from the other panels, so that the tabs follow when one closes without
    // a click on its tab. recipe_list_open is only cleared here, not set, so a recipe menu opened
    // elsewhere doesn't count as the contest's list.
    chef_panel_open = chef_assignment_panel.visible != 0;
    recipe_list_open = recipe_list_open && recipe_menu_interface.open_flag;
    recipe_tab.down = recipe_list_open;
    ingredients_tab.down = chef_panel_open;
}

// The cooking done so far: each cook's finished steps as their share of the
// dish's animation budget (a cook with every step done has added the whole
// budget), remembered per cook so that a finished cook keeps its share.
void CookContCSPanel::accumulate_cooking() {
    CookContest* contest = current_contest();
    Place* place = contest ? contest->get_floor() : nullptr;
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        const UnitPlayer* p = unit ? unit->as_player() : nullptr;
        if (!p || p->task.id != UnitPlayer::TASK_PREPARE_FOOD) continue;
        // A member of the player's team cooks the company recipe chosen for the contest; for a
        // competitor the contest gives the recipe definition by unit.
        const Recipe* own = p->team == UnitPlayer::kNoTeam ? recipe_array.get(contest->chosen_recipe) : nullptr;
        const RecipeInfo* recipe =
            recipe_res.get_recipe(own ? own->definition : contest->competitor_recipe(i32(unit->id)));
        if (!recipe) continue;
        const i32 steps = std::min<i32>(recipe->step_count, RECIPE_STEP_MAX);
        i32 all = 0, done = 0;
        for (i32 s = 0; s < steps; ++s) {
            all += recipe->steps[s].minutes;
            // Steps with an index below the task's parameter count as finished. With steps of 10,
            // 20 and 10 minutes, a parameter of 2 and a max_anim of 1000 the share is 750.
            if (s < unit->task.param) done += recipe->steps[s].minutes;
        }
        const float share = all > 0 ? float(unit_constants.max_anim) * float(done) / float(all) : 0.0f;
        CookShare* slot = nullptr;
        // First looks for the entry this cook already has, then takes the first free one,
        // recognised by unit 0. With all entries taken by others the cook is left out.
        for (CookShare& c : cook_shares)
            if (c.unit == unit->id) slot = &c;
        for (CookShare& c : cook_shares)
            if (!slot && !c.unit) slot = &c;
        if (!slot) continue;
        slot->unit = i16(unit->id);
        // The larger value wins, so a cook's share doesn't drop when the parameter falls back.
        slot->done = std::max(slot->done, share);
    }
    // Summed anew from the entries each time; adding the shares to the old sum would count them
    // again at each call.
    cook_progress = 0;
    for (const CookShare& c : cook_shares) cook_progress += c.done;
}

// ---- the mini-games ------------------------------------------------------------------------------------------

bool CookContCSPanel::mini_game_open() const {
    // All five panels are asked, also the one the draw doesn't pick, because detect() must not act
    // while one of them is visible.
    for (i32 n = 1; n <= 5; ++n)
        if (cc_mini_game_panel(n)->visible) return true;
    return false;
}

// The games the draw picks from: the fourth only late in the first
// campaign or in the second game type; the fifth never.
static i32 drawable_games() {
    return (game.game_type == 1 && game.scenario_number >= 16) || game.game_type == 2 ? 4 : 3;
}

bool CookContCSPanel::mini_games_used_up() const {
    // A game is used up from play level 2 on. The button goes away only when every game that can
    // be drawn has reached it.
    const i32 n = drawable_games();
    for (i32 g = 1; g <= n; ++g)
        if (cc_mini_game_panel(g)->play_level <= 1) return false;
    return true;
}

void CookContCSPanel::start_mini_game() {
    // A running lesson's window makes room for the game.
    if (tutorial.lesson != 0) lesson_window.minimise();
    const i32 n = drawable_games();
    i32 g = misc.random_range(1, n);
    // Looks for a different game below level 2. Without this test the redraw could run forever,
    // since its loop ends only on such a game.
    bool other_fresh = false;
    for (i32 k = 1; k <= n; ++k)
        if (k != last_mini_game && cc_mini_game_panel(k)->play_level < 2) other_fresh = true;
    // Only a repeat is drawn again. With three games, game 2 played last and levels 2, 0 and 1, a
    // draw of 2 is repeated until it gives 3, as game 1 is used up.
    if (g == last_mini_game && other_fresh) {
        do g = misc.random_range(1, n);
        while (cc_mini_game_panel(g)->play_level >= 2 || g == last_mini_game);
    }
    cc_mini_game_panel(g)->start();
    last_mini_game = i16(g);
}

// ---- input ------------------------------------------------------------------------------------------------------

bool CookContCSPanel::detect_dialog() {
    CookContest* contest = current_contest();
    if (panel_clicked(ok_button)) {
        const i32 mode = dialog_mode;
        if (mode == DIALOG_QUIT) {
            dialog_mode = DIALOG_NONE;
            ok_button.visible = 0;
            sys.resume();
            hide();
            if (contest) contest->finish(false);
        } else {
            // In the other modes OK closes the stage and ends the cooking. dialog_mode and the
            // button stay as they are until show() resets them.
            hide();
            if (contest) contest->end_cooking();
        }
        return true;
    }
    if (panel_clicked(cancel_button)) {
        dialog_mode = DIALOG_NONE;
        ok_button.visible = cancel_button.visible = 0;
        sys.resume();
    }
    // True even without a click; detect() passes it on, and none of the stage's other controls is
    // read while the box is open.
    return true;
}

void CookContCSPanel::choose_recipe(i32 cursor) {
    CookContest* contest = current_contest();
    if (!contest || recipe_ids.count == 0) return;
    // The cursor wraps at both ends: with five recipes 0 becomes 5 and 6 becomes 1. An empty list
    // has returned above, so recipe_id() finds an entry.
    recipe_cursor = i16(cursor < 1 ? recipe_ids.count : cursor > recipe_ids.count ? 1 : cursor);
    contest->chosen_recipe = recipe_id(recipe_cursor);
    show_dish(contest->chosen_recipe);
    // Ingredients picked for the former dish don't carry over to the new one.
    contest->chosen_ingredients.clear(false);
}

void CookContCSPanel::choose_member(i32 member) {
    CookContest* contest = current_contest();
    if (!contest) return;
    for (i32 k = 1; k <= chef_buttons.count; ++k) (*static_cast<Button2D**>(chef_buttons.get(k)))->down = k == member;
    contest->chosen_chef = i16(member);
    // The picks came from the goods of the former chef, so they are dropped. This happens even
    // when the same member is chosen again.
    contest->chosen_ingredients.clear(false);
}

// Offers a click to the controls in a fixed order; result records that one of them took it, and
// the later ones then leave it alone. An open mini-game blocks the whole stage, and an open
// message box takes the input next. The hall covers the whole screen, so is_mouse_on_scene() has
// to exclude each control that is read after it.
bool CookContCSPanel::detect(u8 skip) {
    if (!visible || mini_game_open() || skip) return false;
    CookContest* contest = current_contest();
    if (!contest) return false;
    if (dialog_mode != DIALOG_NONE) return detect_dialog();
    bool result = false;
    // Quitting isn't offered while a list is open. The game is paused for the question, and
    // detect_dialog() has to resume it on either answer.
    if (!recipe_list_open && !chef_panel_open && panel_clicked(quit_button)) {
        sys.pause();
        open_dialog(DIALOG_QUIT);
        result = true;
    }
    if (!result && panel_clicked(recipe_tab)) {
        ingredients_tab.down = 0;
        // The tab opens the recipe panel's contest list on the round's
        // requirement (or the chosen dish once cooking), or closes it.
        if (!recipe_list_open) {
            // Only one of the two side panels is open at a time.
            if (chef_assignment_panel.visible) chef_assignment_panel.close();
            recipe_menu_interface.open_for_contest(*contest);
        } else {
            recipe_menu_interface.hide();
            recipe_menu_interface.clear_lists();
        }
        recipe_list_open = recipe_menu_interface.open_flag != 0;
        recipe_tab.down = recipe_list_open;
        result = true;
    }
    if (recipe_list_open) result = recipe_menu_interface.handle_contest_input(contest, result);
    recipe_list_open = recipe_list_open && recipe_menu_interface.open_flag;
    const bool arrows = contest->phase == CookContest::PHASE_CHOOSING && !recipe_list_open && !result;
    if (arrows && panel_clicked(prev_recipe_button)) {
        choose_recipe(recipe_cursor - 1);
        result = true;
    } else if (arrows && panel_clicked(next_recipe_button)) {
        choose_recipe(recipe_cursor + 1);
        result = true;
    }
    skill_slider.enabled = 1;
    if (skill_slider.detect() == 1) result = true;
    if (!result && !mini_game_open() && panel_clicked(mini_game_button)) {
        start_mini_game();
        result = true;
    }
    if (!result && is_mouse_on_scene() && input_device.single_press_in_area(0, 0, W() - 1, H() - 1, kLeft)) {
        pick_contestant();
        result = true;
    }
    // The ingredients tab, the go button and the chef buttons below work only while choosing.
    if (contest->phase != CookContest::PHASE_CHOOSING) return false;
    // At the choosing phase the recipe panel's tabs, arrows and ingredient lines work as in the cookbook.
    if (!result && recipe_list_open && recipe_menu_interface.handle_input()) result = true;
    recipe_list_open = recipe_list_open && recipe_menu_interface.open_flag;
    chef_panel_open = chef_assignment_panel.visible != 0;
    if (!result && chef_panel_open && Frame2D::detect(&chef_assignment_panel, 0)) result = true;
    if (!result && panel_clicked(ingredients_tab)) {
        toggle_ingredients();
        result = true;
    }
    if (recipe_list_open || chef_panel_open) return result;
    if (!result && panel_clicked(go_button)) {
        if (contest->can_start_cooking()) {
            recipe_menu_interface.selected_id = 0;
            ++contest->run_step;
            contest->start_cooking();
            cook_progress = 0;
            // The entries are emptied for the new round. Shares left from the last one would raise
            // the bar at its start and leave fewer entries free.
            for (CookShare& c : cook_shares) c = CookShare{};
        }
        result = true;
    }
    for (i32 k = 1; !result && k <= chef_buttons.count; ++k) {
        Button2D* b = *static_cast<Button2D**>(chef_buttons.get(k));
        if (!panel_clicked(*b)) continue;
        choose_member(k);
        const UnitPlayer* shown = contestant_of(place_view.selected_unit);
        UnitChef* chef = contest->team_member(k);
        // With nobody selected the skill list follows the new chef directly. With another member
        // selected, deselect_unit() does it; it reads chosen_chef, so choose_member() has to run
        // before. A selected competitor stays selected.
        if (!unit_array.get(place_view.selected_unit)) {
            select_chef(chef ? chef->id : 0);
        } else if (shown && shown->team == UnitPlayer::kNoTeam && shown->slot != k) {
            deselect_unit();
        }
        result = true;
    }
    return result;
}

// Whether the cursor lies on the hall rather than on the stage's controls,
// boxes or list rows.
void CookContCSPanel::toggle_ingredients() {
    CookContest* contest = current_contest();
    if (!contest || !recipe_array.get(contest->chosen_recipe)) return;
    recipe_tab.down = 0;
    // The tab toggles the chef panel on the chosen chef's carried goods.
    if (!chef_assignment_panel.visible) {
        if (recipe_list_open) {
            recipe_menu_interface.hide();
            recipe_menu_interface.clear_lists();
            recipe_list_open = false;
        }
        const UnitChef* chef = contest->team_member(contest->chosen_chef);
        chef_assignment_panel.open_for_contest(chef ? i16(chef->id) : 0, contest->chosen_recipe,
                                               &contest->chosen_ingredients);
    } else {
        chef_assignment_panel.close();
    }
    chef_panel_open = chef_assignment_panel.visible != 0;
    ingredients_tab.down = chef_panel_open;
}

// Whether a click here belongs to the hall. The test works by exclusion: buttons, slider, open
// panels, corner boxes and list rows each answer false. Whatever the stage draws in a new place
// has to be excluded here, or a click on it can also pick a contestant.
bool CookContCSPanel::is_mouse_on_scene() {
    CookContest* contest = current_contest();
    if (!contest) return false;
    for (const Button2D* b : {&recipe_tab, &prev_recipe_button, &next_recipe_button, &ingredients_tab,
                              &mini_game_button, &go_button, &quit_button})
        if (inside(*b)) return false;
    if (skill_slider.visible && input_device.is_mouse_in_area(skill_slider.track[0], skill_slider.track[1],
                                                              skill_slider.track[2], skill_slider.track[3]))
        return false;
    if (dialog_mode != DIALOG_NONE || recipe_list_open || chef_panel_open || mini_game_open()) return false;
    for (i32 k = 1; k <= chef_buttons.count; ++k)
        if (inside(**static_cast<Button2D**>(chef_buttons.get(k)))) return false;
    const bool chosen = recipe_array.get(contest->chosen_recipe) != nullptr;
    // The lower edges of the two corner areas, b at the right and d at the left; they follow what
    // the pages draw. With a competitor selected b is 80, and d is 270 for a dish during cooking,
    // 195 for a dish in another phase and 60 without one.
    i32 b = 195, d = chosen ? 270 : 195;
    if (const UnitPlayer* p = contestant_of(place_view.selected_unit)) {
        if (p->team == UnitPlayer::kNoTeam) {
            if (p->slot != contest->chosen_chef) d = 60;
        } else {
            const ContestDef* def = contest->get_definition();
            const ContestTeam* team = def ? def->get_team(p->team) : nullptr;
            const bool cooks = team && p->slot < team->competitor_count && contest->competitor_recipe(p->id) != 0;
            b = 80;
            d = cooks ? (contest->phase == CookContest::PHASE_COOKING ? 270 : 195) : 60;
        }
    }
    const i32 w = W();
    if (input_device.is_mouse_in_area(w - 170, 0, w - 1, b) || input_device.is_mouse_in_area(0, 0, 160, d))
        return false;
    const i32 first = skill_slider.value, rows = skill_rows.count;
    for (i32 i = first, y = skill_list_top + 14; i <= rows && i < first + kPageRows; ++i, y += 16)
        if (input_device.is_mouse_in_area(w - 150, y, w - 22, y + 16)) return false;
    return contest->phase >= CookContest::PHASE_CHOOSING && contest->phase <= CookContest::PHASE_JUDGING;
}

void CookContCSPanel::pick_contestant() {
    CookContest* contest = current_contest();
    Object* owner = place_view.pick_owner(input_device.left_button.press_x, input_device.left_button.press_y);
    i32 unit = 0;
    if (owner && owner->kind == OWNER_UNIT) unit = static_cast<const Unit*>(owner)->id;
    if (owner && owner->kind == OWNER_UNIT_HEAD) unit = static_cast<const Unit::UnitHead*>(owner)->value;
    // Empty floor, another kind of object or a unit that no longer exists ends the selection.
    if (!contest || !unit_array.get(unit)) return deselect_unit();
    place_view.selected_unit = unit;
    const UnitPlayer* p = contestant_of(unit);
    // The unit stays selected, but preview and skill list are left as they are, because there is
    // no contestant or chef behind it to show.
    if (!p || (p->team == UnitPlayer::kNoTeam && !p->represented_unit)) return;
    if (p->team == UnitPlayer::kNoTeam) {
        // Starts from an empty preview. While choosing, each member shows the chosen dish; while
        // cooking only the chosen chef does.
        show_dish(0);
        UnitChef* cook = contest->team_member(contest->chosen_chef);
        const bool own = cook && cook->id == p->represented_unit;
        if (contest->phase == CookContest::PHASE_CHOOSING || (contest->phase == CookContest::PHASE_COOKING && own))
            if (recipe_array.get(contest->chosen_recipe)) show_dish(contest->chosen_recipe);
        UnitChef* chef = contest->team_member(p->slot);
        select_chef(chef ? chef->id : 0);
        if (contest->phase == CookContest::PHASE_CHOOSING) choose_member(p->slot);
        return;
    }
    // A competitor cooks a recipe of the table, not one of the company's.
    show_definition(contest->competitor_recipe(unit));
}

void CookContCSPanel::deselect_unit() {
    CookContest* contest = current_contest();
    place_view.selected_unit = 0;
    if (place_view.cam_man) {
        CameraParams target = place_view.cam_man->current;
        target.target = kOverview.target;
        target.heading = kOverview.heading;
        target.pitch = kOverview.pitch;
        target.distance = kOverview.distance;
        place_view.cam_man->set_target(place_view.cam_man->current, target);
    }
    if (!contest) return;
    show_dish(recipe_array.get(contest->chosen_recipe) ? contest->chosen_recipe : 0);
    UnitChef* chef = contest->team_member(contest->chosen_chef);
    select_chef(chef ? chef->id : 0);
}

// ---- drawing ----------------------------------------------------------------------------------------------------

bool CookContCSPanel::disp(i32 pass) {
    if (!visible) return true;
    CookContest* contest = current_contest();
    if (!contest) return true;
    // Loaded at the first drawing rather than in init(), and again after process() has released
    // them.
    if (!stage_texture) stage_texture = texture_manager.load(kTexture, kTextureKind, false, false);
    for (i32 i = 0; i < kChefTextures; ++i)
        if (!chef_textures[i])
            chef_textures[i] = texture_manager.load(kChefTextureNames[i], kTextureKind, false, false);
    const i32 w = W(), h = H();
    const bool chosen = recipe_array.get(contest->chosen_recipe) != nullptr;
    const i32 y = chosen ? kChosenY : kNoneChosenY;
    recipe_tab.move(8, i16(y), 40, i16(y + 32), 0);
    prev_recipe_button.move(55, i16(y + 10), -1, -1, 0);
    next_recipe_button.move(75, i16(y + 10), -1, -1, 0);
    ingredients_tab.move(8, i16(y + kIngredientsDy), 40, i16(y + kIngredientsDy + 32), 0);
    // All four are made visible anew in each pass; the rules below then hide what the phase and
    // the selection don't allow.
    for (Button2D* b : {&recipe_tab, &prev_recipe_button, &next_recipe_button, &ingredients_tab}) b->visible = 1;
    const UnitPlayer* selected = contestant_of(place_view.selected_unit);
    const bool own_selected = selected && selected->team == UnitPlayer::kNoTeam;
    if (contest->phase == CookContest::PHASE_CHOOSING) {
        UnitChef* chef = contest->team_member(contest->chosen_chef);
        const Recipe* recipe = recipe_array.get(contest->chosen_recipe);
        bool carries = false;
        // The ingredients tab is shown only if the chosen chef carries at least one ingredient the
        // chosen dish uses. Without chef or dish the count is 0 and the loop doesn't run.
        for (i32 i = chef && recipe ? chef->inventory.count : 0; i >= 1 && !carries; --i) {
            const InventoryEntry* e = inventory_array.get(*static_cast<const i16*>(chef->inventory.get(i)));
            carries = e && recipe->find_ingredient(e->second_id) != 0;
        }
        ingredients_tab.visible = carries;
        // A selected unit other than the chosen chef takes away the tab and both arrows, since the
        // page then shows someone else.
        if (unit_array.get(place_view.selected_unit) && !(own_selected && selected->slot == contest->chosen_chef))
            ingredients_tab.visible = prev_recipe_button.visible = next_recipe_button.visible = 0;
        if (pass == 4) {
            if (chosen)
                font_verdana12_bold_outline_shadow.center_text(0, h - 88, w - 1,
                                                               h - 88 + font_verdana12_bold_outline_shadow.line_height,
                                                               t_ckcont_cccksin_9(), kWhite, 0, kTint, {});
            if (ingredients_tab.visible)
                font_verdana10_bold_outline.put_text(8, chosen ? 322 : 242, t_ckcont_cccksin_5(), kWhite, -1, 0, kTint,
                                                     {});
            if (chef_buttons.count > 1)
                font_verdana10_bold_outline.put_text_right(w - 10, skill_list_top + 182, t_ckcont_cccksin_8(), kWhite,
                                                           0, kTint, {});
        }
        if (recipe_ids.count <= 1) prev_recipe_button.visible = next_recipe_button.visible = 0;
        prev_recipe_button.disp(pass);
        next_recipe_button.disp(pass);
        ingredients_tab.disp(pass);
        go_button.disp(pass);
        if (chef_buttons.count > 1)
            for (i32 k = 1; k <= chef_buttons.count; ++k) (*static_cast<Button2D**>(chef_buttons.get(k)))->disp(pass);
    } else {
        prev_recipe_button.visible = next_recipe_button.visible = ingredients_tab.visible = 0;
    }
    // The selection decides the page: a member of the player's team by slot, a competitor by unit,
    // and with nobody selected the chosen chef. The recipe tab stays only with the chosen chef.
    if (own_selected) {
        disp_dish_page(pass, selected->slot);
        if (selected->slot != contest->chosen_chef) recipe_tab.visible = 0;
    } else if (selected) {
        disp_rival_page(pass, selected->id);
        recipe_tab.visible = 0;
    } else {
        disp_dish_page(pass, contest->chosen_chef);
    }
    mini_game_button.visible =
        contest->phase == CookContest::PHASE_COOKING || contest->phase == CookContest::PHASE_JUDGING;
    if (mini_game_button.visible) {
        // Drawn before the test for used-up games, which may hide the button; the bar stays when
        // no game is left.
        disp_cooking_progress(pass);
        if (mini_games_used_up()) mini_game_button.visible = 0;
    }
    if (mini_game_button.visible) {
        if (pass == 4)
            font_verdana10_bold_outline.put_text_right(mini_game_button.draw_rect[2], skill_list_top + 182,
                                                       t_ckcont_cccksin_17(), kWhite, 0, kTint, {});
        if (pass == 1) put(mini_game_button.draw_rect[0] - 4, mini_game_button.draw_rect[1] - 4, "minig_bg");
        mini_game_button.disp(pass);
    }
    if (recipe_tab.visible && pass == 4)
        font_verdana10_bold_outline.put_text(8, chosen ? 272 : 192, t_ckcont_cccksin_6(), kWhite, -1, 0, kTint, {});
    recipe_tab.disp(pass);
    quit_button.disp(pass);
    return true;
}

// ---- the message box ------------------------------------------------------------------------------------------

void CookContCSPanel::open_dialog(i32 mode) {
    dialog_mode = u8(mode);
    if (mode != DIALOG_QUIT && mode != DIALOG_MINI_GAME) return;
    const i32 h = dialog_height(mode);
    // disp_dialog() computes the same corner from the same height; the two must stay alike, or the
    // buttons leave the box.
    const i32 x0 = (W() - kBoxWidth) / 2, y0 = (H() - h) / 2;
    if (mode == DIALOG_QUIT) {
        ok_button.move(i16(x0 + 245), i16(y0 + 105), -1, -1, 0);
        cancel_button.move(i16(x0 + 275), i16(y0 + 105), -1, -1, 0);
        ok_button.visible = cancel_button.visible = 1;
    } else {
        ok_button.move(i16(x0 + 275), i16(y0 + 185), -1, -1, 0);
        ok_button.visible = 1;
        cancel_button.visible = 0;
    }
    ok_button.down = cancel_button.down = 0;
}

// disp() doesn't call this, so whoever draws the panel has to call it for each pass as well.
void CookContCSPanel::disp_dialog(i32 pass) {
    if (!visible || dialog_mode == DIALOG_NONE) return;
    const i32 h = dialog_height(dialog_mode);
    const i32 x0 = (W() - kBoxWidth) / 2, y0 = (H() - h) / 2;
    if (pass == 1) {
        canvas.put_box(i16(x0), i16(y0), i16(x0 + kBoxWidth), i16(y0 + h - 50), "top", &cook_cont_cs_res, kWhite, {},
                       0);
        put(x0, y0 + h - 49, "panel_10", {.bottom = i16(y0 + h - 24)});
        put(x0 + 16, y0 + h - 49, "panel_11", {.right = i16(x0 + 296), .bottom = i16(y0 + h - 24)});
        put(x0 + 297, y0 + h - 49, "panel_12", {.bottom = i16(y0 + h - 24)});
        put(x0, y0 + h - 24, "panel_13");
        put(x0 + 16, y0 + h - 24, "panel_14", {.right = i16(x0 + 296)});
        put(x0 + 297, y0 + h - 24, "panel_15");
    }
    if (pass == 4) {
        Font2D& font = font_verdana_12_bold;
        const ParagraphOptions centred = {.modes = kTint, .alignment = 2};
        if (dialog_mode == DIALOG_QUIT) {
            font.center_paragraph(x0 + 15, y0 + 20, x0 + 300, y0 + h - 60, t_ckcont_cccksin_16(), kBlack, centred);
        } else if (dialog_mode == DIALOG_MINI_GAME) {
            font.center_paragraph(x0 + 15, y0 + 20, x0 + 300, y0 + 100, t_ckcont_minigame_8(), kBlack, centred);
            font.center_paragraph(x0 + 15, y0 + 101, x0 + 300, y0 + h - 60, t_ckcont_minigame_9(), kBlack, centred);
        }
    }
    ok_button.disp(pass);
    cancel_button.disp(pass);
}

// ---- the custom drawings ----------------------------------------------------------------------------------

bool CookContCSPanel::draw_go_button(Button2D* b, i32 pass) {
    if (pass != 1) return false;
    CookContest* contest = current_contest();
    const bool chosen = contest && recipe_array.get(contest->chosen_recipe);
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1];
    // With a dish chosen the word bobs up to 3 pixels either way, one swing in about 628 ms;
    // otherwise it rests.
    const i32 a = chosen ? misc.round(std::cos(double(misc.get_time_ms()) / 100.0) * 3.0) : 0;
    put(x1, y1 + 2 + a, "go");
    put(x1 + 66, y1, b->down ? "goD" : inside(*b) ? "goH" : "goU");
    return true;
}

bool CookContCSPanel::draw_quit_button(Button2D* b, i32 pass) {
    if (pass != 1) return false;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1];
    put(x1, y1 + 3, "quit");
    put(x1 + 30, y1, b->down ? "quitD" : inside(*b) ? "quitH" : "quitU");
    return true;
}

bool CookContCSPanel::draw_tab_button(Button2D* b, i32 pass) {
    if (pass == 1) {
        const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], s = b->down ? 1 : 0;
        put(x1, y1, "picbox");
        put(x1, y1 + s, b == &cook_cont_cs_panel.recipe_tab ? "recipe" : "ingred");
        put(x1 + 25, y1 - 2 + s, b->down ? "arrR" : "arrL");
    }
    return true;
}

// The member of the player's team a chef button stands for.
const UnitChef* member_of_button(const Button2D* b) {
    // The drawing function gets only the button, so the member is found by the button's place in
    // the list, which equals the member's number because show() adds them in that order.
    const CookContCSPanel& p = cook_cont_cs_panel;
    for (i32 i = 1; i <= p.chef_buttons.count; ++i)
        if (*static_cast<Button2D* const*>(p.chef_buttons.get(i)) == b) {
            CookContest* contest = CookContCSPanel::current_contest();
            return contest ? contest->team_member(i) : nullptr;
        }
    return nullptr;
}

bool CookContCSPanel::draw_chef_button(Button2D* b, i32 pass) {
    if (pass != 1) return false;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1];
    // The member's small face; the frame marks the button when it has none.
    const UnitChef* chef = member_of_button(b);
    if (chef && chef->has_unique_model())
        canvas.put_bitmap(i16(x1), i16(y1), chef->unique_model_name(), &chef_face_small_res, {});
    else
        put(x1, y1, "picbox");
    if (b->down) {
        // One value moves the arrow in x and y, so it swings diagonally by up to 3 pixels, about
        // twice a second.
        const i32 bob = misc.round(std::sin(double(misc.get_time_ms()) / 80.0) * 3.0);
        put(x1 + bob - 10 + 32, y1 + bob - 10 + 32, "arrRD");
    }
    return true;
}

bool CookContCSPanel::draw_slider(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", {.right = i16(x2)});
    put(x1, y1 + 5, "vback_ct", {.right = i16(x2), .bottom = i16(y2 - 5)});
    put(x1, y2 - 4, "vback_bt", {.right = i16(x2)});
    const char* end = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char top[12], centre[12], bottom[12];
    std::snprintf(top, sizeof top, "vb_tp_%s", end);
    std::snprintf(centre, sizeof centre, "vb_ct_%s", end);
    std::snprintf(bottom, sizeof bottom, "vb_bt_%s", end);
    const i32 start = s->thumb_start(), stop = s->thumb_end();
    // A long thumb is a top of 9 rows, a stretched centre and a bottom. A short one has no room
    // for a centre, so both ends meet at c.
    if (stop - start > 17) {
        put(x1 - 1, start, top);
        put(x1 - 1, start + 9, centre, {.bottom = i16(stop - 7)});
        put(x1 - 1, stop - 7, bottom);
    } else {
        // Keeps the short thumb within the track: on a track from 100 to 260 a thumb of 100 to 110
        // has its middle at 105, which is raised to 109, so the top starts at 100.
        const i32 c = misc.clamp((start + stop) / 2, y1 + 9, y2 - 9);
        put(x1 - 1, c - 9, top);
        put(x1 - 1, c, bottom);
    }
    return true;
}

// ---- the dish preview -------------------------------------------------------------------------------------

void CookContCSPanel::setup_preview_lights() { preview.reset(); }

void CookContCSPanel::clear_preview() {
    preview.clear();
    // process() tests dish_actor, so a pointer left over here would keep it turning an empty view.
    dish_actor = plate_actor = nullptr;
}

void CookContCSPanel::render_preview() {
    if (visible && preview.view && preview.view->is_valid()) preview.render();
}

void CookContCSPanel::show_dish(i32 recipe) {
    // Takes a place in recipe_array, not a definition; 0 or a missing recipe ends as definition 0
    // and an empty preview.
    const Recipe* dish = recipe > 0 ? recipe_array.get(recipe) : nullptr;
    show_definition(dish ? dish->definition : 0);
}

void CookContCSPanel::show_definition(i32 definition) {
    // Emptied first, so an unknown definition or one without a model leaves nothing of the former
    // dish.
    clear_preview();
    if (definition <= 0 || !preview.scene) return;
    RecipeInfo* info = recipe_res.get_recipe(definition);
    ActorDef* model = info ? info->get_model(0) : nullptr;
    if (!model) return;
    dish_actor = preview.add_model(model, 0.0f, 0.0f, 0.0f);
    // The plate is a second model at the same spot, added only for dishes marked as on a plate.
    if (!info->on_plate) return;
    if (ActorDef* plate = item_res.food_plate_model()) plate_actor = preview.add_model(plate, 0.0f, 0.0f, 0.0f);
}
