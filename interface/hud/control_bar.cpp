/*
 * Builds, draws and runs the strip of buttons along the bottom of the display, together with its
 * close menu and sale popup. Constant tables indexed by ButtonId give each button its place,
 * pictures and action; init turns them into buttons whose gaps grow with the display width. On
 * each drawing disp works out afresh which buttons are shown, enabled and pressed, from the city
 * view, the open panels and the campaign state. Later, detect asks the offered buttons for clicks
 * in a fixed order and runs the action of the one hit. A jump to an event is begun by a click and
 * finished by process once the camera has come to rest, with the pending flags as the link between
 * them.
 */
#include "interface/hud/control_bar.h"

#include <initializer_list>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/kept_lines.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/city/occupier_array.h"
#include "game/interior/floor.h"
#include "game/units/unit.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit_array.h"
#include "platform/d3dx9math.h"
#include "engine/texts/text_special.h"
#include "generated/texts/t_basic.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/business/close_firm_panel.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/panel_layout.h"
#include "interface/panel_text.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/reports/report_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kMinutesPerHour = 60;
constexpr i32 kNoon = 12;
constexpr i32 kCentury = 2000;
constexpr i32 kEnterKey = 13;
constexpr i32 kCloseMenuWidth = 450, kSalePopupWidth = 200, kPopupHeight = 200;
constexpr i32 kMenuButtonX = 25, kMenuButtonY = 23, kMenuButtonPitch = 30;
// The indicators step at most once every 100 ms; the event button has two
// blink faces. Cue 17 announces messages and events.
constexpr u32 kBlinkMs = 100;
constexpr i32 kEventFrames = 2;
constexpr i32 kMessageCue = 17;
// On a display of exactly this width, disp_event_button puts a backing picture at this fixed place
// before it shows the event button.
constexpr i32 kSmallestWidth = 640, kEventBackX = 596, kEventBackY = 220;

// Where a button's left edge is measured from: a fixed place plus a number
// of spacings, the clock section's left edge x0, or the floor section's x1.
enum Anchor : u8 { FIXED, CLOCK, FLOORS };

// The music cues of a restaurant's opening and reopening.
constexpr i32 kGrandOpeningCue = 15, kReopenCue = 14;

void close_panels(bool restaurant_list, bool full_map) { city_view.close_panels(restaurant_list, full_map, false); }

// A panel button's usual start: the city view's panels and the bar's close
// menu close.
void close_panels_and_menu(ControlBar& bar, bool restaurant_list = true, bool full_map = true) {
    close_panels(restaurant_list, full_map);
    bar.close_menu.close();
}

// The pressed state read after the panels have closed decides the rest: a button that the click
// left up means its panel was to be put away, so nothing opens again. The other latching buttons'
// actions use the same test.
bool open_adventure(ControlBar& bar) {
    close_panels_and_menu(bar, true, false);
    if (!bar.buttons[ControlBar::ADVENTURE].down) return true;
    if (city_view.current_floor()) ControlBar::aim_at(city_view.current_firm());
    adventure_panel.open();
    adventure_panel.show();
    return true;
}

bool open_reports(ControlBar& bar) {
    close_panels_and_menu(bar);
    open_report_hub();
    return true;
}

bool open_restaurant_list(ControlBar& bar) {
    close_panels_and_menu(bar, true, false);
    if (!bar.buttons[ControlBar::RESTAURANT_LIST].down) return true;
    bar.list_opening = ControlBar::restaurant_list_opening();
    restaurant_panel.open_on(bar.list_opening.view_mode, bar.list_opening.city, bar.list_opening.row);
    return true;
}

bool open_messages(ControlBar& bar) {
    // Read before the panels close, so that a click made while the message panel was up leaves it
    // put away and does not open it again.
    const bool shown = message_panel.visible;
    close_panels_and_menu(bar);
    if (!shown) message_panel.open();
    return true;
}

bool pick_new_event(ControlBar& bar) {
    close_panels(true, true);
    const EventRecord* event = bar.pick_event();
    // A city id of 0 means the record names no city, so the view stays where it is. The city has
    // to change before the jump, which works on the city view's present restaurant and floor.
    if (event && event->city_id() != 0 && event->city_id() != city_view.city_index) {
        city_view.change_city(event->city_id());
        city_view.stop_follow(false);
    }
    bar.jump_to_event(event);
    return true;
}

// A template gives each level its own plain function, as a table row can hold a function pointer
// but no argument. Play and Stop both use level 0, which set_speed treats as a switch between
// paused and running.
template <i32 kLevel>
bool pick_speed(ControlBar& bar) {
    bar.set_speed(kLevel, false);
    return true;
}

bool open_recipes(ControlBar& bar) {
    close_panels_and_menu(bar);
    recipe_menu_interface.show();
    return true;
}

bool open_food_menu(ControlBar& bar) {
    close_panels_and_menu(bar);
    // The menu belongs to a restaurant, so with none selected the click is used up and nothing
    // opens.
    if (!bar.buttons[ControlBar::FOOD_MENU].down || !city_view.current_firm()) return true;
    food_menu_interface.open = 1;
    food_menu_interface.load_menu();
    return true;
}

bool open_staff(ControlBar& bar) {
    close_panels_and_menu(bar);
    if (!bar.buttons[ControlBar::STAFF].down) return true;
    chef_panel.open();
    chef_panel.show();
    return true;
}

bool open_tips(ControlBar& bar) {
    close_panels(true, true);
    if (bar.buttons[ControlBar::TIPS].down) tips_panel.show();
    return true;
}

// Unlike the other actions, this one closes the city view's panels only when the option menu is
// about to open, and leaves them alone when it closes.
bool open_options(ControlBar& bar) {
    bar.close_menu.close();
    if (bar.buttons[ControlBar::OPTIONS].down) {
        // While a tutorial lesson runs its panels stay open.
        if (tutorial.lesson == 0) close_panels(true, true);
        option_menu.open();
        option_menu.show();
    } else {
        option_menu.close();
    }
    return true;
}

bool open_customers(ControlBar& bar) {
    close_panels_and_menu(bar);
    if (bar.buttons[ControlBar::CUSTOMERS].down) customer_panel.open_list();
    return true;
}

bool open_build(ControlBar& bar) {
    close_panels_and_menu(bar);
    if (bar.buttons[ControlBar::BUILD].down) bar.open_build_wizard();
    return true;
}

bool open_interior(ControlBar& bar) {
    close_panels_and_menu(bar);
    // The catalogue opens on the selected room's menu, or the whole restaurant's.
    if (bar.buttons[ControlBar::INTERIOR].down && city_view.current_firm()) {
        interior_panel.open_menu(InteriorPanel::menu_of_selection());
        interior_panel.show();
    }
    return true;
}

template <i32 kStep>
bool step_floor(ControlBar& bar) {
    bar.close_menu.close();
    bar.step_floor(kStep);
    return true;
}

bool open_upgrade(ControlBar& bar) {
    close_panels_and_menu(bar);
    if (!bar.buttons[ControlBar::UPGRADE].down) return true;
    // Only the player's own restaurant is upgraded; with none selected the
    // panel shows its no-restaurant page.
    Firm* firm = city_view.current_firm();
    const Group* player = group_array.player();
    // With a restaurant of another group, or with no player group to compare with, the click is
    // still used up but no page opens.
    if (firm && (!player || firm->group_id != player->id)) return true;
    if (firm) ControlBar::aim_at(firm);
    UpgradeExteriorPanel& panel = upgrade_exterior_panel;
    panel.chosen_id = firm ? firm->id : 0;
    panel.page = firm ? UpgradeExteriorPanel::UPGRADE_PAGE : UpgradeExteriorPanel::RESTAURANT_PAGE;
    panel.open();
    return true;
}

