/*
 * Reads texture effect records in two text layouts into layers of stages, and computes the U and V
 * shifts and alpha change of a stage at a given time. Loading parses the records in order and then
 * builds an index sorted by name. The parsers follow the text token by token and check only
 * optional keys, so the order of their reads is the format itself. Shift and alpha queries look up
 * a stage and evaluate its curve; a control record can shift and wrap the clock or limit when an
 * effect shows.
 */
#include "engine/texfx/tex_effect.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_script.h"
#include "engine/fx/tokenizer.h"

namespace {

// Record numbers and the count are stored in 16 bits.
constexpr i32 kMaxRecords = 65535;
// Frames are textures named by number; more than this is damaged data, and
// the table it would allocate is held to it.
constexpr i32 kMaxFrames = 999;
constexpr double kPi = 3.14159265358979323846;
constexpr i32 kWrap = 1;
constexpr i32 kClamp = 3;
// The number of the word "current", used when a stage names no result argument.
constexpr i32 kArgCurrent = 1;

// Numbers repeat within a table: "disable" and "current" are both 1, and the field being read
// decides which is meant.
struct Word {
    const char* text;
    i32 value;
};

// Direct3D texture operations and arguments by script word.
constexpr Word kKeywords[] = {
    {"disable", 1},
    {"arg1", 2},
    {"arg2", 3},
    {"modulate", 4},
    {"modulate2", 5},
    {"modulate4", 6},
    {"add", 7},
    {"addsigned", 8},
    {"addsigned2", 9},
    {"subtract", 10},
    {"addsmooth", 11},
    {"blenddiffusealpha", 12},
    {"blendtexturealpha", 13},
    {"blendfactoralpha", 14},
    {"blendtexturealphapm", 15},
    {"blendcurrentalpha", 16},
    {"premodulate", 17},
    {"modulatealpha_addcolor", 18},
    {"modulatecolor_addalpha", 19},
    {"modulateinvalpha_addcolor", 20},
    {"modulateinvcolor_addalpha", 21},
    {"bumpenvmap", 22},
    {"bumpenvmapluminance", 23},
    {"dotproduct3", 24},
    {"multiplyadd", 25},
    {"lerp", 26},
    {"force_dword", 0x7FFFFFFF},
    {"current", 1},
    {"diffuse", 0},
    {"selectmask", 15},
    {"specular", 4},
    {"temp", 5},
    {"texture", 2},
    {"tfactor", 3},
    // The texture argument with the complement modifier.
    {"complement", 18},
    // The bare alpha-replicate modifier.
    {"alphareplicate", 32},
};

// The word 1/x^2 selects a parabola that rises and falls once per cycle, not a reciprocal.
constexpr Word kCurveKinds[] = {
    {"Linear", TEX_CURVE_LINEAR}, {"Sin", TEX_CURVE_SIN},    {"Cos", TEX_CURVE_COS},    {"Tan", TEX_CURVE_TAN},
    {"Sin^2", TEX_CURVE_SIN2},    {"Cos^2", TEX_CURVE_COS2}, {"1/x^2", TEX_CURVE_HUMP},
};

template <size_t N>
i32 look_up(const Word (&table)[N], const char* word) {
    // Case is ignored, and an unknown word gives 0, which is also the number of "diffuse".
    for (const Word& w : table)
        if (strcasecmp(w.text, word) == 0) return w.value;
    return 0;
}

// Flag words are compared exactly.
bool is_true(const char* word) { return std::strcmp(word, "true") == 0; }

i32 keyword(FileTxt& text) { return TexEffectRes::parse_keyword(tex_script::word(text)); }

// "key value" with the key skipped.
float keyed_number(FileTxt& text) {
    // The key is passed over unchecked, so callers must ask for values in the order of the text.
    tex_script::skip(text);
    return tex_script::number(text);
}

i32 keyed_integer(FileTxt& text) {
    tex_script::skip(text);
    return tex_script::integer(text);
}

i32 keyed_keyword(FileTxt& text) {
    tex_script::skip(text);
    return keyword(text);
}

const char* keyed_word(FileTxt& text) {
    tex_script::skip(text);
    return tex_script::word(text);
}

// An optional curve: "<type key> kind" then up to three "<parameter key
// n> value", stopping at the first one missing.
void optional_curve(FileTxt& text, const char* type_key, const char* param_prefix, i32* kind, float* params) {
    // When the type key is absent, the kind and parameters keep what they held.
    if (!text.match_token(type_key)) return;
    *kind = TexEffectRes::parse_curve_kind(tex_script::word(text));
    for (i32 i = 0; i < 3; ++i) {
        char key[32];
        // For the prefix UShiftPara the keys are UShiftPara1 to UShiftPara3.
        std::snprintf(key, sizeof key, "%s%d", param_prefix, i + 1);
        if (!text.match_token(key)) return;
        params[i] = tex_script::number(text);
    }
}

// Optional shift, then its rate and wrap word.
void read_shift(FileTxt& text, const char* type_key, const char* param_prefix, TexShift* shift) {
    optional_curve(text, type_key, param_prefix, &shift->kind, shift->params);
    // The rate is read whether or not a curve came before it; only linear shifts use it, the
    // others take theirs from params[1].
    shift->rate = keyed_number(text);
    shift->address = is_true(keyed_word(text)) ? kWrap : kClamp;
}

void read_placement(FileTxt& text, TexEffectStage* s) {
    s->u_offset = keyed_number(text);
    s->v_offset = keyed_number(text);
    s->u_scale = keyed_number(text);
    s->v_scale = keyed_number(text);
}

i16 count_of(i32 value, i32 limit, const char* what, const char* where) {
    // The range is tested before narrowing, since 65537 cast to 16 bits would pass as 1. The
    // result bounds the parser's loops over layers and stages.
    if (value >= 0 && value <= limit) return i16(value);
    std::fprintf(stderr, "Texture effect %s: %s %d cut to 0..%d\n", where, what, value, limit);
    return i16(value < 0 ? 0 : limit);
}

float shift_value(const TexShift& s, u32 t) {
    // A linear shift runs at its own rate and has no amplitude; the other kinds hold the amplitude
    // in params[0] and the rate in params[1].
    if (s.kind == TEX_CURVE_LINEAR) return tex_curve_value(s.kind, t, s.rate, 0.0f);
    return tex_curve_value(s.kind, t, s.params[1], s.params[0]);
}

// The rate that decides a shift's cycle.
float shift_rate(const TexShift& s) { return s.kind == TEX_CURVE_LINEAR ? s.rate : s.params[1]; }

}  // namespace

