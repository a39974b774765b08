/*
 * Reads texture animation scripts into files, time curves and animations, and finds them again by
 * model name and label. Each script goes through one parser, which takes the curves before the
 * animations because animator lines name curves by position. Animations are allocated singly and
 * reached through a pointer table, so they stay put while it grows; script files sit directly in
 * an array that may move. The sorted lists of 1-based numbers are built after reading, and name
 * lookups binary-search them in the same case-blind order.
 */
#include "engine/texfx/tex_anim.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/texfx/tex_script.h"
#include "platform/files.h"

namespace {

// Capacity rises by a fixed amount: an empty table gets room for 16, and the 17th element takes it
// to 32.
constexpr i32 kGrowStep = 16;
constexpr i32 kMaxPath = 260;
constexpr i32 kWrap = 1;

// Both version-1.1 forms of an animator line carry loop flags and address words.
bool long_lines(const TexAnimFile* file) { return file->version == 1.1f; }

// Builds an object in engine memory, so it must be released by a destructor call and MEM_DEL, as
// destroy_curve does, not by delete.
template <typename T, typename... Args>
T* make(Args... args) {
    return new (MEM_ALLOC(i32(sizeof(T)))) T(args...);
}

void destroy_curve(TexelTimeCurve* curve) {
    curve->~TexelTimeCurve();
    MEM_DEL(curve);
}

// Grows `array` of `capacity` elements by the grow step when `count` reached it.
template <typename T>
void reserve_one(T*& array, i32 count, i32& capacity) {
    // Only makes room; the caller raises the count. The block may move, so a pointer or reference
    // to an element holds only until the next call.
    if (count < capacity) return;
    capacity += kGrowStep;
    array = static_cast<T*>(MEM_RESIZE(array, i32(sizeof(T)) * capacity));
}

bool starts_with(const char* token, char c) { return token[0] == c; }

void syntax_error(const char* where) { error.fatal("syntax error in %s", where); }

// A section ends at a token beginning with "["; it must be the section's
// closing word, which is consumed.
bool at_section_end(FileTxt& text, const char* closing, const char* where) {
    const char* t = tex_script::peek(text);
    if (!starts_with(t, '[')) return false;
    if (strcasecmp(t, closing) != 0) syntax_error(where);
    tex_script::skip(text);
    return true;
}

u32 duration(FileTxt& text) { return u32(tex_script::integer(text)); }

}  // namespace

// ---- loading ----------------------------------------------------------------------

void TexAnimRes::load() {
    // The container goes first and takes the lower numbers. As the sorts are stable and the
    // searches return the first match, its scripts win over folder files with the same key.
    load_container(kContainer);
    load_folder(kFolder);
    build_anim_index();
    build_file_index();
}

void TexAnimRes::load_container(const char* path) {
    if (!misc.file_exists(path)) return;
    ResLX container;
    container.open(path, true, false);
    for (i32 i = 1; i <= container.count; ++i) {
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(container.read(i)), container.item_size(i));
        parse_file(text, "");
        text.close();
    }
    container.close();
}

// Reads the scripts of one folder, then calls itself for the subfolders, so a folder's own files
// get lower numbers than those below it. The folder string must end in a separator, since names
// are appended directly.
void TexAnimRes::load_folder(const char* folder) {
    char pattern[kMaxPath + 1];
    // snprintf returns the length the whole text needs, so 261 or more means it was cut.
    if (std::snprintf(pattern, sizeof pattern, "%s*.TTI", folder) >= i32(sizeof pattern)) return;
    plat::FindData found;
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            // In a do-while, continue goes to the loop condition, so the search still advances.
            if (found.is_folder) continue;
            char path[kMaxPath + 1];
            if (std::snprintf(path, sizeof path, "%s%s", folder, found.name) >= i32(sizeof path)) continue;
            FileTxt text;
            text.open(path);
            parse_file(text, path);
            text.close();
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    // A second search is needed because the first pattern asks only for .TTI names. This pattern
    // is shorter than the first, which already fitted, so its length needs no check.
    std::snprintf(pattern, sizeof pattern, "%s*", folder);
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            if (!found.is_folder) continue;
            char sub[kMaxPath + 1];
            if (std::snprintf(sub, sizeof sub, "%s%s\\", folder, found.name) >= i32(sizeof sub)) continue;
            load_folder(sub);
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
}

