// The canvas calls built on put_texture: outlines, whole textures, bitmaps
// of bitmap sets and nine-piece boxes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_log.h"

namespace {

// The blend of images drawn over what is there: by their alpha.
constexpr i32 kPlainBlend = 3;

// Settles the destination of a bitmap, optionally scales it from the
// virtual screen, and draws it.
// The texture an entry names. A handle keeps the answer until the texture
// manager's named textures change: panels draw the same pictures each frame.
TextureBase* entry_texture(const BmpEntry* bitmap, BmpHandle* handle) {
    if (!handle) return texture_manager.find(bitmap->texture);
    if (handle->texture_of != bitmap || handle->texture_generation != handle->generation ||
        handle->texture_changes != texture_manager.name_changes) {
        handle->texture = texture_manager.find(bitmap->texture);
        handle->texture_of = bitmap;
        handle->texture_generation = handle->generation;
        handle->texture_changes = texture_manager.name_changes;
    }
    return handle->texture;
}

// The pictures put through a handle, each kept with the key of everything
// its quad is worked out from (the bitmap's place in its texture, the
// texture and its size, the call's place and options, the screen's size and
// mode) and the vertices it came to: the bars put the same pictures every
// frame and copy them instead of working them out again. The key is whole,
// so a change of any input lays the quad out afresh and nothing needs to be
// dropped. Two ways a set, the one drawn longest ago giving way.
struct PictureKey {
    const BmpHandle* handle;
    const BmpEntry* bitmap;
    const TextureBase* texture;
    ImageOptions image;
    i32 texture_width, texture_height;
    i32 screen_width, screen_height, screen_mode;
    i16 left, top, right, bottom, rotate;
    i16 x, y;
    i16 scaled;
};
// Every byte is a field's, each one set before a key is compared.
static_assert(sizeof(PictureKey) == 104, "a picture's key has no padding: it is compared byte for byte");

// Plain bytes, so that the table costs no memory until it is used.
struct KeptPicture {
    unsigned char key[sizeof(PictureKey)];
    ScreenRect dest;
    CanvasQuadVertices quad;
    u32 used;
    bool filled;
};

constexpr i32 kPictureSets = 128;
constexpr i32 kPictureWays = 2;
KeptPicture kept_pictures[kPictureSets][kPictureWays];
u32 kept_picture_clock = 0;

KeptPicture* picture_set(const PictureKey& key) {
    u32 h = u32(reinterpret_cast<uintptr_t>(key.handle) >> 3) * 2654435761u;
    h ^= u32(key.x) * 31u + u32(key.y) * 131u;
    h ^= h >> 15;
    return kept_pictures[h % kPictureSets];
}

KeptPicture* find_picture(const PictureKey& key) {
    KeptPicture* ways = picture_set(key);
    for (i32 i = 0; i < kPictureWays; ++i)
        if (ways[i].filled && std::memcmp(ways[i].key, &key, sizeof key) == 0) {
            ways[i].used = ++kept_picture_clock;
            return &ways[i];
        }
    return nullptr;
}

KeptPicture* picture_slot(const PictureKey& key) {
    KeptPicture* ways = picture_set(key);
    KeptPicture* slot = &ways[0];
    for (i32 i = 1; i < kPictureWays; ++i)
        if (ways[i].used < slot->used) slot = &ways[i];
    return slot;
}

bool draw_entry(Canvas2D* canvas2d, bool scaled, i16 x, i16 y, const BmpEntry* bitmap, const BmpRes* set,
                const char* name, const ImageOptions& image, BmpHandle* handle = nullptr) {
    if (!bitmap) {
        ++canvas2d->refusals;
        if (draw_log) draw_log->picture(set, name, x, y, x, y, image.colour, false);
        return false;
    }
    // The set's user has loaded the texture; the canvas takes no reference.
    TextureBase* texture = entry_texture(bitmap, handle);
    if (!texture || !texture->is_ready()) {
        ++canvas2d->refusals;
        if (draw_log) draw_log->picture(set, name, x, y, x, y, image.colour, false);
        return false;
    }

    PictureKey key;
    KeptPicture* slot = nullptr;
    if (handle) {
        key.handle = handle;
        key.bitmap = bitmap;
        key.texture = texture;
        key.image = image;
        key.texture_width = texture->width;
        key.texture_height = texture->height;
        key.screen_width = current_display_mode.width;
        key.screen_height = current_display_mode.height;
        key.screen_mode = current_display_mode.mode;
        key.left = bitmap->left;
        key.top = bitmap->top;
        key.right = bitmap->right;
        key.bottom = bitmap->bottom;
        key.rotate = bitmap->rotate;
        key.x = x;
        key.y = y;
        key.scaled = scaled;
        if (const KeptPicture* kept = find_picture(key)) {
            const ScreenRect& d = kept->dest;
            if (draw_log) draw_log->picture(set, name, d.left, d.top, d.right, d.bottom, image.colour, true);
            return canvas2d->put_quads_again(texture, &kept->quad, 1, image.modes, kPlainBlend);
        }
        slot = picture_slot(key);
    }

    const i32 left = bitmap->left == -1 ? 0 : bitmap->left;
    const i32 top = bitmap->top == -1 ? 0 : bitmap->top;
    const i32 bitmap_right = bitmap->right == -1 ? texture->width - 1 : bitmap->right;
    const i32 bitmap_bottom = bitmap->bottom == -1 ? texture->height - 1 : bitmap->bottom;

    // The source rectangle in the texture and the turns of bitmap and call.
    ImageOptions source = image;
    source.src_x1 = image.src_x1 == -1 ? left : left + image.src_x1;
    source.src_y1 = image.src_y1 == -1 ? top : top + image.src_y1;
    source.src_x2 = image.src_x2 == -1 ? bitmap_right : left + image.src_x2;
    source.src_y2 = image.src_y2 == -1 ? bitmap_bottom : top + image.src_y2;
    source.rotation = bitmap->rotate + image.rotation;

    const i32 source_w = source.src_x2 - source.src_x1 + 1;
    const i32 source_h = source.src_y2 - source.src_y1 + 1;
    const i32 screen_w = (source.rotation & 1) ? source_h : source_w;
    const i32 screen_h = (source.rotation & 1) ? source_w : source_h;

    ScreenRect dest;
    dest.left = x;
    dest.top = y;
    dest.right = image.right != -1 ? image.right : i16(x + screen_w - 1);
    dest.bottom = image.bottom != -1 ? image.bottom : i16(y + screen_h - 1);
    if (scaled) {
        float sx, sy;
        ScreenRect in = dest;
        Canvas2D::scale_rect(in, &sx, &sy, &dest);
    }
    if (draw_log) draw_log->picture(set, name, dest.left, dest.top, dest.right, dest.bottom, image.colour, true);
    if (!slot) return canvas2d->put_texture(dest.left, dest.top, dest.right, dest.bottom, texture, source, kPlainBlend);
    if (!canvas2d->put_texture(dest.left, dest.top, dest.right, dest.bottom, texture, source, kPlainBlend, &slot->quad))
        return false;
    std::memcpy(slot->key, &key, sizeof key);
    slot->dest = dest;
    slot->used = ++kept_picture_clock;
    slot->filled = true;
    return true;
}

bool draw_bitmap(Canvas2D* canvas2d, bool scaled, i16 x, i16 y, const char* name, BmpRes* set,
                 const ImageOptions& image) {
    if (!name || !set) return false;
    return draw_entry(canvas2d, scaled, x, y, set->loaded ? set->find_bitmap(name) : nullptr, set, name, image);
}

struct BoxPiece {
    bool set;
    i32 left, top, right, bottom;
};

// The boxes drawn by name, each with its nine pieces found once: a panel
// that draws the same box every frame pays one comparison of its name, not
// nine searches of the set. When the table is full the oldest entry gives
// way; a handle whose set changed looks again by itself.
struct NamedBox {
    const BmpRes* set = nullptr;
    char base[40] = {};
    BmpBoxHandle pieces;
};
constexpr i32 kNamedBoxes = 16;
NamedBox named_boxes[kNamedBoxes];
i32 next_named_box = 0;

BmpBoxHandle& named_box(const BmpRes* set, const char* base) {
    for (NamedBox& box : named_boxes)
        if (box.set == set && std::strncmp(box.base, base, sizeof box.base - 1) == 0) return box.pieces;
    NamedBox& box = named_boxes[next_named_box];
    next_named_box = (next_named_box + 1) % kNamedBoxes;
    box.set = set;
    std::snprintf(box.base, sizeof box.base, "%s", base);
    box.pieces = BmpBoxHandle{};
    return box.pieces;
}

}  // namespace

