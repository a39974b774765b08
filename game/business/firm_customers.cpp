// What a restaurant counts of its customers' visits: the party seated, the
// dishes and beverages asked for, a customer served, a repeat order and the
// takings. The counts run from the opening on and are kept beside the saved
// record; the running month's statistics that the reports read move with
// them, and each change refreshes the figures built on it (average bill,
// customers per seat, fulfilment) in the firm, its franchise and its company.
#include "game/business/firm.h"
#include "game/business/finance_books.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"

void Firm::count_seated_customers(i32 n) {
    visit_counts.customers += n;
    history.customers_served[FINANCE_CURRENT] = i16(history.customers_served[FINANCE_CURRENT] + n);
    update_average_bill();
    update_customers_per_seat();
    update_repeat_ratio();
}

void Firm::count_asked(bool dish) {
    if (dish) {
        ++visit_counts.dishes_asked;
        ++history.dishes_ordered[FINANCE_CURRENT];
    } else {
        ++visit_counts.beverages_asked;
        ++history.beverages_ordered[FINANCE_CURRENT];
    }
    Franchise* franchise = get_franchise();
    GroupBase* company = get_group();
    if (dish) {
        if (franchise) franchise->sum_dishes_ordered();
        if (company) company->sum_dishes_ordered();
    } else {
        if (franchise) franchise->sum_beverages_ordered();
        if (company) company->sum_beverages_ordered();
    }
    update_fulfilment();
}

// A served customer starts eating: one course more.
void Firm::count_served_customer() {
    ++visit_counts.served;
    ++month_courses;
    update_fulfilment();
}

void Firm::count_repeat_order() {
    ++visit_counts.repeat_orders;
    if (Franchise* franchise = get_franchise()) franchise->sum_repeat_orders();
    if (GroupBase* company = get_group()) company->sum_repeat_orders();
    update_repeat_ratio();
}

void Firm::update_repeat_ratio() {
    visit_counts.repeat_ratio =
        visit_counts.customers ? float(visit_counts.repeat_orders) / float(visit_counts.customers) : 0.0f;
}

void Firm::add_customer_takings(float amount) {
    visit_counts.takings += amount;
    month_bill_total += amount;
    update_average_bill();
}
