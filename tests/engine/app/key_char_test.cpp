/*
 * Pins down how InputDevice turns a key code and a modifier state into a character, and how it
 * matches a key against a name. The rows pass the modifier state as an argument, so no key is
 * pressed and one device serves a whole table. The flag word decides which modifiers are accepted
 * and whether they change the character, and 0 is the answer for a refusal in both methods.
 */
#include <gtest/gtest.h>

#include "engine/app/input_device.h"

namespace {

// Bits of the state argument. Either Shift bit will do for a shifted character: key 3 with SHIFT
// gives '@' and key 7 with RSHIFT gives '^' under the same flags.
constexpr u32 SHIFT = 0x1, RSHIFT = 0x2, CTRL = 0x4, ALT = 0x10, NUM = 0x40, CAPS = 0x80;

struct CharCase {
    int key;
    u32 state;
    // With 0 the call asks which character the key gives; otherwise the key must give this one, or
    // an alternative form the flags allow, and a mismatch returns 0.
    int wanted;
    u32 flags;
    // A key without a character returns a code above 0xFF. Key 59 is 0x3B and gives 0x3B00; the
    // grey key 199 is 0xC7 and gives 0x4700, its low seven bits moved up a byte.
    int result;
};

TEST(KeyChar, CharactersOfTheUsLayout) {
    InputDevice dev;
    const CharCase cases[] = {
        {1, 0, 0, 0, 27},
        {2, 0, 0, 0, '1'},
        {11, 0, 0, 0, '0'},
        {3, SHIFT, 0, 0x8200, '@'},
        {7, RSHIFT, 0, 0x8200, '^'},
        {12, SHIFT, 0, 0x8200, '_'},
        {13, SHIFT, 0, 0x8200, '+'},
        {14, 0, 0, 0, 8},
        {15, 0, 0, 0, 9},
        {16, 0, 0, 0, 'q'},
        {25, 0, 0, 0, 'p'},
        {26, SHIFT, 0, 0x8200, '{'},
        {28, 0, 0, 0, 13},
        {30, 0, 0, 0, 'a'},
        {38, 0, 0, 0, 'l'},
        {39, SHIFT, 0, 0x8200, ':'},
        {40, SHIFT, 0, 0x8200, '"'},
        {41, SHIFT, 0, 0x8200, '~'},
        {43, SHIFT, 0, 0x8200, '|'},
        {44, 0, 0, 0, 'z'},
        {50, SHIFT, 0, 0x8200, 'M'},
        {53, SHIFT, 0, 0x8200, '?'},
        {57, 0, 0, 0, ' '},
        {59, 0, 0, 0, 0x3B00},
        {68, 0, 0, 0, 0x4400},
        {87, 0, 0, 0, 0x5700},
        {88, 0, 0, 0, 0x5800},
        {199, 0, 0, 0, 0x4700},
        {211, 0, 0, 0, 0x5300},
        {202, 0, 0, 0, 0},
        {141, 0, 0, 0, '='},
        {145, 0, 0, 0, '@'},
        {179, 0, 0, 0, ','},
        {0, 0, 0, 0, 0},
        {255, 0, 0, 0, 0},
        // Keypad keys need the keypad flag; digits whatever Num Lock says.
        {71, 0, 0, 0, 0},
        {71, 0, 0, 0x10, '7'},
        {71, NUM, 0, 0x10, '7'},
        {83, 0, 0, 0x4000, '.'},
        {55, 0, 0, 0x10, '*'},
        {156, 0, 0, 0x10, 13},
        {181, 0, 0, 0x4000, '/'},
    };
    for (const CharCase& c : cases)
        EXPECT_EQ(dev.key_char(c.key, c.state, c.wanted, c.flags), c.result) << "key " << c.key;
}

// Two questions are kept apart here: whether the held modifiers are acceptable, and whether they
// alter the result. Key 30 with Shift held returns 0 under flags 0, plain 'a' under 0x2, and 'A'
// under 0x8200.
TEST(KeyChar, FoldingAndModifierRules) {
    InputDevice dev;
    const CharCase cases[] = {
        // Caps Lock and Shift cancel out on letters only.
        {30, CAPS | SHIFT, 0, 0x8200, 'a'},
        {30, CAPS, 0, 0x8000, 'A'},
        {30, SHIFT, 0, 0x8200, 'A'},
        {2, SHIFT, 0, 0x8200, '!'},
        {2, CAPS, 0, 0x8000, '1'},
        {2, CAPS | SHIFT, 0, 0x8200, '!'},
        // Without folding the plain character comes back.
        {30, CAPS | SHIFT, 0, 0x200, 'a'},
        // Shift, Ctrl and Alt must be as the flags say.
        {30, SHIFT, 0, 0, 0},
        {30, 0, 0, 0x2, 0},
        {30, SHIFT, 0, 0x2, 'a'},
        {30, CTRL, 0, 0, 0},
        {30, CTRL, 0, 0x4, 'a'},
        {30, CTRL, 0, 0x400, 'a'},
        {30, ALT, 0, 0x800, 'a'},
        {30, 0x20, 0, 0x8, 'a'},
        // The hotkey rules: any key with Alt held and Ctrl up.
        {2, ALT, 0, 0xE208, '1'},
        {2, ALT | SHIFT, 0, 0xE208, '!'},
        {2, ALT | CTRL, 0, 0xE208, 0},
        {30, ALT | 0x8, 0, 0xE208, 0},
        {2, 0, 0, 0xE208, 0},
        // F5 and the grey Home key are not folded.
        {63, SHIFT | CAPS, 0, 0xE200, 0x3F00},
        {199, SHIFT, 0, 0xE200, 0x4700},
        // Alt+Shift+F off the keypad.
        {33, ALT | SHIFT, 'f', 0x10A, 'f'},
        {33, ALT, 'f', 0x10A, 0},
        {33, ALT | SHIFT, 'g', 0x10A, 0},
        // Wanted characters and their alternative forms.
        {33, 0, 'F', 0, 0},
        {33, 0, 'F', 0x100, 'f'},
        {33, 0, 'F', 0x2000, 'f'},
        {2, 0, '!', 0x200, '1'},
        {2, 0, '!', 0, 0},
        {30, SHIFT, 'A', 0x8200, 'A'},
    };
    for (const CharCase& c : cases)
        EXPECT_EQ(dev.key_char(c.key, c.state, c.wanted, c.flags), c.result)
            << "key " << c.key << " state " << c.state << " flags " << std::hex << c.flags;
}

// Unlike key_char, a keypad name follows Num Lock: key 71 is "HOME" with it off and "7" with it
// on, and neither without a keypad flag.
TEST(KeyName, NamesUnderTheSameRules) {
    InputDevice dev;
    struct Case {
        int key;
        u32 state;
        const char* name;
        u32 flags;
        int result;
    } cases[] = {
        {63, 0, "F5", 0, 1},
        {88, 0, "F12", 0, 1},
        {63, 0, "F6", 0, 0},
        {63, SHIFT, "F5", 0, 0},
        {63, SHIFT, "F5", 0x2, 1},
        {71, 0, "HOME", 0x10, 1},
        {71, 0, "HOME", 0, 0},
        {71, NUM, "HOME", 0x10, 0},
        {71, NUM, "7", 0x10, 1},
        {76, 0, "CENTER", 0x10, 1},
        {74, 0, "MINUS", 0x10, 0},
        {199, 0, "HOME", 0, 1},
        {201, 0, "PAGE UP", 0, 1},
        {209, 0, "PAGE DOWN", 0x4000, 1},
        {219, 0, "LEFT WINDOW", 0, 1},
        {221, 0, "APP MENU", 0, 1},
        {30, 0, "a", 0, 1},
        {30, 0, "b", 0, 0},
        {30, 0, "", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dev.key_name_matches(c.key, c.state, c.name, c.flags), c.result) << c.key << " " << c.name;
    // A null name must count as no match, just like the empty one in the table.
    EXPECT_EQ(dev.key_name_matches(30, 0, nullptr, 0), 0);
}

}  // namespace
