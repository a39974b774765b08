// Animation definitions: keys and their search, named animations across
// parts, posing a mesh's bones and materials, parent-relative keys and key
// reduction. Reading and writing the files is in anim_file.cpp.
#include "engine/model/anim_def.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model_files.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"
#include "platform/vmath.h"

// ---- keys ------------------------------------------------------------------

// Every posed bone of every visible person comes through here each tick, so
// the rotation and the translation are written straight into the matrix
// rather than built as a rotation and then multiplied by a translation, a
// row at a time in four lanes. Each lane does one element's steps in the
// written order (a product, a sum, a doubling, one minus it on the
// diagonal), so the matrix holds the bits the element by element form gave:
// a - b is a + (-b), and 2 * s is s + s, exactly.
namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = i32 __attribute__((vector_size(16)));

Lanes load_lanes(const float* p) {
    Lanes v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

void store_lanes(float* p, Lanes v) { __builtin_memcpy(p, &v, sizeof(v)); }

Lanes flip_signs(Lanes v, LaneBits signs) { return Lanes(LaneBits(v) ^ signs); }

constexpr i32 kSign = i32(0x80000000u);

// A rotation row: each lane the doubled sum of p1 * p2 and of r1 * r2
// (negated where `signs` says), lane `diagonal` one minus it, lane 3 zero.
template <int A0, int A1, int A2, int B0, int B1, int B2, int C0, int C1, int C2, int D0, int D1, int D2>
Lanes rotation_row(Lanes q, LaneBits signs, LaneBits on_diagonal) {
    const Lanes p = __builtin_shufflevector(q, q, A0, A1, A2, 3) * __builtin_shufflevector(q, q, B0, B1, B2, 3);
    const Lanes r = __builtin_shufflevector(q, q, C0, C1, C2, 3) * __builtin_shufflevector(q, q, D0, D1, D2, 3);
    const Lanes sum = p + flip_signs(r, signs);
    const Lanes twice = sum + sum;
    const Lanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    const LaneBits off_diagonal = ~on_diagonal & LaneBits{-1, -1, -1, 0};
    return Lanes((LaneBits(one - twice) & on_diagonal) | (LaneBits(twice) & off_diagonal));
}

// q holds x, y, z, w; t the translation in lanes 1 to 3 (lane 0 unused).
[[gnu::always_inline]] inline void write_pose_lanes(Lanes q, Lanes t, D3DMATRIX* out) {
    // _11 = 1 - 2(yy + zz), _12 = 2(xy + zw), _13 = 2(xz - yw)
    store_lanes(out->m[0],
                rotation_row<1, 0, 0, 1, 1, 2, 2, 2, 1, 2, 3, 3>(q, LaneBits{0, 0, kSign, 0}, LaneBits{-1, 0, 0, 0}));
    // _21 = 2(xy - zw), _22 = 1 - 2(xx + zz), _23 = 2(yz + xw)
    store_lanes(out->m[1],
                rotation_row<0, 0, 1, 1, 0, 2, 2, 2, 0, 3, 2, 3>(q, LaneBits{kSign, 0, 0, 0}, LaneBits{0, -1, 0, 0}));
    // _31 = 2(xz + yw), _32 = 2(yz - xw), _33 = 1 - 2(xx + yy)
    store_lanes(out->m[2],
                rotation_row<0, 1, 0, 2, 2, 0, 1, 0, 1, 3, 3, 1>(q, LaneBits{0, kSign, 0, 0}, LaneBits{0, 0, -1, 0}));
    const Lanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    store_lanes(out->m[3], __builtin_shufflevector(t, one, 1, 2, 3, 4));
}

// A key's rotation (x, y, z, w) and, from the same 16 bytes at its end,
// w and the translation: both loads stay inside the key.
static_assert(offsetof(AnimKey, rotation) == 4 && offsetof(AnimKey, translation) == 20);
Lanes key_rotation(const AnimKey& k) { return load_lanes(&k.rotation.x); }
Lanes key_translation(const AnimKey& k) { return load_lanes(&k.rotation.w); }

void write_pose(const D3DXQUATERNION& rotation, const D3DVECTOR& translation, D3DMATRIX* out) {
    const Lanes t = {0.0f, translation.x, translation.y, translation.z};
    write_pose_lanes(load_lanes(&rotation.x), t, out);
}

// The pose between two keys as interpolate() gives it, written straight into
// the bone's matrix (the blended time is not needed there). With the pair's
// slerp terms, only the sines of the fraction are left to work out, by the
// same steps as D3DXQuaternionSlerp, so the floats are its floats.
void write_pose_between(const AnimKey& a, const AnimKey& b, float f, const SlerpTerms* terms, D3DMATRIX* out) {
    Lanes rotation;
    if (terms) {
        float wa = 1.0f - f, wb = f;
        if (terms->wide && f != 0.0f) {
            wa = std::sin((1.0f - f) * terms->theta) / terms->sine;
            wb = std::sin(f * terms->theta) / terms->sine;
        }
        wb *= terms->sign;
        const Lanes va = {wa, wa, wa, wa}, vb = {wb, wb, wb, wb};
        rotation = va * key_rotation(a) + vb * key_rotation(b);
    } else {
        D3DXQUATERNION q;
        D3DXQuaternionSlerp(&q, &a.rotation, &b.rotation, f);
        rotation = load_lanes(&q.x);
    }
    const Lanes from = key_translation(a);
    const Lanes vf = {f, f, f, f};
    write_pose_lanes(rotation, from + (key_translation(b) - from) * vf, out);
}

}  // namespace

