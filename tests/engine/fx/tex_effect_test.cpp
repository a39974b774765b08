// Texture effects: the time curves, the two script versions with their
// optional items, the effect and control tables by name and number, and the
// visible window that a control record gives an effect.
#include "engine/texfx/tex_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/text_file.h"
#include "engine/texfx/tex_control.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

// One sample of a curve: the rate is in cycles a second, the time in milliseconds, and the
// amplitude scales every kind used here except the linear one, whose rows leave it 0.
struct CurveCase {
    i32 kind;
    float rate;
    float amplitude;
    u32 t;
    float expected;
};

// Samples each kind at points where the answer is easy to work out. At one cycle a second, 250 ms
// is a quarter turn, so SIN gives its full 50, and 125 ms is an eighth, where the tangent is 1.
// SIN2 reaches its amplitude at half a cycle, while COS2 is already 0 at a quarter. An unknown
// kind and a rate of 0 both give 0.
TEST(TexCurve, ValuesOverTheCycle) {
    const CurveCase cases[] = {
        // A Linear shift at 0.5 cycles a second runs 0..1 over 2000 ms and jumps back.
        {TEX_CURVE_LINEAR, 0.5f, 0, 0, 0.0f},
        {TEX_CURVE_LINEAR, 0.5f, 0, 500, 0.25f},
        {TEX_CURVE_LINEAR, 0.5f, 0, 1999, 0.9995f},
        {TEX_CURVE_LINEAR, 0.5f, 0, 2000, 0.0f},
        {TEX_CURVE_LINEAR, 0.5f, 0, 2500, 0.25f},
        // A negative rate runs backwards.
        {TEX_CURVE_LINEAR, -0.5f, 0, 500, -0.25f},
        {TEX_CURVE_SIN, 1, 50, 250, 50.0f},
        {TEX_CURVE_SIN, 1, 50, 750, -50.0f},
        {TEX_CURVE_COS, 1, 2, 500, -2.0f},
        {TEX_CURVE_TAN, 1, 1, 125, 1.0f},
        {TEX_CURVE_SIN2, 1, 4, 500, 4.0f},
        {TEX_CURVE_COS2, 1, 4, 250, 0.0f},
        {TEX_CURVE_HUMP, 1, 3, 500, 3.0f},
        {TEX_CURVE_HUMP, 1, 3, 0, 0.0f},
        {99, 1, 3, 500, 0.0f},
        {TEX_CURVE_SIN, 0, 50, 250, 0.0f},
        // Cycles shorter than a millisecond stay at the cycle's start.
        {TEX_CURVE_LINEAR, 2000, 0, 1234, 0.0f},
        {TEX_CURVE_COS, -5000, 7, 999, 7.0f},
    };
    // At rate 2000 a cycle lasts 0.5 ms, which is no whole number of milliseconds to wrap the time
    // by. Such cases hold the value of time 0, which is 0 for LINEAR but the full 7 for COS.
    for (const CurveCase& c : cases)
        EXPECT_NEAR(tex_curve_value(c.kind, c.t, c.rate, c.amplitude), c.expected, 1e-4)
            << "kind " << c.kind << " rate " << c.rate << " at " << c.t;
    // A rate that is not a number must give exactly 0, because a NaN shift would spread into
    // everything computed from it.
    EXPECT_EQ(tex_curve_value(TEX_CURVE_LINEAR, 5, std::nanf(""), 0), 0.0f);
    // This rate makes a cycle of about 1e33 ms, far beyond what a 32-bit time can hold, so the
    // cycle length must not be forced into one.
    EXPECT_NEAR(tex_curve_value(TEX_CURVE_LINEAR, 5, 1e-30f, 0), 0.0f, 1e-6);
}

// Opens the source as an in-memory text with CRLF line ends. The caller owns the text object and
// gets it back by reference, so the call can stand directly in the argument list of the parser.
FileTxt& script(FileTxt& text, const std::string& source) {
    const std::string crlf = datagen::crlf_text(source);
    text.open_mem(crlf.data(), i32(crlf.size()));
    return text;
}

// Parses one record into an effect that starts zeroed, so an item the script leaves out reads as 0
// or null unless the parser sets a default. Frame times the parser allocated stay with the
// returned effect, and the caller releases them with free_frames.
TexEffect parsed(const std::string& source) {
    TexEffect effect{};
    FileTxt text;
    TexEffectRes::parse_record(script(text, source), &effect, "test");
    return effect;
}

