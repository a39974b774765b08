#pragma once
// One spoken line as shown: the speaker's name, the text typed out a few
// characters at a time, and the choices offered under it. The dialogue
// window lays its entries out and takes their input; the customer
// conversation panel keeps its speech boxes in the same record.
#include "engine/base/dyn_array.h"
#include "engine/base/string.h"
#include "engine/base/types.h"

class DialogEntry {
public:
    static constexpr u32 kSpeakerColour = 0xFFFFFF00u;
    static constexpr u32 kActiveColour = 0xFF000000u;
    static constexpr u32 kInactiveColour = 0xFFFF0000u;
    static constexpr i32 kChoiceGrowStep = 5;

    DialogEntry() = default;
    ~DialogEntry() { release_choices(); }
    DialogEntry(const DialogEntry&) = delete;
    DialogEntry& operator=(const DialogEntry&) = delete;

    // Draws the entry at the owner's origin and advances its typing by the
    // tick's elapsed time at `speed` characters a second.
    void draw(i16 origin_x, i16 origin_y, float speed, i32 pass);
    // The typing step alone: typed grows by `elapsed_ms` at `speed`; once
    // every character is shown the entry is finished.
    void advance_typing(u32 elapsed_ms, float speed);
    i32 speaker_width() const;
    i32 text_chars() const;
    // Shows the whole text at the next draw.
    void show_whole() { typed = float(text_chars()); }

    // Appends a choice (owned by this entry) and gives its number.
    i32 add_choice(DialogEntry* choice);
    DialogEntry* choice(i32 n) const;
    i32 choice_count() const { return choices ? choices->count : 0; }
    void release_choices();
    i32 find_row_forward(i32 n) const;
    i32 find_row_backward(i32 n) const;

    String speaker;
    String text;
    i16 x = 0;
    i16 y = 0;
    i16 width = 0;
    i16 height = 0;
    float typed = 0;
    u8 finished = 0;
    u8 active = 0;
    DynArray* choices = nullptr;
    i32 selected = 0;
};
