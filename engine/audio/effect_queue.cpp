/*
 * Plays effect waves and background music through the engine audio object. Effect requests collect
 * in a list per wave until flush() starts what the free slots allow and empties the lists. Waves
 * are numbered from 1, the queue's own container first and the audio bank after it. The playlist
 * holds one track at a time, whose handle and flags tell later calls which backend to ask, and
 * update() polls it to start music again.
 */
#include "engine/audio/effect_queue.h"

#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

constexpr const char* kOwnContainer = "RESOURCE\\A_WAVE1.RES";
constexpr i32 kCountedNameMax = 15;
const char* const kTrackFiles[MusicPlaylist::kTracks] = {"DEMO.WAV", "DEMO.WAV", "DEMO.WAV", "DEMO.WAV", "DEMO.WAV",
                                                         "DEMO.WAV", "DEMO.WAV", "DEMO.WAV", "DEMO.WAV", "DEMO.WAV"};

bool sound_switch_on() { return game_config.sound_effects_on != 0; }

}  // namespace

// ---- SoundEffectQueue ----

void SoundEffectQueue::init() {
    deinit();
    // Set only after deinit(), which reads the old value to decide whether there are arrays to
    // free.
    enabled = audio->sound_ready;
    if (enabled) {
        own.try_open(kOwnContainer, true);
        build_entries();
    }
    initialised = 1;
    clear();
}

void SoundEffectQueue::deinit() {
    if (initialised && enabled) {
        if (entries) MEM_DEL(entries);
        if (skip) MEM_DEL(skip);
    }
    entries = nullptr;
    skip = nullptr;
    own.close();
    own_count = bank_count = count = 0;
    initialised = 0;
}

void SoundEffectQueue::build_entries() {
    own_count = own.count;
    bank_count = audio->bank_ready ? audio->bank.count : 0;
    count = own_count + bank_count;
    if (count == 0) return;
    entries = static_cast<Entry*>(MEM_ALLOC_ZERO(i32(sizeof(Entry)) * count));
    skip = static_cast<u8*>(MEM_ALLOC_ZERO(count));
    for (i32 i = 0; i < own_count; ++i) {
        entries[i].image = own.read(i + 1);
        entries[i].image_size = own.item_size(i + 1);
        entries[i].record = u16(i + 1);
    }
    for (i32 i = 0; i < bank_count; ++i) entries[own_count + i].record = u16(i + 1);
    // The entries come from zeroed raw memory and no constructor has run, so each request list is
    // set up here.
    for (i32 i = 0; i < count; ++i) entries[i].requests.clear();
}

void SoundEffectQueue::clear() {
    for (i32 i = 0; i < count; ++i) entries[i].requests.clear();
}

void SoundEffectQueue::request_at(i32 entry, i32 volume, i32 pan) {
    if (!enabled || !sound_switch_on() || volume <= kQuietest || entry < 1 || entry > count) return;
    // The pan is stored unsigned and cast back when played, so a negative pan survives.
    entries[entry - 1].requests.insert(volume, u32(pan));
}

void SoundEffectQueue::request(const char* name, i32 volume, i32 pan) {
    if (!enabled || !sound_switch_on() || volume <= kQuietest) return;
    // An unknown name gives 0, which request_at() drops as out of range.
    request_at(find(name), volume, pan);
}

i32 SoundEffectQueue::find(const char* name) {
    if (!name) return 0;
    // The own container wins when both hold the name. With 10 own waves, bank record 3 becomes
    // number 13, and play_entry() subtracts the 10 again.
    if (i32 n = own.find(name)) return n;
    if (audio->bank_ready)
        if (i32 n = audio->bank.find(name)) return own_count + n;
    return 0;
}

i32 SoundEffectQueue::find_counted(const char* text, i32 length) {
    // The text need not be zero-terminated. Checking the length first keeps the copy inside the
    // 16-byte buffer; padding spaces are then cut before the lookup.
    if (!text || length < 0 || length > kCountedNameMax) return 0;
    char name[kCountedNameMax + 1];
    std::memcpy(name, text, size_t(length));
    while (length > 0 && name[length - 1] == ' ') --length;
    name[length] = 0;
    return find(name);
}

u32 SoundEffectQueue::play_entry(i32 n, SoundLevel percent_level) {
    const SoundLevel level = percent_level.from_percent_scaled();
    if (n <= own_count) return audio->play_wave_image(entries[n - 1].image, entries[n - 1].image_size, level);
    return audio->play_bank_wave_at(n - own_count, level);
}

u32 SoundEffectQueue::play_now(const char* name, SoundLevel level) {
    if (!sound_switch_on()) return 0;
    const i32 n = find(name);
    return n ? play_entry(n, level) : 0;
}

// Needs at least one request in the wave's list, which flush() checks before each call.
void SoundEffectQueue::play_loudest(i32 n) {
    const TopFourList& r = entries[n - 1].requests;
    const TopFourList::Slot& s = r.get(r.index_of_max());
    play_entry(n, SoundLevel{s.key, i32(s.value)});
}

