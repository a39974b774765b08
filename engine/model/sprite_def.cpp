// Sprite definitions: parsing ".SPR" texts, ordering frames per animation
// and direction, finding the frames for a time, and building their quads.
//
// Frame directions index a table of 16 per animation and alpha operations a
// table of five: a frame outside either is dropped with a message naming
// the sprite, so no lookup runs past its table.
#include "engine/model/sprite_def.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/text_file.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "platform/vmath.h"

namespace {

constexpr i16 kAnimationGrow = 8;
constexpr i16 kFrameGrow = 64;
constexpr i16 kTextureGrow = 2;
constexpr i32 kAnimationLineChars = 128;
// First stage setting of a sprite material per alpha operation.
constexpr i32 kAlphaStage[SpriteDef::kAlphaOps] = {0x20, 0x10, 0x00, 0x30, 0x40};

// A null token, which marks the end of the text, matches no word.
bool is(const char* token, const char* word) { return token && strcasecmp(token, word) == 0; }

// A missing token reads as 0, and so does one that does not start with a number.
i32 number(FileTxt& text) {
    const char* t = text.get_token();
    return t ? std::atoi(t) : 0;
}

// Makes room for one more element and leaves `count` to the caller, who also fills the new
// element. The array may move, so references into it do not outlast the call.
template <typename T>
void grow(T*& array, i16& count, i16& capacity, i16 step) {
    if (count < capacity) return;
    capacity = i16(capacity + step);
    array = static_cast<T*>(MEM_RESIZE(array, i32(capacity * sizeof(T))));
}

// Overlays the mesh's vertex memory in `build_quads_colored`: 12 + 12 + 4 + 8 = 36 bytes, with no
// padding.
struct Vertex1 {
    D3DVECTOR position;
    D3DVECTOR normal;
    u32 colour;
    float u, v;
};
static_assert(sizeof(Vertex1) == 36);

}  // namespace

// Returns null when the first word after any comments is not "sprite"; the words read up to then
// are used up. Otherwise the caller receives a definition on the tracked heap.
SpriteDef* SpriteDef::read(FileTxt& text) {
    // Comments are comments wherever they stand, also before the first word.
    const char* first = text.get_token();
    while (first && first[0] == '#') {
        if (!text.at_line_end()) text.get_rest_of_line();
        first = text.get_token();
    }
    if (!is(first, "sprite")) return nullptr;
    SpriteDef* def = static_cast<SpriteDef*>(MEM_ALLOC_ZERO(sizeof(SpriteDef)));
    const char* sprite_name = text.get_token();
    def->init(0, sprite_name ? sprite_name : "");
    def->parse(text);
    return def;
}

static_assert(std::is_trivially_copyable_v<SpriteDef>, "SpriteDef is cleared byte by byte");
// Clears the arrays' pointers without freeing them, so a definition already holding data needs
// `destroy` first. One pixel is one unit until the text gives another `pixel_length`.
void SpriteDef::init(i16 kind_, const char* name_) {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    kind = kind_;
    std::strncpy(name, name_, kNameChars);
    pixel_length = 1.0f;
}

// The direction slots start at zero; `finish` fills them once all frames are known.
void SpriteDef::add_animation(const char* anim_name, i16 id, i32 length, u8 loop) {
    grow(animations, animation_count, animation_capacity, kAnimationGrow);
    Animation& a = animations[animation_count++];
    std::memset(&a, 0, sizeof(a));
    std::strncpy(a.name, anim_name, kAnimNameChars);
    a.id = id;
    a.length = length;
    a.loop = loop;
}