// Visits every layer and stage slot, not just the counted ones. That relies on the effect having
// started zeroed, as parsed makes it, so that unused slots hold null.
void free_frames(TexEffect& effect) {
    for (TexEffectLayer& layer : effect.layers)
        for (TexEffectStage& s : layer.stages)
            if (s.frame_times) MEM_DEL(s.frame_times);
}

// One version-1 layer of two stages: the first with every optional item,
// the second with none.
const char* const kVersion1 =
    "Version 1\nLayers 1\nName Glass\n"
    "Material 2\nStages 2\nBaseAlpha 100\nSpare 0.75\n"
    // stage 0
    "AlphaArg1 Texture\nAlphaArg2 current\nAlphaArg3 complement\nAlphaOp modulate2\n"
    "ColorArg1 texture\nColorArg2 diffuse\nColorArg3 tfactor\nColorOp lerp\nResultArg temp\nReserved add\n"
    "FrameTime 100\nFrameCount 3\nTexture GLASS\nLayerSecondsPerFrameCustomBegin 100 200 300 End\n"
    "AlphaChangeType Sin\nAlphaChangePara1 50\nAlphaChangePara2 1\n"
    "UShiftType Linear\nUShiftPara1 9\nURate 0.5\nUWrap true\n"
    "VShiftType cos\nVShiftPara1 0.25\nVShiftPara2 2\nVShiftPara3 7\nVRate 0\nVWrap TRUE\n"
    "Bump true\nM00 1\nM01 2\nM10 3\nM11 4\nLScale 5\nLOffset 6\n"
    "Reflection true\nProjection false\nUOffset 0.1\nVOffset 0.2\nUScale 2\nVScale 3\n"
    // stage 1: straight from the texture name to the key of the U rate
    "AlphaArg1 diffuse\nAlphaArg2 nonsense\nAlphaOp selectmask\nColorArg1 specular\nColorArg2 alphareplicate\n"
    "ColorOp force_dword\nReserved disable\nFrameTime 40\nFrameCount 3\nTexture DROP\n"
    "URate 1.5\nUWrap false\nVRate -2\nVWrap true\nBump false\nReflection false\nProjection true\n"
    "UOffset 0\nVOffset 0\nUScale 1\nVScale 1\n";

// Stage 0 shows that each item lands in its own field, and stage 1 shows what the fields hold when
// the optional items are absent. The reader has to tell from the next key whether an optional item
// is present, so a mistake there would shift all the later values.
TEST(TexEffectScript, Version1ReadsEveryItemAndItsDefaults) {
    TexEffect e = parsed(kVersion1);
    EXPECT_STREQ(e.name, "Glass");
    ASSERT_EQ(e.layer_count, 1);
    const TexEffectLayer& layer = e.layers[0];
    EXPECT_EQ(layer.material, 2);
    EXPECT_EQ(layer.stage_count, 2);
    EXPECT_EQ(layer.base_alpha, 100);
    EXPECT_FLOAT_EQ(layer.unused_value, 0.75f);

    const TexEffectStage& a = layer.stages[0];
    EXPECT_EQ(a.alpha_arg1, 2);
    EXPECT_EQ(a.alpha_arg2, 1);
    // The third argument of the script is stored as argument 0, as in Direct3D. The value is 0x10
    // for complement plus 2 for texture.
    EXPECT_EQ(a.alpha_arg0, 18) << "complement is the texture argument with the complement modifier";
    EXPECT_EQ(a.alpha_op, 5);
    EXPECT_EQ(a.color_arg0, 3);
    EXPECT_EQ(a.color_op, 26);
    EXPECT_EQ(a.result_arg, 5);
    EXPECT_EQ(a.unused_word, 7);
    EXPECT_STREQ(a.texture, "GLASS");
    ASSERT_EQ(a.frame_count, 3);
    ASSERT_NE(a.frame_times, nullptr);
    // The list of times for single frames takes the place of FrameTime, which is 100 for this
    // stage.
    EXPECT_FLOAT_EQ(a.frame_times[2], 300.0f);
    EXPECT_EQ(a.alpha_kind, TEX_CURVE_SIN);
    EXPECT_FLOAT_EQ(a.alpha_params[1], 1.0f);
    EXPECT_EQ(a.u.kind, TEX_CURVE_LINEAR);
    EXPECT_FLOAT_EQ(a.u.params[0], 9.0f);
    EXPECT_FLOAT_EQ(a.u.rate, 0.5f);
    // A wrap flag becomes an address mode: 1 wraps and 3 clamps. Only the exact word true wraps,
    // so the TRUE given for V ends up as 3.
    EXPECT_EQ(a.u.address, 1);
    EXPECT_EQ(a.v.kind, TEX_CURVE_COS);
    EXPECT_FLOAT_EQ(a.v.params[2], 7.0f);
    EXPECT_EQ(a.v.address, 3) << "flag words compare with letter case";
    EXPECT_EQ(a.bump, 1);
    EXPECT_FLOAT_EQ(a.bump_matrix[3], 4.0f);
    EXPECT_FLOAT_EQ(a.luminance_offset, 6.0f);
    EXPECT_EQ(a.reflection, 1);
    EXPECT_EQ(a.projection, 0);
    EXPECT_FLOAT_EQ(a.u_offset, 0.1f);
    EXPECT_FLOAT_EQ(a.v_scale, 3.0f);

    const TexEffectStage& b = layer.stages[1];
    EXPECT_EQ(b.alpha_arg2, 0) << "an unknown word is 0";
    // The script has no AlphaArg3 for this stage, so the field keeps its zero.
    EXPECT_EQ(b.alpha_arg0, 0);
    EXPECT_EQ(b.alpha_op, 15);
    // 32 is the alpha replicate modifier 0x20 alone. Unlike complement, it brings no texture
    // argument with it.
    EXPECT_EQ(b.color_arg2, 32);
    EXPECT_EQ(b.color_op, 0x7FFFFFFF);
    EXPECT_EQ(b.result_arg, 1) << "the result argument defaults to current";
    ASSERT_NE(b.frame_times, nullptr);
    // Without a list of single times, the one FrameTime of 40 is copied to all three frames.
    for (i32 f = 0; f < 3; ++f) EXPECT_FLOAT_EQ(b.frame_times[f], 40.0f);
    // No AlphaChangeType is given, and the kind falls back to the linear curve.
    EXPECT_EQ(b.alpha_kind, TEX_CURVE_LINEAR);
    EXPECT_FLOAT_EQ(b.u.rate, 1.5f);
    EXPECT_EQ(b.u.address, 3);
    EXPECT_FLOAT_EQ(b.v.rate, -2.0f);
    EXPECT_EQ(b.v.address, 1);
    EXPECT_EQ(b.projection, 1);
    EXPECT_FLOAT_EQ(b.u_scale, 1.0f);
    free_frames(e);
}

