#pragma once
// The goal table ECOND: each row names one of 26 statistics (the goal's
// kind), a display name, a value format and a range for random targets.
// Goals (EndCond, game.h) name a row; what a row measures and whether a
// goal is reached follow from its kind.
#include "game/res/table_reader.h"

// Kinds of statistic, by number; 0 is a kind name outside the list.
enum EndCondKind : u8 {
    END_COND_GAME_SCORE = 1,
    END_COND_AVERAGE_SATISFACTION = 2,
    END_COND_STAR_STATUS = 3,
    END_COND_AVERAGE_RATING = 4,
    END_COND_FOOD_RATING = 5,
    END_COND_SERVICE_RATING = 6,
    END_COND_ENVIRONMENT_RATING = 7,
    END_COND_MONTHLY_REVENUE = 8,
    END_COND_MONTHLY_PROFIT = 9,
    END_COND_RESTAURANTS = 10,
    END_COND_EMPLOYEES = 11,
    END_COND_SEATS = 12,
    END_COND_SEAT_OCCUPANCY = 13,
    END_COND_PROFIT_MARGIN = 14,
    END_COND_MARKET_SHARE = 15,
    END_COND_AWARDS = 16,
    END_COND_CUSTOMERS = 17,
    END_COND_SPENDING_PER_CUSTOMER = 18,
    END_COND_COURSES_ON_TIME = 19,
    END_COND_PROFIT_PER_CUSTOMER = 20,
    END_COND_COMPLAINTS = 21,
    END_COND_FULLY_SATISFIED = 22,
    END_COND_STAR_CHEF_RANK = 23,
    END_COND_STAR_CHEF_CELEBRITY = 24,
    END_COND_COOKING_COMPETITION = 25,
    END_COND_CUSTOM = 26,
    END_COND_KIND_COUNT = 26,
};

// The month selectors of goal values: entries of the 120-month histories.
constexpr i32 END_COND_THIS_MONTH = 119;
constexpr i32 END_COND_LAST_MONTH = 118;

struct ECondInfo {
    u8 kind;
    u8 number;
    char name[51];
    char value_format[51];
    float target_min;
    float target_max;
};

class ECondRes : public TableRes<ECondInfo> {
public:
    // The row count is kept in a signed byte's range, as goal rows are.
    static constexpr i32 kMaxRows = 127;

    void load();
    void free() { deinit(); }
    static u8 kind_of_name(const char* name);
    // The 1-based row whose display name equals `name`; 0 when none.
    i32 find_by_name(const char* name) const;
    // The kind of a row; 0 for a row outside the table.
    u8 kind_of_row(i32 row) const;
};

extern ECondRes end_cond_res;
