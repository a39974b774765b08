// The movie writer over FFmpeg: an ASF file with a WMV video stream and,
// when the profile has one, a WMA sound stream. Uncompressed frames (RGB
// rows bottom-up) are scaled to the profile's frame size and encoded at the
// frame index their time falls on; PCM sound is resampled into the sound
// encoder's format and encoded in the encoder's frame size, the last frame
// padded with silence. Frames, packets and converters are made once when
// writing begins and reused for every sample.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ffmpeg_api.h"
#include "platform/media.h"

namespace plat {
namespace {

// Turns raw picture and sound samples into an encoded movie file through a table of FFmpeg
// functions. The calls have a fixed order: the profile decides which inputs exist, then each input
// gets its format and the path is set, then writing begins, samples arrive and writing ends. A new
// profile clears the formats, and the setters refuse to run while a file is open. Picture samples
// are scaled straight into a frame, while sound goes through a resampler and a queue that cuts it
// into encoder-sized frames. Both paths meet in encode(), which shares one packet and one muxer.
// Failure and normal end both go through release(), which keeps the profile, path and input
// formats.
constexpr AVRational kHundredNs = {1, 10'000'000};
// What the writer chooses where the profile says nothing.
constexpr std::int64_t kDefaultFrameTime = 333'333;  // 30 frames a second
constexpr std::int32_t kDefaultVideoBitRate = 500'000;
constexpr std::int32_t kDefaultAudioBitRate = 32'000;
constexpr std::int32_t kDefaultAudioRate = 22'050;
// Limits on what a profile may ask for: the frame's sides and the frames
// between key frames.
constexpr int kMaxSide = 4096;
// Caps the quotient of two 64-bit times before it is narrowed to the encoder's int.
constexpr std::int64_t kMaxKeySpacingFrames = 1000;
// Format tags of the two sound codecs.
constexpr std::int32_t kTagWma1 = 0x160;

// One input of the writer. The major type and format last from file to file; the pointers are made
// by open_video() or open_audio() and freed by release(). A null encoder marks an input that has
// no stream in the current file.
struct WriterInput {
    MediaMajor major = MediaMajor::other;
    MediaFormat format;
    bool format_set = false;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::int64_t next_pts = 0;  // sound: samples written so far
    // Starts below 0 so that the first picture may take index 0.
    std::int64_t last_pts = -1;
    // Pointers into the shared scratch buffer, set again for every conversion because that buffer
    // may move when it grows.
    std::vector<std::uint8_t*> planes;
};

// FFmpeg names the byte order in memory, where blue comes first, hence the BGR names; BGR0 ignores
// the fourth byte. AV_PIX_FMT_NONE is how set_input_format() recognises a subtype it must refuse.
AVPixelFormat pixel_format(MediaSubtype subtype) {
    switch (subtype) {
    case MediaSubtype::rgb555: return AV_PIX_FMT_RGB555LE;
    case MediaSubtype::rgb565: return AV_PIX_FMT_RGB565LE;
    case MediaSubtype::rgb24: return AV_PIX_FMT_BGR24;
    case MediaSubtype::rgb32: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_NONE;
    }
}

// Must know every subtype that pixel_format() accepts: a 0 here would make the row size 0, and the
// size check in write_video() would then pass for any buffer.
int bytes_per_pixel(MediaSubtype subtype) {
    switch (subtype) {
    case MediaSubtype::rgb555:
    case MediaSubtype::rgb565: return 2;
    case MediaSubtype::rgb24: return 3;
    case MediaSubtype::rgb32: return 4;
    default: return 0;
    }
}

// The position in this list is the number callers pass to input_format(), so reordering it changes
// what they get.
constexpr MediaSubtype kVideoInputFormats[] = {MediaSubtype::rgb555, MediaSubtype::rgb565, MediaSubtype::rgb24,
                                               MediaSubtype::rgb32};

class FfmpegWriter final : public MediaWriter {
public:
    explicit FfmpegWriter(const FfmpegApi& api) : ff(api) { packet = ff.av_packet_alloc(); }
    ~FfmpegWriter() override {
        if (writing) end_writing();
        release();
        ff.av_packet_free(&packet);
    }
    bool valid() const { return packet != nullptr; }