void AnimKey::to_matrix(D3DMATRIX* out) const { write_pose(rotation, translation, out); }

void AnimKey::set_from_matrix(float t, const D3DMATRIX* m) {
    time = t;
    D3DXQuaternionRotationMatrix(&rotation, m);
    translation = D3DVECTOR{m->_41, m->_42, m->_43};
}

AnimKey AnimKey::interpolate(const AnimKey& a, const AnimKey& b, float f) {
    AnimKey out;
    out.time = a.time + (b.time - a.time) * f;
    D3DXQuaternionSlerp(&out.rotation, &a.rotation, &b.rotation, f);
    out.translation = D3DVECTOR{a.translation.x + (b.translation.x - a.translation.x) * f,
                                a.translation.y + (b.translation.y - a.translation.y) * f,
                                a.translation.z + (b.translation.z - a.translation.z) * f};
    return out;
}

namespace {

// Times and lengths below this take the exact sum below instead of fmodf.
constexpr float kExactLoopLimit = 16777216.0f;  // 2^24

// A looping animation's time into it: fmod(time, duration), duration > 0,
// without fmodf's call where the answer is sure to be its own. Before the
// first end it is the time itself. From 1 to 2^24 every value worked with
// (the time, the length, a whole number of lengths, the differences) is a
// multiple of 2^-23 under 2^25, held exactly by a double, so the remainder is
// the exact one, which fmod answers too (it is exact, and a float).
float loop_time(float time, float duration) {
    if (time >= 0.0f && time < duration) return time;
    if (time >= 1.0f && time < kExactLoopLimit && duration >= 1.0f) {
        const double x = time, d = duration;
        // The quotient's rounding may leave the whole part one off.
        double r = x - double(i64(x / d)) * d;
        if (r < 0.0)
            r += d;
        else if (r >= d)
            r -= d;
        return float(r);
    }
    return std::fmod(time, duration);
}

// The key search shared by bone, colour and alpha tracks: the window next to
// a valid hint first, else a bisection over the range the hint leaves.
template <typename Key>
KeySpan find_span(const Key* keys, i32 count, float t, i32* hint) {
    if (count <= 0) return {-1, -1, 0};
    i32 k0;
    if (count == 1 || t <= keys[0].time) {
        k0 = 0;
    } else if (t >= keys[count - 1].time) {
        k0 = count - 1;
    } else {
        i32 lo = 0, hi = count - 1;
        i32 h = hint ? *hint : -1;
        if (h >= 0 && h < count) {
            i32 w0 = t >= keys[h].time ? h : std::max(h - 4, 0);
            i32 w1 = t >= keys[h].time ? std::min(h + 4, count - 1) : h;
            if (t >= keys[w0].time && t <= keys[w1].time) {
                lo = w0;
                hi = w1;
            } else if (t >= keys[h].time) {
                lo = h;
            } else {
                hi = h;
            }
        }
        // keys[lo].time <= t <= keys[hi].time: find the last key at or before t.
        while (hi - lo > 1) {
            i32 mid = (lo + hi) / 2;
            if (keys[mid].time <= t)
                lo = mid;
            else
                hi = mid;
        }
        k0 = keys[hi].time <= t ? hi : lo;
    }
    if (hint) *hint = k0;
    if (k0 + 1 >= count || t <= keys[0].time || t >= keys[count - 1].time) return {k0, -1, 0};
    float span = keys[k0 + 1].time - keys[k0].time;
    return {k0, k0 + 1, span > 0 ? (t - keys[k0].time) / span : 0};
}

// The span of the key the last pose of a bone found, or of the one after it,
// when it still holds t: the one search answer there is when that key is at
// or before t, its successor after t and t past the first key (a track's
// times never decrease). An actor's clock mostly moves on by less than a key
// between two poses, or by one at the fastest game speeds, so this is how
// most bones are posed. `h` becomes the key taken.
inline bool span_at_hint(const AnimKey* keys, i32 count, float t, i32* h, KeySpan* out) {
    i32 k = *h;
    if (k < 0 || k >= count - 1 || !(keys[0].time < t && keys[k].time <= t)) return false;
    if (!(t < keys[k + 1].time)) {
        k++;
        if (k >= count - 1 || !(t < keys[k + 1].time)) return false;
    }
    *h = k;
    *out = {k, k + 1, (t - keys[k].time) / (keys[k + 1].time - keys[k].time)};
    return true;
}

template <typename Track>
void free_track_array(Track*& tracks, i32 n) {
    if (!tracks) return;
    for (i32 i = 0; i < n; i++)
        if (tracks[i].keys) MEM_DEL(tracks[i].keys);
    MEM_DEL(tracks);
    tracks = nullptr;
}

}  // namespace

