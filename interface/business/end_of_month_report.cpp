/*
 * Builds and runs the monthly income statement. open picks the first page and loads the texture,
 * show makes the report visible, and process then decides when it may appear: once it finds the
 * player's restaurants closed it sets ready, which disp and detect both require. figures_of turns
 * category figures into the statement's rows, and page_figures picks the restaurant or the company
 * as their source for draw_texts. close starts the countdown after which process releases the
 * texture, so process has to keep running while the report is hidden.
 */
#include "interface/business/end_of_month_report.h"

#include <cmath>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm_sites.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "generated/texts/t_basic.h"
#include "interface/panel_layout.h"
#include "interface/reports/recipe_research_report.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kYellow = 0xFFFFFF00u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kMoneyStyle = 2;
constexpr i32 kMonthsInYear = 12;
// The two figure columns: the daily average and the month.
constexpr i32 kDailyLeft = 238, kDailyRight = 406, kMonthLeft = 408, kMonthRight = 576;
constexpr i32 kItemTop = 151, kItemPitch = 18;

void put(i32 x, i32 y, const char* name, BmpRes* set) { canvas.put_bitmap(i16(x), i16(y), name, set, {}); }

GroupBase* player_company() {
    GroupBase* g = group_array.get(kPlayerCompany);
    return g && g->as_group() ? g : nullptr;
}

// The item rows between the expenses and the other income.
struct ItemRow {
    const char* (*label)();
    i32 category;
    enum Shown : u8 { ALWAYS, PERFORMANCES, COMPANY_RESEARCH } shown;
};

// The order here is the order down the page. A row left out by its shown rule still counts in the
// expenses total, since figures_of adds up categories without looking at this table.
constexpr ItemRow kItems[] = {
    {t_basic_endmonth_10, 3, ItemRow::ALWAYS},           {t_basic_endmonth_11, 4, ItemRow::ALWAYS},
    {t_basic_endmonth_21, 5, ItemRow::PERFORMANCES},     {t_basic_endmonth_12, 7, ItemRow::ALWAYS},
    {t_basic_endmonth_22, 8, ItemRow::COMPANY_RESEARCH}, {t_basic_endmonth_13, 9, ItemRow::ALWAYS},
    {t_basic_endmonth_14, 10, ItemRow::ALWAYS},          {t_basic_endmonth_18, 11, ItemRow::ALWAYS},
};

template <class Source>
MonthFigures figures_of(const Source& source) {
    MonthFigures f;
    for (i32 c = 0; c < FINANCE_CATEGORY_COUNT; ++c) f.categories[c] = source.get_last_month_figure(c);
    float expenses = 0.0f;
    for (i32 c = 1; c <= FINANCE_LICENCES_INTEREST; ++c) expenses += f.categories[c];
    const float cost_of_sales = f.categories[1] + f.categories[2];
    f.rows[MonthFigures::SALES] = f.categories[FINANCE_SALES];
    f.rows[MonthFigures::COST_OF_SALES] = cost_of_sales;
    f.rows[MonthFigures::GROSS_PROFIT] = f.categories[FINANCE_SALES] - cost_of_sales;
    // The cost of sales is part of the sum but has its own row, so it is taken out here. With
    // sales 1000, categories 1 and 2 at 200 and 100, the other costs 400 and other income 50, cost
    // is 300, gross 700, expenses 700 - 300 = 400 and net 700 - 400 + 50 = 350.
    f.rows[MonthFigures::EXPENSES] = expenses - cost_of_sales;
    f.rows[MonthFigures::OTHER_INCOME] = f.categories[FINANCE_OTHER_INCOME];
    f.rows[MonthFigures::NET_PROFIT] =
        f.rows[MonthFigures::GROSS_PROFIT] - f.rows[MonthFigures::EXPENSES] + f.categories[FINANCE_OTHER_INCOME];
    return f;
}

}  // namespace

