#pragma once
// The title menu: the game's first screen, drawn over the city view while it
// shows a title city. Six commands stacked in the middle of the screen (New
// game, Sandbox, Load, Options, Credits, Exit) appear once the title logo
// has dropped into place with a few bounces; a black strip at the bottom
// carries a welcome line and the version line. Keys do nothing here: the
// menu takes the mouse only.
#include "engine/base/types.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
struct CameraParams;
class TextureBase;

constexpr const char* MAIN_MENU_VERSION = "1.11";

class MainMenu : public Frame2D {
public:
    static constexpr i32 kButtonCount = 6;
    static constexpr i32 kBlockWidth = 247, kBlockHeight = 124;
    static constexpr i32 kButtonPitch = 48, kFirstButtonY = 81;
    static constexpr i32 kStripHeight = 32;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr u32 kLogoStepMs = 60;
    static constexpr float kLogoDropShare = 0.169f;

    enum Command : i32 { NEW_GAME = 0, SANDBOX, LOAD, OPTIONS, CREDITS, EXIT };

    MainMenu();
    ~MainMenu() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void process();
    void load_pictures();
    void show();
    void hide();
    // Puts the player's draw distance and automatic-draw switch aside while
    // the title city shows; hide gives them back.
    void put_aside_draw_distance();
    // Builds scenario 1 of the campaign (game type 1 or 2); false, with the
    // world untouched, when the campaign has no scenario.
    bool begin_campaign(i32 campaign);
    bool start_campaign(i32 difficulty);

    // Where the layout puts button k and the logo on a W x H screen.
    static void button_position(i32 k, i32 w, i32 h, i32* x, i32* y);
    i32 logo_y(i32 h) const;
    // What a command's button does when clicked.
    void run(Command command);

    BmpRes* pictures = nullptr;
    TextureBase* title_texture = nullptr;
    TextureBase* menu_texture = nullptr;
    // The six commands in layout order, then three buttons of the campaign
    // sub-menu that nothing opens.
    Button2D buttons[kButtonCount + 3];
    PopUpWin popup;
    i16 logo_drop = 0;
    float logo_offset = 0;
    i16 logo_phase = 0;
    u32 logo_last_step = 0;
    i16 saved_draw_distance = 0;
    u8 saved_auto_draw = 0;
    u32 hidden_at = 0;

private:
    void logo_step();
    // The strip's two lines, taken from the text tables when the menu shows
    // rather than looked up by name every frame.
    void take_strip_texts();

    // The pictures drawn every frame, each found by name once per loading
    // of the set.
    struct PictureHandles {
        BmpHandle logo;
        BmpHandle icons[kButtonCount];
        BmpHandle captions[kButtonCount];
        BmpHandle right_edge, splitter, bottom, top;
    };
    PictureHandles picture_handles;
    // What the pictures' pass is drawn from: while it stays the same the
    // pass is put again from the stretch it left in the canvas last time.
    struct PicturesKey {
        PictureSource source;
        i32 logo_y, logo_phase, title_width, menu_width;
        Button2D::Look buttons[kButtonCount];
    };
    void pictures_key(PicturesKey* key, i32 h) const;
    void draw_pictures(i32 w, i32 h);
    KeptStretch<PicturesKey> kept_pictures;
    bool strip_texts_ready = false;
    char welcome_line[512] = {};
    char version_line[Button2D::kCaptionLength] = {};
};

// Shared by every showing of the menu.
extern i32 main_menu_logo_speed;
extern u8 main_menu_logo_direction;

extern MainMenu main_menu;
extern BmpRes main_menu_res;

// The title camera's kind for a title city's name ("MainMenu" and a digit,
// kept to 1..3); 0 stands for no city.
i32 title_camera_type(const char* city_name);
// One tick of the title camera: the kind's target, pitch and distance, and
// the yaw turned back by a tenth of a radian per second of game time at
// speed 1 (at any speed without a city); below -3.14259 it wraps to 3.14259.
void title_camera_step(CameraParams* camera, i32 type, u32 elapsed_ms, i32 speed);

// Fills `format` (a text of the text tables) with one text argument: "%s"
// takes `argument`, "%%" gives "%", and any other "%" sequence stays as it
// is, so a table text can never make the formatter read what it was not
// given. The result is cut to `size` - 1 bytes.
void format_with_text(char* out, size_t size, const char* format, const char* argument);