void picture_source(PictureSource* out, const BmpRes* set) {
    std::memset(out, 0, sizeof *out);
    out->width = current_display_mode.width;
    out->height = current_display_mode.height;
    out->mode = current_display_mode.mode;
    out->set_loaded = set ? set->loaded : 0;
    out->name_changes = texture_manager.name_changes;
    out->set_generation = set ? set->generation : 0;
    out->set = set;
}

bool Canvas2D::put_texture_alt(i16 x1, i16 y1, i16 x2, i16 y2, i32, TextureBase* texture, i32 blend,
                               const ImageOptions& image) {
    return put_texture(x1, y1, x2, y2, texture, image, blend);
}

bool Canvas2D::draw_frame(i16 x1, i16 y1, i16 x2, i16 y2, i32 thickness, TextureBase* texture,
                          const ImageOptions& image) {
    const i32 t = thickness;
    const i32 sides[4][4] = {
        {x1, y1, x2 - t, y1 + t - 1},  // top
        {x1, y1 + t, x1 + t - 1, y2},  // left
        {x1 + t, y2 - t + 1, x2, y2},  // bottom
        {x2 - t + 1, y1, x2, y2 - t},  // right
    };
    for (const auto& s : sides) {
        if (!put_texture(i16(s[0]), i16(s[1]), i16(s[2]), i16(s[3]), texture, image, kPlainBlend)) return false;
    }
    return true;
}

