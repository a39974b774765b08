// The software audio stand-ins of platform/dsound.h.
#include "platform/dsound.h"

#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace plat::ds {
namespace {

// Imitates sound buffers in plain memory: samples can be written and read back, but nothing here
// sends them to a device. The play position is worked out from the clock, and Buffer::advance
// brings it up to date before a call reads or changes the playing state. The CD calls report that
// there is no drive, while the mixer's CD volume is just a stored number.
constexpr std::uint32_t kMixerMax = 65535;
std::uint32_t g_cd_volume = kMixerMax;

}  // namespace

Buffer::~Buffer() { std::free(data); }

// Moves the position by the time since the last call and ends a one-shot buffer that has run out.
void Buffer::advance() {
    const std::uint32_t now = time_ms();
    if (playing && length && bytes_per_sec) {
        // At 22050 bytes a second, 500 ms move it by 11025 bytes. The product is 64 bits wide
        // because it can exceed 32.
        const std::uint64_t moved = std::uint64_t(now - clock_at) * bytes_per_sec / 1000u;
        const std::uint64_t at = position + moved;
        if (looping) {
            // With length 1000, a position of 2300 wraps to 300.
            position = std::uint32_t(at % length);
        } else if (at >= length) {
            // Back to the start, so that the next play begins there.
            position = 0;
            playing = false;
        } else {
            position = std::uint32_t(at);
        }
    }
    // Updated while stopped as well, or the next play would jump ahead by the pause.
    clock_at = now;
}

HRESULT Buffer::lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
                     std::uint32_t* n2) {
    if (lost) return DSERR_BUFFERLOST;
    // One lock at a time: a second fails until unlock.
    if (locked || offset >= length || bytes > length) return E_INVALIDARG;
    locked = true;
    // A range past the end continues at the start: length 1000, offset 800 and 500 bytes give 200
    // bytes at 800 and 300 at 0.
    const std::uint32_t first = bytes < length - offset ? bytes : length - offset;
    *p1 = data + offset;
    *n1 = first;
    if (p2) *p2 = bytes > first ? data : nullptr;
    if (n2) *n2 = bytes - first;
    return S_OK;
}

// The caller wrote straight into the buffer's memory, so there is nothing to copy back.
HRESULT Buffer::unlock(void*, std::uint32_t, void*, std::uint32_t) {
    if (!locked) return E_INVALIDARG;
    locked = false;
    return S_OK;
}

HRESULT Buffer::play(std::uint32_t flags) {
    if (lost) return DSERR_BUFFERLOST;
    // Before `playing` is set, so that the time spent stopped is not counted. A buffer already
    // playing keeps its place.
    advance();
    playing = true;
    looping = (flags & DSBPLAY_LOOPING) != 0;
    return S_OK;
}

// Keeps the position, from which play goes on.
HRESULT Buffer::stop() {
    advance();
    playing = false;
    return S_OK;
}

HRESULT Buffer::get_status(std::uint32_t* status) {
    // First, so that a one-shot whose time is up is not reported as playing.
    advance();
    *status = 0;
    if (playing) *status |= DSBSTATUS_PLAYING;
    if (playing && looping) *status |= DSBSTATUS_LOOPING;
    if (lost) *status |= DSBSTATUS_BUFFERLOST;
    return S_OK;
}

HRESULT Buffer::get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) {
    if (lost) return DSERR_BUFFERLOST;
    advance();
    // Both cursors are the same, and either pointer may be null.
    if (play_cursor) *play_cursor = position;
    if (write_cursor) *write_cursor = position;
    return S_OK;
}

HRESULT Buffer::set_volume(long v) {
    if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return E_INVALIDARG;
    volume = v;
    return S_OK;
}

HRESULT Buffer::get_volume(long* v) {
    *v = volume;
    return S_OK;
}

HRESULT Buffer::set_pan(long p) {
    if (p < -10000 || p > 10000) return E_INVALIDARG;
    pan = p;
    return S_OK;
}

HRESULT Buffer::get_pan(long* p) {
    *p = pan;
    return S_OK;
}

// Only clears the flag; the samples stay as they are.
HRESULT Buffer::restore() {
    lost = false;
    return S_OK;
}

// There is no reference count: one release ends the buffer.
void Buffer::release() { delete this; }

HRESULT Device::set_cooperative_level(void*, std::uint32_t) { return S_OK; }

HRESULT Device::create_sound_buffer(const WaveFormat& format, std::uint32_t bytes, std::uint32_t, Buffer** out) {
    *out = nullptr;
    if (bytes == 0 || format.block_align == 0) return E_INVALIDARG;
    Buffer* b = new Buffer;
    b->data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (!b->data) {
        delete b;
        return E_OUTOFMEMORY;
    }
    b->length = bytes;
    // A missing byte rate is worked out: 16 bits at 22050 Hz in stereo give 88200. Zero would keep
    // advance from moving.
    b->bytes_per_sec = format.avg_bytes_per_sec
                           ? format.avg_bytes_per_sec
                           : std::uint32_t(format.bits_per_sample) * format.samples_per_sec / 8u * format.channels;
    *out = b;
    return S_OK;
}

void Device::release() { delete this; }

HRESULT direct_sound_create(Device** out) {
    *out = new Device;
    return S_OK;
}

bool cd_open(bool) { return false; }
void cd_close() {}
bool cd_track_count(int*) { return false; }
bool cd_play(int, int) { return false; }
bool cd_is_playing() { return false; }
void cd_stop(bool) {}

bool mixer_cd_range(std::uint32_t* minimum, std::uint32_t* maximum) {
    *minimum = 0;
    *maximum = kMixerMax;
    return true;
}

bool mixer_get_cd_volume(std::uint32_t* value) {
    *value = g_cd_volume;
    return true;
}

bool mixer_set_cd_volume(std::uint32_t value) {
    // A value out of range is refused and the old one kept.
    if (value > kMixerMax) return false;
    g_cd_volume = value;
    return true;
}

}  // namespace plat::ds
