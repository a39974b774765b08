/*
 * Tests the help system in three parts: reading the help file into a table of entries, choosing
 * the element under the mouse and timing how long it rests there, and placing the boxes. In a
 * frame, elements register first and disp then runs its passes. The text pass comes last because
 * it clears the registration, so elements have to register again for the next frame. The timing
 * tests run on a virtual clock, and the mouse and the help setting are globals that the fixture
 * saves and restores.
 */
#include "engine/app/help_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/help_writer.h"

namespace {

// Each test gets a fresh help system, the virtual clock and its own mouse and
// context-help setting, all put back afterwards.
class HelpSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_x = input_device.x;
        saved_y = input_device.y;
        saved_left = input_device.left;
        saved_right = input_device.right;
        saved_setting = game_config.context_help;
        plat::use_virtual_clock(true);
        // The timing tables start at this same time, so their first step is the moment the rest
        // timer starts.
        plat::set_virtual_time(1000);
        game_config.context_help = 2;
        mouse(0, 0);
        input_device.left = input_device.right = 0;
    }
    void TearDown() override {
        help.release();
        plat::use_virtual_clock(false);
        input_device.x = saved_x;
        input_device.y = saved_y;
        input_device.left = saved_left;
        input_device.right = saved_right;
        game_config.context_help = saved_setting;
    }

    static void mouse(i32 x, i32 y) {
        input_device.x = x;
        input_device.y = y;
    }

    // Writes the bytes as RESOURCE/HELP.RES and loads them.
    void load_bytes(const std::string& bytes) {
        dir.write("RESOURCE/HELP.RES", bytes);
        // The loader looks for the file under RESOURCE in the current folder, so the folder is
        // changed for the length of the call only.
        ScopedCwd cwd(dir.path());
        help.load("HELP.RES");
    }

    std::string text_of(const char* code) {
        HelpEntry* e = help.find(code);
        // Entries hold an offset and not a pointer, so the text has to be fetched through the help
        // system that owns the buffer.
        return e ? help.entry_text(e) : "<none>";
    }

    TempDir dir;
    HelpSystem help;
    i32 saved_x = 0, saved_y = 0, saved_left = 0, saved_right = 0;
    u8 saved_setting = 0;
};

// Writes a file with the generator and reads it back. Entries without a code stand at both ends,
// so the coded ones fill positions 1 to 5, and coded_end is 6 because it is one past the last.
// Texts with line breaks, accented single bytes and no content must come back unchanged.
TEST_F(HelpSystemTest, ReadsWhatTheWriterWrites) {
    std::string long_text;
    for (int i = 0; i < 30; ++i) long_text += "word" + std::to_string(i) + (i < 29 ? " " : "");
    const std::vector<datagen::HelpEntrySpec> specs = {
        {"", "No code first", "Shown only by position."},
        {"Revenue", "Revenue", "Money taken this month."},
        {"okD", "OK", "First line\nSecond line\n"},
        {"Long", "Long text", long_text},
        {"Empty", "Nothing to say", ""},
        {"Caf\xE9", "Caf\xE9 cr\xE8me", "Na\xEFve \xE0 la carte, 50% off: yes!"},
        {"", "No code last", "Also plain."},
    };
    std::string bytes = datagen::help_image(specs);
    load_bytes(bytes);

    EXPECT_EQ(help.loaded, 1);
    EXPECT_EQ(help.entry_count, 7);
    EXPECT_EQ(help.first_coded, 1);
    EXPECT_EQ(help.coded_end, 6);
    EXPECT_GE(help.texts_size, bytes.size());
    u32 offset = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const HelpEntry& e = help.entries[i];
        SCOPED_TRACE(specs[i].title);
        EXPECT_EQ(std::string(e.code), specs[i].code);
        EXPECT_EQ(std::string(e.title), specs[i].title);
        EXPECT_EQ(std::string(help.entry_text(&e)), specs[i].text);
        // Texts lie back to back, each with its terminator.
        EXPECT_EQ(u32(e.text_offset), offset);
        // The length includes the terminator. The first text has 23 characters, so its length is
        // 24 and the second text starts at offset 24.
        EXPECT_EQ(size_t(e.text_length), specs[i].text.size() + 1);
        offset += e.text_length;
    }
    EXPECT_EQ(help.find("Revenue"), &help.entries[1]);
    EXPECT_EQ(help.find("okD"), &help.entries[2]);
    // A code must match in full and in the same case. A null or empty code finds nothing, even
    // though entries with an empty code exist.
    EXPECT_EQ(help.find("OKD"), nullptr);
    EXPECT_EQ(help.find("Rev"), nullptr);
    EXPECT_EQ(help.find(""), nullptr);
    EXPECT_EQ(help.find(nullptr), nullptr);

    // A second load keeps what is loaded; release frees it.
    HelpEntry* table = help.entries;
    dir.write("RESOURCE/HELP.RES", datagen::help_image({{"Other", "Other", "x"}}));
    {
        ScopedCwd cwd(dir.path());
        help.load("HELP.RES");
    }
    // The unchanged table pointer shows that the second call neither freed nor replaced the
    // entries.
    EXPECT_EQ(help.entries, table);
    EXPECT_EQ(help.entry_count, 7);
    help.release();
    EXPECT_EQ(help.loaded, 0);
    EXPECT_EQ(help.entries, nullptr);
    EXPECT_EQ(help.texts, nullptr);
    EXPECT_EQ(help.find("Revenue"), nullptr);
}

