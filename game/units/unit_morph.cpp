// Morph keyframe scripts and the INTRO tool (see unit_morph.h), and a
// unit's morph animation: a keyframe list stamped with the millisecond clock
// when it starts, each keyframe showing its weights for the gap that leads
// up to it, the whole list stamped again when it has played out and loops.
#include "game/units/unit_morph.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/text_file.h"
#include "game/units/unit.h"
#include "platform/msgbox.h"

namespace {

constexpr i16 kPlainKind = 1, kExpressionKind = 2;
constexpr char kOutputName[] = "INTRO.TXT";
constexpr char kExtension[] = ".TXT";
constexpr i32 kToolArguments = 2;
constexpr float kMsPerSecond = 1000.0f;

float clamp_weight(float w) {
    // The negated test also sends a NaN to 0, because a NaN fails every comparison.
    if (!(w > 0.0f)) return 0.0f;
    return w > MorphKeyframe::kFullWeight ? MorphKeyframe::kFullWeight : w;
}

// The decimal number at `text` (after blanks), read the way a C program
// reads one: sign, digits, a point and digits, an exponent. No number reads
// as 0; a number beyond the float range as an infinity.
float read_decimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Only characters of the decimal grammar are copied here, so strtof never sees a hexadecimal
    // number, "inf" or "nan". From "1.50s," it gets "1.50".
    char number[64];
    i32 n = 0;
    const auto take = [&](char c) {
        // One byte stays free for the closing 0, and characters past that are dropped.
        if (n < i32(sizeof number) - 1) number[n++] = c;
    };
    if (*p == '+' || *p == '-') take(*p++);
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p) take(*p), digits = true;
    if (*p == '.') {
        take(*p++);
        for (; *p >= '0' && *p <= '9'; ++p) take(*p), digits = true;
    }
    // A lone sign or point is no number.
    if (!digits) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        // The exponent is taken only when a digit follows, so "2e" and "2e+" both read as 2.
        if (*e >= '0' && *e <= '9') {
            take(*p++);
            if (*p == '+' || *p == '-') take(*p++);
            for (; *p >= '0' && *p <= '9'; ++p) take(*p);
        }
    }
    number[n] = 0;
    return std::strtof(number, nullptr);
}

[[gnu::format(printf, 1, 2)]] void show(const char* format, ...) {
    char text[File::kMaxPath + 128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    msg_box.show(text, nullptr, plat::MB_OK | plat::MB_ICONINFORMATION);
}

// The argument as a file name: ".TXT" appended unless its upper-case form
// holds it. False when the name cannot be a file name at all.
bool file_name_of(const char* argument, char (&out)[File::kMaxPath + 1]) {
    const size_t length = std::strlen(argument);
    bool has_extension = false;
    // Written as a sum because length - 4 would wrap round for a name shorter than the extension.
    // The match may stand anywhere: "a.txt.bak" stays as it is, "face" becomes "face.TXT".
    for (size_t i = 0; i + 4 <= length && !has_extension; ++i)
        has_extension = strncasecmp(argument + i, kExtension, 4) == 0;
    const size_t total = length + (has_extension ? 0 : 4);
    // A total of exactly kMaxPath still fits, since `out` has one byte more for the closing 0.
    if (total > size_t(File::kMaxPath)) return false;
    std::memcpy(out, argument, length + 1);
    if (!has_extension) std::memcpy(out + length, kExtension, sizeof kExtension);
    return true;
}

}  // namespace

// ---- one keyframe -----------------------------------------------------------------------------

void MorphKeyframe::clear() { std::memset(this, 0, sizeof *this); }

const MorphEntry* MorphKeyframe::find(const char* name) const {
    for (i32 i = 0; i < count; ++i)
        if (strcasecmp(entries[i].name, name) == 0) return &entries[i];
    return nullptr;
}

i32 MorphKeyframe::add_entry(const char* name, float weight) {
    char cut[kMaxName + 1];
    // The name is cut before the search, since the stored names are cut too; a long name would
    // otherwise miss its own earlier entry.
    std::snprintf(cut, sizeof cut, "%s", name ? name : "");
    weight = clamp_weight(weight);
    for (i32 i = 0; i < count; ++i)
        if (strcasecmp(entries[i].name, cut) == 0) {
            // Both parts are already within 0..100, so the sum can only pass the top: 60 and 70
            // give 100.
            entries[i].weight = clamp_weight(entries[i].weight + weight);
            return i + 1;
        }
    if (count >= kMaxEntries) return -1;
    MorphEntry& e = entries[count];
    std::memcpy(e.name, cut, sizeof cut);
    e.kind = strncasecmp(cut, "EX", 2) == 0 ? kExpressionKind : kPlainKind;
    e.weight = weight;
    return count++;
}

