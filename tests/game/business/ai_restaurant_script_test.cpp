// What a computer company's restaurant takes from its keyword-line script:
// clamped ratings, figures and hours, upgrades given once, the franchise's
// and the company's totals, and its script kept by name through a saved game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/file.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/firm_upgrade_array.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/script/keyword_script.h"
#include "game/res/script_res.h"
#include "tests/game/business/firm_fixture.h"
#include "tools/datagen/script_archive_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Checks keyword scripts at two depths. The plain fixture parses text straight into an
// AiRestaurantScript, so key matching and clamping are seen by themselves. The derived fixture
// writes tables and script archives to a temporary directory, attaches scripts to a firm by name,
// and reads the outcome from the firm, its franchise and its company. Both depend on the opening
// limits in the shared firm_constants, which have to be set before a script is parsed or attached;
// two tests replace them first.
class AiRestaurantScriptTest : public FirmFixture {
protected:
    void load_tables() override {
        // Limits are minutes of the day while scripts give hours, so a scripted hour is multiplied
        // by 60 before it is compared: 5 becomes 300 and is raised to 420, 25 becomes 1500 and is
        // lowered to 1380.
        firm_constants.earliest_open = 7 * 60;
        firm_constants.latest_close = 23 * 60;
    }
    void SetUp() override {
        FirmFixture::SetUp();
        load_tables();
    }
};

TEST_F(AiRestaurantScriptTest, KeysAreClampedAndFoundInAnyCase) {
    AiRestaurantScript s;
    const std::string text =
        "[FIRMRAT]150\r\n[PRICERAT]-5\r\n[servrat]40\r\n[PERCOUR]120\r\n[AVGSEATO]55.5\r\n"
        "[OPENT]5\r\n[CLOSET]25\r\n[SEATCO]40\r\n[CUSTCO]300\r\n[LREVENUE]1234.5\r\n[NOSUCH]9\r\n";
    s.parse(text.data(), i32(text.size()));
    EXPECT_EQ(s.overall_rating, 100);
    EXPECT_EQ(s.price_rating, 0);
    EXPECT_EQ(s.service_rating, 40) << "a lower-case key";
    EXPECT_FLOAT_EQ(s.percour, 100.0f);
    EXPECT_FLOAT_EQ(s.average_seat_occupancy, 55.5f) << "PERCOUR writes only its own field";
    EXPECT_FLOAT_EQ(s.opening_minute, 420.0f) << "raised to the earliest opening";
    EXPECT_FLOAT_EQ(s.closing_minute, 1380.0f) << "lowered to the latest closing";
    EXPECT_EQ(s.seat_count, 40);
    EXPECT_EQ(s.customer_count, 300);
    EXPECT_FLOAT_EQ(s.revenue, 1234.5f);

    AiRestaurantScript named;
    named.set_name("SIXTEEN_CHARS_OK");
    EXPECT_STREQ(named.name, "SIXTEEN_CHARS_OK");
    // The object already holds a valid name of sixteen characters, so this also shows that one
    // character more clears the old name instead of keeping it or cutting the new one short.
    named.set_name("SEVENTEEN_CHARS_X");
    EXPECT_STREQ(named.name, "") << "a name too long is not kept";
}

// A restaurant's day that runs past midnight (open from 6, closed by 2 in
// the morning at the latest): an evening closing stays, one past midnight
// is the minute of its day unless it is later than the latest closing.
TEST_F(AiRestaurantScriptTest, ALatestClosingPastMidnightKeepsAnEveningClosing) {
    firm_constants.earliest_open = 6 * 60;
    // A latest closing (120) below the earliest opening (360) is what marks a day that runs over
    // midnight; with 23:00 as the limit, hour 25 is cut to 1380 instead of wrapping.
    firm_constants.latest_close = 2 * 60;
    // Hour 25 is 1500 minutes, less 1440 gives 60. Hour 4 is 240, past the limit, so it becomes
    // 120, and hour 26 wraps to exactly 120. Hour 23 is numerically above 120 too, but stays
    // because it belongs to the evening.
    const struct {
        const char* hours;
        float minute;
    } cases[] = {{"23", 1380}, {"25", 60}, {"1.5", 90}, {"4", 120}, {"26", 120}};
    for (const auto& c : cases) {
        AiRestaurantScript s;
        const std::string text = std::string("[CLOSET]") + c.hours + "\r\n";
        s.parse(text.data(), i32(text.size()));
        EXPECT_FLOAT_EQ(s.closing_minute, c.minute) << c.hours;
    }
}

