// The firm's books and its franchise membership. The firm's own books never
// move cash; a booking that concerns the firm is made in its books, its
// franchise's, and the company's when that is the player's, whose books are
// the only ones that hold money.
#include "game/business/finance_books.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"

void Firm::add_income(i32 c, float amount, bool repeat) {
    finance_books::add_flow(*this, finance_books::INCOME, c, amount, repeat);
}
void Firm::add_expense(i32 c, float amount, bool repeat) {
    finance_books::add_flow(*this, finance_books::EXPENSE, c, amount, repeat);
}
void Firm::add_to_category(i32 c, float amount, bool repeat) {
    finance_books::add_to_category(*this, c, amount, repeat);
}
void Firm::add_balance(i32 c, float amount, bool repeat) { finance_books::add_balance(*this, c, amount, repeat); }
void Firm::transfer_between_categories(i32 to, i32 from, float amount, bool repeat) {
    if (amount == 0.0f) return;
    add_balance(from, -amount, repeat);
    add_balance(to, amount, repeat);
}

void Firm::book_income(i32 category, float amount) {
    add_income(category, amount, false);
    if (Franchise* fr = get_franchise()) fr->add_income(category, amount, false);
    if (GroupBase* g = get_player_company()) g->add_income(category, amount, false);
}

void Firm::book_expense(i32 category, float amount) {
    add_expense(category, amount, false);
    if (Franchise* fr = get_franchise()) fr->add_expense(category, amount, false);
    if (GroupBase* g = get_player_company()) g->add_expense(category, amount, false);
}

// A paid bill reaches every owner's books, a computer company's too: the
// customers of computer firms pay like the player's.
void Firm::book_bill(float takings, float food_cost, float beverage_cost) {
    auto book = [&](auto& books) {
        books.add_income(FINANCE_SALES, takings, false);
        books.add_expense(FINANCE_FOOD_COST, food_cost, false);
        books.add_expense(FINANCE_BEVERAGE_COST, beverage_cost, false);
    };
    book(*this);
    if (GroupBase* company = get_group()) book(*company);
    if (Franchise* franchise = get_franchise()) book(*franchise);
}

float Firm::get_month_figure(i32 c) const { return c >= 0 && c < FINANCE_CATEGORY_COUNT ? month_totals[c] : 0.0f; }

float Firm::get_last_month_figure(i32 c) const {
    return c >= 0 && c < FINANCE_CATEGORY_COUNT ? last_month_totals[c] : 0.0f;
}

float Firm::get_last_month_profit() const {
    float expenses = 0.0f;
    for (i32 c = FINANCE_FOOD_COST; c < FINANCE_OTHER_INCOME; ++c) expenses += last_month_totals[c];
    return last_month_totals[FINANCE_SALES] - expenses + last_month_totals[FINANCE_OTHER_INCOME];
}

// ---- franchise membership

Franchise* Firm::get_franchise() const { return franchise_array.get(franchise_id); }

void Firm::set_franchise(i16 new_franchise_id) {
    Franchise* fr = franchise_array.get(new_franchise_id);
    if (!fr) return;
    if (franchise_id && franchise_id != new_franchise_id) leave_franchise();
    franchise_id = new_franchise_id;
    fr->add_member(id);
}

void Firm::leave_franchise() {
    Franchise* fr = get_franchise();
    franchise_id = 0;
    if (!fr) return;
    for (i32 i = fr->member_count(); i >= 1; --i)
        if (fr->get_member_id(i) == id) {
            fr->remove_member(i);
            break;
        }
    if (fr->member_count() == 0) franchise_array.del(fr->id);
}
