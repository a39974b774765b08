/*
 * Checks the dBASE table writer from the inside out: column specifications, the fixed-width bytes
 * of one field, and the match between rows and columns. Values arrive as UTF-8 and are stored in
 * code page 850, and whatever doesn't fit its column must throw instead of being cut short.
 */
#include "tools/datagen/dbf_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using datagen::DbfColumn;

TEST(DbfWriter, ColumnSpecs) {
    // Spaces round the parts are dropped and missing decimals count as 0. A text column may be 300
    // long, while a number column of 256 is refused below.
    auto cols = datagen::parse_dbf_columns("CODE:C:8,NAME:C:64, PRICE : N : 8 : 2,COUNT:N:5,NOTE:C:300");
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].name, "CODE");
    EXPECT_EQ(cols[2].name, "PRICE");
    EXPECT_EQ(cols[2].type, 'N');
    EXPECT_EQ(cols[2].length, 8);
    EXPECT_EQ(cols[2].decimals, 2);
    EXPECT_EQ(cols[3].decimals, 0);
    EXPECT_EQ(cols[4].length, 300);

    // "CODE:N:3:2" fails because the point and two decimals fill all 3 places, leaving none for a
    // digit before the point.
    for (const char* bad : {"", "CODE", "CODE:C", "CODE:X:8", "CODE:C:0", "CODE:C:8:1", "CODE:N:256", "CODE:N:3:2",
                            "ELEVENCHARS:C:5", ":C:5", "A:C:5:1:1", "A:C:five", "A:N:5:-1"})
        EXPECT_THROW(datagen::parse_dbf_column(bad), std::invalid_argument) << bad;
}

TEST(DbfWriter, FieldBytes) {
    const DbfColumn text{"NAME", 'C', 6, 0};
    const DbfColumn money{"PRICE", 'N', 8, 2};
    const DbfColumn count{"QTY", 'N', 4, 0};
    struct Case {
        const DbfColumn& col;
        std::string value, stored;
    };
    // Text is padded on the right and numbers on the left. Numbers are rounded to the column's
    // decimals, so 1234.567 becomes 1234.57, and a blank number stays blank instead of turning
    // into 0.
    const Case cases[] = {
        {text, "Tea", "Tea   "},
        {text, "", "      "},
        {text, "Caf\xC3\xA9", "Caf\x82  "},  // é is 0x82 in code page 850
        {text,
         "Stra\xC3\x9F"
         "e",
         "Stra\xE1"
         "e"},
        {text, "sixsix", "sixsix"},
        {money, "3.5", "    3.50"},
        {money, "1234.567", " 1234.57"},
        {money, "-0.25", "   -0.25"},
        {money, "  ", "        "},
        {count, "12", "  12"},
        {count, "-999", "-999"},
    };
    for (const Case& c : cases) EXPECT_EQ(datagen::dbf_field(c.col, c.value), c.stored) << c.value;

    for (const std::string& bad : {std::string("sevens!"), std::string("\xE2\x82\xAC")})  // too long; € not in 850
        EXPECT_THROW(datagen::dbf_field(text, bad), std::invalid_argument) << bad;
    // Four places hold -999 but not 12345 or -1000; the exponent form 1e9 is refused although it
    // would fit.
    for (const char* bad : {"12345", "-1000", "12a", "abc", "1e9"})
        EXPECT_THROW(datagen::dbf_field(count, bad), std::invalid_argument) << bad;
}

TEST(DbfWriter, RowsMustMatchTheColumns) {
    // One column is given a row of two values; the next line has no columns at all.
    EXPECT_THROW(datagen::dbf_image({{"A", 'C', 2, 0}}, {{"x", "y"}}), std::invalid_argument);
    EXPECT_THROW(datagen::dbf_image({}, {}), std::invalid_argument);
}

}  // namespace