// A computer company's bistro with a franchise of two, on a FUPGRADE table
// with one upgrade that fits the Small house (2 x 3 cells), one that does
// not, and one that replaces another.
class AiRestaurantApplyTest : public AiRestaurantScriptTest {
protected:
    // The values are positional and must follow the column order of the upgrade table. The code
    // doubles as the name, w and d are the cells needed, and replaces holds the code of the
    // upgrade this one displaces.
    static datagen::DbfRow upgrade_row(const char* code, const char* w, const char* d, const char* replaces = "") {
        return {code, code, "An upgrade", "", "BISTRO", "gf", "", "1", "100", w, d, "0", replaces, "", "", "", "", ""};
    }
    void SetUp() override {
        AiRestaurantScriptTest::SetUp();
        datagen::DbfRow firm_row(18);
        firm_row[0] = "BISTRO";
        open_set({{"CITY", datagen::kCityColumns, {city_row("Testville", "100000", "1.5", "TESTV")}},
                  {"BUILDING", datagen::kBuildingColumns, {{"BISTRO", "Small house", "1", "12", "16", "2", "3"}}},
                  {"FIRM", datagen::kFirmColumns, {firm_row}},
                  {"FUPGRADE",
                   datagen::kFirmUpgradeColumns,
                   {upgrade_row("SIGN", "2", "3"), upgrade_row("NEON", "2", "3", "SIGN"), upgrade_row("WIDE", "4", "4"),
                    upgrade_row("AWNING", "2", "3")}}});
        firm_res.init_code();
        firm_upgrade_item_res.init();
        // Empty archives are written first and FSCRIPT.RES afterwards, so the loop cannot
        // overwrite the scripts used here. All of them must exist before script_res.open().
        for (const char* archive : ScriptRes::kFileNames)
            dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
        dir.write("RESOURCE/FSCRIPT.RES",
                  datagen::script_archive_image(
                      {{"RIVAL.TXT",
                        "[FIRMRAT]80\r\n[FOODRAT]70\r\n[SEATCO]40\r\n[CUSTCO]300\r\n[EMPLOCO]6\r\n[SATIS]75\r\n"
                        "[LREVENUE]5000\r\n[LEXPENSE]3000\r\n[AVGSPEND]20\r\n[OPENT]10\r\n[CLOSET]22\r\n"
                        "[FUPGRADE]neon\r\n[FUPGRADE]WIDE\r\n[FUPGRADE]NOSUCH\r\n"},
                       {"NOSEATS.TXT", "[CUSTCO]300\r\n"},
                       {"LATE.TXT", "[OPENT]18\r\n[CLOSET]25\r\n"}}));
        script_res.open();
        rival = add_firm(kComputer, 1, 1, 3000, 3000);
        other = add_firm(kComputer, 1, 1, 1024, 1024);
        ASSERT_NE(rival, nullptr);
        ASSERT_NE(other, nullptr);
        const FirmUpgradeItemInfo* sign = firm_upgrade_item_res.get(firm_upgrade_item_res.find_by_code("SIGN"));
        // Shows that the upgrade's BISTRO code was resolved to a loaded firm type; the index is
        // narrowed to u8 and given to both firms next.
        ASSERT_GE(sign->firm_type, 0);
        rival->firm_type = other->firm_type = u8(sign->firm_type);
        // Figures picked to tell sums from averages: with the script's 40 seats and 300 customers
        // they total 100 and 400, while satisfaction 75 and 25 average to 50.
        other->history.dining_seats[FINANCE_CURRENT] = 60;
        other->history.customers_served[FINANCE_CURRENT] = 100;
        other->satisfaction = 25;
        franchise = franchise_array.get(franchise_array.add(rival->id, kComputer));
        ASSERT_NE(franchise, nullptr);
        franchise->add_member(other->id);
    }
    // The item table goes last because the firms' upgrades refer to it by index.
    void TearDown() override {
        script_res.close();
        firm_upgrade_array.deinit();
        FirmFixture::TearDown();
        firm_upgrade_item_res.deinit();
    }
    // Follows two lookups: the firm's 1-based list gives an id in firm_upgrade_array, and that
    // entry's upgrade field indexes the item table. The order is the firm's own list order, which
    // the expectations rely on.
    std::vector<std::string> codes(const Firm& f) const {
        std::vector<std::string> out;
        for (i32 n = 1; n <= f.upgrades.count; ++n)
            out.push_back(firm_upgrade_item_res.get(firm_upgrade_array.get(f.get_upgrade_item(n))->upgrade)->code);
        return out;
    }