i32 AnimTrack::grow(i32 n) {
    i32 old = count;
    if (n <= 0) return old;
    drop_slerp();
    keys = static_cast<AnimKey*>(MEM_RESIZE(keys, i32((count + n) * sizeof(AnimKey))));
    std::fill(keys + count, keys + count + n, AnimKey{});
    count += n;
    return old;
}

void AnimTrack::free() {
    drop_slerp();
    if (keys) MEM_DEL(keys);
    keys = nullptr;
    count = 0;
}

void AnimTrack::prepare_slerp() {
    drop_slerp();
    if (count < 2) return;
    slerp = static_cast<SlerpTerms*>(MEM_ALLOC(i32((count - 1) * sizeof(SlerpTerms))));
    for (i32 i = 0; i + 1 < count; i++) {
        // D3DXQuaternionSlerp's steps before its time comes in, in its order.
        const D3DXQUATERNION& a = keys[i].rotation;
        const D3DXQUATERNION& b = keys[i + 1].rotation;
        float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        SlerpTerms& terms = slerp[i];
        terms = {1.0f, 0.0f, 0.0f, 0};
        if (cosine < 0.0f) {
            cosine = -cosine;
            terms.sign = -1.0f;
        }
        if (cosine < 0.9999f) {
            terms.wide = 1;
            terms.theta = std::acos(cosine);
            terms.sine = std::sin(terms.theta);
        }
    }
}

