// The tips: which tip comes next in and outside a campaign, one per
// interval, none while a lesson runs, the newest unread one, and tips
// handed out from the tick without allocating.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "game/flow/game.h"
#include "game/tutorial/tips.h"
#include "game/tutorial/tutorial.h"
#include "platform/clock.h"
#include "tests/support/heap_allocations.h"

namespace {

struct TipRow {
    i16 type, min_stage;
    const char* text;
};

class TipsTest : public testing::Test {
protected:
    void SetUp() override {
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        game.world_ready = 1;
        game.scenario_number = 0;
        tips_array.clear();
        tips_array.interval_ms = 1000;
        tips_array.last_ms = 0;
    }
    void TearDown() override {
        tips_array.clear();
        tips_res.deinit();
        tutorial.lesson = 0;
        game.world_ready = 0;
        game.scenario_number = 0;
        plat::use_virtual_clock(false);
    }
    // The tips table held in memory, as the reader leaves it.
    static void set_tips(const std::vector<TipRow>& rows) {
        tips_res.deinit();
        tips_res.tip_count = i16(rows.size());
        tips_res.tips = rows.empty() ? nullptr : static_cast<Tip*>(MEM_ALLOC_ZERO(i32(sizeof(Tip) * rows.size())));
        for (size_t i = 0; i < rows.size(); ++i) {
            Tip& t = tips_res.tips[i];
            t.index = i16(i + 1);
            t.type = rows[i].type;
            t.min_stage = rows[i].min_stage;
            std::strncpy(t.text, rows[i].text, sizeof t.text - 1);
        }
        tips_res.loaded = 1;
    }
    // Runs the step once per interval and lists the tips handed out.
    static std::vector<i16> hand_out(int intervals) {
        for (int i = 0; i < intervals; ++i) {
            plat::advance_virtual_clock(1001);
            tips_array.process();
        }
        std::vector<i16> out;
        for (i32 s = 1; s <= tips_array.slot_count(); ++s)
            if (const TipRecord* r = tips_array.get(s)) out.push_back(r->tip);
        return out;
    }
};

TEST_F(TipsTest, WhichTipsComeInAndOutsideACampaign) {
    set_tips({{1, 0, "Open your restaurant."},
              {2, 0, "Campaign only."},
              {3, 0, "Free games only."},
              {0, 4, "From stage four."},
              {1, 0, ""}});
    struct Case {
        i16 stage;
        std::vector<i16> tips;
    } cases[] = {{0, {1, 3, 4}}, {3, {1, 2}}, {4, {1, 2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        tips_array.clear();
        game.scenario_number = c.stage;
        EXPECT_EQ(hand_out(6), c.tips);
    }
}

TEST_F(TipsTest, OnePerIntervalAndNoneFromAnEmptyTable) {
    set_tips({});
    EXPECT_TRUE(hand_out(3).empty());
    set_tips({{1, 0, "One."}, {1, 0, "Two."}});
    plat::advance_virtual_clock(1001);
    tips_array.process();
    tips_array.process();
    EXPECT_EQ(tips_array.slot_count(), 1) << "a second step in the same interval hands out nothing";
    EXPECT_EQ(hand_out(1), (std::vector<i16>{1, 2}));
    const u32 before = tips_array.last_ms;
    EXPECT_EQ(hand_out(1).size(), 2u) << "all given: only the check time moves";
    EXPECT_GT(tips_array.last_ms, before);
}

TEST_F(TipsTest, ARunningLessonStopsTipsAndTheirInterval) {
    set_tips({{1, 0, "One."}});
    tutorial.lesson = 3;
    const u32 before = tips_array.last_ms;
    EXPECT_TRUE(hand_out(3).empty());
    EXPECT_EQ(tips_array.last_ms, before);
    tutorial.lesson = 0;
    EXPECT_EQ(hand_out(1), (std::vector<i16>{1}));
}

TEST_F(TipsTest, TheNewestUnreadTip) {
    set_tips({{1, 0, "One."}, {1, 0, "Two."}, {1, 0, "Three."}});
    hand_out(3);
    EXPECT_EQ(tips_array.newest_unread(), 3);
    tips_array.get(3)->read = 1;
    EXPECT_EQ(tips_array.newest_unread(), 2);
    tips_array.get(1)->read = tips_array.get(2)->read = 1;
    EXPECT_EQ(tips_array.newest_unread(), 0);
}

// The records and the list's room are made when the game starts: handing
// tips out from the tick allocates nothing, in the next game too, and a
// loaded record beside them is kept with the others when the game clears.
TEST_F(TipsTest, TipsHandedOutAfterTheStartAllocateNothing) {
    set_tips({{1, 0, "One."}, {1, 0, "Two."}, {1, 0, "Three."}});
    for (int game_number = 1; game_number <= 2; ++game_number) {
        SCOPED_TRACE(game_number);
        tips_array.clear();
        tips_array.init();
        tips_array.interval_ms = 1000;
        tips_array.last_ms = 0;
        HeapAllocations heap;
        for (int i = 0; i < 3; ++i) {
            plat::advance_virtual_clock(1001);
            tips_array.process();
        }
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_EQ(hand_out(0), (std::vector<i16>{1, 2, 3}));
    }

    tips_array.clear();
    tips_array.init();
    auto* loaded = static_cast<TipRecord*>(MEM_ALLOC_ZERO(sizeof(TipRecord)));
    loaded->id = 1;
    loaded->tip = 2;
    ASSERT_TRUE(tips_array.add_loaded(loaded, 1));
    EXPECT_EQ(tips_array.add(3), 2);
    EXPECT_EQ(tips_array.get(2)->tip, 3);
    EXPECT_EQ(tips_array.get(2)->read, 0);
    tips_array.clear();  // keeps the loaded record with the others
    EXPECT_EQ(tips_array.slot_count(), 0);
}

}  // namespace
