#pragma once
// The options dialog: three tabs (video, audio, game play) behind tab
// buttons, and OK, Cancel, Apply and Default. Each tab loads its controls
// from the game and video configurations when it is shown after an
// opening, and writes them back only when OK or Apply is pressed while it
// is the current tab. Laid out in real screen pixels, 500 x 700: centred
// over the title menu (mode 1), at (8, 32) in play (mode 2), where the
// resolution box is locked.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/frontend/pop_box.h"

class BmpRes;
class TextureBase;

class GameOptionEX : public Frame2D {
public:
    enum Mode : u8 { NO_MODE = 0, TITLE_MODE = 1, IN_GAME_MODE = 2 };
    enum Action : i32 { OK = 0, CANCEL, APPLY, DEFAULT, kActionCount };
    enum TabIndex : i32 { VIDEO_TAB = 0, AUDIO_TAB, GAMEPLAY_TAB, kTabCount };
    static constexpr i16 kWidth = 500, kHeight = 700;
    static constexpr i16 kCornerX = 8, kCornerY = 32;

    // A tab owns its radio buttons, boxes and sliders.
    class Tab {
    public:
        virtual ~Tab() { release(); }
        void create(i32 radios, i32 boxes, i32 sliders);
        void release();
        virtual void on_hide() {}
        virtual void on_show();
        virtual i32 detect(i32 key) = 0;
        virtual void disp(i32 pass) = 0;
        virtual void apply(bool commit) = 0;
        virtual void load() = 0;
        virtual void layout() = 0;
        // Closes every box but `keep` (null for all).
        void close_boxes(const PopBox* keep);

        u8 created = 0;
        Button2D* radio_buttons = nullptr;
        i32 radio_count = 0;
        PopBox* boxes = nullptr;
        i32 box_count = 0;
        HSlider2D* sliders = nullptr;
        i32 slider_count = 0;
        u8 loaded = 0;
    };

    class AudioTab : public Tab {
    public:
        enum : i32 { SOUND_SLIDER = 0, MUSIC_SLIDER };
        static constexpr i32 kSteps = 11;
        void build();
        i32 detect(i32 key) override;
        void disp(i32 pass) override;
        void apply(bool commit) override;
        void load() override;
        void layout() override;
        // The music volume of slider value v (0..100 in tens), and the
        // slider step (in tens) a stored volume loads as: the highest step
        // whose volume is at most it.
        i32 music_volume_for(i32 v);
        i32 music_step_for(i32 volume);
        void read_music_table();

        u8 music_table_loaded = 0;
        i32 music_table[kSteps] = {};
    };

    class GameplayTab : public Tab {
    public:
        void build();
        i32 detect(i32 key) override;
        void disp(i32 pass) override;
        void apply(bool commit) override;
        void load() override;
        void layout() override;
    };

    class VideoTab : public Tab {
    public:
        // Boxes, switches (radio pairs) and sliders, named by what they set.
        enum Box : i32 {
            DETAIL = 0,
            GROUP1,
            GROUP2,
            FILTER,
            ANTIALIAS,
            INTERIOR_OPTION,
            CITY_OPTION_A,
            CITY_SWITCH,
            CITY_OPTION_B,
            INTERIOR_QUALITY,
            CITY_QUALITY,
            RESOLUTION,
            kBoxCount
        };
        enum Switch : i32 { FLY_CAMERA = 0, WINDOWED = 1, VIDEO_SWITCH = 2, INTERIOR_SWITCH = 3, kSwitchCount };
        enum Slider : i32 { BRIGHTNESS = 0, DRAW_DISTANCE = 1 };
        // The last index of a level box: custom.
        static constexpr i32 kCustom = 4;

        void build();
        void on_show() override;
        i32 detect(i32 key) override;
        void disp(i32 pass) override;
        void apply(bool commit) override;
        void load() override;
        void layout() override;

        void set_detail_level(i32 level);
        void set_group1_level(i32 level);
        void set_group2_level(i32 level);
        void select_resolution(i32 index);
        void fill_resolution_box();
        // The display-mode presets offered (windowed or not) that the
        // adapter has a mode for; `out` takes at most `capacity` and the
        // count is returned.
        i32 list_resolutions(i16* out, i32 capacity);
        void set_switch(i32 pair, bool on);
        bool switch_on(i32 pair) const;
        void set_brightness_slider(float value);
        void set_draw_distance_slider(i32 distance);
        // Selects entry i of a box, kept within its entries.
        void select_within(i32 box, i32 i);
        void make_custom(i32 box) { boxes[box].select(kCustom); }
    };

    GameOptionEX() = default;
    ~GameOptionEX() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open(i32 mode);
    void close();
    void process() {}
    void select_tab(i32 n);
    void move_to(i32 x, i32 y);
    void draw_frame();
    VideoTab* video() const { return static_cast<VideoTab*>(tabs[VIDEO_TAB]); }
    AudioTab* audio() const { return static_cast<AudioTab*>(tabs[AUDIO_TAB]); }
    GameplayTab* gameplay() const { return static_cast<GameplayTab*>(tabs[GAMEPLAY_TAB]); }
    i32 current_index() const;

    u8 mode = NO_MODE;
    u8 paused_game = 0;
    u8 showed_cursor = 0;
    Button2D tab_buttons[kTabCount];
    Button2D action_buttons[kActionCount];
    Tab* tabs[kTabCount] = {};
    Tab* current_tab = nullptr;
    TextureBase* frame_texture = nullptr;
    TextureBase* button_texture = nullptr;
    TextureBase* ok_texture = nullptr;
    BmpRes* frame_set = nullptr;
    BmpRes* button_set = nullptr;
    BmpRes* ok_set = nullptr;
};

// The slider look of every option tab.
bool draw_option_slider(Slider2D* slider, i32 pass);
// OK and Apply save both configuration files.
void save_option_files();
// How applied display settings reach the device: the application's reset
// to the configured size and windowed flag. Tests put a counter here.
extern void (*option_display_reset)();

extern GameOptionEX game_option_ex;
extern BmpRes game_option_ex_res;