    // Video comes first, so a profile with both streams has video as input 0 and sound as input 1,
    // while a sound-only profile has sound as input 0. Overwriting the inputs loses no FFmpeg
    // object, because release() has run whenever no file is open.
    bool set_profile(const MediaProfile& p) override {
        if (writing) return false;
        profile = p;
        input_total = 0;
        for (const MediaMajor major : {MediaMajor::video, MediaMajor::audio}) {
            if ((major == MediaMajor::video ? p.video.present : p.audio.present) == false) continue;
            inputs[input_total] = WriterInput{};
            inputs[input_total++].major = major;
        }
        return input_total > 0;
    }

    bool set_output_filename(const char* path) override {
        if (writing || !path) return false;
        output_path = path;
        return true;
    }

    std::int32_t input_count() const override { return input_total; }

    MediaMajor input_major(std::int32_t input) const override {
        return input >= 0 && input < input_total ? inputs[input].major : MediaMajor::other;
    }

    std::int32_t input_format_count(std::int32_t input) const override {
        switch (input_major(input)) {
        case MediaMajor::video: return std::int32_t(std::size(kVideoInputFormats));
        case MediaMajor::audio: return 1;
        default: return 0;
        }
    }

    MediaSubtype input_format(std::int32_t input, std::int32_t n) const override {
        if (n < 0 || n >= input_format_count(input)) return MediaSubtype::none;
        return input_major(input) == MediaMajor::video ? kVideoInputFormats[n] : MediaSubtype::pcm;
    }

    // The later steps rely on these checks: positive sides keep the row arithmetic in
    // write_video() valid, and the limits on bits and channels keep the divisor in write_audio()
    // from being 0. A refused format leaves the earlier one in place.
    bool set_input_format(std::int32_t input, const MediaFormat& format) override {
        if (writing || input < 0 || input >= input_total) return false;
        WriterInput& in = inputs[input];
        if (in.major == MediaMajor::video) {
            if (pixel_format(format.subtype) == AV_PIX_FMT_NONE || format.width <= 0 || format.height <= 0)
                return false;
        } else if (format.subtype != MediaSubtype::pcm || (format.bits != 8 && format.bits != 16) ||
                   format.channels < 1 || format.channels > 2 || format.rate <= 0) {
            return false;
        }
        in.format = format;
        in.format_set = true;
        return true;
    }

    bool begin_writing() override {
        if (writing || output_path.empty() || input_total == 0) return false;
        if (ff.avformat_alloc_output_context2(&format, nullptr, "asf", output_path.c_str()) < 0) return false;
        // The same samples give the same file: no dates or encoder names in it.
        format->flags |= AVFMT_FLAG_BITEXACT;
        for (std::int32_t i = 0; i < input_total; ++i) {
            WriterInput& in = inputs[i];
            // An input without a format gets no stream; write_sample() then refuses it and
            // end_writing() passes over it.
            if (!in.format_set) continue;
            const bool made = in.major == MediaMajor::video ? open_video(in) : open_audio(in);
            if (!made) return fail();
        }
        // The file is opened only after the encoders, so a profile they reject does not create or
        // truncate it.
        if (ff.avio_open(&format->pb, output_path.c_str(), AVIO_FLAG_WRITE) < 0) return fail();
        if (ff.avformat_write_header(format, nullptr) < 0) return fail();
        // Set only once the header is out, since end_writing() writes a trailer whenever this is
        // true.
        writing = true;
        return true;
    }

    // The time matters for pictures only; sound is placed by counting samples, so a gap between
    // two sound samples is not kept.
    bool write_sample(std::int32_t input, std::int64_t time, const void* data, std::uint32_t size) override {
        if (!writing || input < 0 || input >= input_total || !data) return false;
        WriterInput& in = inputs[input];
        if (!in.encoder) return false;
        return in.major == MediaMajor::video ? write_video(in, time, data, size) : write_audio(in, data, size);
    }

    bool end_writing() override {
        if (!writing) return false;
        bool ok = true;
        for (std::int32_t i = 0; i < input_total; ++i) {
            WriterInput& in = inputs[i];
            if (!in.encoder) continue;
            // The call stands left of `&& ok` so that it runs even after an earlier failure: the
            // remaining streams are still flushed and the trailer still written.
            if (in.major == MediaMajor::audio) ok = drain_audio(in, true) && ok;
            // A null frame tells the encoder that no more input follows, which makes it give up
            // the packets it still holds. For sound this must come after the last partial frame
            // has been sent.
            ok = encode(in, nullptr) && ok;
        }
        ok = ff.av_write_trailer(format) == 0 && ok;
        writing = false;
        release();
        return ok;
    }

private:
    bool fail() {
        release();
        return false;
    }

