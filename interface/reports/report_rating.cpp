// The reports page's rating tab: the live ratings of the scope's restaurants
// as means, in stars and percentages, with the weight each part carries in
// the overall rating shown as plus signs (the price and complaint
// penalties as minus signs), and the environment's parts below.
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"

namespace {

constexpr i32 kPercentStyle = 3;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// Compared with owner_group_id in rating_means(): in company scope only franchises owned by this
// group enter the consistency.
constexpr i16 kPlayerCompany = 1;
// Fixed numbers of minus signs. A row without a weight pointer draws 5 if it is the price row and
// 3 otherwise, however high or low its rating is.
constexpr float kPriceMinus = 5.0f, kComplaintMinus = 3.0f;

// Turns a 1-based position within the company into a firm. A null company, or a position below 1
// or past firm_count(), gives null, so callers test the result and not the index.
Firm* company_firm(const Group* company, i32 i) {
    return company && i >= 1 && i <= company->firm_count() ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

// One row of stars (or other icons) and its signs.
struct RatingRow {
    // Both heights count from the page's origin; the drawing code adds it.
    i32 y;
    // Pointers to members let a table row name the mean and the weight it shows. They are applied
    // to the ratings and to firm_constants only while drawing, so the tables themselves can be
    // constants.
    float ReportRatings::*figure;
    i32 kind;
    const char* (*label)();
    float FirmRatingConstants::*weight;  // null: the row's fixed minus signs
    // Kept apart from y because the distance differs by row: 152 to 155 is three lines, 234 to 235
    // only one.
    i32 sign_y;
};

}  // namespace

// Adds up the figures of the restaurants in scope and divides by the number found; consistency is
// averaged separately, over franchises. The picture pass and the text pass each call this afresh,
// so neither depends on figures stored by the other.
ReportRatings ReportReport::rating_means() const {
    ReportRatings r;
    const ReportPanel& hub = report_panel;
    const Franchise* franchise =
        hub.scope == ReportPanel::FRANCHISE ? franchise_array.get(hub.franchise_index) : nullptr;
    i32 count = 0;
    // Sets how many turns the loop below takes. A null franchise gives 0 turns, which is why the
    // loop can call franchise->get_firm() without a test of its own.
    if (hub.scope == ReportPanel::COMPANY)
        count = company ? company->firm_count() : 0;
    else if (hub.scope == ReportPanel::FRANCHISE)
        count = franchise ? franchise->member_count() : 0;
    else
        count = company_firm(company, hub.firm_index) ? 1 : 0;
    i32 found = 0;
    for (i32 i = 1; i <= count; ++i) {
        const Firm* f = hub.scope == ReportPanel::COMPANY     ? company_firm(company, i)
                        : hub.scope == ReportPanel::FRANCHISE ? franchise->get_firm(i)
                                                              : company_firm(company, hub.firm_index);
        // Empty places are left out of the divisor too: with four places of which one is null,
        // found ends at 3 and the sums are divided by 3.
        if (!f) continue;
        ++found;
        r.overall += float(f->overall_rating);
        r.food += f->food_rating;
        r.service += f->service_rating;
        r.environment += float(f->environment_rating);
        // Halved before averaging: price ratings of 80 and 60 add 40 and 30, and the tab shows 35
        // percent.
        r.price += float(f->price_rating) / 2.0f;
        r.complaints += f->complaint_level;
        r.decoration += float(f->decoration_rating);
        r.comfort += float(f->comfort_rating);
        r.view += float(f->view_rating_score);
        r.performance += float(f->performance_rating);
    }
    // A scope without restaurants has no means to show: they stay 0 rather
    // than dividing by nothing.
    if (found > 0)
        for (float* v : {&r.overall, &r.food, &r.service, &r.environment, &r.price, &r.complaints, &r.decoration,
                         &r.comfort, &r.view, &r.performance})
            *v /= float(found);

    // The consistency of the franchise(s) in view.
    i32 franchises = 0;
    // Consistency is cut to half stars per franchise, and those stars are then averaged: 79 and 61
    // give 3.5 and 3.0, so 3.25, whereas their mean of 70 would give 3.5. A null franchise adds
    // nothing and is not counted.
    auto add_consistency = [&](const Franchise* fr) {
        if (!fr) return;
        const float c = float(fr->update_consistency());
        r.consistency += c;
        r.consistency_stars += rating_to_half_stars(c);
        ++franchises;
    };
    if (hub.scope == ReportPanel::FRANCHISE) {
        add_consistency(franchise);
    } else if (hub.scope == ReportPanel::RESTAURANT) {
        // If get_franchise() returns null, add_consistency() drops it and the row stays hidden for
        // this restaurant.
        if (const Firm* f = company_firm(company, hub.firm_index)) add_consistency(f->get_franchise());
    } else if (company) {
        // Franchise positions run from 1 up to and including count().
        for (i32 i = 1; i <= franchise_array.count(); ++i) {
            const Franchise* fr = franchise_array.get(i);
            if (fr && fr->owner_group_id == kPlayerCompany) add_consistency(fr);
        }
    }
    // With no franchise in view has_consistency is not set, and both drawing passes leave the row
    // out instead of showing a zero.
    if (franchises > 0) {
        r.has_consistency = true;
        r.consistency /= float(franchises);
        r.consistency_stars /= float(franchises);
    }
    return r;
}

namespace {

// These heights match the stripes put at 136 + 16 * i in draw_rating_pictures(): 152, 168 and 184
// for i = 1 to 3. Move a row and its stripe together.
constexpr RatingRow kUpperRows[] = {
    {152, &ReportRatings::food, ReportReport::STARS, t_basic_report_32, &FirmRatingConstants::food_weight, 155},
    {168, &ReportRatings::service, ReportReport::STARS, t_basic_report_34, &FirmRatingConstants::service_weight, 171},
    {184, &ReportRatings::environment, ReportReport::STARS, t_basic_report_33, &FirmRatingConstants::environment_weight,
     187},
};
// Stands alone because it is shown only with has_consistency, and because its stars come from
// consistency_stars; figure serves just the percentage.
constexpr RatingRow kConsistencyRow = {
    200, &ReportRatings::consistency, ReportReport::STARS, t_basic_report_37, &FirmRatingConstants::franchise_weight,
    203};
// The null weights select minus signs, and kind then tells the two rows apart. The text pass
// reaches them by index, so price must stay first and complaints second.
constexpr RatingRow kPenaltyRows[] = {
    {216, &ReportRatings::price, ReportReport::PRICE, t_basic_report_35, nullptr, 219},
    {234, &ReportRatings::complaints, ReportReport::COMPLAINTS, t_basic_report_36, nullptr, 235},
};
constexpr RatingRow kEnvironmentRows[] = {
    {296, &ReportRatings::decoration, ReportReport::STARS, t_basic_report_39, &FirmRatingConstants::env_decoration,
     299},
    {312, &ReportRatings::comfort, ReportReport::STARS, t_basic_report_40, &FirmRatingConstants::env_comfort, 315},
    {328, &ReportRatings::view, ReportReport::STARS, t_basic_report_42, &FirmRatingConstants::env_view, 331},
};
// Fourth environment row, on the stripe at 280 + 16 * 4 = 344. The stripe is put even when
// performances are not available; only the icons and texts depend on that.
constexpr RatingRow kPerformanceRow = {
    344, &ReportRatings::performance, ReportReport::STARS, t_basic_report_189, &FirmRatingConstants::env_perform, 347};

// Labels one line below the row's icons.
constexpr i32 kLabelBelowIcons = 1;

}  // namespace

void ReportReport::draw_rating_pictures() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    // Cleared first and set again only when the row is drawn, so it tells whether the latest pass
    // showed consistency.
    consistency_shown = 0;
    const ReportRatings r = rating_means();
    auto box = [&](i32 x1, i32 y1, i32 x2, i32 y2, const char* base) {
        canvas.put_box(i16(ox + x1), i16(oy + y1), i16(ox + x2), i16(oy + y2), base, pictures, kWhite, {}, 0.0f);
    };
    auto stripe = [&](i32 y, i32 i) {
        canvas.put_bitmap(i16(ox + 128), i16(oy + y), i % 2 ? "rtrtDa" : "rtrtLi", pictures, {});
    };
    box(128, 104, 560, 127, "inStpro");
    box(128, 136, 560, 151, "rtrtHe");
    for (i32 i = 1; i <= 6; ++i) stripe(136 + 16 * i, i);
    box(120, 256, 568, 368, "rtrtBg");
    box(128, 280, 560, 295, "rtrtHe");
    for (i32 i = 1; i <= 4; ++i) stripe(280 + 16 * i, i);
    canvas.put_bitmap(i16(ox + 560), i16(oy + 189), "arrow", pictures, {});

