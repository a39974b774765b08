/*
 * Turns the rows of the SOUND table into entries and hands out the sound buffers those entries
 * play from. load reads the rows, sorts them by name and only then numbers them; search relies on
 * that order and uses the same comparison. A buffer is made when get_buffer first asks for its
 * slot, and stays cached in the entry until free_buffer, a ticker sweep or deinit deletes it
 * through sound3d. A slot whose buffer is deleted while the entry lives must go back to null,
 * since a filled slot is returned as it is.
 */
#include "engine/audio/sound_res.h"

#include <cstdlib>
#include <cstring>

#include "engine/audio/sound3d.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/text_format.h"

namespace {

constexpr const char* kWaveArchive = "RESOURCE\\WAVE.RES";

// Field offsets and widths in a SOUND record, after the deletion flag.
struct Field {
    i32 offset, width;
};
// Each offset is the one before plus its width, ending at 127 + 5 = 132, the record size. The
// widths of the three text fields must match the SOUND_..._LEN constants, which size the arrays
// they are copied into.
constexpr Field kName{0, 10};
constexpr Field kPattern{10, 48};
constexpr Field kVariants{58, 2};
constexpr Field kGain{60, 6};
constexpr Field kPitchMin{66, 5};
constexpr Field kPitchMax{71, 5};
constexpr Field kReference{76, 8};
constexpr Field kMaxDistance{84, 8};
constexpr Field kRolloff{92, 7};
constexpr Field kLoop{99, 1};
constexpr Field kFast{100, 1};
constexpr Field kGroup{101, 1};
constexpr Field kAnimName{102, 20};
constexpr Field kWindowStart{122, 5};
constexpr Field kWindowEnd{127, 5};
constexpr i32 kRecordSize = 132;

int fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Byte by byte with A-Z taken as a-z, so "_" sorts before the letters.
int compare_names(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Bytes are compared unsigned, so codes above 127 sort after the letters.
        const int d = fold(static_cast<unsigned char>(*a)) - fold(static_cast<unsigned char>(*b));
        if (d != 0 || *a == 0) return d;
    }
}

int compare_entries(const void* a, const void* b) {
    return compare_names(static_cast<const SoundEntry*>(a)->name, static_cast<const SoundEntry*>(b)->name);
}

float float_field(const char* r, Field f) { return misc.field_to_float(r + f.offset, f.width); }
i32 int_field(const char* r, Field f) { return misc.field_to_int(r + f.offset, f.width); }
void text_field(char* dst, const char* r, Field f) { misc.copy_field(dst, r + f.offset, f.width); }

void read_entry(SoundEntry* e, const char* r) {
    std::memset(e, 0, sizeof(*e));
    text_field(e->name, r, kName);
    text_field(e->pattern, r, kPattern);
    const i32 variants = int_field(r, kVariants);
    // Zero or less counts as one variant, so the random draw from 1 to variant_count has a valid
    // range.
    e->variant_count = u8(variants > 0 ? variants : 1);
    // %2 takes the gender, the second value load_buffer gives the pattern; without it both genders
    // share the same slots.
    e->has_male_form = std::strstr(e->pattern, "%2") ? 1 : 0;
    e->gain = float_field(r, kGain);
    e->pitch_min = float_field(r, kPitchMin);
    e->pitch_max = float_field(r, kPitchMax);
    e->reference_distance = float_field(r, kReference);
    e->max_distance = float_field(r, kMaxDistance);
    e->rolloff = float_field(r, kRolloff);
    if (r[kLoop.offset] == 'Y') e->flags |= SoundEntry::FLAG_LOOP;
    if (r[kFast.offset] == 'Y') e->flags |= SoundEntry::FLAG_FAST;
    e->group = r[kGroup.offset];
    text_field(e->anim_name, r, kAnimName);
    e->window_start = i16(int_field(r, kWindowStart));
    e->window_end = i16(int_field(r, kWindowEnd));
    // Must follow variant_count and has_male_form, from which slot_count is worked out. The zero
    // fill marks the slots as not loaded.
    e->buffers = static_cast<SoundBuffer**>(MEM_ALLOC_ZERO(i32(sizeof(SoundBuffer*)) * e->slot_count()));
}

}  // namespace

// ---- SoundEntry ----