// Made by hand, so the reader's rules are checked apart from the writer.
TEST_F(HelpSystemTest, HandMadeFile) {
    // Each entry is a code line, a title line and a text that ends at "~". Only the first word of
    // the code line counts, and it is cut to 8 characters, so "LONGCODE99 more words" becomes
    // LONGCODE. Runs of blanks and line ends become one space, while the byte 0x0b becomes a line
    // break. Blank lines between entries are skipped, and 0x1a ends the file.
    load_bytes(
        "1ABC\r\n"
        "Digit   code\r\n"
        "never    found  here~ the rest of this line is skipped\r\n"
        "\r\n"
        "LONGCODE99 more words\r\n"
        "T\r\n"
        "line\x0b"
        "break and\r\n"
        "wrapped~\r\n"
        "Zed\r\n"
        "Last coded\r\n"
        "~\r\n"
        "0\r\n"
        "Plain\r\n"
        "text~\r\n"
        "\x1a"
        "After\r\nthe end\r\nnot read~\r\n");
    ASSERT_EQ(help.entry_count, 4);
    EXPECT_STREQ(help.entries[0].code, "");
    EXPECT_STREQ(help.entries[0].title, "Digit code");
    EXPECT_STREQ(help.entry_text(&help.entries[0]), "never found here");
    EXPECT_STREQ(help.entries[1].code, "LONGCODE");
    EXPECT_STREQ(help.entry_text(&help.entries[1]), "line\nbreak and wrapped");
    EXPECT_STREQ(help.entries[2].code, "Zed");
    EXPECT_STREQ(help.entry_text(&help.entries[2]), "");
    EXPECT_STREQ(help.entries[3].code, "");
    EXPECT_STREQ(help.entries[3].title, "Plain");
    // The coded range is half open: entries 1 and 2 have codes, so it runs from 1 to 3.
    EXPECT_EQ(help.first_coded, 1);
    EXPECT_EQ(help.coded_end, 3);
    // A code line starting with a digit gives an entry no code can reach.
    EXPECT_EQ(help.find("1ABC"), nullptr);
    EXPECT_EQ(help.find("LONGCODE"), &help.entries[1]);
    EXPECT_EQ(help.find("After"), nullptr);
}

TEST_F(HelpSystemTest, FileWithoutCodes) {
    load_bytes(datagen::help_image({{"", "One", "a"}, {"", "Two", "b"}}));
    EXPECT_EQ(help.entry_count, 2);
    // Equal bounds make an empty range, so a search has nothing to look at.
    EXPECT_EQ(help.first_coded, 0);
    EXPECT_EQ(help.coded_end, 0);
}

TEST_F(HelpSystemTest, EmptyFile) {
    load_bytes("");
    // An empty file still counts as loaded, and a search in the empty table must answer null.
    EXPECT_EQ(help.loaded, 1);
    EXPECT_EQ(help.entry_count, 0);
    EXPECT_EQ(help.find("A"), nullptr);
}

// The table holds 600 entries; the rest of the file is not read.
TEST_F(HelpSystemTest, StopsAtSixHundredEntries) {
    std::vector<datagen::HelpEntrySpec> specs;
    // One entry more than fits, each named by its number. E599 takes the last place and E600 must
    // be left out without harming the rest.
    for (int i = 0; i < 601; ++i) specs.push_back({"E" + std::to_string(i), "Entry", "Text " + std::to_string(i)});
    load_bytes(datagen::help_image(specs));
    EXPECT_EQ(help.entry_count, 600);
    EXPECT_EQ(help.coded_end, 600);
    EXPECT_EQ(text_of("E599"), "Text 599");
    EXPECT_EQ(text_of("E600"), "<none>");
}

