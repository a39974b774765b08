// The handlers of tutorial lessons 4 to 6 (building and recipes, the cooking
// contest, rooms, table amenities, the food menu and the customers) and the
// services only they use.
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place.h"
#include "game/interior/room.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/tutorial/tutorial_lesson_support.h"
#include "interface/tutorial/tutorial_panel.h"

using namespace tutorial_lesson;

namespace {

// The button index handed to the press and double-press queries over the view.
constexpr i32 kLeft = 0;
// Recipe definitions the lessons look for on the recipe panel and the menu.
constexpr const char* kLesson4Recipe = "CREPESMA";
constexpr const char* kLesson5Recipe = "MIXEDCAS";
constexpr const char* kLesson6Recipe = "SPICYMAR";
// The main course lesson 6 opens an ingredient's supplier from: its tab is
// that of a main dish the tutorial company holds (stuffed peppers, named
// before, is none of its recipes, so the arrows stood on an empty tab).
constexpr const char* kLesson6MainRecipe = "MIXEDCAS";
// Course tabs of the recipe panel (0-based) when the lesson's recipe is not the company's.
constexpr i32 kAppetizerCourse = 1, kMainCourse = 3, kDessertCourse = 4;
// Item classes and types the lessons build or pick.
constexpr i16 kLiftClass = 9, kLiftType = 66, kDiningClass = 4, kTableType = 19, kCounterType = 14;
constexpr i16 kChairClass = 3, kLightClass = 10, kDiningTableType = 123, kLampType = 71, kPlainLightType = 68;
constexpr i16 kTableClass = 18, kAmenityType = 70;
// A restroom's fittings and the doors of the ladies' and the men's rooms.
constexpr i16 kToiletType = 127, kWashbasinType = 126, kLadiesDoorType = 59, kMensDoorType = 60;
// Catalogue codes the pointers are given.
constexpr i32 kCategoryFurniture = 1, kSubSets = 1, kSubTableSets = 2;
constexpr i32 kCategoryRaw = 4, kSubRooms = 8;
constexpr i32 kCategoryLighting = 5, kSubLights = 9;
constexpr i32 kCategoryDining = 7;
// Compared in count_table_sets() with the kind of an item set's type, not with the number of the
// type itself.
constexpr i16 kTableSetKind = 1;
// City-view modes the interior panel sets: placing a new room, its add-room
// button's (aroom) and looking round.
constexpr i8 kPlaceRoomMode = CITY_MODE_ADD_ROOM, kAddRoomMode = CITY_MODE_ADJUST_ROOM,
             kInspectMode = CITY_MODE_INSPECT;
// The placement direction lesson 4 sets while the lift goes in.
constexpr i16 kFacingNorth = 0, kFacingEast = 2;
// The customer panel's corner on the screen.
constexpr i32 kCustomerX = 8, kCustomerY = 32;
constexpr i32 kHandCursor = 7;

bool recipe_panel_shown() { return recipe_menu_interface.open_flag != 0; }

// The recipe panel's selected company recipe is made from that definition.
bool selected_recipe_is(const char* definition) {
    // With no recipe selected the answer is false. The comparison goes by definition, so a company
    // recipe made from the same definition counts whichever entry of the company's list it is.
    const Recipe* r = recipe_menu_interface.selected();
    return r && r->definition == recipe_res.find_recipe(definition);
}

// The recipe panel's tab that lists the lesson's recipe: its cuisine type's.
i32 course_of(const char* definition, i32 fallback) {
    // Goes from the definition to the company's recipe and from there to its cuisine type. Types
    // count from 1 and tabs from 0, so type 4 gives tab 3. Without a company recipe the type stays
    // 0, which fails the range test and gives the fallback, so the result can index the tabs
    // array.
    const Recipe* r = recipe_array.get(recipe_array.find_recipe(recipe_res.find_recipe(definition)));
    const i32 type = r ? RecipeMenuInterface::cuisine_type_of(*r) : 0;
    return type >= 1 && type <= RecipeMenuInterface::kCuisineTypes ? type - 1 : fallback;
}

// Matches a company recipe number, such as the contest's chosen recipe or a dish on the menu,
// against a lesson definition. A number that yields no recipe gives false.
bool company_recipe_is(i16 company_recipe, const char* definition) {
    const Recipe* r = recipe_array.get(company_recipe);
    return r && r->definition == recipe_res.find_recipe(definition);
}

// Arrows at the band the recipe panel shows its name and arrows in.
void arrows_at_recipe_name(TutorialPanel& p) {
    // The sides come from the two arrow buttons and the height from offsets to the panel's top:
    // with the panel at top 100 the band runs from 142 to 188. Callers draw this once the right
    // tab is open but another recipe is selected.
    const RecipeMenuInterface& r = recipe_menu_interface;
    p.draw_arrows(r.previous_button.draw_rect[0], r.top + 42, r.next_button.draw_rect[2], r.top + 88);
}

// Lesson 4 stores this number when step 14 ends and compares against it in step 15 to notice the
// duplicated recipe.
i32 company_recipe_count() { return recipe_array.size(); }

// Answers whether the interior panel is still closed, and in the pictures pass also points at the
// bar button that opens it. The result does not depend on the pass, so a caller that gets true
// must leave out its own pointers into the panel.
bool interior_arrows_at_bar(TutorialPanel& p, i32 pass) {
    if (interior_panel.visible) return false;
    if (pictures_pass(pass)) p.draw_arrows_at(bar_button(ControlBar::INTERIOR));
    return true;
}

// The viewport of the city view: the whole screen.
bool press_in_view() {
    // The area's corners are inclusive, hence the minus one: a width of 1024 gives columns 0 to
    // 1023. The size is read at each call, so a changed display mode is followed.
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    return input_device.press_count_in_area(0, 0, w - 1, h - 1, kLeft) != 0;
}

bool view_double_click() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    return input_device.double_press_in_area(0, 0, w - 1, h - 1, kLeft) != 0;
}

// A double click on an item the player may move, answering it.
const Item* movable_double_clicked() {
    // Both a missing item and one without the placeable flag come back as null, so callers need
    // one test.
    const Item* item = double_clicked_item();
    return item && (item->type_flags() & ITEM_FLAG_PLACEABLE) ? item : nullptr;
}

}  // namespace

// ---- services of lessons 4 to 6 --------------------------------------------------------------------------------

