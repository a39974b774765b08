// The reports page's customer comments tab: the opinions the customers of
// the scope's restaurants have recorded, equal comments merged into one
// entry with a count, weighted by their seriousness times that count and
// listed heaviest first with complaint icons. Built again on every tick
// while the page shows; the list keeps its storage between ticks, so that
// the rebuild allocates nothing once it has grown.
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "game/state/opinion_array.h"
#include "generated/texts/t_basic.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kVisible = 12, kMaxWeight = 100, kHelpWidth = 340;

// Firm numbers start at 1. A missing company or a number out of range gives null, so callers have
// one pointer to test.
Firm* company_firm(const Group* company, i32 i) {
    return company && i >= 1 && i <= company->firm_count() ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

// An entry's record when it still exists and holds a condition.
const Opinion* shown_opinion(const CommentEntry& e) {
    const Opinion* o = opinion_array.get(e.opinion_id);
    return o && o->condition != 0 && o->get_condition() ? o : nullptr;
}

// Compares what is said, not which record says it: Opinion's opinion_id is matched here, whereas
// CommentEntry's opinion_id holds a record's index in opinion_array. A missing text counts as
// empty, so two missing texts are equal.
bool same_comment(const Opinion& a, const Opinion& b) {
    if (a.opinion_id != b.opinion_id || a.condition != b.condition) return false;
    const char* ta = a.get_text();
    const char* tb = b.get_text();
    return std::strcmp(ta ? ta : "", tb ? tb : "") == 0;
}

// Heavier entries come first: for weights 40 and 60 the result is 20, which puts the second ahead.
// The cap on weights keeps the difference small.
int compare_comment_weight(const void* a, const void* b) {
    return static_cast<const CommentEntry*>(b)->weight - static_cast<const CommentEntry*>(a)->weight;
}

}  // namespace

// Walks the company's firms, the franchise's members or, for any other scope, the single firm at
// firm_index. Firms that cannot be found are passed over, so visit may use its reference
// unchecked.
template <class Visit>
static void for_each_scope_firm(const Group* company, Visit visit) {
    const ReportPanel& hub = report_panel;
    if (hub.scope == ReportPanel::COMPANY) {
        for (i32 i = 1; company && i <= company->firm_count(); ++i)
            if (Firm* f = company_firm(company, i)) visit(*f);
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        if (const Franchise* fr = franchise_array.get(hub.franchise_index))
            for (i32 i = 1; i <= fr->member_count(); ++i)
                if (Firm* f = fr->get_firm(i)) visit(*f);
    } else if (Firm* f = company_firm(company, hub.firm_index)) {
        visit(*f);
    }
}

CommentEntry* ReportReport::comment(i32 i) const { return static_cast<CommentEntry*>(comments.get(i)); }

// Adds to the list instead of starting it, so that a comment already entered for an earlier firm
// is found and counted up. The caller has to clear the list before the first firm.
void ReportReport::add_firm_comments(const Firm& f) {
    for (i32 k = 1; k <= f.opinions.count; ++k) {
        const Opinion* o = opinion_array.get(f.get_opinion_id(k));
        if (!o) continue;
        CommentEntry* found = nullptr;
        for (i32 i = 1; i <= comments.count && !found; ++i) {
            const Opinion* r = opinion_array.get(comment(i)->opinion_id);
            // An entry whose record is gone matches nothing.
            if (r && same_comment(*r, *o)) found = comment(i);
        }
        if (found) {
            ++found->count;
        } else {
            const CommentEntry e{i16(o->index), 1, 0};
            comments.append(&e);
        }
    }
    // Every entry is weighed again, not just the new ones, since this firm may have raised the
    // count of an earlier one.
    for (i32 i = 1; i <= comments.count; ++i) {
        CommentEntry& e = *comment(i);
        if (const Opinion* o = shown_opinion(e)) {
            // A seriousness of 30 heard four times makes 120 and is held at 100. The product is
            // formed in 32 bits and capped before it is narrowed.
            const i32 w = i32(o->seriousness()) * e.count;
            e.weight = i16(w > kMaxWeight ? kMaxWeight : w);
        }
    }
    comments.sort(compare_comment_weight);
}