TEST_F(HelpSystemTest, MissingFileIsFatal) {
    // Earlier tests in this binary leave the network service thread running;
    // a forked child would see its memory as leaked, so the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(help.load("NOHELP.RES"), ::testing::ExitedWithCode(254), "NOHELP.RES");
}

TEST_F(HelpSystemTest, Registrations) {
    mouse(50, 60);
    EXPECT_EQ(help.set_help(100, 100, 200, 200, "Outside"), 0);
    EXPECT_STREQ(help.code, "");

    EXPECT_NE(help.set_help(0, 0, 100, 100, "Under"), 0);
    EXPECT_STREQ(help.code, "Under");
    // The anchor is the centre of the registered area, (0 + 100) / 2, and not the mouse position
    // of 50, 60.
    EXPECT_EQ(help.anchor_x, 50);
    EXPECT_EQ(help.anchor_y, 50);
    // The third point is stored as -1, -1 when the element is a rectangle.
    const i16 rect[6] = {0, 0, 100, 100, -1, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(help.area[i], rect[i]) << i;

    // Overlapping elements: the later registration wins; a miss changes nothing.
    EXPECT_NE(help.set_help(40, 40, 60, 70, "LongerThan8"), 0);
    // The stored code is cut to 8 characters, the same limit that the file reader uses.
    EXPECT_STREQ(help.code, "LongerTh");
    EXPECT_EQ(help.set_help(300, 300, 400, 400, "Far"), 0);
    EXPECT_STREQ(help.code, "LongerTh");

    // Triangle (0,0), (100,0), (0,100): (50, 60) lies outside it, though inside its box.
    EXPECT_EQ(help.set_help(0, 0, 100, 0, "Tri", 0, 100), 0);
    // Now 20 + 20 = 40 lies under the slanted edge where x + y = 100, while the earlier point gave
    // 50 + 60 = 110.
    mouse(20, 20);
    EXPECT_NE(help.set_help(0, 0, 100, 0, "Tri", 0, 100), 0);
    EXPECT_STREQ(help.code, "Tri");
    EXPECT_EQ(help.area[4], 0);
    EXPECT_EQ(help.area[5], 100);
    // For a triangle the anchor is the centre of the box around it, here 0 to 100 both ways.
    EXPECT_EQ(help.anchor_x, 50);
    EXPECT_EQ(help.anchor_y, 50);

    // Both texts are longer than their buffers hold: the title is cut from 90 to 80 characters and
    // the text from 450 to 400.
    std::string title(90, 'T'), text(450, 'x');
    EXPECT_EQ(help.set_custom_help(0, 0, 40, 40, title.c_str(), text.c_str()), 1);
    // A custom registration empties the code, so a file entry registered earlier does not compete
    // with it.
    EXPECT_STREQ(help.code, "");
    EXPECT_EQ(std::string(help.custom_title), title.substr(0, 80));
    EXPECT_EQ(std::string(help.custom_text), text.substr(0, 400));
    EXPECT_EQ(help.set_custom_help(0, 0, 40, 40, "Just a title", nullptr), 1);
    EXPECT_STREQ(help.custom_title, "Just a title");
    // A null text is stored as an empty one and does not leave the text of the call before.
    EXPECT_STREQ(help.custom_text, "");
    // The mouse is still at 20, 20, outside this area, so the title registered before must stay.
    EXPECT_EQ(help.set_custom_help(30, 30, 40, 40, "Missed", "x"), 0);
    EXPECT_STREQ(help.custom_title, "Just a title");
}

// One frame per step: the mouse moves (and maybe presses), the element under
// it registers, and the text pass draws and clears.
struct HoverStep {
    u32 time;
    i32 x, y;
    i32 left, right;
    // The expected answer of the text pass and the box level after it: 0 for nothing, 1 for the
    // title, 2 for title and text.
    i32 shown;
    i16 level;
};

void run_steps(HelpSystem& help, const std::vector<HoverStep>& steps, bool register_elements) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const HoverStep& s = steps[i];
        // Time and mouse are set before anything registers, because the registration tests the
        // mouse position and disp reads the clock.
        plat::set_virtual_time(s.time);
        input_device.x = s.x;
        input_device.y = s.y;
        input_device.left = s.left;
        input_device.right = s.right;
        // The two areas lie side by side, so at most one of them takes the registration. It is
        // repeated in each step because the text pass clears it.
        if (register_elements) {
            help.set_custom_help(0, 0, 99, 99, "Left box", "Left text");
            help.set_custom_help(100, 0, 199, 99, "Right box", "Right text");
        }
        EXPECT_EQ(help.disp(HelpSystem::PASS_TEXT), s.shown) << "step " << i;
        EXPECT_EQ(help.level, s.level) << "step " << i;
    }
}

