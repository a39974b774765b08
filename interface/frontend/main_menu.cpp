/*
 * Runs the title screen: a logo that drops and bounces, then six command buttons, a text strip and
 * a slowly turning camera behind them. While the menu is visible `process` moves camera and logo,
 * and `disp` draws by pass: pictures in 1, the strip in 2, its text in 4. `logo_phase` ties the
 * parts together: until it is 0 no buttons are drawn and a click only ends the drop; after that
 * `detect` offers clicks to the buttons, whose handlers lead to `run`. `hide` starts a countdown
 * after which `process` releases the textures, so `load_pictures` goes before a later `show`.
 */
#include "interface/frontend/main_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/kept_lines.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/scenario_res.h"
#include "generated/texts/t_basic.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kOpaqueBlack = 0xFF000000u;
constexpr i32 kLogoWidth = 425;
constexpr i32 kLogoRise = 300;
// Odd phases fall and even ones rise, so seven phases make four falls with three bounces between
// them. Phase 0 follows and means at rest.
constexpr i32 kLogoLastPhase = 7;
constexpr i32 kFadeOutTitleTrackCue = 2;
constexpr i32 kLogoFallAcceleration = 5;

// Icon and caption of each command, top to bottom.
constexpr const char* kIcons[MainMenu::kButtonCount] = {"newI", "sandboxI", "loadI", "optI", "credI", "exitI"};
constexpr const char* kCaptions[MainMenu::kButtonCount] = {"newF", "sandboxF", "loadF", "optF", "credF", "exitF"};
// The order in which a click is offered to the commands.
constexpr MainMenu::Command kDetectOrder[] = {MainMenu::SANDBOX,  MainMenu::CREDITS, MainMenu::LOAD,
                                              MainMenu::NEW_GAME, MainMenu::EXIT,    MainMenu::OPTIONS};

// A button's handler receives only the menu, so each command gets an instantiation of its own that
// carries the command in its type.
template <MainMenu::Command kCommand>
bool run_command(MainMenu& menu) {
    menu.run(kCommand);
    return true;
}

// The command buttons in layout order (row k is buttons[k]); each stands
// where button_position puts it. Icon and caption are drawn over the face.
const PanelButtonRow<MainMenu> kButtons[MainMenu::kButtonCount] = {
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::NEW_GAME>},
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::SANDBOX>},
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::LOAD>},
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::OPTIONS>},
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::CREDITS>},
    {nullptr, {"bkButUp", "bkButDn", "bkButDn", nullptr}, 0, 0, nullptr, nullptr, run_command<MainMenu::EXIT>},
};

// With src_bottom at -1 no source rectangle is chosen. Otherwise the source starts at its top left
// corner and ends at that row: 37 keeps rows 0 to 37.
void put_picture(i32 x, i32 y, BmpHandle& handle, const char* name, BmpRes* set, i32 src_bottom = -1) {
    const i32 src_top = src_bottom < 0 ? -1 : 0;
    canvas.put_bitmap(i16(x), i16(y), handle, name, set,
                      {.colour = kWhite, .src_x1 = src_top, .src_y1 = src_top, .src_y2 = src_bottom});
}

// Takes the pointer by reference and nulls it, so a second call does nothing and `load_pictures`
// can tell that the texture has to be loaded again.
void release_texture(TextureBase*& texture) {
    if (texture) texture_manager.release(texture);
    texture = nullptr;
}

}  // namespace

i32 main_menu_logo_speed;
u8 main_menu_logo_direction;

// With the argument "1.11", "v%s 5%% %s" becomes "v1.11 5% %s": the first "%s" is replaced, "%%"
// shrinks to one sign, and the second "%s" is copied as it stands because the argument is used up.
// A null format or argument counts as empty; with size 0 nothing is written, not even the
// terminator.
void format_with_text(char* out, size_t size, const char* format, const char* argument) {
    if (!out || size == 0) return;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    bool used = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && !used) {
            for (const char* a = argument ? argument : ""; *a; ++a) put(*a);
            used = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = 0;
}

MainMenu::MainMenu() = default;

MainMenu::~MainMenu() { Frame2D::close(this); }

// On a 1024 x 768 screen x is 777 / 2 - 8 = 380. Button 0 stands at 322 + 81 = 403 and each next
// one 48 lower, which puts button 5 at 643.
void MainMenu::button_position(i32 k, i32 w, i32 h, i32* x, i32* y) {
    *x = (w - kBlockWidth) / 2 - 8;
    *y = (h - kBlockHeight) / 2 + kFirstButtonY + kButtonPitch * k;
}

