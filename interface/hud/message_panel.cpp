/*
 * Shows the messages of the restaurant on show in a corner panel with two pages, a list for one
 * day and a single message in full. Drawing drives the data: disp first runs build_entries and
 * build_rows, which fill one array with the restaurant's messages and another with those of
 * list_day, both newest first. detect works on what the last disp built; it changes page,
 * current_entry or list_day and leaves the building to the next disp. Both arrays hold message
 * ids, looked up again in message_array when needed. Rows also own live buttons, so they are given
 * back through free_rows.
 */
#include "interface/hud/message_panel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_basic.h"
#include "game/state/panel_hooks.h"
#include "interface/hud/control_bar.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kDateTextSize = 64;
constexpr i32 kRead = 1;
constexpr i32 kSliderPage = 3;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

i32 display_w() { return current_display_mode.width; }
i32 display_h() { return current_display_mode.height; }

// The list's rows start here, from the display's right and bottom.
constexpr i32 kRowLeft = 315, kRowRight = 40, kRowTop = 187, kRowWidth = 276;

// The restaurant whose messages are listed: the one on show.
Firm* shown_firm() { return city_view.current_firm(); }

// A message of the restaurant: its firm still exists, is a restaurant no
// computer company runs, and is `firm`.
bool listed(const MessageRecord* r, const Firm* firm) {
    if (!r || !firm || r->firm != u16(firm->id)) return false;
    const Firm* owner = occupier_array.get_firm(r->firm);
    return owner == firm && !owner->is_ai_owned();
}

// The messages of `firm` (of `day`, when not 0), counting the unread ones.
i32 count_listed(const Firm* firm, i32 day, i16* unread) {
    i32 n = 0;
    // Message ids run from 1 to count, so 0 is not looked up. The unread figure is only added to:
    // the caller zeroes it first, or passes null when it is not wanted.
    for (i32 id = 1; id <= message_array.records.count; ++id) {
        const MessageRecord* r = message_array.get(id);
        if (!listed(r, firm) || (day != 0 && r->posted_day != day)) continue;
        ++n;
        if (unread && r->state == 0) ++*unread;
    }
    return n;
}

// disp and detect both test this, so while a lesson runs with the in-game menu up the panel
// neither draws nor takes clicks.
bool lesson_under_menu() { return tutorial.running() && panels().in_game_menu_shown(); }

}  // namespace

// The id settles messages posted at the same moment, so two different messages never compare equal
// and their order stays the same from one rebuild to the next. The milliseconds are compared
// unsigned, which ranks a value with its top bit set as later, not as negative.
bool MessagePanel::newer(const MessageRecord& a, const MessageRecord& b) {
    if (a.posted_day != b.posted_day) return a.posted_day > b.posted_day;
    if (a.posted_minute != b.posted_minute) return a.posted_minute > b.posted_minute;
    if (u32(a.posted_ms) != u32(b.posted_ms)) return u32(a.posted_ms) > u32(b.posted_ms);
    return a.id > b.id;
}

void MessagePanel::time_text(char* out, size_t size, i32 minute_of_day) {
    const i32 h = minute_of_day / 60, m = minute_of_day % 60;
    // Minute 810 gives h 13 and m 30, shown as 01:30 with the second suffix. Minute 30 is shown as
    // 00:30 with the first, since hour 0 is not turned into 12.
    const i32 hour12 = h == 24 ? 0 : h < 13 ? h : h - 12;
    std::snprintf(out, size, "%02d:%02d%s", hour12, m, h < 12 ? t_basic_ampm_1() : t_basic_ampm_2());
}

void MessagePanel::day_text(char* out, size_t size, i32 day) {
    // Goes through the control bar's date text, so a date reads the same here as on its clock.
    ControlBar::date_text(out, size, date_info.get_date_part(day, 'M'), date_info.get_date_part(day, 'D'),
                          date_info.get_date_part(day, 'Y'));
}