// Takes a name, then an optional length and an optional "loop", parted by spaces, commas or tabs.
// "walk, 800 loop" gives length 800 and looping; "idle loop" gives length 0 and looping.
void SpriteDef::parse_animation_line(const char* line) {
    // Looks at `animated` as read so far, so an `animated yes` line takes effect here only if it
    // stands above the animation lines.
    if (!animated) add_default_animation();
    // `strtok` writes into its input, hence the copy. It is cut at `kAnimationLineChars`, and the
    // extra zeroed byte ends it.
    char copy[kAnimationLineChars + 1] = {};
    std::strncpy(copy, line ? line : "", kAnimationLineChars);
    const char* words[3] = {};
    i32 n = 0;
    for (char* w = std::strtok(copy, " ,\t"); w && n < 3; w = std::strtok(nullptr, " ,\t")) words[n++] = w;
    if (n == 0) {
        add_animation("", 0, 0, 0);
        return;
    }
    // Explicit animations are numbered from 1 in the order of their lines.
    i16 next_id = 1;
    // One above the highest id so far, and at least 1: ids 1 and 2 lead to 3, while a lone id 0
    // leads to 1.
    for (i32 i = 0; i < animation_count; i++) next_id = std::max<i16>(next_id, i16(animations[i].id + 1));
    i32 length = 0;
    i32 after = 1;
    // The second word is a length only if it starts with a digit; otherwise it is tested for
    // "loop" itself.
    if (n > 1 && std::isdigit(static_cast<unsigned char>(words[1][0]))) {
        length = std::atoi(words[1]);
        after = 2;
    }
    u8 loop = after < n && is(words[after], "loop") ? 1 : 0;
    add_animation(words[0], next_id, length, loop);
}

// Names are compared without case, so frames naming the same texture share one entry. Frames keep
// the index, which stays valid when the array grows. The entry's texture pointer stays null until
// `lock_textures`.
i16 SpriteDef::texture_index(const char* texture_name) {
    for (i16 i = 0; i < texture_count; i++)
        if (strcasecmp(textures[i].name, texture_name) == 0) return i;
    grow(textures, texture_count, texture_capacity, kTextureGrow);
    TextureEntry& e = textures[texture_count];
    std::memset(&e, 0, sizeof(e));
    std::strncpy(e.name, texture_name, kTextureNameChars);
    return texture_count++;
}

void SpriteDef::append_frame(const Frame& frame) {
    grow(frames, frame_count, frame_capacity, kFrameGrow);
    frames[frame_count++] = frame;
}

