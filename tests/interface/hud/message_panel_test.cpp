// The message panel: the day's rows newest first with their 12-hour times,
// three rows and a slider for more, a month back and forth within the
// month's length, the detail page turning a message read at the next frame,
// a message arriving while the panel is open, and messages of restaurants
// that are gone or run by a computer company left out.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/date_info.h"
#include "engine/device/display_mode.h"
#include "engine/texts/text_tables.h"
#include "game/state/event_registry.h"
#include "game/state/messages.h"
#include "game/state/panel_hooks.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/message_panel.h"
#include "interface/panel_set.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/txr_writer.h"

namespace {

// The panel, the message array, the message tick and the clocks are globals. SetUp empties or sets
// them and TearDown clears them again, so that no message or panel state passes from one test to
// the next.
class MessagePanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(message_panel_res, "MESSAGIN"));
        // The sample tables must be written into the test's folder first, because the load on the
        // next line reads one of them back.
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_basic.load("RESOURCE\\T_BASIC.TXR");
        // Time now moves only when a test advances it, which lets a test decide when the next
        // frame comes.
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        // The panel hangs from the right and bottom edges of the screen, so the click positions
        // and row heights in the tests are counted from 1024 and 768.
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        message_array.clear();
        message_tick = MessageTick{};
        panel().init();
        firm = add_firm(kPlayer);
        city_view.city_index = city_id;
        // The panel lists the messages of the selected restaurant, so the firm must exist and be
        // selected before a test opens it.
        city_view.selected_occupier = firm->id;
        game_clock.day = date_info.julian_date(2004, 3, 31);
    }
    void TearDown() override {
        panel().visible = 0;
        // The panel is released before the pictures and texts it draws with.
        panel().deinit();
        message_array.clear();
        message_tick = MessageTick{};
        plat::use_virtual_clock(false);
        message_panel_res.free();
        text_basic.deinit();
        city_view.city_index = 0;
        FirmFixture::TearDown();
    }
    static MessagePanel& panel() { return message_panel; }
    // A message to `to` posted on `day` at `minute`.
    static i32 post(Firm* to, i32 day, i32 minute, const char* text = "Table 4 wants the chef") {
        // A message takes its day and minute from the game clock, so both are set first. They stay
        // changed afterwards: a test that posts on an earlier day must move the clock forward
        // again, as open_on does.
        game_clock.day = day;
        game_clock.minute = float(minute);
        return to->add_message(1, text);
    }
    static void draw() {
        // One frame is three passes, numbered as single bits: 1, 2 and 4, with no pass 3.
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
    }
    void open_on(i32 day) {
        // The day is set before open(), which starts the list on today. The draw that follows
        // gives the rows and buttons the state the tests read.
        game_clock.day = day;
        panel().open();
        draw();
    }
    static std::string row_time(i32 k) {
        char text[kTimeTextSize];
        // A row holds only a message's id, so the minute is looked up in the message array.
        MessagePanel::time_text(text, sizeof text, message_array.get(panel().rows[k].message_id)->posted_minute);
        return text;
    }
    static i32 day(i32 y, i32 m, i32 d) { return date_info.julian_date(y, m, d); }
    Firm* firm = nullptr;
};

TEST_F(MessagePanelTest, RowsAreNewestFirstWithTwelveHourTimes) {
    const i32 today = day(2004, 3, 31);
    // Minutes since midnight: 30 gives 00:30AM, 735 gives 12:15PM and 785 gives 01:05PM. The hour
    // after midnight is written 00, while the hour after noon is 12.
    const i32 first = post(firm, today, 30), noon = post(firm, today, 12 * 60 + 15),
              later = post(firm, today, 13 * 60 + 5);
    post(firm, day(2004, 3, 30), 20 * 60);  // another day: not on the list
    open_on(today);
    ASSERT_EQ(panel().row_count, 3);
    const struct {
        i32 id;
        const char* time;
    } rows[] = {{later, "01:05PM"}, {noon, "12:15PM"}, {first, "00:30AM"}};
    for (i32 k = 0; k < 3; ++k) {
        EXPECT_EQ(panel().rows[k].message_id, rows[k].id) << k;
        EXPECT_EQ(row_time(k), rows[k].time) << k;
    }
    // Three messages of the 31st and one of the 30th: the list and the unread count keep to the
    // day, the detail page does not.
    EXPECT_EQ(panel().entry_count, 4) << "the detail page steps through every day's messages";
    EXPECT_EQ(panel().unread_count, 3) << "the header counts the list day's unread messages";
}