namespace {

// The list page opens on today's month.
bool show_list(MessagePanel& p) {
    p.page = MessagePanel::LIST_PAGE;
    p.list_day = game_clock.day;
    // Makes the next build_entries start afresh. Entries built while the list page is up carry no
    // shown_since, so looking at the list marks nothing as read.
    p.lists_built = 0;
    return true;
}

bool show_detail(MessagePanel& p) {
    p.page = MessagePanel::DETAIL_PAGE;
    // The rebuild this forces is what stamps shown_since on the current entry. Without it the
    // stamp would stay 0 and the message would not become read.
    p.lists_built = 0;
    return true;
}

// The detail page's next (older) or previous (newer) message.
template <i32 kBy>
bool step_message(MessagePanel& p) {
    // Entries run newest first, so a step of -1, which next_button uses, goes to a newer message
    // and a step of 1 to an older one.
    p.step_entry(kBy);
    return true;
}

// The list day a month later or earlier.
template <i32 kMonths>
bool step_month(MessagePanel& p) {
    p.list_day = date_info.add_months(p.list_day, kMonths);
    p.lists_built = 0;
    return true;
}

// The panel's buttons; `Row` names them in the table's order.
enum Row : size_t { CLOSE, GO, LIST_TAB, DETAIL_TAB, NEXT, PREV, LATER, EARLIER };

// The page tabs stand a little inside the panel's two-pixel border, so that the tab's own frame does not
// run into it.
constexpr i16 kTabLeft = 6;

// A Row value is the index into this table, so an entry added or moved here needs the same change
// in Row. The two tabs share one spot, which works because the page drawing makes only one of them
// visible at a time.
constexpr PanelButtonRow<MessagePanel> kButtons[] = {
    {&MessagePanel::close_button, {"closeU", "closeD", "closeO"}, 335, 0, "CloseInt", nullptr, close_panel},
    {&MessagePanel::go_button, {"confirmo", "confirmd", "confirmh"}, 319, 211, "MessGo", nullptr, close_panel},
    {&MessagePanel::list_tab, {"listo", "listd", "listh", "listn"}, kTabLeft, 13, "MessMess", nullptr, show_list},
    {&MessagePanel::detail_tab,
     {"detailo", "detaild", "detailh", "detailn"},
     kTabLeft,
     13,
     "MessMess",
     nullptr,
     show_detail},
    {&MessagePanel::next_button, {"nextout", "nextdown", "nextover"}, 320, 18, "MessNext", nullptr, step_message<-1>},
    {&MessagePanel::prev_button, {"prevout", "prevdown", "prevover"}, 140, 18, "MessPrev", nullptr, step_message<1>},
    {&MessagePanel::later_button, {"nextout", "nextdown", "nextover"}, 160, 38, nullptr, nullptr, step_month<1>},
    {&MessagePanel::earlier_button, {"prevout", "prevdown", "prevover"}, 120, 38, nullptr, nullptr, step_month<-1>},
};

bool click(MessagePanel& p, Row row) { return click_row(p, kButtons, row); }

}  // namespace

// Positions are taken from the display size at this moment, so a display change needs deinit and
// init again. At 800 by 600 the panel spans x 440 to 799 and y 310 to 561, both ends included,
// which gives the size of 360 by 252. The texture pointer is set to null without a release, so a
// texture loaded earlier must already have gone through deinit.
bool MessagePanel::init() {
    const i32 w = display_w(), h = display_h();
    left = i16(w - 360);
    top = i16(h - 290);
    right = i16(w - 1);
    bottom = i16(h - 39);
    width = 360;
    height = 252;
    pictures = &message_panel_res;
    panel_texture = nullptr;
    close_time = 0;
    // The panel stands in the display's bottom right corner, above the
    // control bar; its buttons are offsets from its corner.
    create_panel_buttons(*this, kButtons, pictures);
    list_slider.create(i16(w - 36), i16(h - 187), i16(w - 27), i16(h - 67), kSliderPage, draw_slider, 0, 1, 1);
    list_slider.set_range(0, 0, 0);
    free_lists();
    return true;
}