// Reads the header block in braces, then frame blocks until the text ends, and has `finish` sort
// and index the result. Unknown words are passed over in both parts.
void SpriteDef::parse(FileTxt& text) {
    auto skip_comment = [&] {
        if (!text.at_line_end()) text.get_rest_of_line();
    };
    // Header.
    text.get_token();  // "{"
    bool closed = false;
    while (const char* t = text.get_token()) {
        if (t[0] == '#') {
            skip_comment();
        } else if (is(t, "}")) {
            closed = true;
            break;
        } else if (is(t, "animated")) {
            const char* v = text.get_token();
            if (is(v, "yes") || is(v, "true"))
                animated = 1;
            else if (is(v, "no") || is(v, "false"))
                animated = 0;
        } else if (is(t, "sprite_dir")) {
            sprite_dirs = i8(number(text));
        } else if (is(t, "bitmap_dir")) {
            bitmap_dirs = i8(number(text));
        } else if (is(t, "pixel_length")) {
            pixel_length = float(text.get_float());
        } else if (is(t, "animation")) {
            // A bare `animation` at the end of its line is passed on as an empty line, which adds
            // a nameless animation with id 0.
            parse_animation_line(text.at_line_end() ? "" : text.get_rest_of_line());
        }
    }
    // When the text ends inside the header, no frames are read and `finish` is not run.
    if (!closed) return;
    if (animation_count == 0) add_default_animation();

    // This one frame is carried from block to block, so a block needs to name only what differs
    // from the block before it. Colours and alpha start at full.
    Frame f{};
    f.red = f.green = f.blue = f.alpha = 255;
    i32 previous_time = -1, previous_linear = -1;
    while (const char* t = text.get_token()) {
        if (t[0] == '#') {
            skip_comment();
            continue;
        }
        if (!is(t, "frame")) continue;
        text.get_token();  // "{"
        // `known` starts true for each block: a frame that names no animation keeps the last one
        // found.
        bool gave_sub = false, gave_time = false, known = true;
        char missing[kAnimNameChars + 1] = {};
        while (const char* k = text.get_token()) {
            if (k[0] == '#') {
                skip_comment();
            } else if (is(k, "}")) {
                break;
            } else if (is(k, "direction")) {
                f.direction = i8(number(text));
            } else if (is(k, "animation")) {
                const char* a = text.get_token();
                i32 found = find_animation(a ? a : "");
                known = found >= 0;
                if (known)
                    f.animation = animations[found].id;
                else
                    std::strncpy(missing, a ? a : "", kAnimNameChars);
            } else if (is(k, "anim_time")) {
                // Time and linear position exclude each other; giving one sets the other to -1.
                // `finish` later turns linear positions into times.
                f.time = number(text);
                f.linear_frame = -1;
                gave_time = true;
            } else if (is(k, "linear_frame")) {
                f.linear_frame = i16(number(text));
                f.time = -1;
                gave_time = true;
            } else if (is(k, "sub_frame")) {
                const char* v = text.get_token();
                // "next" counts on from the value carried over from the previous block.
                f.sub_frame = is(v, "next") ? i8(f.sub_frame + 1) : i8(v ? std::atoi(v) : 0);
                gave_sub = true;
            } else if (is(k, "texture")) {
                const char* v = text.get_token();
                f.texture = texture_index(v ? v : "");
            } else if (is(k, "rect")) {
                f.rect_x = i16(number(text)), f.rect_y = i16(number(text));
                f.rect_w = i16(number(text)), f.rect_h = i16(number(text));
            } else if (is(k, "rect_xy")) {
                f.rect_x = i16(number(text)), f.rect_y = i16(number(text));
            } else if (is(k, "rect_rxy")) {
                // Relative to the carried rectangle: from (32, 0), the values 16 and 8 lead to
                // (48, 8).
                f.rect_x = i16(f.rect_x + number(text)), f.rect_y = i16(f.rect_y + number(text));
            } else if (is(k, "rect_rxywh")) {
                f.rect_x = i16(f.rect_x + number(text)), f.rect_y = i16(f.rect_y + number(text));
                f.rect_w = i16(number(text)), f.rect_h = i16(number(text));
            } else if (is(k, "rect_spacex") || is(k, "rect_nextx")) {
                // Steps past the previous rectangle to the next one in a row: x 0, width 32 and a
                // gap of 2 give x 34. The y forms do the same down a column.
                f.rect_x = i16(f.rect_x + f.rect_w + number(text));
            } else if (is(k, "rect_spacey") || is(k, "rect_nexty")) {
                f.rect_y = i16(f.rect_y + f.rect_h + number(text));
            } else if (is(k, "offset")) {
                f.offset_x = i16(number(text)), f.offset_y = i16(number(text));
            } else if (is(k, "hotspot")) {
                // A hotspot is an offset with its sign turned: hotspot (16, 30) gives offset (-16,
                // -30), which puts that pixel at the sprite's origin.
                f.offset_x = i16(-number(text)), f.offset_y = i16(-number(text));
            } else if (is(k, "color_op")) {
                f.color_op = i8(number(text));
            } else if (is(k, "alpha_op")) {
                f.alpha_op = i8(number(text));
            } else if (is(k, "alpha")) {
                f.alpha = u8(number(text));
            } else if (is(k, "color")) {
                f.red = u8(number(text)), f.green = u8(number(text)), f.blue = u8(number(text));
            }
        }
        // Without a `sub_frame` word the number may go up by itself. In an animated sprite it does
        // so when the block gives no time or repeats the previous one; otherwise only when a time
        // is given and repeats. Two animated blocks at time 100, the first with sub-frame 0,
        // become sub-frames 0 and 1.
        if (!gave_sub) {
            bool same = f.time == previous_time && f.linear_frame == previous_linear;
            if (animated ? (!gave_time || same) : (gave_time && same)) f.sub_frame = i8(f.sub_frame + 1);
        }
        // `direction` later indexes the animation's slots and `alpha_op` indexes `kAlphaStage`, so
        // both are checked before the frame is stored. A dropped frame still passes its values on
        // to the next block.
        if (!known) {
            error.message("sprite %s animation %s not found", name, missing);
        } else if (f.direction < 0 || f.direction >= kDirections) {
            error.message("sprite %s frame direction %d out of range", name, f.direction);
        } else if (f.alpha_op < 0 || f.alpha_op >= kAlphaOps) {
            error.message("sprite %s frame alpha_op %d out of range", name, f.alpha_op);
        } else {
            append_frame(f);
        }
        previous_time = f.time;
        previous_linear = f.linear_frame;
    }
    finish();
}

