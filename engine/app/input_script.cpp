// The smoke tests' scripted player: reading and checking the script, the
// record of what each frame drew, and the steps run after each frame.
#include "engine/app/input_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "platform/clock.h"
#include "platform/input_feed.h"

namespace {

constexpr i32 kLeftShiftScancode = 225;
// Ticks left after an input for the panels to read it and draw the result
// before the next line looks at the screen.
constexpr i32 kSettleTicks = 3;
constexpr i32 kDefaultWaitLimit = 600;
// Ticks a drag moves over when its line names none.
constexpr i32 kDefaultDragSteps = 8;

struct KeyName {
    const char* name;
    i32 scancode;
};
constexpr KeyName kKeys[] = {
    {"enter", 40},    {"escape", 41}, {"backspace", 42}, {"tab", 43},  {"space", 44},  {"f1", 58},     {"f2", 59},
    {"f3", 60},       {"f4", 61},     {"f5", 62},        {"f6", 63},   {"f7", 64},     {"f8", 65},     {"f9", 66},
    {"f10", 67},      {"f11", 68},    {"f12", 69},       {"home", 74}, {"pageup", 75}, {"delete", 76}, {"end", 77},
    {"pagedown", 78}, {"right", 79},  {"left", 80},      {"down", 81}, {"up", 82},
};

// The US-layout scan code that types `c` (with shift when *shift); 0 when
// the script cannot type it.
i32 scancode_of(char c, bool* shift) {
    *shift = false;
    if (c >= 'a' && c <= 'z') return 4 + (c - 'a');
    if (c >= 'A' && c <= 'Z') {
        *shift = true;
        return 4 + (c - 'A');
    }
    if (c >= '1' && c <= '9') return 30 + (c - '1');
    switch (c) {
    case '0': return 39;
    case ' ': return 44;
    case '-': return 45;
    case '=': return 46;
    case '\'': return 52;
    case ',': return 54;
    case '.': return 55;
    case '/': return 56;
    default: return 0;
    }
}

// A plain bounded copy, cut to the record's length: it runs for every
// picture, button and text drawn while a script runs, where formatting each
// name cost more than drawing it.
void copy_name(char* out, const char* name) {
    i32 n = 0;
    if (name)
        for (; n < InputScript::kNameLength - 1 && name[n]; ++n) out[n] = name[n];
    out[n] = 0;
}

// A record without clearing its name first: the copy ends it.
void fill(InputScript::Shown& s, InputScript::Kind kind, const char* name, i32 left, i32 top, i32 right, i32 bottom) {
    s.kind = kind;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    copy_name(s.name, name);
}

// Splits a trailing whole number off `arg` (the wait limit of a
// wait_until); the limit stays `fallback` when there is none.
i32 split_limit(char* arg, i32 fallback) {
    char* last = std::strrchr(arg, ' ');
    if (!last) return fallback;
    char* end = nullptr;
    const long n = std::strtol(last + 1, &end, 10);
    if (end == last + 1 || *end || n <= 0) return fallback;
    *last = 0;
    return i32(n);
}

}  // namespace