// The wall buttons switch the shown restaurant's walls and refresh it; the
// click goes on to the other buttons.
template <u8 kWallDisplay>
bool set_walls(ControlBar&) {
    // Walls sets mode 0 and the toggle sets mode 2. The mode has to be stored before refresh_city
    // so that the floor meshes are refreshed with the new value.
    city_view.wall_display = kWallDisplay;
    city_view.refresh_city(CityView::kRefreshFloorMeshes);
    city_view.remove_upgrade_actors();
    return false;
}

// Open, Reopen and Close: the restaurant's panels close and the New event
// jump is forgotten.
void leave_for_open_state(ControlBar& bar) {
    close_panels(true, true);
    // If these flags stayed set, process could still move the camera to a customer after the
    // player has turned to opening or closing the restaurant.
    bar.event_jump_pending = bar.event_watch_pending = bar.event_arrived = 0;
}

// Uses the selected restaurant without a null test: offered turns the Open button down when none
// is selected, so detect does not get here without one. The same holds for Reopen. Any new caller
// has to make that check itself.
bool open_firm(ControlBar& bar) {
    city_view.current_firm()->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    leave_for_open_state(bar);
    close_firm_panel.open(CloseFirmPanel::GRAND_OPENING);
    message_panel.close();
    sound_man.play_music_cue(kGrandOpeningCue);
    return true;
}

bool reopen_firm(ControlBar& bar) {
    city_view.current_firm()->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    leave_for_open_state(bar);
    close_firm_panel.open(CloseFirmPanel::REOPENING);
    sound_man.play_music_cue(kReopenCue);
    return true;
}

// Does not touch the open switch, unlike Open and Reopen; it only puts up the close menu page of
// the panel, and the restaurant stays open at this point.
bool close_firm(ControlBar& bar) {
    leave_for_open_state(bar);
    message_panel.close();
    if (bar.buttons[ControlBar::CLOSE].down) close_firm_panel.open(CloseFirmPanel::CLOSE_MENU);
    return true;
}

// Where each button stands, in ButtonId order: whether it latches (a push
// button looks pressed only while held), what its left edge is measured
// from, the fixed part or offset from that anchor, the spacings added for
// FIXED, and its top as a distance up from the display's bottom edge.
struct Placement {
    bool latching;
    Anchor anchor;
    i16 x;
    i16 steps;
    i16 y;
};

// With a spacing of 2, Build stands at 482 + 18 * 2 = 518, and SPEED_2 at 280 + 14 * 2 + 40 = 348.
// Rows with the same numbers, such as Play and Stop or Open, Close and Reopen, share one place, so
// only one button of such a group may be shown at a time. A new ButtonId needs a row at the same
// index here and in kButtons.
constexpr Placement kPlacements[ControlBar::BUTTON_COUNT] = {
    {true, FIXED, 0, 1, 36},      // ADVENTURE
    {true, FIXED, 35, 3, 36},     // REPORTS
    {true, FIXED, 70, 5, 36},     // RECIPES
    {true, FIXED, 105, 6, 36},    // FOOD_MENU
    {true, FIXED, 140, 8, 36},    // RESTAURANT_LIST
    {true, FIXED, 175, 9, 36},    // STAFF
    {true, FIXED, 210, 10, 36},   // CUSTOMERS
    {true, FIXED, 245, 12, 36},   // TIPS
    {false, CLOCK, 4, 0, 30},     // PLAY
    {false, CLOCK, 4, 0, 30},     // STOP
    {true, CLOCK, 29, 0, 28},     // SPEED_1
    {true, CLOCK, 40, 0, 28},     // SPEED_2
    {true, CLOCK, 51, 0, 28},     // SPEED_3
    {true, CLOCK, 62, 0, 28},     // SPEED_4
    {false, FLOORS, 2, 0, 35},    // FLOOR_UP
    {false, FLOORS, 2, 0, 18},    // FLOOR_DOWN
    {false, FLOORS, 18, 0, 34},   // WALLS
    {false, FLOORS, 18, 0, 34},   // WALLS_TOGGLE
    {true, FIXED, 482, 18, 36},   // BUILD
    {true, FIXED, 482, 18, 36},   // INTERIOR
    {false, FIXED, 517, 19, 36},  // OPEN
    {true, FIXED, 517, 19, 36},   // CLOSE
    {false, FIXED, 517, 19, 36},  // REOPEN
    {true, FIXED, 552, 20, 36},   // UPGRADE
    {false, FIXED, 587, 22, 36},  // NEW_EVENT
    {true, FIXED, 622, 23, 36},   // MESSAGES
    {true, FIXED, 657, 25, 36},   // OPTIONS
};

// The buttons in ButtonId order (row i is buttons[i]); each stands where its
// placement puts it, so the rows' own offsets are 0.
constexpr PanelButtonRow<ControlBar> kButtons[ControlBar::BUTTON_COUNT] = {
    {nullptr, {"advU", "advD", "advO", "advDi"}, 0, 0, "BAdvent", "BAdvD", open_adventure},
    {nullptr, {"REPORT_U", "REPORT_D", "REPORT_O", "REPOR_DI"}, 0, 0, "BReport", nullptr, open_reports},
    {nullptr, {"RECIPE_U", "RECIPE_D", "RECIPE_O", "RECIPEDi"}, 0, 0, "BRecipe", "BRecipeD", open_recipes},
    {nullptr, {"MENU_U", "MENU_D", "MENU_O", "MENU_DI"}, 0, 0, "BMenu", "BMenuD", open_food_menu},
    {nullptr, {"RANT_U", "RANT_D", "RANT_O", "RANT_DI"}, 0, 0, "BRest", nullptr, open_restaurant_list},
    {nullptr, {"CHEF_U", "CHEF_D", "CHEF_O", "CHEF_DI"}, 0, 0, "BChef", "BChefD", open_staff},
    {nullptr, {"CUST_U", "CUST_D", "CUST_O", "CUST_DI"}, 0, 0, "BCust", "BCustD", open_customers},
    {nullptr, {"tipsU", "tipsD1", "tipsO", "tipsDi"}, 0, 0, "Tips", "TipsDi", open_tips},
    {nullptr, {"PLAY_U", "STOP_U", "STOP_O", "STOP_DI"}, 0, 0, "BPlay", nullptr, pick_speed<0>},
    {nullptr, {"STOP_U", "PLAY_U", "PLAY_O", "PLAY_DI"}, 0, 0, "BStop", nullptr, pick_speed<0>},
    {nullptr, {"SPD_ON", "SPD_ON", "SPD_ON", "SPD_ON"}, 0, 0, "BSp1", nullptr, pick_speed<1>},
    {nullptr, {"SPD_OFF", "SPD_ON", "SPD_OFF", "SPD_OFF"}, 0, 0, "BSp2", nullptr, pick_speed<2>},
    {nullptr, {"SPD_OFF", "SPD_ON", "SPD_OFF", "SPD_OFF"}, 0, 0, "BSp3", nullptr, pick_speed<3>},
    {nullptr, {"SPD_OFF", "SPD_ON", "SPD_OFF", "SPD_OFF"}, 0, 0, "BSp4", nullptr, pick_speed<4>},
    {nullptr, {"FLUPU", "FLUPD", "FLUPO", "FLUPDI"}, 0, 0, "BFup", "BFupDi", step_floor<1>},
    {nullptr, {"FLDOU", "FLDOD", "FLDOO", "FLDODI"}, 0, 0, "BFdown", "BFdoDi", step_floor<-1>},
    {nullptr, {"wallU", "wallD", "wallO", "wallDi"}, 0, 0, "WallOff", nullptr, set_walls<0>},
    {nullptr, {"wallNoU", "wallNoD", "wallNoO", "wallNoDi"}, 0, 0, "WallTogg", nullptr, set_walls<2>},
    {nullptr, {"BUILD_U", "BUILD_D", "BUILD_O", "BUILD_DI"}, 0, 0, "BBuild", "DBBuild", open_build},
    {nullptr, {"INTERU", "INTERD", "INTERO", "INTERDI"}, 0, 0, "BInter", nullptr, open_interior},
    {nullptr, {"OPEN_U", "OPEN_D", "OPEN_O", "OPEN_DI"}, 0, 0, "BOpen", "BOpenD", open_firm},
    {nullptr, {"CLOSEU", "CLOSED", "CLOSEO", "CLOSEDI"}, 0, 0, "BClose", nullptr, close_firm},
    {nullptr, {"REO_U", "REO_D", "REO_O", "REO_DI"}, 0, 0, "BReo", nullptr, reopen_firm},
    {nullptr, {"UPG_U", "UPG_D", "UPG_O", "UPG_DI"}, 0, 0, "BUPGRAD", "DBUPGRA", open_upgrade},
    {nullptr, {"neU", "neD", "neO", "neDi"}, 0, 0, "NewEvent", "NewEvenD", pick_new_event},
    {nullptr, {"MSG_U", "MSG_D", "MSG_O", "MSG_DI"}, 0, 0, "BMessage", "BNoMess", open_messages},
    {nullptr, {"OPTION_U", "OPTION_D", "OPTION_O", "OPTION_U"}, 0, 0, "BOption", nullptr, open_options},
};

