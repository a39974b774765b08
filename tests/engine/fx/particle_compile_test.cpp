// The particle script compiler: structure, stored values, messages, and the
// sequence closing (event times, order and fade links).
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_event.h"

namespace {

// Leaves the brace open for body() to close. The version is compared as text: "1.0" is refused in
// the error cases below.
constexpr const char* kHeader = "ParticleSystem \"Smoke\" 1.00 {\n";

// Compiles as it is constructed and keeps the emitter for inspection. The message stays in a
// global, so a test reads it before compiling anything else.
struct Compiled {
    ParticleEmitter emitter;
    bool ok;

    explicit Compiled(const std::string& text) {
        emitter.init();
        ok = emitter.compile(text.c_str());
    }
};

std::string body(const std::string& inside) { return std::string(kHeader) + inside + "\n}"; }

// The name carries a spare letter at each end because storing it drops two characters per side,
// the quote and one more: "xpuffx" is kept as puff.
std::string sequence(const std::string& inside) { return body("EventSequence \"xpuffx\" {\n" + inside + "\n}"); }

TEST(ParticleCompile, EmptySystemCompiles) {
    Compiled c(body(""));
    ASSERT_TRUE(c.ok) << particle_compile_message;
    EXPECT_STREQ(particle_compile_message, "0 error(s), you're good to go!");
    EXPECT_EQ(c.emitter.sequence_count(), 0);
    EXPECT_STREQ(c.emitter.name, "Smoke");
    EXPECT_EQ(c.emitter.source_blend, 0);
    EXPECT_EQ(c.emitter.dest_blend, 0);
    EXPECT_FLOAT_EQ(c.emitter.position.x, 0.0f);
}

TEST(ParticleCompile, SequenceWithSizeEvents) {
    misc.set_random_seed(7);
    Compiled c(
        sequence("LIFETIME = Random(1, 2)\nEMITRATE = 20\nNUMPARTICLES = 50\n"
                 "initial SIZE = 1\nfade so final SIZE = 3"));
    ASSERT_TRUE(c.ok) << particle_compile_message;
    ASSERT_EQ(c.emitter.sequence_count(), 1);
    // Sequences and events are numbered from 1, which leaves 0 free in next_fade to mean that no
    // fade follows.
    const ParticleEventSequence& s = *c.emitter.sequence(1);
    EXPECT_STREQ(s.name, "puff");
    EXPECT_FLOAT_EQ(s.lifetime.min, 1.0f);
    EXPECT_FLOAT_EQ(s.lifetime.max, 2.0f);
    EXPECT_FLOAT_EQ(s.emit_rate.min, 20.0f);
    EXPECT_FLOAT_EQ(s.emit_rate.max, 20.0f);
    EXPECT_EQ(s.num_particles, 50);
    ASSERT_EQ(s.event_count(), 2);
    EXPECT_EQ(s.event(1)->kind, PEV_SIZE);
    EXPECT_FLOAT_EQ(s.event(1)->time_range.max, 0.0f);
    // A final event takes its time from the lifetime's range, here Random(1, 2), so even its
    // earliest time is the upper bound of 2.
    EXPECT_FLOAT_EQ(s.event(2)->time_range.min, 2.0f);
    EXPECT_EQ(s.event(2)->fade, 1);
    // The link sits on the event being faded from: the initial size points at event 2, the next
    // fading event of the same kind.
    EXPECT_EQ(s.event(1)->next_fade, 2);
    EXPECT_EQ(s.event(2)->next_fade, 0);
}

TEST(ParticleCompile, StoredConversions) {
    Compiled c(
        body("POSITION = XYZ(1, Random(2, 4), 3)\nSOURCEBLENDING = 5\nDESTBLENDING = Random(70000, 1)\n"
             "EventSequence \"aba\" {\nNUMPARTICLES = Random(10, 50)\nLOOP = Random(1, 0)\n"
             "TIMEDELAY = 0.25\nFOLLOWCAMERA = 258\nORIENTATION = XYZ(Random(1, 9), 2, 3)\n"
             "COLOROP = COLOR_VERTEX\nALPHAOP = alpha_texture\nMODEL = \"xtreex\"\nMODEL = \"\"\n"
             "TEXTURE = \"xno_such_texture.ddsx\"\n}"));
    ASSERT_TRUE(c.ok) << particle_compile_message;
    EXPECT_EQ(c.emitter.source_blend, 5);
    // The field has 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(c.emitter.dest_blend, i16(70000 & 0xFFFF));
    EXPECT_GE(c.emitter.position.y, 2.0f);
    EXPECT_LE(c.emitter.position.y, 4.0f);
    const ParticleEventSequence& s = *c.emitter.sequence(1);
    // A property that stores a single number keeps one end of a Random range, and which end
    // depends on the property: 50 of Random(10, 50) here, but 1 of Random(1, 9) for the
    // orientation below.
    EXPECT_EQ(s.num_particles, 50);
    EXPECT_EQ(s.loop, 1);
    // The script gives the delay in seconds and the field holds milliseconds, so 0.25 becomes 250.
    EXPECT_FLOAT_EQ(s.time_delay_ms, 250.0f);
    // 258 is 0x102, and only its low byte, 2, is left.
    EXPECT_EQ(s.follow_camera, 2);
    EXPECT_FLOAT_EQ(s.orientation.x, 1.0f);
    EXPECT_EQ(s.color_op, 1);
    EXPECT_EQ(s.alpha_op, 32);
    EXPECT_STREQ(s.model_name, "tree");  // the empty second name keeps it
    EXPECT_STREQ(s.texture_name, "no_such_texture.dds");
    // A texture that cannot be found does not fail the compile; the name is stored and the pointer
    // stays null.
    EXPECT_EQ(s.texture, nullptr);
}

// The script lists the times as 0.8, 0.2, 0.5, one drawn between 1 and 2, and 3. Sorting gives
// colour, size, size, velocity, colour, and the links must follow that order, not the script's.
// The ranges do not overlap, so the order holds whatever is drawn.
TEST(ParticleCompile, EventsAreSortedAndLinkedByDrawnTime) {
    Compiled c(
        sequence("at 0.8 SIZE = 1\nat 0.2 COLOR = RGBA(1, 2, 3, 4)\nfade so at 0.5 SIZE = 2\n"
                 "at Random(2, 1) VELOCITYX = 1\nfade so at 3 COLOR = RGBA(300, 0, 0, 255)"));
    ASSERT_TRUE(c.ok) << particle_compile_message;
    const ParticleEventSequence& s = *c.emitter.sequence(1);
    ASSERT_EQ(s.event_count(), 5);
    for (i32 i = 2; i <= 5; ++i) EXPECT_LE(s.event(i - 1)->time, s.event(i)->time);
    EXPECT_EQ(s.event(1)->kind, PEV_COLOR);
    // The link passes over events 2 to 4, which are of other kinds.
    EXPECT_EQ(s.event(1)->next_fade, 5);    // the fading colour, last by time
    EXPECT_EQ(s.event(2)->kind, PEV_SIZE);  // 0.5, fading
    EXPECT_EQ(s.event(3)->kind, PEV_SIZE);  // 0.8: no later fading size
    EXPECT_EQ(s.event(3)->next_fade, 0);
    EXPECT_EQ(s.event(4)->kind, PEV_VELOCITY_X);
    EXPECT_GE(s.event(4)->time, 1.0f);
    // Random(2, 1) has its bounds reversed, yet the drawn time still lies between 1 and 2.
    EXPECT_LE(s.event(4)->time, 2.0f);
}

TEST(ParticleCompile, ErrorMessages) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Each script is sound up to the one place that should stop the compiler, so an earlier check
    // cannot answer in place of the one meant.
    const Case cases[] = {
        {"ParticleSystem", "This script is too small to be valid."},
        {"Particle \"a\" 1.00 { }", "First word must be ParticleSystem."},
        {"ParticleSystem a 1.00 { }", "Must name particle system."},
        {"ParticleSystem \"a\" \"1.00\" { }", "Must have version number."},
        {"ParticleSystem \"a\" 1.0 { }", "Version number mismatched.  The program currently supports version 1.00."},
        {"ParticleSystem \"a\" 1.00 ( }", "Missing opening brace for ParticleSystem block."},
        {"ParticleSystem \"a\" 1.00 {", "Unexpected end-of-file."},
        {body("LIFETIME = 2"), "Unknown particle system property!"},
        {body("POSITION XYZ(1, 2, 3)"), "Expected equals sign!"},
        {body("EventSequence \"a\" { } POSITION = XYZ(1, 2, 3)"),
         "Cannot specify any particle system properties after specifying sequences."},
        {body("bogus"), "Unexpected \"bogus\" in Particle System Block!"},
        {body("EventSequence a {"), "Must name particle sequence block!"},
        {body("EventSequence \"a\" ("), "Expected opening brace for particle sequence block!"},
        {sequence("SOURCEBLENDING = 5"), "Unknown sequence numeric property!"},
        {sequence("at 1 SIZE = 1 LIFETIME = 2"), "Cannot specify any sequence properties after specifying events."},
        {sequence("TEXTURE = smoke"), "Expected filename after texture sequence property."},
        {sequence("at 1 COLORALPHA = 3"), "Expecting particle property after time specifier!"},
        {sequence("fade so initial SIZE = 1"), "Cannot use \"fade so\" modifier on \"initial\" times."},
        {sequence("fade so at 1 EVENTTIMER = 1"), "Fading is not supported on this event."},
        {sequence("at 1 SIZE 2"), "Expecting = after Size."},
        {sequence("at 1 COLOR = XYZ(1, 2, 3)"), "Expecting RGBA(...)!"},
        {sequence("so"), "Unexpected \"so\" in Sequence Block!"},
        {sequence("EventSequence \"b\" { }"), "Unexpected \"EventSequence\" in Sequence Block!"},
    };
    for (const Case& c : cases) {
        Compiled compiled(c.text);
        EXPECT_FALSE(compiled.ok) << c.text;
        EXPECT_STREQ(particle_compile_message, c.message) << c.text;
        // This holds even for the cases that fail inside an opened sequence: a failed compile
        // leaves no partial sequence behind.
        EXPECT_EQ(compiled.emitter.sequence_count(), 0) << c.text;
    }
}

