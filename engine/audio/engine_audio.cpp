/*
 * Plays WAV sounds through DirectSound buffers and works the CD drive and the mixer's CD volume.
 * Short sounds are copied whole into a buffer, while long sounds and music run round a buffer of
 * four quarters that pump_streams refills from an open file behind the play cursor, so it must be
 * called again before the cursor comes round. The ready flags set during init gate the calls, and
 * the enabled flags let callers switch kinds of sound off. Stopping a sound only halts its buffer;
 * its slot is given back later.
 */
#include "engine/audio/engine_audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace ds = plat::ds;

namespace {

constexpr const char* kBankPath = "RESOURCE\\A_WAVE2.RES";
// DirectSound refuses volume and pan changes on a buffer made without the control flags;
// GETCURRENTPOSITION2 gives pump_streams a more exact play cursor.
constexpr u32 kBufferFlags =
    ds::DSBCAPS_CTRLFREQUENCY | ds::DSBCAPS_CTRLPAN | ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_GETCURRENTPOSITION2;
// Twelve bytes of RIFF header and eight of chunk header put the format fields at byte 20, provided
// the fmt chunk comes first.
constexpr i32 kFormatAt = 20;
constexpr i32 kQuarters = 4;
constexpr u32 kFirstChunk = 4096;
constexpr u32 kSmallestChunk = 3584;
constexpr u32 kChunkStep = 32;
constexpr i32 kSilentVolume = -10000;
constexpr i32 kMaxOffsetPan = 10000;
constexpr i32 kPanPerStep = 100;
constexpr int kUnknownTrackCount = 99;
constexpr u32 kNoRestart = 0xFFFFFFFFu;
constexpr u32 kLoopFlag = ds::DSBPLAY_LOOPING;

// Takes 64 bits so that products of percent, scale or time can be passed in before they are
// narrowed.
i32 clamp_volume(i64 v) { return v < kSilentVolume ? kSilentVolume : v > 0 ? 0 : i32(v); }

// Reads 16 bytes from byte 20 without a check, so the header must hold at least 36 bytes;
// open_wave_stream makes sure of that for files.
ds::WaveFormat format_of(const u8* header) {
    const u8* f = header + kFormatAt;
    return ds::WaveFormat{get16(f), get16(f + 2), get32(f + 4), get32(f + 8), get16(f + 12), get16(f + 14)};
}

// Eight-bit WAV samples are unsigned and rest at 128; 16-bit ones are signed and rest at 0.
u8 silence_of(const ds::WaveFormat& f) { return f.bits_per_sample == 8 ? 0x80 : 0x00; }

// Expects DirectSound form and converts nothing: a plain 80 percent would be clamped to 0, which
// is full volume.
void set_level(ds::Buffer* b, SoundLevel level) {
    b->set_volume(clamp_volume(level.volume));
    b->set_pan(level.pan < -kMaxOffsetPan ? -kMaxOffsetPan : level.pan > kMaxOffsetPan ? kMaxOffsetPan : level.pan);
}

// A null buffer or a failed status query counts as not playing, so callers may pass an empty
// slot's buffer as it is.
bool playing(ds::Buffer* b) {
    u32 status = 0;
    return b && SUCCEEDED(b->get_status(&status)) && (status & ds::DSBSTATUS_PLAYING);
}

// Keeps a failed read (-1) apart from the end of the file (0), because fill goes on from the
// restart point only after the latter.
i32 read_up_to(int file, u8* to, u32 bytes) {
    u32 got = 0;
    if (!plat::read_file(file, to, bytes, &got)) return -1;
    return i32(got);
}

}  // namespace

// ---- SoundLevel ----

SoundLevel SoundLevel::from_percent_scaled() const { return {engine_audio.percent_to_volume(volume), pan}; }

// The distance is the larger of |a - b| and |a + b|, which equals |a| + |b|. For a = 10 and b = -5
// it is 15, so the volume is 85, and the difference of 15 gives pan 1500. The volume drops from 60
// at distance 40 straight to 0 at 41. The result is in percent and must be converted before it
// reaches a buffer.
SoundLevel SoundLevel::from_offset(i32 a, i32 b) {
    const i32 d = std::max(std::abs(a - b), std::abs(a + b));
    const i32 diff = a - b;
    const i32 pan = diff >= 100 ? kMaxOffsetPan : diff <= -100 ? -kMaxOffsetPan : diff * kPanPerStep;
    return {d <= 40 ? 100 - d : 0, pan};
}