// Each threshold is tested on both sides: 199 ms of rest shows nothing and 200 ms the title, 799
// ms still the title and 800 ms the text. The press at 1900 restarts the timer, so the title is
// back at 2100. The move to the other element at 2300 restarts it again, which gives the title at
// 2500 and the text at 3100.
TEST_F(HelpSystemTest, RestTimer) {
    // Context help 2: title at 200 ms, text at 800 ms of rest.
    run_steps(help,
              {
                  {1000, 10, 10, 0, 0, 0, 0},
                  {1199, 10, 10, 0, 0, 0, 0},
                  {1200, 10, 10, 0, 0, 1, 1},
                  {1799, 20, 30, 0, 0, 1, 1},  // moving inside one element keeps the timer
                  {1800, 50, 50, 0, 0, 1, 2},
                  {1900, 50, 50, 1, 0, 0, 0},  // a press restarts it
                  {2000, 50, 50, 0, 0, 0, 0},
                  {2100, 50, 50, 0, 0, 1, 1},
                  {2200, 50, 50, 0, 2, 0, 0},   // so does the right button
                  {2300, 150, 50, 0, 0, 0, 0},  // another element
                  {2499, 150, 50, 0, 0, 0, 0},
                  {2500, 150, 50, 0, 0, 1, 1},
                  {3100, 150, 50, 0, 0, 1, 2},
              },
              true);
}

// At setting 1 the level stays at 1 however long the mouse rests, here 4000 ms.
TEST_F(HelpSystemTest, RestTimerWithTitlesOnly) {
    game_config.context_help = 1;
    run_steps(help,
              {
                  {1000, 10, 10, 0, 0, 0, 0},
                  {1200, 10, 10, 0, 0, 1, 1},
                  {5000, 10, 10, 0, 0, 1, 1},
              },
              true);
}

// At setting 0 four seconds of rest bring up nothing.
TEST_F(HelpSystemTest, RestTimerOff) {
    game_config.context_help = 0;
    run_steps(help,
              {
                  {1000, 10, 10, 0, 0, 0, 0},
                  {5000, 10, 10, 0, 0, 0, 0},
              },
              true);
}

// A move of one pixel at 1200 starts the timer anew, so 1399 is one millisecond short and 1400 is
// enough. The pressed button does not restart it here, unlike over an element.
TEST_F(HelpSystemTest, RestTimerWhereNothingIsRegistered) {
    // Only the mouse position counts there: moving restarts the timer.
    run_steps(help,
              {
                  {1000, 300, 300, 0, 0, 0, 0},
                  {1150, 300, 300, 0, 0, 0, 0},
                  {1200, 301, 300, 0, 0, 0, 0},
                  {1399, 301, 300, 1, 0, 0, 0},
                  {1400, 301, 300, 1, 0, 1, 1},
              },
              false);
}

// The passes are bits: 1 for pictures, 2 for lines and 4 for text. The registration must live
// through passes 1 and 2, so that the later passes of the frame see the same element, and it goes
// only when bit 4 is set.
TEST_F(HelpSystemTest, DisplayClearsOnTheTextPass) {
    load_bytes(datagen::help_image({{"Profit", "Profit", "Revenue minus costs."}}));
    mouse(10, 10);
    auto register_profit = [&] { help.set_help(0, 0, 99, 99, "Profit"); };

    register_profit();
    EXPECT_EQ(help.disp(2), 0);  // the timer starts
    EXPECT_STREQ(help.code, "Profit");
    EXPECT_EQ(help.disp(4), 0);
    EXPECT_STREQ(help.code, "");

    // After 300 ms of rest the title is due, so the passes now report a drawn box.
    plat::set_virtual_time(1300);
    register_profit();
    EXPECT_EQ(help.disp(1), 0);  // pictures only: nothing of the box
    EXPECT_EQ(help.disp(2), 1);
    EXPECT_STREQ(help.code, "Profit");
    EXPECT_EQ(help.disp(4), 1);
    EXPECT_STREQ(help.code, "");

    // A code without an entry and no custom title: nothing drawn, still cleared.
    help.set_help(0, 0, 99, 99, "Unknown");
    EXPECT_EQ(help.disp(2), 0);
    // The text pass answers 1 once the rest time is reached, even with nothing to show, while the
    // lines pass before it answers 0.
    EXPECT_EQ(help.disp(4), 1);
    EXPECT_STREQ(help.code, "");

    // ... but a custom title registered earlier in the frame is shown instead.
    help.set_custom_help(0, 0, 99, 99, "Custom", "");
    help.set_help(0, 0, 99, 99, "Unknown");
    EXPECT_EQ(help.disp(2), 1);
    // Pass 7 contains the text bit, so it draws and also clears the custom title.
    EXPECT_EQ(help.disp(7), 1);
    EXPECT_STREQ(help.custom_title, "");
}

