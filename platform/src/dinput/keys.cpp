// Key codes: SDL scancodes to DIK codes, key names and the lock-key states.
#include <SDL.h>

#include "dinput_internal.h"

namespace plat {

namespace {

// Every lookup below walks the table from the top and stops at its first match, so row order
// carries meaning: keyboard_key hands out keys in this order, and moving a row renumbers the
// keyboard's objects.
struct KeyRow {
    // Unique in the table. Several scancodes may lead to one DIK code, but a scancode listed twice
    // would only ever reach its first row.
    int scancode;
    // Repeats only in rows that share a key: the four rows with a null name give a code that an
    // earlier row has already named.
    int dik;
    const char* name;  // null when an earlier row names the same key
};

// US layout positions. Keys the keyboard has under two scancodes (the ISO
// hash key shares the backslash position) appear twice, named once.
const KeyRow key_rows[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE, "Esc"},
    {SDL_SCANCODE_1, DIK_1, "1"},
    {SDL_SCANCODE_2, DIK_2, "2"},
    {SDL_SCANCODE_3, DIK_3, "3"},
    {SDL_SCANCODE_4, DIK_4, "4"},
    {SDL_SCANCODE_5, DIK_5, "5"},
    {SDL_SCANCODE_6, DIK_6, "6"},
    {SDL_SCANCODE_7, DIK_7, "7"},
    {SDL_SCANCODE_8, DIK_8, "8"},
    {SDL_SCANCODE_9, DIK_9, "9"},
    {SDL_SCANCODE_0, DIK_0, "0"},
    {SDL_SCANCODE_MINUS, DIK_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS, "="},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK, "Backspace"},
    {SDL_SCANCODE_TAB, DIK_TAB, "Tab"},
    {SDL_SCANCODE_Q, DIK_Q, "Q"},
    {SDL_SCANCODE_W, DIK_W, "W"},
    {SDL_SCANCODE_E, DIK_E, "E"},
    {SDL_SCANCODE_R, DIK_R, "R"},
    {SDL_SCANCODE_T, DIK_T, "T"},
    {SDL_SCANCODE_Y, DIK_Y, "Y"},
    {SDL_SCANCODE_U, DIK_U, "U"},
    {SDL_SCANCODE_I, DIK_I, "I"},
    {SDL_SCANCODE_O, DIK_O, "O"},
    {SDL_SCANCODE_P, DIK_P, "P"},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET, "]"},
    {SDL_SCANCODE_RETURN, DIK_RETURN, "Enter"},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL, "Ctrl"},
    {SDL_SCANCODE_A, DIK_A, "A"},
    {SDL_SCANCODE_S, DIK_S, "S"},
    {SDL_SCANCODE_D, DIK_D, "D"},
    {SDL_SCANCODE_F, DIK_F, "F"},
    {SDL_SCANCODE_G, DIK_G, "G"},
    {SDL_SCANCODE_H, DIK_H, "H"},
    {SDL_SCANCODE_J, DIK_J, "J"},
    {SDL_SCANCODE_K, DIK_K, "K"},
    {SDL_SCANCODE_L, DIK_L, "L"},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE, "`"},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT, "Shift"},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH, "\\"},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH, nullptr},
    {SDL_SCANCODE_Z, DIK_Z, "Z"},
    {SDL_SCANCODE_X, DIK_X, "X"},
    {SDL_SCANCODE_C, DIK_C, "C"},
    {SDL_SCANCODE_V, DIK_V, "V"},
    {SDL_SCANCODE_B, DIK_B, "B"},
    {SDL_SCANCODE_N, DIK_N, "N"},
    {SDL_SCANCODE_M, DIK_M, "M"},
    {SDL_SCANCODE_COMMA, DIK_COMMA, ","},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD, "."},
    {SDL_SCANCODE_SLASH, DIK_SLASH, "/"},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT, "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY, "Num *"},
    {SDL_SCANCODE_LALT, DIK_LMENU, "Alt"},
    {SDL_SCANCODE_SPACE, DIK_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL, "Caps Lock"},
    {SDL_SCANCODE_F1, DIK_F1, "F1"},
    {SDL_SCANCODE_F2, DIK_F2, "F2"},
    {SDL_SCANCODE_F3, DIK_F3, "F3"},
    {SDL_SCANCODE_F4, DIK_F4, "F4"},
    {SDL_SCANCODE_F5, DIK_F5, "F5"},
    {SDL_SCANCODE_F6, DIK_F6, "F6"},
    {SDL_SCANCODE_F7, DIK_F7, "F7"},
    {SDL_SCANCODE_F8, DIK_F8, "F8"},
    {SDL_SCANCODE_F9, DIK_F9, "F9"},
    {SDL_SCANCODE_F10, DIK_F10, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK, "Num Lock"},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL, "Scroll Lock"},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7, "Num 7"},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8, "Num 8"},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9, "Num 9"},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT, "Num -"},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4, "Num 4"},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5, "Num 5"},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6, "Num 6"},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD, "Num +"},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1, "Num 1"},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2, "Num 2"},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3, "Num 3"},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0, "Num 0"},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL, "Num Del"},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102, "<>"},
    {SDL_SCANCODE_F11, DIK_F11, "F11"},
    {SDL_SCANCODE_F12, DIK_F12, "F12"},
    {SDL_SCANCODE_F13, DIK_F13, "F13"},
    {SDL_SCANCODE_F14, DIK_F14, "F14"},
    {SDL_SCANCODE_F15, DIK_F15, "F15"},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA, "Kana"},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1, "Ro"},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT, "Convert"},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT, "No Convert"},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN, "Yen"},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS, "Num ="},
    {SDL_SCANCODE_KP_EQUALSAS400, DIK_NUMPADEQUALS, nullptr},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK, "Previous Track"},
    // The keyboards with separate "@" and ":" keys reach SDL only as these
    // keypad positions; the keys give the same characters.
    {SDL_SCANCODE_KP_AT, DIK_AT, "@"},
    {SDL_SCANCODE_KP_COLON, DIK_COLON, ":"},
    {SDL_SCANCODE_STOP, DIK_STOP, "Stop"},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK, "Next Track"},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER, "Num Enter"},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL, "Right Ctrl"},
    {SDL_SCANCODE_MUTE, DIK_MUTE, "Mute"},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE, nullptr},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR, "Calculator"},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE, "Play/Pause"},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP, "Media Stop"},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN, "Volume Down"},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP, "Volume Up"},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME, "Web Home"},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA, "Num ,"},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE, "Num /"},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ, "Prnt Scrn"},
    {SDL_SCANCODE_SYSREQ, DIK_SYSRQ, nullptr},
    {SDL_SCANCODE_RALT, DIK_RMENU, "Right Alt"},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE, "Pause"},
    {SDL_SCANCODE_HOME, DIK_HOME, "Home"},
    {SDL_SCANCODE_UP, DIK_UP, "Up"},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR, "Page Up"},
    {SDL_SCANCODE_LEFT, DIK_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT, "Right"},
    {SDL_SCANCODE_END, DIK_END, "End"},
    {SDL_SCANCODE_DOWN, DIK_DOWN, "Down"},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT, "Page Down"},
    {SDL_SCANCODE_INSERT, DIK_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, DIK_DELETE, "Delete"},
    {SDL_SCANCODE_LGUI, DIK_LWIN, "Left Windows"},
    {SDL_SCANCODE_RGUI, DIK_RWIN, "Right Windows"},
    {SDL_SCANCODE_APPLICATION, DIK_APPS, "Application"},
    {SDL_SCANCODE_POWER, DIK_POWER, "Power"},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP, "Sleep"},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH, "Web Search"},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES, "Web Favorites"},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH, "Web Refresh"},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP, "Web Stop"},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD, "Web Forward"},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK, "Web Back"},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER, "My Computer"},
    {SDL_SCANCODE_MAIL, DIK_MAIL, "Mail"},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT, "Media Select"},
};