namespace {

// Every still pose gets its own number, so that a bone carrying one was
// written from that very key of that very track.
u32 next_still_id = 0;

// Moves whenever any track's still poses are made or dropped: a definition's
// still plan made at another count may name still poses that are gone.
u32 still_changes = 1;

// The numbers base + 1 to base + n, none of them 0; base is answered.
u32 take_still_numbers(u32 n) {
    if (next_still_id > ~u32(0) - n) next_still_id = 0;
    const u32 base = next_still_id;
    next_still_id += n;
    return base;
}

// Keys made parent-relative from whole-body keys carry the rounding of that
// conversion: a bone that stands still under a moving parent differs from
// key to key by up to 1e-5 (a quaternion's component, or a translation
// relative to its size), where the least motion of a real animation is a
// thousand times more. Keys within kStillSlack of each other are one pose.
constexpr float kStillSlack = 1e-4f;

bool same_pose(const AnimKey& a, const AnimKey& b) {
    const float* p = &a.rotation.x;
    const float* q = &b.rotation.x;
    for (i32 c = 0; c < 4; c++)
        if (!(std::fabs(p[c] - q[c]) <= kStillSlack)) return false;
    p = &a.translation.x;
    q = &b.translation.x;
    for (i32 c = 0; c < 3; c++)
        if (!(std::fabs(p[c] - q[c]) <= kStillSlack * std::max(1.0f, std::fabs(q[c])))) return false;
    return true;
}

}  // namespace

void AnimTrack::prepare_still(const AnimRecord* records, i32 n) {
    if (still) MEM_DEL(still);
    still = nullptr;
    still_count = 0;
    ++still_changes;
    if (count <= 0 || n <= 0 || !records) return;
    still = static_cast<StillPose*>(MEM_ALLOC(i32(n * sizeof(StillPose))));
    still_count = n;
    still_base = take_still_numbers(u32(n));
    for (i32 r = 0; r < n; r++) {
        // Posing clamps or wraps the time into [start, end] (start alone
        // when the animation has no length): the keys a time there can fall
        // between are those from the span at start to the span at end.
        const float start = records[r].start, end = std::max(records[r].end, start);
        const KeySpan first = find_span(keys, count, start, nullptr);
        const KeySpan last = find_span(keys, count, end, nullptr);
        const i32 lo = first.k0, hi = last.k1 >= 0 ? last.k1 : last.k0;
        bool same = lo >= 0 && std::isfinite(start) && std::isfinite(end);
        for (i32 k = lo + 1; same && k <= hi; k++) same = same_pose(keys[k], keys[lo]);
        if (!same) {
            still[r] = {0, 0, 0.0f, 0.0f};
            continue;
        }
        still[r] = {still_base + u32(r) + 1, lo, start, end};
    }
}

void AnimTrack::drop_slerp() {
    ++still_changes;
    if (slerp) MEM_DEL(slerp);
    slerp = nullptr;
    if (still) MEM_DEL(still);
    still = nullptr;
    still_count = 0;
}

KeySpan AnimTrack::find_keys(float t, i32* hint) const { return find_span(keys, count, t, hint); }

namespace {

constexpr float kReduceWindowMs = 250.1f;
constexpr float kReduceRotation = 0.003f;
constexpr float kReduceTranslation = 0.03f;

bool close_to(const AnimKey& key, const AnimKey& guess) {
    const float* q = &key.rotation.x;
    const float* g = &guess.rotation.x;
    bool same = true, negated = true;
    for (i32 i = 0; i < 4; i++) {
        same = same && std::fabs(q[i] - g[i]) <= kReduceRotation;
        negated = negated && std::fabs(q[i] + g[i]) <= kReduceRotation;
    }
    const float* p = &key.translation.x;
    const float* h = &guess.translation.x;
    for (i32 i = 0; i < 3; i++)
        if (std::fabs(p[i] - h[i]) > kReduceTranslation) return false;
    return same || negated;
}

}  // namespace

void AnimTrack::reduce() {
    if (count <= 2) return;
    drop_slerp();
    i32 kept = 0;
    i32 i = 0;
    while (true) {
        keys[kept++] = keys[i];
        if (i >= count - 1) break;
        i32 j = i + 1;
        while (j + 1 < count && keys[j + 1].time < keys[i].time + kReduceWindowMs) j++;
        for (; j > i + 1; j--) {
            bool all = true;
            for (i32 m = i + 1; m < j && all; m++) {
                float f = (keys[m].time - keys[i].time) / (keys[j].time - keys[i].time);
                all = close_to(keys[m], AnimKey::interpolate(keys[i], keys[j], f));
            }
            if (all) break;
        }
        i = j > i ? j : i + 1;
    }
    if (kept < count) {
        keys = static_cast<AnimKey*>(MEM_RESIZE(keys, i32(kept * sizeof(AnimKey))));
        count = kept;
    }
}