// ---- curves -------------------------------------------------------------------

float tex_curve_value(i32 kind, u32 t, float rate, float amplitude) {
    // A rate of 0 means no movement, and it must not reach the division below.
    if (rate == 0.0f) return 0.0f;
    // The rate is in cycles per second and the period in whole milliseconds. Rate 0.5 gives 2000
    // ms; at t = 2500 the remainder is 500 and x is 0.25, a quarter of the cycle. A negative rate
    // gives a negative period, but the remainder keeps the sign of t, so x runs from 0 down
    // towards -1.
    const i32 period = truncate_to_i32(1000.0f / rate);
    // A cycle shorter than a millisecond has no phase to run through: the
    // curve stays where its cycle starts.
    const double x = period == 0 ? 0.0 : double(i64(t) % i64(period)) * double(rate) / 1000.0;
    const double a = amplitude;
    switch (kind) {
    case TEX_CURVE_LINEAR: return float(x);
    case TEX_CURVE_SIN: return float(a * std::sin(2 * kPi * x));
    case TEX_CURVE_COS: return float(a * std::cos(2 * kPi * x));
    case TEX_CURVE_TAN: return float(a * std::tan(2 * kPi * x));
    // The angle covers half a turn per cycle, giving one peak, at x = 0.5.
    case TEX_CURVE_SIN2: {
        const double s = std::sin(kPi * x);
        return float(a * s * s);
    }
    // The angle covers a full turn here, so the curve peaks at x = 0 and 0.5 and is zero at 0.25
    // and 0.75.
    case TEX_CURVE_COS2: {
        const double c = std::cos(2 * kPi * x);
        return float(a * c * c);
    }
    case TEX_CURVE_HUMP: {
        // Maps x from 0..1 to -1..1, so the curve is 0 at the start, the full amplitude at x = 0.5
        // and three quarters of it at 0.25.
        const double d = (x - 0.5) / 0.5;
        return float(a * (1 - d * d));
    }
    default: return 0.0f;
    }
}

