#pragma once
// The credits: stages read from "RESOURCE\CREDITS.RES" play over a black
// screen. Each stage is a framed picture that rises into view, uncovers
// its picture (with a 3D model standing in it when the stage names one),
// holds it under a title and a caption, darkens and leaves over the top,
// while text and pictures scroll up behind it; each stage starts at the
// time the script gives it. Escape, or the end of the last stage, brings
// the title menu back.
#include "engine/base/string.h"
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"

class Actor;
class ActorList;
class BmpRes;
class FileTxt;
class Scene;
class TextureBase;
class View;
struct CameraParams;

// One stage of the script.
struct CreditsStage {
    i16 number = 0;  // 1-based, its place in the file
    String top_image, bot_image;
    String image_text1, image_text2;
    i16 image_offset = 0;
    String model_name, anim_code;
    i16 action_index = 0;
    float camera_z = 0.0f;
    String scroller_image;
    i16 scroller_image_offset = 0;
    String scroller_text;
    i16 scroller_text_width = 400, scroller_text_height = 600, scroller_text_offset = 0;
    u32 start_time = 0;

    // Reads one block ("{" and keys up to "}") into the stage; `previous`
    // is the stage before it, for "delay_time".
    void parse_block(FileTxt& file, const CreditsStage* previous);
};

// The script's stages, in file order. A script whose first word is not
// "StageInfo" has nowhere to put its keys: it is damaged.
class CreditsScript {
public:
    ~CreditsScript() { free(); }
    // Fatal, naming `name`, on a damaged script.
    void parse(FileTxt& file, const char* name);
    void free();
    CreditsStage* stage(i32 n) const { return n >= 0 && n < count ? stages[n] : nullptr; }

    CreditsStage** stages = nullptr;
    i16 count = 0;

private:
    CreditsStage* add_stage();
    i32 capacity = 0;
};

// One stage while the credits play: its state 0 (waiting) .. 6 (ended), the
// panel's place and fades and the scrollers' places, and the stage's own
// scene when it shows a model.
struct CreditsStageRun {
    // How long states 1 to 5 last: rising, uncovering, holding, darkening, leaving.
    static constexpr u32 kStateMs[7] = {0, 3000, 2500, 4000, 2500, 3000, 0};
    static constexpr u8 kEnded = 6;
    static constexpr u32 kScrollMs = 15000;
    static constexpr i32 kPanelWidth = 407, kPanelHeight = 412;

    void init(const CreditsStage* s);
    void free();
    void advance(u32 now);
    void next_state(u32 now);
    void update_layout(u32 now);
    void disp_background();
    void render_view();
    void disp_overlay();

    const CreditsStage* stage = nullptr;
    u8 state = 0;
    u32 start_moment = 0, state_moment = 0;
    i16 x = 0, y = 0;
    u8 box_alpha = 0, image_alpha = 0;
    i16 text_x = 0, text_y = 0;
    i16 image_x = 0, image_y = 0;
    Scene* scene = nullptr;
    View* view = nullptr;
    ActorList* actors = nullptr;
    Actor* body = nullptr;
    Actor* head = nullptr;
};

class CreditsScreen : public Frame2D {
public:
    static constexpr const char* kScriptName = "RESOURCE\\CREDITS.RES";
    static constexpr u32 kReleaseAfterMs = 10000;

    CreditsScreen() = default;
    ~CreditsScreen() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void process();
    void render_views();
    void draw_overlay(i32 pass);
    void start();
    void stop();
    // Touches the pictures' texture before a credits bitmap is drawn.
    void touch_pictures();

    CreditsScript script;
    CreditsStageRun* runs = nullptr;
    i16 run_count = 0;
    CameraParams* saved_camera = nullptr;
    BmpRes* pictures = nullptr;
    TextureBase* texture = nullptr;
    u32 texture_used = 0;
};

extern CreditsScreen credits_screen;
extern BmpRes credits_screen_res[1];