MonthFigures MonthFigures::of_firm(const Firm& firm) { return figures_of(firm); }
MonthFigures MonthFigures::of_company(const GroupBase& company) { return figures_of(company); }

// Months count from 1. A year divisible by four gives February 29 days, so 2004 gives 29 and 2003
// gives 28. Unlisted months give 31, so the result is not zero and draw_texts can divide by it.
i32 EndOfMonthReport::days_in_month(i32 month, i32 year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
    default: return 31;
    }
}

const char* EndOfMonthReport::money(float value) { return misc.format_number(i32(value), kMoneyStyle); }

bool EndOfMonthReport::blocked() { return panels().front_end_shown(true); }

namespace {

// The restaurant page turns to the company's; the company page ends the report.
bool proceed(EndOfMonthReport& r) {
    if (r.restaurant_page)
        r.restaurant_page = 0;
    else
        r.close();
    return true;
}

constexpr PanelButtonRow<EndOfMonthReport> kButtons[] = {
    {&EndOfMonthReport::proceed_button, {"procU", "procD", "procO"}, 358, 356, "Proceed", nullptr, proceed},
};

}  // namespace

bool EndOfMonthReport::init() {
    pictures = &end_of_month_report_res;
    panel_texture = nullptr;
    company = nullptr;
    create_panel_buttons(*this, kButtons, pictures, centred_origin(kWidth, kHeight));
    visible = drawn = 0;
    return true;
}

bool EndOfMonthReport::deinit() {
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    proceed_button.deinit();
    return true;
}

void EndOfMonthReport::open() {
    if (blocked()) return;
    company = player_company();
    if (!panel_texture) panel_texture = texture_manager.load("ENDMONTH", kTextureKind, false, false);
    // A company with one restaurant, or with none on show, goes straight to the company page. With
    // three restaurants and one on show the value is 1, and the first Proceed clears it.
    restaurant_page = u8(city_view.current_firm() && company && company->firm_count() > 1);
}

void EndOfMonthReport::show() {
    if (blocked()) return;
    // ready starts at 0 so that process has to find the restaurants closed again; that change also
    // opens the research report and queues the cue.
    ready = cue_pending = 0;
    last_activity = misc.get_time_ms();
    visible = 1;
    drawn = 0;
}

void EndOfMonthReport::close() {
    hide_time = misc.get_time_ms();
    // With scenario_number 0 the pause made by disp and the skip_enabled = 0 set by process are
    // undone here; with another number both are left as they are.
    if (game.scenario_number == 0) {
        if (sys.game_mode == GAME_MODE_CITY) sys.resume();
        game_clock.skip_enabled = 1;
    }
    ready = 0;
    visible = drawn = 0;
}

void EndOfMonthReport::process() {
    company = player_company();
    const u32 now = misc.get_time_ms();
    // A hide_time of 0 means no release is due. The unsigned subtraction stays right when the
    // millisecond counter wraps: from 0xFFFFFF00 to 0x00000100 is 512.
    if (!visible && hide_time != 0 && now - hide_time > kReleaseAfterMs) {
        if (panel_texture) texture_manager.release(panel_texture);
        panel_texture = nullptr;
        hide_time = 0;
    }
    if (visible) {
        // The idle time is not checked while the cue waits, so time spent on the research report
        // does not count toward it.
        if (ready && !cue_pending) {
            if (input_device.x != last_cursor_x || input_device.y != last_cursor_y || input_device.event_key != 0) {
                last_activity = now;
                last_cursor_x = i16(input_device.x);
                last_cursor_y = i16(input_device.y);
            }
            if (last_activity != 0 && now - last_activity > kIdleCloseMs) {
                close();
                return;
            }
        }
        if (company) {
            bool all_closed = true;
            // Restaurant numbers start at 1, and the search stops at the first one not closed. An
            // id without a firm is passed over, and a company with no restaurants counts as all
            // closed.
            for (i32 i = 1; i <= company->firm_count() && all_closed; ++i) {
                const Firm* firm = occupier_array.get_firm(company->get_firm_id(i));
                if (firm && firm->open_state != FIRM_CLOSED) all_closed = false;
            }
            if (all_closed) {
                // The research report opens ahead of this one.
                if (!ready) {
                    recipe_research_report.open();
                    cue_pending = 1;
                }
                // Set after the test above, so the research report and the cue are started once on
                // the change to ready and not on every call.
                ready = 1;
            } else {
                ready = 0;
            }
            if (ready) game_clock.skip_enabled = 0;
        }
        // The cue waits while the research report is visible.
        if (cue_pending && !recipe_research_report.visible) {
            sound_man.play_music_cue(kFinancialReportCue);
            // The idle time starts with the cue, so the reader gets the full kIdleCloseMs from
            // here.
            last_activity = now;
            cue_pending = 0;
        }
    }
    // The statement covers the month before the clock's, so January steps back a year: month 1 of
    // 2005 gives month 12 of 2004, and month 3 gives month 2 of the same year.
    report_month = game_clock.month == 1 ? kMonthsInYear : game_clock.month - 1;
    report_year = game_clock.month == 1 ? game_clock.year - 1 : game_clock.year;
}