    Firm* rival = nullptr;
    Firm* other = nullptr;
    Franchise* franchise = nullptr;
};

TEST_F(AiRestaurantApplyTest, TheFirmTakesItsFiguresAndHoursAndTheTotalsFollow) {
    // SIGN is there to be replaced by NEON, AWNING to show that an unrelated upgrade survives.
    firm_upgrade_array.add(rival->id, firm_upgrade_item_res.find_by_code("SIGN"));
    firm_upgrade_array.add(rival->id, firm_upgrade_item_res.find_by_code("AWNING"));
    rival->attach_script("RIVAL", true);
    ASSERT_NE(rival->restaurant_script, nullptr);
    EXPECT_STREQ(rival->get_script_name(), "RIVAL");
    EXPECT_EQ(val(rival->overall_rating), 80);
    EXPECT_FLOAT_EQ(val(rival->food_rating), 70.0f);
    EXPECT_EQ(val(rival->history.dining_seats[FINANCE_CURRENT]), 40);
    // 300 customers over 40 seats.
    EXPECT_FLOAT_EQ(val(rival->history.customers_per_seat[FINANCE_CURRENT]), 7.5f);
    EXPECT_FLOAT_EQ(val(rival->open_time), 600.0f);
    EXPECT_FLOAT_EQ(val(rival->next_close_time), 1320.0f);
    // One hour before the 22:00 closing: 1320 - 60.
    EXPECT_FLOAT_EQ(val(rival->last_admission_time), 1260.0f);
    EXPECT_FLOAT_EQ(rival->get_month_figure(FINANCE_SALES), 5000.0f);
    // The script's LEXPENSE is booked under write-offs.
    EXPECT_FLOAT_EQ(rival->get_month_figure(FINANCE_WRITE_OFFS), 3000.0f);
    // The neon sign fits and takes the place of the sign; the wide one does
    // not fit the house; the unknown name is ignored.
    EXPECT_EQ(codes(*rival), (std::vector<std::string>{"AWNING", "NEON"}));

    // The franchise sums and averages over both members.
    EXPECT_EQ(val(franchise->history.dining_seats[FINANCE_CURRENT]), 100);
    EXPECT_EQ(val(franchise->history.customers_served[FINANCE_CURRENT]), 400);
    // A plain mean over the members; weighting by customers would give 62.5.
    EXPECT_FLOAT_EQ(val(franchise->history.satisfaction[FINANCE_CURRENT]), 50.0f);
    EXPECT_FLOAT_EQ(val(franchise->history.customers_per_seat[FINANCE_CURRENT]), 4.0f);
    EXPECT_FLOAT_EQ(val(franchise->history.seat_occupancy[FINANCE_CURRENT]), 0.0f) << "no occupancy samples";
    // The other member has no bill figure and still counts: (20 + 0) / 2.
    EXPECT_FLOAT_EQ(val(franchise->history.average_bill[FINANCE_CURRENT]), 10.0f);
    // So does the computer company over its firms, with the bookings.
    GroupBase* company = group_array.get(kComputer);
    EXPECT_EQ(val(company->history.customers_served[FINANCE_CURRENT]), 400);
    // The other firm has booked no sales, so the company's figure equals the rival's.
    EXPECT_FLOAT_EQ(company->get_month_figure(FINANCE_SALES), 5000.0f);

    // Applied again (a new script), the upgrades are not given twice.
    rival->attach_script("RIVAL", true);
    EXPECT_EQ(codes(*rival), (std::vector<std::string>{"AWNING", "NEON"}));
}