i32 TutorialPanel::count_table_sets() {
    // Counts the shown floor's loose items that belong to a set of the table kind, then takes
    // three items as one set. The division rounds down: 8 items make 2 sets and the ninth makes 3.
    // Lesson 4 compares this with an earlier count on the same floor, not with a fixed number.
    const Floor* floor = city_view.shown_floor();
    if (!floor) return 0;
    i32 n = 0;
    // Loose items are numbered from 1, so the loop runs from count down to 1 and an empty floor
    // yields 0.
    for (i32 i = floor->loose_items.count; i >= 1; --i) {
        const Item* item = floor->get_loose_item(i);
        const ItemSet* set = item ? item_set_array.get(item->set_id) : nullptr;
        // Set types are numbered from 1 to type_count. The range is checked before get_type(),
        // whose result is used on the next line without a null test.
        if (!set || set->set_type < 1 || set->set_type > item_set_res.type_count) continue;
        if (item_set_res.get_type(set->set_type)->kind == kTableSetKind) ++n;
    }
    return n / 3;
}

// Answers 0 for a press on a room of the wanted type on the shown floor and 1 for everything else:
// no firm or floor, no press, a point outside the cells, no room there or another type. The detect
// handlers return this value directly, so the two values must keep that meaning.
i32 TutorialPanel::press_on_room_of_type(i32 room_type) {
    Firm* firm = city_view.current_firm();
    Floor* floor = city_view.shown_floor();
    if (!firm || !floor) return 1;
    if (!press_in_view()) return 1;
    i32 cx = 0, cy = 0;
    // The cell is looked up at the level being shown, so it matches the floor whose rooms are
    // searched next.
    if (!city_view.screen_to_cell(input_device.x, input_device.y, &cx, &cy, shown_floor_level(), firm)) return 1;
    const Room* room = room_array.get(floor->get_room_at(cx, cy));
    return room && room->room_type == room_type ? 0 : 1;
}

