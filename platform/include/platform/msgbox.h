#pragma once
// Message boxes, debugger output and the cursor show counter.
// Every box prints "title: text" to stderr. A preset answer (below) answers
// at once; otherwise the SDL backend shows a real box and waits, and the
// headless one answers OK (No for a Yes/No box).

namespace plat {

// Style bits and answers, with their published values.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal box and returns the answer. The owner is an opaque window
// handle (null: none).
int message_box(void* owner, const char* text, const char* title, unsigned style);

// Sets the answer headless boxes give; 0 restores the default (OK, or No for
// a Yes/No box). VANTRELLO_MSGBOX_ANSWER=yes|no|ok|cancel presets it too.
void set_message_box_answer(int answer);

// Number of boxes shown so far (tests count them).
int message_box_count();

// Text for an attached debugger; written to stderr only when
// VANTRELLO_DEBUG_OUTPUT is set, so fatal texts are not printed twice.
void output_debug_string(const char* text);

// ShowCursor (platform/win32.h): the display counter; the cursor shows
// while it is >= 0.
int show_cursor(bool show);

}  // namespace plat

namespace plat {
// The application's main window; null until the shell has made it.
void* main_window();
void set_main_window(void* window);
}  // namespace plat