    // rating_to_stars() returns the whole icons and reports through half whether a half icon
    // follows. An x of 0 leaves the column to draw_icon_row(); any other x is a screen position,
    // which is why the overall row adds ox itself.
    auto stars = [&](i32 y, i32 kind, float rating, i32 x) {
        u8 half = 0;
        const float n = Game::rating_to_stars(rating, &half);
        draw_icon_row(oy + y, kind, n, half, x);
    };
    auto row = [&](const RatingRow& row) {
        stars(row.y, row.kind, r.*row.figure, 0);
        // A weight is cut to whole signs, so 2.7 draws two plus signs.
        const float signs =
            row.weight ? float(i32(firm_constants.*row.weight)) : (row.kind == PRICE ? kPriceMinus : kComplaintMinus);
        draw_icon_row(oy + row.sign_y, row.weight ? PLUS_SIGNS : MINUS_SIGNS, signs, 0, 0);
    };
    stars(109, STARS, r.overall, ox + 450);
    for (const RatingRow& rr : kUpperRows) row(rr);
    if (r.has_consistency) {
        // This row bypasses row(), which would derive the stars from the mean percentage. The
        // averaged stars are cut down here: 3.25 draws three.
        consistency_shown = 1;
        // Whole stars only.
        draw_icon_row(oy + kConsistencyRow.y, STARS, float(i32(r.consistency_stars)), 0, 0);
        draw_icon_row(oy + kConsistencyRow.sign_y, PLUS_SIGNS, float(i32(firm_constants.franchise_weight)), 0, 0);
    }
    for (const RatingRow& rr : kPenaltyRows) row(rr);
    for (const RatingRow& rr : kEnvironmentRows) row(rr);
    // The same test guards the label in draw_rating_texts(), so icons and text appear together.
    if (game.performances_available()) row(kPerformanceRow);
}