// A choice of the close menu, one under another from its top left corner;
// hidden until the menu offers it.
constexpr PanelButtonRow<ControlBar> kMenuChoice = {
    nullptr, {"BUTT_U", "BUTT_D", "BUTT_O"}, kMenuButtonX, kMenuButtonY, nullptr, nullptr,
    nullptr, {.enabled = 0, .visible = 0}};

// The order in which the buttons are asked for input: the selected
// restaurant's own first, then the panels, the event jump, the clock and the
// floors. The Enter key is taken after Messages.
constexpr ControlBar::ButtonId kFirmOrder[] = {ControlBar::OPEN, ControlBar::REOPEN, ControlBar::CLOSE,
                                               ControlBar::WALLS, ControlBar::WALLS_TOGGLE};
// These are asked only while the close menu is down, whereas the restaurant's own buttons before
// them are asked even when it is up.
constexpr ControlBar::ButtonId kPanelOrder[] = {ControlBar::ADVENTURE, ControlBar::REPORTS, ControlBar::RESTAURANT_LIST,
                                                ControlBar::MESSAGES};
// These come after the Enter key test in detect, so while that key is the current character none
// of them can be clicked.
constexpr ControlBar::ButtonId kRestOrder[] = {
    ControlBar::NEW_EVENT, ControlBar::SPEED_1,    ControlBar::SPEED_2,   ControlBar::SPEED_3,   ControlBar::SPEED_4,
    ControlBar::PLAY,      ControlBar::STOP,       ControlBar::RECIPES,   ControlBar::FOOD_MENU, ControlBar::STAFF,
    ControlBar::TIPS,      ControlBar::OPTIONS,    ControlBar::CUSTOMERS, ControlBar::BUILD,     ControlBar::INTERIOR,
    ControlBar::FLOOR_UP,  ControlBar::FLOOR_DOWN, ControlBar::UPGRADE};

// The section boundaries the spacers stand 2 pixels left of: fixed part and
// spacings.
constexpr i16 kSpacers[][2] = {{33, 2},   {68, 4},   {138, 7},  {243, 11}, {278, 13},
                               {429, 15}, {480, 17}, {585, 21}, {655, 24}};

// One game speed: the factor for the clock, and the flag that set_speed hands on to sys with it.
struct SpeedRow {
    i16 multiplier;
    bool remember;
};
// Level n is row n - 1. Level 1 is normal speed and the one row without the remember flag; level 4
// jumps to 12 times. Level 0, the pause, has no row.
constexpr SpeedRow kSpeeds[ControlBar::kSpeedLevels] = {{1, false}, {2, true}, {4, true}, {12, true}};

// Left edge of the clock section. The sum is made in floating point and cut to whole pixels once:
// a spacing of 2.5 gives 280 + 35 = 315. The background and the clock's text use it too, so they
// move together with the buttons.
i32 clock_x(float s) { return i32(280.0f + 14.0f * s); }
i32 floors_x(float s) { return i32(431.0f + 16.0f * s); }

// Anchored buttons add a whole offset to a section edge that is already cut to pixels, so they
// keep exact distances to each other at any width. FIXED ones are cut one by one: with a spacing
// of 2.5, Reports gets 35 + 7.5 = 42.5 and stands at 42.
i32 button_left(const Placement& b, float s) {
    switch (b.anchor) {
    case CLOCK: return clock_x(s) + b.x;
    case FLOORS: return floors_x(s) + b.x;
    default: return i32(float(b.x) + float(b.steps) * s);
    }
}

// The bar's own pictures, each found in its set once and then by handle.
enum Picture : u8 { BACK, BACK_LEFT, BACK_RIGHT, SPACER, CLOCK_BACK, WALL_BACK, EVENT_BACK, PICTURE_COUNT };
// Must keep the order of Picture, as that value picks both the name here and the handle below.
constexpr const char* kPictureNames[PICTURE_COUNT] = {"bh", "bh_l", "bh_r", "spacer", "bgcenter", "wallBg", "neBg"};
// Kept at file level and not in the bar, so the handles outlast deinit and a later init.
BmpHandle picture_handles[PICTURE_COUNT];

// BACK is the one picture that passes right and bottom, to reach the far corner of the display;
// the others leave them at -1.
void put(i32 x, i32 y, Picture picture, BmpRes* set, i16 right = -1, i16 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), picture_handles[picture], kPictureNames[picture], set,
                      {.right = right, .bottom = bottom});
}

}  // namespace

// Can be run again at any time because it starts by letting go of the old state. It has to be run
// again after the display mode changes, since the button places and the spacing are worked out
// here and then kept.
void ControlBar::init() {
    deinit();
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    pictures = &bottom_bar_res;
    // The width beyond what the buttons and sections need is shared equally among the gaps. The
    // result stays a fraction so that the rounding loss does not add up from button to button.
    spacing = float(w - kFixedWidth) / float(kGaps);
    for (size_t i = 0; i < BUTTON_COUNT; ++i)
        create_row_button(*this, kButtons, i, pictures, {button_left(kPlacements[i], spacing), h - kPlacements[i].y});
    const PanelOrigin menu = centred_origin(kCloseMenuWidth, kPopupHeight);
    const PanelOrigin sale = centred_origin(kSalePopupWidth, kPopupHeight);
    // Opened only to set its place, size and font, then closed at once. Left open, it would make
    // detect return early and keep the panel buttons from getting clicks. The sale popup below is
    // set up the same way.
    close_menu.open(i16(menu.x), i16(menu.y), kCloseMenuWidth, kPopupHeight, 0, &font_verdana_12_bold, 1, 200);
    close_menu.close();
    sale_popup.open(i16(sale.x), i16(sale.y), kSalePopupWidth, kPopupHeight, 1, &font_verdana_12_bold, 1, 200);
    sale_popup.close();
    // The four choices share one row and differ in their origin, which moves down by 30 pixels
    // each time: menu.y, then 30, 60 and 90 below it.
    for (i32 k = 0; k < 4; ++k)
        create_button_from_row(menu_buttons[k], kMenuChoice, pictures, {menu.x, menu.y + kMenuButtonPitch * k});
    if (!texture) texture = texture_manager.load("botbar", kTextureKind, false, false);
    saved_speed_level = 1;
    shown = 1;
    event_jump_pending = event_watch_pending = event_arrived = 0;
}

