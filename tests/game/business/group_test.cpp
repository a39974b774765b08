// The company's books, loans and lists, and the company array, on the sample
// tuning table (GROUP: CASHSAND 500000, CASHAI 2000000, DEFTC 1000,
// CLMULT 0.5). Each case starts from a fresh company on a fresh clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/business/group.h"
#include "game/state/economy_index.h"
#include "game/state/game_clock.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

constexpr u8 kColour[4] = {255, 128, 0, 255};
constexpr float kSandboxCash = 500000.0f;
constexpr float kComputerCash = 2000000.0f;
constexpr float kDeftc = 1000.0f;

class GroupTest : public SampleTuningTest {
protected:
    void SetUp() override {
        SampleTuningTest::SetUp();
        game_clock.clear();
        game_clock.start_day = game_clock.day = 1000;
        game_clock.month_day = 1;
        economy_index.rate = 0;
        player = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "Player", "P", kColour));
        computer = group_array.get(group_array.add(GROUP_CLASS_AI, "Rival", "R", kColour));
        ASSERT_NE(player, nullptr);
        ASSERT_NE(computer, nullptr);
    }
    void TearDown() override {
        group_array.clear();
        economy_index.rate = 0;
        game_clock.clear();
        SampleTuningTest::TearDown();
    }
    // Cash, balance 0 and the running month's net flow and assets move
    // together; cash and balance 0 from the starting cash, the flow and the
    // assets' history from the company's start.
    void expect_cash_moved(const GroupBase& g, float by) {
        EXPECT_FLOAT_EQ(g.get_cash(), kSandboxCash + by);
        EXPECT_FLOAT_EQ(g.get_balance(BALANCE_CASH), kSandboxCash + by);
        EXPECT_FLOAT_EQ(g.get_net_flow_history(0), by);
        EXPECT_FLOAT_EQ(g.history.asset[FINANCE_CURRENT], by);
    }

    GroupBase* player = nullptr;
    GroupBase* computer = nullptr;
};

TEST_F(GroupTest, BookingsMoveCashAndTotalsAndBadInputBooksNothing) {
    struct Case {
        const char* what;
        void (GroupBase::*book)(i32, float, bool);
        i32 category;
        float amount;
        float cash_by;      // change of cash, balance 0, net flow, assets
        float category_by;  // change of this month's and year's total
        float income_by, expense_by;
    };
    const Case cases[] = {
        {"expense 100 in 3", &GroupBase::add_expense, 3, 100, -100, 100, 0, 100},
        {"income 250 in 0", &GroupBase::add_income, 0, 250, 250, 250, 250, 0},
        {"income -5", &GroupBase::add_income, 0, -5, 0, 0, 0, 0},
        {"income 0", &GroupBase::add_income, 0, 0, 0, 0, 0, 0},
        {"expense -5", &GroupBase::add_expense, 3, -5, 0, 0, 0, 0},
        {"expense 0", &GroupBase::add_expense, 3, 0, 0, 0, 0, 0},
        {"expense in 13", &GroupBase::add_expense, 13, 100, 0, 0, 0, 0},
        {"income in -1", &GroupBase::add_income, -1, 100, 0, 0, 0, 0},
        {"direct income in 13", &GroupBase::add_direct_income, 13, 100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupBase* g = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "G", "", kColour));
        (g->*c.book)(c.category, c.amount, false);
        if (c.cash_by != 0.0f) {
            expect_cash_moved(*g, c.cash_by);
        } else {
            EXPECT_FLOAT_EQ(g->get_cash(), kSandboxCash);
            EXPECT_FLOAT_EQ(g->get_net_flow_history(0), 0);
        }
        const i32 shown = c.category >= 0 && c.category < FINANCE_CATEGORY_COUNT ? c.category : 0;
        EXPECT_FLOAT_EQ(g->get_month_figure(shown), c.category_by);
        EXPECT_FLOAT_EQ(g->get_year_figure(shown), c.category_by);
        EXPECT_FLOAT_EQ(g->get_income_history(0), c.income_by);
        EXPECT_FLOAT_EQ(g->get_expense_history(0), c.expense_by);
        group_array.del(g->id);
    }
}