void TexAnimRes::parse_file(FileTxt& text, const char* where) {
    // The slot is counted only at the end, so a script left early has its slot reused by the next
    // one.
    reserve_one(files, file_count, file_capacity);
    TexAnimFile* file = &files[file_count];
    // reserve_one depends on the null arrays and zero capacities this sets.
    std::memset(file, 0, sizeof *file);
    file->number = file_count + 1;

    text.rewind();
    if (!text.find("[HEADER]")) return syntax_error(where);
    tex_script::skip_comments(text);
    tex_script::skip(text);
    file->version = tex_script::number(text);

    // Each section is searched for from the start, so their order in the text is free.
    text.rewind();
    if (!text.find("[MODEL]")) return syntax_error(where);
    tex_script::skip_comments(text);
    tex_script::skip(text);
    tex_script::name(text, file->model_name, 32);
    tex_script::skip_comments(text);
    tex_script::skip(text);
    const char kind = tex_script::word(text)[0];
    file->model_kind = kind == 'S' || kind == 's' ? 0 : 1;

    text.rewind();
    if (text.find("[CURVE]")) read_curves(text, file, where);
    text.rewind();
    if (text.find("[ANIMUV]")) read_animations(text, file, where);

    sort_file_anims(file);
    ++file_count;
}

void TexAnimRes::read_curves(FileTxt& text, TexAnimFile* file, const char* where) {
    for (;;) {
        tex_script::skip_comments(text);
        if (at_section_end(text, "[/CURVE]", where)) return;
        if (!starts_with(tex_script::peek(text), '{')) return;
        tex_script::skip(text);
        char kind[16];
        tex_script::name(text, kind, 15);
        TexelTimeCurve* curve = nullptr;
        if (strcasecmp(kind, "COMPOSE") == 0) {
            auto* composed = make<TexelTimeComposedCurve>(0.0f);
            // The indices run up to the closing brace, which the entry's
            // closing token below consumes. An index naming no earlier curve
            // adds nothing.
            for (const char* t = tex_script::peek(text); t[0] && std::strcmp(t, "}") != 0; t = tex_script::peek(text)) {
                const i32 index = tex_script::integer(text);
                // The curve being built is not counted yet: in the fourth entry, index 3 fails
                // against a count of 3. A composed curve can thus take in earlier curves but never
                // itself.
                if (index >= 0 && index < file->curve_count) composed->push(file->curves[index]);
            }
            curve = composed;
        } else {
            const float offset = tex_script::number(text);
            if (strcasecmp(kind, "CONST") == 0) {
                curve = make<TexelTimeConstantCurve>(offset, tex_script::number(text), 0u);
            } else if (strcasecmp(kind, "CONST2") == 0) {
                // Read into a local first, because C++ does not fix the order in which arguments
                // are evaluated and the reads must follow the text. The branches below do the
                // same.
                const float value = tex_script::number(text);
                curve = make<TexelTimeConstantCurve>(offset, value, duration(text));
            } else if (strcasecmp(kind, "LINEAR") == 0) {
                const float from = tex_script::number(text);
                const float to = tex_script::number(text);
                curve = make<TexelTimeLinearCurve>(offset, from, to, duration(text));
            } else if (strcasecmp(kind, "SIN") == 0 || strcasecmp(kind, "COS") == 0) {
                const float cycles = tex_script::number(text);
                const float amplitude = tex_script::number(text);
                const u32 length = duration(text);
                const u32 phase = duration(text);
                if (strcasecmp(kind, "SIN") == 0)
                    curve = make<TexelTimeSinCurve>(offset, cycles, amplitude, length, phase);
                else
                    curve = make<TexelTimeCosCurve>(offset, cycles, amplitude, length, phase);
            } else {
                error.fatal("unknown token in %s", where);
                return;
            }
        }
        tex_script::skip(text);
        // Appending in reading order makes an entry's place in the section its 0-based index for
        // animators and COMPOSE.
        reserve_one(file->curves, file->curve_count, file->curve_capacity);
        file->curves[file->curve_count++] = curve;
    }
}

