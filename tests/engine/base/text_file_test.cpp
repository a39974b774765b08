#include "engine/base/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "tests/engine/base/code_page_guard.h"
#include "tests/support/temp_dir.h"

namespace {

// The text from a position up to the end byte (the text holds no NUL after it).
std::string until_end(const char* p) {
    if (!p) return "<null>";
    std::string s;
    while (*p != FileTxt::kEndByte) s += *p++;
    return s;
}

struct Text {
    FileTxt file;
    explicit Text(const std::string& bytes) { file.open_mem(bytes.data(), int(bytes.size())); }
    ~Text() { file.close(); }

    std::vector<std::string> tokens() {
        std::vector<std::string> all;
        while (char* t = file.get_token(true)) all.push_back(t);
        return all;
    }
    std::string rest() const { return until_end(file.read_pos); }
};

TEST(FileTxt, TokensAndLines) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a, b=c\r\nd", {"a", "b", "c", "d"}},
        {"a\rb\r\n\r\n c", {"a", "b", "c"}},
        {"x\ny", {"x\ny"}},  // a lone LF ends no line
        {"a\x1A"
         "b",
         {"a"}},  // a byte 26 ends the text early
        {"", {}},
        {" ,:\t=\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        EXPECT_EQ(t.tokens(), c.tokens);
        EXPECT_EQ(t.file.get_token(true), nullptr);
    }

    Text lf("x\ny");
    EXPECT_EQ(lf.file.next_line(), nullptr);
    Text crlf("x\r\n  y");
    EXPECT_EQ(until_end(crlf.file.next_line()), "y");
    EXPECT_EQ(crlf.file.next_line(), nullptr);
}

TEST(FileTxt, PeekingLeavesThePosition) {
    Text t("one two");
    EXPECT_STREQ(t.file.get_token(false), "one");
    EXPECT_STREQ(t.file.get_token(false), "one");
    EXPECT_TRUE(t.file.has_token());
    char* peeked = nullptr;
    EXPECT_TRUE(t.file.peek_token(&peeked));
    EXPECT_STREQ(peeked, "one");
    EXPECT_FALSE(t.file.match_token("two"));
    EXPECT_TRUE(t.file.match_token("ONE"));
    EXPECT_TRUE(t.file.skip_token());
    EXPECT_FALSE(t.file.has_token());
    EXPECT_FALSE(t.file.skip_token());
    EXPECT_EQ(t.file.get_token(false), nullptr);
}

TEST(FileTxt, LongTokensAreCut) {
    Text t(std::string(300, 'x') + " y");
    EXPECT_EQ(std::string(t.file.get_token(true)), std::string(255, 'x'));
    EXPECT_STREQ(t.file.get_token(true), "y");
    Text r("k " + std::string(300, 'z') + "\r\nn");
    r.file.get_token(true);
    EXPECT_EQ(std::string(r.file.get_rest_of_line(true)), std::string(255, 'z'));
    EXPECT_STREQ(r.file.get_token(true), "n");
}

TEST(FileTxt, RestOfLineKeepsDelimiters) {
    Text t("key = some value, more  \r\nnext");
    EXPECT_STREQ(t.file.get_token(true), "key");
    EXPECT_STREQ(t.file.get_rest_of_line(false), "some value, more  ");
    EXPECT_STREQ(t.file.get_rest_of_line(true), "some value, more  ");
    EXPECT_EQ(t.file.read_pos[0], '\r');  // the CR itself is not consumed
    EXPECT_STREQ(t.file.get_token(true), "next");
    EXPECT_EQ(t.file.get_rest_of_line(true), nullptr);
}

TEST(FileTxt, Find) {
    Text a("aaab");
    EXPECT_EQ(a.file.find("aab"), nullptr);  // no stepping back into a partial match
    Text b("xaab, rest");
    EXPECT_EQ(until_end(b.file.find("aab")), "rest");
    Text c("Name NAME name");
    EXPECT_EQ(c.file.find("name"), c.file.buffer + 14);  // case-sensitive: only the last one
    Text d("ab");
    EXPECT_EQ(d.file.find("abc"), nullptr);
}

TEST(FileTxt, ReadLine) {
    Text t("  =first line\r\nabcdef\r\n\r\nlast");
    char buf[16];
    EXPECT_EQ(until_end(t.file.read_line(buf, 15)), "abcdef\r\n\r\nlast");
    EXPECT_STREQ(buf, "first line");
    EXPECT_EQ(until_end(t.file.read_line(buf, 3)), "\r\nlast");  // cut at 3 characters
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(t.file.read_line(buf, 15), nullptr);  // one empty line is passed over
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(t.file.read_line(buf, 15), nullptr);
    EXPECT_STREQ(buf, "");
}

