#pragma once
// The 13 categories money is booked under, the same for a firm's, a
// franchise's and a company's books. Sales and other income are income;
// every other category is a cost. The statement derives its rows from them:
// cost of sales is food plus beverage cost, the expenses are categories 1 to
// 11 less the cost of sales, and the net result is sales less categories 1 to
// 11 plus other income. Category 6 is booked by nothing.
#include "engine/base/types.h"

enum FinanceCategory : i32 {
    FINANCE_SALES = 0,
    FINANCE_FOOD_COST = 1,
    FINANCE_BEVERAGE_COST = 2,
    FINANCE_SALARIES = 3,
    FINANCE_TRAINING = 4,
    FINANCE_PERFORMANCES = 5,
    FINANCE_UNUSED = 6,
    FINANCE_ADVERTISING = 7,
    FINANCE_RESEARCH = 8,
    FINANCE_UPKEEP = 9,
    FINANCE_WRITE_OFFS = 10,
    FINANCE_LICENCES_INTEREST = 11,
    FINANCE_OTHER_INCOME = 12,
};
constexpr i32 FINANCE_CATEGORY_COUNT = 13;