bool EndOfMonthReport::page_figures(MonthFigures& out) const {
    if (restaurant_page) {
        // The restaurant page follows the restaurant on show; without one the
        // company page is shown.
        if (const Firm* firm = city_view.current_firm()) {
            out = MonthFigures::of_firm(*firm);
            return true;
        }
    }
    if (!company) return false;
    out = MonthFigures::of_company(*company);
    return true;
}

// Drawing also acts on the game: it pauses a running city and closes the city view's panels.
bool EndOfMonthReport::disp(i32 pass) {
    if (blocked() || !visible || !ready) return false;
    // The research report holds this one back while it is visible.
    if (recipe_research_report.visible) return false;
    if (sys.speed != 0 && sys.game_mode == GAME_MODE_CITY) sys.pause();
    city_view.close_panels(true, true, false);
    const PanelOrigin o = centred_origin(kWidth, kHeight);
    const i32 x0 = o.x, y0 = o.y;
    if (pass == 1) draw_pictures(x0, y0);
    if (pass == 4) {
        MonthFigures figures;
        if (page_figures(figures)) draw_texts(x0, y0, figures);
    }
    proceed_button.disp(pass);
    return true;
}

void EndOfMonthReport::draw_pictures(i32 x0, i32 y0) {
    canvas.put_box(i16(x0), i16(y0), i16(x0 + kWidth), i16(y0 + kHeight), "panel", pictures, kWhite, {}, 0.0f);
    // Dark bars are 26 apart and light ones 18, the same as kItemPitch, so the eight light bars
    // from 152 end with one at 278. draw_texts starts its figures one pixel above the bars, so
    // both have to move together.
    auto bars = [&](i32 y, i32 count, bool dark) {
        for (i32 k = 0; k < count; ++k) {
            const i32 row_y = y + k * (dark ? 26 : 18);
            put(x0 + 16, row_y, dark ? "dpBlLo" : "liBlLo", pictures);
            put(x0 + kDailyLeft, row_y, dark ? "dpBlSh" : "liBlSh", pictures);
            put(x0 + kMonthLeft, row_y, dark ? "dpBlSh" : "liBlSh", pictures);
        }
    };
    bars(y0 + 56, 1, true);
    bars(y0 + 82, 1, false);
    bars(y0 + 100, 2, true);
    bars(y0 + 152, 8, false);
    bars(y0 + 296, 2, true);
    put(x0 + 232, y0 + 354, "procFr", pictures);
}

