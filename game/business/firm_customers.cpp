// What a restaurant counts of its customers' visits: the party seated, the
// dishes and beverages asked for, a customer served, a repeat order and the
// takings. The day's counts are kept beside the saved record; the running
// month's statistics that the reports read move with them, and the month's
// bill total feeds the average bill of the month's close.
#include "game/business/firm.h"
#include "game/business/finance_books.h"

void Firm::count_seated_customers(i32 n) { visit_counts.customers += n; }

void Firm::count_asked(bool dish) {
    if (dish) {
        ++visit_counts.dishes_asked;
        ++dishes_ordered_history[FINANCE_CURRENT];
    } else {
        ++visit_counts.beverages_asked;
        ++beverages_ordered_history[FINANCE_CURRENT];
    }
}

void Firm::count_served_customer() {
    ++visit_counts.served;
    ++customers_served_history[FINANCE_CURRENT];
}

void Firm::count_repeat_order() { ++visit_counts.repeat_orders; }

void Firm::add_customer_takings(float amount) {
    visit_counts.takings += amount;
    month_bill_total += amount;
}
