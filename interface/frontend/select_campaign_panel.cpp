/*
 * Carries the player from the campaign book to a running campaign. Clicks arrive in detect, which
 * hands them to the confirmation while that is shown and otherwise to the button table, whose
 * callbacks lead to choose or back to the title menu. Campaign 1 may be left pending in its intro
 * place, so process has to be called regularly to notice that the place has been left and to call
 * start. init must come before open, because it allocates the camera buffer that open hands over
 * and hide gives back to the city view.
 */
#include "interface/frontend/select_campaign_panel.h"

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/placeview/place_view.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kStripColour = 0xA0000000u;  // black at opacity 160
constexpr i32 kEscape = 27;
constexpr i32 kStopMusicCue = 1;
constexpr i16 kPopupText = 200;
constexpr i32 kPopupDrop = 100;

void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

// The story place where campaign 1 begins.
constexpr const char* kIntroPlace = "Intro";

// Shows the story place in the place view; false when no place of that name
// can be shown.
bool enter_place_by_name(const char* name) { return place_view.enter_place_by_name(name) != 0; }

bool choose_first_campaign(SelectCampaignPanel& panel) {
    panel.choose(1);
    return true;
}

// The second campaign asks first while the first has never been played.
bool choose_second_campaign(SelectCampaignPanel& panel) {
    // The flag is cleared in detect once the player answers OK, so later clicks start campaign 2
    // without asking.
    if (game_config.first_campaign) {
        panel.confirm_popup.show();
        panel.confirm_popup.ok_button.down = panel.confirm_popup.cancel_button.down = 0;
    } else {
        panel.choose(2);
    }
    return true;
}

// hide comes first: it puts back the menu bars and the city camera before the title menu loads its
// pictures.
bool back_to_main_menu(SelectCampaignPanel& panel) {
    panel.hide();
    main_menu.load_pictures();
    main_menu.show();
    return true;
}

// The book's buttons, from its top left corner, in the order a click is
// offered to them. Back also answers Escape.
const PanelButtonRow<SelectCampaignPanel> kButtons[] = {
    {&SelectCampaignPanel::campaign1_button,
     {"Camp1_u", "Camp1_d", "Camp1_h", nullptr},
     280,
     220,
     nullptr,
     nullptr,
     choose_first_campaign},
    {&SelectCampaignPanel::campaign2_button,
     {"Camp2_u", "Camp2_d", "Camp2_h", nullptr},
     546,
     210,
     nullptr,
     nullptr,
     choose_second_campaign},
    {&SelectCampaignPanel::back_button,
     {"Back_u", "Back_d", "Back_h", nullptr},
     900,
     593,
     nullptr,
     nullptr,
     back_to_main_menu},
};

}  // namespace

SelectCampaignPanel::~SelectCampaignPanel() {
    Frame2D::close(this);
    // deinit frees the same buffer and sets the pointer to null, so whichever of the two runs
    // second finds nothing to free.
    if (saved_camera) MEM_DEL(saved_camera);
    saved_camera = nullptr;
}

void SelectCampaignPanel::book_position(i32 w, i32 h, i16* left, i16* top, i16* right) {
    *left = i16((w - kBookWidth) / 2);
    *right = i16(*left + kBookWidth - 1);
    // The top is measured up from the screen's lower edge, and screens lower than 1024 push the
    // book down by half of what they lack. At 1024 x 768, 768 - 858 = -90, plus (1024 - 768) / 2 =
    // 128, puts the top at 38 and the left edge at 0; at 1280 x 1024 the top is 166 and the left
    // edge 128.
    i32 t = h - kBookDrop;
    if (h < kBookWidth) t += (kBookWidth - h) / 2;
    *top = i16(t);
}

bool SelectCampaignPanel::init() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    left = 0;
    top = 0;
    right = i16(w - 1);
    bottom = i16(h - 1);
    pictures = &select_campaign_panel_res;
    panel_texture = nullptr;
    book_position(w, h, &book_left, &book_top, &book_right);
    pending_campaign = 0;
    // The buttons are placed relative to the book, so its position has to be worked out before
    // this.
    create_panel_buttons(*this, kButtons, pictures, {book_left, book_top});
    back_button.shortcut = kEscape;
    // Allocated once and kept if init runs again; deinit or the destructor frees it.
    if (!saved_camera) saved_camera = static_cast<CameraParams*>(MEM_ALLOC_ZERO(sizeof(CameraParams)));
    const PanelOrigin popup = centred_origin(kPopupWidth, kPopupHeight);
    // The question stands 100 pixels below the centre of the screen.
    confirm_popup.open(i16(popup.x), i16(popup.y + kPopupDrop), kPopupWidth, kPopupHeight, 1, &font_verdana_12_bold, 1,
                       kPopupText);
    confirm_popup.set_text(t_basic_selcmp_1());
    return true;
}

