/*
 * Draws a restaurant's shown name whole when it fits between x and limit, and otherwise cuts it
 * while holding back room on the right for its namesake number.
 */
#include "interface/firm_name_text.h"

#include <cstdio>

#include "game/business/firm.h"
#include "game/business/firm_sites.h"

namespace {

// Between the cut name and its number.
constexpr i32 kNumberGap = 4;

}  // namespace

const char* put_shown_firm_name(Font2D& font, const Firm& firm, i32 x, i32 y, i32 limit, u32 colour, DrawModes modes) {
    const char* shown = shown_firm_name(firm);
    // Both edges count: x 10 and limit 109 leave 100 pixels.
    if (font.text_width(shown, -1, 0, 0, 1.0f) <= limit - x + 1) {
        font.put_text(x, y, shown, colour, limit, 0, modes, {});
        return nullptr;
    }
    const i32 number = firm_namesake_number(firm);
    if (!number) {
        font.put_text(x, y, shown, colour, limit, 0, modes, {});
        return shown;
    }
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", number);
    font.put_text_right(limit, y, digits, colour, 0, modes, {});
    // The plain name goes here because the number is already drawn: digits 20 wide with limit 109
    // end the name at 85.
    font.put_text(x, y, firm.get_name(), colour, limit - font.text_width(digits, -1, 0, 0, 1.0f) - kNumberGap, 0, modes,
                  {});
    return shown;
}
