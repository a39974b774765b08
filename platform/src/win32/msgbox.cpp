#include "platform/msgbox.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window_core.h"

namespace plat {
namespace {

std::atomic<int> preset_answer{0};
std::atomic<int> boxes_shown{0};
std::atomic<int> boxes_up{0};
std::atomic<void*> the_main_window{nullptr};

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

int message_box(void* owner, const char* text, const char* title, unsigned style) {
    ++boxes_shown;
    // Also printed when a real box shows, so logs of a run keep every text.
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    int answer = preset_answer ? preset_answer.load() : env_answer();
    if (answer) return answer;
    // A display shows the box and waits for the user; headless has none.
    // The pointer is let go while the box waits, so that it can be answered.
    ++boxes_up;
    answer = detail::backend().message_box(static_cast<HWND>(owner), text, title, style);
    --boxes_up;
    if (answer) return answer;
    bool yes_no = (style & 0xF) == MB_YESNO;
    // A headless run has nobody to answer: questions get No, so a retry
    // question about a file that stays unreadable cannot loop for ever.
    return yes_no ? IDNO : IDOK;
}

void set_message_box_answer(int answer) { preset_answer = answer; }

int message_box_count() { return boxes_shown; }

void output_debug_string(const char* text) {
    if (std::getenv("VANTRELLO_DEBUG_OUTPUT")) std::fputs(text, stderr);
}

void* main_window() { return the_main_window.load(); }

namespace detail {
int message_boxes_up() { return boxes_up.load(); }
}  // namespace detail
void set_main_window(void* window) { the_main_window = window; }

}  // namespace plat