// On a screen 768 high an offset of 0 gives 22 - 129.8, cut to -107, so the logo starts above the
// top edge. With the offset at logo_drop (129) it rests at 21.
i32 MainMenu::logo_y(i32 h) const {
    return i32(float((h - kBlockHeight) / 2 - kLogoRise) + logo_offset - kLogoDropShare * float(h));
}

bool MainMenu::init() {
    pictures = &main_menu_res;
    title_texture = menu_texture = nullptr;
    hidden_at = 0;
    main_menu_logo_speed = 1;
    main_menu_logo_direction = 1;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    for (i32 k = 0; k < kButtonCount; ++k) {
        PanelOrigin at{};
        button_position(k, w, h, &at.x, &at.y);
        create_row_button(*this, kButtons, size_t(k), pictures, at);
    }
    logo_drop = i16(float(h) * kLogoDropShare);
    load_pictures();
    show();
    return true;
}

bool MainMenu::deinit() {
    for (Button2D& b : buttons) b.deinit();
    release_texture(title_texture);
    release_texture(menu_texture);
    popup.close();
    return true;
}

// Besides loading, this rewinds the logo, so each call replays the drop. A texture still held is
// kept, as when the menu comes back before `process` has released it.
void MainMenu::load_pictures() {
    if (!title_texture) title_texture = texture_manager.load("MAINTITL", kTextureKind, false, false);
    if (!menu_texture) menu_texture = texture_manager.load("MAINMENU", kTextureKind, false, false);
    logo_offset = 0;
    logo_phase = 1;
    main_menu_logo_direction = 1;
}

void MainMenu::show() {
    visible = 1;
    drawn = 0;
    strip_texts_ready = false;
}

void MainMenu::take_strip_texts() {
    const char* welcome = t_basic_mainmenu_1();
    std::snprintf(welcome_line, sizeof welcome_line, "%s", welcome ? welcome : "");
    format_with_text(version_line, sizeof version_line, t_basic_mainmenu_10(), MAIN_MENU_VERSION);
    strip_texts_ready = true;
}

void MainMenu::hide() {
    hidden_at = sys.last_tick_time;
    // Zero stands for nothing put aside; the player's settings are then left alone.
    if (saved_draw_distance != 0) {
        game_config.draw_distance = i32(saved_draw_distance);
        game_config.city_change_flag = saved_auto_draw;
    }
    visible = 0;
    drawn = 0;
}

void MainMenu::put_aside_draw_distance() {
    saved_draw_distance = i16(game_config.draw_distance);
    saved_auto_draw = game_config.city_change_flag;
}

// The type has to be set first: `start_campaign` names it in its error message and puts it back to
// 0 when it refuses.
bool MainMenu::begin_campaign(i32 campaign) {
    game.game_type = i16(campaign);
    return start_campaign(0);
}

// The order is fixed: the world is cleared and set up before companies are created, the scenario
// number is set before the game starts the campaign, and residents come last. `difficulty` is kept
// as the retry count, which is 0 for a campaign begun from `begin_campaign`.
bool MainMenu::start_campaign(i32 difficulty) {
    mouse_cursor.set_shape(GAME_BUSY_CURSOR);
    // A campaign without a first scenario is refused before anything of the
    // running world is cleared.
    const ScenaRes* campaign = campaign_res.current_campaign();
    if (!campaign || campaign->scenario_count < 1) {
        error.message("Campaign %d has no scenarios to play.", game.game_type);
        game.game_type = 0;
        return false;
    }
    game.clear_world();
    game.init_world();
    game.world_ready = 1;
    game.create_companies();
    game.scenario_number = 1;
    game.retry_count = i16(difficulty);
    // This failure comes after clear_world, so unlike the refusal above it returns with the
    // previous world already gone.
    if (!game.start_campaign()) return false;
    if (GroupBase* player = group_array.player())
        player->set_starting_cash(float(std::atoi(game_play_text_or_fatal("GROUP", "CASHRPG"))));
    game.create_residents();
    return true;
}

bool MainMenu::detect(u8) {
    if (logo_phase != 0) {
        if (input_device.press_count(0) == 0) return false;
        // A click only ends the drop; a second click chooses a command.
        logo_phase = 0;
        logo_offset = logo_drop;
        return true;
    }
    // While the system menu or the options dialog is up the menu takes no input.
    if (game_option_menu.open || game_option_ex.visible) return false;
    for (Command c : kDetectOrder)
        if (click_row(*this, kButtons, size_t(c))) return true;
    return false;
}

