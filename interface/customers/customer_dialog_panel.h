#pragma once
// The customer conversation panel: a scripted conversation between one
// customer and the restaurant's chef, as two speech bubbles at the lower
// left of the screen (the customer's on top), each with the speaker's name,
// a small live portrait, the speech typed out and the answers the player
// can click. Event scripts open, fill, wait on and read it through the
// panel hooks; the player advances it with a click or the space bar.
//
// Closing the panel while a script waits on it ends that wait: a closed
// panel counts as read, and its answers as "none" (0).
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class Actor;
class ActorList;
class BmpRes;
class TextureBase;
class UnitChef;
class View;

class CustomerDialogPanel : public Frame2D {
public:
    enum Side : i32 { CUSTOMER = 0, CHEF = 1, kSides = 2 };
    static constexpr i32 kTextRoom = 400;
    // Answers a speech keeps; later ones are left out.
    static constexpr i32 kMaxAnswers = 10;
    static constexpr float kTypingSpeed = 40.0f;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kDefaultWidth = 400, kCustomerHeight = 105, kChefHeight = 120;

    // One speech or answer: its text, its box on the screen and how much of it shows.
    struct Entry {
        char name[kTextRoom + 1] = {};
        char text[kTextRoom + 1] = {};
        i16 x = 0, y = 0, width = 0, height = 0;
        float typed = 0;
        u8 complete = 0;
        u8 shown = 0;
        i32 length() const;
    };
    struct Speech {
        Entry entry;
        Entry answers[kMaxAnswers];
        i32 answer_count = 0;
        i32 chosen = 0;  // 1-based, hidden answers counted; 0 none
    };
    struct Bubble {
        i16 x = 0, y = 0, width = 0, height = 0;
    };

    bool init() override;
    bool deinit() override;
    bool detect(u8 taken) override;
    bool disp(i32 pass) override;

    // ---- what the scripts use ---------------------------------------------------------------------------------
    void open();
    void close();
    i32 add_speech(i32 side, i16 speaker, const char* text);
    i32 add_choice(i32 side, const char* text, bool shown);
    void delete_speech(i32 side);
    i32 chosen(i32 side) const;
    bool speech_finished() const;
    bool choice_made(i32 side);
    void process();
    void render_portraits();

    // ---- layout -------------------------------------------------------------------------------------------------
    void set_layout(i32 x, i32 y, i32 customer_width, i32 customer_height, i32 chef_width, i32 chef_height);
    void fit_text();
    UnitChef* chef_unit() const;
    void load_customer_portrait(i16 unit_id);
    void load_chef_portrait();

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D chef_button, close_button;
    i8 stage = 0;
    u8 advanced = 0;
    float typing_speed = kTypingSpeed;
    i16 chef = 0;
    u32 close_time = 0;
    u8 indicator_phase = 1;
    u32 indicator_ms = 0;  // the tick time since the dots last stepped
    Speech speeches[kSides];
    u8 has_speech[kSides] = {};
    Scene scenes[kSides]{};
    View* views[kSides] = {};
    ActorList* actors[kSides] = {};
    Actor* body[kSides] = {};
    Actor* head[kSides] = {};
    i16 portrait_of[kSides] = {};  // the unit each portrait was built for
    u8 lit[kSides] = {};           // the figure's scene has its light
    Bubble bubbles[kSides];

private:
    Speech* speech(i32 side) { return side >= 0 && side < kSides && has_speech[side] ? &speeches[side] : nullptr; }
    const Speech* speech(i32 side) const {
        return side >= 0 && side < kSides && has_speech[side] ? &speeches[side] : nullptr;
    }
    void place_portraits();
    i32 name_width() const;
    // The height the speech and its shown answers take, placing the answers below the speech.
    i32 measure(Speech& s);
    void draw_bubble(i32 side, i32 pass);
    void draw_entry_text(Entry& e, i32 pass);
    void draw_speech(i32 side, i32 pass);
    void draw_continue(i32 side);
};

extern CustomerDialogPanel customer_dialog_panel;
extern BmpRes customer_dialog_res;
