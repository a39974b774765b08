// The movie reader over FFmpeg: demuxes the file, decodes every video and
// sound stream it has a decoder for and hands the decoded frames out one at
// a time in the order the file interleaves them, converted to the output
// format the caller chose (RGB565 or 24-bit RGB rows bottom-up, or PCM).
// Buffers, the packet, the frame and the converters are kept and reused, so
// a movie plays without allocating once its largest sample has been seen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ffmpeg_api.h"
#include "platform/media.h"

namespace plat {
namespace {

// Pictures larger than this on a side are not decoded.
constexpr int kMaxSide = 4096;
// A file whose samples end more than this short of the length its header
// gives was cut: its end is a read error, not the movie's end.
constexpr std::int64_t kCutSlack = 2'000'000;  // 200 ms in 100 ns

// The header object of an ASF file and its file-properties object, as their
// identifiers lie in the file, and where the file size and the flags lie in
// the properties object.
constexpr std::uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint8_t kAsfFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr std::size_t kAsfObjectHead = 24;  // identifier and 64-bit size
constexpr std::size_t kAsfHeaderHead = 30;  // and the object count and two reserved bytes
constexpr std::size_t kAsfFileSizeAt = 40;  // within the properties object
constexpr std::size_t kAsfFlagsAt = 88;
constexpr std::uint32_t kAsfBroadcastFlag = 1;   // the sizes are not known
constexpr std::size_t kAsfHeaderScan = 1 << 16;  // of the header, at most this much is looked at

std::uint64_t le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The file size an ASF header declares (0 when the file is no ASF file, is a
// broadcast, or says nothing), and the file's real size in `actual`.
std::int64_t asf_declared_size(const char* path, std::int64_t* actual) {
    *actual = -1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::vector<std::uint8_t> head(kAsfHeaderScan);
    const std::size_t got = std::fread(head.data(), 1, head.size(), f);
    if (std::fseek(f, 0, SEEK_END) == 0) *actual = std::ftell(f);
    std::fclose(f);
    if (got < kAsfHeaderHead || std::memcmp(head.data(), kAsfHeader, 16) != 0) return 0;
    const std::size_t header_end = std::size_t(std::min<std::uint64_t>(le(&head[16], 8), got));
    for (std::size_t at = kAsfHeaderHead; at + kAsfObjectHead <= header_end;) {
        const std::uint64_t size = le(&head[at + 16], 8);
        if (size < kAsfObjectHead || size > header_end - at) return 0;
        if (std::memcmp(&head[at], kAsfFileProperties, 16) == 0) {
            if (size < kAsfFlagsAt + 4) return 0;
            if (le(&head[at + kAsfFlagsAt], 4) & kAsfBroadcastFlag) return 0;
            const std::uint64_t declared = le(&head[at + kAsfFileSizeAt], 8);
            return declared > std::uint64_t(INT64_MAX) ? 0 : std::int64_t(declared);
        }
        at += std::size_t(size);
    }
    return 0;
}

struct ReaderStream {
    AVStream* stream = nullptr;
    AVCodecContext* decoder = nullptr;  // null: not decodable, no samples
    MediaMajor major = MediaMajor::other;
    MediaFormat output;
    bool flushed = false;
};

class FfmpegReader final : public MediaReader {
public:
    explicit FfmpegReader(const FfmpegApi& api) : ff(api) {
        packet = ff.av_packet_alloc();
        frame = ff.av_frame_alloc();
    }
    ~FfmpegReader() override {
        close();
        ff.av_packet_free(&packet);
        ff.av_frame_free(&frame);
    }
    bool valid() const { return packet && frame; }

    bool open(const char* path) override {
        close();
        declared_size = asf_declared_size(path, &file_size);
        if (ff.avformat_open_input(&format, path, nullptr, nullptr) < 0) return false;
        if (ff.avformat_find_stream_info(format, nullptr) < 0) {
            close();
            return false;
        }
        streams.resize(format->nb_streams);
        for (unsigned i = 0; i < format->nb_streams; ++i) open_stream(i);
        return true;
    }

    void close() override {
        for (ReaderStream& s : streams) ff.avcodec_free_context(&s.decoder);
        streams.clear();
        if (format) ff.avformat_close_input(&format);
        ff.sws_freeContext(scaler);
        scaler = nullptr;
        ff.swr_free(&resampler);
        resampler_stream = -1;
        ff.av_channel_layout_uninit(&resampler_layout);
        current = -1;
        draining = false;
        read_any = false;
        last_time = 0;
        last_end = 0;
    }

    std::int32_t stream_count() const override { return std::int32_t(streams.size()); }

    MediaMajor stream_major(std::int32_t stream) const override {
        const ReaderStream* s = find(stream);
        return s ? s->major : MediaMajor::other;
    }

    bool output_format(std::int32_t stream, MediaFormat* out) const override {
        const ReaderStream* s = find(stream);
        if (!s) return false;
        *out = s->output;
        return true;
    }

    bool find_output_format(std::int32_t stream, MediaSubtype subtype, MediaFormat* out) const override {
        const ReaderStream* s = find(stream);
        if (!s || !s->decoder) return false;
        const bool offered = s->major == MediaMajor::video
                                 ? (subtype == MediaSubtype::rgb565 || subtype == MediaSubtype::rgb24)
                                 : (s->major == MediaMajor::audio && subtype == MediaSubtype::pcm);
        if (!offered) return false;
        *out = s->output;
        out->subtype = subtype;
        return true;
    }

    bool set_output_format(std::int32_t stream, const MediaFormat& format_wanted) override {
        ReaderStream* s = find(stream);
        MediaFormat offered;
        if (!s || !find_output_format(stream, format_wanted.subtype, &offered)) return false;
        s->output.subtype = format_wanted.subtype;
        return true;
    }

    bool set_range(std::int64_t start, std::int64_t /*duration*/) override {
        if (!format) return false;
        if (start == 0 && !read_any) return true;
        const std::int64_t at = ff.av_rescale_q(start, kHundredNs, AV_TIME_BASE_Q) + start_offset();
        if (ff.av_seek_frame(format, -1, at, AVSEEK_FLAG_BACKWARD) < 0) return false;
        for (ReaderStream& s : streams) {
            if (s.decoder) ff.avcodec_flush_buffers(s.decoder);
            s.flushed = false;
        }
        current = -1;
        draining = false;
        return true;
    }

    MediaRead next_sample(MediaSample* out) override {
        if (!format) return MediaRead::error;
        for (;;) {
            if (current >= 0) {
                ReaderStream& s = streams[std::size_t(current)];
                const int r = ff.avcodec_receive_frame(s.decoder, frame);
                if (r == 0) return deliver(current, out);
                if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) return MediaRead::error;
                current = -1;
            }
            if (draining) {
                if (!flush_next()) return cut_short() ? MediaRead::error : MediaRead::end;
                continue;
            }
            const int r = ff.av_read_frame(format, packet);
            if (r == AVERROR_EOF) {
                draining = true;
                continue;
            }
            if (r < 0) return MediaRead::error;
            const int index = packet->stream_index;
            ReaderStream* s =
                index >= 0 && std::size_t(index) < streams.size() ? &streams[std::size_t(index)] : nullptr;
            if (!s || !s->decoder) {
                ff.av_packet_unref(packet);
                continue;
            }
            const int sent = ff.avcodec_send_packet(s->decoder, packet);
            ff.av_packet_unref(packet);
            if (sent < 0) return MediaRead::error;
            current = index;
        }
    }

private:
    static constexpr AVRational kHundredNs = {1, 10'000'000};

    ReaderStream* find(std::int32_t stream) {
        return stream >= 1 && std::size_t(stream) <= streams.size() ? &streams[std::size_t(stream - 1)] : nullptr;
    }
    const ReaderStream* find(std::int32_t stream) const {
        return stream >= 1 && std::size_t(stream) <= streams.size() ? &streams[std::size_t(stream - 1)] : nullptr;
    }

    std::int64_t start_offset() const { return format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time; }

    void open_stream(unsigned i) {
        ReaderStream& s = streams[i];
        s.stream = format->streams[i];
        const AVCodecParameters* par = s.stream->codecpar;
        s.major = par->codec_type == AVMEDIA_TYPE_VIDEO   ? MediaMajor::video
                  : par->codec_type == AVMEDIA_TYPE_AUDIO ? MediaMajor::audio
                                                          : MediaMajor::other;
        s.output.major = s.major;
        if (s.major == MediaMajor::other) return;
        if (s.major == MediaMajor::video) {
            s.output.subtype = MediaSubtype::rgb24;
            s.output.width = par->width;
            s.output.height = par->height;
            if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) return;
        } else {
            s.output.subtype = MediaSubtype::pcm;
            // Sound leaves as mono or stereo 16-bit at the stream's rate.
            s.output.channels = par->ch_layout.nb_channels >= 2 ? 2 : 1;
            s.output.rate = par->sample_rate;
            s.output.bits = 16;
            if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) return;
        }
        const AVCodec* codec = ff.avcodec_find_decoder(par->codec_id);
        if (!codec) return;
        AVCodecContext* decoder = ff.avcodec_alloc_context3(codec);
        if (!decoder) return;
        decoder->thread_count = 1;
        if (ff.avcodec_parameters_to_context(decoder, par) < 0 || ff.avcodec_open2(decoder, codec, nullptr) < 0) {
            ff.avcodec_free_context(&decoder);
            return;
        }
        s.decoder = decoder;
    }

