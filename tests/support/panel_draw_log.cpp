/*
 * Records drawing calls as a flat list of entries in call order and answers a test's questions by
 * scanning it. Constructing a log puts it in the global draw_log and destroying it puts back the
 * previous one, so nested logs must end in reverse order. Entry pointers returned by the searches
 * point into the list and go stale once it is cleared or grows.
 */
#include "tests/support/panel_draw_log.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

PanelDrawLog::PanelDrawLog() : saved(draw_log) { draw_log = this; }

PanelDrawLog::~PanelDrawLog() { draw_log = saved; }

void PanelDrawLog::picture(const BmpRes* set, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32 colour,
                           bool found) {
    entries.push_back({PICTURE, pass, set, name ? name : "", left, top, right, bottom, colour, !found, true});
}

void PanelDrawLog::text(const Font2D* font, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32 colour,
                        i32 missing) {
    entries.push_back({TEXT, pass, font, text ? text : "", x, y, end_x, bottom, colour, missing > 0, true});
}

void PanelDrawLog::button(i32 button_pass, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) {
    // With a null source, buttons drop out of any count or description that is filtered by a
    // source.
    entries.push_back({BUTTON, button_pass, nullptr, help ? help : "", left, top, right, bottom, 0, false, enabled});
}

const PanelDrawLog::Entry* PanelDrawLog::drew_text(const char* part) const {
    for (const Entry& e : entries)
        if (e.kind == TEXT && e.name.find(part) != std::string::npos) return &e;
    return nullptr;
}

// Missed pictures do not match, so a null result can also mean that the picture was asked for but
// not found.
const PanelDrawLog::Entry* PanelDrawLog::drew_picture(const BmpRes* set, const char* name, i32 x, i32 y) const {
    for (const Entry& e : entries)
        if (e.kind == PICTURE && !e.missed && e.source == set && strcasecmp(e.name.c_str(), name) == 0 &&
            (x == -1 || e.left == x) && (y == -1 || e.top == y))
            return &e;
    return nullptr;
}

const PanelDrawLog::Entry* PanelDrawLog::button_with_help(const char* help) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->kind == BUTTON && strcasecmp(it->name.c_str(), help) == 0) return &*it;
    return nullptr;
}

i32 PanelDrawLog::count(Kind kind, const void* source) const {
    i32 n = 0;
    for (const Entry& e : entries)
        if (e.kind == kind && !e.missed && (!source || e.source == source)) ++n;
    return n;
}

i32 PanelDrawLog::misses(const void* source) const {
    i32 n = 0;
    for (const Entry& e : entries)
        if (e.missed && (!source || e.source == source)) ++n;
    return n;
}

i32 PanelDrawLog::off_screen(i32 w, i32 h, const void* source) const {
    i32 n = 0;
    for (const Entry& e : entries) {
        if (e.missed || (source && e.source != source)) continue;
        // On a screen 640 wide, an entry starting at 639 still counts as on it and one starting at
        // 640 does not; a right edge of exactly 0 is still on it.
        if (e.right < 0 || e.bottom < 0 || e.left >= w || e.top >= h) ++n;
    }
    return n;
}

std::string PanelDrawLog::describe(const void* source) const {
    // Indexed by Kind, so the order must follow that enum.
    static constexpr const char* kKinds[] = {"picture", "text", "button"};
    std::string out;
    for (const Entry& e : entries) {
        if (source && e.source != source) continue;
        char line[256];
        // A name too long for the 256-byte buffer is cut short.
        std::snprintf(line, sizeof line, "%s%s \"%s\" (%d, %d)-(%d, %d)\n", e.missed ? "missed " : "", kKinds[e.kind],
                      e.name.c_str(), e.left, e.top, e.right, e.bottom);
        out += line;
    }
    return out;
}
