/*
 * Shows one line of a conversation and keeps the choices that belong to it. The typed field counts
 * the characters revealed so far: draw() shows that many and then calls advance_typing(), which
 * marks the entry finished at the full length. Choices are entries themselves, numbered from 1 and
 * owned by their parent.
 */
#include "game/script/dialog_entry.h"

#include "engine/app/sys.h"
#include "engine/base/mb_ptr.h"
#include "engine/base/mem.h"
#include "engine/ui2d/font.h"

namespace {

constexpr i32 kNameX = 15;
constexpr i32 kNameY = 6;
// The glyphs are white: the colour tints them.
constexpr DrawModes kTint = {2, 0, 0};

}  // namespace

i32 DialogEntry::text_chars() const {
    MbPtr p;
    p.set(text.c_str());
    return p.char_count();
}

i32 DialogEntry::speaker_width() const {
    if (!speaker.c_str()[0]) return 0;
    return font_verdana_10_bold.text_width(speaker.c_str(), -1, 0, 0, 1.0f);
}

void DialogEntry::draw(i16 origin_x, i16 origin_y, float speed, i32 /*pass*/) {
    if (speaker.c_str()[0]) {
        String line;
        line.assign(speaker.c_str());
        line.append(":");
        font_verdana_10_bold.put_text(origin_x + kNameX, origin_y + kNameY, line.c_str(), kSpeakerColour, -1, 0, kTint,
                                      {});
    }
    // The fraction is dropped: 3.7 typed characters show 3.
    const i32 shown = i32(typed);
    if (shown > 0) {
        const i32 x1 = origin_x + x, y1 = origin_y + y;
        ParagraphOptions options;
        options.glyph_limit = shown;
        options.modes = kTint;
        font_verdana_12.put_paragraph(x1, y1, x1 + width - 1, y1 + height - 1, text.c_str(),
                                      active ? kActiveColour : kInactiveColour, options);
    }
    // Typing moves on only by drawing, so an entry that is not drawn stands still.
    advance_typing(sys.elapsed_ms, speed);
}

void DialogEntry::advance_typing(u32 elapsed_ms, float speed) {
    if (finished) return;
    // 50 ms at 40 characters a second adds 2.
    typed += float(elapsed_ms) * speed / 1000.0f;
    const i32 chars = text_chars();
    // An empty text finishes at its first step, since 0 <= 0.
    if (chars <= i32(u16(typed))) {
        typed = float(chars);
        finished = 1;
    }
}

i32 DialogEntry::add_choice(DialogEntry* entry) {
    if (!choices) {
        choices = mem_new<DynArray>();
        choices->init(sizeof(DialogEntry*), kChoiceGrowStep, 0);
    }
    return choices->append(&entry);
}

// Null for a number outside 1..count.
DialogEntry* DialogEntry::choice(i32 n) const {
    if (!choices || n < 1 || n > choices->count) return nullptr;
    return *static_cast<DialogEntry**>(choices->get(n));
}

void DialogEntry::release_choices() {
    if (!choices) return;
    // The array goes last because choice() reads from it.
    for (i32 n = choices->count; n >= 1; --n) mem_delete(choice(n));
    mem_delete(choices);
    choices = nullptr;
}

// Searches upwards from n for a choice level with choice 1: heights 30, 50, 30 and n = 2 give 3. 0
// means none.
i32 DialogEntry::find_row_forward(i32 n) const {
    const DialogEntry* first = choice(1);
    for (i32 i = n < 1 ? 1 : n; first && i <= choice_count(); ++i)
        if (choice(i)->y == first->y) return i;
    return 0;
}

// The same search downwards: there n = 2 gives 1.
i32 DialogEntry::find_row_backward(i32 n) const {
    const DialogEntry* first = choice(1);
    for (i32 i = n > choice_count() ? choice_count() : n; first && i >= 1; --i)
        if (choice(i)->y == first->y) return i;
    return 0;
}