// ---- the definition --------------------------------------------------------

static_assert(std::is_trivially_copyable_v<AnimDef>, "AnimDef is cleared byte by byte");
namespace {
u32 names_changes = 1;
}  // namespace

u32 anim_names_changes() { return names_changes; }
void note_anim_names_change() { ++names_changes; }

void AnimDef::reset() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    note_anim_names_change();
}

void AnimDef::store_names(const char* folder_, const char* name_) {
    if (name[0] == 0 && name_ && std::strlen(name_) < size_t(kNameChars)) std::strcpy(name, name_);
    if (folder[0] == 0 && folder_ && std::strlen(folder_) < size_t(kFolderChars)) std::strcpy(folder, folder_);
}

i32 AnimDef::add_part(const char* folder_, const char* name_, bool header_only) {
    if (part_count >= kMaxParts) return part_count;
    AnimDef* part = static_cast<AnimDef*>(MEM_ALLOC_ZERO(sizeof(AnimDef)));
    part->reset();
    part->load(folder_, name_, header_only);
    part->id_kind = id_kind;
    part->is_part = 1;
    parts[part_count++] = part;
    note_anim_names_change();
    return part_count;
}

bool AnimDef::remove_part(i32 k) {
    if (k < 1 || k > part_count) return false;
    AnimDef* gone = parts[k - 1];
    for (i32 i = k; i < part_count; i++) parts[i - 1] = parts[i];
    parts[--part_count] = nullptr;
    note_anim_names_change();
    gone->release(false);
    MEM_DEL(gone);
    return true;
}

void AnimDef::build_name_index() {
    note_anim_names_change();
    if (name_index) MEM_DEL(name_index);
    name_index = nullptr;
    if (anim_count <= 0) return;
    name_index = static_cast<i32*>(MEM_ALLOC(i32(anim_count * sizeof(i32))));
    for (i32 i = 0; i < anim_count; i++) name_index[i] = i;
    std::stable_sort(name_index, name_index + anim_count,
                     [this](i32 a, i32 b) { return strcasecmp(anims[a].name, anims[b].name) < 0; });
}

i32 AnimDef::find_by_name(const char* wanted) const {
    if (anim_count <= 0 || !name_index || !wanted) return 0;
    auto cmp = [&](i32 at) { return strcasecmp(wanted, anims[name_index[at]].name); };
    if (cmp(0) < 0 || cmp(anim_count - 1) > 0) return 0;
    i32 lo = 0, hi = anim_count - 1;
    while (hi - lo > 1) {
        i32 mid = (lo + hi) / 2;
        if (cmp(mid) < 0)
            hi = mid;
        else
            lo = mid;
    }
    if (cmp(lo) == 0) return name_index[lo] + 1;
    if (cmp(hi) == 0) return name_index[hi] + 1;
    return 0;
}

AnimDef::Found AnimDef::find_animation(const char* wanted, u8 kind, void* owner) {
    if (anim_count <= 0) return {0, 0};
    if (i32 n = find_by_name(wanted)) return {n, 0};
    for (i32 k = 1; k <= part_count; k++) {
        Found in_part = parts[k - 1]->find_animation(wanted, kind, owner);
        if (in_part.number != 0) return {in_part.number, k};
    }
    return {0, 0};
}

u16 AnimDef::find_animation_number(const char* wanted, u8 kind, void* owner) {
    return u16(find_animation(wanted, kind, owner).number);
}

AnimRecord* AnimDef::get_animation(i32 n, i32 k) {
    AnimDef* def = k == 0 ? this : get_part(k);
    if (!def || n < 1 || n > def->anim_count) return nullptr;
    return &def->anims[n - 1];
}

void AnimDef::set_options_all(i32 attribute, u8 option) {
    for (i32 i = 1; i <= anim_count; i++) set_options(i, attribute, option);
}

