#pragma once
// Movie files: a synchronous reader that hands out decoded samples of every
// stream in time order, a writer that encodes uncompressed frames (and PCM
// sound) into a movie file, and the reader of the writer's profile files.
// Both work on Windows Media files (ASF with WMV video and WMA sound) and
// stand where the media runtime's reader and writer stand; FFmpeg does the
// work and no other file sees its headers. Its libraries are opened on first
// use, so they can be missing at run time: then no reader or writer can be
// made, and `media_runtime_available` says why.
//
// Times are in units of 100 ns. Stream and input numbers follow the runtime:
// streams are numbered from 1, writer inputs from 0. Video rows travel
// bottom-up in both directions, as in an uncompressed bitmap of positive
// height.
#include <cstddef>
#include <cstdint>

namespace plat {

// Opens the movie libraries on the first call (once per process; later
// calls answer what the first found). False when a library or one of its
// functions is missing; that is said once on stderr, naming it.
bool media_runtime_available();
// Tests only: the next use loads the libraries again, and with
// `runtime_missing` finds one of them missing.
void media_reload_for_test(bool runtime_missing);

enum class MediaMajor { other, video, audio };

// Sample formats of an output or input: the uncompressed kinds only.
enum class MediaSubtype { none, rgb555, rgb565, rgb24, rgb32, pcm };

struct MediaFormat {
    MediaMajor major = MediaMajor::other;
    MediaSubtype subtype = MediaSubtype::none;
    // Video: the target rectangle's size.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Audio: PCM as a wave format of tag 1.
    std::int32_t channels = 0;
    std::int32_t rate = 0;
    std::int32_t bits = 0;
};

struct MediaSample {
    const std::uint8_t* data = nullptr;  // valid until the next read or close
    std::uint32_t size = 0;
    std::int64_t time = 0;  // presentation time, 100 ns
    std::int32_t stream = 0;
};

enum class MediaRead { sample, end, error };

class MediaReader {
public:
    // Null when the reader cannot be made (or the runtime is missing).
    static MediaReader* create();
    virtual ~MediaReader() = default;

    // False when the file cannot be opened as a movie.
    virtual bool open(const char* path) = 0;
    virtual void close() = 0;
    virtual std::int32_t stream_count() const = 0;
    virtual MediaMajor stream_major(std::int32_t stream) const = 0;
    // The format samples of the stream come in now; false for no stream.
    virtual bool output_format(std::int32_t stream, MediaFormat* out) const = 0;
    // Finds an output format of that subtype among those the stream offers;
    // a stream whose data cannot be decoded offers none.
    virtual bool find_output_format(std::int32_t stream, MediaSubtype subtype, MediaFormat* out) const = 0;
    // Makes an offered format the stream's output.
    virtual bool set_output_format(std::int32_t stream, const MediaFormat& format) = 0;
    // Reading starts at `start`; a duration of 0 reads to the end.
    virtual bool set_range(std::int64_t start, std::int64_t duration) = 0;
    // The next sample of any stream, in time order. `error` for a file that
    // is damaged or ends before the length its header gives.
    virtual MediaRead next_sample(MediaSample* out) = 0;
};

// What a profile file asks of the writer's streams. Missing values stay 0
// and the writer chooses them.
struct MediaProfile {
    struct Video {
        bool present = false;
        char codec[5] = {};  // four-character code of the compression
        std::int32_t bit_rate = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int64_t frame_time = 0;   // 100 ns per frame
        std::int64_t key_spacing = 0;  // 100 ns between key frames
    } video;
    struct Audio {
        bool present = false;
        std::int32_t format_tag = 0;
        std::int32_t bit_rate = 0;
        std::int32_t channels = 0;
        std::int32_t rate = 0;
    } audio;
};

// Reads a profile (XML, 8-bit or UTF-16 with its byte-order mark): its
// first video and first audio stream configuration. False, with the reason
// in `error` (at most `error_size` bytes), for a text that is not one.
bool read_media_profile(const void* data, std::size_t size, MediaProfile* out, char* error, std::size_t error_size);

class MediaWriter {
public:
    // Null when the writer cannot be made (or the runtime is missing).
    static MediaWriter* create();
    virtual ~MediaWriter() = default;

    // One input per stream of the profile: video first, then audio.
    virtual bool set_profile(const MediaProfile& profile) = 0;
    virtual bool set_output_filename(const char* path) = 0;
    virtual std::int32_t input_count() const = 0;
    virtual MediaMajor input_major(std::int32_t input) const = 0;
    // The uncompressed formats an input accepts, in the order it offers them.
    virtual std::int32_t input_format_count(std::int32_t input) const = 0;
    virtual MediaSubtype input_format(std::int32_t input, std::int32_t n) const = 0;
    // Video: one of the RGB subtypes with the frame size; audio: PCM.
    virtual bool set_input_format(std::int32_t input, const MediaFormat& format) = 0;
    virtual bool begin_writing() = 0;
    // One frame (video) or a run of PCM (audio) for the input, at `time`.
    virtual bool write_sample(std::int32_t input, std::int64_t time, const void* data, std::uint32_t size) = 0;
    // Flushes the encoders and closes the file.
    virtual bool end_writing() = 0;
};

}  // namespace plat