TEST(FileTxt, ReadParagraph) {
    char buf[64];
    Text t("one\r\ntwo~three");
    EXPECT_EQ(t.file.read_paragraph(buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "one two");
    EXPECT_EQ(t.rest(), "three");

    Text vt("a\x0B\r\nb\rc");  // a vertical tab is an LF; a CR without LF stays
    EXPECT_EQ(vt.file.read_paragraph(buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "a\nb\rc");

    Text small("abcdef");
    EXPECT_EQ(small.file.read_paragraph(buf, 4), 3);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(small.rest(), "cdef");
    buf[0] = 'x';
    EXPECT_EQ(small.file.read_paragraph(buf, 1), 1);
    EXPECT_STREQ(buf, "");
}

TEST_F(CodePageTest, ReadParagraphCopiesWholeCharacters) {
    use_mode(3, "81-9f");
    char buf[16];
    // The trail byte 0x7E of 0x827E is not a "~".
    Text t("\x82~b~c");
    EXPECT_EQ(t.file.read_paragraph(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "\x82~b");
    EXPECT_EQ(t.rest(), "c");

    // A lead byte just before the end byte: the end byte is never taken as
    // its trail, so nothing past the text is read.
    Text cut("ab\x82");
    EXPECT_EQ(cut.file.read_paragraph(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "ab");

    // The last room goes to a double-byte character only when it fits whole.
    Text fit(
        "a\x82\x41"
        "b");
    EXPECT_EQ(fit.file.read_paragraph(buf, 4), 4);
    EXPECT_STREQ(buf, "a\x82\x41");
    EXPECT_EQ(fit.rest(), "b");
}

TEST(FileTxt, SmallMembers) {
    Text t("ab\r\n 1.5 c\nd\ne");
    EXPECT_EQ(t.file.get_char(false), 'a');
    EXPECT_EQ(t.file.get_char(true), 'a');
    EXPECT_EQ(t.file.get_char(true), 'b');
    EXPECT_EQ(t.file.get_char(true), '1');  // over the line end and its delimiters
    t.file.rewind();
    t.file.next_line();
    EXPECT_DOUBLE_EQ(t.file.get_float(), 1.5);
    EXPECT_STREQ(t.file.get_token(true), "c\nd\ne");
    int offset = 0;
    EXPECT_EQ(t.file.count_lines(&offset), 3);
    EXPECT_EQ(offset, t.file.size);
    EXPECT_EQ(t.file.count_lines(&offset), 0);
    EXPECT_EQ(t.file.get_char(true), 0);
    EXPECT_DOUBLE_EQ(t.file.get_float(), 0.0);
}

TEST(FileTxt, UnopenedAndClosedTextsReadAsEmpty) {
    FileTxt f;
    char buf[4] = "xyz";
    EXPECT_EQ(f.get_token(true), nullptr);
    EXPECT_EQ(f.next_line(), nullptr);
    EXPECT_EQ(f.read_line(buf, 3), nullptr);
    EXPECT_STREQ(buf, "");
    f.open_mem("abc", 3);
    f.close();
    EXPECT_EQ(f.get_token(true), nullptr);
}

TEST(FileTxt, OpensFilesAndFileParts) {
    TempDir dir;
    std::string path = dir.write("RESOURCE/HELP.RES", "title: Hello\r\n");
    int blocks = mem.block_count();
    {
        FileTxt f;
        EXPECT_TRUE(f.open(path.c_str()));
        EXPECT_FALSE(f.is_open());  // the whole text is in memory
        EXPECT_EQ(f.size, 14);
        EXPECT_EQ(f.buffer[14], FileTxt::kEndByte);
        EXPECT_STREQ(f.get_token(true), "title");
        EXPECT_STREQ(f.get_rest_of_line(true), "Hello");
        EXPECT_TRUE(f.open(path.c_str()));  // a second opening frees the first text
        EXPECT_EQ(mem.block_count(), blocks + 1);
        f.close();
    }
    EXPECT_EQ(mem.block_count(), blocks);

    File file;
    file.open(path.c_str(), true, false);
    file.seek(7);
    FileTxt part;
    EXPECT_TRUE(part.open_file(&file, 5));
    EXPECT_EQ(std::string(part.buffer, 6), "Hello\x1A");
    EXPECT_EQ(file.tell(), 12u);
    // More than the file holds: the missing bytes are zeros, not garbage.
    EXPECT_TRUE(part.open_file(&file, 8));
    EXPECT_EQ(std::string(part.buffer, 9), std::string("\r\n\0\0\0\0\0\0\x1A", 9));
    part.close();
}

TEST(FileTxtDeath, MissingFileIsFatal) {
    FileTxt f;
    EXPECT_EXIT(f.open("RESOURCE\\NO_SUCH.RES"), ::testing::ExitedWithCode(254),
                "Error opening file RESOURCE.NO_SUCH.RES\\.");
}

}  // namespace