// Lines alone, text alone and all passes together draw a box. Pictures alone, or pictures with
// just one of the others (3 and 5), do not. An empty or null title, setting 0 or level 0 also
// gives no box.
TEST_F(HelpSystemTest, BoxPassAndLevelRules) {
    struct Case {
        i32 pass;
        const char* title;
        u8 setting;
        i16 level;
        i32 result;
    };
    const Case cases[] = {
        {2, "Title", 2, 1, 1}, {4, "Title", 2, 2, 1}, {7, "Title", 2, 1, 1}, {1, "Title", 2, 1, 0},
        {3, "Title", 2, 1, 0}, {5, "Title", 2, 1, 0}, {2, "", 2, 1, 0},      {2, nullptr, 2, 1, 0},
        {2, "Title", 0, 1, 0}, {2, "Title", 2, 0, 0},
    };
    for (const Case& c : cases) {
        game_config.context_help = c.setting;
        help.level = c.level;
        EXPECT_EQ(help.draw_box(10, 10, c.title, "text", c.pass), c.result)
            << "pass " << c.pass << " setting " << int(c.setting) << " level " << c.level;
    }
}

// Boxes start at the mouse row plus the cursor height. At row 378 they need 378 + 32 + 20 + 50 =
// 480 rows and just fit. At 379 they do not, so the title moves to 379 - 20 = 359 and the text to
// 359 - 50 = 309. Sideways, 440 + 200 = 640 still fits, and from 441 the boxes are moved back to
// 440.
TEST(HelpBoxPlacement, Cases) {
    struct Case {
        const char* what;
        // The sizes are those measured before placing. Level 2 widens both boxes to the larger
        // width, while level 1 leaves them as given and uses the title alone for the move to the
        // left: 500 + 120 fits, so x stays at 500.
        i32 mouse_x, mouse_y, level, title_w, title_h, text_w, text_h;
        HelpBoxLayout want;
    };
    // Screen 640 x 480, cursor image 32 pixels high.
    const Case cases[] = {
        {"below the pointer, shared width", 100, 100, 2, 120, 20, 200, 50, {100, 132, 200, 20, 152, 200, 50}},
        {"level 1 keeps the widths", 100, 100, 1, 120, 20, 200, 50, {100, 132, 120, 20, 152, 200, 50}},
        {"text box ends on the last row", 100, 378, 2, 120, 20, 200, 50, {100, 410, 200, 20, 430, 200, 50}},
        {"one row more flips above", 100, 379, 2, 120, 20, 200, 50, {100, 359, 200, 20, 309, 200, 50}},
        {"near the bottom", 100, 470, 1, 120, 20, 200, 50, {100, 450, 120, 20, 400, 200, 50}},
        {"ends on the last column", 440, 100, 2, 120, 20, 200, 50, {440, 132, 200, 20, 152, 200, 50}},
        {"moved left", 441, 100, 2, 120, 20, 200, 50, {440, 132, 200, 20, 152, 200, 50}},
        {"far right", 639, 100, 2, 300, 20, 100, 50, {340, 132, 300, 20, 152, 300, 50}},
        {"level 1 moves by the title", 500, 100, 1, 120, 20, 200, 50, {500, 132, 120, 20, 152, 200, 50}},
        {"bottom right corner", 630, 470, 2, 120, 20, 200, 50, {440, 450, 200, 20, 400, 200, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placement depends only on the values passed in, so it is tested without fonts, a canvas
        // or the fixture.
        HelpBoxLayout got = HelpSystem::place_boxes(
            {c.mouse_x, c.mouse_y, 32, 640, 480, c.level, c.title_w, c.title_h, c.text_w, c.text_h});
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.title_y, c.want.title_y);
        EXPECT_EQ(got.title_width, c.want.title_width);
        EXPECT_EQ(got.title_height, c.want.title_height);
        EXPECT_EQ(got.text_y, c.want.text_y);
        EXPECT_EQ(got.text_width, c.want.text_width);
        EXPECT_EQ(got.text_height, c.want.text_height);
    }
}

}  // namespace