// The free slots decide between three cases. For 2 waves with 2 requests each, 4 slots play
// everything, 2 or 3 play the loudest of each wave, and 1 plays the loudest of a single wave.
void SoundEffectQueue::flush() {
    if (enabled && sound_switch_on()) {
        i32 free = audio->count_free_slots();
        i32 with_requests = 0, total = 0, listed = 0;
        for (i32 n = 1; n <= count; ++n) {
            const i32 c = entries[n - 1].requests.get_count();
            if (c > 0) {
                ++with_requests;
                total += c;
            }
            if ((c > 0 || skip[n - 1]) && listed < kMaxPending) pending[listed++] = u16(n);
        }
        if (free >= total) {
            for (i32 i = 0; i < listed; ++i) {
                const TopFourList& r = entries[pending[i] - 1].requests;
                for (i32 k = r.get_count() - 1; k >= 0; --k)
                    play_entry(pending[i], SoundLevel{r.get(k).key, i32(r.get(k).value)});
            }
        } else if (free < with_requests) {
            // Start after the wave that played last, kept in cursor between frames. With waves 2,
            // 5 and 9 pending, cursor 5 and one free slot, 9 plays now and 2 next time if the same
            // three are requested.
            i32 start = 0;
            for (i32 i = 0; i < listed; ++i) {
                if (pending[i] >= cursor) {
                    start = (i + 1) % listed;
                    break;
                }
            }
            for (i32 visited = 0; visited < listed && free > 0; ++visited) {
                const i32 n = pending[(start + visited) % listed];
                if (entries[n - 1].requests.get_count() == 0 || skip[n - 1]) {
                    skip[n - 1] = 0;
                    continue;
                }
                play_loudest(n);
                --free;
                cursor = n;
            }
        } else {
            for (i32 i = 0; i < listed; ++i)
                if (entries[pending[i] - 1].requests.get_count() > 0) play_loudest(pending[i]);
        }
    }
    // Done even with sound switched off, so that old requests do not play in a later frame.
    clear();
}

// ---- MusicPlaylist ----

void MusicPlaylist::init() {
    stop();
    // Not tied to sound_ready, since the CD path does not need it; play() checks each backend
    // itself.
    enabled = audio->initialised;
}

bool MusicPlaylist::play(i32 n, i32 f) {
    if (!enabled) return false;
    // The old track must end while flags still name its backend. It stays stopped even if the new
    // one fails to start.
    stop();
    if (f & FLAG_CD_FIRST) {
        // Both tries drop FLAG_CD_FIRST, so the recursion ends after one level: flags 5 become 3
        // for the CD, then 1 for the file.
        if (play(n, (f & ~FLAG_CD_FIRST) | FLAG_CD)) return true;
        return play(n, f & ~(FLAG_CD_FIRST | FLAG_CD));
    }
    if (f & FLAG_CD) {
        if (!audio->cd_ready || !audio->play_cd_track(n + 1)) return false;
        track = n;
        // The CD has no stream handle; 1 only marks a track as playing.
        handle = 1;
        flags = f;
        return true;
    }
    if (!audio->sound_ready || n < 1 || n > kTracks) return false;
    char path[64];
    std::snprintf(path, sizeof path, "MUSIC\\%s", kTrackFiles[n - 1]);
    if (!misc.file_exists(path)) return false;
    const SoundLevel level = SoundLevel{game_config.sound_volume, 0}.from_percent();
    handle = (f & FLAG_LOOP_STREAM) ? u32(audio->play_music_stream(path, 0, level)) : audio->play_stream(path, level);
    track = n;
    flags = f;
    if (handle == 0) track = 0;
    return handle != 0;
}

void MusicPlaylist::stop() {
    if (!handle) return;
    if (flags & FLAG_CD)
        audio->stop_cd();
    else if (flags & FLAG_LOOP_STREAM)
        audio->stop_music_stream(i32(handle));
    else
        audio->stop_stream(handle);
    handle = 0;
    track = 0;
}

// Track 0 asks about any track. A looping stream counts as playing until stop().
bool MusicPlaylist::is_playing(i32 n) {
    if (!enabled || !handle) return false;
    bool on;
    if (flags & FLAG_CD)
        on = audio->is_cd_playing();
    else if (flags & FLAG_LOOP_STREAM)
        on = true;
    else
        on = audio->is_stream_playing(handle);
    return on && (n == 0 || n == track);
}

void MusicPlaylist::set_volume(i32 percent) {
    if (!is_playing(0)) return;
    if (flags & FLAG_CD)
        audio->set_cd_volume(percent);
    else
        audio->set_stream_volume(handle, SoundLevel{percent, 0}.from_percent());
}

void MusicPlaylist::update() {
    if (!enabled) return;
    if (!game_config.music_on) {
        stop();
        return;
    }
    // A track that ended or could not start is tried again on the next update.
    if (!is_playing(0)) play(next_track(), sys.cd_music_option ? FLAG_CD_FIRST : 0);
}