TEST_F(AiRestaurantApplyTest, NoSeatsGiveNoCustomersPerSeatAndAMissingScriptGivesZeros) {
    rival->attach_script("NOSEATS", true);
    // Without a seat count the division is skipped and the result is 0, though the customers are
    // still taken over.
    EXPECT_FLOAT_EQ(val(rival->history.customers_per_seat[FINANCE_CURRENT]), 0.0f);
    EXPECT_EQ(val(rival->history.customers_served[FINANCE_CURRENT]), 300);

    // A missing script is reported on stderr, with .TXT added to the name; capturing it lets the
    // test check the message.
    testing::internal::CaptureStderr();
    rival->attach_script("GONE", true);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("GONE.TXT"), std::string::npos) << said;
    EXPECT_EQ(val(rival->overall_rating), 0);
    // Zero, not 420: the earliest opening is not imposed when no script supplies an hour.
    EXPECT_FLOAT_EQ(val(rival->open_time), 0.0f);
}

// Closing after midnight, the last guests are let in until midnight.
TEST_F(AiRestaurantApplyTest, ALateClosingAdmitsUntilAnHourBefore) {
    // Must come before attach_script, since the hours are clamped with the limits in force at that
    // moment.
    firm_constants.earliest_open = 6 * 60;
    firm_constants.latest_close = 2 * 60;
    rival->attach_script("LATE", true);
    EXPECT_FLOAT_EQ(val(rival->open_time), 1080.0f);
    EXPECT_FLOAT_EQ(val(rival->close_time), 60.0f);
    // Closing at minute 60 less one hour gives 0, which is midnight.
    EXPECT_FLOAT_EQ(val(rival->last_admission_time), 0.0f);
    // Counted across midnight: from 1080 to 1440 + 60 is 420 minutes.
    EXPECT_FLOAT_EQ(rival->get_opening_hours(), 7.0f);
}

TEST_F(AiRestaurantApplyTest, ASavedFirmKeepsItsScriptByNameWithoutApplyingIt) {
    rival->attach_script("RIVAL", true);
    const std::string path = dir.file("FIRM.SAV");
    {
        File out;
        out.create(path.c_str(), true, false);
        ASSERT_EQ(rival->save(out), 1);
        out.close();
    }
    // Closes the file before handing back the result, so a failed load leaves nothing open and the
    // file can be rewritten.
    const auto load_into = [&](Firm* f) {
        File in;
        in.open(path.c_str(), true, false);
        const i32 ok = f->load(in);
        in.close();
        return ok;
    };
    Firm* copy = add_firm(kComputer, 1, 1, 5000, 5000);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(load_into(copy), 1);
    ASSERT_NE(copy->restaurant_script, nullptr);
    EXPECT_STREQ(copy->get_script_name(), "RIVAL");
    EXPECT_EQ(val(copy->overall_rating), 80) << "the record's own value";
    // Applying the script again on load would have made this 10000.
    EXPECT_FLOAT_EQ(copy->get_month_figure(FINANCE_SALES), 5000.0f) << "not booked a second time";

    // A name that lost its terminator is no name: the load fails.
    std::string bytes = TempDir::read(path);
    // Pins the layout the next step needs: the script name and its terminator are the last six
    // bytes of the save, so changing the final byte damages the terminator and nothing else.
    ASSERT_EQ(bytes.substr(bytes.size() - 6), std::string("RIVAL\0", 6));
    bytes[bytes.size() - 1] = 'X';
    dir.write("FIRM.SAV", bytes);
    // A fresh firm, so that the script already loaded into the copy cannot affect the result.
    Firm* broken = add_firm(kComputer, 1, 1, 6000, 6000);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(load_into(broken), 0);
}

}  // namespace
