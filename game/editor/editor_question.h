#pragma once
// The editor host's questions as a panel in the middle of the screen: a
// text prompt with a one-line field, a list chooser with a scrolled list and
// a yes-or-no question. The on-screen host opens one and holds the main
// loop with it (`Sys::run_modal`) until it is answered: the view goes on
// drawing under it, and it has all of the input. Enter answers, Escape
// cancels; the prompt is typed into, the chooser scrolled by the wheel or
// the arrow and page keys and picked by a click or Enter, the question
// answered by Y or N or a click on its buttons.
//
// Headless runs keep the preset host (editor_host.h): nobody could answer.
#include "engine/app/modal_step.h"
#include "engine/ui2d/text_box.h"
#include "game/editor/editor_host.h"

class EditorQuestion : public ModalStep {
public:
    enum Kind : u8 { KIND_NONE, KIND_PROMPT, KIND_CHOOSER, KIND_CONFIRM };

    static constexpr i32 kWidth = 480;
    static constexpr i32 kPadding = 10;
    static constexpr i32 kTitleHeight = 20;
    static constexpr i32 kRowHeight = 18;
    static constexpr i32 kRowsShown = 12;
    static constexpr i32 kFieldHeight = 20;
    static constexpr i32 kHintHeight = 18;
    static constexpr i32 kButtonWidth = 80;
    static constexpr i32 kButtonHeight = 22;

    static constexpr u32 kBoxColour = 0xF0283848;
    static constexpr u32 kFrameColour = 0xFFE0E0E0;
    static constexpr u32 kTitleColour = 0xFFFFFFFF;
    static constexpr u32 kFieldColour = 0xFFFFFFFF;
    static constexpr u32 kFieldTextColour = 0xFF000000;
    static constexpr u32 kRowTextColour = 0xFFFFFFFF;
    static constexpr u32 kHighlightColour = 0xFF3366CC;
    static constexpr u32 kHintColour = 0xFFB0B0B0;
    static constexpr u32 kButtonColour = 0xFF506070;

    EditorQuestion() = default;
    ~EditorQuestion() override = default;
    EditorQuestion(const EditorQuestion&) = delete;
    EditorQuestion& operator=(const EditorQuestion&) = delete;

    // Each opens the question afresh; the names of a chooser must outlive it.
    void open_prompt(const char* title, const char* default_text);
    void open_chooser(const char* title, const char* const* names, i32 count);
    void open_confirm(const char* question);
    // Closes it without an answer.
    void cancel();

    bool is_open() const override { return kind != KIND_NONE && !closed; }
    void input() override;
    // The three passes of `disp`, then the canvas renders them.
    void draw() override;
    void disp(i32 pass);

    // The answer once closed: whether one was given (Escape gives none), the
    // prompt's text, the chooser's position, the question's yes.
    bool answered = false;
    char text[EditorHost::kAnswerSize] = {};
    i32 chosen = -1;
    bool yes = false;

    // The panel's rectangle and the first list row, from the screen size.
    struct Layout {
        i32 left, top, right, bottom;
        i32 body;  // top of the field, the list or the question's text
    };
    Layout layout() const;
    // The list row under the screen point (an index into the names), or -1.
    i32 row_at(i32 x, i32 y) const;
    // The yes (0) and no (1) buttons of the question.
    void button_rect(i32 which, i32* l, i32* t, i32* r, i32* b) const;

    Kind kind = KIND_NONE;
    bool closed = false;
    char title[EditorHost::kAnswerSize] = {};
    TextBox2D field;  // the prompt's, freed when it closes
    const char* const* names = nullptr;
    i32 count = 0;
    i32 first = 0;        // the top row shown
    i32 highlighted = 0;  // the row Enter picks
    i32 pressed = -1;     // the row the left button went down on

private:
    void open(Kind what, const char* text);
    void finish(bool with_answer);
    void input_prompt();
    void input_chooser();
    void input_confirm();
    void move_highlight(i32 to);
    i32 body_height() const;
};

// The host of a game on a display: each question is an `EditorQuestion`
// answered on the screen. Asked outside a tick's input (before the main
// loop, or while a frame is drawn) nothing can be answered, and the
// question gets nothing.
class ScreenEditorHost : public EditorHost {
public:
    bool prompt(const char* title, const char* default_text, char* out, i32 size) override;
    i32 choose(const char* title, const char* const* names, i32 count) override;
    bool confirm(const char* question) override;

    EditorQuestion question;

protected:
    // Holds the loop until the question is closed.
    virtual void wait(EditorQuestion& open_question);

private:
    void ask();
};