// Registers a zeroed animation twice: by pointer in the shared table and by number in the file's
// list. The number is taken after the count goes up, so the first is 1.
TexAnim* TexAnimRes::new_anim(TexAnimFile* file) {
    auto* a = static_cast<TexAnim*>(MEM_ALLOC_ZERO(i32(sizeof(TexAnim))));
    a->model_kind = -1;
    reserve_one(anims, anim_count, anim_capacity);
    anims[anim_count++] = a;
    a->number = anim_count;
    reserve_one(file->anims, file->anim_count, file->anim_capacity);
    file->anims[file->anim_count++] = a->number;
    return a;
}

// Each pass of the outer loop makes one animation, from a labelled group opened by a parenthesis
// or from a bare run of animator lines; the inner loop takes the brace entries that follow.
void TexAnimRes::read_animations(FileTxt& text, TexAnimFile* file, const char* where) {
    for (;;) {
        tex_script::skip_comments(text);
        if (at_section_end(text, "[/ANIMUV]", where)) return;
        const char* t = tex_script::peek(text);
        TexAnim* a = nullptr;
        if (starts_with(t, '(')) {
            tex_script::skip(text);
            tex_script::skip(text);
            a = new_anim(file);
            tex_script::name(text, a->label, TexAnim::kLabelChars);
            tex_script::skip(text);
            tex_script::skip_comments(text);
        } else if (starts_with(t, '{')) {
            // The brace stays unread for the loop below. The zeroed label is the empty one, which
            // a null label finds.
            a = new_anim(file);
        } else {
            return;
        }
        while (starts_with(tex_script::peek(text), '{')) {
            tex_script::skip(text);
            // An animation without an animator line keeps an empty model name, so a search for a
            // named model passes it by.
            if (a->count == 0) {
                std::memcpy(a->model_name, file->model_name, sizeof a->model_name);
                a->model_kind = file->model_kind;
            }
            reserve_one(a->stages, a->count, a->capacity);
            TexAnimStage& s = a->stages[a->count++];
            s.material = tex_script::integer(text);
            s.stage = tex_script::integer(text);
            const i32 u = tex_script::integer(text);
            const i32 v = tex_script::integer(text);
            // An index outside the list, such as -1, gives a null curve for that axis.
            auto curve = [file](i32 n) { return n >= 0 && n < file->curve_count ? file->curves[n] : nullptr; };
            // The slot may be raw memory from a resize, so it gets a default value before init
            // sets the curves.
            s.animator = TexCoordAnimation();
            s.animator.init(curve(u), curve(v));
            // Other versions have no such words; reading four more tokens would swallow the
            // closing brace and run into the next line.
            if (long_lines(file)) {
                s.animator.u_loops = tex_script::integer(text) > 0 ? 1 : 0;
                s.animator.v_loops = tex_script::integer(text) > 0 ? 1 : 0;
                s.animator.u_address = address_mode(tex_script::word(text));
                s.animator.v_address = address_mode(tex_script::word(text));
            }
            tex_script::skip(text);
        }
    }
}

i32 TexAnimRes::address_mode(const char* word) {
    // These are Direct3D's address mode numbers, so CLAMP is 3 although it stands after BORDER. An
    // unknown word falls back to wrapping.
    static const struct {
        const char* word;
        i32 mode;
    } kModes[] = {{"WRAP", 1}, {"MIRROR", 2}, {"BORDER", 4}, {"CLAMP", 3}, {"MIRRORONCE", 5}};
    for (const auto& m : kModes)
        if (strcasecmp(m.word, word) == 0) return m.mode;
    return kWrap;
}

// ---- indices ---------------------------------------------------------------------

namespace {

// Orders by model, then by label, ignoring case: (Door, open) comes before (door, shut). Sorting
// and searching must share this order, or the binary search would miss entries.
int compare_anim_key(const TexAnim* a, const char* model, const char* label) {
    const int by_model = strcasecmp(a->model_name, model);
    return by_model != 0 ? by_model : strcasecmp(a->label, label ? label : "");
}

}  // namespace

bool TexAnimRes::anim_less(i32 a, i32 b) const {
    const TexAnim* y = anims[b - 1];
    return compare_anim_key(anims[a - 1], y->model_name, y->label) < 0;
}

void TexAnimRes::sort_file_anims(TexAnimFile* file) {
    // Stable, so animations with equal keys keep their reading order and a search returns the
    // first one read.
    std::stable_sort(file->anims, file->anims + file->anim_count, [this](i32 a, i32 b) { return anim_less(a, b); });
}