TEST(ParticleCompile, AnEventBeforeAnyPropertyAndTokensAfterTheEnd) {
    // The extra words come after the brace that closes the system, where reading has already
    // ended.
    Compiled c(sequence("final SIZE = 2\nat 1 EVENTTIMER = 0") + " trailing words ignored");
    ASSERT_TRUE(c.ok) << particle_compile_message;
    const ParticleEventSequence& s = *c.emitter.sequence(1);
    // With no lifetime read yet the final time is 0, which sorts this event ahead of the one at 1.
    EXPECT_FLOAT_EQ(s.event(1)->time, 0.0f);  // «final» before LIFETIME
    EXPECT_EQ(s.event(2)->kind, PEV_EVENT_TIMER);
}

TEST(ParticleCompile, LongNamesAndTokensStayInTheirFields) {
    const std::string huge(3000, 'N');
    Compiled c(std::string("ParticleSystem \"") + huge + "\" 1.00 { EventSequence \"" + huge + "\" { MODEL = \"" +
               huge + "\" } }");
    ASSERT_TRUE(c.ok) << particle_compile_message;
    // The std::string is built up to the terminator, so equality proves both that the name was cut
    // at the limit and that it ends there.
    EXPECT_EQ(std::string(c.emitter.name), std::string(kParticleNameChars, 'N'));
    EXPECT_EQ(std::string(c.emitter.sequence(1)->name), std::string(kParticleNameChars, 'N'));
    EXPECT_EQ(std::string(c.emitter.sequence(1)->model_name), std::string(kParticleNameChars, 'N'));
    // An overlong unexpected token keeps the message inside its buffer.
    Compiled bad(body(huge));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(std::string(particle_compile_message).size(), size_t(kParticleCompileMessageChars));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // the message is cut at its end.
    EXPECT_EQ(std::string(particle_compile_message).rfind("Unexpected \"NNN", 0), 0u);
}

