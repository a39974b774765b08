// The editor's questions answered on the screen: a command run from the
// menu asks through the screen's host, which holds the main loop while the
// keys and clicks fed to the devices arrive one a tick; the city is saved
// under the name typed into the prompt, and Escape leaves everything as it
// was. The chooser scrolls with the wheel and the keys.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/sys_frame_regulator.h"
#include "engine/base/misc.h"
#include "game/editor/editor_question.h"
#include "tests/game/editor/editor_view_fixture.h"

namespace {

// SDL scancodes.
constexpr int kScA = 4, kScEnter = 40, kScEscape = 41, kScBackspace = 42, kScHome = 74, kScPageDown = 78, kScEnd = 77,
              kScDown = 81, kScUp = 82;
constexpr i32 kColumnX = 30, kSubColumnX = 115, kFirstY = 40, kStep = 27;
// "Save city", the sixth item of the "City" column.
constexpr i32 kSaveCityY = kFirstY + 5 * kStep;
// Ticks after which a question nobody answers lets the loop end.
constexpr u32 kGuardTicks = 200;

// Every file of the city folder, by name.
std::vector<std::string> city_files() {
    std::vector<std::string> names;
    if (DIR* dir = opendir("CITY")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// The player's hand: one step of a script (a key pressed, a click) fed
// before each tick of the loop a question holds, as a person answers.
using Step = std::function<void()>;

class DrivenHost : public ScreenEditorHost {
public:
    std::vector<Step> steps;
    size_t next = 0;

private:
    void feed_next() {
        if (next < steps.size()) steps[next++]();
    }
    // The question as the loop sees it, feeding the next step after each
    // tick's input.
    struct Driven : ModalStep {
        DrivenHost* host;
        EditorQuestion* question;
        bool is_open() const override { return question->is_open(); }
        void input() override {
            question->input();
            host->feed_next();
        }
        void draw() override { question->draw(); }
    };
    void wait(EditorQuestion& open_question) override {
        feed_next();
        Driven driven;
        driven.host = this;
        driven.question = &open_question;
        sys.run_modal(driven);
    }
};

class EditorQuestionTest : public EditorCityViewTest {
protected:
    void SetUp() override {
        EditorCityViewTest::SetUp();
        kept = set_editor_host(&host);
        frame_regulator.init(500, 500, 0, plat::time_ms());
        sys.active = 1;
        sys.looping = 1;
        sys.quit = 0;
        sys.close_after_ticks = sys.ticks_run + kGuardTicks;
        key(68, true);  // F11
        key(68, false);
        ASSERT_EQ(sys.developer_mode, 1);
        click(kColumnX, kFirstY);  // "City"
    }
    void TearDown() override {
        sys.looping = 0;
        sys.active = 0;
        sys.quit = 0;
        sys.close_after_ticks = 0;
        set_editor_host(kept);
        EditorCityViewTest::TearDown();
    }

    static Step press(int scancode) {
        return [scancode] {
            plat::feed_key(scancode, true, plat::time_ms());
            plat::feed_key(scancode, false, plat::time_ms());
        };
    }
    static void type(std::vector<Step>& steps, const char* text) {
        for (const char* c = text; *c; ++c) steps.push_back(press(kScA + (*c - 'a')));
    }

    // "Save city" clicked in the menu, answered by the steps.
    void save_city(std::vector<Step> steps) {
        host.steps = std::move(steps);
        host.next = 0;
        click(kSubColumnX, kSaveCityY);
        EXPECT_EQ(host.next, host.steps.size()) << "every step was read";
        EXPECT_FALSE(sys.quit) << "the questions were answered before the guard";
        EXPECT_FALSE(host.question.is_open());
    }

    DrivenHost host;
    EditorHost* kept = nullptr;
};

TEST_F(EditorQuestionTest, SaveCityToANewNameTypedIntoThePrompt) {
    std::vector<Step> steps = {press(kScEnd), press(kScEnter)};  // "(new file)", the chooser's last line
    type(steps, "newtownx");
    steps.push_back(press(kScBackspace));
    steps.push_back(press(kScEnter));
    save_city(steps);
    EXPECT_STREQ(host.status_text, "File CITY\\newtown.MAP saved");
    EXPECT_TRUE(misc.file_exists("CITY\\newtown.MAP"));

    // The chooser now lists it: a click on its row writes over it, asking no name.
    std::vector<std::string> before = city_files();
    std::sort(before.begin(), before.end());
    const auto at = std::find(before.begin(), before.end(), "newtown.MAP");
    ASSERT_NE(at, before.end());
    const i32 row = i32(at - before.begin());
    host.question.open_chooser("", nullptr, 0);  // a chooser's layout, for the row's place
    host.question.cancel();
    const EditorQuestion::Layout l = host.question.layout();
    const i32 x = (l.left + l.right) / 2, y = l.body + row * EditorQuestion::kRowHeight + 5;
    host.status("");
    save_city({[&] {
                   // The menu has taken its click: the pointer moves to the row.
                   input_device.x = x;
                   input_device.y = y;
                   plat::feed_mouse_button(0, true, plat::time_ms());
               },
               [] { plat::feed_mouse_button(0, false, plat::time_ms()); }});
    EXPECT_STREQ(host.status_text, "File CITY\\newtown.MAP saved");
    std::vector<std::string> after = city_files();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST_F(EditorQuestionTest, EscapeCancelsAndWritesNothing) {
    std::vector<Step> in_prompt = {press(kScEnd), press(kScEnter)};
    type(in_prompt, "abc");
    in_prompt.push_back(press(kScEscape));
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"in the chooser", {press(kScEscape)}},
        {"in the name prompt", in_prompt},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::string> before = city_files();
        host.status("");
        save_city(steps);
        EXPECT_STREQ(host.status_text, "");
        EXPECT_EQ(city_files(), before);
        EXPECT_FALSE(misc.file_exists("CITY\\abc.MAP"));
    }
}

TEST_F(EditorQuestionTest, ChooserScrollsWithTheWheelAndTheKeys) {
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) texts.push_back("entry " + std::to_string(i));
    std::vector<const char*> names;
    for (const std::string& t : texts) names.push_back(t.c_str());
    EditorQuestion& q = host.question;
    q.open_chooser("Pick", names.data(), i32(names.size()));

    auto press_now = [](int scancode) { press(scancode)(); };
    auto tick = [&](auto feed) {
        feed();
        next_event();
        q.input();
        input_device.end_tick_deltas();
    };
    tick([] { plat::feed_mouse_wheel(-3, plat::time_ms()); });
    EXPECT_EQ(q.first, 3) << "three notches towards the user: three rows down";
    tick([] { plat::feed_mouse_wheel(-40, plat::time_ms()); });
    EXPECT_EQ(q.first, 30 - EditorQuestion::kRowsShown) << "no further than the last page";
    tick([] { plat::feed_mouse_wheel(50, plat::time_ms()); });
    EXPECT_EQ(q.first, 0);

    // The highlight moves by line and page and keeps itself in view.
    tick([&] { press_now(kScPageDown); });
    EXPECT_EQ(q.highlighted, EditorQuestion::kRowsShown);
    EXPECT_EQ(q.first, 1);
    tick([&] { press_now(kScUp); });
    tick([&] { press_now(kScUp); });
    EXPECT_EQ(q.highlighted, EditorQuestion::kRowsShown - 2);
    EXPECT_EQ(q.first, 1);
    tick([&] { press_now(kScHome); });
    EXPECT_EQ(q.first, 0);
    tick([&] { press_now(kScUp); });
    EXPECT_EQ(q.highlighted, 0);
    tick([&] { press_now(kScDown); });
    tick([&] { press_now(kScEnter); });
    EXPECT_FALSE(q.is_open());
    EXPECT_TRUE(q.answered);
    EXPECT_EQ(q.chosen, 1);

    // An empty list has nothing to pick: Enter leaves it open, Escape closes it.
    q.open_chooser("Nothing", nullptr, 0);
    tick([&] { press_now(kScEnter); });
    EXPECT_TRUE(q.is_open());
    tick([&] { press_now(kScEscape); });
    EXPECT_FALSE(q.is_open());
    EXPECT_FALSE(q.answered);
}

TEST_F(EditorQuestionTest, YesOrNoByKeyOrButton) {
    constexpr int kScN = kScA + ('n' - 'a'), kScY = kScA + ('y' - 'a');
    struct Case {
        const char* name;
        int scancode;  // 0: a click on the button
        i32 button;
        bool yes;
    };
    const Case cases[] = {
        {"Y", kScY, 0, true},        {"Enter", kScEnter, 0, true},
        {"N", kScN, 0, false},       {"Escape", kScEscape, 0, false},
        {"Yes clicked", 0, 0, true}, {"No clicked", 0, 1, false},
    };
    EditorQuestion& q = host.question;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.open_confirm("Do you want to delete all the objects?");
        if (c.scancode) {
            press(c.scancode)();
            next_event();
            q.input();
        } else {
            i32 l, t, r, b;
            q.button_rect(c.button, &l, &t, &r, &b);
            input_device.x = (l + r) / 2;
            input_device.y = (t + b) / 2;
            for (bool down : {true, false}) {
                plat::feed_mouse_button(0, down, plat::time_ms());
                next_event();
                q.input();
            }
        }
        EXPECT_FALSE(q.is_open());
        EXPECT_EQ(q.yes, c.yes);
    }
}

}  // namespace