bool MorphKeyframe::parse(const char* line) {
    clear();
    if (!line || !line[0] || line[0] == '/') return false;
    // The first lower-case "s," wins wherever it stands, and "S," is tried only when there is
    // none. For "1.50s,mouth_a|EXsmile[40]" the time is 1.5, mouth_a gets the full weight and
    // EXsmile 40.
    const char* start = std::strstr(line, "s,");
    if (!start) start = std::strstr(line, "S,");
    if (!start) return false;
    time = read_decimal(line);
    if (!std::isfinite(time)) {
        time = 0;
        return false;
    }
    const char* p = start + 2;
    // The limit counts the pieces between bars, so a repeated name uses up one of the 25 as well.
    for (i32 n = 0; n < kMaxEntries; ++n) {
        const char* end = std::strchr(p, '|');
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        // The search ends with this piece; a bracket that belongs to a later entry must not be
        // taken for this one.
        const char* bracket = static_cast<const char*>(std::memchr(p, '[', length));
        const size_t name_length = bracket ? size_t(bracket - p) : length;
        char name[kMaxName + 1];
        const size_t kept = name_length < size_t(kMaxName) ? name_length : size_t(kMaxName);
        std::memcpy(name, p, kept);
        name[kept] = 0;
        // The closing bracket needs no check, because the number ends at the first character that
        // is no part of it. A piece with no name still becomes an entry, which is_valid then
        // refuses.
        add_entry(name, bracket ? read_decimal(bracket + 1) : kFullWeight);
        if (!end) break;
        p = end + 1;
    }
    return count > 0;
}

// One bad entry refuses the whole keyframe: "1.0s,a[0]|b" is dropped together with its b.
bool MorphKeyframe::is_valid() const {
    if (count < 1) return false;
    for (i32 i = 0; i < count; ++i)
        if (!entries[i].name[0] || entries[i].weight == 0.0f) return false;
    return true;
}

i32 MorphKeyframe::format(char* out) const {
    i32 n = std::snprintf(out, kMaxTimeText + 1, "%s", misc.format_float(time, 1));
    // snprintf answers the length the text would have had, which may lie past what it wrote.
    if (n > kMaxTimeText) n = kMaxTimeText;
    // Stops at kMaxWrittenLine, which leaves the last byte of `out` for the closing 0.
    const auto put = [&](const char* text) {
        for (; *text && n < kMaxWrittenLine; ++text) out[n++] = *text;
    };
    put("s,");
    for (i32 i = 0; i < count; ++i) {
        if (i) put("|");
        put(entries[i].name);
        // A full weight is left out because parse gives an entry without brackets the full weight.
        // Other weights lose their fraction: 66.7 is written from 66.
        if (entries[i].weight != kFullWeight) {
            put("[");
            put(misc.format_number(i32(entries[i].weight), 1));
            put("]");
        }
    }
    put("\r\n");
    out[n] = 0;
    return n;
}

void MorphKeyframe::write(File& file) const {
    char line[kMaxWrittenLine + 1];
    const i32 length = format(line);
    file.write(line, length);
}

// ---- keyframe lists ---------------------------------------------------------------------------