// Counts rows, not keys: the nameless rows are included, so this is larger than
// keyboard_key_count() and only bounds the walk in keyboard_key.
constexpr int key_row_count = int(sizeof(key_rows) / sizeof(key_rows[0]));

}  // namespace

// Nameless rows count here, unlike in the other lookups. SDL_SCANCODE_NONUSHASH therefore gives
// DIK_BACKSLASH, just as SDL_SCANCODE_BACKSLASH does, and both keys look the same to everything
// that works with DIK codes.
int dik_from_sdl_scancode(int sdl_scancode) {
    for (const KeyRow& row : key_rows)
        if (row.scancode == sdl_scancode) return row.dik;
    // No row carries code 0, so it can stand for "no such key"; feed_key drops the event when it
    // gets this.
    return 0;
}

// The result is a string literal from the table: it stays valid for the whole run and must not be
// freed. Callers have to expect null for a code that no row lists.
const char* dik_name(int dik) {
    // Skipping null names keeps the search going past a nameless row, so the name is found
    // wherever the named row of the same code stands.
    for (const KeyRow& row : key_rows)
        if (row.dik == dik && row.name) return row.name;
    return nullptr;
}

// The answer has two possible sources. With SDL's video subsystem running, SDL's modifier state
// decides alone; otherwise the flags in Hardware do, which feed_key flips on each press and
// set_key_lock_state writes directly.
bool key_lock_state(int dik) {
    // SDL_WasInit returns the mask of those requested subsystems that are up, so the result is
    // non-zero exactly when video is initialised. SDL's keyboard handling belongs to that
    // subsystem.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Keymod mods = SDL_GetModState();
        switch (dik) {
        // The mask leaves a single high bit rather than 1, hence the comparison with zero to get a
        // plain bool.
        case DIK_CAPITAL: return (mods & KMOD_CAPS) != 0;
        case DIK_NUMLOCK: return (mods & KMOD_NUM) != 0;
        case DIK_SCROLL: return (mods & KMOD_SCROLL) != 0;
        // Keys without a lock light are never "on". Every case of this switch returns, so the
        // stored flags below are not consulted while video is up.
        default: return false;
        }
    }
    const dinput::Hardware& hw = dinput::hardware();
    switch (dik) {
    case DIK_CAPITAL: return hw.caps_lock;
    case DIK_NUMLOCK: return hw.num_lock;
    case DIK_SCROLL: return hw.scroll_lock;
    default: return false;
    }
}