// Sets up what `find_frames` relies on: sorted frames, a slot per animation and direction, and a
// time for frames given by linear position. The steps build on each other, so their order matters.
void SpriteDef::finish() {
    std::stable_sort(animations, animations + animation_count,
                     [](const Animation& a, const Animation& b) { return a.id < b.id; });
    // Puts the frames of one animation and direction side by side, in order of time and then
    // sub-frame, so a slot can describe them by first index and count. Equal frames keep their
    // order in the text.
    std::stable_sort(frames, frames + frame_count, [](const Frame& a, const Frame& b) {
        if (a.animation != b.animation) return a.animation < b.animation;
        if (a.direction != b.direction) return a.direction < b.direction;
        if (a.time != -1 && b.time != -1) {
            if (a.time != b.time) return a.time < b.time;
        } else if (a.linear_frame != -1 && b.linear_frame != -1) {
            if (a.linear_frame != b.linear_frame) return a.linear_frame < b.linear_frame;
        } else {
            return false;
        }
        return a.sub_frame < b.sub_frame;
    });
    for (i32 i = 0; i < animation_count; i++)
        for (DirectionSlot& d : animations[i].directions) d = DirectionSlot{0, 0, 0, 0, 0};
    // Both arrays are sorted by animation id, so one forward pass matches them. A frame whose id
    // has no animation gets no slot.
    i32 cursor = 0;
    for (i32 i = 0; i < frame_count; i++) {
        // Frames are packed: work on copies, never on references to fields.
        const Frame f = frames[i];
        while (cursor < animation_count && animations[cursor].id < f.animation) cursor++;
        if (cursor >= animation_count || animations[cursor].id != f.animation) continue;
        DirectionSlot& d = animations[cursor].directions[f.direction];
        if (f.linear_frame >= 0) d.highest_linear = std::max<i16>(d.highest_linear, f.linear_frame);
        if (d.count == 0) {
            d.first = i16(i);
            d.count = 1;
        } else {
            // The run has no gaps after sorting, so its length follows from the distance: first 10
            // and current 12 give 3.
            d.count = i16(i - d.first + 1);
        }
        d.highest_sub = std::max<i8>(d.highest_sub, f.sub_frame);
    }
    // Spreads linear positions evenly over the animation's length. With length 800 and highest
    // position 3, position 2 gets 800 * 2 / 4 = 400. This needs the slots' `highest_linear`, and
    // it keeps the sorted order because times rise with position.
    for (i32 i = 0; i < frame_count; i++) {
        Frame& f = frames[i];
        if (f.linear_frame < 0 || f.time != -1) continue;
        i32 found = -1;
        for (i32 k = 0; k < animation_count; k++)
            if (animations[k].id == f.animation) found = k;
        if (found < 0) continue;
        const Animation& an = animations[found];
        // The product is taken in 64 bits, so a long animation does not overflow it.
        u64 length = u64(u32(an.length));
        f.time = i32(length * u64(f.linear_frame) / u64(an.directions[f.direction].highest_linear + 1));
    }
    // Starting from zero keeps the origin inside the bounds. A frame at offset (-16, -30) of 32 by
    // 32 pixels stretches them to x -16..16 and y -30..2.
    rect = Rect{0, 0, 0, 0};
    for (i32 i = 0; i < frame_count; i++) {
        const Frame f = frames[i];
        rect.min_x = std::min(rect.min_x, f.offset_x);
        rect.min_y = std::min(rect.min_y, f.offset_y);
        rect.max_x = std::max<i16>(rect.max_x, i16(f.offset_x + f.rect_w));
        rect.max_y = std::max<i16>(rect.max_y, i16(f.offset_y + f.rect_h));
    }
}