void AnimDef::set_options(i32 n, i32 attribute, u8 option) {
    if (n < 1 || n > anim_count) return;
    anims[n - 1].attribute = attribute;
    anims[n - 1].option = option;
}

i32 AnimDef::set_options_by_name(const char* wanted, i32 attribute, u8 option) {
    i32 n = find_by_name(wanted);
    if (n != 0) set_options(n, attribute, option);
    return n;
}

i64 AnimDef::key_bytes() const {
    i64 total = 0;
    for (i32 i = 0; i < track_count; i++) total += i64(tracks[i].count) * i64(sizeof(AnimKey));
    return total;
}

// ---- posing ----------------------------------------------------------------

void AnimDef::apply_to_mesh(Plane* mesh, const PoseOptions& options) {
    if (options.part != 0) {
        if (AnimDef* part = get_part(options.part)) {
            PoseOptions whole = options;
            whole.part = 0;
            part->apply_to_mesh(mesh, whole);
        }
        return;
    }
    const i32 n = options.animation;
    const float time = options.time, blend_time = options.blend_time;
    const bool loop = options.loop;
    const i32* bone_map = options.bone_map;
    AnimKey* blend_keys = options.blend_keys;
    AnimDef** hint_owner = options.hint_owner;
    i32* hints = options.hints;
    if (state == STATE_HEADER) load(folder, name, false);
    // Animation number 0 names nothing: the bones stay as they are.
    const AnimRecord* record = get_animation(n, 0);
    if (!record || !mesh) return;
    const float start = record->start, end = record->end, duration = end - start;
    float t;
    bool blend;
    if (loop) {
        t = duration > 0 ? start + loop_time(time, duration) : start;
        blend = time < duration;
    } else {
        t = start + std::clamp(time, 0.0f, std::max(duration, 0.0f));
        blend = true;
    }
    const bool own_hints = hint_owner && *hint_owner == this;
    // Out of a blend, a track that stands still through the animation poses
    // its bone as its key, and a bone that holds that key already is left
    // alone (no key search, no matrix, and nothing for its world to redo).
    const bool blending = blend_keys && blend;
    // The still plan, when it holds for this animation at t, answers what
    // each track's still_at(n, t) would: a set bit is the still pose
    // numbered still_base + n, a clear one none. Else each track is asked.
    bool planned = false;
    u64 still_tracks = 0;
    if (!blending) {
        if (still_plan_made_at != still_changes) plan_still();
        if (n <= still_plan_count && t >= still_plan[n - 1].from && t <= still_plan[n - 1].to) {
            planned = true;
            still_tracks = still_plan[n - 1].tracks;
        }
    }
    // The last pose's memo: the same inputs again leave every moving bone
    // that carries its mark as it is. A blend is no memo's pose.
    PoseMemo* memo = options.memo;
    bool again = false;
    if (memo && blending) {
        memo->def = nullptr;
        memo = nullptr;
    } else if (memo) {
        if (memo->mark == 0) memo->mark = take_still_numbers(1) + 1;
        const u32 time_bits = std::bit_cast<u32>(t);
        again = memo->def == this && memo->mesh == mesh && memo->bone_map == bone_map && memo->animation == n &&
                memo->time_bits == time_bits && memo->changes == still_changes;
        *memo = {this, mesh, bone_map, n, time_bits, still_changes, memo->mark};
    }
    const i32 node_count = mesh->node_count;
    for (i32 i = 0; i < track_count; i++) {
        i32 target = bone_map ? bone_map[i] : i;
        // Tracks for bones the mesh does not have drive nothing.
        if (target < 0 || target >= node_count) continue;
        TransformNode* node = &mesh->nodes[target];
        const AnimTrack& track = tracks[i];
        const bool planned_still = planned && ((still_tracks >> i) & 1);
        if (planned_still && node->still_id == track.still_base + u32(n)) continue;
        if (track.count <= 0) continue;
        if (!blending && (!planned || planned_still)) {
            if (const StillPose* still = track.still_at(n, t)) {
                if (node->still_id == still->id) continue;
                track.keys[still->key].to_matrix(&node->local);
                node->touch();
                node->still_id = still->id;
                continue;
            }
        }
        if (again && node->still_id == memo->mark) continue;
        i32 hint = own_hints && hints ? hints[target] : -1;
        KeySpan span;
        if (!span_at_hint(track.keys, track.count, t, &hint, &span)) span = track.find_keys(t, &hint);
        if (hint_owner && hints) hints[target] = hint;
        const AnimKey* k0 = &track.keys[span.k0];
        const AnimKey* k1 = span.k1 >= 0 ? &track.keys[span.k1] : nullptr;
        // The slerp terms of the keys k0 and k1, the next, when prepared.
        const SlerpTerms* pair = k1 && track.slerp ? &track.slerp[span.k0] : nullptr;
        float f = span.f;
        if (blending) {
            i32 blend_hint = hint;
            const AnimKey* b;
            if (duration <= blend_time) {
                KeySpan at_end = track.find_keys(end, &blend_hint);
                b = &track.keys[at_end.k1 >= 0 && at_end.f >= 0.25f ? at_end.k1 : at_end.k0];
            } else {
                KeySpan ahead = track.find_keys(start + blend_time, &blend_hint);
                b = &track.keys[ahead.k1 >= 0 && ahead.f > 0 ? ahead.k1 : ahead.k0];
            }
            if (t < b->time) {
                blend_keys[target].time = start;
                k0 = &blend_keys[target];
                pair = nullptr;
                k1 = b;
                f = b->time > start ? (t - start) / (b->time - start) : 0;
            }
        }
        if (k1)
            write_pose_between(*k0, *k1, f, pair, &node->local);
        else
            k0->to_matrix(&node->local);
        node->touch();
        if (memo) node->still_id = memo->mark;
    }
    if (hint_owner) *hint_owner = this;
    if (color_tracks || alpha_tracks) apply_material_tracks(mesh, t);
}