CookContest* TutorialPanel::current_contest() {
    // Without a current place there is no contest either, so the lesson 5 handlers test the result
    // before reading it.
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

// ---- lesson 4: building and recipes ------------------------------------------------------------------------------

namespace {

// From the top-left of the floor-up button to its right edge and the bottom of the floor-down button.
void floor_button_rect(i32 out[4]) {
    const Button2D &up = bar_button(ControlBar::FLOOR_UP), &down = bar_button(ControlBar::FLOOR_DOWN);
    out[0] = up.draw_rect[0];
    out[1] = up.draw_rect[1];
    out[2] = up.draw_rect[2];
    out[3] = down.draw_rect[3];
}

bool on_floor_buttons() {
    // Uses the same rectangle that step 4 of lesson 4 draws its arrows around, so the marked area
    // and the area that takes input stay the same.
    i32 r[4];
    floor_button_rect(r);
    return input_device.is_mouse_in_area(r[0], r[1], r[2], r[3]) != 0;
}

// Levels count from 1 here: in a firm of two floors the top one is level 2.
bool top_floor_shown(const Firm& firm) { return shown_floor_level() == firm.floor_count(); }

}  // namespace

// Decides for each step whether input may go on to the game: 0, the answer also given when
// passes_input() holds, lets it through, and 1 holds it back. Steps that are left by Next answer 1
// throughout or open one small area. The areas have to match what lesson4_disp_before() points at,
// or the player is shown something he cannot press.
i32 TutorialPanel::lesson4_detect() {
    if (passes_input()) return 0;
    // Fetched before the lesson_world() test but dereferenced after it; keep that order when
    // adding steps.
    Firm* firm = city_view.current_firm();
    if (!lesson_world()) return 1;
    switch (tutorial.current_step()) {
    case 0: return press_on_room_of_type(Room::kKitchen);
    case 1:
    case 2:
    case 3: return 1;
    case 4:
        // The floor buttons open up once the table of step 3 stands. Until then a press on the
        // kitchen is what gets through.
        if (firm->count_items(kDiningClass, kTableType) && on_floor_buttons()) return 0;
        return press_on_room_of_type(Room::kKitchen);
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: return 1;
    case 11: return mouse_on(bar_button(ControlBar::FLOOR_DOWN)) ? 0 : 1;
    case 12:
        // Both directions are let through, so a player who leaves the floor where the counter
        // belongs can come back.
        if (mouse_on(bar_button(ControlBar::FLOOR_DOWN)) || mouse_on(bar_button(ControlBar::FLOOR_UP))) return 0;
        return press_on_room_of_type(Room::kKitchen);
    case 13:
    case 14: return 1;
    case 15:
        // While the duplicate question is on the screen, input passes inside its window and
        // nowhere else in this step.
        return recipe_panel_shown() && recipe_menu_interface.question_window.is_shown() &&
                       mouse_in_popup(recipe_menu_interface.question_window)
                   ? 0
                   : 1;
    case 16: return 1;
    default: return 0;
    }
}

// Sets the Next button and the arrows for the current step. The button is set in each pass, the
// arrows are drawn in the pictures pass alone. Returns 0 when there is no step record or no lesson
// world and 1 otherwise. Progress is not made here; lesson4_process() does that.
i32 TutorialPanel::lesson4_disp_before(i32 pass) {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    const bool pictures = pictures_pass(pass);
    Firm* firm = city_view.current_firm();
    RecipeMenuInterface& recipes = recipe_menu_interface;
    // Wraps a pointer into the interior panel: with the panel closed the arrows go to its bar
    // button instead, and the pointer runs in the pictures pass alone.
    auto interior = [&](auto&& pointer) {
        if (!interior_arrows_at_bar(*this, pass) && pictures) pointer();
    };
    switch (tutorial.current_step()) {
    case 0: hide_next(); break;
    case 1:
        hide_next();
        interior([&] {
            point_at_category(kCategoryDining, 0);
            point_at_catalogue_entry(kCategoryDining, 0, kLiftType, 0);
        });
        // Next is hidden first and given back when the lift exists. As this is worked out anew at
        // each call, the button goes again if the item is removed.
        if (firm->count_items(kLiftClass, 0)) show_next();
        break;
    case 3:
        hide_next();
        if (firm->count_items(kDiningClass, kTableType)) show_next();
        interior([&] { point_at_catalogue_entry(kCategoryDining, 0, kTableType, 0); });
        break;
    case 4:
        hide_next();
        // With the table built and a lower floor shown, the arrows move to the floor buttons. On
        // the top floor this branch is skipped, and lesson4_process() leaves the step there.
        if (firm->count_items(kDiningClass, kTableType) && !top_floor_shown(*firm)) {
            i32 r[4];
            floor_button_rect(r);
            if (pictures) draw_arrows(r[0], r[1], r[2], r[3]);
        } else {
            interior([&] { point_at_category(kCategoryDining, 0); });
        }
        break;
    case 5:
        hide_next();
        // No pointer follows, since lesson4_process() leaves this step as soon as the panel is
        // visible.
        interior_arrows_at_bar(*this, pass);
        break;
    case 6:
        hide_next();
        interior([&] { point_at_category(kCategoryFurniture, kSubSets); });
        break;
    case 7:
        hide_next();
        interior([&] { point_at_category(kCategoryFurniture, kSubSets); });
        // The starting count was stored when step 5 ended. If it was 2, Next appears at 3 sets,
        // which takes at least 9 counted items.
        if (count_table_sets() >= lesson4_table_sets + 1) show_next();
        break;
    case 8: interior([&] { point_at_category(kCategoryFurniture, kSubTableSets); }); break;
    case 9:
        hide_next();
        if (!recipe_panel_shown() && pictures) draw_arrows_at(bar_button(ControlBar::RECIPES));
        break;
    case 10:
        if (recipe_panel_shown() && pictures)
            draw_arrows(recipes.left + 145, recipes.top + 141, recipes.left + 273, recipes.top + 193);
        break;
    case 11:
        hide_next();
        if (recipe_panel_shown() && pictures) {
            // The tab comes from the company's own recipe where it has one; the constant is the
            // fallback.
            const i32 dessert = course_of(kLesson4Recipe, kDessertCourse);
            // Leads the player one stage at a time: first to the right tab, then to the name band
            // until the recipe is the selected one.
            if (recipes.current_tab != dessert)
                draw_arrows_at(recipes.tabs[dessert].tab);
            else if (!selected_recipe_is(kLesson4Recipe))
                arrows_at_recipe_name(*this);
            // Tested apart from the chain above, because the recipe may be selected while another
            // tab is current; the floor-down arrows then appear together with those at the tab.
            if (selected_recipe_is(kLesson4Recipe)) draw_arrows_at(bar_button(ControlBar::FLOOR_DOWN));
        }
        break;
    case 12:
        hide_next();
        // The counter comes first and the recipe panel second, as lesson4_process() wants both
        // before it goes on. Without the counter the arrows lead down from the top floor, then to
        // the interior button.
        if (firm->count_items(0, kCounterType)) {
            if (!recipe_panel_shown() && pictures) draw_arrows_at(bar_button(ControlBar::RECIPES));
        } else if (pictures) {
            if (top_floor_shown(*firm))
                draw_arrows_at(bar_button(ControlBar::FLOOR_DOWN));
            else if (!interior_panel.visible)
                draw_arrows_at(bar_button(ControlBar::INTERIOR));
            point_at_catalogue_entry(kCategoryDining, 0, kCounterType, 0);
        }
        break;
    case 13:
        if (!pictures || !recipe_panel_shown()) break;
        // Goes through both ingredient lists and marks the quality buttons of the row under the
        // mouse, provided that ingredient's quality can be changed. Rows are numbered from 1.
        for (const DynArray* list : {&recipes.optional_rows, &recipes.essential_rows})
            for (i32 n = list->count; n >= 1; --n) {
                const RecipeMenuInterface::IngredientRow* row = recipes.get_row(*list, n);
                if (row && mouse_on(row->body) && recipes.can_change_quality(row->entry))
                    draw_arrows_span(row->quality_up, row->quality_down);
            }
        break;
    case 14:
        if (recipe_panel_shown() && pictures)
            draw_arrows(recipes.left + 9, recipes.top + 133, recipes.left + 137, recipes.top + 165);
        break;
    case 15:
        hide_next();
        // Next is offered once there are more recipes than when step 14 ended and the question has
        // been answered: from 12 recipes, the thirteenth does it. Until then the arrows stay on
        // the duplicate button.
        if (company_recipe_count() > lesson4_recipe_count && !recipes.question_window.is_shown()) {
            show_next();
            if (pictures && !minimised) draw_arrows_at(next_button);
        } else if (recipe_panel_shown() && pictures) {
            draw_arrows_at(recipes.duplicate_button);
        }
        break;
    default: break;
    }
    return 1;
}

// The second display call of the step: it hides Next on step 0 and puts arrows at the button on
// the steps that offer it here.
i32 TutorialPanel::lesson4_disp_after(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const i32 step = tutorial.current_step();
    if (step == 0) hide_next();
    // The condition for step 15 repeats the one in lesson4_disp_before() that shows Next. Change
    // both together, or the arrows will point at a hidden button.
    const bool offered = step == 2 || (step == 15 && company_recipe_count() > lesson4_recipe_count &&
                                       !recipe_menu_interface.question_window.is_shown());
    if (offered && pictures_pass(pass) && !minimised) draw_arrows_at(next_button);
    return 1;
}

// Moves the lesson on when the goal of the current step is met, and takes the starting counts that
// later steps compare with. It returns 0 in every case; progress shows in the tutorial's current
// step.
i32 TutorialPanel::lesson4_process() {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    Firm* firm = city_view.current_firm();
    switch (tutorial.current_step()) {
    case 0:
        if (selected_room_has_type(Room::kKitchen)) {
            // Set before the step changes, so that step 1, in which the lift is placed, starts
            // with this direction. Leaving step 1 turns it to the east.
            city_view.place_direction = kFacingNorth;
            tutorial.next_step();
        }
        break;
    case 1:
        if (next_pressed()) {
            city_view.place_direction = kFacingEast;
            tutorial.next_step();
        }
        break;
    case 4:
        if (top_floor_shown(*firm)) {
            // Step 5 ends as soon as the interior panel is visible. If it stayed open here, that
            // step would pass at once, before the player had opened the panel himself.
            interior_panel.close();
            tutorial.next_step();
        }
        break;
    case 5:
        if (interior_panel.visible) {
            // Taken before any set of this exercise is placed, since step 7 asks for one more than
            // this. The cast keeps the low eight bits, so the stored count lies between 0 and 255.
            lesson4_table_sets = u8(count_table_sets());
            tutorial.next_step();
        }
        break;
    case 6:
        if (interior_panel.visible && interior_panel.subcategory_pressed(kSubSets)) tutorial.next_step();
        break;
    case 9:
        if (recipe_panel_shown()) tutorial.next_step();
        break;
    case 11:
        // The floor wanted is the one just below the top: with two floors that is level 1. The
        // recipe must be selected as well, so going down early is not enough.
        if (selected_recipe_is(kLesson4Recipe) && firm->floor_count() == shown_floor_level() + 1) {
            // Step 12 waits for the counter and an open recipe panel. Closing the panel here makes
            // the player open it again after building the counter.
            recipe_menu_interface.hide();
            recipe_menu_interface.clear_lists();
            // Selects a kitchen of the shown floor, looking from the last room to the first and
            // stopping at the first match. Without a floor or a kitchen the selection stays as it
            // was.
            if (const Floor* floor = city_view.shown_floor())
                for (i32 i = floor->rooms.count; i >= 1; --i)
                    if (const Room* room = room_array.get(*static_cast<const i16*>(floor->rooms.get(i)));
                        room && room->room_type == Room::kKitchen) {
                        city_view.select_room(i16(room->id));
                        break;
                    }
            // The menu is derived from the selection, so this has to come after select_room().
            interior_panel.open_menu(InteriorPanel::menu_of_selection());
            interior_panel.show();
            tutorial.next_step();
        }
        break;
    case 12:
        if (firm->count_items(0, kCounterType) && recipe_panel_shown()) tutorial.next_step();
        break;
    case 14:
        if (next_pressed()) {
            // Taken on leaving step 14, before the duplicate button is pointed at. A later reading
            // would already include the copy and step 15 would never offer Next for it.
            lesson4_recipe_count = u8(company_recipe_count());
            tutorial.next_step();
        }
        break;
    case 2:
    case 3:
    case 7:
    case 8:
    case 10:
    case 13:
    case 15:
        // The goals of steps 3, 7 and 15 are not tested again here. They are kept by
        // lesson4_disp_before(), which shows Next only when they are met.
        if (next_pressed()) tutorial.next_step();
        break;
    default: break;
    }
    return 0;
}

// ---- lesson 5: the cooking contest -----------------------------------------------------------------------------------

namespace {

// True while the registration panel is visible, the registration is open and it stands at the
// given step; the step number alone is not enough.
bool registration_at(u8 step) {
    return cook_cont_reg_panel.visible && contest_registration.is_open() && contest_registration.step == step;
}
bool team_step() { return registration_at(ContestRegistration::STEP_TEAM); }

// The constants are offsets inside the panel, added to its current position. Detection and arrows
// both take the rectangle from here.
void chef_rect(i32 out[4]) {
    const i32 x = CookContRegPanel::x(), y = CookContRegPanel::y();
    out[0] = x + CookContRegPanel::kChefX1;
    out[1] = y + CookContRegPanel::kChefY1;
    out[2] = x + CookContRegPanel::kChefX2;
    out[3] = y + CookContRegPanel::kChefY2;
}

bool mouse_in_chef_rect() {
    i32 r[4];
    chef_rect(r);
    return input_device.is_mouse_in_area(r[0], r[1], r[2], r[3]) != 0;
}

// Tests the track's rectangle, so a click beside the handle but on the track counts too.
bool mouse_on_slider(const Slider2D& s) {
    return input_device.is_mouse_in_area(s.track[0], s.track[1], s.track[2], s.track[3]) != 0;
}

Frame2D* const kMiniGames[] = {&cc_mini_game1_panel, &cc_mini_game2_panel, &cc_mini_game3_panel, &cc_mini_game4_panel,
                               &cc_mini_game5_panel};

bool mouse_on_open_mini_game() {
    // Visibility is tested along with the position, as a closed game's frame must not count as
    // being under the mouse.
    for (const Frame2D* f : kMiniGames)
        if (f->visible && mouse_in_frame(*f)) return true;
    return false;
}

bool mouse_in_recipe_panel() {
    const RecipeMenuInterface& r = recipe_menu_interface;
    return input_device.is_mouse_in_area(r.left, r.top, r.right, r.bottom) != 0;
}

}  // namespace

// Gives the same answers as in lesson 4: 0 lets input through, 1 holds it back. Step 2 also sets
// the cursor and moves the chef camera, so this handler does more than answer a question.
i32 TutorialPanel::lesson5_detect() {
    if (passes_input()) return 0;
    CookContCSPanel& stage = cook_cont_cs_panel;
    CookContest* contest = current_contest();
    // The orbit of the city camera round the contest place belongs to the
    // registration, which keeps it moving itself while it is open.
    switch (tutorial.current_step()) {
    case 0: return 1;
    case 1: return registration_at(ContestRegistration::STEP_INFO) && mouse_on(cook_cont_reg_panel.join_button) ? 0 : 1;
    case 2:
        // The hand is shown once the contest has reached the run step of the team page. Elsewhere
        // the normal shape is set again, so the hand goes when the mouse leaves the chef.
        if (team_step() && contest && contest->run_step == ContestRegistration::kTeamRunStep)
            mouse_cursor.set_shape(mouse_in_chef_rect() ? kHandCursor : MouseCursor::kShapeNormal);
        if (team_step() && mouse_in_chef_rect()) return 0;
        // Reached when the mouse is not over the chef on the team page; with the mouse there the
        // answer 0 is given before this call.
        cook_cont_reg_panel.step_chef_camera();
        return 1;
    case 3: return team_step() && mouse_on_slider(cook_cont_reg_panel.recipe_slider) ? 0 : 1;
    case 4: return team_step() && mouse_on(cook_cont_reg_panel.enter_button) ? 0 : 1;
    case 5: return 0;
    case 6: return stage.visible && mouse_on(stage.recipe_tab) ? 0 : 1;
    case 7: {
        if (stage.visible && mouse_on(stage.recipe_tab)) return 0;
        const RecipeMenuInterface& r = recipe_menu_interface;
        // The confirm button opens only with the lesson's recipe selected. With another recipe the
        // next test holds the button back, while the rest of the panel stays usable for finding
        // the right one.
        if (recipe_panel_shown() && selected_recipe_is(kLesson5Recipe) && mouse_on(r.contest_confirm_button)) return 0;
        if (!recipe_panel_shown() || !mouse_in_recipe_panel() || mouse_on(r.contest_confirm_button)) return 1;
        return 0;
    }
    case 8: return stage.visible && mouse_on(stage.go_button) ? 0 : 1;
    case 9:
        // Turned round compared with the other steps: the four stage buttons are held back and
        // everything else passes, so the player cannot leave the step through them.
        return mouse_on(stage.recipe_tab) || mouse_on(stage.ingredients_tab) || mouse_on(stage.mini_game_button) ||
                       mouse_on(stage.quit_button)
                   ? 1
                   : 0;
    // An open mini game needs the mouse itself, so its frame passes as well as the button that
    // starts it.
    case 10: return (stage.visible && mouse_on(stage.mini_game_button)) || mouse_on_open_mini_game() ? 0 : 1;
    case 11: return 1;
    default: return 0;
    }
}

// Works like the lesson 4 handler, but does not ask for lesson_world(); what a step needs, such as
// a visible stage or a ready team page, is tested in that step.
i32 TutorialPanel::lesson5_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const bool pictures = pictures_pass(pass);
    CookContCSPanel& stage = cook_cont_cs_panel;
    CookContest* contest = current_contest();
    // Arrows at the chef and at the enter button wait for this run step, not merely for the team
    // page.
    const bool team_ready = team_step() && contest && contest->run_step == ContestRegistration::kTeamRunStep;
    const RecipeMenuInterface& recipes = recipe_menu_interface;
    switch (tutorial.current_step()) {
    case 1:
        hide_next();
        if (registration_at(ContestRegistration::STEP_INFO) && pictures)
            draw_arrows_at(cook_cont_reg_panel.join_button);
        break;
    case 2:
        hide_next();
        if (team_ready && pictures) {
            i32 r[4];
            chef_rect(r);
            draw_arrows(r[0], r[1], r[2], r[3]);
        }
        break;
    case 3:
        if (team_step() && pictures) {
            const i16* t = cook_cont_reg_panel.recipe_slider.track;
            // Widens the marked area by 130 pixels to the left of the track: a track starting at
            // 400 is marked from 270. The mouse test in lesson5_detect() covers the track alone.
            draw_arrows(t[0] - 130, t[1], t[2], t[3]);
        }
        break;
    case 4:
        hide_next();
        if (team_ready && pictures) draw_arrows_at(cook_cont_reg_panel.enter_button);
        break;
    case 5: hide_next(); break;
    case 6:
        hide_next();
        if (stage.visible && pictures) draw_arrows_at(stage.recipe_tab);
        break;
    case 7:
        hide_next();
        if (!pictures) break;
        // The order matters: open the panel, change the tab, find the recipe, confirm it. Each
        // test relies on the earlier ones having been passed.
        if (!recipe_panel_shown())
            draw_arrows_at(stage.recipe_tab);
        else if (recipes.current_tab != course_of(kLesson5Recipe, kMainCourse))
            draw_arrows_at(recipes.tabs[course_of(kLesson5Recipe, kMainCourse)].tab);
        else if (selected_recipe_is(kLesson5Recipe))
            draw_arrows_at(recipes.contest_confirm_button);
        else
            arrows_at_recipe_name(*this);
        break;
    case 8:
        hide_next();
        if (stage.visible && pictures) draw_arrows_at(stage.go_button);
        break;
    case 10:
        hide_next();
        if (stage.visible && pictures) draw_arrows_at(stage.mini_game_button);
        break;
    case 11:
        if (stage.visible && pictures) draw_arrows_at(stage.quit_button);
        break;
    default: break;
    }
    return 1;
}