// ---- TexEffect ----------------------------------------------------------------

const TexEffectStage* TexEffect::stage(i32 layer, i32 stage_) const {
    // The test is against the array limits, not the record's own counts, so a stage the record
    // never filled comes back zeroed and yields no shift.
    if (layer < 0 || layer >= kMaxLayers || stage_ < 0 || stage_ >= kMaxStages) return nullptr;
    return &layers[layer].stages[stage_];
}

float TexEffect::u_shift(u32 t, i32 layer, i32 stage_) const {
    const TexEffectStage* s = stage(layer, stage_);
    return s ? shift_value(s->u, t) : 0.0f;
}

float TexEffect::v_shift(u32 t, i32 layer, i32 stage_) const {
    const TexEffectStage* s = stage(layer, stage_);
    return s ? shift_value(s->v, t) : 0.0f;
}

i32 TexEffect::alpha_change(u32 t, i32 layer, i32 stage_) const {
    const TexEffectStage* s = stage(layer, stage_);
    if (!s) return 0;
    // Alpha has no separate rate field, so a linear curve takes its rate from the first parameter.
    // For a sine of amplitude 100 and rate 1, t = 125 gives 70.7, returned as 70.
    const float value = s->alpha_kind == TEX_CURVE_LINEAR
                            ? tex_curve_value(s->alpha_kind, t, s->alpha_params[0], 0.0f)
                            : tex_curve_value(s->alpha_kind, t, s->alpha_params[1], s->alpha_params[0]);
    return truncate_to_i32(value);
}

bool TexEffect::in_window(const TexControl* control, const TexEffect* effect) {
    // This uses the game clock, whereas tex_effect_time uses the last tick time.
    return in_window_at(control, effect, sys.game_time_ms);
}

bool TexEffect::in_window_at(const TexControl* control, const TexEffect* effect, u32 game_time) {
    // Without a control record, an effect or a period there is no window, so the effect counts as
    // inside.
    if (!control || !effect || control->period == 0) return true;
    const i64 t = i64(i32(game_time + u32(control->offset)));
    // The effect is inside while the time within the control period has not passed one shift
    // cycle. With period 5000, offset 0 and a U rate of 0.5, the cycle is 2000 ms: game time 6500
    // leaves 1500 and is inside, 8000 leaves 3000 and is outside.
    const i64 r = t % i64(control->period);
    // Only the first stage of the first layer decides, whatever the other stages do.
    const TexEffectStage& s = effect->layers[0].stages[0];
    for (const TexShift* shift : {&s.u, &s.v}) {
        // An axis with rate 0 sets no limit; if both axes move, each must still be within its
        // cycle.
        const float rate = shift_rate(*shift);
        if (rate != 0.0f && r > i64(truncate_to_i32(1000.0f / rate))) return false;
    }
    return true;
}

// ---- TexEffectRes ---------------------------------------------------------------

i32 TexEffectRes::parse_keyword(const char* word) { return look_up(kKeywords, word); }

i32 TexEffectRes::parse_curve_kind(const char* word) { return look_up(kCurveKinds, word); }

void TexEffectRes::init() {
    load();
    initialised = 1;
}

void TexEffectRes::load() {
    ResLX container;
    container.open(kPath, true, false);
    const i32 n = std::min(container.count, kMaxRecords);
    // The parsers rely on the zeros: optional entries that are absent leave their fields
    // untouched, and frame_times must start null.
    records = static_cast<TexEffect*>(MEM_ALLOC_ZERO(i32(sizeof(TexEffect)) * std::max(n, 1)));
    count = u16(n);
    for (i32 i = 1; i <= n; ++i) {
        records[i - 1].number = u16(i);
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(container.read(i)), container.item_size(i));
        char where[64];
        std::snprintf(where, sizeof where, "%s record %d", kPath, i);
        parse_record(text, &records[i - 1], where);
        text.close();
    }
    // The index sorts by name, so it has to wait until the records are parsed.
    build_index();
    container.close();
}