bool InputScript::parse(const char* text, char* error, i32 error_size) {
    line_count = 0;
    current = 0;
    finished = false;
    const size_t length = std::strlen(text);
    if (length >= sizeof source) {
        std::snprintf(error, size_t(error_size), "the script is longer than %d bytes", kMaxText - 1);
        return false;
    }
    std::memcpy(source, text, length + 1);
    i32 number = 0;
    for (char* p = source; *p || number == 0;) {
        char* end = std::strchr(p, '\n');
        if (end) *end = 0;
        ++number;
        if (char* cr = std::strchr(p, '\r')) *cr = 0;
        while (*p == ' ' || *p == '\t') ++p;
        char* arg = p;
        while (*arg && *arg != ' ') ++arg;
        if (*arg) *arg++ = 0;
        while (*arg == ' ') ++arg;
        if (*p && *p != '#') {
            if (line_count == kMaxLines) {
                std::snprintf(error, size_t(error_size), "line %d: more than %d lines", number, kMaxLines);
                return false;
            }
            Line& line = lines[line_count];
            line = {END, number, arg, 0, 0, 0, 0, 0, 0};
            struct Word {
                const char* word;
                Command command;
                bool needs_arg;
            };
            static constexpr Word kWords[] = {
                {"click", CLICK, true},
                {"double_click", DOUBLE_CLICK, true},
                {"right_click", RIGHT_CLICK, true},
                {"click_picture", CLICK_PICTURE, true},
                {"click_text", CLICK_TEXT, true},
                {"click_at", CLICK_AT, true},
                {"double_click_at", DOUBLE_CLICK_AT, true},
                {"right_click_at", RIGHT_CLICK_AT, true},
                {"drag", DRAG, true},
                {"type", TYPE, true},
                {"key", KEY, true},
                {"wait", WAIT, true},
                {"wait_until", WAIT_UNTIL_TEXT, true},
                {"expect_text", EXPECT_TEXT, true},
                {"end", END, false},
            };
            const Word* word = nullptr;
            for (const Word& w : kWords)
                if (std::strcmp(w.word, p) == 0) word = &w;
            if (!word) {
                std::snprintf(error, size_t(error_size), "line %d: unknown command \"%s\"", number, p);
                return false;
            }
            if (word->needs_arg && !*arg) {
                std::snprintf(error, size_t(error_size), "line %d: \"%s\" needs an argument", number, p);
                return false;
            }
            line.command = word->command;
            bool bad = false;
            switch (line.command) {
            case CLICK_AT:
            case DOUBLE_CLICK_AT:
            case RIGHT_CLICK_AT: bad = std::sscanf(arg, "%d %d", &line.x, &line.y) != 2; break;
            case DRAG: {
                // drag <x> <y>|<help code> to <x> <y> [steps]
                char* to = std::strstr(arg, " to ");
                if (!to) {
                    bad = true;
                    break;
                }
                line.ticks = kDefaultDragSteps;
                char junk = 0;
                const i32 read = std::sscanf(to + 4, "%d %d %d %c", &line.to_x, &line.to_y, &line.ticks, &junk);
                bad = (read != 2 && read != 3) || line.ticks <= 0 ||
                      (read == 2 && std::sscanf(to + 4, "%*d %*d %c", &junk) == 1);
                if (bad) break;
                *to = 0;
                // A start by its point, or the button of a help code.
                if (std::sscanf(arg, "%d %d %c", &line.x, &line.y, &junk) == 2)
                    line.arg = "";
                else
                    bad = std::strchr(arg, ' ') != nullptr;
                if (bad) *to = ' ';
                break;
            }
            case WAIT: line.ticks = std::atoi(arg), bad = line.ticks <= 0; break;
            case KEY:
                // key <name> [times]
                line.ticks = split_limit(arg, 1);
                for (const KeyName& k : kKeys)
                    if (std::strcmp(k.name, arg) == 0) line.key = k.scancode;
                bad = line.key == 0;
                break;
            case TYPE:
                for (const char* c = arg; *c; ++c) {
                    bool shift;
                    if (!scancode_of(*c, &shift)) bad = true;
                }
                break;
            case WAIT_UNTIL_TEXT: {
                // wait_until help|text|picture <what> [limit]
                char* what = arg;
                while (*what && *what != ' ') ++what;
                if (*what) *what++ = 0;
                if (std::strcmp(arg, "help") == 0)
                    line.command = WAIT_UNTIL_HELP;
                else if (std::strcmp(arg, "picture") == 0)
                    line.command = WAIT_UNTIL_PICTURE;
                else if (std::strcmp(arg, "text") != 0)
                    bad = true;
                line.ticks = split_limit(what, kDefaultWaitLimit);
                line.arg = what;
                bad = bad || !*what;
                break;
            }
            default: break;
            }
            if (bad) {
                std::snprintf(error, size_t(error_size), "line %d: cannot read \"%s %s\"", number, p, arg);
                return false;
            }
            ++line_count;
        }
        if (!end) break;
        p = end + 1;
    }
    return true;
}

void InputScript::start() {
    const char* path = std::getenv("VANTRELLO_INPUT_SCRIPT");
    if (!path || !*path) return;
    static char text[kMaxText + 1];
    FILE* f = std::fopen(path, "rb");
    if (!f) error.fatal("The input script %s cannot be read.", path);
    const size_t n = std::fread(text, 1, kMaxText, f);
    std::fclose(f);
    text[n] = 0;
    char message[256];
    if (n == size_t(kMaxText) || !parse(text, message, sizeof message))
        error.fatal("The input script %s: %s.", path, n == size_t(kMaxText) ? "too long" : message);
    if (line_count == 0) finished = true;
    frames = 0;
}