    // Also cleans up after a half-finished begin_writing(), so any of these objects may still be
    // null. The counters go back to their start values for the next file.
    void release() {
        for (std::int32_t i = 0; i < input_total; ++i) {
            WriterInput& in = inputs[i];
            ff.avcodec_free_context(&in.encoder);
            ff.av_frame_free(&in.frame);
            ff.sws_freeContext(in.scaler);
            in.scaler = nullptr;
            ff.swr_free(&in.resampler);
            if (in.fifo) ff.av_audio_fifo_free(in.fifo);
            in.fifo = nullptr;
            in.stream = nullptr;
            in.next_pts = 0;
            in.last_pts = -1;
        }
        if (format) {
            // avformat_free_context() does not close the output, so that has to happen first.
            if (format->pb) ff.avio_closep(&format->pb);
            ff.avformat_free_context(format);
            format = nullptr;
        }
    }

    // Expects the encoder's settings to be complete, since opening it fixes them. The stream's
    // parameters are copied after the opening because only then are values such as the codec's
    // setup data filled in. The frame is made without buffers; the caller describes it and then
    // allocates them.
    bool add_stream(WriterInput& in, const AVCodec* codec) {
        if (format->oformat->flags & AVFMT_GLOBALHEADER) in.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        in.encoder->flags |= AV_CODEC_FLAG_BITEXACT;
        if (ff.avcodec_open2(in.encoder, codec, nullptr) < 0) return false;
        in.stream = ff.avformat_new_stream(format, nullptr);
        if (!in.stream || ff.avcodec_parameters_from_context(in.stream->codecpar, in.encoder) < 0) return false;
        in.stream->time_base = in.encoder->time_base;
        in.frame = ff.av_frame_alloc();
        return in.frame != nullptr;
    }

    bool open_video(WriterInput& in) {
        const MediaProfile::Video& v = profile.video;
        // Every codec text other than exactly "WMV1", an empty one included, selects WMV2.
        const bool wmv1 = std::string(v.codec) == "WMV1";
        const AVCodec* codec = ff.avcodec_find_encoder(wmv1 ? AV_CODEC_ID_WMV1 : AV_CODEC_ID_WMV2);
        if (!codec) return false;
        in.encoder = ff.avcodec_alloc_context3(codec);
        if (!in.encoder) return false;
        // The encoder works on even sizes.
        const int width = (v.width > 0 ? v.width : in.format.width) & ~1;
        // Clearing the lowest bit rounds down: 241 becomes 240, and 1 becomes 0, which the next
        // check refuses.
        const int height = (v.height > 0 ? v.height : in.format.height) & ~1;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
        frame_time = v.frame_time > 0 ? v.frame_time : kDefaultFrameTime;
        AVCodecContext* e = in.encoder;
        e->width = width;
        e->height = height;
        e->pix_fmt = AV_PIX_FMT_YUV420P;
        e->time_base = av_make_q(1, 1);
        // One tick is one frame, so timestamps are frame indexes. A frame time of 400,000 gives
        // 400,000/10,000,000, reduced to 1/25; the limit keeps both parts within an int.
        ff.av_reduce(&e->time_base.num, &e->time_base.den, frame_time, kHundredNs.den, 1 << 30);
        e->bit_rate = v.bit_rate > 0 ? v.bit_rate : kDefaultVideoBitRate;
        // Both times are in the same unit, so their quotient counts frames: 30,000,000 / 333,333
        // gives 90. A spacing shorter than one frame gives 1.
        e->gop_size =
            v.key_spacing > 0 ? int(std::clamp<std::int64_t>(v.key_spacing / frame_time, 1, kMaxKeySpacingFrames)) : 12;
        e->thread_count = 1;
        if (!add_stream(in, codec)) return false;
        in.frame->format = e->pix_fmt;
        in.frame->width = width;
        in.frame->height = height;
        if (ff.av_frame_get_buffer(in.frame, 0) < 0) return false;
        in.scaler = ff.sws_getContext(in.format.width, in.format.height, pixel_format(in.format.subtype), width, height,
                                      e->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        return in.scaler != nullptr;
    }

    bool open_audio(WriterInput& in) {
        const MediaProfile::Audio& a = profile.audio;
        const AVCodec* codec =
            ff.avcodec_find_encoder(a.format_tag == kTagWma1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2);
        if (!codec || !codec->sample_fmts) return false;
        in.encoder = ff.avcodec_alloc_context3(codec);
        if (!in.encoder) return false;
        AVCodecContext* e = in.encoder;
        e->sample_fmt = codec->sample_fmts[0];
        e->sample_rate = a.rate > 0 ? a.rate : (in.format.rate > 0 ? in.format.rate : kDefaultAudioRate);
        // Stereo results if the profile asks for two channels, or gives 0 and the input is stereo;
        // everything else becomes mono. A profile of 1 thus mixes a stereo input down.
        ff.av_channel_layout_default(&e->ch_layout,
                                     a.channels == 2 || (a.channels == 0 && in.format.channels == 2) ? 2 : 1);
        e->bit_rate = a.bit_rate > 0 ? a.bit_rate : kDefaultAudioBitRate;
        e->time_base = av_make_q(1, e->sample_rate);
        // Must precede the rest: frame_size and initial_padding, read below, are set when the
        // encoder is opened.
        if (!add_stream(in, codec)) return false;
        AVChannelLayout source;
        ff.av_channel_layout_default(&source, in.format.channels);
        const AVSampleFormat source_format = in.format.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        const int made = ff.swr_alloc_set_opts2(&in.resampler, &e->ch_layout, e->sample_fmt, e->sample_rate, &source,
                                                source_format, in.format.rate, 0, nullptr);
        ff.av_channel_layout_uninit(&source);
        if (made < 0 || ff.swr_init(in.resampler) < 0) return false;
        in.fifo =
            ff.av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, e->frame_size > 0 ? e->frame_size : 1);
        if (!in.fifo) return false;
        in.frame->format = e->sample_fmt;
        in.frame->nb_samples = e->frame_size;
        if (ff.av_channel_layout_copy(&in.frame->ch_layout, &e->ch_layout) < 0) return false;
        in.frame->sample_rate = e->sample_rate;
        // The encoder's packets come this many samples before their frames;
        // starting there keeps every time in the file at 0 or later, so that
        // the muxer does not shift the whole file to make room.
        in.next_pts = e->initial_padding;
        return ff.av_frame_get_buffer(in.frame, 0) >= 0;
    }