void TexEffectRes::parse_record(FileTxt& text, TexEffect* effect, const char* where) {
    tex_script::skip(text);
    const float version = tex_script::number(text);
    // A record of another version stays blank but keeps its place, so the numbers of later records
    // do not shift.
    if (version != 1.0f && version != 2.0f) return;
    effect->layer_count = count_of(keyed_integer(text), TexEffect::kMaxLayers, "layer count", where);
    tex_script::skip(text);
    tex_script::name(text, effect->name, TexEffect::kNameChars);
    if (version == 1.0f)
        parse_v1(text, effect, where);
    else
        parse_v2(text, effect);
}

// Reads the full layout, in which optional entries are tested by key and the rest are taken by
// position. Dropping or moving one read would shift the values that follow.
void TexEffectRes::parse_v1(FileTxt& text, TexEffect* effect, const char* where) {
    for (i32 l = 0; l < effect->layer_count; ++l) {
        TexEffectLayer& layer = effect->layers[l];
        layer.material = i16(keyed_integer(text));
        layer.stage_count = count_of(keyed_integer(text), TexEffect::kMaxStages, "stage count", where);
        layer.base_alpha = i16(keyed_integer(text));
        layer.unused_value = keyed_number(text);
        for (i32 st = 0; st < layer.stage_count; ++st) {
            TexEffectStage& s = layer.stages[st];
            s.alpha_arg1 = keyed_keyword(text);
            s.alpha_arg2 = keyed_keyword(text);
            // The third script argument goes to arg0, Direct3D's slot for the extra operand of
            // three-operand operations such as multiplyadd and lerp.
            if (text.match_token("AlphaArg3")) s.alpha_arg0 = keyword(text);
            s.alpha_op = keyed_keyword(text);
            s.color_arg1 = keyed_keyword(text);
            s.color_arg2 = keyed_keyword(text);
            if (text.match_token("ColorArg3")) s.color_arg0 = keyword(text);
            s.color_op = keyed_keyword(text);
            s.result_arg = text.match_token("ResultArg") ? keyword(text) : kArgCurrent;
            // Stored under an unused name, but it must be read to get past it.
            s.unused_word = keyed_keyword(text);

            s.frame_time = keyed_number(text);
            s.frame_count = keyed_integer(text);
            if (s.frame_count < 0 || s.frame_count > kMaxFrames) {
                std::fprintf(stderr, "Texture effect %s: frame count %d cut to 0..%d\n", where, s.frame_count,
                             kMaxFrames);
                s.frame_count = std::clamp(s.frame_count, 0, kMaxFrames);
            }
            tex_script::skip(text);
            tex_script::name(text, s.texture, TexEffect::kNameChars);
            // With no frames the pointer stays null, which free_frame_times takes as nothing to
            // free.
            if (s.frame_count > 0) {
                s.frame_times = static_cast<float*>(MEM_ALLOC(i32(sizeof(float)) * s.frame_count));
                // A custom list gives one time per frame and ends in a token that is skipped;
                // without it, the common frame time is copied to each frame.
                if (text.match_token("LayerSecondsPerFrameCustomBegin")) {
                    for (i32 f = 0; f < s.frame_count; ++f) s.frame_times[f] = tex_script::number(text);
                    tex_script::skip(text);
                } else {
                    for (i32 f = 0; f < s.frame_count; ++f) s.frame_times[f] = s.frame_time;
                }
            }

            optional_curve(text, "AlphaChangeType", "AlphaChangePara", &s.alpha_kind, s.alpha_params);
            read_shift(text, "UShiftType", "UShiftPara", &s.u);
            read_shift(text, "VShiftType", "VShiftPara", &s.v);

            s.bump = is_true(keyed_word(text)) ? 1 : 0;
            // The matrix and luminance values are in the text only when the bump flag is true, so
            // they may be read only then.
            if (s.bump) {
                for (float& m : s.bump_matrix) m = keyed_number(text);
                s.luminance_scale = keyed_number(text);
                s.luminance_offset = keyed_number(text);
            }
            s.reflection = is_true(keyed_word(text)) ? 1 : 0;
            s.projection = is_true(keyed_word(text)) ? 1 : 0;
            read_placement(text, &s);
        }
    }
}