i32 SoundEntry::slot(i32 variant, bool male) const {
    if (variant < 1 || variant > variant_count) return -1;
    // The male forms follow all the others: with 3 variants, variant 2 is slot 1 and its male form
    // is slot 2 + 3 - 1 = 4 of 6.
    return male && has_male_form ? variant + variant_count - 1 : variant - 1;
}

SoundBuffer* SoundEntry::get_buffer(i32 variant, bool male) {
    const i32 s = slot(variant, male);
    if (s < 0) return nullptr;
    return buffers[s] ? buffers[s] : load_buffer(variant, male);
}

SoundBuffer* SoundEntry::load_buffer(i32 variant, bool male) {
    const i32 s = slot(variant, male);
    if (s < 0) return nullptr;
    SoundBuffer* b = sound3d.create_buffer();
    // Cached before the record loads, so a record that fails to load is not tried again while the
    // buffer stays cached.
    buffers[s] = b;
    if (!b) return nullptr;
    const char* record = format_text_args(pattern, variant, male ? 1 : 0);
    b->load_record(kWaveArchive, record, true);
    return b;
}

void SoundEntry::free_buffer(i32 variant, bool male) {
    const i32 s = slot(variant, male);
    if (s < 0 || !buffers[s]) return;
    sound3d.delete_buffer(buffers[s]);
    buffers[s] = nullptr;
}

SoundBuffer* SoundEntry::random_buffer_for_gender(bool male, Misc& generator) {
    return get_buffer(generator.random_range(1, variant_count), male);
}

// ---- SoundRes ----

void SoundRes::load() {
    // Frees the old table first, so load can run again and a table rejected below leaves this one
    // empty.
    deinit();
    DataBase* db = game_set.open_db("SOUND");
    const i32 n = db->record_count();
    if (n > 0 && db->record_size() < kRecordSize) {
        error.fatal("Table SOUND is damaged: its records hold %d bytes, %d expected", db->record_size(), kRecordSize);
        return;
    }
    // count and number are 16 bits wide, so 65535 rows is the limit.
    if (n < 0 || n > 0xFFFF) {
        error.fatal("Table SOUND is damaged: %d records", n);
        return;
    }
    if (n == 0) return;
    entries = static_cast<SoundEntry*>(MEM_ALLOC_ZERO(i32(sizeof(SoundEntry)) * n));
    for (i32 i = 1; i <= n; ++i) read_entry(&entries[i - 1], db->read(i));
    count = u16(n);
    // The sort moves whole entries, each with its buffers pointer, so a pointer to an entry means
    // nothing until this is done.
    std::qsort(entries, size_t(n), sizeof(SoundEntry), compare_entries);
    // Numbers follow the sorted order, not the table's, so entry(number) gives back the same
    // entry.
    for (i32 i = 0; i < n; ++i) entries[i].number = u16(i + 1);
}

void SoundRes::deinit() {
    for (i32 i = 0; i < count; ++i) {
        SoundEntry& e = entries[i];
        for (i32 s = 0; s < e.slot_count(); ++s)
            if (e.buffers[s]) sound3d.delete_buffer(e.buffers[s]);
        MEM_DEL(e.buffers);
    }
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;
    ticks = 0;
}

void SoundRes::ticker() {
    if (++ticks <= kTickerPeriod) return;
    ticks = 0;
    for (i32 i = count - 1; i >= 0; --i) {
        SoundEntry& e = entries[i];
        for (i32 s = 0; s < e.slot_count(); ++s) {
            // A pointer from get_buffer does not raise use_count here, so it may not outlive a
            // sweep unless something holds the buffer.
            if (e.buffers[s] && e.buffers[s]->use_count <= 0) {
                sound3d.delete_buffer(e.buffers[s]);
                e.buffers[s] = nullptr;
            }
        }
    }
}

SoundEntry* SoundRes::search(const char* name) {
    // An empty table starts with hi at -1 and gives null without reading entries. Among equal
    // names, the one the halving meets first is returned.
    i32 lo = 0, hi = i32(count) - 1;
    while (lo <= hi) {
        const i32 mid = (lo + hi) / 2;
        const int c = compare_names(entries[mid].name, name);
        if (c == 0) return &entries[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

SoundEntry* sound_res_find(const char* name) { return name ? sound_res.search(name) : nullptr; }