// Returns a position in the sorted array, not an id, or -1 for a null or unknown name.
// `find_frames` takes this position.
i32 SpriteDef::find_animation(const char* wanted) const {
    for (i32 i = 0; i < animation_count; i++)
        if (wanted && strcasecmp(animations[i].name, wanted) == 0) return i;
    return -1;
}

// An unknown name gives 0, which is also the id of a nameless animation; use `find_animation` to
// tell them apart.
i16 SpriteDef::find_animation_id(const char* wanted) const {
    i32 i = find_animation(wanted);
    return i < 0 ? 0 : animations[i].id;
}

i32 SpriteDef::animation_length(const char* wanted) const {
    i32 i = find_animation(wanted);
    return i < 0 ? 0 : animations[i].length;
}

// For an unknown name `mirrored` is left as it was; only `count` is set.
i32 SpriteDef::find_frames_by_name(const char* wanted, i32 direction, u32 time, u8* mirrored, i32* count) const {
    i32 i = find_animation(wanted);
    if (i < 0) {
        *count = 0;
        return -1;
    }
    return find_frames(i, direction, time, mirrored, count);
}

// Finds the frames to show together at time `t`: returns the index of the first and puts their
// number in `count`. On failure it returns -1 with a count of 0.
i32 SpriteDef::find_frames(i32 a, i32 d, u32 t, u8* mirrored, i32* count) const {
    *count = 0;
    if (a < 0 || a >= animation_count) return -1;
    *mirrored = 0;
    // Directions beyond the drawn ones reuse these, mirrored, counting back down. With 5 bitmap
    // directions, 5 becomes 3, 6 becomes 2 and 7 becomes 1.
    if (d >= bitmap_dirs) {
        *mirrored = 1;
        d = 2 * bitmap_dirs - d - 2;
    }
    if (d < 0 || d >= bitmap_dirs || d >= kDirections) return -1;
    const Animation& an = animations[a];
    // A looping animation wraps its time, so 1900 in a length of 800 is 300. Others stop at their
    // length, as does a looping one of length 0, which also avoids a division by zero.
    if (an.loop && an.length != 0)
        t %= u32(an.length);
    else
        t = std::min(t, u32(an.length));
    const DirectionSlot& slot = an.directions[d];
    if (slot.count <= 0) return -1;
    const i32 f = slot.first, last = f + slot.count - 1, g = slot.highest_sub;
    auto time_of = [&](i32 i) { return u32(frames[i].time); };
    i32 result, upper;
    // A time at or before the first frame gives the first, and one at or after the last gives the
    // last. In between, the search finds the last frame whose time is not after `t`.
    if (t > time_of(f)) {
        if (t < time_of(last)) {
            i32 lo = f, hi = last;
            if (last - f >= 2 && time_of(last) > time_of(f)) {
                // Guesses the index as if the times were evenly spaced: for frames 0 to 8 over
                // times 0 to 800, `t` 450 gives 8 * 450 / 800 = 4. The guess only narrows the
                // search, so uneven times still give the right frame.
                i32 o = f + i32(i64(last - f) * (t - time_of(f)) / (time_of(last) - time_of(f)));
                o = std::clamp(o, f, last);
                if (t < time_of(o)) {
                    hi = o;
                    // The other bound moves to within a few sub-frame groups of the guess, but
                    // only if its time proves that `t` lies between. Otherwise the far end of the
                    // run is kept.
                    i32 l2 = o - 2 * g - 4;
                    if (l2 > f && time_of(l2) < t) lo = l2;
                } else {
                    lo = o;
                    i32 h2 = o + 4 + 2 * g;
                    if (h2 < last && t < time_of(h2)) hi = h2;
                }
            }
            // `lo` is never later than `t` and `hi` is always later, so when they are neighbours
            // `lo` is the frame wanted.
            while (hi - lo > 1) {
                i32 mid = (lo + hi) / 2;
                if (t < time_of(mid))
                    hi = mid;
                else
                    lo = mid;
            }
            result = lo;
        } else {
            result = last;
        }
        upper = result;
    } else {
        result = f;
        // Tries to jump over the whole first group by its highest sub-frame number. If that lands
        // on another time, the loop at the end extends the group one by one.
        i32 up = std::min(f + g, last);
        upper = time_of(up) == time_of(f) ? up : f;
    }
    // Goes back to the start of the group. Where sub-frames run from 0 without gaps, sub-frame 2
    // sits two places after the start; the checks confirm this, and otherwise the code walks back
    // frame by frame.
    const i32 s = frames[result].sub_frame;
    if (s != 0 && result - s >= f && time_of(result - s) == time_of(result) && frames[result - s].sub_frame == 0) {
        result -= s;
    } else {
        while (result - 1 >= f && time_of(result - 1) == time_of(result)) result--;
    }
    // The group takes in each following frame with the same time: result 4 and upper 6 make a
    // count of 3.
    upper = std::max(upper, result);
    while (upper + 1 <= last && time_of(upper + 1) == time_of(result)) upper++;
    *count = upper - result + 1;
    return result;
}