// Called on its own and also at the head of init, so there may be no texture yet. Setting the
// pointer to null after the release keeps a second call from releasing the same texture twice.
void ControlBar::deinit() {
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    for (Button2D& b : buttons) b.deinit();
    for (Button2D& b : menu_buttons) b.deinit();
    close_menu.close();
    sale_popup.close();
    // With this cleared, disp and detect return at once and the buttons just taken down are not
    // used.
    shown = 0;
}

// Level 3 gives multiplier 4 with remember set. For level 0 or one above the table it returns
// false and leaves both outputs untouched, so callers must give them a start value or test the
// result.
bool ControlBar::speed_of_level(i32 level, i16* multiplier, bool* remember) {
    if (level < 1 || level > kSpeedLevels) return false;
    *multiplier = kSpeeds[level - 1].multiplier;
    *remember = kSpeeds[level - 1].remember;
    return true;
}

// The reverse of speed_of_level: 12 gives level 4. A multiplier that no row has, such as 3, gives
// 0, which is no speed level.
i32 ControlBar::level_of_speed(i32 multiplier) {
    for (i32 level = 1; level <= kSpeedLevels; ++level)
        if (kSpeeds[level - 1].multiplier == multiplier) return level;
    return 0;
}

// Level 0 pauses a running game and resumes a paused one, unless pause_only is set, in which case
// a paused game stays paused. Levels 1 to 4 set a speed. While either option menu is up the call
// does nothing at all, so the buttons keep their state too.
void ControlBar::set_speed(i32 level, bool pause_only) {
    if (option_menu.visible || game_option_menu.open) return;
    // Lights a bar of buttons up to the chosen level: level 3 presses SPEED_1 to SPEED_3 and
    // releases SPEED_4. This counts on the four ids following one another in ButtonId.
    for (i32 i = 1; i <= kSpeedLevels; ++i) buttons[SPEED_1 + i - 1].down = u8(level >= i);
    if (level == 0) {
        // The loop above has released all four for level 0, so the first is pressed again by hand.
        buttons[SPEED_1].down = 1;
        if (sys.running)
            sys.pause();
        else if (!pause_only)
            sys.resume();
    } else {
        // Start values only; a level above the table makes speed_of_level return false and the
        // game's speed stays as it was.
        i16 multiplier = 0;
        bool remember = false;
        if (speed_of_level(level, &multiplier, &remember)) sys.set_speed(multiplier, remember);
    }
    // Faster or paused, the actors' sounds stop; interface sounds play on.
    if (!(sys.running && sys.speed == 1)) sound_man.stop_all(true, false);
}

// Gathers everything the lock rules depend on into plain values, so the rules themselves read no
// game state. Note that feature_level comes from the game's tutorial_lesson while lesson comes
// from the tutorial object; the two are tested separately. With no restaurant selected, has_firm
// and open_switch keep the struct's defaults.
BarLockState ControlBar::lock_state() {
    BarLockState state;
    state.stage = game.scenario_number;
    state.game_type = game.game_type;
    state.feature_level = game.tutorial_lesson;
    state.lesson = tutorial.lesson;
    state.lesson_step = tutorial.current_step();
    state.inside = city_view.current_floor() != nullptr;
    if (const Firm* firm = city_view.current_firm()) {
        state.has_firm = true;
        state.open_switch = firm->open_switch;
    }
    return state;
}

void ControlBar::apply_campaign_locks() { apply_campaign_locks(lock_state()); }

// First undoes what an earlier call may have left, the tutorial help pictures and three disabled
// buttons, then returns for games without locks: stage 0, game type 2, or type 1 past stage 5.
// Otherwise it turns a list of buttons off and lets the level, the lesson and the shown floor turn
// some back on. It overwrites enabled states set earlier, so disp sets its own wishes first and
// calls this after them.
void ControlBar::apply_campaign_locks(const BarLockState& st) {
    for (ButtonId id : {RESTAURANT_LIST, RECIPES, REPORTS}) buttons[id].enabled = 1;
    buttons[STAFF].set_disabled_help_bitmap("BChefD");
    buttons[FOOD_MENU].set_disabled_help_bitmap("BMenuD");
    buttons[CUSTOMERS].set_disabled_help_bitmap("BCustD");
    buttons[MESSAGES].set_disabled_help_bitmap("BNoMess");
    buttons[ADVENTURE].set_disabled_help_bitmap("BAdvD");
    buttons[OPEN].set_disabled_help_bitmap("BOpenD");
    buttons[UPGRADE].set_disabled_help_bitmap("DBUPGRA");
    // Only the first campaign's first five stages are locked down.
    if (st.stage == 0 || st.game_type == 2 || (st.game_type == 1 && st.stage > 5)) return;
    // From here a button is on only if a rule below allows it. Build, Messages and the floor
    // buttons are not turned on again here; disp gives them their state after the locks have run.
    for (ButtonId id : {STAFF, FOOD_MENU, RESTAURANT_LIST, RECIPES, REPORTS, CUSTOMERS, BUILD, ADVENTURE, MESSAGES,
                        INTERIOR, FLOOR_UP, FLOOR_DOWN, OPEN, CLOSE, REOPEN})
        buttons[id].enabled = 0;
    const bool lesson = st.lesson != 0;
    // The tutorial's help pictures are used before stage 3 and during any lesson. At stage 4 with
    // no lesson running, the usual pictures set above remain.
    if (!(st.stage >= 3 && !lesson)) {
        static constexpr struct {
            ButtonId id;
            const char* help;
        } kTutorialHelp[] = {{ADVENTURE, "BTAdvD"}, {REPORTS, "BTReport"},       {RECIPES, "BTRecipe"},
                             {FOOD_MENU, "BTMenu"}, {RESTAURANT_LIST, "BTRest"}, {CUSTOMERS, "BTCust"},
                             {STAFF, "BTChef"},     {BUILD, "BTBuild"},          {OPEN, "BTOpen"},
                             {CLOSE, "BTClose"},    {REOPEN, "BTReo"},           {UPGRADE, "BTUPGRAD"}};
        for (const auto& h : kTutorialHelp) buttons[h.id].set_disabled_help_bitmap(h.help);
    }
    // Level 5 with a lesson running stops here, so every button in the list above stays off.
    if (st.feature_level == 5 && lesson) return;
    const i32 level = st.feature_level;
    // The levels add up: at level 2 inside a restaurant, Interior, Recipes and Food menu are all
    // on, while Customers and Staff still wait for level 3.
    if (level >= 1) {
        buttons[OPTIONS].enabled = 1;
        // At level 1, the first lesson holds Interior back until its step 12: at step 11 it is
        // still off even inside a restaurant.
        const bool early_first_lesson = st.lesson == 1 && st.lesson_step < 12 && level == 1;
        if (st.inside && !early_first_lesson) buttons[INTERIOR].enabled = 1;
    }
    if (level >= 2) {
        buttons[RECIPES].enabled = 1;
        if (st.inside) buttons[FOOD_MENU].enabled = 1;
    }
    if (level >= 3) {
        buttons[RESTAURANT_LIST].enabled = buttons[REPORTS].enabled = 1;
        if (st.inside) buttons[CUSTOMERS].enabled = buttons[STAFF].enabled = 1;
    }
    // Three separate ways to allow it: lesson 3 from step 8 on, lesson 6 at any step, or no lesson
    // and at least level 3.
    const bool may_open = (st.lesson == 3 && st.lesson_step >= 8) || st.lesson == 6 || (!lesson && level >= 3);
    // The list above has turned off Open, Close and Reopen together; this turns on the one that
    // fits the restaurant's switch.
    if (may_open && st.has_firm) enable_open_button(st.open_switch);
    // Upgrade is not in the list above and is only ever turned off here. From level 4 with no
    // lesson, it keeps the state the caller gave it.
    if (level < 4 || lesson) buttons[UPGRADE].enabled = 0;
    buttons[ADVENTURE].enabled = u8(!lesson);
}