// The total counts opinions before merging: three equal comments add 3 to it but fill one row.
void ReportReport::build_comments() {
    comment_total = 0;
    for_each_scope_firm(company, [this](Firm& f) { comment_total = i16(comment_total + f.opinions.count); });
    // Without this the counts would grow with each rebuild, as the same opinions would merge into
    // the previous list.
    comments.clear(false);
    for_each_scope_firm(company, [this](Firm& f) { add_firm_comments(f); });
    comments_slider.set_max(comments.count > kVisible ? comments.count - kVisible + 1 : 0);
}

bool ReportReport::detect_comments() { return tab == COMMENTS && comments_slider.detect() != 0; }

void ReportReport::draw_comments_pictures() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    canvas.put_box(i16(ox + 80), i16(oy + 128), i16(ox + 600), i16(oy + 336), "compBg", pictures, kWhite, {}, 0.0f);
    canvas.put_box(i16(ox + 80), i16(oy + 344), i16(ox + 600), i16(oy + 368), "srepoTo", pictures, kWhite, {}, 0.0f);
    comments_slider.visible = 1;
    comments_slider.disp(1);
    // The slider's value is the number of entries scrolled past: at 3 the rows show entries 4 to
    // 15.
    const i32 p = comments_slider.value;
    for (i32 i = p + 1; i <= p + kVisible && i <= comments.count; ++i) {
        const CommentEntry& e = *comment(i);
        // A skipped entry leaves its row empty; those below do not move up. The text drawing skips
        // by the same test.
        if (!shown_opinion(e)) continue;
        // The first visible row lies at oy + 136, the next 16 lower. draw_comments_texts uses the
        // same sum, and the two must change together.
        const i32 y = oy + 120 + 16 * (i - p);
        // The stripe follows the entry's number, not the screen row, so an entry keeps its shade
        // while the list scrolls.
        canvas.put_bitmap(i16(ox + 88), i16(y), i % 2 ? "compDa" : "compLi", pictures, {});
        u8 half = 0;
        const float n = Game::rating_to_stars(float(e.weight), &half);
        draw_icon_row(y + 2, COMPLAINTS, n, half, ox + 498);
    }
}

void ReportReport::draw_comments_texts() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_153(), kBlack, -1, 0, kTint, {});
    font_verdana_10_bold.put_text(ox + 112, oy + 112, t_basic_report_154(), kWhite, -1, 0, {}, {});
    font_verdana_10_bold.put_text(ox + 504, oy + 112, t_basic_report_155(), kWhite, -1, 0, {}, {});
    font_verdana_12_bold.put_text(ox + 85, oy + 347, t_basic_report_156(), kBlack, -1, 0, kTint, {});
    font_verdana_12_bold.put_text_right(ox + 592, oy + 347, misc.format_number(comment_total, 1), kBlack, 0, kTint, {});
    const i32 p = comments_slider.value;
    for (i32 i = p + 1; i <= p + kVisible && i <= comments.count; ++i) {
        const CommentEntry& e = *comment(i);
        const Opinion* o = shown_opinion(e);
        if (!o) continue;
        const i32 y = oy + 120 + 16 * (i - p);
        const char* text = o->get_text();
        if (!text) text = "";
        font_verdana_10.put_text(ox + 96, y + 2, text, kWhite, ox + 436, 0, {}, {});
        // The column from 96 to 436 is 340 wide; a longer text is given in full as help over its
        // row.
        if (font_verdana_10.text_width(text, -1, 0, 0, 1.0f) > kHelpWidth)
            help_system.set_custom_help(ox + 96, y + 2, ox + 436, y + 18, t_basic_report_36(), text);
        char count[24];
        std::snprintf(count, sizeof count, "(X %d)", e.count);
        font_verdana_10_bold.put_text_right(ox + 478, y + 2, count, kBlack, 0, kTint, {});
    }
}
