// Choosing a person's models and textures from the unit model tables.
#include "game/res/unit_appearance.h"

#include <cstring>

#include "engine/base/misc.h"
#include "game/res/model_res.h"
#include "game/res/table_reader.h"

namespace {

// Room for the candidates of one choice: more records than a model table
// holds in practice; the surplus is simply not offered.
constexpr i32 kMaxCandidates = 256;

// A null list excludes nothing, whatever the count says.
bool listed(i16 n, const i16* list, i32 count) {
    for (i32 i = 0; list && i < count; ++i)
        if (list[i] == n) return true;
    return false;
}

// Any part other than 1 is taken as a body.
const ModelPart* model_part(i32 part, i32 n) {
    if (part == 1) return model_res.head(n);
    return model_res.body(n);
}

// A texture set name names the model texture records of that name; the
// sample tables name their records by file, so either matches.
bool texture_named(const ModelTexInfo& t, const char* set_name) {
    return equal_ignoring_case(t.name, set_name) || equal_ignoring_case(t.texture_file, set_name);
}

// Searches downwards, so of several matches the highest-numbered record is returned. An empty name
// or no match gives 0.
i16 first_texture_named(const char* set_name) {
    if (!set_name || !set_name[0]) return 0;
    for (i32 n = model_res.texture_count; n >= 1; --n)
        if (texture_named(*model_res.texture(n), set_name)) return i16(n);
    return 0;
}

// A random texture of the set; `keep` when the set is empty or unmatched.
i16 random_texture_named(const char* set_name, i16 keep) {
    if (!set_name || !set_name[0]) return keep;
    i32 matches = 0;
    for (i32 n = 1; n <= model_res.texture_count; ++n)
        if (texture_named(*model_res.texture(n), set_name)) ++matches;
    if (matches == 0) return keep;
    // The draw is a 0-based index among the matches. With matches at 5, 9 and 12 and a draw of 1,
    // record 5 lowers it to 0 and record 9 is returned. The name test must stand before the
    // decrement, so that other records do not use up the draw.
    i32 pick = misc.random(matches);
    for (i32 n = 1; n <= model_res.texture_count; ++n)
        if (texture_named(*model_res.texture(n), set_name) && pick-- == 0) return i16(n);
    return keep;
}

// Gathers the candidates and draws one of them; 0 tells the caller that none qualified.
i16 pick_model(i32 part, i32 usage_kind, i32 model_class, const i16* excluded, i32 excluded_count, bool allow_custom) {
    i16 candidates[kMaxCandidates];
    const i32 n = collect_model_candidates(part, usage_kind, model_class, excluded, excluded_count, allow_custom,
                                           candidates, kMaxCandidates);
    return n > 0 ? candidates[misc.random(n)] : 0;
}

}  // namespace

i32 collect_model_candidates(i32 part, i32 usage_kind, i32 model_class, const i16* excluded, i32 excluded_count,
                             bool allow_custom, i16* out, i32 capacity) {
    const i32 total = part == 1 ? model_res.head_count : model_res.body_count;
    i32 count = 0;
    // Counts down, so when the buffer fills it is the lowest numbers that drop out: with 300
    // matching heads and room for 256, numbers 300 to 45 are offered.
    for (i32 n = total; n >= 1 && count < capacity; --n) {
        const ModelPart* m = model_part(part, n);
        if (m->model_class != model_class) continue;
        if (usage_kind != 0 && m->job != usage_kind) continue;
        if (m->source == MODEL_FROM_CUSTOM && !allow_custom) continue;
        if (listed(i16(n), excluded, excluded_count)) continue;
        out[count++] = i16(n);
    }
    return count;
}

// Zero stands for "none" in the model fields, and the pickers choose a model just where they find
// 0. Clear an appearance before picking a wholly new look. The struct must stay plain data for
// memset to be valid.
void UnitAppearance::clear() { std::memset(this, 0, sizeof *this); }

void UnitAppearance::pick_head(i32 usage_kind, const i16* excluded, i32 excluded_count, i32 weight_column,
                               bool allow_custom) {
    (void)weight_column;
    // Usage kind 0 stops the choice here, although collect_model_candidates would read it as any
    // usage.
    if (model_class == kHeadlessModelClass || usage_kind == 0 || model_class == 0) return;
    // A head already set is kept, so calling again redraws at most its texture.
    if (head_model == 0) head_model = pick_model(1, usage_kind, model_class, excluded, excluded_count, allow_custom);
    if (head_model == 0) return;
    // A head without extra textures leaves head_texture as it was.
    if (model_res.head(head_model) && model_res.head(head_model)->extra_textures) pick_head_texture();
}

void UnitAppearance::pick_body(i32 usage_kind, const i16* excluded, i32 excluded_count, i32 weight_column,
                               bool allow_custom) {
    (void)weight_column;
    if (usage_kind == 0 || model_class == 0) return;
    // As with heads, an existing body is kept. If none qualifies, body_model stays 0 and the
    // textures are not touched.
    if (body_model == 0) body_model = pick_model(2, usage_kind, model_class, excluded, excluded_count, allow_custom);
    if (body_model == 0) return;
    if (model_res.body(body_model) && model_res.body(body_model)->extra_textures) {
        // The first texture is a fixed lookup, while the other two are drawn at random, so a
        // repeated call can change b and c but not a.
        pick_body_texture();
        pick_body_texture_b();
        pick_body_texture_c();
    }
}

// Neither exclusions nor the custom-only mark are considered here. Class and usage must both match
// exactly, so usage kind 0 is no wildcard, and a unique model already set stays.
void UnitAppearance::pick_unique_model(i32 usage_kind) {
    if (unique_model != 0 || model_class == 0) return;
    i16 candidates[kMaxCandidates];
    i32 count = 0;
    for (i32 n = 1; n <= model_res.unique_count && count < kMaxCandidates; ++n) {
        const ModelUnique* u = model_res.unique(n);
        if (u->model_class == model_class && u->job == usage_kind) candidates[count++] = i16(n);
    }
    if (count > 0) unique_model = candidates[misc.random(count)];
}

// The current texture is passed as the fallback, so a set that is empty or matches nothing changes
// nothing.
void UnitAppearance::pick_head_texture() {
    if (const ModelHead* h = model_res.head(head_model))
        head_texture = random_texture_named(h->texture_names[0], head_texture);
}

// Unlike the other two body textures this one has no fallback: an unmatched name sets it to 0.
void UnitAppearance::pick_body_texture() {
    if (const ModelBody* b = model_res.body(body_model)) body_texture_a = first_texture_named(b->texture_names[0]);
}

void UnitAppearance::pick_body_texture_b() {
    if (const ModelBody* b = model_res.body(body_model))
        body_texture_b = random_texture_named(b->texture_names[1], body_texture_b);
}

void UnitAppearance::pick_body_texture_c() {
    if (const ModelBody* b = model_res.body(body_model))
        body_texture_c = random_texture_named(b->texture_names[2], body_texture_c);
}