void AnimDef::apply_material_tracks(Plane* mesh, float t) {
    const i32 n = std::min(material_track_count, mesh->material_count);
    for (i32 j = 0; j < n; j++) {
        Material* material = &mesh->materials[j];
        u8 rgb[3] = {255, 255, 255};
        u8 alpha = 255;
        if (color_tracks && color_tracks[j].count > 0) {
            const ColorTrack& track = color_tracks[j];
            KeySpan s = find_span(track.keys, track.count, t, nullptr);
            const ColorKey& a = track.keys[s.k0];
            const ColorKey& b = s.k1 >= 0 ? track.keys[s.k1] : a;
            const float mix[3] = {a.red + (b.red - a.red) * s.f, a.green + (b.green - a.green) * s.f,
                                  a.blue + (b.blue - a.blue) * s.f};
            for (i32 c = 0; c < 3; c++) rgb[c] = mesh_unit_byte(mix[c]);
        }
        if (alpha_tracks && alpha_tracks[j].count > 0) {
            const AlphaTrack& track = alpha_tracks[j];
            KeySpan s = find_span(track.keys, track.count, t, nullptr);
            const AlphaKey& a = track.keys[s.k0];
            const AlphaKey& b = s.k1 >= 0 ? track.keys[s.k1] : a;
            alpha = mesh_unit_byte(a.alpha + (b.alpha - a.alpha) * s.f);
            material->pass = 2;
            // The translucent pass skips a mesh it knows to be all opaque,
            // and the upload works that out again only when the geometry
            // changes: without this a fading part would draw in no pass.
            mesh->all_opaque = 0;
            material->flags = (material->flags & ~0xF00u) | 0x100u;
            if (material->shade_mode == 0)
                material->shade_mode = 10;
            else if (material->shade_mode == 14)
                material->shade_mode = 15;
            else if (material->shade_mode == 20)
                material->shade_mode = 21;
        }
        material->color = ColorBGRA{rgb[2], rgb[1], rgb[0], alpha};
    }
    mesh->flags_a |= Plane::FLAG_A_TINT;
    mesh->invalidate(Plane::CHANGE_MATERIALS);
}

// ---- parent-relative keys --------------------------------------------------