void EndOfMonthReport::draw_texts(i32 x0, i32 y0, const MonthFigures& f) {
    const i32 days = days_in_month(report_month, report_year);
    auto figure = [&](float value, i32 top, i32 bottom, u32 colour, Font2D& font) {
        // Both figures are cut toward zero: 1000 over 30 days shows 33, and -1000 over 31 days
        // shows -32. Each text from money is drawn before the next is asked for, because the next
        // call invalidates it.
        const float daily = std::trunc(value / float(days));
        font.center_text(x0 + kDailyLeft, y0 + top, x0 + kDailyRight, y0 + bottom, money(daily), colour, 0, kTint, {});
        font.center_text(x0 + kMonthLeft, y0 + top, x0 + kMonthRight, y0 + bottom, money(std::trunc(value)), colour, 0,
                         kTint, {});
    };
    auto label = [&](i32 x, i32 y, const char* text, Font2D& font, u32 colour) {
        font.put_text(x0 + x, y0 + y, text, colour, -1, 0, kTint, {});
    };
    Font2D &f10 = font_verdana_10_bold, &f12 = font_verdana_12_bold, &f12o = font_verdana12_bold_outline;

    char month_year[64], title[160];
    std::snprintf(month_year, sizeof month_year, "%s %d", t_basic_date_format(report_month, 0, 1), report_year);
    const Firm* firm = restaurant_page ? city_view.current_firm() : nullptr;
    std::snprintf(title, sizeof title, "%s %s", t_basic_endmonth_1(month_year),
                  firm ? shown_firm_name(*firm) : t_basic_endmonth_20());
    f12o.center_text(x0, y0 + 20, x0 + kWidth, y0 + 35, title, kWhite, 0, kTint, {});
    label(304, 44, t_basic_endmonth_2(), f10, kWhite);
    label(470, 44, t_basic_endmonth_3(), f10, kWhite);

    label(24, 59, t_basic_endmonth_4(), f12, kWhite);
    figure(f.rows[MonthFigures::SALES], 55, 77, kWhite, f12);
    label(25, 85, t_basic_endmonth_5(), f10, kBlack);
    figure(f.rows[MonthFigures::COST_OF_SALES], 81, 96, kBlack, f12);
    label(24, 103, t_basic_endmonth_6(), f12, kWhite);
    figure(f.rows[MonthFigures::GROSS_PROFIT], 99, 121, kWhite, f12);
    label(24, 129, t_basic_endmonth_7(), f12, kWhite);
    figure(f.rows[MonthFigures::EXPENSES], 125, 147, kWhite, f12);

    // Rows left out take no room: the rows below move up.
    i32 item = 0;
    for (const ItemRow& row : kItems) {
        if (row.shown == ItemRow::PERFORMANCES && !game.performances_available()) continue;
        if (row.shown == ItemRow::COMPANY_RESEARCH && (firm || !game.campaign_past_stage_2())) continue;
        // item counts drawn rows, not table entries. The third drawn row has item 2, so its figure
        // starts at 151 + 18 * 2 = 187 and its label at 191.
        const i32 top = kItemTop + kItemPitch * item;
        label(25, top + 4, row.label(), f10, kBlack);
        figure(f.categories[row.category], top, top + 15, kBlack, f12);
        ++item;
    }
    // Leaving this row out does not change the net profit below, which includes category 12 either
    // way.
    if (game.scenario_number != 0) {
        label(24, 299, t_basic_endmonth_15(), f12, kWhite);
        figure(f.rows[MonthFigures::OTHER_INCOME], 295, 317, kWhite, f12);
    }
    label(24, 324, t_basic_endmonth_16(), f12o, kWhite);
    figure(f.rows[MonthFigures::NET_PROFIT], 321, 343, kWhite, f12o);
    label(264, 364, t_basic_endmonth_19(), f12o, kYellow);
}

bool EndOfMonthReport::detect(u8 skip) {
    // The same conditions as in disp, so that a report that is not drawn takes no click.
    if (skip || blocked() || !visible || !ready || recipe_research_report.visible) return false;
    return dispatch_panel_click(*this, kButtons);
}
