#pragma once
// VCONFIG.DAT: how the 3D device is to be set up. A 29-byte little-endian
// image of the record's fields in order, with no header, padding or check
// value.
#include "engine/base/types.h"

class File;

class VideoConfig {
public:
    static constexpr i32 kSize = 29;
    static constexpr i32 kMaxSide = 16384;
    static constexpr i32 kMaxRefreshRate = 1000;

    void reset();
    void set_defaults() { reset(); }
    // 1 when a file of exactly 29 bytes with values a device can take was
    // read, else 0 with the record unchanged (the caller takes the defaults,
    // and the next write replaces the file).
    i32 load(const char* name);
    i32 read_record(File& file);
    i32 write(const char* name);
    i32 write_record(File& file);
    i32 save() { return write("VCONFIG.DAT"); }
    VideoConfig& copy(const VideoConfig& other);
    void from_bytes(const u8* image);
    void to_bytes(u8* image) const;
    // Whether every value read back is one some device can take: a size of
    // at most kMaxSide, a refresh rate of at most kMaxRefreshRate, a known
    // multisample type, no negative numbers and a windowed flag of 0 or 1.
    // The colour depth is never read and not looked at.
    bool is_usable() const;
    // Quality -1 keeps the stored one; a quality is cut to the number of
    // levels the device reported for its current multisample type.
    void set_antialiasing(i32 type, bool apply, i32 quality);
    void apply_antialiasing(bool apply);

    i32 adapter;
    i32 width;
    i32 height;
    i32 colour_depth;  // written, never read
    i32 refresh_rate;  // 0 accepts any rate
    i32 multisample_type;
    i32 multisample_quality;
    u8 windowed;
};

extern VideoConfig video_config;