// Reads the shorter layout, which gives textures, shifts and placement but no operations or frame
// times. A stage goes to the slot its own number names: number 3 fills element 2 wherever it
// stands in the list.
void TexEffectRes::parse_v2(FileTxt& text, TexEffect* effect) {
    for (i32 l = 0; l < effect->layer_count; ++l) {
        TexEffectLayer& layer = effect->layers[l];
        layer.material = i16(keyed_integer(text));
        const i32 stages = keyed_integer(text);
        layer.stage_count = i16(std::clamp(stages, 0, TexEffect::kMaxStages));
        for (i32 k = 0; k < stages && k < TexEffect::kMaxStages; ++k) {
            const i32 number = keyed_integer(text);
            // A stage number outside 1..5 is read and dropped.
            TexEffectStage dropped{};
            // The dropped stage is still parsed in full so that the next one starts at the right
            // token.
            TexEffectStage& s = number >= 1 && number <= TexEffect::kMaxStages ? layer.stages[number - 1] : dropped;
            tex_script::skip(text);
            tex_script::name(text, s.texture, TexEffect::kNameChars);
            read_shift(text, "UShiftType", "UShiftPara", &s.u);
            read_shift(text, "VShiftType", "VShiftPara", &s.v);
            read_placement(text, &s);
        }
    }
}

void TexEffectRes::build_index() {
    if (index) MEM_DEL(index);
    index = nullptr;
    // With no records the index stays null, and find() falls back to its plain loop, which returns
    // 0.
    if (count == 0) return;
    index = static_cast<i32*>(MEM_ALLOC(i32(sizeof(i32)) * count));
    for (i32 i = 0; i < count; ++i) index[i] = i + 1;
    // Stable, so of records with the same name the lowest number comes first and is the one found.
    std::stable_sort(index, index + count,
                     [this](i32 a, i32 b) { return strcasecmp(records[a - 1].name, records[b - 1].name) < 0; });
}

i32 TexEffectRes::find(const char* name) const {
    if (!name) return 0;
    // Before the index exists, a scan in number order gives the same answer, the lowest number of
    // that name.
    if (!index) {
        for (i32 i = 0; i < count; ++i)
            if (strcasecmp(records[i].name, name) == 0) return i + 1;
        return 0;
    }
    const i32* found = std::lower_bound(index, index + count, name, [this](i32 n, const char* key) {
        return strcasecmp(records[n - 1].name, key) < 0;
    });
    // The position found may hold the next higher name, so equality is tested before its number is
    // returned.
    return found != index + count && strcasecmp(records[*found - 1].name, name) == 0 ? *found : 0;
}

void TexEffectRes::free_frame_times() {
    // Walks the whole layer and stage arrays, not the counts, and clears the pointers so a second
    // pass frees nothing.
    for (i32 i = 0; i < count; ++i)
        for (TexEffectLayer& layer : records[i].layers)
            for (TexEffectStage& s : layer.stages)
                if (s.frame_times) {
                    MEM_DEL(s.frame_times);
                    s.frame_times = nullptr;
                }
}

void TexEffectRes::deinit() {
    if (!initialised) return;
    // Must come before the records are freed, since the frame time pointers are stored in them.
    free_frame_times();
    if (records) MEM_DEL(records);
    if (index) MEM_DEL(index);
    records = nullptr;
    index = nullptr;
    count = 0;
    initialised = 0;
}

u32 tex_effect_time(i32 control) {
    const u32 t = sys.last_tick_time;
    // A number without a record, 0 included, gives null, and the tick time is then returned
    // unchanged.
    const TexControl* record = tex_control_res.get(control);
    return record ? record->effect_time(t) : t;
}