bool MessagePanel::deinit() {
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    list_slider.deinit();
    free_lists();
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    return true;
}

void MessagePanel::free_rows() {
    if (!rows) return;
    // The buttons are shut down while the array still exists. The loop relies on row_count being
    // the number of buttons build_rows created.
    for (i32 k = 0; k < row_count; ++k) rows[k].button.deinit();
    MEM_DEL(rows);
    rows = nullptr;
    row_count = 0;
}

void MessagePanel::free_lists() {
    free_rows();
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    entry_count = 0;
}

void MessagePanel::open() {
    // Zeroed counts and firm ids make both lists build anew on the first disp, even when the same
    // restaurant was shown last time.
    entry_count = row_count = 0;
    entries_firm = rows_firm = 0;
    lists_built = 0;
    // Every other panel of the city view closes; the full map and the
    // restaurant list with them.
    city_view.close_panels(true, true, false);
    if (Firm* firm = shown_firm()) firm->new_message = 0;
    page = LIST_PAGE;
    list_day = game_clock.day;
    // Set after close_panels, so nothing that call does can hide the panel again.
    visible = 1;
    drawn = 0;
}

// Hides without stamping close_time, so this alone does not start the wait for the texture's
// release; close does.
void MessagePanel::clear() { visible = drawn = 0; }

void MessagePanel::close() {
    if (!visible) return;
    clear();
    close_time = misc.get_time_ms();
}

void MessagePanel::process() {
    // A close_time of 0 means no release is waiting. The texture goes only while the panel is
    // hidden, so opening it again before the delay ends saves loading it once more.
    if (visible || close_time == 0 || misc.get_time_ms() - close_time <= kReleaseAfterMs) return;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    close_time = 0;
}

i32 MessagePanel::entry_index(u16 message_id) const {
    for (i32 k = 0; k < entry_count; ++k)
        if (entries[k].message_id == message_id) return k;
    return -1;
}

const MessageRecord* MessagePanel::current_message() const {
    // The count is tested as well as the pointer, because build_entries can set it to 0 and keep
    // the old array.
    if (!entries || entry_count <= 0 || current_entry < 0 || current_entry >= entry_count) return nullptr;
    return message_array.get(entries[current_entry].message_id);
}

void MessagePanel::build_entries() {
    Firm* firm = shown_firm();
    if (!firm) return;
    unread_count = 0;
    const i32 total = count_listed(firm, 0, &unread_count);
    if (total <= 0) {
        entry_count = 0;
        return;
    }
    // The message on the detail page is read once it has been shown a moment.
    if (page == DETAIL_PAGE && entries && entry_count > 0 && current_entry >= 0 && current_entry < entry_count) {
        // This has to come before the rebuild below, which frees the entries and with them the
        // time the message was first shown.
        MessageEntry& e = entries[current_entry];
        MessageRecord* m = message_array.get(e.message_id);
        if (m && e.shown_since != 0 && misc.get_time_ms() - e.shown_since > kReadAfterMs) {
            m->state = kRead;
            // The registry's entry for the same message goes too, so a message already read no
            // longer waits there as an event.
            if (event_registry.active && event_registry.find(i16(m->id), EVENT_TYPE_MESSAGE))
                event_registry.remove(i16(m->id), EVENT_TYPE_MESSAGE);
            // Stops the timer, so the message is not handled again on later calls.
            e.shown_since = 0;
        }
    }
    // The count above is taken on every call, but the array is rebuilt only when lists_built is
    // clear, the restaurant has changed or the number of messages differs.
    if (lists_built && entries_firm == firm->id && total == entry_count) return;

    entries_firm = firm->id;
    lists_built = 1;
    entry_count = i16(total);
    if (entries) MEM_DEL(entries);
    // The list may have become shorter: index 4 with 3 messages left becomes 2. The total is at
    // least 1 here, so the range is not empty.
    if (page == DETAIL_PAGE) current_entry = i16(std::clamp<i32>(current_entry, 0, total - 1));
    entries = static_cast<MessageEntry*>(MEM_ALLOC_ZERO(i32(sizeof(MessageEntry)) * total));
    i32 taken = 0;
    // The fill uses the same test as the count, so taken ends up equal to total and the clamped
    // current_entry points at a filled entry.
    for (i32 id = message_array.records.count; id >= 1 && taken < total; --id)
        if (listed(message_array.get(id), firm)) entries[taken++].message_id = u16(id);
    std::sort(entries, entries + taken, [](const MessageEntry& a, const MessageEntry& b) {
        return newer(*message_array.get(a.message_id), *message_array.get(b.message_id));
    });
    if (page == DETAIL_PAGE && taken > 0) entries[current_entry].shown_since = misc.get_time_ms();
}