// Changes the stored flag only: no key event is queued, the key's own up or down byte stays as it
// is, and SDL's modifier state is not touched. Codes other than the three lock keys are ignored.
void set_key_lock_state(int dik, bool on) {
    dinput::Hardware& hw = dinput::hardware();
    if (dik == DIK_CAPITAL) hw.caps_lock = on;
    if (dik == DIK_NUMLOCK) hw.num_lock = on;
    if (dik == DIK_SCROLL) hw.scroll_lock = on;
}

namespace dinput {

// The keyboard's objects: every key code of the table once, in table order.
int keyboard_key_count() {
    // Counting only named rows counts each DIK code once, since a repeated code has a name in just
    // one of its rows. The total must agree with the rows keyboard_key accepts, because callers
    // use it as the upper limit for the index.
    int n = 0;
    for (const KeyRow& row : key_rows)
        if (row.name) ++n;
    return n;
}

// Finds the named row number `index`, counting from 0; valid values are 0 to keyboard_key_count()
// - 1.
int keyboard_key(int index) {
    // The index drops only on named rows, because && skips the decrement when the name is null.
    // For index 1, the Esc row compares 1 with 0 and leaves 0, then the "1" row matches and DIK_1
    // is returned.
    for (int i = 0; i < key_row_count; ++i)
        if (key_rows[i].name && index-- == 0) return key_rows[i].dik;
    // Reached when the index is at or past the count, and also for a negative one, which only
    // moves further from zero.
    return 0;
}

}  // namespace dinput

}  // namespace plat