TEST_F(GroupTest, DirectIncomeBooksNegativeAmountsAndLeavesTheFlowsAlone) {
    player->add_direct_income(FINANCE_OTHER_INCOME, -5, false);
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash - 5);
    EXPECT_FLOAT_EQ(player->get_month_figure(FINANCE_OTHER_INCOME), -5);
    EXPECT_FLOAT_EQ(player->get_income_history(0), 0);
    EXPECT_FLOAT_EQ(player->get_net_flow_history(0), 0);
}

TEST_F(GroupTest, PropertyTransfersKeepTheAssetsAndBadBalanceCategoriesBookNothing) {
    player->transfer_between_categories(BALANCE_FIXED_ASSETS, BALANCE_CASH, 300, false);
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash - 300);
    EXPECT_FLOAT_EQ(player->get_balance(BALANCE_FIXED_ASSETS), 300);
    EXPECT_FLOAT_EQ(player->history.asset[FINANCE_CURRENT], 0);
    player->transfer_between_categories(BALANCE_CASH, BALANCE_FIXED_ASSETS, 300, false);
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash);

    player->add_balance_entry(FINANCE_BALANCE_COUNT, 50, false);
    player->add_balance_entry(-1, 50, false);
    player->transfer_between_categories(6, BALANCE_CASH, 50, false);
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash);
    EXPECT_FLOAT_EQ(player->get_total_assets(), kSandboxCash);
}

TEST_F(GroupTest, MarginCountsWriteOffsAndLicencesBack) {
    EXPECT_FLOAT_EQ(player->get_margin(), 0);  // no income yet
    player->add_income(FINANCE_SALES, 1000, false);
    player->add_expense(1, 750, false);
    player->add_expense(FINANCE_WRITE_OFFS, 50, false);
    EXPECT_FLOAT_EQ(player->get_margin(), 0.25f);
}

TEST_F(GroupTest, ThirtyDayFigureBlendsLastMonthAndThisByTheDay) {
    player->last_month_totals[FINANCE_SALES] = 300;
    player->month_totals[FINANCE_SALES] = 600;
    struct Case {
        i32 days_played, month_day;
        float expected;
    };
    const Case cases[] = {
        {29, 10, 600},                          // the game's first 30 days: this month alone
        {30, 10, 300.0f * 2 / 3 + 600.0f / 3},  // day 10: two thirds of last month
        {45, 31, 600},                          // the 30th and 31st: this month alone
    };
    for (const Case& c : cases) {
        game_clock.day = game_clock.start_day + c.days_played;
        game_clock.month_day = c.month_day;
        EXPECT_FLOAT_EQ(player->get_30_day_income(), c.expected) << c.days_played << " days, day " << c.month_day;
    }
}

TEST_F(GroupTest, MonthRollStartsThePlayerAtZeroAndCarriesTheComputer) {
    for (GroupBase* g : {player, computer}) {
        g->add_expense(3, 10, false);
        g->next_month();
        g->add_expense(3, 20, false);
        g->next_month();
        g->add_expense(3, 40, false);
        EXPECT_FLOAT_EQ(g->get_last_month_figure(3), 20);
        EXPECT_FLOAT_EQ(g->get_month_figure(3), 40);
    }
    // The player's months hold what was booked in them; the computer's each
    // start from the month before.
    EXPECT_FLOAT_EQ(player->sum_recent_months(3, 2), 30);
    EXPECT_FLOAT_EQ(computer->sum_recent_months(3, 2), 10 + 30);
    EXPECT_FLOAT_EQ(player->sum_recent_months(3, 0), 0);
    player->next_month();
    computer->next_month();
    EXPECT_FLOAT_EQ(player->get_expense_history(0), 0);
    EXPECT_FLOAT_EQ(player->category_history[3][FINANCE_CURRENT], 0);
    EXPECT_FLOAT_EQ(player->history.asset[FINANCE_CURRENT], -70);  // a level: carried
    EXPECT_FLOAT_EQ(computer->get_expense_history(0), 70);
    EXPECT_FLOAT_EQ(computer->category_history[3][FINANCE_CURRENT], 70);
    // The DEFTC figure follows half the 30-day sales, on top of the key.
    EXPECT_FLOAT_EQ(player->deftc_figure, kDeftc);
}