// Commands that leave the menu hide it, which also gives back the draw distance. Load and Options
// keep it visible, and `detect` ignores clicks for as long as their windows are up.
void MainMenu::run(Command command) {
    switch (command) {
    case EXIT:
        mouse_cursor.set_shape(GAME_BUSY_CURSOR);
        sound_man.play_music_cue(kFadeOutTitleTrackCue);
        sound_man.stop_all(false, true);
        hide();
        sys.quit = 1;
        load_progress.begin(LOADING_TYPE_QUIT);
        break;
    case LOAD:
        // The system menu opens on its load page over the menu, which stays.
        mouse_cursor.set_shape(GAME_BUSY_CURSOR);
        game_option_menu.page = SystemMenuPanel::LOAD_PAGE;
        game_option_menu.show();
        break;
    case OPTIONS:
        // The options dialog opens centred over the menu, which stays.
        mouse_cursor.set_shape(GAME_BUSY_CURSOR);
        game_option_ex.open(GameOptionEX::TITLE_MODE);
        break;
    case NEW_GAME:
        // No stop_all here, unlike the other commands that leave the menu:
        // it would cut the button's own click.
        select_campaign_panel.open();
        hide();
        break;
    case SANDBOX:
        sound_man.stop_all(false, true);
        hide();
        sand_box_panel.show();
        break;
    case CREDITS:
        mouse_cursor.set_shape(GAME_BUSY_CURSOR);
        sound_man.stop_all(false, true);
        hide();
        credits_screen.start();
        break;
    }
}

bool MainMenu::disp(i32 pass) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    if (pass == 1) {
        // The menu stands still most of the time: the same 32 quads frame
        // after frame. They are put again as they were while nothing they
        // are drawn from changed; the buttons still tell the help system
        // where they are.
        PicturesKey key;
        pictures_key(&key, h);
        bool keep = true;
        // The key does not record what a draw callback paints, so a single button with one forces
        // the whole pass to be drawn afresh.
        for (i32 k = 0; k < kButtonCount; ++k) keep = keep && !buttons[k].draw_callback;
        if (!keep) {
            kept_pictures.drop();
            draw_pictures(w, h);
        } else if (kept_pictures.put(key, [&] { draw_pictures(w, h); }) && logo_phase == 0) {
            for (i32 k = 0; k < kButtonCount; ++k) buttons[k].disp_again();
        }
        return true;
    }
    if (pass == 2) {
        canvas.put_texture(0, i16(h - kStripHeight), i16(w - 1), i16(h - 1), nullptr, {.colour = kOpaqueBlack}, 3);
        return true;
    }
    if (pass == 4) {
        if (!strip_texts_ready) take_strip_texts();
        static KeptLines strip_lines;
        strip_lines.begin();
        strip_lines.centre(font_verdana_10, 0, h - 42, w - 1, h, welcome_line, kWhite);
        strip_lines.centre(font_verdana_10, 0, h - 16, w - 1, h, version_line, kWhite);
        strip_lines.finish();
        return true;
    }
    return false;
}

void MainMenu::draw_pictures(i32 w, i32 h) {
    PictureHandles& p = picture_handles;
    put_picture((w - kLogoWidth) / 2, logo_y(h), p.logo, "Logo", pictures);
    if (logo_phase != 0) return;
    for (i32 k = 0; k < kButtonCount; ++k) {
        i32 x, y;
        button_position(k, w, h, &x, &y);
        buttons[k].disp(1);
        put_picture(x + 4, y + 2, p.icons[k], kIcons[k], pictures);
        put_picture(x + 70, y + 12, p.captions[k], kCaptions[k], pictures);
        put_picture(x + 230, y, p.right_edge, "bkSptR", pictures, 37);
        // The splitter fills the gap from y + 38 towards the next button; below the last button
        // the block's bottom piece takes its place.
        if (k < kButtonCount - 1)
            put_picture(x, y + 38, p.splitter, "bkSpt", pictures, 8);
        else
            put_picture(x, y + 38, p.bottom, "bkBot", pictures);
    }
    i32 x, y;
    button_position(0, w, h, &x, &y);
    put_picture(x, (h - kBlockHeight) / 2, p.top, "bkTop", pictures);
}

void MainMenu::pictures_key(PicturesKey* key, i32 h) const {
    // Compared byte for byte: the padding is zeroed too.
    std::memset(key, 0, sizeof *key);
    picture_source(&key->source, pictures);
    key->logo_y = logo_y(h);
    key->logo_phase = logo_phase;
    // A width of 0 stands for a texture that is not loaded, so loading or releasing one changes
    // the key and the pass is drawn again.
    key->title_width = title_texture ? title_texture->width : 0;
    key->menu_width = menu_texture ? menu_texture->width : 0;
    if (logo_phase == 0)
        for (i32 k = 0; k < kButtonCount; ++k) buttons[k].look(&key->buttons[k]);
}