TEST_F(MessagePanelTest, SameMinuteMessagesFollowTheirPostingStamps) {
    const i32 today = day(2004, 3, 31);
    const i32 a = post(firm, today, 600);
    plat::advance_virtual_clock(5);
    sys.game_time_ms += 5;
    const i32 b = post(firm, today, 600);
    // The stamps are turned round against the posting order. Sorting by id or by order of posting
    // would put b first, so only a sort by stamp passes.
    message_array.get(a)->posted_ms = 900;
    message_array.get(b)->posted_ms = 100;
    open_on(today);
    ASSERT_EQ(panel().row_count, 2);
    EXPECT_EQ(panel().rows[0].message_id, a) << "the later stamp first, whatever the ids";
}

TEST_F(MessagePanelTest, FiveMessagesShowThreeRowsAndTheSliderScrollsToTheRest) {
    const i32 today = day(2004, 3, 31);
    for (i32 k = 0; k < 5; ++k) post(firm, today, 600 + k);
    open_on(today);
    ASSERT_EQ(panel().row_count, 5);
    // Five rows less the three that fit leave two steps, so the slider runs from 0 to 2.
    EXPECT_EQ(panel().list_slider.last_value(), 2);
    // One digit for each row, 1 when its button is visible. All five rows exist at any slider
    // position; scrolling only changes which are shown.
    auto shown = [] {
        std::string s;
        for (i32 k = 0; k < panel().row_count; ++k) s += panel().rows[k].button.visible ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "11100");
    // The new value reaches the rows at the next draw, which then shows rows 2 to 4.
    panel().list_slider.set_value(2);
    draw();
    EXPECT_EQ(shown(), "00111");
    // A row is placed by its slot on the screen and not by its index: row 4 is in the third slot,
    // two row heights below the first slot's top at 768 - 187 = 581.
    EXPECT_EQ(panel().rows[4].button.draw_rect[1], 768 - 187 + 2 * MessagePanel::kRowHeight) << "the last row lowest";
}

TEST_F(MessagePanelTest, AMonthBackFromTheThirtyFirstLandsInFebruaryAndLaterStopsAtToday) {
    // Posting moves the game clock to 10 January; open_on brings it back to 31 March, which is
    // then today for the later button.
    post(firm, day(2004, 1, 10), 600);
    open_on(day(2004, 3, 31));
    EXPECT_FALSE(panel().can_go_later()) << "today's list has no later day";
    EXPECT_TRUE(panel().can_go_earlier());
    WidgetInput input;
    // The size is set again once the input helper exists, because the press below is counted from
    // these edges.
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    // Two pixels inside the month-back button's corner: x is 786 and y is 518.
    input.press(0, 1024 - 240 + 2, 768 - 252 + 2);
    ASSERT_TRUE(panel().detect(0));
    const i32 shown = panel().list_day;
    EXPECT_EQ(date_info.get_date_part(shown, 'M'), 2);
    // February has no 31st, so the day must be cut to the month's end and not run over into March.
    // In 2004 that end is the 29th; the check accepts 28 as well.
    EXPECT_GE(date_info.get_date_part(shown, 'D'), 28);
    EXPECT_LE(date_info.get_date_part(shown, 'D'), 29);
    EXPECT_TRUE(panel().can_go_later());
}

TEST_F(MessagePanelTest, AClickedRowOpensItsDetailAndTurnsReadAtTheNextFrame) {
    const i32 today = day(2004, 3, 31);
    post(firm, today, 600);
    // Posted second but with the earlier minute, so it belongs in the second row; a list in
    // posting order would open the wrong message.
    const i32 older = post(firm, today, 500);
    open_on(today);
    ASSERT_EQ(panel().row_count, 2);
    WidgetInput input;
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    // The second row: the older message.
    input.press(0, 1024 - 315 + 10, 768 - 187 + MessagePanel::kRowHeight + 10);
    // The press lies ten pixels into the second row, at x 719 and one row height below y 591.
    // detect both reports that it was used and turns the page.
    ASSERT_TRUE(panel().detect(0));
    EXPECT_EQ(panel().page, MessagePanel::DETAIL_PAGE);
    draw();
    ASSERT_NE(panel().current_message(), nullptr);
    EXPECT_EQ(panel().current_message()->id, older);
    EXPECT_EQ(panel().current_message()->state, 0) << "not read while first shown";
    // The virtual clock stands still by itself, so this makes the next draw a later frame than the
    // one that first showed the message.
    plat::advance_virtual_clock(20);
    draw();
    EXPECT_EQ(message_array.get(older)->state, 1) << "read (green) at the next frame";
    // Two messages were unread and one has been opened; the count must drop by that one only.
    EXPECT_EQ(panel().unread_count, 1);
}

