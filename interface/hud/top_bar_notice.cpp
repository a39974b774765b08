// The top bar's notice of a restaurant switch: Space steps through the
// player's restaurants while the street may look the same, so the bar says
// in a box under its name, for a moment, which restaurant is now on show,
// named as the bar and its list name it.
#include "engine/app/help_system.h"
#include "engine/base/misc.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "interface/hud/top_menu_bar.h"

namespace {

// The box's top, below the bar, and its centre under the name's room.
constexpr i32 kNoticeGap = 6, kNameCentre = (TopMenuBar::kNameFrom + TopMenuBar::kNameTo) / 2;

}  // namespace

void TopMenuBar::announce_restaurant() {
    const Firm* f = city_view.current_firm();
    notice_firm = f ? i16(f->id) : 0;
    notice_since_ms = misc.get_time_ms();
}

const char* TopMenuBar::notice_text() const {
    if (!shown || !notice_firm || misc.get_time_ms() - notice_since_ms > kNoticeMs) return nullptr;
    const Firm* f = occupier_array.get_firm(notice_firm);
    return f && f->get_name()[0] ? shown_firm_name(*f) : nullptr;
}

void TopMenuBar::draw_notice(i32 pass) {
    const char* text = notice_text();
    if (!text) return;
    Font2D& font = font_verdana_10_bold;
    const i32 width = HelpSystem::measure_box(font, text);
    const i32 height = font.font_height + HelpSystem::kInsetTop + HelpSystem::kInsetBottom;
    const i32 x = segment_x[3] + kNameCentre - width / 2;
    i32 flags = 0;
    if (pass == 1) flags = HelpSystem::PASS_LINES;
    if (pass == 4) flags = HelpSystem::PASS_TEXT;
    if (flags)
        HelpSystem::draw_one_box(font, text, x, kHeight + kNoticeGap, width, height, HelpSystem::kTitleFill,
                                 HelpSystem::kTitleInk, flags);
}