void MainMenu::process() {
    // hidden_at doubles as a flag: 0 means no release is pending, and it is set back to 0
    // afterwards so that the release runs once per hiding.
    if (!visible && hidden_at != 0 && sys.last_tick_time - hidden_at > kReleaseAfterMs) {
        release_texture(title_texture);
        release_texture(menu_texture);
        hidden_at = 0;
    }
    if (!visible) return;
    if (city_view.view) {
        City* city = city_view.current_city();
        const CityRecord* record = city ? city->record() : nullptr;
        // The step works on a copy that goes back through set_camera, so the camera fields it does
        // not touch keep their values.
        CameraParams camera = city_view.view->camera;
        title_camera_step(&camera, record ? title_camera_type(record->name) : 0, sys.elapsed_ms, sys.speed);
        city_view.view->set_camera(&camera);
    }
    logo_step();
}

i32 title_camera_type(const char* city_name) {
    // The title cities are "MainMenu" and a digit.
    constexpr size_t kDigitAt = 8;
    // "MainMenu2" gives 2. "MainMenu" has no ninth character and gives 0, which is raised to 1;
    // "MainMenu7" is cut to 3. The length test keeps the read inside the string.
    const i32 type = std::strlen(city_name) > kDigitAt ? city_name[kDigitAt] - '0' : 0;
    return type < 1 ? 1 : type > 3 ? 3 : type;
}

void title_camera_step(CameraParams* camera, i32 type, u32 elapsed_ms, i32 speed) {
    struct Placement {
        float x, y, pitch, distance;
    };
    // Types 1 to 3, then no city.
    constexpr Placement kPlacements[] = {
        {4300.0f, 4900.0f, 0.8f, 4500.0f},
        {5100.0f, 5100.0f, 0.8f, 3500.0f},
        {5300.0f, 4300.0f, 0.7f, 3500.0f},
        {5300.0f, 4300.0f, 0.7f, 3500.0f},
    };
    constexpr float kMsPerTenthRadian = 10000.0f;
    constexpr float kWrapBelow = -3.14259f;
    const Placement& p = kPlacements[type >= 1 && type <= 3 ? type - 1 : 3];
    camera->target.x = p.x;
    camera->target.y = p.y;
    camera->pitch = p.pitch;
    camera->distance = p.distance;
    // Without a city the camera turns whatever the game speed.
    const float turn = float(elapsed_ms) / kMsPerTenthRadian;
    // After 50 ms the turn is 0.005 radians. At speed 2 a title city's camera turns by 0.01, and
    // at speed 0 it stands still.
    camera->heading -= type >= 1 && type <= 3 ? turn * float(speed) : turn;
    if (camera->heading < kWrapBelow) camera->heading = -kWrapBelow;
}

// On a screen 768 high logo_drop is 129. From speed 1 the first fall adds 1, 6, 11 and so on, and
// passes 129 on its eighth step, at 148 with speed 41. The rise then takes off 41, 31, 21, 11 and
// 1, losing 10 of speed each time, and turns at 43.
void MainMenu::logo_step() {
    // One step at most is made per call, and the time of the call becomes the new start. A long
    // frame therefore slows the drop instead of making the logo jump.
    if (logo_phase >= 1 && logo_phase <= kLogoLastPhase && sys.game_time_ms - logo_last_step > kLogoStepMs) {
        logo_last_step = sys.game_time_ms;
        bool advance = false;
        if (main_menu_logo_direction == 1) {
            logo_offset += float(main_menu_logo_speed);
            main_menu_logo_speed += kLogoFallAcceleration;
            if (logo_offset >= float(logo_drop)) {
                main_menu_logo_direction = 2;
                advance = true;
            }
        } else {
            logo_offset -= float(main_menu_logo_speed);
            // The braking grows with the phase, 10 in phase 2, 14 in phase 4 and 18 in phase 6, so
            // the later bounces die out sooner.
            main_menu_logo_speed -= 2 * logo_phase + 6;
            // The speed may end below zero and is carried into the next fall. In the trace above
            // it is -9, so the logo drifts up for two more steps before it comes down.
            if (main_menu_logo_speed <= 0) {
                main_menu_logo_direction = 1;
                advance = true;
            }
        }
        if (advance) logo_phase = logo_phase < kLogoLastPhase ? i16(logo_phase + 1) : i16(0);
    }
    // A fall can end past its mark, as 148 is past 129, so the resting logo is set exactly on it
    // here.
    if (logo_phase == 0 && logo_offset != float(logo_drop)) logo_offset = logo_drop;
}