    // Sends the end to the next decoder not yet flushed; false when all are.
    bool flush_next() {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            ReaderStream& s = streams[i];
            if (!s.decoder || s.flushed) continue;
            s.flushed = true;
            ff.avcodec_send_packet(s.decoder, nullptr);
            current = int(i);
            return true;
        }
        return false;
    }

    bool cut_short() const {
        if (declared_size > 0 && file_size >= 0 && file_size < declared_size) return true;
        if (format->duration <= 0 || format->duration == AV_NOPTS_VALUE) return false;
        const std::int64_t length = ff.av_rescale_q(format->duration, AV_TIME_BASE_Q, kHundredNs);
        return last_end + kCutSlack < length;
    }

    MediaRead deliver(int index, MediaSample* out) {
        ReaderStream& s = streams[std::size_t(index)];
        std::int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = frame->pts;
        std::int64_t time = ts == AV_NOPTS_VALUE ? last_time : ff.av_rescale_q(ts, s.stream->time_base, kHundredNs);
        time -= ff.av_rescale_q(start_offset(), AV_TIME_BASE_Q, kHundredNs);
        if (time < 0) time = 0;
        const std::int64_t length =
            frame->pkt_duration > 0 ? ff.av_rescale_q(frame->pkt_duration, s.stream->time_base, kHundredNs) : 0;
        const bool ok = s.major == MediaMajor::video ? convert_video(s) : convert_audio(s);
        ff.av_frame_unref(frame);
        if (!ok) return MediaRead::error;
        read_any = true;
        if (time > last_time) last_time = time;
        if (time + length > last_end) last_end = time + length;
        out->data = buffer.data();
        out->size = std::uint32_t(buffer_size);
        out->time = time;
        out->stream = index + 1;
        return MediaRead::sample;
    }

    bool convert_video(ReaderStream& s) {
        const int w = s.output.width, h = s.output.height;
        if (frame->width != w || frame->height != h) return false;
        const bool rgb565 = s.output.subtype == MediaSubtype::rgb565;
        const AVPixelFormat target = rgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR24;
        const int stride = w * (rgb565 ? 2 : 3);
        scaler = ff.sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h, target, SWS_POINT, nullptr,
                                         nullptr, nullptr);
        if (!scaler) return false;
        reserve(std::size_t(stride) * std::size_t(h));
        // Bottom-up: the first row written is the buffer's last.
        std::uint8_t* planes[4] = {buffer.data() + std::size_t(stride) * std::size_t(h - 1), nullptr, nullptr, nullptr};
        const int strides[4] = {-stride, 0, 0, 0};
        ff.sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
        return true;
    }

    bool convert_audio(ReaderStream& s) {
        // A stream may change its sound format between frames: the
        // converter is made again for the frame it is given.
        const bool same_input = resampler && resampler_stream == s.stream->index && resampler_format == frame->format &&
                                resampler_rate == frame->sample_rate &&
                                ff.av_channel_layout_compare(&resampler_layout, &frame->ch_layout) == 0;
        if (!same_input) {
            ff.swr_free(&resampler);
            AVChannelLayout layout;
            ff.av_channel_layout_default(&layout, s.output.channels);
            const int made =
                ff.swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, s.output.rate, &frame->ch_layout,
                                       AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            ff.av_channel_layout_uninit(&layout);
            if (made < 0 || ff.swr_init(resampler) < 0) {
                ff.swr_free(&resampler);
                return false;
            }
            resampler_stream = s.stream->index;
            resampler_format = frame->format;
            resampler_rate = frame->sample_rate;
            ff.av_channel_layout_uninit(&resampler_layout);
            if (ff.av_channel_layout_copy(&resampler_layout, &frame->ch_layout) < 0) {
                ff.swr_free(&resampler);
                return false;
            }
        }
        const int frame_bytes = s.output.channels * 2;
        const int room = ff.swr_get_out_samples(resampler, frame->nb_samples);
        if (room < 0) return false;
        reserve(std::size_t(room) * std::size_t(frame_bytes));
        std::uint8_t* planes[1] = {buffer.data()};
        const int got = ff.swr_convert(resampler, planes, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                       frame->nb_samples);
        if (got < 0) return false;
        buffer_size = std::size_t(got) * std::size_t(frame_bytes);
        return true;
    }

    void reserve(std::size_t size) {
        if (buffer.size() < size) buffer.resize(size);
        buffer_size = size;
    }

    const FfmpegApi& ff;
    AVFormatContext* format = nullptr;
    std::vector<ReaderStream> streams;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // What the converter was made for.
    int resampler_stream = -1;
    int resampler_format = -1;
    int resampler_rate = 0;
    AVChannelLayout resampler_layout = {};
    std::vector<std::uint8_t> buffer;
    std::size_t buffer_size = 0;
    int current = -1;  // the stream whose decoder may hold more frames
    bool draining = false;
    bool read_any = false;
    std::int64_t last_time = 0;
    std::int64_t last_end = 0;  // the latest end of a sample read
    // The file's size as its header gives it (0 unknown) and as it is.
    std::int64_t declared_size = 0;
    std::int64_t file_size = -1;
};

}  // namespace

MediaReader* MediaReader::create() {
    const FfmpegApi* api = ffmpeg_api();
    if (!api) return nullptr;
    auto reader = std::make_unique<FfmpegReader>(*api);
    return reader->valid() ? reader.release() : nullptr;
}

}  // namespace plat