// Keeps the pan of from_offset but scales the volume over `range`. With a = 10, b = 5, range 60
// and cut_off 40 the distance is 15 and the volume 100 - 1500 / 60 = 75. A range of 0 gives
// silence instead of a division by zero. Keep cut_off no larger than range, or the percent can
// fall below 0.
SoundLevel SoundLevel::from_offset_range(i32 a, i32 b, i32 range, i32 cut_off) {
    SoundLevel l = from_offset(a, b);
    const i32 d = std::max(std::abs(a - b), std::abs(a + b));
    l.volume = d > cut_off || range == 0 ? 0 : 100 - d * 100 / range;
    return l;
}

bool find_wav_data_chunk(const u8* h, i32 size, u32* offset, u32* length) {
    const i32 limit = size < EngineAudio::kHeaderBytes ? size : EngineAudio::kHeaderBytes;
    // The fmt size in bytes 16 to 19 has to be present; a negative size is turned away here too.
    if (limit < kFormatAt) return false;
    // The usual 16-byte fmt chunk gives 36, so the samples start at 44. The sum is kept in 64 bits
    // so that a huge chunk size cannot wrap back into the header.
    u64 at = kFormatAt + u64(get32(h + 16));
    while (at + 8 <= u64(limit)) {
        if (std::memcmp(h + at, "data", 4) == 0) {
            *offset = u32(at + 8);
            *length = get32(h + at + 4);
            return true;
        }
        // Moves on by at least the 8 bytes of a chunk header, so the walk ends even on chunks of
        // size 0.
        at += 8 + u64(get32(h + at + 4));
    }
    return false;
}

// ---- EngineAudio ----

EngineAudio::EngineAudio() { clear(); }

// deinit returns early when nothing was initialised and does not touch bank_x, so both banks are
// closed here as well.
EngineAudio::~EngineAudio() {
    deinit();
    bank.close();
    bank_x.close();
}

// Overwrites pointers and file handles without releasing them, so it may run only on a new object
// or after deinit.
void EngineAudio::clear() {
    initialised = bank_ready = sound_ready = cd_ready = 0;
    bank_enabled = effects_enabled = cd_enabled = 1;
    work_buffer = stream_buffer = nullptr;
    work_buffer_size = stream_buffer_size = 0;
    device = nullptr;
    std::memset(one_shots, 0, sizeof one_shots);
    one_shot_counter = 0;
    for (Stream& s : streams) s = Stream{nullptr, 0, plat::INVALID_HANDLE_VALUE, 0, 0, false, 0};
    stream_counter = 0;
    master_scale = 100;
    streams_active = 0;
    for (MusicStream& m : music) m = MusicStream{nullptr, plat::INVALID_HANDLE_VALUE, 0, 0, 0, 0, 0};
}

// May be called again, since it first tears down what an earlier call set up. It returns 1
// whatever was found; `initialised` tells whether sound or CD came up.
i32 EngineAudio::init() {
    deinit();
    clear();
    create_direct_sound();
    if (sound_ready) {
        if (bank.try_open(kBankPath, false)) bank_ready = 1;
        stream_buffer = static_cast<u8*>(MEM_ALLOC(kStreamBufferSize));
        stream_buffer_size = kStreamBufferSize;
    }
    open_cd();
    // Kept so that deinit can put the old level back; -1 means it could not be read and nothing is
    // restored.
    saved_cd_volume = get_cd_volume_raw();
    initialised = sound_ready || cd_ready;
    return 1;
}

void EngineAudio::deinit() {
    if (!initialised) return;
    streams_active = 0;
    initialised = 0;
    if (saved_cd_volume != -1) set_cd_volume_raw(saved_cd_volume);
    release_direct_sound();
    // Has to come before close_cd: it calls stop_bank, which reaches the drive only while cd_ready
    // is set.
    close_bank();
    close_cd();
}

// sound_ready is set only after both steps succeed, and the play calls test it before they use the
// device.
void EngineAudio::create_direct_sound() {
    if (FAILED(ds::direct_sound_create(&device)) || !device) return;
    if (FAILED(device->set_cooperative_level(plat::main_window(), ds::DSSCL_NORMAL))) {
        device->release();
        device = nullptr;
        return;
    }
    sound_ready = 1;
}