// Uses the same script to check which items drive each curve. A linear shift takes its speed from
// URate or VRate and ignores the parameters, while the other kinds do the reverse.
TEST(TexEffectScript, ShiftsAndAlphaFollowTheirCurves) {
    TexEffect e = parsed(kVersion1);
    // Linear U: the U rate; other kinds: parameter 2 the rate, 1 the amplitude.
    EXPECT_NEAR(e.u_shift(1000, 0, 0), 0.5f, 1e-5);
    // V is a cosine with amplitude 0.25 and 2 cycles a second, so 250 ms is half a cycle and flips
    // the sign. VRate is 0 here and has no effect.
    EXPECT_NEAR(e.v_shift(0, 0, 0), 0.25f, 1e-5);
    EXPECT_NEAR(e.v_shift(250, 0, 0), -0.25f, 1e-5);
    // Stage 1 runs at 1.5 cycles a second, so half a second gives 0.75. V runs at -2, and a
    // quarter of a second gives -0.5.
    EXPECT_NEAR(e.u_shift(500, 0, 1), 0.75f, 1e-5);
    EXPECT_NEAR(e.v_shift(250, 0, 1), -0.5f, 1e-5);
    EXPECT_EQ(e.alpha_change(250, 0, 0), 50);
    EXPECT_EQ(e.alpha_change(750, 0, 0), -50);
    for (u32 t : {0u, 333u, 999u}) EXPECT_EQ(e.alpha_change(t, 0, 1), 0) << "Linear stays below 1";
    // A stage number beyond the array must be caught before it is used as an index.
    EXPECT_EQ(e.u_shift(500, 0, 7), 0.0f) << "no such stage";
    free_frames(e);
}