void MessagePanel::build_rows() {
    Firm* firm = shown_firm();
    if (!firm) return;
    // Replaces the figure build_entries left. As disp calls this one last, the title shows the
    // unread messages of list_day, not of all days.
    unread_count = 0;
    // count_listed takes day 0 as all days, while the fill below matches list_day exactly, so a 0
    // has to be replaced before counting.
    if (list_day == 0) list_day = message_array.earliest_day();
    const i32 n = count_listed(firm, list_day, &unread_count);
    if (n == 0) {
        free_rows();
        list_slider.set_range(0, 0, 0);
        return;
    }
    if (lists_built && rows_firm == firm->id && n == row_count) return;

    free_rows();
    lists_built = 1;
    rows_firm = firm->id;
    rows = static_cast<MessageRow*>(MEM_ALLOC_ZERO(i32(sizeof(MessageRow)) * n));
    for (i32 id = message_array.records.count; id >= 1 && row_count < n; --id) {
        const MessageRecord* r = message_array.get(id);
        if (listed(r, firm) && r->posted_day == list_day) rows[row_count++].message_id = u16(id);
    }
    // The slider moves over row indexes: 5 rows give a range of 0 to 4.
    list_slider.set_range(0, row_count - 1, 0);
    // Sorted before any button is created, so swapping rows moves only ids and zeroed memory, not
    // live buttons.
    std::sort(rows, rows + row_count, [](const MessageRow& a, const MessageRow& b) {
        return newer(*message_array.get(a.message_id), *message_array.get(b.message_id));
    });
    const i32 w = display_w(), h = display_h();
    for (i32 k = 0; k < row_count; ++k) {
        // The array is raw zeroed memory, so each button is constructed in place before create is
        // called. They all start at the top row's spot; draw_list moves the ones in view.
        Button2D* b = new (&rows[k].button) Button2D();
        // The shade is counted from the oldest row: with 3 rows they run listdar, listlig, listdar
        // from the top, with 4 the top one is listlig. A message so keeps its shade when newer
        // ones are added above it.
        const char* normal = (row_count - k) % 2 ? "listdar" : "listlig";
        b->create(i16(w - kRowLeft), i16(h - kRowTop), pictures, normal, "listdow", "listove", nullptr,
                  {.box = 0, .width = kRowWidth, .height = kRowHeight});
        b->set_help_bitmap("MessHead");
    }
}

// draw_list and detect both ask this pair, so an arrow that is not drawn takes no click either.
// The limits are strict: with today at day 100, day 99 can go later and day 100 cannot.
bool MessagePanel::can_go_later() const { return list_day < game_clock.day; }
bool MessagePanel::can_go_earlier() const { return message_array.earliest_day() < list_day; }

bool MessagePanel::draw_slider(Slider2D* s, i32 pass) {
    // The slider's callback gets no panel, so the pictures come from the global message_panel.
    if (pass == 1) draw_panel_scroll_bar(*s, message_panel.pictures, {.thumb_only_with_range = true});
    return true;
}