// Buffers go before the device that created them. Each slot is reset to its empty form, or a later
// call would release the same buffer or close the same file twice.
void EngineAudio::release_direct_sound() {
    for (OneShot& o : one_shots) {
        if (o.buffer) {
            o.buffer->stop();
            o.buffer->release();
        }
        o = OneShot{};
    }
    for (Stream& s : streams) {
        if (s.buffer) s.buffer->release();
        if (s.file != plat::INVALID_HANDLE_VALUE) plat::close_file(s.file);
        s = Stream{nullptr, 0, plat::INVALID_HANDLE_VALUE, 0, 0, false, 0};
    }
    for (MusicStream& m : music) {
        if (m.buffer) m.buffer->release();
        if (m.file != plat::INVALID_HANDLE_VALUE) plat::close_file(m.file);
        m = MusicStream{nullptr, plat::INVALID_HANDLE_VALUE, 0, 0, 0, 0, 0};
    }
    if (stream_buffer) MEM_DEL(stream_buffer);
    stream_buffer = nullptr;
    stream_buffer_size = 0;
    if (device) device->release();
    device = nullptr;
    sound_ready = 0;
}

void EngineAudio::close_bank() {
    if (!bank_ready) return;
    stop_bank();
    if (work_buffer) MEM_DEL(work_buffer);
    work_buffer = nullptr;
    work_buffer_size = 0;
    bank.close();
    bank_ready = 0;
}

void EngineAudio::open_cd() {
    if (ds::cd_open(false) || ds::cd_open(true)) cd_ready = 1;
}

void EngineAudio::close_cd() {
    if (!cd_ready) return;
    stop_cd();
    ds::cd_close();
    cd_ready = 0;
}

// Skips 0, which the play calls return for failure: after 0xFFFFFFFF comes 1.
u32 EngineAudio::next_play_id(u32* counter) {
    *counter = *counter == 0xFFFFFFFFu ? 1 : *counter + 1;
    return *counter;
}

// With master_scale 80, 75 percent becomes 6000 - 10000 = -4000.
i32 EngineAudio::percent_to_volume(i32 percent) const { return clamp_volume(i64(percent) * master_scale - 10000); }

