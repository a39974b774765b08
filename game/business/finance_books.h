#pragma once
// The books a firm and a franchise keep alike: bookings by category into the
// month's and year's totals and the 120-month histories, the balance, the
// repeat tables of skipped days, and the month and year rolls. Neither moves
// cash (only the company's books do, group_base.cpp), so both share these
// helpers over their own records, whose fields carry the same names.
#include <cstring>

#include "game/business/group_base.h"

namespace finance_books {

// The records are packed, so their histories are moved as bytes: a history
// of `count` elements of `size` bytes moves one month into the past and the
// new month starts at 0 unless carried.
inline void shift_bytes(void* history, size_t size, size_t count, bool carry) {
    u8* bytes = static_cast<u8*>(history);
    std::memmove(bytes, bytes + size, size * (count - 1));
    if (!carry) std::memset(bytes + size * (count - 1), 0, size);
}

}  // namespace finance_books

#define FINANCE_SHIFT(history, carry) \
    finance_books::shift_bytes((history), sizeof((history)[0]), sizeof(history) / sizeof((history)[0]), (carry))

namespace finance_books {

template <class Books>
void recompute_margin(Books& b) {
    const float income = b.income_history[FINANCE_CURRENT];
    b.history.margin[FINANCE_CURRENT] =
        income == 0.0f ? 0.0f
                       : (income - b.expense_history[FINANCE_CURRENT] + b.month_totals[FINANCE_WRITE_OFFS] +
                          b.month_totals[FINANCE_LICENCES_INTEREST]) /
                             income;
}

template <class Books>
void add_to_category(Books& b, i32 category, float amount, bool repeat) {
    if (category < 0 || category >= FINANCE_CATEGORY_COUNT || amount == 0.0f) return;
    b.month_totals[category] += amount;
    b.year_totals[category] += amount;
    b.category_history[category][FINANCE_CURRENT] += amount;
    if (repeat) b.today_bookings[category] += amount;
}

enum Flow { INCOME, EXPENSE };

// Income and expenses: amounts of 0 or below book nothing.
template <class Books>
void add_flow(Books& b, Flow flow, i32 category, float amount, bool repeat) {
    if (category < 0 || category >= FINANCE_CATEGORY_COUNT || amount <= 0.0f) return;
    if (flow == INCOME)
        b.income_history[FINANCE_CURRENT] += amount;
    else
        b.expense_history[FINANCE_CURRENT] += amount;
    add_to_category(b, category, amount, repeat);
    recompute_margin(b);
}

template <class Books>
void add_balance(Books& b, i32 category, float amount, bool repeat) {
    if (category < 0 || category >= BALANCE_ASSET_COUNT) return;
    b.balance[category] += amount;
    b.history.asset[FINANCE_CURRENT] += amount;
    if (repeat) b.today_balance[category] += amount;
}

// The skipped days of a multi-day step book the repeat tables again
// (days - 1) times; both tables are zeroed after.
template <class Books>
void repeat_day(Books& b, i32 days) {
    const float times = float(days - 1);
    if (times > 0.0f) {
        for (i32 c = 0; c < FINANCE_CATEGORY_COUNT; ++c) {
            const float amount = b.today_bookings[c] * times;
            if (b.today_bookings[c] == 0.0f) continue;
            if (c == FINANCE_SALES)
                add_flow(b, INCOME, c, amount, false);
            else if (c == FINANCE_OTHER_INCOME)
                add_to_category(b, c, amount, false);
            else
                add_flow(b, EXPENSE, c, amount, false);
        }
        for (i32 c = 0; c < BALANCE_ASSET_COUNT; ++c)
            if (b.today_balance[c] != 0.0f) add_balance(b, c, b.today_balance[c] * times, false);
    }
    std::memset(b.today_bookings, 0, sizeof b.today_bookings);
    std::memset(b.today_balance, 0, sizeof b.today_balance);
}

// The month roll of the books and the monthly statistics; a computer-run
// owner carries its flows into the new month.
template <class Books>
void roll_month(Books& b, bool computer_run) {
    std::memcpy(b.last_month_totals, b.month_totals, sizeof b.month_totals);
    std::memset(b.month_totals, 0, sizeof b.month_totals);
    b.history.roll(computer_run);
    FINANCE_SHIFT(b.market_share_history, true);
    FINANCE_SHIFT(b.income_history, computer_run);
    FINANCE_SHIFT(b.expense_history, computer_run);
    for (i32 c = 0; c < FINANCE_CATEGORY_COUNT; ++c) FINANCE_SHIFT(b.category_history[c], computer_run);
}

template <class Books>
void roll_year(Books& b) {
    std::memcpy(b.last_year_totals, b.year_totals, sizeof b.year_totals);
    std::memset(b.year_totals, 0, sizeof b.year_totals);
}

}  // namespace finance_books