// Runs once for each drawing pass: pass 1 puts the panel's pictures and pass 4 its texts. The
// texture is loaded on the first call that needs it, which also covers a panel opened again after
// process released it.
bool MessagePanel::disp(i32 pass) {
    if (lesson_under_menu()) return false;
    if (!panel_texture) panel_texture = texture_manager.load("MESSAGIN", kTextureKind, false, false);
    build_entries();
    build_rows();
    const i32 w = display_w(), h = display_h();
    if (pass == 1) {
        canvas.put_box(i16(w - 360), i16(h - 290), i16(w - 1), i16(h - 195), "mpanelt", pictures, kWhite, {}, 0.0f);
        put(w - 360, h - 194, "mpanel1", pictures, {.bottom = i16(h - 63)});
        canvas.put_box(i16(w - 360), i16(h - 62), i16(w - 1), i16(h - 38), "mpanelb", pictures, kWhite, {}, 0.0f);
    }
    close_button.disp(pass);
    if (pass == 4) {
        // The title in black on the parchment head: a white outlined title did not read on the light paper.
        font_verdana_10_bold.put_text(w - 314, h - 286, t_basic_message_3(), kBlack, -1, 0, kTint, {});
        char unread[48];
        std::snprintf(unread, sizeof unread, "%s %s", misc.format_number(unread_count, 1), t_basic_message_2());
        font_verdana_10.center_text(w - 195, h - 278, w - 50, h - 246, unread, kBlack, 0, kTint, {});
    }
    if (page == LIST_PAGE)
        draw_list(pass, w, h);
    else
        draw_detail(pass, w, h);
    // The tabs come after the page, because draw_list and draw_detail set which of the two is
    // visible.
    list_tab.disp(pass);
    detail_tab.disp(pass);
    return true;
}

void MessagePanel::draw_list(i32 pass, i32 w, i32 h) {
    detail_tab.visible = 1;
    list_tab.visible = 0;
    later_button.visible = u8(can_go_later());
    earlier_button.visible = u8(can_go_earlier());
    if (later_button.visible) later_button.disp(pass);
    if (earlier_button.visible) earlier_button.disp(pass);
    // The slider's value is held between 0 and its last value. With no rows, last becomes -1 and
    // the drawing loop does not run.
    const i32 first = std::max(0, std::min<i32>(list_slider.value, list_slider.last_value()));
    const i32 last = std::min<i32>(first + kVisibleRows - 1, row_count - 1);
    // Rows scrolled out of view take no clicks.
    for (i32 k = 0; k < row_count; ++k) rows[k].button.visible = 0;
    Font2D& font = font_verdana_10_bold;
    for (i32 k = first; k <= last; ++k) {
        const i32 y = h - kRowTop + kRowHeight * (k - first);
        MessageRow& row = rows[k];
        row.button.move(i16(w - kRowLeft), i16(y), i16(w - kRowRight), i16(y + kRowHeight - 1), 0);
        const MessageRecord* m = message_array.get(row.message_id);
        // The row stays hidden, as the loop above left it.
        if (!m) continue;
        row.button.set_help_bitmap("ReadMess");
        row.button.visible = 1;
        row.button.disp(pass);
        if (pass == 4) {
            char time[kTimeTextSize];
            time_text(time, sizeof time, m->posted_minute);
            const i32 line = font.line_height_scaled(1.0f);
            font.put_paragraph(w - 310, y, w - 55, y + line, time, kBlack, {.modes = kTint, .alignment = 1});
            // Kinds are numbered from 1. One outside the table gives an empty title instead of a
            // lookup past its end.
            const char* title = m->kind >= 1 && m->kind <= message_res.count ? message_res.get(m->kind)->title : "";
            font.put_paragraph(w - 310, y + line + 1, w - 55, y + kRowHeight - 1, title, kBlack,
                               {.modes = kTint, .alignment = 1});
        }
        if (pass == 1) put(w - 55, y + 9, m->state == 0 ? "light_r" : "light_g", pictures);
    }
    if (pass == 4) {
        char day[kDateTextSize];
        day_text(day, sizeof day, list_day);
        font.put_text(w - 305, h - 260, day, kBlack, -1, 0, kTint, {});
    }
    list_slider.disp(pass);
}