// Version 2 names the stages it fills, counting from 1, so Stage 2 lands in stages[1]. Stage 9 has
// no slot and its items must be read without being stored anywhere.
TEST(TexEffectScript, Version2FillsTheNamedStagesOnly) {
    TexEffect e = parsed(
        "Version 2\nLayers 1\nName Sea\nMaterial 1\nStages 2\n"
        "Stage 2\nTexture WAVES\nUShiftType Sin\nUShiftPara1 0.5\nUShiftPara2 4\nURate 0\nUWrap true\n"
        "VRate 0.25\nVWrap false\nUOffset 0.5\nVOffset 0\nUScale 1\nVScale 1\n"
        "Stage 9\nTexture LOST\nURate 0\nUWrap true\nVRate 0\nVWrap true\nUOffset 0\nVOffset 0\nUScale 1\nVScale 1\n");
    const TexEffectLayer& layer = e.layers[0];
    EXPECT_EQ(layer.stage_count, 2);
    EXPECT_STREQ(layer.stages[0].texture, "") << "stage 1 was never named";
    const TexEffectStage& s = layer.stages[1];
    EXPECT_STREQ(s.texture, "WAVES");
    EXPECT_EQ(s.u.kind, TEX_CURVE_SIN);
    EXPECT_FLOAT_EQ(s.u.params[1], 4.0f);
    EXPECT_EQ(s.u.address, 1);
    EXPECT_FLOAT_EQ(s.v.rate, 0.25f);
    EXPECT_EQ(s.v.address, 3);
    EXPECT_FLOAT_EQ(s.u_offset, 0.5f);
    EXPECT_EQ(s.color_op, 0) << "version 2 sets no operations";
    EXPECT_EQ(layer.base_alpha, 0);
    // Looks through the whole array and not just the two counted stages, so a stray write into a
    // spare slot is noticed too.
    for (const TexEffectStage& other : layer.stages) EXPECT_STRNE(other.texture, "LOST");
}

// The counts come from the text and control loops, array indexes and an allocation, so each must
// be limited before it is used.
TEST(TexEffectScript, UnknownVersionsAndDamagedCountsStayInsideTheRecord) {
    TexEffect e = parsed("Version 3\nLayers 1\nName Odd\n");
    // The record is given up at the version number, which leaves even the name after it unread.
    EXPECT_EQ(e.layer_count, 0);
    EXPECT_STREQ(e.name, "");

    // Counts beyond the five layers and stages, a frame count far beyond
    // anything drawn, and a text that ends early.
    TexEffect big = parsed(
        "Version 1\nLayers 40\nName Big\nMaterial 1\nStages 99\nBaseAlpha 1\nSpare 0\n"
        "A a\nB b\nC c\nD d\nE e\nF f\nG g\nFrameTime 5\nFrameCount 2000000000\nTexture T\n");
    EXPECT_EQ(big.layer_count, TexEffect::kMaxLayers);
    EXPECT_EQ(big.layers[0].stage_count, TexEffect::kMaxStages);
    // Two billion frame times of four bytes each would ask for about 8 GB, so the count has to be
    // cut down before the array is allocated.
    EXPECT_LE(big.layers[0].stages[0].frame_count, 999);
    free_frames(big);
}

TEST(TexEffectScript, WordsAndKindsIgnoreCase) {
    EXPECT_EQ(TexEffectRes::parse_keyword("BumpEnvMapLuminance"), 23);
    EXPECT_EQ(TexEffectRes::parse_keyword("modulateinvcolor_addalpha"), 21);
    // 0 is also what an unknown word gives, and it is the value of diffuse, so a caller cannot
    // tell these cases apart by the result.
    EXPECT_EQ(TexEffectRes::parse_keyword("selectarg1"), 0);
    EXPECT_EQ(TexEffectRes::parse_curve_kind("SIN^2"), TEX_CURVE_SIN2);
    EXPECT_EQ(TexEffectRes::parse_curve_kind("1/x^2"), TEX_CURVE_HUMP);
    EXPECT_EQ(TexEffectRes::parse_curve_kind("square"), 0);
}

// The tables read from their containers in a scratch working folder.
struct Tables {
    // The order of these two members matters: the folder must exist before cwd is initialised from
    // its path, and members are destroyed in reverse order.
    TempDir dir;
    ScopedCwd cwd{dir.path()};