// Undoes percent_to_volume: -4000 at scale 80 gives 6000 / 80 = 75. A scale of 0 cannot be undone
// and yields 0.
i32 EngineAudio::volume_to_percent(i32 volume) const {
    if (master_scale == 0) return 0;
    const i32 p = (volume + 10000) / master_scale;
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

ds::Buffer* EngineAudio::new_buffer(const u8* header, u32 bytes) {
    ds::Buffer* b = nullptr;
    if (FAILED(device->create_sound_buffer(format_of(header), bytes, kBufferFlags, &b))) return nullptr;
    return b;
}

// ---- one-shots ----

u32 EngineAudio::play_one_shot(const u8* image, i32 size, SoundLevel level) {
    u32 offset = 0, length = 0;
    if (!find_wav_data_chunk(image, size, &offset, &length)) return 0;
    // A chunk that claims more than the image holds is damaged.
    if (u64(offset) + length > u64(size) || length == 0) return 0;
    const u32 now = misc.get_time_ms();
    i32 slot = -1;
    for (i32 i = 0; i < kOneShots && slot < 0; ++i) {
        OneShot& o = one_shots[i];
        // A slot is taken when it is empty, or when its sound has both outlived its computed
        // length and stopped. The unsigned difference stays right when the millisecond count
        // wraps.
        if (!o.buffer || (o.duration_ms < now - o.start_ms && !playing(o.buffer))) slot = i;
    }
    if (slot < 0) return 0;
    OneShot& o = one_shots[slot];
    if (o.buffer) o.buffer->release();
    // Empties the slot first, so that a failed creation leaves no pointer to the released buffer.
    o = OneShot{};
    o.buffer = new_buffer(image, length);
    if (!o.buffer) return 0;
    o.start_ms = now;
    void* p1 = nullptr;
    u32 n1 = 0;
    if (SUCCEEDED(o.buffer->lock(0, length, &p1, &n1, nullptr, nullptr))) {
        std::memcpy(p1, image + offset, n1);
        o.buffer->unlock(p1, n1, nullptr, 0);
    }
    set_level(o.buffer, level);
    o.buffer->play(0);
    const ds::WaveFormat f = format_of(image);
    u32 rate = f.avg_bytes_per_sec ? f.avg_bytes_per_sec : u32(f.bits_per_sample) * f.samples_per_sec / 8u;
    if (rate == 0) rate = 1;
    // 11025 bytes at 22050 per second give 500 + 1 = 501 ms. The product needs 64 bits because
    // length * 1000 passes 32 bits at a little over 4 million bytes.
    o.duration_ms = u32(u64(length) * 1000u / rate) + 1;
    o.id = next_play_id(&one_shot_counter);
    return o.id;
}

u32 EngineAudio::play_wave_image(const u8* image, i32 size, SoundLevel level) {
    if (!sound_ready || !effects_enabled || !image) return 0;
    return play_one_shot(image, size, level);
}

u32 EngineAudio::play_bank_wave_at(i32 record, SoundLevel level) {
    if (!sound_ready || !effects_enabled || !bank_ready) return 0;
    const i32 size = bank.item_size(record);
    const u8* image = bank.read(record);
    return image ? play_one_shot(image, size, level) : 0;
}

u32 EngineAudio::play_bank_wave(const char* name, SoundLevel level) {
    if (!bank_ready) return 0;
    return play_bank_wave_at(bank.find(name), level);
}

// The buffer stays in its slot, which can be reused only after the sound's full length has passed.
void EngineAudio::stop_wave(u32 id) {
    for (OneShot& o : one_shots)
        if (o.buffer && o.id == id) o.buffer->stop();
}

bool EngineAudio::is_wave_playing(u32 id) {
    for (OneShot& o : one_shots)
        if (o.buffer && o.id == id) return playing(o.buffer);
    return false;
}

// Also cleans up: finished buffers are released on the way, so the slots counted are really empty.
i32 EngineAudio::count_free_slots() {
    const u32 now = misc.get_time_ms();
    i32 n = 0;
    for (OneShot& o : one_shots) {
        if (o.buffer && o.duration_ms < now - o.start_ms && !playing(o.buffer)) {
            o.buffer->release();
            o = OneShot{};
        }
        if (!o.buffer) ++n;
    }
    return n;
}

bool EngineAudio::any_wave_playing() {
    for (OneShot& o : one_shots)
        if (playing(o.buffer)) return true;
    return false;
}

// ---- streams ----

// Reads `bytes` of the file into the buffer at `at`; at the end of the file
// the rest comes from `restart` when it is not 0xFFFFFFFF, else it is silence
// and *ended is set.
bool EngineAudio::fill(ds::Buffer* b, int file, u32 at, u32 bytes, u32 restart, u8 silence, bool* ended) {
    void* p1 = nullptr;
    u32 n1 = 0;
    // Callers pass whole quarters inside the buffer, so the locked range does not wrap and no
    // second region is asked for.
    if (FAILED(b->lock(at, bytes, &p1, &n1, nullptr, nullptr))) return false;
    u8* to = static_cast<u8*>(p1);
    u32 have = 0;
    while (have < n1) {
        const i32 got = read_up_to(file, to + have, n1 - have);
        if (got > 0) {
            have += u32(got);
            continue;
        }
        if (restart == kNoRestart || plat::seek_file(file, restart, plat::FILE_BEGIN) < 0 || got < 0) break;
        // A restart point at the end of the file would loop for ever.
        if (read_up_to(file, to + have, 1) != 1) break;
        ++have;
    }
    // Without a restart point, a file that ends exactly at the end of the range is not marked yet;
    // the next call reads nothing and writes only silence.
    if (have < n1) {
        std::memset(to + have, silence, n1 - have);
        *ended = true;
    }
    return SUCCEEDED(b->unlock(p1, n1, nullptr, 0));
}

// Opens a WAV file for streaming, positioned at its sample data; the first
// 128 bytes land in `header`. A file that cannot be opened is reported.
int EngineAudio::open_wave_stream(const char* path, u8* header, u32* offset, u32* size) {
    const int file = plat::open_file(path, plat::FileMode::read);
    if (file == plat::INVALID_HANDLE_VALUE) {
        error.message("Cannot open %s", path);
        return file;
    }
    const i32 got = read_up_to(file, header, kHeaderBytes);
    // format_of reads up to byte 36, so a shorter header is refused. Unlike a failed opening, a
    // bad header gives no message.
    if (got < kFormatAt + 16 || !find_wav_data_chunk(header, got, offset, size) ||
        plat::seek_file(file, *offset, plat::FILE_BEGIN) < 0) {
        plat::close_file(file);
        return plat::INVALID_HANDLE_VALUE;
    }
    return file;
}

u32 EngineAudio::play_stream(const char* path, SoundLevel level) {
    if (!sound_ready || !effects_enabled) return 0;
    u8 header[kHeaderBytes] = {};
    u32 offset = 0, size = 0;
    const int file = open_wave_stream(path, header, &offset, &size);
    if (file == plat::INVALID_HANDLE_VALUE) return 0;
    u32 chunk = kFirstChunk;
    u32 remainder = size % (kQuarters * kFirstChunk);
    // Picks the quarter size, from 3584 to 4096 in steps of 32, that leaves the smallest remainder
    // when the data is divided by a full buffer. For 43008 bytes, 4096 leaves 43008 % 16384 =
    // 10240, while 3584 leaves 43008 % 14336 = 0 and wins. On a tie the earlier choice stands.
    for (u32 c = kSmallestChunk; c <= kFirstChunk; c += kChunkStep) {
        if (size % (kQuarters * c) < remainder) {
            chunk = c;
            remainder = size % (kQuarters * c);
        }
    }
    Stream* slot = nullptr;
    for (Stream& s : streams)
        if (!slot && (!s.buffer || !playing(s.buffer))) slot = &s;
    // No slot owns the new file yet, so it has to be closed here.
    if (!slot) {
        plat::close_file(file);
        return 0;
    }
    // A stopped stream keeps its buffer and file until pump_streams or this reuse frees them.
    if (slot->buffer) slot->buffer->release();
    if (slot->file != plat::INVALID_HANDLE_VALUE) plat::close_file(slot->file);
    *slot = Stream{new_buffer(header, chunk * kQuarters), 0, file, 0, u16(chunk), false, 0};
    if (!slot->buffer) {
        plat::close_file(file);
        // Without this the next user of the slot would close the same handle again.
        slot->file = plat::INVALID_HANDLE_VALUE;
        return 0;
    }
    slot->silence = silence_of(format_of(header));
    fill(slot->buffer, file, 0, chunk * kQuarters, kNoRestart, slot->silence, &slot->ended);
    set_level(slot->buffer, level);
    // Data that ran out in the first fill plays once; anything longer loops and depends on
    // pump_streams for new data.
    slot->buffer->play(slot->ended ? 0 : kLoopFlag);
    streams_active = 1;
    slot->id = next_play_id(&stream_counter);
    return slot->id;
}

void EngineAudio::stop_stream(u32 id) {
    for (Stream& s : streams)
        if (s.buffer && s.id == id) s.buffer->stop();
}

bool EngineAudio::is_stream_playing(u32 id) {
    for (Stream& s : streams)
        if (s.buffer && s.id == id) return playing(s.buffer);
    return false;
}

void EngineAudio::set_stream_volume(u32 id, SoundLevel level) {
    for (Stream& s : streams)
        if (s.buffer && s.id == id && playing(s.buffer)) set_level(s.buffer, level);
}

// Returns a slot number from 1 to 4, or 0 on failure. Slot numbers are reused, so an old one acts
// on whatever music holds the slot now.
i32 EngineAudio::play_music_stream(const char* path, u32 restart_offset, SoundLevel level) {
    if (!sound_ready || !effects_enabled) return 0;
    u8 header[kHeaderBytes] = {};
    u32 offset = 0, size = 0;
    const int file = open_wave_stream(path, header, &offset, &size);
    if (file == plat::INVALID_HANDLE_VALUE) return 0;
    i32 n = -1;
    for (i32 i = 0; i < kStreams && n < 0; ++i)
        if (!playing(music[i].buffer)) n = i;
    if (n < 0) {
        plat::close_file(file);
        return 0;
    }
    MusicStream& m = music[n];
    if (m.buffer) m.buffer->release();
    if (m.file != plat::INVALID_HANDLE_VALUE) plat::close_file(m.file);
    // The restart point is given relative to the sample data: with data at byte 44, 1000 becomes
    // file position 1044.
    m = MusicStream{new_buffer(header, kMusicChunk * kQuarters), file, restart_offset + offset, 0, 0, 0, 0};
    if (!m.buffer) {
        plat::close_file(file);
        m.file = plat::INVALID_HANDLE_VALUE;
        return 0;
    }
    bool ended = false;
    m.silence = silence_of(format_of(header));
    fill(m.buffer, file, 0, kMusicChunk * kQuarters, m.restart_offset, m.silence, &ended);
    set_level(m.buffer, level);
    m.buffer->play(ds::DSBPLAY_LOOPING);
    streams_active = 1;
    return n + 1;
}

void EngineAudio::stop_music_stream(i32 slot) {
    if (slot >= 1 && slot <= kStreams && music[slot - 1].buffer) music[slot - 1].buffer->stop();
}

void EngineAudio::set_music_stream_level(i32 slot, SoundLevel level) {
    if (slot < 1 || slot > kStreams || !music[slot - 1].buffer) return;
    // A fade left running would move the volume away from the new level at the next pump.
    music[slot - 1].fade_rate = 0;
    set_level(music[slot - 1].buffer, level);
}

// The rate is in DirectSound volume units per millisecond: positive lowers the volume, negative
// raises it, 0 ends the fade.
void EngineAudio::fade_music_stream(i32 slot, i32 rate) {
    if (slot < 1 || slot > kStreams || !music[slot - 1].buffer) return;
    music[slot - 1].fade_rate = rate;
    music[slot - 1].fade_start_ms = misc.get_time_ms();
}

SoundLevel EngineAudio::get_music_stream_level(i32 slot) {
    SoundLevel l{kSilentVolume, 0};
    if (slot < 1 || slot > kStreams || !music[slot - 1].buffer) return l;
    long v = 0, p = 0;
    if (FAILED(music[slot - 1].buffer->get_volume(&v)) || FAILED(music[slot - 1].buffer->get_pan(&p))) return l;
    return {i32(v), i32(p)};
}

// Stays true after the volume has reached its limit, until the rate is cleared or the slot is
// emptied.
bool EngineAudio::is_music_stream_fading(i32 slot) {
    return slot >= 1 && slot <= kStreams && music[slot - 1].buffer && music[slot - 1].fade_rate != 0;
}

void EngineAudio::pump_streams() {
    if (!streams_active) return;
    // Set again only at the end, so an early return after a failed refill leaves pumping off until
    // a new stream starts.
    streams_active = 0;
    for (Stream& s : streams) {
        if (!s.buffer) continue;
        u32 status = 0;
        s.buffer->get_status(&status);
        const bool lost = status & ds::DSBSTATUS_BUFFERLOST;
        // A stream that has stopped, or whose lost memory cannot be restored, gives up its buffer
        // and file here.
        if (!(status & ds::DSBSTATUS_PLAYING) || (lost && FAILED(s.buffer->restore()))) {
            s.buffer->stop();
            s.buffer->release();
            plat::close_file(s.file);
            s = Stream{nullptr, 0, plat::INVALID_HANDLE_VALUE, 0, 0, false, 0};
            continue;
        }
        u32 cursor = 0;
        s.buffer->get_current_position(&cursor, nullptr);
        // `quarter` is the one last seen playing. With chunk 4096, quarter 0 and the cursor at
        // 5000, 5000 / 4096 = 1, so bytes 0 to 4095 are refilled and quarter becomes 1. A restored
        // buffer has lost its contents and is refilled without waiting.
        if (!lost && cursor / s.chunk == s.quarter) continue;
        const u32 at = u32(s.quarter) * s.chunk;
        s.quarter = u16((s.quarter + 1) % kQuarters);
        if (!fill(s.buffer, s.file, at, s.chunk, kNoRestart, s.silence, &s.ended)) return;
        // DirectSound accepts play on a running buffer and takes over the new flag; without
        // looping, playback stops at the buffer's end.
        if (FAILED(s.buffer->play(s.ended ? 0 : kLoopFlag))) return;
    }
    const u32 now = misc.get_time_ms();
    for (MusicStream& m : music) {
        if (!m.buffer) continue;
        u32 status = 0;
        m.buffer->get_status(&status);
        const bool lost = status & ds::DSBSTATUS_BUFFERLOST;
        if (!(status & ds::DSBSTATUS_PLAYING) || (lost && FAILED(m.buffer->restore()))) {
            m.buffer->stop();
            m.buffer->release();
            plat::close_file(m.file);
            m = MusicStream{nullptr, plat::INVALID_HANDLE_VALUE, 0, 0, 0, 0, 0};
            continue;
        }
        if (m.fade_rate != 0) {
            long v = 0;
            m.buffer->get_volume(&v);
            // At volume -1000, rate 2 and 50 ms since the last step, the new volume is -1100.
            m.buffer->set_volume(clamp_volume(i64(v) - i64(now - m.fade_start_ms) * m.fade_rate));
            // Moves the start on, so that the next call applies only the time since this one.
            m.fade_start_ms = now;
        }
        u32 cursor = 0;
        m.buffer->get_current_position(&cursor, nullptr);
        if (!lost && cursor / kMusicChunk == m.quarter) continue;
        const u32 at = u32(m.quarter) * kMusicChunk;
        m.quarter = u16((m.quarter + 1) % kQuarters);
        bool ended = false;
        if (!fill(m.buffer, m.file, at, kMusicChunk, m.restart_offset, m.silence, &ended)) return;
        if (FAILED(m.buffer->play(ds::DSBPLAY_LOOPING))) return;
    }
    streams_active = 1;
}

// ---- CD and mixer ----

bool EngineAudio::play_cd_track(i32 n) {
    if (!cd_ready || !cd_enabled) return false;
    int tracks = 0;
    if (!ds::cd_track_count(&tracks)) tracks = kUnknownTrackCount;
    // On a disc of 12 tracks, 5 is passed with 6 as its end, and 12 with 0 because no track
    // follows.
    return ds::cd_play(n, n < tracks ? n + 1 : 0);
}

void EngineAudio::stop_cd() {
    if (cd_ready) ds::cd_stop(true);
}

// Acts on the CD drive, passing false where stop_cd passes true; one-shots played from the bank go
// on.
void EngineAudio::stop_bank() {
    if (cd_ready) ds::cd_stop(false);
}

bool EngineAudio::is_cd_playing() { return cd_ready && cd_enabled && ds::cd_is_playing(); }

// Maps percent onto the mixer's own range: 50 on 0..65535 gives 32767. The percent is not clamped,
// so keep it within 0..100.
void EngineAudio::set_cd_volume(i32 percent) {
    u32 lo = 0, hi = 0;
    if (!ds::mixer_cd_range(&lo, &hi)) return;
    ds::mixer_set_cd_volume(lo + u32(i64(percent) * (hi - lo) / 100));
}

void EngineAudio::set_cd_volume_raw(i32 value) { ds::mixer_set_cd_volume(u32(value)); }

i32 EngineAudio::get_cd_volume_raw() {
    u32 v = 0;
    return ds::mixer_get_cd_volume(&v) ? i32(v) : -1;
}

// ---- switches ----

void EngineAudio::enable_bank(bool flag) {
    if (!flag) stop_bank();
    bank_enabled = flag;
}

// Streams already running go on, though new ones are refused while the flag is off.
void EngineAudio::enable_effects(bool flag) {
    if (!flag)
        for (OneShot& o : one_shots)
            if (o.buffer) o.buffer->stop();
    effects_enabled = flag;
}

void EngineAudio::enable_cd(bool flag) {
    if (!flag) stop_cd();
    cd_enabled = flag;
}

void EngineAudio::set_master_scale(i32 scale) {
    // Going from 100 to 80 moves each buffer by -2000, so -3000 becomes -5000. This needs the old
    // scale, which is why master_scale is assigned last.
    const i64 move = i64(scale - master_scale) * 100;
    auto shift = [move](ds::Buffer* b) {
        long v = 0;
        if (b && SUCCEEDED(b->get_volume(&v))) b->set_volume(clamp_volume(v + move));
    };
    for (OneShot& o : one_shots) shift(o.buffer);
    for (Stream& s : streams) shift(s.buffer);
    for (MusicStream& m : music) shift(m.buffer);
    master_scale = scale;
}

// Leaves the record in work_buffer, where it stays until the next successful call or close_bank.
bool EngineAudio::read_bank_record(const char* name) {
    if (!bank_ready || !bank_enabled) return false;
    stop_bank();
    const i32 n = bank_x.find(name);
    if (n == 0) return false;
    const i32 size = bank_x.item_size(n);
    // The buffer only grows, so a smaller record after a large one needs no new allocation.
    if (u32(size) > work_buffer_size) {
        work_buffer = static_cast<u8*>(MEM_RESIZE(work_buffer, size));
        work_buffer_size = u32(size);
    }
    const u8* item = bank_x.read(n);
    if (!item) return false;
    std::memcpy(work_buffer, item, size_t(size));
    return true;
}