// Enables exactly one of Open, Close and Reopen and returns its id: an open restaurant offers
// Close, a new one Open, one the player closed Reopen. For any other switch value it returns -1
// and leaves all three as they were, and disp then shows none of them.
i32 ControlBar::enable_open_button(i8 open_switch) {
    // BUTTON_COUNT is no real button, so it stands for no match found.
    ButtonId offered = BUTTON_COUNT;
    if (open_switch == FIRM_OPEN_FOR_BUSINESS) offered = CLOSE;
    if (open_switch == FIRM_NEVER_OPENED) offered = OPEN;
    if (open_switch == FIRM_CLOSED_BY_PLAYER) offered = REOPEN;
    if (offered == BUTTON_COUNT) return -1;
    for (ButtonId id : {OPEN, CLOSE, REOPEN}) buttons[id].enabled = u8(id == offered);
    return offered;
}

// With a restaurant's floor on show, the list opens on the current city with that restaurant's row
// chosen; otherwise the struct's defaults are returned unchanged.
RestaurantListOpening ControlBar::restaurant_list_opening() {
    RestaurantListOpening opening;
    const Firm* firm = city_view.current_firm();
    const City* city = city_view.current_city();
    if (!city_view.current_floor() || !firm || !city) return opening;
    opening.view_mode = 1;
    opening.city_flag = 1;
    opening.city = city_view.city_index;
    // The list's places count from 1. If the restaurant is not in it, the row keeps its default.
    for (i32 n = 1; n <= city->list_count(City::FIRMS); ++n)
        if (city->list_id(City::FIRMS, n) == firm->id) opening.row = n;
    return opening;
}

// Tells whether a button may be asked for a click now. Buttons such as Play and Stop stand on the
// same spot, so detect needs this to avoid asking the one that is not on show. For Open and Reopen
// it also ensures the selected restaurant their actions need.
bool ControlBar::offered(ButtonId id) {
    const bool inside = city_view.current_floor() != nullptr;
    switch (id) {
    case PLAY: return sys.running;
    case STOP: return !sys.running;
    case BUILD: return !inside;
    case MESSAGES: return inside;
    case OPEN:
    case CLOSE:
    case REOPEN:
    case WALLS:
    case WALLS_TOGGLE: return city_view.current_firm() != nullptr;
    default: return true;
    }
}

// The city has to change first, as the restaurant may stand in a city other than the shown one. A
// null restaurant leaves the view alone.
void ControlBar::aim_at(Firm* firm) {
    if (!firm) return;
    city_view.change_city(firm->city);
    city_view.focus_on_occupier(firm, false, false);
    city_view.stop_follow(false);
}

// Corrects speeds 2 to 4 from the real game speed, whatever the last click left in them: speed 4
// presses SPEED_2 and SPEED_3. SPEED_1 is not touched, as its four faces are the same picture.
void ControlBar::light_speeds() {
    buttons[SPEED_2].set_help_bitmap("BSp2");
    buttons[SPEED_3].set_help_bitmap("BSp3");
    buttons[SPEED_4].set_help_bitmap("BSp4");
    // A speed of 0 is replaced by the speed kept for the pause, so the lights still show what the
    // game will return to.
    const i32 speed = sys.speed != 0 ? sys.speed : sys.paused_speed;
    i32 lit = 3;  // speeds 2 to 4
    if (speed == 1)
        lit = 0;
    else if (speed == 2)
        lit = 1;
    else if (speed == 4)
        lit = 2;
    for (i32 i = 0; i < 3; ++i) buttons[SPEED_2 + i].down = u8(i < lit);
}

void ControlBar::draw_background(i32 w, i32 h) {
    BackgroundKey key;
    // Clears the padding bytes as well as the fields; a key that is compared by its bytes would
    // otherwise differ at random between two equal backgrounds.
    std::memset(&key, 0, sizeof key);
    picture_source(&key.source, pictures);
    // The spacers and both section backs move with the spacing, so it has to be part of the key.
    key.spacing = spacing;
    kept_background.put(key, [&] { draw_background_pictures(w, h); });
}

// BACK spans the full width and has to be drawn first, because the ends, spacers and section backs
// lie on top of it.
void ControlBar::draw_background_pictures(i32 w, i32 h) {
    const i32 top = h - kHeight;
    put(0, top, BACK, pictures, i16(w - 1), i16(h - 1));
    put(0, top, BACK_LEFT, pictures);
    put(w - 5, top, BACK_RIGHT, pictures);
    // With a spacing of 2.5, the spacer {68, 4} lands at 68 + 10 = 78, just left of Recipes at 82.
    for (const auto& s : kSpacers) put(i32(float(s[0]) + float(s[1]) * spacing), top, SPACER, pictures);
    put(clock_x(spacing), top, CLOCK_BACK, pictures);
    put(floors_x(spacing), h - 37, WALL_BACK, pictures);
}