i32 TutorialPanel::lesson5_disp_after(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    if (tutorial.current_step() == 0 && pictures_pass(pass) && !minimised) draw_arrows_at(next_button);
    return 1;
}

// Moves on by watching the registration, the stage and the contest, or by Next on steps 0, 3, 9
// and 11. Returns 0 in every case.
i32 TutorialPanel::lesson5_process() {
    if (!tutorial.current_step_record()) return 0;
    CookContest* contest = current_contest();
    switch (tutorial.current_step()) {
    case 0:
    case 3:
    case 11:
        if (next_pressed()) tutorial.next_step();
        break;
    case 1:
        if (team_step()) tutorial.next_step();
        break;
    case 2:
        // Waits for the close-up to be chosen and for the camera to have stopped, so step 3 does
        // not begin during the movement.
        if (team_step() && cook_cont_reg_panel.close_up && !cook_cont_reg_panel.chef_cam.moving()) {
            // lesson5_detect() sets the hand in step 2 only, so the normal shape must be put back
            // before the step changes; otherwise this lesson's code would leave the hand on the
            // screen.
            mouse_cursor.set_shape(MouseCursor::kShapeNormal);
            tutorial.next_step();
        }
        break;
    case 4:
        if (place_view.view_mode == PlaceView::MODE_CONTEST) tutorial.next_step();
        break;
    case 5:
        if (cook_cont_cs_panel.visible) tutorial.next_step();
        break;
    case 6:
        if (recipe_panel_shown()) tutorial.next_step();
        break;
    case 7:
        // Tests the recipe the contest has taken, not the one selected on the panel, so the step
        // ends after the confirmation.
        if (contest && company_recipe_is(contest->chosen_recipe, kLesson5Recipe)) tutorial.next_step();
        break;
    case 8:
        if (contest && contest->phase == CookContest::PHASE_COOKING) {
            // The step changes first and the pause follows, the same order as at the end of step
            // 25 in lesson 6.
            tutorial.next_step();
            sys.pause();
        }
        break;
    case 9:
        // Cleared at each call during step 9, so a mini game finished earlier does not end step
        // 10, which waits for this flag.
        minigame_done = 0;
        if (next_pressed()) tutorial.next_step();
        break;
    case 10:
        if (minigame_done) tutorial.next_step();
        break;
    default: break;
    }
    return 0;
}

