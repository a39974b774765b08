// Particle scripts found by upper-case record name and compiled once.
#include "engine/fx/particle_emitter_res.h"

#include <gtest/gtest.h>

#include "engine/fx/particle_emitter.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"

namespace {

const char* const kSmoke = "ParticleSystem \"Smoke\" 1.00 { EventSequence \"xpuffx\" { LIFETIME = 2 } }";

// The members are built in the order they are declared: the directory must exist before cwd enters
// it, and the resource file is written before load() is called.
struct Scripts {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    ParticleEmitterRes res;

    Scripts() {
        // The mixed-case "Steam" and the version 2.00 of "BROKEN" are deliberate: the first cannot
        // be looked up, the second does not compile.
        dir.write(
            "RESOURCE/PSCRIPT.RES",
            datagen::res_lx_image({{"SMOKE", kSmoke}, {"Steam", kSmoke}, {"BROKEN", "ParticleSystem \"b\" 2.00 { }"}}));
        res.load();
    }
};

TEST(ParticleEmitterRes, NamesAreUpperCasedAndCompiledOnce) {
    Scripts s;
    ASSERT_EQ(s.res.count, 3);
    // A writable array, because create() upper-cases the name in place.
    char name[] = "smoke";
    const i32 record = s.res.create(name, true);
    EXPECT_STREQ(name, "SMOKE");
    ASSERT_NE(record, 0);
    ParticleEmitter* first = s.res.entry(record)->definition;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->resource_index, record);
    EXPECT_EQ(first->sequence_count(), 1);
    char again[] = "SMOKE";
    EXPECT_EQ(s.res.create(again, true), record);
    // The same pointer shows that the second lookup did not replace the compiled definition.
    EXPECT_EQ(s.res.entry(record)->definition, first);
}

TEST(ParticleEmitterRes, UnknownAndLowerCaseRecordsAreNeverFound) {
    Scripts s;
    char steam[] = "Steam";
    // The request becomes "STEAM", which does not match the record stored as "Steam".
    EXPECT_EQ(s.res.create(steam, true), 0);
    char none[] = "RAIN";
    EXPECT_EQ(s.res.create(none, true), 0);
    // Records are numbered from 1, which leaves 0 free to mean not found.
    for (i32 i = 1; i <= s.res.count; ++i) EXPECT_EQ(s.res.entry(i)->definition, nullptr);
}

TEST(ParticleEmitterRes, AFailedScriptKeepsItsEmptyDefinition) {
    Scripts s;
    char name[] = "broken";
    const i32 record = s.res.create(name, false);
    ASSERT_NE(record, 0);
    EXPECT_EQ(s.res.entry(record)->definition, nullptr);  // not asked to compile
    // The result is 0, yet an empty definition stays in the entry. That definition makes the next
    // call return 1 without compiling.
    EXPECT_EQ(s.res.compile_entry(record), 0);
    ASSERT_NE(s.res.entry(record)->definition, nullptr);
    EXPECT_EQ(s.res.entry(record)->definition->sequence_count(), 0);
    EXPECT_EQ(s.res.compile_entry(record), 1);  // not compiled again
    s.res.free();
    EXPECT_EQ(s.res.loaded, 0);
    EXPECT_EQ(s.res.create(name, true), 0);
}

}  // namespace
