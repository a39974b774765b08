// Keyword-line scripts: how lines become keys and values (brackets, the "~"
// end, long lines and NULs). What a restaurant takes from its script is
// tested with the firms (tests/game/business/ai_restaurant_script_test.cpp).
#include "game/script/keyword_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every key and value it is given.
class RecordingScript : public ScriptBase {
public:
    void set_value(const char* key, const char* value, i32 length) override {
        seen += std::string(key) + "=" + value + ";";
        lengths.push_back(length);
    }
    std::string seen;
    std::vector<i32> lengths;
};

std::string parsed(const std::string& text) {
    RecordingScript s;
    s.parse(text.data(), i32(text.size()));
    return s.seen;
}

TEST(KeywordScriptTest, LinesBecomeKeysAndValues) {
    struct Case {
        const char* what;
        std::string text;
        const char* seen;
    };
    const Case cases[] = {
        {"keys and values", "[A]1\r\n[B] two\r\n", "A=1;B= two;"},
        {"the last bracket ends the key", "[A]x]y\n", "A]x=y;"},
        {"other lines are ignored", "text\n\n [A]1\n[B]2", "B=2;"},
        {"no closing bracket holds no key", "[A\n[B]1\n", "B=1;"},
        {"a key of 11 characters is kept", "[ABCDEFGHIJK]1\n", "ABCDEFGHIJK=1;"},
        {"a longer key is not", "[ABCDEFGHIJKL]1\n[B]2\n", "B=2;"},
        {"a tilde ends the script", "[A]1\n~\n[B]2\n", "A=1;"},
        {"a NUL ends a line too", std::string("[A]1\0[B]2", 9), "A=1;B=2;"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.seen) << c.what;

    RecordingScript s;
    const std::string text = "[KEY]value\r\n";
    s.parse(text.data(), i32(text.size()));
    ASSERT_EQ(s.lengths.size(), 1u);
    EXPECT_EQ(s.lengths[0], 6) << "the value's characters plus one";
    // Nothing at all for a null text or a size of 0.
    s.parse(nullptr, 10);
    s.parse(text.data(), 0);
    EXPECT_EQ(s.lengths.size(), 1u);
}

TEST(KeywordScriptTest, ALineLongerThanTheLimitGoesOnAfterOneSkippedCharacter) {
    // 265 characters form the first line; the 266th is skipped and the rest
    // is read as a line of its own.
    const std::string first = "[A]" + std::string(ScriptBase::kMaxLine - 3, 'x');
    EXPECT_EQ(parsed(first + "#[B]2\n"), "A=" + std::string(ScriptBase::kMaxLine - 3, 'x') + ";B=2;");
}

TEST(KeywordScriptTest, UnitTaskLinesNameAToolAndUpToTwoNumbers) {
    UnitTaskScript s;
    const std::string text = "[ORDERID] pan 3 4\r\n[orderid]FORK\r\n[ORDERID]Drink02 1234567\r\n[OTHER]pan\r\n";
    s.parse(text.data(), i32(text.size()));
    ASSERT_EQ(s.record_count, 3);
    // The 16-bit field keeps what six characters read: 123456 as u16.
    const UnitTaskRecord want[] = {{26, 3, 4}, {14, 0, 0}, {17, u16(123456), 0}};
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(s.records[i].order_id, want[i].order_id) << i;
        EXPECT_EQ(s.records[i].first, want[i].first) << i;
        EXPECT_EQ(s.records[i].second, want[i].second) << i;
    }
    testing::internal::CaptureStderr();
    const std::string unknown = "[ORDERID]spoon 1\r\n";
    s.parse(unknown.data(), i32(unknown.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unknown order name: spoon"), std::string::npos) << said;
    ASSERT_EQ(s.record_count, 4);
    EXPECT_EQ(s.records[3].order_id, 0) << "left unset";
    EXPECT_EQ(s.records[3].first, 1);
}

}  // namespace