TEST_F(GroupTest, ANewCompanyBorrowsAgainstTheCashItStartsWith) {
    // The starting cash is the company's cash balance: half of it may be borrowed.
    EXPECT_FLOAT_EQ(player->get_balance(BALANCE_CASH), kSandboxCash);
    EXPECT_FLOAT_EQ(player->get_credit_limit(), kSandboxCash * 0.5f);
    EXPECT_FLOAT_EQ(computer->get_credit_limit(), kComputerCash * 0.5f);
    player->set_starting_cash(200000);  // a free game's own starting capital
    EXPECT_FLOAT_EQ(player->get_cash(), 200000);
    EXPECT_FLOAT_EQ(player->get_credit_limit(), 100000);
    EXPECT_FLOAT_EQ(player->borrow(5000), 5000);
    EXPECT_FLOAT_EQ(player->get_cash(), 205000);
}

TEST_F(GroupTest, LoansFollowTheCreditLimit) {
    player->add_balance_entry(BALANCE_CASH, 10000 - player->get_balance(BALANCE_CASH), false);
    EXPECT_FLOAT_EQ(player->get_credit_limit(), 5000);
    EXPECT_FLOAT_EQ(player->borrow(8000), 5000);  // cut to the limit
    EXPECT_FLOAT_EQ(player->get_credit_limit(), 0);
    EXPECT_FLOAT_EQ(player->get_loan(), 5000);
    EXPECT_FLOAT_EQ(player->loan_history[FINANCE_CURRENT], 5000);
    EXPECT_FLOAT_EQ(player->borrow(0), 0);
    EXPECT_FLOAT_EQ(player->borrow(-10), 0);

    // A limit below 0 lends nothing instead of repaying without the cash test.
    player->add_balance_entry(BALANCE_CASH, -12000, false);
    ASSERT_LT(player->get_credit_limit(), 0);
    const float cash = player->get_cash();
    EXPECT_FLOAT_EQ(player->borrow(1000), 0);
    EXPECT_FLOAT_EQ(player->get_cash(), cash);
    EXPECT_FLOAT_EQ(player->get_loan(), 5000);
}

TEST_F(GroupTest, RepayingTakesTheSmallerOfCashAndLoan) {
    struct Case {
        float loan, cash, asked, repaid;
    };
    const Case cases[] = {{500, 300, 800, 300}, {500, 900, 800, 500}, {500, 0, 100, 0}, {500, 300, 0, 0}};
    for (const Case& c : cases) {
        GroupBase* g = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "G", "", kColour));
        g->balance[BALANCE_LOANS] = c.loan;
        g->cash = c.cash;
        EXPECT_FLOAT_EQ(g->repay(c.asked), c.repaid) << c.loan << " " << c.cash << " " << c.asked;
        EXPECT_FLOAT_EQ(g->get_loan(), c.loan - c.repaid);
        EXPECT_FLOAT_EQ(g->get_cash(), c.cash - c.repaid);
        group_array.del(g->id);
    }
}

TEST_F(GroupTest, InterestIsBookedOncePerDayChange) {
    economy_index.rate = 5;
    player->balance[BALANCE_LOANS] = 12000;
    player->next_day(3);
    EXPECT_FLOAT_EQ(player->get_month_figure(FINANCE_LICENCES_INTEREST), 50);
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash - 50);
}

// A rate that is no number (a damaged save, a damaged table) must not turn
// the cash into one at the next day change: it books nothing.
TEST_F(GroupTest, ARateThatIsNoNumberBooksNoInterest) {
    player->balance[BALANCE_LOANS] = 12000;
    for (float rate : {NAN, -NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(rate);
        economy_index.rate = rate;
        EXPECT_EQ(player->get_interest(), 0.0f);
        player->next_day(1);
        EXPECT_EQ(player->get_month_figure(FINANCE_LICENCES_INTEREST), 0.0f);
        EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash);
    }
}