    bool write_video(WriterInput& in, std::int64_t time, const void* data, std::uint32_t size) {
        const int bpp = bytes_per_pixel(in.format.subtype);
        // Rows are taken as packed without padding: ten rgb24 pixels take 30 bytes, not 32.
        const std::size_t stride = std::size_t(in.format.width) * std::size_t(bpp);
        if (size < stride * std::size_t(in.format.height)) return false;
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (ff.av_frame_make_writable(in.frame) < 0) return false;
        // Bottom-up rows: the scaler starts at the last one and walks back.
        const std::uint8_t* rows[4] = {
            static_cast<const std::uint8_t*>(data) + stride * std::size_t(in.format.height - 1), nullptr, nullptr,
            nullptr};
        const int strides[4] = {-int(stride), 0, 0, 0};
        ff.sws_scale(in.scaler, rows, strides, 0, in.format.height, in.frame->data, in.frame->linesize);
        // The frame index the time falls on, kept rising.
        std::int64_t pts = (std::max<std::int64_t>(time, 0) + frame_time / 2) / frame_time;
        // The encoder needs rising timestamps. With a frame time of 333,333, pictures at 0 and
        // 100,000 both round to index 0, so the second moves to 1; one at 333,333 then moves from
        // 1 to 2.
        if (pts <= in.last_pts) pts = in.last_pts + 1;
        in.last_pts = pts;
        in.frame->pts = pts;
        return encode(in, in.frame);
    }

    bool write_audio(WriterInput& in, const void* data, std::uint32_t size) {
        const int frame_bytes = in.format.channels * (in.format.bits / 8);
        // Trailing bytes that do not fill a sample of all channels are dropped: 4,098 bytes of
        // 16-bit stereo give 1,024 samples and leave 2 bytes unused.
        const int samples = int(size / std::uint32_t(frame_bytes));
        if (samples == 0) return true;
        const std::uint8_t* source[1] = {static_cast<const std::uint8_t*>(data)};
        return resample_into_fifo(in, source, samples) && drain_audio(in, false);
    }

