// A panel's kept text: made again exactly when the values it comes from
// change or a text table is read or freed (another language).
#include "interface/panel_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/txt_res.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

TEST(KeptText, IsMadeAgainOnlyWhenItsValuesOrTheTablesChange) {
    TempDir dir;
    datagen::write_txr(dir.file("T_ONE.TXR"), {{1, "KEY", 1, "one"}});
    TxtRes table;
    KeptText<2> kept;
    // Counted inside the maker callback, so its change across one show() tells whether the text
    // was made or reused.
    int made = 0;
    auto show = [&](i32 a, i32 b) {
        return std::string(kept.get({a, b}, [&](char* out, size_t size) {
            ++made;
            std::snprintf(out, size, "%d/%d", a, b);
        }));
    };
    struct Step {
        const char* what;
        i32 a, b;
        bool read_table;
        bool made_again;
    };
    // All steps share one kept text, so their order matters: each is judged against the one
    // before. "a table read" repeats 3, 4, so only the load can cause the making, and "after it"
    // shows that one load costs just one.
    for (const Step& s : {Step{"first", 1, 2, false, true}, Step{"the same", 1, 2, false, false},
                          Step{"the first value", 3, 2, false, true}, Step{"the second value", 3, 4, false, true},
                          Step{"the same again", 3, 4, false, false}, Step{"a table read", 3, 4, true, true},
                          Step{"after it", 3, 4, false, false}}) {
        SCOPED_TRACE(s.what);
        if (s.read_table) table.load(dir.file("T_ONE.TXR").c_str());
        const int before = made;
        // Checked on reuse too: a stale text would still read 1/2 when the step asks for 3/2.
        EXPECT_EQ(show(s.a, s.b), std::to_string(s.a) + "/" + std::to_string(s.b));
        EXPECT_EQ(made - before, s.made_again ? 1 : 0);
    }
    // The values stay at the last step's 3, 4, leaving the freed table as the only cause.
    table.deinit();
    const int before = made;
    show(3, 4);
    EXPECT_EQ(made - before, 1) << "a table freed";
}

}  // namespace