// Pass 1 settles the state of the buttons and draws them, pass 4 writes the date and time over
// them. The order inside pass 1 matters: wishes are set, the locks are applied, and only then is a
// button shown, since each is drawn with the state it has at that moment.
void ControlBar::disp(i32 pass) {
    if (!shown) return;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    if (pass == 1) {
        draw_background(w, h);
        // The buttons are drawn as one kept stretch, each with the state it
        // has where it is shown.
        PictureSource source;
        std::memset(&source, 0, sizeof source);
        picture_source(&source, pictures);
        button_row.begin(source);
        // Play and Stop share a place; the one enabled here is also the one shown further down and
        // the one offered lets be clicked.
        buttons[PLAY].enabled = sys.running;
        buttons[STOP].enabled = u8(!sys.running);
        // The pressed states are taken from the panels on every drawing, so a panel closed in some
        // other way lets its button up. A change made by a click therefore lasts only until the
        // next pass 1.
        buttons[OPTIONS].down = option_menu.visible;
        // Each latching button shows whether its panel is up.
        buttons[TIPS].down = tips_panel.visible;
        buttons[CLOSE].down = close_firm_panel.visible;
        buttons[ADVENTURE].down = adventure_panel.shown;
        buttons[REPORTS].down = report_panel.visible;
        buttons[MESSAGES].down = message_panel.visible;
        buttons[RECIPES].down = recipe_menu_interface.open_flag;
        buttons[FOOD_MENU].down = food_menu_interface.open;
        buttons[UPGRADE].down = upgrade_exterior_panel.visible;
        buttons[STAFF].down = chef_panel.shown;
        buttons[CUSTOMERS].down = customer_panel.open;
        buttons[INTERIOR].down = interior_panel.visible;
        buttons[RESTAURANT_LIST].down = restaurant_panel.visible;
        buttons[BUILD].down = u8(build_wizard_shown());
        const bool inside = city_view.current_floor() != nullptr;
        Firm* firm = city_view.current_firm();
        // The walls: inside, the button of the other mode is offered (none
        // in the faded mode 1); in the street Walls shows disabled.
        if (inside) {
            const u8 walls = city_view.wall_display;
            buttons[WALLS].enabled = u8(walls == CityView::kDefaultWallDisplay);
            buttons[WALLS_TOGGLE].enabled = u8(walls == 0);
            if (walls == 0) button_row.show(buttons[WALLS_TOGGLE]);
            if (walls == CityView::kDefaultWallDisplay) button_row.show(buttons[WALLS]);
        } else {
            buttons[WALLS].enabled = buttons[WALLS_TOGGLE].enabled = 0;
            button_row.show(buttons[WALLS]);
        }
        if (!inside) {
            // In the street none of these has a restaurant interior to work on.
            for (ButtonId id : {INTERIOR, FOOD_MENU, STAFF, CUSTOMERS, OPEN, CLOSE, REOPEN}) buttons[id].enabled = 0;
            apply_campaign_locks();
            // Build is offered in the street while the city has a site.
            buttons[BUILD].enabled = u8(BuildRtBdPanel::city_has_site());
            buttons[BUILD].set_disabled_help_bitmap("DBBuild");
            // Game type 1 in scenarios 1 to 16 and all of type 2 have no building from the street,
            // even if the city has a site. Type 1 at scenario 17 goes by the site alone.
            if ((game.game_type == 1 && game.scenario_number >= 1 && game.scenario_number <= 16) ||
                game.game_type == 2) {
                buttons[BUILD].enabled = 0;
                buttons[BUILD].set_disabled_help_bitmap("BTBuild");
            }
            button_row.show(buttons[BUILD]);
            button_row.show(buttons[UPGRADE]);
        } else {
            // With a restaurant's floor shown, Interior stands in Build's place.
            buttons[INTERIOR].enabled = 1;
            buttons[BUILD].enabled = 0;
            if (firm) buttons[UPGRADE].enabled = 1;
            for (ButtonId id : {FOOD_MENU, STAFF, CUSTOMERS}) buttons[id].enabled = 1;
            apply_campaign_locks();
            button_row.show(buttons[UPGRADE]);
            button_row.show(buttons[INTERIOR]);
        }
        // Overwrites what the earlier lock call decided for Adventure, so the locks have to be
        // applied once more before it is shown.
        buttons[ADVENTURE].enabled = u8(game.scenario_number != 0);
        apply_campaign_locks();
        button_row.show(buttons[sys.running ? PLAY : STOP]);
        for (ButtonId id : {RESTAURANT_LIST, RECIPES, ADVENTURE, FOOD_MENU, CUSTOMERS, STAFF})
            button_row.show(buttons[id]);
        // Open, Close or Reopen by the selected restaurant's open switch;
        // with none selected, Open as it is.
        if (!firm) {
            button_row.show(buttons[OPEN]);
        } else {
            // This may enable a button the campaign still forbids, so the locks follow it. The
            // returned id is kept because the locks change only the enabled states; a forbidden
            // button is still shown, but disabled.
            const i32 shown_button = enable_open_button(firm->open_switch);
            apply_campaign_locks();
            if (shown_button >= 0) button_row.show(buttons[shown_button]);
        }
        button_row.show(buttons[OPTIONS]);
        button_row.show(buttons[REPORTS]);
        light_speeds();
        for (i32 i = SPEED_1; i <= SPEED_4; ++i) button_row.show(buttons[i]);
        // These calls and light_floor_buttons set their own enabled states after the last lock
        // call, so theirs are the ones that count.
        disp_message_button(1);
        disp_event_button(1);
        disp_tips_button(1);
        light_floor_buttons();
        button_row.show(buttons[FLOOR_UP]);
        button_row.show(buttons[FLOOR_DOWN]);
        // Ends the stretch started by begin; buttons shown for pass 1 have to come between the
        // two.
        button_row.finish();
    } else if (pass == 4) {
        // Both change once a game day and minute: kept formatted in between.
        static KeptText<3> date_shown;
        static KeptText<1> time_shown;
        const i32 month = game_clock.month, day = game_clock.month_day, year = game_clock.year;
        const float minute = game_clock.minute;
        const char* date =
            date_shown.get({month, day, year}, [&](char* out, size_t size) { date_text(out, size, month, day, year); });
        // The key is the whole minute, so the fraction that changes from frame to frame does not
        // cause the text to be formatted again.
        const char* time = time_shown.get({i32(minute)}, [&](char* out, size_t size) { time_text(out, size, minute); });
        const i32 x0 = clock_x(spacing);
        static KeptLines clock_lines;
        clock_lines.begin();
        // Date and time share a column 72 pixels wide, from 75 to 147 right of the clock section's
        // edge, in two lines of 12 pixels each.
        clock_lines.centre(font_verdana_10, x0 + 75, h - 32, x0 + 147, h - 20, date, kWhite);
        clock_lines.centre(font_verdana_10, x0 + 75, h - 20, x0 + 147, h - 8, time, kWhite);
        clock_lines.finish();
    }
    // Both popups get every pass, not just the two the bar itself draws in, and come after the
    // bar's own pictures and text.
    close_menu.disp(u8(pass));
    sale_popup.disp(u8(pass));
}

// The old selection and lists are cleared before the panel shows. The two rebuild ids are set to 0
// so that a restaurant chosen for rebuilding earlier does not carry over into this new start.
void ControlBar::open_build_wizard() {
    BuildRtBdPanel& plots = building_resturant_building_detail_panel;
    plots.reset_selection();
    plots.clear_lists();
    plots.show();
    building_resturant_independent_panel.rebuild_firm_id = 0;
    building_resturant_rename_panel.rebuild_firm_id = 0;
    mini_map.open_for_sites();
}

// Finds the shown floor by comparing pointers, as the view gives the floor and not its number.
// Floors count from 1, and a step past either end does nothing: on floor 3 of 3, a step up asks
// for 4 and returns. All floors count here, also those below the street floor, where
// light_floor_buttons already turns the down button off.
void ControlBar::step_floor(i32 step) {
    Firm* firm = city_view.current_firm();
    const void* shown_floor = city_view.current_floor();
    if (!firm || !shown_floor) return;
    for (i32 i = 1; i <= firm->floor_count(); ++i) {
        if (static_cast<const void*>(firm->get_floor(i)) != shown_floor) continue;
        const i32 next = i + step;
        if (next < 1 || next > firm->floor_count()) return;
        city_view.show_firm_floor(firm->id, next);
        if (city_view.view && city_view.cam_man) {
            // The new floor may allow a different camera range, so a copy of the present camera is
            // clamped and given to the camera manager as the goal, with the present camera as the
            // start.
            CameraParams target = city_view.view->camera;
            city_view.clamp_camera(&target);
            city_view.cam_man->set_target(city_view.view->camera, target);
        }
        return;
    }
}

