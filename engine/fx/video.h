#pragma once
// The movie player: plays a movie file into a 16-bit texture, frame by
// frame, and streams its sound into an OpenAL source as a queue of PCM
// buffers. The event scripts open the one global player on "MOVIE\" + name
// with the sound manager's movie source; while it is open the application's
// frame drawing updates and draws it, and closes it when it reports its end.
// Movies with sound run on the real clock from their first update; silent
// ones on the time the caller passes. Nothing plays while the application's
// movie switch is off.
#include "engine/base/types.h"

namespace plat {
class MediaReader;
}
class SoundSource;
class Texture2DImage;

class Video {
public:
    // What update answers.
    enum : i32 { NOT_OPEN = 0, PLAYING = 1, PLAYING_PICTURE = 2, ENDED = 3, ENDED_PICTURE = 4 };
    // What read_sample answers.
    enum : i32 { SAMPLE_NONE = 0, SAMPLE_VIDEO = 1, SAMPLE_AUDIO = 2 };
    static constexpr i32 kPathMax = 260;

    Video() = default;
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Success shows in `open_flag`. A source that is null, or points to null,
    // plays the movie without its sound.
    void open(const char* path, SoundSource** sound_source);
    i32 update(u32 movie_ms);
    void close();
    bool has_video_stream() const { return open_flag && video_stream != 0; }
    bool has_audio_stream() const { return open_flag && audio_stream != 0; }
    bool has_texture() const { return open_flag && texture != nullptr; }
    bool has_sound() const { return open_flag && source != nullptr && *source != nullptr; }
    void seek(u32 ms);
    // One sample of any stream; a video frame goes into the player's texture
    // when `copy` is set.
    i32 read_sample(bool copy);
    // The same with a video frame written into `target` instead.
    i32 read_sample_into(Texture2DImage* target);

    // Set, for the whole process, once the movie libraries were found
    // missing: their message shows only the first time.
    static bool runtime_missing;

    // State, in the order the system keeps it.
    i32 open_flag = 0;
    Texture2DImage* texture = nullptr;
    SoundSource** source = nullptr;
    u16 video_stream = 0;
    u16 audio_stream = 0;
    i32 width = 0;
    i32 height = 0;
    u16 channels = 0;
    u16 bits = 0;
    u32 rate = 0;
    u32 start_time = 0;  // real time at which movie time 0 lay; 0 not started
    plat::MediaReader* reader = nullptr;
    u32 last_video_ms = 0;  // 0: no video sample read yet
    u32 last_audio_ms = 0;  // 0: no audio sample read yet
    // The file's name, for the messages about it.
    char path[kPathMax + 1] = {};

private:
    bool open_streams(bool with_sound);
    bool open_video_stream(i32 stream);
    bool open_audio_stream(i32 stream);
    void prime_sound();
    void release();
    i32 read_into(Texture2DImage* target);
    void copy_frame(Texture2DImage* target, const u8* data, u32 size);
    void queue_sound(const u8* data, u32 size);
};

extern Video video;