    // Writes both containers before a test can call init. A Tables object has to stay alive while
    // the tables are being read, since they look for the files below the working directory.
    Tables() {
        // Makes a complete version 1 record in which only the name and the U rate vary. The rate
        // alone decides how long the effect's shift lasts.
        auto effect = [](const char* name, const char* rate) {
            return datagen::crlf_text(std::string("Version 1\nLayers 1\nName ") + name +
                                      "\nMaterial 1\nStages 1\nBaseAlpha 255\nSpare 0\n"
                                      "AlphaArg1 texture\nAlphaArg2 diffuse\nAlphaOp modulate\nColorArg1 texture\n"
                                      "ColorArg2 diffuse\nColorOp modulate\nReserved disable\nFrameTime 0\n"
                                      "FrameCount 0\nTexture T\nURate " +
                                      rate +
                                      "\nUWrap true\nVRate 0\nVWrap true\nBump false\n"
                                      "Reflection false\nProjection false\nUOffset 0\nVOffset 0\nUScale 1\nVScale 1\n");
        };
        dir.write("RESOURCE/texteff.res",
                  datagen::res_lx_image(
                      {{"A", effect("WATER", "0.5")}, {"B", effect("Awning", "0")}, {"C", effect("fast", "2000")}}));
        // The third record repeats the first name in other letters but with different timing, so a
        // lookup that picked the wrong one would be noticed.
        dir.write("RESOURCE/textctrl.res",
                  datagen::res_lx_image({{"1", datagen::crlf_text("Name BLINK\nPeriod 4000\nOffset 1000\n")},
                                         {"2", datagen::crlf_text("Name Slow\nPeriod 10000\nOffset 0\n")},
                                         {"3", datagen::crlf_text("Name blink\nPeriod 1\nOffset 1\n")}}));
    }
};

// Numbers follow the record order and start at 1. The search goes by the Name item inside the
// record, not by the record's own name in the container.
TEST(TexEffectRes, FindsEffectsAndControlsByNameIgnoringCase) {
    Tables t;
    TexEffectRes effects;
    effects.init();
    ASSERT_EQ(effects.count, 3);
    EXPECT_EQ(effects.find("water"), 1);
    EXPECT_EQ(effects.find("AWNING"), 2);
    EXPECT_EQ(effects.find("Fast"), 3);
    // 0 stands for not found and get returns null for it, so get(find(name)) needs just one check
    // by the caller.
    EXPECT_EQ(effects.find("none"), 0);
    EXPECT_EQ(effects.get(4), nullptr);
    effects.deinit();
    EXPECT_EQ(effects.count, 0);

    TexControlRes controls;
    controls.init();
    ASSERT_EQ(controls.count, 3);
    EXPECT_EQ(controls.find("blink"), 1) << "the first of two equal names";
    const TexControl* blink = controls.get(1);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->period, 4000);
    EXPECT_EQ(blink->offset, 1000);
    // The offset is added before wrapping: 3500 + 1000 = 4500, and taking away one period of 4000
    // leaves 500.
    EXPECT_EQ(blink->effect_time(3500), 500u);
    EXPECT_EQ(controls.get(0), nullptr);
}

// A control's period sets how often the effect comes round, and the length of the effect's own
// shift sets how long it is shown each time.
TEST(TexEffectRes, ControlRecordsWindowTheEffect) {
    Tables t;
    TexEffectRes effects;
    effects.init();
    TexControlRes controls;
    controls.init();
    const TexControl* slow = controls.get(2);
    // The 0.5 Linear shift lasts 2000 ms of every 10000 ms period.
    struct Case {
        u32 game_time;
        bool shown;
    } cases[] = {{0, true}, {2000, true}, {2001, false}, {9999, false}, {10000, true}, {12500, false}};
    // The time is wrapped by the period first: 12500 becomes 2500, which is past the 2000 ms shift
    // and so hidden, while 10000 becomes 0 and is shown. The end of the window is inclusive, as
    // 2000 and 2001 show.
    for (const Case& c : cases)
        EXPECT_EQ(TexEffect::in_window_at(slow, effects.get(1), c.game_time), c.shown) << c.game_time;
    // An effect without a shift is never hidden; a rate too fast to have a
    // cycle shows the effect only at the start of the period.
    EXPECT_TRUE(TexEffect::in_window_at(slow, effects.get(2), 9000));
    // Rate 2000 gives a shift of 0.5 ms, which leaves a window of no length, and 9000 lies outside
    // it.
    EXPECT_FALSE(TexEffect::in_window_at(slow, effects.get(3), 9000));
    // A record without a period has no timing: it neither wraps the time
    // nor hides the effect (and never divides by its period).
    const TexControl timeless{3, "none", 0, 250};
    // The offset of 250 is skipped along with the period, so the time comes back unchanged.
    EXPECT_EQ(timeless.effect_time(1234), 1234u);
    EXPECT_TRUE(TexEffect::in_window_at(&timeless, effects.get(1), 5000));
    // The game clock is the scaled one.
    sys.game_time_ms = 2500;
    // This form takes its time from the global game clock. 2500 lies beyond the 2000 ms window, so
    // the effect is hidden.
    EXPECT_FALSE(TexEffect::in_window(slow, effects.get(1)));
    // The clock is shared by the whole program, so it is put back for the tests that run
    // afterwards.
    sys.game_time_ms = 0;
}

}  // namespace