void TexAnimRes::build_anim_index() {
    if (anim_index) MEM_DEL(anim_index);
    // The minimum of one element avoids asking for a block of zero bytes when there are no
    // animations.
    anim_index = static_cast<i32*>(MEM_ALLOC(i32(sizeof(i32)) * std::max(anim_count, 1)));
    for (i32 i = 0; i < anim_count; ++i) anim_index[i] = i + 1;
    std::stable_sort(anim_index, anim_index + anim_count, [this](i32 a, i32 b) { return anim_less(a, b); });
}

void TexAnimRes::build_file_index() {
    if (file_index) MEM_DEL(file_index);
    file_index = static_cast<i32*>(MEM_ALLOC(i32(sizeof(i32)) * std::max(file_count, 1)));
    for (i32 i = 0; i < file_count; ++i) file_index[i] = i + 1;
    std::stable_sort(file_index, file_index + file_count,
                     [this](i32 a, i32 b) { return strcasecmp(files[a - 1].model_name, files[b - 1].model_name) < 0; });
}

// ---- lookups ---------------------------------------------------------------------

TexAnimFile* TexAnimRes::find_file(const char* model_name) const {
    // The index is null until it has been built. The result points into the files array, so
    // parsing another script may leave it dangling.
    if (!file_index || !model_name) return nullptr;
    const i32* begin = file_index;
    const i32* end = begin + file_count;
    const i32* found = std::lower_bound(begin, end, model_name, [this](i32 n, const char* key) {
        return strcasecmp(files[n - 1].model_name, key) < 0;
    });
    return found != end && strcasecmp(files[*found - 1].model_name, model_name) == 0 ? &files[*found - 1] : nullptr;
}

namespace {

// The animation number of (model, label) in a list sorted by that key, 0 when none.
i32 search_anims(TexAnim* const* anims, const i32* list, i32 count, const char* model, const char* label) {
    const i32* end = list + count;
    // The key comes through the capture; the 0 is only a placeholder argument. With keys a, b, b
    // listed as numbers 3, 1, 2, a search for b stops at 1.
    const i32* found =
        std::lower_bound(list, end, 0, [&](i32 n, i32) { return compare_anim_key(anims[n - 1], model, label) < 0; });
    return found != end && compare_anim_key(anims[*found - 1], model, label) == 0 ? *found : 0;
}

}  // namespace

TexAnim* TexAnimRes::anim_of_file(const TexAnimFile* file, i32 model_kind, const char* label) const {
    if (!file || file->anim_count == 0) return nullptr;
    if (file->anim_count == 1) return model_kind == 0 || model_kind == 1 ? anim(file->anims[0]) : nullptr;
    // With several animations the model kind plays no part. A failed search gives 0, which anim()
    // turns into null.
    return anim(search_anims(anims, file->anims, file->anim_count, file->model_name, label));
}

TexAnim* TexAnimRes::find_anim(const char* model_name, i32 value, const char* label) const {
    (void)value;
    if (!anim_index || !model_name) return nullptr;
    return anim(search_anims(anims, anim_index, anim_count, model_name, label));
}

// Stages go before their animation, and curves before the files that list them, since each is
// reached through the other. Resetting pointers and counts means a later call, such as the
// destructor's, finds nothing left to free.
void TexAnimRes::deinit() {
    for (i32 i = 0; i < anim_count; ++i) {
        if (anims[i]->stages) MEM_DEL(anims[i]->stages);
        MEM_DEL(anims[i]);
    }
    for (i32 i = 0; i < file_count; ++i) {
        TexAnimFile& f = files[i];
        if (f.anims) MEM_DEL(f.anims);
        for (i32 c = 0; c < f.curve_count; ++c) destroy_curve(f.curves[c]);
        if (f.curves) MEM_DEL(f.curves);
    }
    for (void* block : {static_cast<void*>(anims), static_cast<void*>(files), static_cast<void*>(anim_index),
                        static_cast<void*>(file_index)})
        if (block) MEM_DEL(block);
    anims = nullptr;
    files = nullptr;
    anim_index = nullptr;
    file_index = nullptr;
    anim_count = anim_capacity = file_count = file_capacity = 0;
}