void AnimDef::make_keys_relative() {
    if (!bones || !bones->nodes || keys_relative) return;
    for (i32 i = 0; i < bones->count && i < track_count; i++)
        if (bones->parent(i) == BoneTree::kTop) make_subtree_relative(i);
    keys_relative = 1;
}

void AnimDef::make_subtree_relative(i32 node) {
    for (i32 c = bones->last_child(node); c != BoneTree::kNone; c = bones->prev_sibling(c)) make_subtree_relative(c);
    i32 p = bones->parent(node);
    if (p >= 0) make_node_relative(node, p);
}

void AnimDef::make_node_relative(i32 child, i32 parent) {
    i32 key = 0, cursor = 1;
    convert_node_keys(child, parent, &key, &cursor, nullptr);
}

void AnimDef::reduce_keys() {
    for (i32 i = 0; i < track_count; i++) tracks[i].reduce();
}

void AnimDef::prepare_slerp() {
    if (!tracks) return;
    for (i32 i = 0; i < track_count; i++) {
        tracks[i].prepare_slerp();
        tracks[i].prepare_still(anims, anim_count);
    }
    plan_still();
}

void AnimDef::plan_still() {
    still_plan_made_at = still_changes;
    const i32 count = tracks && track_count <= kMaxPlannedTracks ? anim_count : 0;
    if (count != still_plan_count) {
        free_still_plan();
        if (count > 0) still_plan = static_cast<StillPlan*>(MEM_ALLOC(i32(count * sizeof(StillPlan))));
        still_plan_count = count;
    }
    for (i32 r = 0; r < count; r++) {
        StillPlan plan = {0, 0.0f, 0.0f};
        bool first = true;
        for (i32 i = 0; i < track_count; i++) {
            const AnimTrack& track = tracks[i];
            if (r >= track.still_count || track.still[r].id == 0) continue;
            const StillPose& still = track.still[r];
            if (first) {
                plan.from = still.from;
                plan.to = still.to;
                first = false;
            } else if (!(still.from == plan.from && still.to == plan.to)) {
                // Still tracks that hold for other times: each is asked.
                plan = {0, 1.0f, 0.0f};
                break;
            }
            plan.tracks |= u64(1) << i;
        }
        still_plan[r] = plan;
    }
}

void AnimDef::free_still_plan() {
    if (still_plan) MEM_DEL(still_plan);
    still_plan = nullptr;
    still_plan_count = 0;
}

// ---- release ---------------------------------------------------------------

void AnimDef::free_material_tracks() {
    free_track_array(color_tracks, material_track_count);
    free_track_array(alpha_tracks, material_track_count);
    material_track_count = 0;
    if (events) {
        if (events->events) MEM_DEL(events->events);
        MEM_DEL(events);
        events = nullptr;
    }
}

void AnimDef::free_tracks(bool keep_array) {
    if (!tracks) return;
    for (i32 i = 0; i < track_count; i++) tracks[i].free();
    if (!keep_array) {
        MEM_DEL(tracks);
        tracks = nullptr;
    }
}

void AnimDef::release(bool keep_header) {
    note_anim_names_change();
    // A background load ends first: kept headers wait for it, the rest stops it.
    if (keep_header)
        finish_stepwise_load(*this, &AnimDef::step_background_load);
    else
        cancel_background_load();
    if (state == STATE_EMPTY) return;
    if (bones) {
        bones->deinit();
        MEM_DEL(bones);
        bones = nullptr;
    }
    free_material_tracks();
    free_still_plan();
    keys_relative = 0;
    if (keep_header) {
        free_tracks(true);
        state = STATE_HEADER;
        return;
    }
    free_tracks(false);
    if (name_index) MEM_DEL(name_index);
    name_index = nullptr;
    if (anims) MEM_DEL(anims);
    anims = nullptr;
    track_count = 0;
    anim_count = 0;
    for (i32 k = part_count; k >= 1; k--) {
        parts[k - 1]->release(false);
        MEM_DEL(parts[k - 1]);
        parts[k - 1] = nullptr;
    }
    part_count = 0;
    state = STATE_EMPTY;
}
