#pragma once
// The screen recorder: encodes a run of uncompressed screen images into a
// movie file. The caller starts it with an output path, a texture format
// kind (2 X1R5G5B5, 3 R5G6B5, 5 R8G8B8, 7 X8R8G8B8, 11 A8R8G8B8) and the
// frame size, hands it one image (rows bottom-up) and a time per frame, and
// stops it. The compression settings come from the profile "320x240.prx" in
// the working folder. No part of the game records; nothing is recorded
// while the application's movie switch is off.
#include "engine/base/types.h"

namespace plat {
class MediaWriter;
}

class VideoCapture {
public:
    static constexpr const char* kProfileName = "320x240.prx";
    // A profile is a short text; anything longer is not one.
    static constexpr i32 kProfileMaxBytes = 1 << 20;

    VideoCapture() = default;
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // `unused` is not read.
    void start(const char* path, i32 unused, i32 format_kind, i32 frame_width, i32 frame_height);
    // Copies the image into the frame buffer (unless it is the frame buffer)
    // and writes it at `time_ms`.
    void write_frame(const void* pixels, u32 time_ms);
    void stop();

    // State, in the order the system keeps it.
    i32 open_flag = 0;
    i32 bytes_per_pixel = 0;
    i32 width = 0;
    i32 height = 0;
    u8* frame_buffer = nullptr;
    i32 video_input = -1;  // -1: none
    plat::MediaWriter* writer = nullptr;

private:
    bool load_profile();
    void choose_video_input(i32 format_kind);
    u32 frame_bytes() const { return u32(width) * u32(bytes_per_pixel) * u32(height); }
};