void MorphKeyframeList::join(const MorphKeyframe& frame) {
    // The first keyframe not earlier than the new one.
    i32 lo = 1, hi = frames.count + 1;
    // Binary search over 1-based positions, where count + 1 means the end. With times 1, 2, 4 and
    // a new 3, mid 2 moves lo to 3, mid 3 moves hi to 3, and the keyframe goes in at 3, before the
    // 4.
    while (lo < hi) {
        const i32 mid = (lo + hi) / 2;
        if (get(mid)->time < frame.time)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Times must be exactly equal to share a keyframe. Adding the entries here instead of
    // inserting keeps one keyframe per time.
    if (lo <= frames.count && get(lo)->time == frame.time) {
        MorphKeyframe* same = static_cast<MorphKeyframe*>(frames.get(lo));
        for (i32 i = 0; i < frame.count; ++i) same->add_entry(frame.entries[i].name, frame.entries[i].weight);
        return;
    }
    frames.insert_at(lo, &frame);
}

void MorphKeyframeList::read_text(const char* path) {
    FileTxt text;
    text.open(path);
    char line[MorphKeyframe::kMaxLine + 1];
    MorphKeyframe frame;
    for (;;) {
        const char* more = text.read_line(line, MorphKeyframe::kMaxLine);
        // The line is parsed before the end is tested, so text that arrives together with the null
        // answer still counts.
        if (frame.parse(line) && frame.is_valid()) join(frame);
        if (!more) break;
    }
    text.close();
}

namespace {

// Each entry of `frame` joins `out` as a keyframe of its own at `time`.
void join_entries(MorphKeyframeList& out, float time, const MorphEntry* entries, i32 count) {
    // Joining the entries singly leaves it to join to find or make the keyframe at this time and
    // to add up weights of the same name.
    MorphKeyframe single;
    for (i32 i = 0; i < count; ++i) {
        single.clear();
        single.time = time;
        single.add_entry(entries[i].name, entries[i].weight);
        out.join(single);
    }
}

// The other track's weights at the keyframe's time, from its keyframes of
// another kind just before and just after; nothing without both.
void join_interpolated(MorphKeyframeList& out, const MorphKeyframe& k, const MorphKeyframeList& other) {
    const float t = k.time;
    const MorphKeyframe* before = nullptr;
    const MorphKeyframe* after = nullptr;
    for (i32 i = 1; i <= other.count(); ++i) {
        const MorphKeyframe* o = other.get(i);
        if (o->first_kind() == k.first_kind()) continue;
        // The other track has a keyframe at this very time, whose own entries the merge joins
        // anyway; interpolating as well would add its weights twice.
        if (o->time == t) {
            before = after = nullptr;
            break;
        }
        // The list is in time order, so the last earlier keyframe and the first later one are the
        // nearest, and the search can end there.
        if (o->time < t) {
            before = o;
        } else {
            after = o;
            break;
        }
    }
    if (!before || !after) return;
    // Greater than 0, since `before` is earlier than t and `after` later.
    const float span = after->time - before->time;
    const float r = (t - before->time) / span;
    MorphEntry value;
    for (i32 i = 0; i < before->count; ++i) {
        value = before->entries[i];
        // A name missing from `after` counts as weight 0 there and fades out. With 20 at 1.0 s and
        // 60 at 3.0 s, a keyframe at 1.5 s has r = 0.25 and gets 0.75 * 20 + 0.25 * 60 = 30.
        const MorphEntry* same = after->find(value.name);
        value.weight = (1.0f - r) * value.weight + r * (same ? same->weight : 0.0f);
        join_entries(out, t, &value, 1);
    }
    // The same blend seen from the later side, for names that fade in: 60 at 3.0 s gives r_after =
    // 0.75 at 1.5 s and a weight of 15.
    const float r_after = (after->time - t) / span;
    for (i32 i = 0; i < after->count; ++i) {
        // Names in both keyframes were joined by the loop above, and a second join would add to
        // them.
        if (before->find(after->entries[i].name)) continue;
        value = after->entries[i];
        value.weight = (1.0f - r_after) * value.weight;
        join_entries(out, t, &value, 1);
    }
}

}  // namespace

void merge_morph_keyframes(const MorphKeyframeList& first, const MorphKeyframeList& second, MorphKeyframeList& out) {
    out.clear();
    const MorphKeyframeList* tracks[2] = {&first, &second};
    for (i32 f = 0; f < 2; ++f)
        for (i32 i = 1; i <= tracks[f]->count(); ++i) {
            const MorphKeyframe* k = tracks[f]->get(i);
            // Interpolation reads the two input lists, not `out`, so weights already merged do not
            // feed into later ones. `out` must be neither input, as it is emptied first.
            join_interpolated(out, *k, *tracks[1 - f]);
            join_entries(out, k->time, k->entries, k->count);
        }
}

// ---- the INTRO tool ---------------------------------------------------------------------------

int run_intro_tool(int count, char** arguments) {
    if (count != kToolArguments) {
        show("Error: Illegal number of arguments: %d\r\nexpecting 2 arguments only.", count);
        return 1;
    }
    char names[kToolArguments][File::kMaxPath + 1];
    for (i32 i = 0; i < kToolArguments; ++i) {
        const char* argument = arguments[i] ? arguments[i] : "";
        const bool named = file_name_of(argument, names[i]);
        if (!named || !misc.file_exists(names[i])) {
            // When no file name could be made, names[i] is unfilled, so the message shows the raw
            // argument.
            show("Error: File not found: %s\r\n", named ? names[i] : argument);
            return 1;
        }
    }
    MorphKeyframeList tracks[kToolArguments];
    for (i32 i = 0; i < kToolArguments; ++i) tracks[i].read_text(names[i]);
    MorphKeyframeList merged;
    merge_morph_keyframes(tracks[0], tracks[1], merged);
    File out;
    // Both inputs are read and merged by now, so INTRO.TXT may itself be one of them.
    out.create(kOutputName, true, false);
    for (i32 i = 1; i <= merged.count(); ++i) merged.get(i)->write(out);
    out.close();
    return 0;
}

// ---- a unit's morph animation -------------------------------------------------------------------

// The keyframes a unit plays and the clock stamp of each (0 unstamped).
struct UnitMorph {
    MorphKeyframeList frames;
    // Entry n belongs to keyframe n of `frames`, so both must keep the same length.
    DynArray stamps;  // u32 per keyframe

    UnitMorph() { stamps.init(i32(sizeof(u32)), MorphKeyframeList::kGrowStep, 0); }
    u32& stamp(i32 n) { return *static_cast<u32*>(stamps.get(n)); }
    // Keyframe n's window in ms of the clock: from its stamp plus its time,
    // as long as the gap since keyframe n - 1.
    void window(i32 n, u32* start, u32* end) {
        const MorphKeyframe* k = frames.get(n);
        // The first keyframe has no gap, so its window is empty. With times 1.0 and 1.5 and a
        // stamp of 10000, keyframe 2 runs from 11500 to 12000.
        const float gap = n > 1 ? k->time - frames.get(n - 1)->time : 0.0f;
        *start = stamp(n) + u32(std::lround(k->time * kMsPerSecond));
        *end = *start + u32(std::lround(gap * kMsPerSecond));
    }
};

namespace {

// A stamp is never 0, which marks an unstamped keyframe.
u32 stamp_now() {
    const u32 now = misc.get_time_ms();
    return now ? now : 1;
}

}  // namespace

void Unit::set_morph_keyframes(const MorphKeyframeList& list) {
    // Comes before the empty test, so an empty list simply ends the old animation.
    free_morph();
    if (list.count() == 0) return;
    morph = mem_new<UnitMorph>();
    for (i32 i = 1; i <= list.count(); ++i) {
        // The times in `list` are distinct, so each join inserts one keyframe and the stamps
        // appended beside it stay in step.
        morph->frames.join(*list.get(i));
        const u32 none = 0;
        morph->stamps.append(&none);
    }
}

void Unit::free_morph() {
    if (morph) mem_delete(morph);
    morph = nullptr;
    flags &= u8(~FLAG_MORPHING);
}

void Unit::morph_start() {
    flags |= FLAG_MORPHING;
    if (!morph) return;
    // One reading serves the whole list, so the windows lie apart exactly as the keyframe times
    // say.
    const u32 now = stamp_now();
    for (i32 i = 1; i <= morph->frames.count(); ++i) morph->stamp(i) = now;
}

void Unit::morph_end() {
    // Without the flag morph_step does not start the list again.
    flags &= u8(~FLAG_MORPHING);
    if (!morph) return;
    for (i32 i = 1; i <= morph->frames.count(); ++i) morph->stamp(i) = 0;
}

void Unit::morph_step() {
    if (!morph) return;
    const u32 now = misc.get_time_ms();
    bool any = false;
    for (i32 i = 1; i <= morph->frames.count(); ++i) {
        if (!morph->stamp(i)) continue;
        u32 start = 0, end = 0;
        morph->window(i, &start, &end);
        // The signed difference survives the wrap of the 32-bit clock: now 5 and end 0xFFFFFFFB
        // give 10, which is past the end.
        if (i32(now - end) > 0)
            morph->stamp(i) = 0;
        else
            any = true;
    }
    // Every window has passed, so the list starts over from the present time.
    if (!any && (flags & FLAG_MORPHING)) morph_start();
}

const MorphKeyframe* Unit::morph_keyframe() const {
    if (!morph) return nullptr;
    const u32 now = misc.get_time_ms();
    const MorphKeyframe* shown = nullptr;
    for (i32 i = 1; i <= morph->frames.count(); ++i) {
        // An unstamped keyframe is remembered as the latest one played, which fills the pause
        // until the next window opens. With no stamps at all this ends on the last keyframe;
        // before the first window has passed the answer is null.
        if (!morph->stamp(i)) {
            shown = morph->frames.get(i);
            continue;
        }
        u32 start = 0, end = 0;
        morph->window(i, &start, &end);
        if (i32(now - start) >= 0 && i32(end - now) > 0) return morph->frames.get(i);
        // At this exact millisecond the window is closed but morph_step has not yet cleared the
        // stamp, so the keyframe counts as played.
        if (now == end) shown = morph->frames.get(i);
    }
    return shown;
}

// Scales 0..100 to 0..1, so 40 gives 0.4. No keyframe, a null target or a name the keyframe lacks
// gives 0.
float Unit::morph_weight(const char* target) const {
    const MorphKeyframe* k = morph_keyframe();
    const MorphEntry* e = k && target ? k->find(target) : nullptr;
    return e ? e->weight / MorphKeyframe::kFullWeight : 0.0f;
}