void ControlBar::light_floor_buttons() {
    // Both are offered with a restaurant selected, but not past its top or
    // its street floor, nor for a restaurant of one floor.
    Button2D& up = buttons[FLOOR_UP];
    Button2D& down = buttons[FLOOR_DOWN];
    Firm* firm = city_view.current_firm();
    up.enabled = down.enabled = u8(firm != nullptr);
    if (!firm) return;
    const i32 main_floor = firm->get_main_floor_index();
    // With the street floor at 2 and 3 storeys above ground, the top floor is 2 + 3 - 1 = 4.
    const i32 top_floor = main_floor + firm->storeys_above - 1;
    if (firm->storeys_above <= 1) {
        up.enabled = down.enabled = 0;
    } else {
        const void* shown_floor = city_view.current_floor();
        // Only an end floor turns a button off; on a floor in between, both stay on.
        for (i32 i = main_floor; i <= top_floor; ++i) {
            if (static_cast<const void*>(firm->get_floor(i)) != shown_floor) continue;
            if (i == main_floor) down.enabled = 0;
            if (i == top_floor) up.enabled = 0;
        }
    }
    // Comes last so that the first scenario overrules whatever the floors allowed.
    if (game.game_type == 1 && game.scenario_number == 1) up.enabled = down.enabled = 0;
}

// In pass 1 the button joins the row being collected, so begin must have been called before and
// finish must follow; in any other pass it is drawn directly.
void ControlBar::show_button(Button2D& b, i32 pass) {
    if (pass == 1)
        button_row.show(b);
    else
        b.disp(pass);
}

void ControlBar::disp_message_button(i32 pass) {
    // A selected restaurant with new messages blinks the button through
    // "msg_1" to "msg_3" and back; messages appearing play the message cue.
    // The button is offered while the selected restaurant has any message.
    static i32 frame = 1;
    static bool rising = true;
    static u32 last_step = 0;
    static bool had_messages = false;
    constexpr i32 kMessageFrames = 3;
    Button2D& b = buttons[MESSAGES];
    const Firm* firm = city_view.current_firm();
    const bool messages = firm && firm->message_count() > 0;
    if (messages && firm->new_message) {
        const u32 now = sys.last_tick_time;
        // The unsigned difference stays right when the tick count wraps round to 0. However much
        // time has passed, the face moves one step per call, and it runs 1, 2, 3, 2, 1.
        if (now - last_step >= kBlinkMs) {
            last_step = now;
            frame = rising ? frame + 1 : frame - 1;
            if (frame >= kMessageFrames) rising = false;
            if (frame <= 1) rising = true;
        }
        // Builds the picture name by adding one digit, so frame 2 gives "msg_2"; this works for
        // frames up to 9.
        char face[8] = {'m', 's', 'g', '_', char('0' + frame), 0};
        b.set_face(Button2D::NORMAL, face, 0xFFFFFFFFu);
    } else {
        b.set_face(Button2D::NORMAL, "MSG_U", 0xFFFFFFFFu);
    }
    // While a tutorial lesson runs the button is disabled with "TBNoMess"
    // and appearing messages stay silent.
    const bool lesson = tutorial.lesson != 0;
    // The cue plays on the change from no messages to some. As the test looks at the selected
    // restaurant, choosing one with messages after one without also plays it.
    if (pass == 1 && messages && !had_messages && !lesson) sound_man.play_music_cue(kMessageCue);
    // Updated during a lesson too, so messages that came in silently then do not sound when the
    // lesson ends.
    if (pass == 1) had_messages = messages;
    b.set_help_bitmap("BMessage");
    b.set_disabled_help_bitmap(lesson ? "TBNoMess" : "BNoMess");
    b.enabled = u8(messages && !lesson);
    show_button(b, pass);
}

void ControlBar::disp_event_button(i32 pass) {
    // Shared by every showing of the bar for the whole run.
    static i32 frame = 1;
    static bool rising = true;
    static u32 last_step = 0;
    static bool had_events = false;
    Button2D& b = buttons[NEW_EVENT];
    // Counts all recorded events, not just those of the selected restaurant, so the button works
    // from the street as well.
    const bool events = event_registry.count() > 0;
    if (events) {
        const u32 now = sys.last_tick_time;
        if (now - last_step >= kBlinkMs) {
            last_step = now;
            // With two faces the direction turns at every step, and the button swaps between
            // "neD1" and "neD2".
            frame = rising ? frame + 1 : frame - 1;
            if (frame >= kEventFrames) rising = false;
            if (frame <= 1) rising = true;
        }
        char face[8] = {'n', 'e', 'D', char('0' + frame), 0};
        b.set_face(Button2D::NORMAL, face, 0xFFFFFFFFu);
    } else {
        b.set_face(Button2D::NORMAL, "neU", 0xFFFFFFFFu);
    }
    // While a tutorial lesson runs the button is disabled with "NewEveTD"
    // and appearing events stay silent.
    const bool lesson = tutorial.lesson != 0;
    if (events && !had_events && !lesson) sound_man.play_music_cue(kMessageCue);
    had_events = events;
    b.enabled = u8(events && !lesson);
    b.set_help_bitmap("NewEvent");
    b.set_disabled_help_bitmap(lesson ? "NewEveTD" : "NewEvenD");
    // The backing picture has to come before the button so that the button lies on top. In pass 1
    // it goes through the button row to keep that order.
    if (current_display_mode.width == kSmallestWidth) {
        if (pass == 1)
            button_row.picture(kEventBackX, kEventBackY, picture_handles[EVENT_BACK], kPictureNames[EVENT_BACK],
                               pictures);
        else
            put(kEventBackX, kEventBackY, EVENT_BACK, pictures);
    }
    show_button(b, pass);
}

// With no tips query set there is nothing unread, and the button is disabled as well.
bool ControlBar::has_unread_tips() const { return tips_query && tips_query->latest_unread() != 0; }

void ControlBar::disp_tips_button(i32 pass) {
    // The face is "tipsD2" while unread tips wait, and the button enabled
    // while the tips list has entries.
    Button2D& b = buttons[TIPS];
    b.set_face(Button2D::NORMAL, has_unread_tips() ? "tipsD2" : "tipsU", 0xFFFFFFFFu);
    // Tips that were already read still count here, so the list can be opened again when nothing
    // new is waiting.
    b.enabled = u8(tips_query && tips_query->count() > 0);
    b.set_help_bitmap("Tips");
    b.set_disabled_help_bitmap("TipsDi");
    show_button(b, pass);
}

namespace {

// The customer an event record names; null when the unit is gone or is
// not a customer.
Unit* event_customer(const EventRecord* r) {
    Unit* unit = r ? unit_array.get(r->unit_id) : nullptr;
    return unit && unit->as_customer() ? unit : nullptr;
}

}  // namespace

// Returns at once for a customer on the shown floor; the weaker matches are noted at their first
// find and used after the whole list has been looked through. For example, if record 1 is of the
// current city and record 3 of the selected restaurant, record 3 is returned. The result is null
// when the registry is empty.
const EventRecord* ControlBar::pick_event() const {
    // A customer of the selected restaurant on the shown floor first, then
    // anything of that restaurant, of the current city, and the first.
    const i32 n = event_registry.count();
    Firm* firm = city_view.current_firm();
    // An id of 0 stands for no restaurant, and the test in the loop skips it, so that records
    // without a restaurant are not taken as belonging to the selected one.
    const i16 firm_id = firm ? firm->id : 0;
    const Floor* shown = city_view.shown_floor();
    const EventRecord* of_firm = nullptr;
    const EventRecord* of_city = nullptr;
    const i16 city = city_view.city_index;
    for (i32 i = 1; i <= n; ++i) {
        const EventRecord* r = event_registry.get(i);
        if (!r) continue;
        if (firm_id != 0 && r->firm_id() == firm_id) {
            const Unit* unit = event_customer(r);
            if (unit && shown && unit->get_floor() == shown) return r;
            if (!of_firm) of_firm = r;
        }
        if (!of_city && city != 0 && r->city_id() == city) of_city = r;
    }
    if (of_firm) return of_firm;
    if (of_city) return of_city;
    return n > 0 ? event_registry.get(1) : nullptr;
}