bool SelectCampaignPanel::deinit() {
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    if (saved_camera) MEM_DEL(saved_camera);
    saved_camera = nullptr;
    campaign1_button.deinit();
    campaign2_button.deinit();
    back_button.deinit();
    confirm_popup.close();
    return true;
}

void SelectCampaignPanel::open() {
    if (!panel_texture) panel_texture = texture_manager.load("SELCMP", kTextureKind, false, false);
    top_menu_bar.shown = 0;
    bot_menu_bar.shown = 0;
    // The buffer filled here is the one hide passes to the city view's set_camera.
    turn_camera_away(saved_camera);
    visible = 1;
    drawn = 0;
}

// Undoes open. It can run twice for one opening, since choose calls it and process calls it again
// when the intro place is left; the texture is released only the first time.
void SelectCampaignPanel::hide() {
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    top_menu_bar.shown = 1;
    bot_menu_bar.shown = 1;
    if (city_view.view && saved_camera) city_view.view->set_camera(saved_camera);
    visible = 0;
    drawn = 0;
}

bool SelectCampaignPanel::detect(u8) {
    if (!visible) return false;
    // The confirmation takes all input while it is shown: every answer, or none yet, returns true,
    // so neither the book's buttons nor Escape react.
    if (confirm_popup.is_shown()) {
        const i32 answer = confirm_popup.detect();
        if (answer == PopUpWin::OK) {
            choose(2);
            game_config.first_campaign = 0;
        }
        return true;
    }
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (input_device.event_char == kEscape) return back_to_main_menu(*this);
    return false;
}

// Silences the title, closes the book and starts the campaign, or leaves campaign 1 pending while
// its intro place is on the screen.
void SelectCampaignPanel::choose(i32 campaign) {
    sound_man.play_music_cue(kStopMusicCue);
    sound_man.stop_all(false, true);
    hide();
    if (campaign == 1) {
        // The campaign waits in the intro place; a campaign whose intro
        // cannot be shown starts at once instead of leaving the player in
        // an empty place view.
        if (enter_place_by_name(kIntroPlace)) {
            // The mode changes before the campaign is marked as pending, because process starts a
            // pending campaign as soon as the mode is anything but the place view.
            sys.set_game_mode(GAME_MODE_PLACE, true);
            pending_campaign = 1;
            return;
        }
    }
    start(campaign);
}

void SelectCampaignPanel::process() {
    if (pending_campaign == 1 && sys.game_mode != GAME_MODE_PLACE) {
        hide();
        start(1);
        // Without this the campaign would be started again on every later call.
        pending_campaign = 0;
    }
}

// Both the busy state and the loading screen opened here are ended at the bottom, whether or not
// the campaign began, so a return added in between would leave them on.
void SelectCampaignPanel::start(i32 campaign) {
    game.begin_busy();
    load_progress.begin(campaign == 1 ? LOADING_TYPE_CAMPAIGN_1 : LOADING_TYPE_CAMPAIGN_2);
    mouse_cursor.set_shape(GAME_BUSY_CURSOR);
    // A campaign that cannot start leaves the player on the title menu.
    if (!main_menu.begin_campaign(campaign)) {
        main_menu.load_pictures();
        main_menu.show();
    }
    load_progress.end();
    game.end_busy();
}

bool SelectCampaignPanel::disp(i32 pass) {
    if (!visible) return false;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // A button's rectangle is tested only once the button has been drawn. The two flags decide
    // whether the strip appears and which description it holds; if both were set, campaign 1's
    // text would win.
    const bool over1 = campaign1_button.drawn &&
                       input_device.is_mouse_in_area(campaign1_button.draw_rect[0], campaign1_button.draw_rect[1],
                                                     campaign1_button.draw_rect[2], campaign1_button.draw_rect[3]);
    const bool over2 = campaign2_button.drawn &&
                       input_device.is_mouse_in_area(campaign2_button.draw_rect[0], campaign2_button.draw_rect[1],
                                                     campaign2_button.draw_rect[2], campaign2_button.draw_rect[3]);
    // Pass 1 draws the pictures, pass 2 the dark strip and pass 4 the text on it.
    if (pass == 1) {
        put(left, top, "Bg", pictures, right, bottom);
        put(book_left, book_top, "Book", pictures);
        put((w - kTitleWidth) / 2, 0, "Title", pictures);
        campaign1_button.disp(1);
        campaign2_button.disp(1);
        back_button.disp(1);
    } else if (pass == 2 && (over1 || over2)) {
        canvas.put_texture(left, i16(bottom - kStripHeight), right, bottom, nullptr, {.colour = kStripColour}, 3);
    } else if (pass == 4 && (over1 || over2)) {
        font_futura_14_bold.center_paragraph(book_left, bottom - kStripHeight, book_right, bottom,
                                             over1 ? t_basic_selcmp_2() : t_basic_selcmp_3(), kWhite, {});
    }
    (void)h;
    // Comes last in each pass, so that the question lies over what the book drew in that pass.
    if (confirm_popup.is_shown()) confirm_popup.disp(u8(pass));
    return true;
}
