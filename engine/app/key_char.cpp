// Characters and names of DirectInput key codes on the US keyboard layout,
// tested against the wanted modifier combination.
#include <cstring>

#include "engine/app/input_device.h"

namespace {

// Each modifier has a bit that demands it and an ANY bit that ignores it; with neither set, the
// modifier must be up. The MATCH bits and RULE_FOLD leave the modifiers alone and affect only how
// key_char picks and compares characters.
enum : u32 {
    RULE_SHIFT = 0x2,
    RULE_CTRL = 0x4,
    RULE_ALT = 0x8,
    RULE_KEYPAD = 0x10,
    RULE_LOWER_MATCH = 0x100,
    RULE_ANY_SHIFT = 0x200,
    RULE_ANY_CTRL = 0x400,
    RULE_ANY_ALT = 0x800,
    RULE_CAPS_MATCH = 0x2000,
    RULE_ANY_KEYPAD = 0x4000,
    RULE_FOLD = 0x8000,
};

// The characters a key gives alone, under Caps Lock and under Shift. Zero means the key has none,
// and keys without a character of their own carry a multiple of 256, which no 8-bit character can
// equal.
struct KeyChars {
    i32 plain;
    i32 caps;
    i32 shift;
    bool keypad;
};

KeyChars same(i32 c, bool keypad = false) { return {c, c, c, keypad}; }
// Caps repeats the plain character, so Caps Lock leaves such a key alone; key_char takes a key for
// a letter only when the two differ.
KeyChars shifted(i32 c, i32 s) { return {c, c, s, false}; }
KeyChars letter(char c) { return {c, c - 'a' + 'A', c - 'a' + 'A', false}; }

KeyChars chars_of(i32 key) {
    static const char digits[] = "1234567890";
    static const char digit_shifts[] = "!@#$%^&*()";
    static const char top_row[] = "qwertyuiop";
    static const char home_row[] = "asdfghjkl";
    static const char bottom_row[] = "zxcvbnm";
    static const char keypad_chars[] = "789-456+1230.";

    if (key >= 2 && key <= 11) return shifted(digits[key - 2], digit_shifts[key - 2]);
    if (key >= 16 && key <= 25) return letter(top_row[key - 16]);
    if (key >= 30 && key <= 38) return letter(home_row[key - 30]);
    if (key >= 44 && key <= 50) return letter(bottom_row[key - 44]);
    // F1 is 59 * 256 = 15104, clear of the characters below 256.
    if (key >= 59 && key <= 68) return same(key * 256);
    // The keypad characters do not depend on Num Lock here; only key_name looks at it.
    if (key >= 71 && key <= 83) return same(keypad_chars[key - 71], true);
    switch (key) {
    case 1: return same(27);
    case 12: return shifted('-', '_');
    case 13: return shifted('=', '+');
    case 14: return same(8);
    case 15: return same(9);
    case 26: return shifted('[', '{');
    case 27: return shifted(']', '}');
    case 28: return same(13);
    case 39: return shifted(';', ':');
    case 40: return shifted('\'', '"');
    case 41: return shifted('`', '~');
    case 43: return shifted('\\', '|');
    case 51: return shifted(',', '<');
    case 52: return shifted('.', '>');
    case 53: return shifted('/', '?');
    case 55: return same('*', true);
    case 57: return same(' ');
    case 87:
    case 88: return same(key * 256);
    case 156: return same(13, true);
    case 181: return same('/', true);
    case 141: return same('=');
    case 145: return same('@');
    case 146: return same(':');
    case 147: return same('_');
    case 179: return same(',');
    case 199:
    case 200:
    case 201:
    case 203:
    case 205:
    case 207:
    case 208:
    case 209:
    case 210:
    // Taking off 128 gives the scan code of the keypad key with the same name: Home is 199 - 128 =
    // 71, so its value is 71 * 256 = 18176.
    case 211: return same((key - 128) * 256);
    default: return same(0);
    }
}

// Tests Shift, Ctrl and Alt one by one, then the keypad; a single broken rule refuses the key.
// With flags of 0, a key passes only with all three up and only off the keypad.
bool modifier_rules_met(u32 state, u32 flags, bool keypad) {
    auto rule = [&](u32 held_bits, u32 ignore_flag, u32 need_flag) {
        // The ANY bit is tested first, so it wins when the demanding bit is set as well.
        if (flags & ignore_flag) return true;
        const bool held = (state & held_bits) != 0;
        return (flags & need_flag) ? held : !held;
    };
    if (!rule(InputDevice::SHIFT, RULE_ANY_SHIFT, RULE_SHIFT)) return false;
    if (!rule(InputDevice::CTRL, RULE_ANY_CTRL, RULE_CTRL)) return false;
    if (!rule(InputDevice::ALT, RULE_ANY_ALT, RULE_ALT)) return false;
    // The keypad rule works both ways: RULE_KEYPAD refuses the main keys, and its absence refuses
    // the keypad ones.
    if (!(flags & RULE_ANY_KEYPAD) && ((flags & RULE_KEYPAD) != 0) != keypad) return false;
    return true;
}

// Must list the same keys that chars_of marks as keypad, or one key would pass by character and
// fail by name.
bool is_keypad_key(i32 key) { return (key >= 71 && key <= 83) || key == 55 || key == 156 || key == 181; }

// The name of a key, or null; keypad keys are named by their digits while Num Lock is on.
const char* key_name(i32 key, u32 state) {
    static const char* const f_keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    // Indexed from scan code 71. The gaps at 74 and 78 are minus and plus, which key_name_matches
    // finds by character.
    static const char* const keypad_names[] = {"HOME",  "UP",  "PAGE UP", nullptr,     "LEFT",   "CENTER", "RIGHT",
                                               nullptr, "END", "DOWN",    "PAGE DOWN", "INSERT", "DELETE"};
    static const char* const keypad_digits[] = {"7",     "8", "9", nullptr, "4", "5", "6",
                                                nullptr, "1", "2", "3",     "0", "."};
    if (key >= 59 && key <= 68) return f_keys[key - 59];
    if (key == 87) return "F11";
    if (key == 88) return "F12";
    if (key >= 71 && key <= 83)
        return (state & InputDevice::NUM_LOCK) ? keypad_digits[key - 71] : keypad_names[key - 71];
    switch (key) {
    case 199: return "HOME";
    case 200: return "UP";
    case 201: return "PAGE UP";
    case 203: return "LEFT";
    case 205: return "RIGHT";
    case 207: return "END";
    case 208: return "DOWN";
    case 209: return "PAGE DOWN";
    case 210: return "INSERT";
    case 211: return "DELETE";
    case 219: return "LEFT WINDOW";
    case 220: return "RIGHT WINDOW";
    case 221: return "APP MENU";
    default: return nullptr;
    }
}

}  // namespace