// The token still has its quotes, so each side loses the quote and one character more. Without the
// padding letters "smoke.dds" becomes moke.dd, and tokens of four characters or fewer, such as
// "ab" with its quotes, give an empty name.
TEST(ParticleCompile, FileNamesDropTwoCharactersAtEachEnd) {
    char out[kParticleTextureNameChars + 1];
    struct Case {
        const char* token;
        const char* name;
    };
    const Case cases[] = {{"\"xsmoke.ddsx\"", "smoke.dds"}, {"\"smoke.dds\"", "moke.dd"}, {"\"ab\"", ""}, {"\"\"", ""}};
    for (const Case& c : cases) {
        particle_file_name(out, kParticleTextureNameChars, c.token);
        EXPECT_STREQ(out, c.name) << c.token;
    }
}

// One emitter is compiled three times with a single init. Each compile starts from no sequences,
// so the count goes 2, 1, 0 instead of adding up, and the failed last one also drops what the
// compile before it had made.
TEST(ParticleCompile, RecompilingReplacesTheSequences) {
    ParticleEmitter e;
    e.init();
    ASSERT_TRUE(e.compile(body("EventSequence \"a\" { } EventSequence \"b\" { }").c_str()));
    EXPECT_EQ(e.sequence_count(), 2);
    ASSERT_TRUE(e.compile(body("EventSequence \"c\" { }").c_str()));
    EXPECT_EQ(e.sequence_count(), 1);
    EXPECT_FALSE(e.compile("ParticleSystem"));
    EXPECT_EQ(e.sequence_count(), 0);
}

}  // namespace