// ---- lesson 6: rooms, amenities, the menu and the customers -------------------------------------------------------

namespace {

// True when the firm has at least one toilet, one washbasin and one matching door in its ladies'
// restrooms, and the same in its men's. Items are added up over all rooms of a kind, so two
// toilets for the ladies do not make up for none on the men's side.
i32 restroom_counters_ok(const Firm& firm) {
    // Row 0 is for the ladies and row 1 for the men; the columns are toilets, washbasins and
    // doors.
    i32 counts[2][3] = {};
    for (i32 i = firm.room_count(); i >= 1; --i) {
        const Room* room = room_array.get(firm.get_room_id(i));
        if (!room || (room->room_type != Room::kLadiesRestroom && room->room_type != Room::kMensRestroom)) continue;
        const i32 k = room->room_type == Room::kLadiesRestroom ? 0 : 1;
        const i16 door = k == 0 ? kLadiesDoorType : kMensDoorType;
        for (i32 j = room->items.count; j >= 1; --j) {
            const Item* item = room->get_item(j);
            if (!item) continue;
            // Each comparison adds 1 or 0, so an item raises one column at most.
            counts[k][0] += item->type == kToiletType;
            counts[k][1] += item->type == kWashbasinType;
            counts[k][2] += item->type == door;
        }
    }
    for (auto& row : counts)
        for (i32 c : row)
            if (c < 1) return false;
    return true;
}

// The double click's cell lies in a room of the shown floor the player may
// remove, of the restroom type the lesson builds.
bool removal_allowed() {
    if (!view_double_click()) return false;
    Firm* firm = city_view.current_firm();
    Floor* floor = city_view.shown_floor();
    i32 cx = 0, cy = 0;
    if (!firm || !floor ||
        !city_view.screen_to_cell(input_device.x, input_device.y, &cx, &cy, shown_floor_level(), firm))
        return false;
    for (i32 i = floor->rooms.count; i >= 1; --i) {
        Room* room = room_array.get(*static_cast<const i16*>(floor->rooms.get(i)));
        // The room's bounds are inclusive: x1 = 4 and x2 = 7 cover the cells 4, 5, 6 and 7.
        if (!room || cx < room->x1 || cx > room->x2 || cy < room->y1 || cy > room->y2) continue;
        // The first room found to contain the cell settles the answer, even when it is no; the
        // search does not go on.
        return floor->can_remove_room(room) && room->room_type == Room::kLadiesRestroom;
    }
    return false;
}

// Looks for one customer who is seated. Other seated units do not count, since the unit must also
// be a customer.
bool seated_customer(const Firm& firm) {
    for (i32 i = firm.unit_count(); i >= 1; --i) {
        Unit* unit = unit_array.get(firm.get_unit_id(i));
        if (unit && unit->as_customer() && unit->is_seated()) return true;
    }
    return false;
}

// Returns the menu's own dish, or null if the firm has no menu or no such dish. Dishes are
// numbered from 1, and with several matches the last one is returned.
const FoodMenuDish* spicy_dish(const Firm& firm) {
    const FoodMenu* menu = firm.get_food_menu();
    for (i32 i = menu ? menu->dish_count() : 0; i >= 1; --i)
        if (const FoodMenuDish* d = menu->get_dish(i); d && company_recipe_is(d->recipe_id, kLesson6Recipe)) return d;
    return nullptr;
}

// A chef on any dish is enough, not just on the lesson's own; a cook number that yields no chef is
// passed over.
bool dish_with_chef(const Firm& firm) {
    const FoodMenu* menu = firm.get_food_menu();
    for (i32 i = menu ? menu->dish_count() : 0; i >= 1; --i) {
        const FoodMenuDish* d = menu->get_dish(i);
        Unit* cook = d ? unit_array.get(d->cook) : nullptr;
        if (cook && cook->as_chef()) return true;
    }
    return false;
}

bool on_speed_controls() {
    for (i32 id : {ControlBar::STOP, ControlBar::PLAY, ControlBar::SPEED_1, ControlBar::SPEED_2, ControlBar::SPEED_3,
                   ControlBar::SPEED_4})
        if (mouse_on(bar_button(id))) return true;
    return false;
}

bool mouse_in_rect(i32 x1, i32 y1, i32 x2, i32 y2) { return input_device.is_mouse_in_area(x1, y1, x2, y2) != 0; }

}  // namespace