void InputScript::before_draw() {
    shown_count = 0;
    // A frame that no line will read (an input settling, a wait short of
    // its last tick) is drawn without telling the script: recording what a
    // frame shows costs as much as a panel's drawing, and a scripted run
    // should cost what a played one does.
    if (!frame_read()) {
        if (draw_log == this) draw_log = saved;
        return;
    }
    if (draw_log != this) {
        saved = draw_log;
        draw_log = this;
    }
}

bool InputScript::frame_read() const {
    if (!running()) return true;
    // after_draw only counts a settling input down, and a wait reads
    // nothing until the frame on which it ends (the next line's screen).
    if (settle > 0) return false;
    const Line& line = lines[current];
    return line.command != WAIT || waited >= line.ticks;
}

bool InputScript::frame_unseen() const {
    if (!running() || settle > 0) return false;
    const Line& line = lines[current];
    if (line.ticks < kLongWait) return false;
    switch (line.command) {
    // The frame on which the wait ends is the next line's screen.
    case WAIT: return waited < line.ticks;
    // The last frame before the limit is looked at too, for the failure's
    // report of what the screen showed.
    case WAIT_UNTIL_HELP:
    case WAIT_UNTIL_TEXT:
    case WAIT_UNTIL_PICTURE: return waited % kLookEvery != 0 && waited != line.ticks;
    default: return false;
    }
}

const InputScript::Shown* InputScript::find(Kind kind, const char* name) const {
    for (i32 i = shown_count - 1; i >= 0; --i) {
        const Shown& s = shown[i];
        if (s.kind != kind) continue;
        if (kind == SHOWN_TEXT ? std::strstr(s.name, name) != nullptr : strcasecmp(s.name, name) == 0) return &s;
    }
    return nullptr;
}

void InputScript::after_draw() {
    ++frames;
    while (running()) {
        if (settle > 0) {
            --settle;
            return;
        }
        if (!run_line(lines[current])) return;
        waited = 0;
        if (++current == line_count) {
            finished = true;
            std::printf("vantrello: the input script ran to its end after %u ticks\n", unsigned(frames));
            sys.quit = 1;
            draw_log = saved;
        }
    }
}

bool InputScript::run_line(const Line& line) {
    switch (line.command) {
    case CLICK:
    case DOUBLE_CLICK:
    case RIGHT_CLICK:
    case CLICK_PICTURE:
    case CLICK_TEXT: {
        const Kind kind = line.command == CLICK_PICTURE ? SHOWN_PICTURE
                          : line.command == CLICK_TEXT  ? SHOWN_TEXT
                                                        : SHOWN_BUTTON;
        const Shown* s = find(kind, line.arg);
        if (!s) return fail(line, "nothing on the screen has it");
        click_at(*s, line.command == RIGHT_CLICK ? 1 : 0, line.command == DOUBLE_CLICK ? 2 : 1);
        return true;
    }
    case CLICK_AT:
    case DOUBLE_CLICK_AT:
    case RIGHT_CLICK_AT: {
        // A point of the scene, where no button lies (the floor of a room, a
        // building to go into); a right click there is the player ending a
        // tool.
        const Shown point = {SHOWN_PICTURE, {}, line.x, line.y, line.x, line.y};
        click_at(point, line.command == RIGHT_CLICK_AT ? 1 : 0, line.command == DOUBLE_CLICK_AT ? 2 : 1);
        return true;
    }
    case DRAG: return drag_step(line);
    case TYPE:
        // One character a tick, so the device's ring never fills.
        if (!line.arg[waited]) return true;
        {
            bool shift;
            const i32 code = scancode_of(line.arg[waited], &shift);
            press_key(code, shift);
        }
        ++waited;
        return false;
    case KEY: press_key(line.key, false); return ++waited >= line.ticks;
    case WAIT: return ++waited > line.ticks;
    case WAIT_UNTIL_HELP:
    case WAIT_UNTIL_TEXT:
    case WAIT_UNTIL_PICTURE: {
        const Kind kind = line.command == WAIT_UNTIL_HELP   ? SHOWN_BUTTON
                          : line.command == WAIT_UNTIL_TEXT ? SHOWN_TEXT
                                                            : SHOWN_PICTURE;
        if (find(kind, line.arg)) return true;
        if (++waited > line.ticks) return fail(line, "did not appear within its limit");
        return false;
    }
    case EXPECT_TEXT:
        if (!find(SHOWN_TEXT, line.arg)) return fail(line, "the text is not on the screen");
        return true;
    case END: return true;
    }
    return true;
}