void ReportReport::draw_rating_texts() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    consistency_shown = 0;
    const ReportRatings r = rating_means();
    Font2D& big = font_verdana_12_bold;
    Font2D& small = font_verdana_10_bold;
    big.put_text(ox + 72, oy + 74, t_basic_report_27(), kBlack, -1, 0, kTint, {});
    big.put_text(ox + 136, oy + 107, t_basic_report_28(), kBlack, -1, 0, kTint, {});
    // The fraction is dropped, not rounded: a mean of 74.9 shows as 74.
    big.put_text_right(ox + 554, oy + 107, misc.format_number(i32(r.overall), kPercentStyle), kBlack, 0, kTint, {});
    // Column titles, used once for the upper table and once for the environment table, so both
    // keep the same columns.
    auto heads = [&](i32 y) {
        small.put_text(ox + 136, oy + y, t_basic_report_29(), kBlack, -1, 0, kTint, {});
        small.put_text(ox + 360, oy + y, t_basic_report_30(), kBlack, -1, 0, kTint, {});
        small.put_text(ox + 480, oy + y, t_basic_report_31(), kBlack, -1, 0, kTint, {});
    };
    auto line = [&](const RatingRow& row) {
        const i32 y = oy + row.y + kLabelBelowIcons;
        small.put_text(ox + 136, y, row.label(), kWhite, -1, 0, {}, {});
        small.put_text_right(ox + 433, y, misc.format_number(i32(r.*row.figure), kPercentStyle), kWhite, 0, {}, {});
    };
    heads(138);
    for (const RatingRow& rr : kUpperRows) line(rr);
    if (r.has_consistency) {
        consistency_shown = 1;
        line(kConsistencyRow);
    }
    // Only the price row goes through line(), which would put the complaints' texts at 234 + 1 =
    // 235 instead of 233.
    line(kPenaltyRows[0]);
    // The complaints' label sits a line higher than its icons.
    small.put_text(ox + 136, oy + 233, kPenaltyRows[1].label(), kWhite, -1, 0, {}, {});
    small.put_text_right(ox + 433, oy + 233, misc.format_number(i32(r.complaints), kPercentStyle), kWhite, 0, {}, {});
    small.put_text(ox + 288, oy + 262, t_basic_report_38(), kBlack, -1, 0, kTint, {});
    heads(282);
    for (const RatingRow& rr : kEnvironmentRows) line(rr);
    if (game.performances_available()) line(kPerformanceRow);
}
