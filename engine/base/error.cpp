#include "engine/base/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/msgbox.h"

const char* const game_title = "Vantrello 2";

namespace {

// Set while a report is in progress; a fatal report never clears it.
bool report_guard = false;

// Texts longer than the format's 255 characters are kept whole: paths in
// messages are the usual reason for a long text, and cutting them hides
// exactly the part that names the file.
constexpr size_t kTextRoom = 1024;

// Runs the reporter's hooks around a box (the shell installs the ones that
// put the display and the cursors aside), also when the box is left by an
// exception.
struct BoxScope {
    BoxScope() {
        if (error.before_box) error.before_box();
    }
    ~BoxScope() {
        if (error.after_box) error.after_box();
    }
};

}  // namespace

void Error::init() {
    on_fatal_start = nullptr;
    before_box = nullptr;
    after_box = nullptr;
    std::set_new_handler(&Error::on_alloc_failure);
}

bool Error::reporting() { return report_guard; }

void Error::clear_reporting() { report_guard = false; }

void Error::report(const char* text, bool fatal_report) {
    {
        BoxScope scope;
        plat::output_debug_string(text);
        plat::output_debug_string("\n");
        plat::show_cursor(true);
        plat::message_box(plat::main_window(), text, game_title, plat::MB_ICONERROR | plat::MB_OK);
        plat::show_cursor(false);
    }
    if (fatal_report) std::exit(-2);
    report_guard = false;
}

void Error::fatal(const char* format, ...) {
    if (report_guard) return;
    report_guard = true;
    if (on_fatal_start) on_fatal_start();
    char text[kTextRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report(text, true);
}

void Error::message(const char* format, ...) {
    if (report_guard) return;
    report_guard = true;
    char text[kTextRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report(text, false);
}

void Error::run(const char* text, const char* file, int line) {
    if (text)
        fatal("Error : %s\nFile : %s\nLine : %d\n", text, file, line);
    else
        fatal("Error on File : %s\nLine : %d\n", file, line);
}

void Error::mem_exhausted() {
    if (report_guard) return;
    report_guard = true;
    if (on_fatal_start) on_fatal_start();
    report("Insufficient Memory, execution interrupt.", true);
}

void Error::on_alloc_failure() {
    error.mem_exhausted();
    // Inside another report there is nothing left to show; end as a fatal would.
    std::_Exit(-2);
}

bool MsgBox::ask(const char* text, void* owner, unsigned style) {
    if (!owner) owner = plat::main_window();
    if (style == 0) {
        style = plat::MB_YESNO | plat::MB_ICONWARNING;
        if (!owner) style |= plat::MB_TASKMODAL;
    }
    BoxScope scope;
    int answer = plat::message_box(owner, text, game_title, style);
    return answer == plat::IDYES || answer == plat::IDOK;
}

void MsgBox::show(const char* text, void* owner, unsigned style) {
    if (!owner) owner = plat::main_window();
    if (style == 0) {
        style = plat::MB_ICONQUESTION | plat::MB_OK;
        if (!owner) style |= plat::MB_TASKMODAL;
    }
    BoxScope scope;
    plat::message_box(owner, text, game_title, style);
}