TEST_F(GroupTest, SkippedDaysRebookTheRepeatTable) {
    player->add_expense(4, 10, true);
    player->add_balance_entry(BALANCE_FIXED_ASSETS, 2, true);
    player->next_day(4);
    EXPECT_FLOAT_EQ(player->get_month_figure(4), 40);
    EXPECT_FLOAT_EQ(player->get_balance(BALANCE_FIXED_ASSETS), 8);
    player->next_day(4);  // the tables were emptied
    EXPECT_FLOAT_EQ(player->get_month_figure(4), 40);
}

TEST_F(GroupTest, CompaniesStartWithTheirCashNamesAndKinds) {
    EXPECT_FLOAT_EQ(player->get_cash(), kSandboxCash);
    EXPECT_FLOAT_EQ(computer->get_cash(), kComputerCash);
    EXPECT_FLOAT_EQ(player->deftc_figure, kDeftc);
    EXPECT_FLOAT_EQ(computer->deftc_figure, kDeftc);
    EXPECT_NE(player->as_group(), nullptr);
    EXPECT_EQ(player->as_group_ai(), nullptr);
    EXPECT_NE(computer->as_group_ai(), nullptr);
    EXPECT_EQ(computer->as_group(), nullptr);
    EXPECT_EQ(player->id, 1);
    EXPECT_EQ(computer->id, 2);
    EXPECT_EQ(group_array.player(), player->as_group());

    // A 64-character name keeps its first 30; the short text its first 16.
    const char* long_name = "Abcdefghijklmnopqrstuvwxyz0123456789Abcdefghijklmnopqrstuvwxyz01";
    GroupBase* g = group_array.get(group_array.add(GROUP_CLASS_PLAYER, long_name, long_name, kColour));
    EXPECT_EQ(std::strlen(g->name), size_t(GROUP_NAME_LEN));
    EXPECT_EQ(std::strncmp(g->name, long_name, GROUP_NAME_LEN), 0);
    EXPECT_EQ(std::strlen(g->short_text), size_t(GROUP_SHORT_TEXT_LEN));
    EXPECT_LE(std::strlen(g->display_name), size_t(GROUP_DISPLAY_NAME_LEN));
}

TEST_F(GroupTest, OnlyClassesOneAndThreeMakeCompanies) {
    for (i32 code : {0, 2, 4, 255}) {
        EXPECT_EQ(GroupArray::create(code), nullptr) << code;
        EXPECT_EQ(group_array.add(code, "X", "", kColour), 0) << code;
    }
    EXPECT_EQ(group_array.count(), 2);
    EXPECT_EQ(group_array.get(0), nullptr);
    EXPECT_EQ(group_array.get(3), nullptr);
}

TEST_F(GroupTest, ListsKeepOneEntryPerIdAndSupplyEntriesMatchBothKeys) {
    player->add_supplier(7);
    player->add_supplier(7);
    EXPECT_EQ(player->suppliers.count, 1);
    EXPECT_TRUE(player->has_supplier(7));
    EXPECT_EQ(player->get_supplier_id(1), 7);
    EXPECT_EQ(player->get_supplier_id(2), 0);

    player->add_supply_entry(1, 4, 1);
    player->add_supply_entry(2, 4, 1);
    player->add_supply_entry(1, 4, 1);
    EXPECT_EQ(player->supply_entries.count, 2);
    EXPECT_EQ(player->find_supply_entry(2, 4), 2);
    EXPECT_EQ(player->find_supply_entry(2, 5), 0);
    EXPECT_EQ(player->find_supply_entry(3, 4), 0);
    player->remove_supply_entry(1);
    EXPECT_EQ(player->find_supply_entry(2, 4), 1);
    EXPECT_EQ(player->get_supply_entry(5), nullptr);
}

}  // namespace
