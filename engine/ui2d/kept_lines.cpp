// A panel's centred lines drawn as one kept stretch (kept_lines.h).
#include "engine/ui2d/kept_lines.h"

#include <cstddef>
#include <cstring>

#include "engine/base/code_page.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"

namespace {

// The key's bytes up to and with its `count` lines.
size_t key_bytes(i32 count, size_t header, size_t line) { return header + size_t(count) * line; }

}  // namespace

void KeptLines::begin() {
    // The lines a block drew as they came were drawn already.
    if (open) finish();
    open = true;
    direct = false;
    put_again = false;
    std::memset(static_cast<void*>(&now), 0, sizeof now);
    now.width = current_display_mode.width;
    now.height = current_display_mode.height;
    now.mode = current_display_mode.mode;
    now.name_changes = texture_manager.name_changes;
    now.font_builds = font_builds();
    now.code_page = char_routines;
}

void KeptLines::centre(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, DrawModes modes) {
    if (!open || direct) {
        font.center_text(x1, y1, x2, y2, text, colour, 0, modes, {});
        return;
    }
    const size_t length = text ? std::strlen(text) : 0;
    if (!text || length > size_t(kMaxChars) || now.count == kMaxLines) {
        draw_now();
        font.center_text(x1, y1, x2, y2, text, colour, 0, modes, {});
        return;
    }
    Line& line = now.lines[now.count++];
    line.font = &font;
    line.texture = font.texture;
    line.box[0] = x1;
    line.box[1] = y1;
    line.box[2] = x2;
    line.box[3] = y2;
    line.colour = colour;
    line.modes = modes;
    line.loaded = font.loaded;
    line.length = u8(length);
    std::memcpy(line.text, text, length);
}

void KeptLines::draw(const Line& line) {
    line.font->center_text(line.box[0], line.box[1], line.box[2], line.box[3], line.text, line.colour, 0, line.modes,
                           {});
}

void KeptLines::draw_now() {
    for (i32 i = 0; i < now.count; ++i) draw(now.lines[i]);
    direct = true;
}

void KeptLines::finish() {
    if (!open) return;
    open = false;
    if (direct) {
        run.filled = false;
        return;
    }
    const size_t bytes = key_bytes(now.count, offsetof(Key, lines), sizeof(Line));
    if (run.filled && now.count == kept.count && std::memcmp(&now, &kept, bytes) == 0 && canvas.put_kept(run)) {
        put_again = true;
        return;
    }
    // A text line spoils a stretch kept while a draw log listens: the lines
    // are then drawn every frame, as the log must see them.
    canvas.begin_keep(&run);
    for (i32 i = 0; i < now.count; ++i) draw(now.lines[i]);
    if (canvas.end_keep(&run)) std::memcpy(&kept, &now, bytes);
}
