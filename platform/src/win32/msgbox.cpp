#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace plat {
namespace {

int preset_answer = 0;
std::atomic<int> boxes_shown{0};
int cursor_counter = 0;

int env_answer() {
    const char* v = std::getenv("VANTRELLO_MSGBOX_ANSWER");
    if (!v) return 0;
    if (!strcasecmp(v, "yes")) return IDYES;
    if (!strcasecmp(v, "no")) return IDNO;
    if (!strcasecmp(v, "ok")) return IDOK;
    if (!strcasecmp(v, "cancel")) return IDCANCEL;
    return 0;
}

}  // namespace

int message_box(void*, const char* text, const char* title, unsigned style) {
    ++boxes_shown;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    int answer = preset_answer ? preset_answer : env_answer();
    bool yes_no = (style & 0xF) == MB_YESNO;
    // A headless run has nobody to answer: questions get No, so a retry
    // question about a file that stays unreadable cannot loop for ever.
    if (!answer) return yes_no ? IDNO : IDOK;
    return answer;
}

void set_message_box_answer(int answer) { preset_answer = answer; }

int message_box_count() { return boxes_shown; }

void output_debug_string(const char* text) {
    if (std::getenv("VANTRELLO_DEBUG_OUTPUT")) std::fputs(text, stderr);
}

int show_cursor(bool show) {
    cursor_counter += show ? 1 : -1;
    return cursor_counter;
}

}  // namespace plat

namespace plat {
namespace {
void* the_main_window = nullptr;
}
void* main_window() { return the_main_window; }
void set_main_window(void* window) { the_main_window = window; }
}  // namespace plat