    // Converts `samples` input samples (none: what the resampler holds back)
    // and appends them to the encoder's queue.
    bool resample_into_fifo(WriterInput& in, const std::uint8_t** source, int samples) {
        // An upper bound that counts samples still held in the resampler; swr_convert() may
        // deliver fewer, and only that number is queued.
        const int room = ff.swr_get_out_samples(in.resampler, samples);
        if (room < 0) return false;
        if (room == 0) return true;
        if (ff.av_audio_fifo_realloc(in.fifo, ff.av_audio_fifo_size(in.fifo) + room) < 0) return false;
        // The queue's own planes cannot be written behind its back: convert
        // into a scratch buffer of the encoder's format first.
        const int channels = in.encoder->ch_layout.nb_channels;
        // Planar formats keep each channel in its own plane, packed ones interleave them in one.
        // For 1,000 planar float stereo samples, `line` is 4,000, `need` is 8,000 and the planes
        // start at 0 and 4,000.
        const int plane_count = ff.av_sample_fmt_is_planar(in.encoder->sample_fmt) ? channels : 1;
        int line = 0;
        const int need = ff.av_samples_get_buffer_size(&line, channels, room, in.encoder->sample_fmt, 1);
        if (need < 0) return false;
        if (scratch.size() < std::size_t(need)) scratch.resize(std::size_t(need));
        in.planes.resize(std::size_t(plane_count));
        for (int p = 0; p < plane_count; ++p)
            in.planes[std::size_t(p)] = scratch.data() + std::size_t(p) * std::size_t(line);
        const int got = ff.swr_convert(in.resampler, in.planes.data(), room, source, samples);
        if (got < 0) return false;
        return ff.av_audio_fifo_write(in.fifo, reinterpret_cast<void**>(in.planes.data()), got) == got;
    }

    // Encodes every whole frame of the queue; at the end also the rest,
    // padded with silence to a whole frame.
    bool drain_audio(WriterInput& in, bool at_end) {
        // The resampler's tail has to enter the queue before the loop, so that it shares the last
        // frame instead of being lost.
        if (at_end && !resample_into_fifo(in, nullptr, 0)) return false;
        const int frame_size = in.encoder->frame_size;
        // With a frame size of 2,048 and 5,000 samples queued, two frames go out and 904 samples
        // wait for the next call; at the end those 904 are sent with 1,144 samples of silence.
        while (ff.av_audio_fifo_size(in.fifo) >= frame_size || (at_end && ff.av_audio_fifo_size(in.fifo) > 0)) {
            if (ff.av_frame_make_writable(in.frame) < 0) return false;
            const int got = ff.av_audio_fifo_read(in.fifo, reinterpret_cast<void**>(in.frame->data), frame_size);
            if (got < 0) return false;
            if (got < frame_size)
                ff.av_samples_set_silence(in.frame->data, got, frame_size - got, in.encoder->ch_layout.nb_channels,
                                          in.encoder->sample_fmt);
            in.frame->pts = in.next_pts;
            in.next_pts += frame_size;
            if (!encode(in, in.frame)) return false;
        }
        return true;
    }

    // Sends one frame, then takes every packet that is ready, so the encoder has room for the next
    // frame. One frame may yield no packet or several.
    bool encode(WriterInput& in, AVFrame* frame) {
        if (ff.avcodec_send_frame(in.encoder, frame) < 0) return false;
        for (;;) {
            const int r = ff.avcodec_receive_packet(in.encoder, packet);
            // EAGAIN means the encoder wants another frame, AVERROR_EOF that it is fully flushed;
            // both are the normal end of the loop.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Writing the header may have changed the stream's time base. With a frame time of
            // 400,000 and a stream counting milliseconds, frame index 3 becomes 120.
            ff.av_packet_rescale_ts(packet, in.encoder->time_base, in.stream->time_base);
            packet->stream_index = in.stream->index;
            // Takes over the packet's data and leaves the packet blank for reuse, holding packets
            // back as needed to order the streams by time.
            if (ff.av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    // Only a reference, so the function table must outlive the writer.
    const FfmpegApi& ff;
    MediaProfile profile;
    std::string output_path;
    WriterInput inputs[2];
    std::int32_t input_total = 0;
    AVFormatContext* format = nullptr;
    // Lives as long as the writer, unlike the objects that release() frees after each file.
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> scratch;
    std::int64_t frame_time = kDefaultFrameTime;
    bool writing = false;
};

}  // namespace

// Gives null when the FFmpeg functions are not available or the packet cannot be allocated. Here
// release() is that of the unique_ptr: it hands the object to the caller, who then owns it.
MediaWriter* MediaWriter::create() {
    const FfmpegApi* api = ffmpeg_api();
    if (!api) return nullptr;
    auto writer = std::make_unique<FfmpegWriter>(*api);
    return writer->valid() ? writer.release() : nullptr;
}

}  // namespace plat