bool Canvas2D::put_texture_image(i16 x, i16 y, TextureBase* texture, const ImageOptions& image) {
    if (!texture || !texture->is_ready()) return false;
    const i32 source_w =
        (image.src_x2 == -1 ? texture->width - 1 : image.src_x2) + 1 - (image.src_x1 == -1 ? 0 : image.src_x1);
    const i32 source_h =
        (image.src_y2 == -1 ? texture->height - 1 : image.src_y2) + 1 - (image.src_y1 == -1 ? 0 : image.src_y1);
    const i32 screen_w = (image.rotation & 1) ? source_h : source_w;
    const i32 screen_h = (image.rotation & 1) ? source_w : source_h;
    const i16 r = image.right != -1 ? image.right : i16(x + screen_w - 1);
    const i16 b = image.bottom != -1 ? image.bottom : i16(y + screen_h - 1);
    return put_texture(x, y, r, b, texture, image, kPlainBlend);
}

bool Canvas2D::put_bitmap(i16 x, i16 y, const char* name, BmpRes* set, const ImageOptions& image) {
    return draw_bitmap(this, false, x, y, name, set, image);
}

bool Canvas2D::put_bitmap(i16 x, i16 y, BmpHandle& handle, const char* name, const BmpRes* set,
                          const ImageOptions& image) {
    if (!name || !set || !set->loaded) {
        ++refusals;
        return false;
    }
    return draw_entry(this, false, x, y, set->resolve(handle, name), set, name, image, &handle);
}

bool Canvas2D::put_bitmap_scaled(i16 x, i16 y, const char* name, BmpRes* set, const ImageOptions& image) {
    return draw_bitmap(this, true, x, y, name, set, image);
}

i32 Canvas2D::put_box(i16 x1, i16 y1, i16 x2, i16 y2, const char* base, BmpRes* set, u32 colour, DrawModes modes,
                      float angle) {
    if (!base || !set) return 0;
    return put_box(x1, y1, x2, y2, named_box(set, base), base, set, colour, modes, angle);
}

i32 Canvas2D::put_box(i16 x1, i16 y1, i16 x2, i16 y2, BmpBoxHandle& pieces, const char* base, const BmpRes* set,
                      u32 colour, DrawModes modes, float angle) {
    if (!base || !set) return 0;
    // The names are spelled only when a handle must look again (and for the
    // draw log). Bitmap names hold at most 8 characters; a longer base finds
    // nothing.
    char names[9][40];
    bool named = false;
    auto name_of = [&](i32 k) -> const char* {
        if (!named) {
            for (i32 n = 0; n < 9; ++n) std::snprintf(names[n], sizeof names[n], "%.38s%d", base, n);
            named = true;
        }
        return names[k];
    };
    const BmpEntry* entry[9] = {};
    for (i32 k = 0; k < 9; ++k)
        entry[k] = set->is_stale(pieces.piece[k]) ? set->resolve(pieces.piece[k], name_of(k))
                                                  : set->resolve(pieces.piece[k], nullptr);

    BoxPiece p[9] = {};
    const i32 corners[4] = {0, 2, 6, 8};
    for (i32 k : corners) {
        const BmpEntry* bitmap = entry[k];
        if (!bitmap) continue;
        const i32 w = bitmap->width, h = bitmap->height;
        const bool at_left = k == 0 || k == 6;
        const bool at_top = k == 0 || k == 2;
        p[k].set = true;
        p[k].left = at_left ? x1 : x2 - w + 1;
        p[k].right = at_left ? x1 + w - 1 : x2;
        p[k].top = at_top ? y1 : y2 - h + 1;
        p[k].bottom = at_top ? y1 + h - 1 : y2;
    }
    auto between = [&p](i32 k, i32 a, i32 b, i32 left, i32 top, i32 right, i32 bottom) {
        if (!p[a].set || !p[b].set) return;
        p[k] = BoxPiece{true, left, top, right, bottom};
    };
    between(1, 0, 2, p[0].right + 1, p[0].top, p[2].left - 1, p[2].bottom);
    between(3, 0, 6, p[0].left, p[0].bottom + 1, p[6].right, p[6].top - 1);
    between(5, 2, 8, p[2].left, p[2].bottom + 1, p[8].right, p[8].top - 1);
    between(7, 6, 8, p[6].right + 1, p[6].top, p[8].left - 1, p[8].bottom);
    between(4, 0, 8, p[0].right + 1, p[0].bottom + 1, p[8].left - 1, p[8].top - 1);

    // The log is told the names spelled above, which end with this call.
    if (draw_log) refuse_keep_with_log();
    i32 drawn = 0;
    for (i32 k = 0; k < 9; ++k) {
        if (!p[k].set || p[k].right < p[k].left || p[k].bottom < p[k].top) continue;
        if (draw_entry(this, false, i16(p[k].left), i16(p[k].top), entry[k], set, draw_log ? name_of(k) : nullptr,
                       {.colour = colour,
                        .modes = modes,
                        .right = i16(p[k].right),
                        .bottom = i16(p[k].bottom),
                        .angle = angle},
                       &pieces.piece[k]))
            ++drawn;
    }
    return drawn;
}