// Gives 0 to let input through and 1 to hold it back. Many steps open the panel areas marked by
// lesson6_disp_before(), so the shared offsets must be changed in both places.
i32 TutorialPanel::lesson6_detect() {
    if (passes_input()) return 0;
    if (!lesson_world()) return 1;
    Firm* firm = city_view.current_firm();
    const ItemDetailPanel& detail = item_detail_panel;
    const i32 x1 = detail.left, y1 = detail.top;
    const i32 step = tutorial.current_step();
    switch (step) {
    case 8: return removal_allowed() ? 0 : 1;
    case 9:
        // The player may work freely on the restrooms, but the top bar and double clicks in the
        // view are held back.
        if (top_bar_covers_mouse() || view_double_click()) return 1;
        return 0;
    case 11: {
        const Item* item = movable_double_clicked();
        const ItemInfo* info = item ? item->get_info() : nullptr;
        // One table type but the whole class of chairs is accepted.
        return info && (info->type == kDiningTableType || info->item_class == kChairClass) ? 0 : 1;
    }
    case 13:
        if (mouse_in_rect(detail.previous_amenity_button.draw_rect[0], detail.previous_amenity_button.draw_rect[1],
                          detail.next_amenity_button.draw_rect[2], detail.next_amenity_button.draw_rect[3]))
            return 0;
        // The open list's box, relative to the panel's corner: with the panel at 100, 50 it covers
        // 161 to 312 across and 325 to 475 down.
        if (detail.amenity_list_open && mouse_in_rect(x1 + 61, y1 + 275, x1 + 212, y1 + 425)) return 0;
        return 1;
    case 15: {
        const Button2D &prev = detail.previous_action_button, &next = detail.next_action_button;
        if (mouse_in_rect(prev.draw_rect[0], prev.draw_rect[1], next.draw_rect[2], next.draw_rect[3])) return 0;
        // Confirming opens up after the action for the whole restaurant has been chosen, so
        // another choice cannot be confirmed during this step.
        if (detail.action == ItemDetailPanel::WHOLE_RESTAURANT && mouse_on(detail.confirm_button)) return 0;
        if (detail.action_list_open && mouse_in_rect(prev.draw_rect[0], prev.draw_rect[1],
                                                     detail.next_amenity_button.draw_rect[2], prev.draw_rect[1] + 90))
            return 0;
        return 1;
    }
    case 16: {
        const Item* item = movable_double_clicked();
        const ItemInfo* info = item ? item->get_info() : nullptr;
        // The light must be of another type than the plain one. Once the panel is open for a
        // light, the next test lets input pass inside its frame.
        if (info && info->item_class == kLightClass && info->type != kPlainLightType) return 0;
        if (detail.visible && detail.mode == ItemDetailPanel::MODE_LIGHT) return mouse_in_frame(detail) ? 0 : 1;
        return 1;
    }
    case 25:
        if (top_bar_covers_mouse()) return 1;
        // Until a customer sits, the speed controls stay usable so that time can run. Afterwards
        // they are held back, because lesson6_disp_before() has stopped the clock.
        if (seated_customer(*firm)) return on_speed_controls() ? 1 : 0;
        return 0;
    // Steps not named above are held back up to 33; beyond that everything passes.
    default: return step <= 33 ? 1 : 0;
    }
}