TEST_F(MessagePanelTest, AMessagePostedWhileOpenIsListedAtOnce) {
    const i32 today = day(2004, 3, 31);
    ASSERT_EQ(panel_hooks, &interface_panels) << "the program's panels hear of new messages";
    const i32 gone = post(firm, today, 600);
    open_on(today);
    ASSERT_EQ(panel().row_count, 1);
    // One message leaves and another arrives in the same tick: the count
    // is the same, the list is not.
    message_array.get(gone)->state = 2;
    // State 2 marks a message as finished, next to 0 for unread and 1 for read. expire() then
    // takes it out of its restaurant's list.
    message_tick.expire();
    EXPECT_EQ(firm->message_count(), 0) << "an expired message leaves its restaurant's list";
    const i32 fresh = post(firm, today, 700);
    // Only a draw, with no second open(): the open panel must rebuild its rows itself. Comparing
    // counts would miss the change, since there was one message before and there is one now.
    draw();
    ASSERT_EQ(panel().row_count, 1);
    EXPECT_EQ(panel().rows[0].message_id, fresh);
}

TEST_F(MessagePanelTest, MessagesOfGoneOrComputerRunRestaurantsAreNotListed) {
    const i32 today = day(2004, 3, 31);
    Firm* rival = add_firm(kComputer, 1, 1, 3000, 3000);
    post(rival, today, 600);
    const i32 mine = post(firm, today, 610);
    // A record left behind by a restaurant that no longer exists.
    message_array.add(1, "Old news", u16(occupier_array.count() + 5));
    // The stray record names an occupier number past the end of the array, so building the list
    // has to cope with a number that leads to no restaurant.
    open_on(today);
    ASSERT_EQ(panel().row_count, 1);
    EXPECT_EQ(panel().rows[0].message_id, mine);
    city_view.selected_occupier = rival->id;
    // The selection was changed directly, so the lists are marked as not built and the next draw
    // makes them again for the rival.
    panel().lists_built = 0;
    draw();
    // The rival does have a message for this day, so the empty list comes from its owner and not
    // from a lack of messages.
    EXPECT_EQ(panel().row_count, 0) << "a computer company's restaurant has no mailbox";
}

TEST_F(MessagePanelTest, TheNewEventButtonOpensAMessagesDetailAndReadingItClearsTheEvent) {
    const i32 today = day(2004, 3, 31);
    // The fixture does not set up the event registry, so this test starts it and releases it at
    // the end.
    event_registry.init();
    const i32 id = post(firm, today, 600);
    // An event is known by its type together with the message's id, narrowed to 16 bits. The
    // search at the end uses the same pair and gets 0 when there is none.
    EventRecord* event = event_registry.add(i16(id), EVENT_TYPE_MESSAGE);
    ASSERT_NE(event, nullptr);
    game_clock.day = today;
    // Opens the panel directly on the detail page, without going through the list.
    bot_menu_bar.jump_to_event(event);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(panel().page, MessagePanel::DETAIL_PAGE);
    draw();
    plat::advance_virtual_clock(20);
    draw();
    EXPECT_EQ(message_array.get(id)->state, 1);
    EXPECT_EQ(event_registry.find(i16(id), EVENT_TYPE_MESSAGE), 0) << "a read message is no longer an event";
    event_registry.deinit();
}

TEST_F(MessagePanelTest, NoMessagesDrawNoRowsAndNoStepping) {
    open_on(day(2004, 3, 31));
    EXPECT_EQ(panel().row_count, 0);
    // The page is forced because there is no row to click. With no entries the detail page must
    // draw with a null message and offer neither step button.
    panel().page = MessagePanel::DETAIL_PAGE;
    draw();
    EXPECT_EQ(panel().current_message(), nullptr);
    EXPECT_FALSE(panel().next_button.drawn || panel().prev_button.drawn);
}

}  // namespace
