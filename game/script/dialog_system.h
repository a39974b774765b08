#pragma once
// The dialogue window: the box near the bottom of the screen in which the
// event scripts' characters speak. It shows its entries with the speaker's
// name in the title bar, types each line out, waits for the player to press
// on (a click or the space key) and offers choices picked with the mouse.
// The views call its input and drawing steps themselves; the DIALOG
// functions fill and empty it and poll it for the player's answer.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "game/script/dialog_entry.h"

class BmpRes;
class TextureBase;

class DialogSystem {
public:
    static constexpr i16 kWidth = 400;
    static constexpr i16 kHeight = 150;
    static constexpr i16 kLeft = 15;
    static constexpr i32 kCityViewRise = 200;
    static constexpr i32 kPlaceViewRise = 160;
    static constexpr float kTypingSpeed = 40.0f;
    static constexpr i32 kGrowStep = 20;
    static constexpr u32 kTextureKeepMs = 10000;
    static constexpr u32 kIndicatorStepMs = 500;
    static constexpr const char* kTextureName = "DLGSYS";

    DialogSystem() = default;
    ~DialogSystem() { release(); }
    DialogSystem(const DialogSystem&) = delete;
    DialogSystem& operator=(const DialogSystem&) = delete;

    void init();
    void release();

    i32 add_entry(i32 speaker, const char* text, i32 x1, i32 y1, i32 x2, i32 y2);
    i32 add_choice(i32 n, const char* text, u8 active, i32 x1, i32 y1, i32 x2, i32 y2);
    void remove_entry(i32 n);
    void clear();
    DialogEntry* entry(i32 n) const;
    i32 count() const { return entries ? entries->count : 0; }
    i32 get_choice(i32 n) const;
    bool entries_finished() const;
    bool entry_finished(i32 n);
    void layout();

    i32 detect(u8 taken);
    // Whether the point lies on the window while it has entries.
    bool covers(i32 px, i32 py) const { return count() > 0 && px >= x && px < x + width && py >= y && py < y + height; }
    void disp(u8 pass);
    void animate();

    u8 ready = 0;
    u8 input_taken = 0;
    float typing_speed = kTypingSpeed;
    u8 debug_view = 0;
    DynArray* entries = nullptr;
    u32 last_shown = 0;
    TextureBase* frame_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D debug_button;
    i16 x = 0;
    i16 y = 0;
    i16 width = kWidth;
    i16 height = kHeight;
    u8 indicator_phase = 0;
    u32 indicator_time = 0;

private:
    bool shown(const DialogEntry& choice) const { return choice.active || debug_view; }
    // The area in which a press picks the choice: over its text and the
    // light beside it.
    void pick_area(const DialogEntry& choice, i32 area[4]) const;
    i32 rise() const;
    void draw_frame(const DialogEntry& e);
    // False when a choice still typing stops the drawing step.
    bool draw_choices(DialogEntry& e, u8 pass);
    void measure(DialogEntry& e) const;
};

extern DialogSystem dialog_system;
extern BmpRes dialog_system_res;