// Sets Next and the arrows for each step as in lesson 4. It also has effects beyond drawing: it
// restores the minimised tutorial panel and stops the clock in step 25.
i32 TutorialPanel::lesson6_disp_before(i32 pass) {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    const bool pictures = pictures_pass(pass);
    Firm* firm = city_view.current_firm();
    const ItemDetailPanel& detail = item_detail_panel;
    const i32 x1 = detail.left, y1 = detail.top;
    RecipeMenuInterface& recipes = recipe_menu_interface;
    auto interior = [&](auto&& pointer) {
        if (!interior_arrows_at_bar(*this, pass) && pictures) pointer();
    };
    switch (tutorial.current_step()) {
    case 0:
        hide_next();
        interior([&] { point_at_category(kCategoryRaw, 0); });
        break;
    case 1:
        hide_next();
        // Next appears while the rooms subcategory is open and goes again when the player leaves
        // it.
        if (interior_panel.visible && interior_panel.subcategory_kind() == kSubRooms) show_next();
        interior([&] { point_at_category(kCategoryRaw, kSubRooms); });
        break;
    case 3:
        hide_next();
        interior([&] { point_at_catalogue_entry(kCategoryRaw, kSubRooms, Room::kLadiesRestroom, 0); });
        break;
    case 4:
        hide_next();
        // Once the view is placing a room the arrows are withdrawn; they return if the player
        // drops out of that mode before the room is built.
        if (city_view.mode != kPlaceRoomMode)
            interior([&] { point_at_catalogue_entry(kCategoryRaw, kSubRooms, Room::kLadiesRestroom, 0); });
        break;
    case 5:
        hide_next();
        interior([&] { draw_arrows_at(interior_panel.adjust_room_button); });
        break;
    case 8:
        hide_next();
        interior([&] { draw_arrows_at(interior_panel.delete_room_button); });
        break;
    case 9:
        hide_next();
        if (restroom_counters_ok(*firm)) {
            // The flag is set when step 8 ends and cleared here, so the panel comes back by itself
            // once. If the player minimises it again, it stays that way.
            if (lesson6_restore_pending && minimised) {
                lesson6_restore_pending = 0;
                restore();
            }
            show_next();
        }
        break;
    case 10:
        hide_next();
        // Sends the player to the lights when a table item exists and to the sets before that.
        if (firm->count_items(kTableClass, 0))
            interior([&] { point_at_category(kCategoryLighting, kSubLights); });
        else
            interior([&] { point_at_category(kCategoryFurniture, kSubSets); });
        break;
    case 11: hide_next(); break;
    case 12:
        if (detail.visible && pictures) draw_arrows(detail.left, detail.top, detail.right, detail.bottom);
        break;
    case 13:
        hide_next();
        if (detail.visible && pictures) {
            if (detail.amenity_list_open)
                draw_arrows(x1 + 61, y1 + 275, x1 + 212, y1 + 425);
            else
                draw_arrows_span(detail.previous_amenity_button, detail.next_amenity_button);
        }
        break;
    case 14:
        if (detail.visible && pictures) draw_arrows(x1 + 20, y1 + 275, x1 + 212, y1 + 330);
        break;
    case 15:
        hide_next();
        if (detail.visible && pictures) {
            const Button2D& prev = detail.previous_action_button;
            // An open list is marked 90 pixels deep, as in lesson6_detect(). With it closed, the
            // arrows go to the confirm button after the right choice, and to the selector before
            // it.
            if (detail.action_list_open)
                draw_arrows(prev.draw_rect[0], prev.draw_rect[1], detail.next_amenity_button.draw_rect[2],
                            prev.draw_rect[1] + 90);
            else if (detail.action == ItemDetailPanel::WHOLE_RESTAURANT)
                draw_arrows_at(detail.confirm_button);
            else
                draw_arrows(prev.draw_rect[0], prev.draw_rect[1], detail.next_amenity_button.draw_rect[2],
                            detail.next_action_button.draw_rect[3]);
        }
        break;
    case 17:
        hide_next();
        if (!pictures) break;
        if (!recipe_panel_shown()) {
            draw_arrows_at(bar_button(ControlBar::RECIPES));
        } else if (!recipes.zoom_window.is_shown()) {
            const i32 appetizer = course_of(kLesson6Recipe, kAppetizerCourse);
            if (recipes.current_tab != appetizer)
                draw_arrows_at(recipes.tabs[appetizer].tab);
            else if (selected_recipe_is(kLesson6Recipe)) {
                // While the dropdown is open the arrows are left out, though the recipe is already
                // the right one.
                if (!recipes.dropdown_open) draw_arrows_at(recipes.to_food_menu_button);
            } else {
                arrows_at_recipe_name(*this);
            }
        }
        break;
    case 18: {
        hide_next();
        if (!pictures) break;
        if (recipe_panel_shown() && !recipes.zoom_window.is_shown()) {
            if (!recipes.dropdown_open) draw_arrows_at(recipes.food_menu_button);
            break;
        }
        const FoodMenuPanel& book = food_menu_interface;
        // No arrows while the menu is closed, at page 0 or covered by the beverage panel or the
        // delete question.
        if (!book.open || beverage_panel.visible || book.delete_popup.is_shown() || book.current_page == 0) break;
        for (i32 c = 1; c <= FoodMenuPanel::kCategories; ++c)
            for (i32 i = 1;; ++i) {
                MenuBookEntry* e = book.entry(c, i);
                // entry() gives null past the last entry of a category, which is what ends this
                // loop.
                if (!e) break;
                if (e->kind == MenuBookEntry::BEVERAGE || !book.on_spread(*e)) continue;
                if (!book.entry_is_recipe(*e, recipe_res.find_recipe(kLesson6Recipe))) continue;
                // The dish has to be selected first; after that the arrows move from the whole
                // entry to its chef button.
                if (e->selected)
                    draw_arrows_at(e->chef_button);
                else
                    draw_arrows(e->left, e->top, e->right, e->bottom);
            }
        break;
    }
    case 19:
    case 20: {
        hide_next();
        const ChefAssignmentPanel& chef = chef_assignment_panel;
        if (!chef.visible || !pictures) break;
        const Button2D& check = chef.assign_check;
        // Step 20 needs the check to be set. If the player clears it again, the arrows return to
        // it; otherwise they mark the band of rows beside the slider.
        if (tutorial.current_step() == 19 || !check.down)
            draw_arrows(chef.left + 10, check.draw_rect[1], check.draw_rect[2], check.draw_rect[3]);
        else
            draw_arrows(chef.left + 180, chef.row_slider.track[1], chef.row_slider.track[2], chef.row_slider.track[3]);
        break;
    }
    case 22:
        hide_next();
        if (chef_assignment_panel.visible && pictures) draw_arrows_at(chef_assignment_panel.ok_button);
        break;
    case 24:
        hide_next();
        if (!pictures) break;
        if (!recipe_panel_shown()) {
            draw_arrows_at(bar_button(ControlBar::RECIPES));
        } else if (!recipes.zoom_window.is_shown()) {
            const i32 main = course_of(kLesson6MainRecipe, kMainCourse);
            if (recipes.current_tab != main) {
                draw_arrows_at(recipes.tabs[main].tab);
            } else if (!recipes.message_window.is_shown() && !recipes.question_window.is_shown()) {
                bool done = false;
                for (const DynArray* list : {&recipes.optional_rows, &recipes.essential_rows})
                    for (i32 n = list->count; n >= 1 && !done; --n) {
                        const RecipeMenuInterface::IngredientRow* row = recipes.get_row(*list, n);
                        // One arrow target is enough: the optional list is searched first, then
                        // the essential one, and done stops both loops at the first row with a
                        // supplier.
                        if (row && recipes.ingredient_has_supplier(row->entry)) {
                            draw_arrows_at(row->supplier);
                            done = true;
                        }
                    }
            }
        }
        break;
    case 25:
        hide_next();
        if (seated_customer(*firm)) {
            // Stops the clock as soon as a customer is seated. It is repeated while the step lasts
            // if the game is running again.
            if (sys.running) bot_menu_bar.set_speed(0, false);
            show_next();
            if (lesson6_restore_pending && minimised) {
                lesson6_restore_pending = 0;
                restore();
            }
        }
        break;
    case 26:
        hide_next();
        if (!customer_panel.open && pictures) draw_arrows_at(bar_button(ControlBar::CUSTOMERS));
        break;
    case 27:
        hide_next();
        if (customer_panel.list_count >= 1 && pictures) {
            // The list may hold more customers than there are rows, so the count is cut to the
            // number of rows. It is at least 1 here, which keeps the index shown - 1 from going
            // below 0.
            const i32 shown = customer_panel.list_count < CustomerInfoPanel::kMaxListRows
                                  ? customer_panel.list_count
                                  : CustomerInfoPanel::kMaxListRows;
            const Button2D &first = customer_panel.row_buttons[0], &last = customer_panel.row_buttons[shown - 1];
            draw_arrows(first.draw_rect[0] + 5, first.draw_rect[1], last.draw_rect[2], last.draw_rect[3]);
        }
        break;
    case 28:
        hide_next();
        if (customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE && pictures)
            draw_arrows_at(customer_panel.profile_tab);
        break;
    case 29:
        if (customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE &&
            customer_panel.sub_page == CustomerInfoPanel::PROFILE && pictures)
            draw_arrows(kCustomerX + 20, kCustomerY + 380, kCustomerX + 200, kCustomerY + 400);
        break;
    case 30:
        hide_next();
        if (customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE && pictures)
            draw_arrows_at(customer_panel.complaints_tab);
        // Next is given once the complaints page is open. lesson6_process() tests nothing but the
        // button on this step.
        if (customer_panel.open && customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE &&
            customer_panel.sub_page == CustomerInfoPanel::COMPLAINTS)
            show_next();
        break;
    default: break;
    }
    return 1;
}