void InputScript::click_at(const Shown& s, i32 button, i32 clicks) {
    const u32 now = plat::time_ms();
    input_device.x = (s.left + s.right) / 2;
    input_device.y = (s.top + s.bottom) / 2;
    for (i32 n = 0; n < clicks; ++n) {
        plat::feed_mouse_button(button, true, now);
        plat::feed_mouse_button(button, false, now);
    }
    settle = kSettleTicks + 2 * clicks;
}

bool InputScript::drag_step(const Line& line) {
    const u32 now = plat::time_ms();
    if (waited == 0) {
        drag_x = line.x;
        drag_y = line.y;
        if (*line.arg) {
            const Shown* s = find(SHOWN_BUTTON, line.arg);
            if (!s) return fail(line, "nothing on the screen has it");
            drag_x = (s->left + s->right) / 2;
            drag_y = (s->top + s->bottom) / 2;
        }
        input_device.x = drag_x;
        input_device.y = drag_y;
        plat::feed_mouse_button(0, true, now);
        ++waited;
        return false;
    }
    // Held, a step nearer the end each tick; let go on the last.
    input_device.x = drag_x + (line.to_x - drag_x) * waited / line.ticks;
    input_device.y = drag_y + (line.to_y - drag_y) * waited / line.ticks;
    if (waited < line.ticks) {
        ++waited;
        return false;
    }
    plat::feed_mouse_button(0, false, now);
    settle = kSettleTicks;
    return true;
}

void InputScript::press_key(i32 scancode, bool shift) {
    const u32 now = plat::time_ms();
    if (shift) plat::feed_key(kLeftShiftScancode, true, now);
    plat::feed_key(scancode, true, now);
    plat::feed_key(scancode, false, now);
    if (shift) plat::feed_key(kLeftShiftScancode, false, now);
    settle = 2;
}

bool InputScript::fail(const Line& line, const char* what) {
    // What the frame showed, as far as the report has room: buttons by help
    // code, texts, then pictures.
    char screen[4000];
    static constexpr const char* kHeads[] = {"buttons:", "\ntexts:", "\npictures:"};
    static constexpr Kind kOrder[] = {SHOWN_BUTTON, SHOWN_TEXT, SHOWN_PICTURE};
    i32 used = 0;
    for (i32 k = 0; k < 3; ++k) {
        if (used < i32(sizeof screen) - 1)
            used += std::snprintf(screen + used, sizeof screen - size_t(used), "%s", kHeads[k]);
        for (i32 i = 0; i < shown_count && used < i32(sizeof screen) - 1; ++i) {
            const Shown& s = shown[i];
            if (s.kind != kOrder[k] || !s.name[0]) continue;
            bool listed = false;
            for (i32 j = 0; j < i && !listed; ++j)
                listed = shown[j].kind == s.kind && shown[j].left == s.left && shown[j].top == s.top &&
                         std::strcmp(shown[j].name, s.name) == 0;
            if (listed) continue;
            if (s.kind == SHOWN_BUTTON)
                used += std::snprintf(screen + used, sizeof screen - size_t(used), " \"%s\"@%d,%d", s.name,
                                      (s.left + s.right) / 2, (s.top + s.bottom) / 2);
            else
                used += std::snprintf(screen + used, sizeof screen - size_t(used), " \"%s\"", s.name);
        }
    }
    draw_log = saved;
    error.fatal("Input script line %d (%s): %s.\nThe screen showed %s", line.number, line.arg, what, screen);
    finished = true;
    return false;
}

void InputScript::picture(const BmpRes*, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32, bool found) {
    if (!found || shown_count == kMaxShown) return;
    fill(shown[shown_count++], SHOWN_PICTURE, name, left, top, right, bottom);
}

void InputScript::text(const Font2D*, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32, i32) {
    if (shown_count == kMaxShown) return;
    fill(shown[shown_count++], SHOWN_TEXT, text, x, y, end_x, bottom);
}

void InputScript::button(i32, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) {
    if (!enabled || !help || !*help || shown_count == kMaxShown) return;
    fill(shown[shown_count++], SHOWN_BUTTON, help, left, top, right, bottom);
}