// Returns the key's character when the modifiers and `wanted` agree with it, otherwise 0. Without
// RULE_FOLD the character is the plain one, whatever Shift and Caps Lock say.
i32 InputDevice::key_char(i32 key, u32 state, i32 wanted, u32 flags) const {
    const KeyChars k = chars_of(key);
    if (!modifier_rules_met(state, flags, k.keypad)) return 0;

    i32 c = k.plain;
    if (flags & RULE_FOLD) {
        const bool shift_held = (state & SHIFT) != 0;
        const bool is_letter = k.plain != k.caps;
        // Shift undoes Caps Lock on letters: with both on, the A key gives 'a'. The 1 key is no
        // letter, so Caps Lock is ignored and Shift gives '!'.
        if (is_letter && (state & CAPS_LOCK))
            c = shift_held ? k.plain : k.caps;
        else
            c = shift_held ? k.shift : k.plain;
    }
    // A `wanted` of 0 accepts whatever the key gives.
    if (wanted == 0 || wanted == c) return c;
    // The result is the key's own character, not the wanted one: without RULE_FOLD, asking for '!'
    // on the 1 key returns '1', whether or not Shift is down.
    if ((flags & RULE_ANY_SHIFT) && wanted == k.shift) return c;
    if ((flags & RULE_CAPS_MATCH) && wanted == k.caps) return c;
    const i32 wanted_lower = wanted >= 'A' && wanted <= 'Z' ? wanted - 'A' + 'a' : wanted;
    // Only the wanted side is lowered: 'A' accepts a key giving 'a', but 'a' does not accept one
    // giving 'A'.
    if ((flags & RULE_LOWER_MATCH) && c == wanted_lower) return c;
    return 0;
}

// A one-character name is compared as a character through key_char; a longer one must equal
// key_name's text exactly, case included. So "HOME" finds scan code 71 only while Num Lock is off.
i32 InputDevice::key_name_matches(i32 key, u32 state, const char* name, u32 flags) const {
    if (!name || !name[0]) return 0;
    // The u8 cast keeps characters above 127 from turning negative.
    if (!name[1]) return key_char(key, state, u8(name[0]), flags) ? 1 : 0;
    if (!modifier_rules_met(state, flags, is_keypad_key(key))) return 0;
    const char* own = key_name(key, state);
    return own && std::strcmp(own, name) == 0 ? 1 : 0;
}