void MessagePanel::draw_detail(i32 pass, i32 w, i32 h) {
    // A single message leaves nothing to step to; detect tests the same count before it takes
    // these clicks.
    if (entry_count > 1) {
        next_button.disp(pass);
        prev_button.disp(pass);
    }
    detail_tab.visible = 0;
    list_tab.visible = 1;
    // No message sets the action flag that would show the Go button.
    const MessageRecord* m = current_message();
    if (!m) return;
    if (pass == 4) {
        const char* title = m->kind >= 1 && m->kind <= message_res.count ? message_res.get(m->kind)->title : "";
        font_verdana_12_bold.put_paragraph(w - 305, h - 232, w - 22, h - 201, title, kBlack, {.modes = kTint});
        char day[kDateTextSize], time[kTimeTextSize];
        day_text(day, sizeof day, m->posted_day);
        time_text(time, sizeof time, m->posted_minute);
        font_verdana_10_bold.put_text(w - 305, h - 260, day, kBlack, -1, 0, kTint, {});
        font_verdana_10_bold.put_text(w - 305, h - 247, time, kBlack, -1, 0, kTint, {});
        font_verdana_10_bold.put_paragraph(w - 285, h - 195, w - 55, h - 65, m->text ? m->text : "", kWhite,
                                           {.modes = kTint, .alignment = 1});
    }
    if (pass == 1) put(w - 317, h - 222, m->state == 0 ? "light_r" : "light_g", pictures);
}

void MessagePanel::step_entry(i32 by) {
    if (!entries || entry_count <= 0) return;
    // Clearing the stamp drops the time spent so far, so a message left before the reading delay
    // is over stays unread.
    if (current_entry >= 0 && current_entry < entry_count) entries[current_entry].shown_since = 0;
    i32 next = current_entry + by;
    // The steps wrap round: with 4 entries, -1 from entry 0 goes to 3, and 1 from entry 3 goes to
    // 0.
    if (next < 0) next = entry_count - 1;
    if (next >= entry_count) next = 0;
    current_entry = i16(next);
    // Stamped here directly, so a step starts the new message's reading time without a rebuild.
    entries[current_entry].shown_since = misc.get_time_ms();
}

bool MessagePanel::detect(u8 skip) {
    if (skip || lesson_under_menu()) return false;
    const char* tab_help = page == LIST_PAGE ? "MessMess" : "MessList";
    list_tab.set_help_bitmap(tab_help);
    detail_tab.set_help_bitmap(tab_help);
    // The first button hit ends the call, so one click does one thing. These four are tried on
    // both pages, the rest only on their own page.
    for (Row row : {CLOSE, GO, LIST_TAB, DETAIL_TAB})
        if (click(*this, row)) return true;
    if (page == DETAIL_PAGE && entry_count > 1 && (click(*this, NEXT) || click(*this, PREV))) return true;
    if (page != LIST_PAGE) return false;
    if (list_slider.detect()) return true;
    for (i32 k = 0; k < row_count; ++k) {
        if (!panel_clicked(rows[k].button)) continue;
        // Row and entry indexes differ, because entries cover all days: row 0 of an older day may
        // be entry 7. A message not found falls back to entry 0, the newest.
        const i32 index = entry_index(rows[k].message_id);
        page = DETAIL_PAGE;
        current_entry = i16(std::max(index, 0));
        // Forces the rebuild that stamps the opened message's shown_since, now that page is the
        // detail page.
        lists_built = 0;
        return true;
    }
    if (can_go_later() && click(*this, LATER)) return true;
    if (can_go_earlier() && click(*this, EARLIER)) return true;
    return false;
}