// Goes from coarse to fine: first the restaurant, then the message page, then the floor the
// customer is on. The camera is not put on the customer here, since it may still be moving; the
// flag set at the end leaves that to process. A null event does nothing, and one without a
// customer stops before the flag.
void ControlBar::jump_to_event(const EventRecord* event) {
    if (!event) return;
    Firm* firm = occupier_array.get_firm(event->firm_id());
    // When the restaurant is already selected with a floor on show, the view stays as it is and
    // does not go back to floor 1.
    if (firm && (city_view.current_firm() != firm || !city_view.shown_floor())) {
        city_view.show_firm_floor(firm->id, 1);
        city_view.focus_on_occupier(firm, false, true);
    }
    // A record of a message opens the message panel on its detail page.
    if (event->message_id != 0) {
        const bool shown = message_panel.visible;
        close_panels(true, true);
        if (!shown) {
            message_panel.open();
            message_panel.page = MessagePanel::DETAIL_PAGE;
        }
    }
    const Unit* unit = event_customer(event);
    if (!unit) return;
    if (firm && unit->get_floor() != city_view.shown_floor()) {
        // Only the storeys from street level up are looked through.
        const i32 street = firm->get_main_floor_index();
        for (i32 i = street; i < street + firm->storeys_above; ++i) {
            if (firm->get_floor_id(i) != unit->floor_id) continue;
            city_view.show_firm_floor(firm->id, i);
            if (city_view.view && city_view.cam_man) {
                CameraParams target = city_view.view->camera;
                city_view.clamp_camera(&target);
                city_view.cam_man->set_target(city_view.view->camera, target);
            }
            break;
        }
    }
    event_jump_pending = 1;
}

// Writes the year as two digits after a backquote: 2007 becomes `07. From 2100 on it would take
// three digits, as the width is only a minimum.
void ControlBar::date_text(char* out, size_t size, i32 month, i32 day, i32 year) {
    std::snprintf(out, size, "%s %d, `%02d", t_basic_date_format(month, 0, 0), day, year - kCentury);
}

// Takes the minutes since midnight and drops the fraction: 754.6 gives hour 12 and minute 34,
// shown as 12:34, and 815 gives 13:35, shown as 01:35. Hours 0 and 24 both show as 00, the first
// with the morning text and the second with the other.
void ControlBar::time_text(char* out, size_t size, float minute) {
    const i32 whole = i32(minute);
    const i32 hour = whole / kMinutesPerHour;
    i32 shown_hour = hour;
    const char* half = t_basic_ampm_1();
    if (hour == kNoon) {
        half = t_basic_ampm_2();
    } else if (hour > kNoon) {
        shown_hour = hour == 2 * kNoon ? 0 : hour - kNoon;
        half = t_basic_ampm_2();
    }
    std::snprintf(out, size, "%02d:%02d %s", shown_hour, whole % kMinutesPerHour, half);
}

// Latching buttons keep the state the click gave them, because their actions read it to choose
// between opening and closing.
void ControlBar::pick_button(ButtonId id) {
    // Push buttons look pressed only while held.
    if (!kPlacements[id].latching) buttons[id].down = 0;
}

// Returns true when the bar has used the input. The order is the rule here: the sale popup shuts
// out everything else, the restaurant's own buttons go ahead of the close menu, and the rest
// follow it.
bool ControlBar::detect() {
    if (!shown) return false;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // A press or release anywhere on the strip counts as used even when it hits no button, so the
    // caller can tell it from a click on the city.
    const bool in_strip = input_device.press_count_in_area(0, h - kHeight, w - 1, h - 1, 0) != 0 ||
                          input_device.release_in_area(0, h - kHeight, w - 1, h - 1, 0) != 0;
    if (sale_popup.is_shown()) {
        sale_popup.detect();
        return true;
    }
    // A button offered now and clicked runs its row's action; true when
    // that used the click.
    auto take = [&](ButtonId id) {
        // The offer is tested first, so a hidden button is not asked about a click on the spot it
        // shares with the shown one.
        if (!offered(id) || !panel_clicked(buttons[id])) return false;
        pick_button(id);
        // The action decides whether the click is used up; on false the loop goes on to the next
        // button.
        return kButtons[id].act(*this);
    };
    // The selected restaurant's own buttons; the wall buttons let the click
    // go on.
    for (ButtonId id : kFirmOrder)
        if (take(id)) return true;
    // Nothing opens the close menu; while it is open, only it takes input.
    if (close_menu.is_shown()) {
        close_menu.detect();
        return true;
    }
    for (ButtonId id : kPanelOrder)
        if (take(id)) return true;
    if (input_device.event_char == kEnterKey) return true;
    for (ButtonId id : kRestOrder)
        if (take(id)) return true;
    if (input_device.double_press_in_area(0, h - kHeight, w - 1, h - 1, 0)) return true;
    return in_strip;
}

// Finishes a jump in two steps, each started by its flag, and waits without losing either while
// the camera moves or no floor is shown. With no events left, both steps are dropped.
void ControlBar::process() {
    // After a jump, once the camera has settled on the customer's floor, it
    // is put on the customer; then the bar waits for the customer's actor.
    if (event_registry.count() == 0) event_jump_pending = event_watch_pending = 0;
    // A missing camera manager counts as at rest, since nothing can then be moving.
    const bool settled = !(city_view.cam_man && city_view.cam_man->moving()) && city_view.shown_floor();
    if (!settled) return;
    // The event is picked afresh and not remembered from the click. By now the restaurant and
    // floor are on show, so a customer on that floor is preferred.
    const Unit* unit = event_customer(pick_event());
    if (event_jump_pending) {
        // Cleared before the customer is checked, so the camera is moved at most once per jump,
        // even if the customer has gone.
        event_jump_pending = 0;
        const Floor* floor = city_view.shown_floor();
        if (unit && city_view.view) {
            const D3DVECTOR local{unit->pos_x, unit->pos_y, unit->pos_z};
            CameraParams camera = city_view.view->camera;
            // The customer's position is relative to the floor, so the floor's transform turns it
            // into a world position. Only the camera's target is replaced; its other settings come
            // from the present camera.
            D3DXVec3TransformCoord(&camera.target, &local, &floor->transform);
            city_view.view->set_camera(&camera);
            event_watch_pending = 1;
        }
    }
    // The flag may have been set just above, so both steps can finish in one call if the
    // customer's actor is already there; otherwise this is tried again on later calls.
    if (event_watch_pending && unit && city_view.world_actor(unit->actor_id)) {
        event_watch_pending = 0;
        // Marks an arrival only when the game is running at a speed above 0; in a paused game the
        // wait ends without it.
        event_arrived = u8(sys.running && sys.speed > 0);
    }
}

// The first pixel row of the strip, the same height at which the background is drawn and from
// which detect counts a press as on the bar.
i32 ControlBar::top_edge() const { return current_display_mode.height - kHeight; }