// Locks are counted: only the first loads the textures, so `option` has no effect on later calls.
// Each lock needs its own `unlock_textures`.
void SpriteDef::lock_textures(u8 option) {
    if (texture_locks++ > 0) return;
    for (i32 i = 0; i < texture_count; i++)
        textures[i].texture = texture_manager.load(textures[i].name, TextureManager::LOAD_IMAGE, option != 0, false);
}

void SpriteDef::unlock_textures() {
    // The textures are released when the last lock goes; a call with no lock held does nothing.
    if (texture_locks <= 0 || --texture_locks > 0) return;
    for (i32 i = 0; i < texture_count; i++) {
        if (textures[i].texture) texture_manager.release(textures[i].texture);
        textures[i].texture = nullptr;
    }
}

// Null for an index out of range, and also while the textures are not locked.
TextureBase* SpriteDef::texture(i32 index) const {
    return index >= 0 && index < texture_count ? textures[index].texture : nullptr;
}

void SpriteDef::build_quads(Plane* mesh, i32 first, i32 count, const D3DMATRIX* matrix, u8 mirrored, float scale) {
    build_quads_colored(mesh, first, count, matrix, mirrored, scale, nullptr, 0);
}

// Replaces the mesh's contents with one quad for each frame that can be drawn. A colour override
// names its frame relative to `first`, so 0 means the first frame of this call.
void SpriteDef::build_quads_colored(Plane* mesh, i32 first, i32 count, const D3DMATRIX* matrix, u8 mirrored,
                                    float scale, const ColorOverride* colours, i32 n) {
    // A copy, so the caller's matrix stays as it is. Only the three axis rows are scaled, not the
    // translation; mirroring turns the x axis round.
    D3DMATRIX m = *matrix;
    const float s = scale * pixel_length;
    for (i32 c = 0; c < 4; c++) {
        m.m[0][c] *= mirrored ? -s : s;
        m.m[1][c] *= s;
        m.m[2][c] *= s;
    }
    mesh->clear();
    for (i32 i = 0; i < count; i++) {
        if (first + i < 0 || first + i >= frame_count) break;
        const Frame& f = frames[first + i];
        TextureBase* tex = texture(f.texture);
        // A frame whose texture is not ready is left out of this build. A frame with no texture
        // still gets a quad, with all texture coordinates 0.
        if (tex && !tex->is_ready()) continue;
        float left = 0, top = 0, right = 0, bottom = 0;
        if (tex && tex->width > 0 && tex->height > 0) {
            // Pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide run
            // from 0.25 to 0.375.
            left = float(f.rect_x) / float(tex->width);
            top = float(f.rect_y) / float(tex->height);
            right = float(f.rect_x + f.rect_w) / float(tex->width);
            bottom = float(f.rect_y + f.rect_h) / float(tex->height);
        }
        Material material;
        material.init();
        material.set_texture(0, tex);
        material.stage_mode = 0x10000 | kAlphaStage[f.alpha_op];
        material.shade_mode = 0x31;
        material.filter_mode = 2;
        material.pass = 2;
        material.flags = 0x1002;
        // Only the newest material is compared, so neighbouring frames with the same texture and
        // alpha operation share one.
        i32 mat = mesh->material_count - 1;
        if (mat < 0 || !mesh->materials[mat].equals(&material)) {
            mat = mesh->reserve_materials(1);
            mesh->materials[mat].init();
            mesh->materials[mat].copy(&material);
        }
        material.release_textures();

        // If several overrides name the same frame, the last one wins. They replace only red,
        // green and blue; alpha stays the frame's.
        u8 rgb[3] = {f.red, f.green, f.blue};
        for (i32 k = 0; k < n; k++)
            if (colours[k].frame == i) rgb[0] = colours[k].red, rgb[1] = colours[k].green, rgb[2] = colours[k].blue;
        // Stored red/blue-swapped, as the device expects vertex colours.
        const u32 colour = u32(f.alpha) << 24 | u32(rgb[0]) << 16 | u32(rgb[1]) << 8 | rgb[2];
        const float x0 = f.offset_x, y0 = f.offset_y, x1 = f.offset_x + f.rect_w, y1 = f.offset_y + f.rect_h;
        const float corners[4][4] = {
            {x0, y0, left, top}, {x0, y1, left, bottom}, {x1, y0, right, top}, {x1, y1, right, bottom}};
        i32 v = mesh->reserve_vertices(4, Plane::kVertexExtra);
        // Taken after the reservation, so that the pointer covers the four new vertices.
        Vertex1* out = static_cast<Vertex1*>(mesh->vertices[0]) + v;
        for (i32 c = 0; c < 4; c++) {
            D3DVECTOR p{corners[c][0], corners[c][1], 0};
            point_transform(&out[c].position, &p, &m);
            out[c].normal = D3DVECTOR{0, 0, 1};
            out[c].colour = colour;
            out[c].u = corners[c][2];
            out[c].v = corners[c][3];
        }
        i32 t = mesh->reserve_triangles(2, Plane::kTriangleExtra);
        // Corners run top-left, bottom-left, top-right, bottom-right in texture terms, and the two
        // triangles share the edge between the second and third.
        mesh->set_triangle(t, mat, u16(v), u16(v + 1), u16(v + 2));
        mesh->set_triangle(t + 1, mat, u16(v + 2), u16(v + 1), u16(v + 3));
    }
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(0);
}

// Frees what the definition holds but not the definition itself.
void SpriteDef::destroy() {
    if (texture_locks > 0) {
        // However many locks are still held, they are cut to one so that the next unlock really
        // releases the textures. This has to happen before the texture array is freed.
        texture_locks = 1;
        unlock_textures();
    }
    if (animations) MEM_DEL(animations);
    if (frames) MEM_DEL(frames);
    if (textures) MEM_DEL(textures);
    animations = nullptr;
    frames = nullptr;
    textures = nullptr;
    // With null pointers and zero counts, the definition can be destroyed again or filled anew.
    animation_count = animation_capacity = frame_count = frame_capacity = texture_count = texture_capacity = 0;
}
