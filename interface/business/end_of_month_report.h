#pragma once
// The monthly income statement shown after each change of month: last
// month's figures, each as a daily average and as the month's total, first
// for the restaurant on show (when the company has more than one) and then
// for the whole company. It waits until every restaurant of the player has
// closed for the day, pauses the game while it is up, and closes after
// Proceed on the company page or 50 seconds without input.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class Firm;
class GroupBase;
class TextureBase;

// Last month's figures of a restaurant or of the company.
struct MonthFigures {
    enum Row : i32 {
        SALES,          // category 0
        COST_OF_SALES,  // categories 1 and 2
        GROSS_PROFIT,
        EXPENSES,      // categories 1 to 11 less the cost of sales
        OTHER_INCOME,  // category 12
        NET_PROFIT,
        ROW_COUNT
    };
    float rows[ROW_COUNT] = {};
    float categories[13] = {};

    static MonthFigures of_firm(const Firm& firm);
    static MonthFigures of_company(const GroupBase& company);
};

class EndOfMonthReport : public Frame2D {
public:
    static constexpr i32 kWidth = 599, kHeight = 425;
    static constexpr u32 kIdleCloseMs = 50000;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kFinancialReportCue = 26;

    EndOfMonthReport() = default;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void process();

    static i32 days_in_month(i32 month, i32 year);
    // A figure as money: "$1,234", a loss in parentheses "($1,234)"; valid
    // until the next call.
    static const char* money(float value);
    // Whether the report is held back by a screen of the front end.
    static bool blocked();
    // The figures the page shows now: the restaurant on show on the
    // restaurant page, else the company's.
    bool page_figures(MonthFigures& out) const;

    Button2D proceed_button;
    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    GroupBase* company = nullptr;
    i32 report_month = 1;
    i32 report_year = 2000;
    u8 ready = 0;
    u8 restaurant_page = 0;
    u8 cue_pending = 0;
    i16 last_cursor_x = 0, last_cursor_y = 0;
    u32 last_activity = 0;
    u32 hide_time = 0;

private:
    void draw_pictures(i32 x0, i32 y0);
    void draw_texts(i32 x0, i32 y0, const MonthFigures& figures);
};

extern EndOfMonthReport end_of_month_report;
extern BmpRes end_of_month_report_res;
