#pragma once
// Software stand-ins for the older audio device of the engine: DirectSound-
// shaped sound buffers, the CD drive and the mixer's CD line. No sound card
// is touched: a buffer holds its bytes and a play cursor that the program's
// millisecond clock moves on (virtual in headless runs and tests), which is
// all the engine audio object asks of it. The CD answers as a machine
// without a drive; the CD line's volume is kept in the program.
#include <cstdint>

#include "platform/win_types.h"

namespace plat::ds {

constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
enum : std::uint32_t {
    DSBCAPS_CTRLFREQUENCY = 0x20,
    DSBCAPS_CTRLPAN = 0x40,
    DSBCAPS_CTRLVOLUME = 0x80,
    DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
    DSBPLAY_LOOPING = 0x1,
    DSBSTATUS_PLAYING = 0x1,
    DSBSTATUS_BUFFERLOST = 0x2,
    DSBSTATUS_LOOPING = 0x4,
    DSSCL_NORMAL = 1,
};
constexpr long DSBVOLUME_MIN = -10000;
constexpr long DSBVOLUME_MAX = 0;

struct WaveFormat {
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t samples_per_sec;
    std::uint32_t avg_bytes_per_sec;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
};

class Buffer {
public:
    ~Buffer();
    // Up to two spans of the ring starting at `offset`.
    HRESULT lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2, std::uint32_t* n2);
    HRESULT unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2);
    HRESULT play(std::uint32_t flags);
    HRESULT stop();
    HRESULT get_status(std::uint32_t* status);
    HRESULT get_current_position(std::uint32_t* play, std::uint32_t* write);
    HRESULT set_volume(long volume);
    HRESULT get_volume(long* volume);
    HRESULT set_pan(long pan);
    HRESULT get_pan(long* pan);
    HRESULT restore();
    void release();
    // Tests: marks the buffer lost, as when the device was taken away.
    void lose() { lost = true; }
    const std::uint8_t* bytes() const { return data; }
    std::uint32_t size() const { return length; }

private:
    friend class Device;
    void advance();
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t bytes_per_sec = 0;
    std::uint32_t position = 0;
    std::uint32_t clock_at = 0;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    bool locked = false;
    long volume = 0;
    long pan = 0;
};

class Device {
public:
    HRESULT set_cooperative_level(void* window, std::uint32_t level);
    HRESULT create_sound_buffer(const WaveFormat& format, std::uint32_t bytes, std::uint32_t flags, Buffer** out);
    void release();
};

// The default device; the stand-in always has one.
HRESULT direct_sound_create(Device** out);

// The CD drive (MCI's CD audio device in track/minute/second/frame time):
// this machine has none, so opening fails and every other call answers as
// without a device.
bool cd_open(bool shareable);
void cd_close();
// False when the query fails.
bool cd_track_count(int* count);
// From track `from` to the start of track `to`, or to the end when to is 0.
bool cd_play(int from, int to);
bool cd_is_playing();
void cd_stop(bool wait);

// The mixer's CD line: one channel, 0..65535, kept in the program.
bool mixer_cd_range(std::uint32_t* minimum, std::uint32_t* maximum);
bool mixer_get_cd_volume(std::uint32_t* value);
bool mixer_set_cd_volume(std::uint32_t value);

}  // namespace plat::ds