i32 TutorialPanel::lesson6_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

// Most steps only set the advance flag, and the single call at the end changes the step. Starting
// values for later steps are stored here before that call.
i32 TutorialPanel::lesson6_process() {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    Firm* firm = city_view.current_firm();
    const ItemDetailPanel& detail = item_detail_panel;
    bool advance = false;
    switch (tutorial.current_step()) {
    case 0: advance = interior_panel.visible && interior_panel.category_kind() == kCategoryRaw; break;
    case 3: advance = city_view.mode == kPlaceRoomMode && city_view.new_room_type == Room::kLadiesRestroom; break;
    case 4: advance = firm_has_room_type(*firm, Room::kLadiesRestroom); break;
    case 5: advance = city_view.mode == kAddRoomMode; break;
    case 7:
        if (next_pressed()) {
            // Taken just before the deletion exercise: with 6 rooms now, step 8 ends when 5 are
            // left.
            lesson6_room_count = i16(firm->room_count());
            advance = true;
        }
        break;
    case 8:
        if (firm->room_count() < lesson6_room_count) {
            // Asks lesson6_disp_before() to bring the tutorial panel back in step 9, when the
            // restrooms are complete.
            lesson6_restore_pending = 1;
            city_view.set_mode(kInspectMode);
            advance = true;
        }
        break;
    case 9:
        if (next_pressed()) {
            city_view.select_room(0);
            advance = true;
        }
        break;
    case 10:
        if (firm->count_items(0, kDiningTableType) && firm->count_items(0, kLampType)) {
            city_view.set_mode(kInspectMode);
            advance = true;
        }
        break;
    case 11: advance = detail.visible; break;
    case 13: {
        const ItemInfo* chosen = detail.chosen_amenity();
        // The list must be closed again, so merely passing over the wanted amenity in the open
        // list does not end the step.
        advance = detail.visible && !detail.amenity_list_open && detail.amenity_sel != 0 && chosen &&
                  chosen->type == kAmenityType;
        break;
    }
    case 14:
        // Cleared throughout step 14, so that step 15 reacts to a closing of the panel that
        // happens after it has begun.
        item_detail_closed = 0;
        advance = next_pressed();
        break;
    case 15: advance = item_detail_closed != 0; break;
    case 17: advance = spicy_dish(*firm) != nullptr; break;
    case 18: advance = chef_assignment_panel.visible; break;
    case 19: advance = chef_assignment_panel.visible && chef_assignment_panel.assign_check.down; break;
    case 20: advance = chef_assignment_panel.visible && chef_assignment_panel.any_row_ticked(); break;
    case 22: advance = dish_with_chef(*firm); break;
    case 24:
        if (supplier_panel.visible) {
            // Prepares the restoring of the panel in step 25, when a customer is seated.
            lesson6_restore_pending = 1;
            advance = true;
        }
        break;
    case 25:
        if (next_pressed()) {
            // Changes the step directly, because the pause must follow the change; the return then
            // skips the shared call below.
            tutorial.next_step();
            sys.pause();
        }
        return 0;
    case 26: advance = customer_panel.open != 0; break;
    case 27: advance = customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE; break;
    case 28: advance = customer_panel.sub_page == CustomerInfoPanel::PROFILE; break;
    case 1:
    case 2:
    case 6:
    case 12:
    case 16:
    case 21:
    case 23:
    case 29:
    case 30:
    case 31:
    case 32:
    // These steps end with Next alone. For steps 1 and 30 the condition lies in
    // lesson6_disp_before(), which keeps the button hidden until it is met.
    case 33: advance = next_pressed(); break;
    default: break;
    }
    if (advance) tutorial.next_step();
    return 0;
}
